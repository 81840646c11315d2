#include "platform/large_buffers.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace koru::platform {
namespace {

// Below this a buffer comes from the heap: a screen of 1920 x 1080 and a
// picture of that size several times over are well within it.
constexpr int kHeapBufferLimit = 32 << 20;
// The room the heap grows by at a time, and keeps when buffers are freed.
constexpr int kHeapRoom = 32 << 20;
// What lies free at the top of the heap beyond this goes back to the system,
// all but the room: the most a change of screen asks for at once is well
// within it, while pictures far larger than a screen, once dropped, would
// otherwise stay resident for good.
constexpr int kHeapKept = 2 * kHeapRoom;
constexpr uintptr_t kHugePage = 2 << 20;

}  // namespace

void ServeLargeBuffersFromTheHeap() {
  ::mallopt(M_MMAP_THRESHOLD, kHeapBufferLimit);
  ::mallopt(M_TOP_PAD, kHeapRoom);
  ::mallopt(M_TRIM_THRESHOLD, kHeapKept);
  // A buffer of half the room makes the heap take its room now, where it is
  // short of it (freed at once, it is never touched), so that the free top of
  // the heap, where new buffers go, can be asked for in huge pages at once.
  void* volatile buffer = std::malloc(kHeapRoom / 2);  // volatile: the pair is not to be taken out
  std::free(buffer);
  const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
  const std::size_t top = ::mallinfo2().keepcost;
  // From the huge page the top starts in: the first buffers go to its start.
  const uintptr_t from = (end - top) & ~(kHugePage - 1);
  const uintptr_t to = end & ~(kHugePage - 1);
  // Only a hint: where the system has no huge pages, pages stay small.
  if (end != static_cast<uintptr_t>(-1) && top <= end && to > from) {
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
}

}  // namespace koru::platform
