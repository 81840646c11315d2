/*
 * Reports the pixel loops' vector level: AVX2 when a processor check made once allows it, else
 * SSE2, and 0 off x86.
 */
#include "platform/vector_level.h"

#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

int gForcedLevel = -1;
KORU_FRESH_STATE(VectorLevelLocals, gForcedLevel);

}  // namespace

bool ProcessorHasAvx2() {
#if defined(KORU_X86)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

int VectorLevel() {
#if defined(KORU_X86)
  // Only a forced 1 overrides; any other forced value keeps the processor's choice.
  if (gForcedLevel == 1) return 1;
  return ProcessorHasAvx2() ? 2 : 1;
#else
  return 0;
#endif
}

void UseVectorLevel(int level) { gForcedLevel = level; }

}  // namespace koru::platform
