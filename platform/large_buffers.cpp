#include "platform/large_buffers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace koru::platform {
namespace {

// Below this a buffer comes from the heap: a screen of 1920 x 1080 and a
// picture of that size several times over are well within it.
constexpr int kHeapBufferLimit = 32 << 20;
// The room the heap grows by at a time, and keeps when buffers are freed.
constexpr int kHeapRoom = 32 << 20;
constexpr uintptr_t kHugePage = 2 << 20;

}  // namespace

void ServeLargeBuffersFromTheHeap() {
  ::mallopt(M_MMAP_THRESHOLD, kHeapBufferLimit);
  ::mallopt(M_TOP_PAD, kHeapRoom);
  ::mallopt(M_TRIM_THRESHOLD, 2 * kHeapRoom);
  // One buffer's worth makes the heap take its room now (where the heap is
  // short of it), so that the room can be asked for in huge pages at once.
  const auto before = reinterpret_cast<uintptr_t>(::sbrk(0));
  void* volatile buffer = std::malloc(1 << 20);  // volatile: the pair is not to be taken out
  std::free(buffer);
  const auto after = reinterpret_cast<uintptr_t>(::sbrk(0));
  const uintptr_t from = (before + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = after & ~(kHugePage - 1);
  // Only a hint: where the system has no huge pages, pages stay small.
  if (before != static_cast<uintptr_t>(-1) && to > from) {
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
}

}  // namespace koru::platform
