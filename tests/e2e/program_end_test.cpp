// How the program ends when something goes wrong while the game runs.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/instance_lock.h"
#include "platform/kit_window.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class ProgramEndTest : public SampleChapterTest {};

// An error that reaches the entry is said on standard error; the shutdown
// still closes the window and writes the global data, the lock is given back,
// and the status is 1.
TEST_F(ProgramEndTest, AnErrorIsReportedAndTheShutdownStillRuns) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  ::testing::internal::CaptureStderr();
  const int status = Run([](uint32_t presents) {
    if (presents == 5) throw std::runtime_error("a test's error");
  });
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_NE(err.find("a test's error"), std::string::npos) << err;
  EXPECT_FALSE(platform::KitIsInitialized());
  EXPECT_TRUE(std::filesystem::exists("save/save00.sav"));
  ASSERT_TRUE(platform::AcquireInstanceLock("MNCG_RFLA"));
  platform::ReleaseInstanceLock();
}

// Millisecond counters wrap: a game started just before the 32-bit counter
// passes 2^31 (24.8 days of uptime) or 2^32 (49.7 days) plays on as before.
TEST_F(ProgramEndTest, FramesAreTimedAcrossTheClocksWrap) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  for (const uint32_t start : {0x7FFFFF00u, 0xFFFFFF00u}) {
    SCOPED_TRACE(start);
    platform::ResetKit();
    backend_ = &platform::UseHeadlessBackend();
    backend_->AdvanceClock(start);
    closed_ = false;
    const int status = Run([this](uint32_t presents) {
      if (presents == 60) Close(presents);
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(stuck_);
    // Frames kept their pace: no present was followed by a sleep of a wrapped length.
    for (uint32_t ms : backend_->SleepLog()) EXPECT_LE(ms, 16u);
  }
}

}  // namespace
}  // namespace koru::test
