// Large buffers come from the heap, whose room is asked for in huge pages.
#include "platform/large_buffers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace koru::test {
namespace {

// Whether the mapping that holds `address` may be given huge pages, from
// /proc/self/smaps; false when no mapping holds it.
bool MayTakeHugePages(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= at && at < to;
      continue;
    }
    if (inside && line.rfind("THPeligible:", 0) == 0) return line.find('1') != std::string::npos;
  }
  return false;
}

bool HugePagesOffered() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return !text.empty() && text.find("[never]") == std::string::npos;
}

constexpr std::size_t kSizes[] = {std::size_t{1280} * 720 * 4, std::size_t{1920} * 1080 * 4};

// A start's screens and pictures: a buffer the size of a 1280 x 720 screen and
// one the size of a 1920 x 1080 picture come from the heap (below its end),
// and a freed one is there for the next.
TEST(LargeBuffers, ComeFromTheHeapAndAreUsedAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process has an allocator of its own";
#endif
  platform::ServeLargeBuffersFromTheHeap();
  for (const std::size_t size : kSizes) {
    SCOPED_TRACE(size);
    void* volatile buffer = std::malloc(size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(buffer) + size, reinterpret_cast<uintptr_t>(::sbrk(0)));
    std::free(buffer);
    void* volatile again = std::malloc(size);
    EXPECT_EQ(again, buffer);
    std::free(again);
  }
}

// As a run starts, in a process of its own (as a game has it): the heap's new
// room, where those buffers go, may take huge pages.
TEST(LargeBuffers, TheRoomMadeAtTheStartTakesHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process has an allocator of its own";
#endif
  if (!HugePagesOffered()) GTEST_SKIP() << "this system offers no huge pages";
  // A fresh process for the child, and the style put back for the tests after.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::ServeLargeBuffersFromTheHeap();
        int missing = 0;
        for (const std::size_t size : kSizes) {
          void* volatile buffer = std::malloc(size);
          if (!MayTakeHugePages(static_cast<char*>(buffer) + size / 2)) {
            std::fprintf(stderr, "a buffer of %zu bytes lies where no huge page may go\n", size);
            ++missing;
          }
        }
        std::_Exit(missing);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace koru::test
