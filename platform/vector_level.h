// Which vector instructions the pixel loops use: AVX2 where the processor has
// it (asked once), SSE2 otherwise; every form gives the same bytes.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define KORU_X86 1
// A function compiled for AVX2 inside a file built for the base instruction set.
#define KORU_AVX2 __attribute__((target("avx2")))
#endif

namespace koru::platform {

// 2 AVX2, 1 SSE2, 0 neither (a processor other than x86).
int VectorLevel();
// Tests force a level (one the processor lacks falls back to the next below);
// -1 goes back to the processor's own choice.
void UseVectorLevel(int level);
bool ProcessorHasAvx2();

}  // namespace koru::platform
