// Large buffers come from the heap, whose room is asked for in huge pages.
#include "platform/large_buffers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Whether this process may be given huge pages: the system offers them, and
// they are not switched off for the process (which its children inherit).
bool HugePagesOffered() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return !text.empty() && text.find("[never]") == std::string::npos && ::prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 0;
}

constexpr std::size_t kSizes[] = {std::size_t{1280} * 720 * 4, std::size_t{1920} * 1080 * 4};

// `body` in a process of its own, as a game has it, started afresh (not
// forked: a fork would inherit this process's allocator as the tests before
// left it); it fails the test by the number it ends with, saying why on
// standard error.
void InAFreshProcess(const std::function<void()>& body) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// A start's screens and pictures: a buffer the size of a 1280 x 720 screen and
// one the size of a 1920 x 1080 picture come from the heap (below its end),
// and a freed one is there for the next.
TEST(LargeBuffers, ComeFromTheHeapAndAreUsedAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process has an allocator of its own";
#endif
  InAFreshProcess([] {
    platform::ServeLargeBuffersFromTheHeap();
    int wrong = 0;
    for (const std::size_t size : kSizes) {
      void* volatile buffer = std::malloc(size);
      if (reinterpret_cast<uintptr_t>(buffer) + size >= reinterpret_cast<uintptr_t>(::sbrk(0))) {
        std::fprintf(stderr, "a buffer of %zu bytes does not come from the heap\n", size);
        ++wrong;
      }
      std::free(buffer);
      void* volatile again = std::malloc(size);
      if (again != buffer) {
        std::fprintf(stderr, "a buffer of %zu bytes freed is not used again\n", size);
        ++wrong;
      }
      std::free(again);
    }
    std::_Exit(wrong);
  });
}

// Pictures far larger than a screen (2400 x 2400), shown in turn, each loaded
// while the one before is still shown, and then dropped: the heap gives back
// what lies free at its top beyond two rooms of 32 MB, the most a screen
// change asks for, and keeps no more than that for the next pictures.
TEST(LargeBuffers, TheFreeTopBeyondTheRoomIsGivenBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process has an allocator of its own";
#endif
  InAFreshProcess([] {
    platform::ServeLargeBuffersFromTheHeap();
    constexpr std::size_t kPicture = std::size_t{2400} * 2400 * 4;
    constexpr std::size_t kKept = std::size_t{64} << 20;
    int wrong = 0;
    for (const int together : {1, 3}) {
      std::vector<void*> shown;
      for (int i = 0; i < 6; ++i) {
        void* next = std::malloc(kPicture);
        std::memset(next, i + 1, kPicture);
        shown.push_back(next);
        if (static_cast<int>(shown.size()) > together) {
          std::free(shown.front());
          shown.erase(shown.begin());
        }
      }
      for (void* picture : shown) std::free(picture);
      const std::size_t kept = ::mallinfo2().keepcost;
      if (kept > kKept) {
        std::fprintf(stderr, "%d at a time: %zu MB kept free at the top of the heap\n", together, kept >> 20);
        ++wrong;
      }
    }
    std::_Exit(wrong);
  });
}

// As a run starts, in a process of its own (as a game has it): the heap's new
// room, where those buffers go, may take huge pages.
TEST(LargeBuffers, TheRoomMadeAtTheStartTakesHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process has an allocator of its own";
#endif
  if (!HugePagesOffered()) GTEST_SKIP() << "this system offers no huge pages, or not to this process";
  InAFreshProcess([] {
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
  });
}

// A process whose huge pages are switched off (as a packager's build host may
// run the tests) passes the test above: the huge pages it cannot have are not
// asked of it.
TEST(LargeBuffers, AProcessWithoutHugePagesSkipsTheirTest) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process skips the test for its allocator of its own";
#endif
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) ::_exit(90);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    char filter[] = "--gtest_filter=LargeBuffers.TheRoomMadeAtTheStartTakesHugePages";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, nullptr};
    ::execv(self, argv);
    ::_exit(91);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the test failed where the process may have no huge pages";
}

}  // namespace
}  // namespace koru::test
