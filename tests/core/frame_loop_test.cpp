#include <gtest/gtest.h>

#include "core/dispatcher.h"
#include "core/frame_loop.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::core {
namespace {

TEST(FrameLoop, PacingModeFromRefreshRate) {
  struct Case {
    int reported, rate, mode;
  };
  const Case cases[] = {{0, 20, 5},    {20, 20, 5},   {23, 23, 5},   {24, 24, 4},   {28, 28, 4},   {29, 29, 3},
                        {58, 58, 3},   {59, 59, 2},   {60, 60, 2},   {61, 61, 1},   {119, 119, 1}, {120, 120, 0}};
  for (const Case& c : cases) {
    platform::HeadlessBackend& backend = test::FreshHeadlessKit();
    backend.SetRefreshRate(c.reported);
    EXPECT_EQ(MeasureRefreshRate(), 1000 / c.rate) << c.reported;
    EXPECT_EQ(state::gVarBankS[state::SysSlot::RefreshRate], c.reported);
    EXPECT_EQ(state::gRefreshRate, c.rate) << c.reported;
    EXPECT_EQ(state::gPacingMode, c.mode) << c.reported;
  }
}

// A frame that takes `gFrameCost` milliseconds of the virtual clock.
uint32_t gFrameCost = 0;
int gFramesRun = 0;
platform::HeadlessBackend* gBackend = nullptr;
void TimedFrame() {
  ++gFramesRun;
  gBackend->AdvanceClock(gFrameCost);
}

struct PassResult {
  int lag;
  std::vector<uint32_t> sleeps;
};

// One pass in pacing mode `mode`, or, given the rate a display reports, in the
// mode the program measures for that display.
PassResult RunOnePass(int mode, uint32_t frameCost, uint32_t presentCost, int reportedRate = -1) {
  gBackend = &test::FreshHeadlessKit();
  if (reportedRate >= 0) {
    gBackend->SetRefreshRate(reportedRate);
    MeasureRefreshRate();
    mode = state::gPacingMode;
  }
  gBackend->SetPresentCost(presentCost);
  Ops().runFrame = TimedFrame;
  gFrameCost = frameCost;
  state::gPacingMode = mode;
  state::gFrameCounter = 0;
  EXPECT_TRUE(RunLoopPass());
  return {state::gLagFrames, gBackend->SleepLog()};
}

TEST(FrameLoop, SleepAndLagInTheFastModes) {
  struct Case {
    int mode;
    uint32_t frame, present;
    int lag;
    std::vector<uint32_t> sleeps;
  };
  const Case cases[] = {
      {0, 1, 0, 0, {}},       // too short to stretch
      {0, 8, 0, 0, {8}},      // stretched to twice its length
      {0, 16, 0, 1, {}},      // exactly 16 changes nothing after the present
      {0, 24, 16, 3, {}},     // 1 from the frame, 2 more when measured after the present
      {5, 8, 0, 0, {8}},      // mode 5 paces as mode 0
      {0, 176, 0, 11, {}},    // quotient above 10 is dropped, the 11 periods after the present still count
      {0, 340, 0, 0, {}},     // and a sum above 20 is forgotten
      {2, 176, 0, 0, {}},     // vertical-sync modes only present
      {1, 40, 0, 2, {}},
  };
  for (const Case& c : cases) {
    const PassResult r = RunOnePass(c.mode, c.frame, c.present);
    EXPECT_EQ(r.lag, c.lag) << "mode " << c.mode << " frame " << c.frame;
    EXPECT_EQ(r.sleeps, c.sleeps) << "mode " << c.mode << " frame " << c.frame;
  }
}

// A present that returns before one refresh of the display has passed (a
// software renderer's, whose vertical sync does nothing) is held to the refresh
// by the clock, at 60 Hz where the display reports no rate; the mode's own
// pacing then goes on as after a present that waited. A present that waits is
// left alone. The display is measured first, as the program does.
TEST(FrameLoop, APresentThatDoesNotWaitIsHeldToTheRefreshByTheClock) {
  struct Case {
    int reported;
    uint32_t frame, present;
    int lag;
    std::vector<uint32_t> sleeps;
  };
  const Case cases[] = {
      {0, 1, 0, 0, {15}},      // mode 5, no rate reported: held to 60 Hz
      {0, 8, 0, 0, {8}},       // held to the refresh, which no stretch then follows
      {0, 20, 0, 2, {}},       // longer than a refresh: its lag, as before
      {60, 1, 0, 0, {15}},     // mode 2
      {60, 1, 16, 0, {}},      // a present that waits the refresh: nothing more
      {60, 1, 30, 0, {}},      // one that waited past it: nothing either
      {75, 2, 0, 0, {11}},     // mode 1: 13 ms
      {120, 1, 0, 0, {7, 8}},  // mode 0: held to 8 ms, then stretched to twice that
      {30, 5, 0, 0, {23}},     // mode 3: two frames, then held to 33 ms
  };
  for (const Case& c : cases) {
    const PassResult r = RunOnePass(-1, c.frame, c.present, c.reported);
    EXPECT_EQ(r.lag, c.lag) << c.reported << " Hz, frame " << c.frame << ", present " << c.present;
    EXPECT_EQ(r.sleeps, c.sleeps) << c.reported << " Hz, frame " << c.frame << ", present " << c.present;
  }
}

// The frames that blocking animations and waits run themselves are held to the
// refresh as the loop's are.
TEST(FrameLoop, BlockingFramesAreHeldToTheRefreshAsTheLoopsAre) {
  for (const uint32_t present : {0u, 16u}) {
    gBackend = &test::FreshHeadlessKit();
    gBackend->SetRefreshRate(0);
    MeasureRefreshRate();
    gBackend->SetPresentCost(present);
    Ops().composeFrame = [] { gBackend->AdvanceClock(3); };
    StepFrameWithInput();
    RunFrameWithoutInput();
    const std::vector<uint32_t> held = present == 0 ? std::vector<uint32_t>{13, 13} : std::vector<uint32_t>{};
    EXPECT_EQ(gBackend->SleepLog(), held) << "present " << present;
  }
}

TEST(FrameLoop, SlowModesRunExtraFrames) {
  gBackend = &test::FreshHeadlessKit();
  gBackend->SetPresentCost(0);
  Ops().runFrame = TimedFrame;
  gFrameCost = 10;
  state::gPacingMode = 4;
  state::gFrameCounter = 0;
  std::vector<int> framesPerPass;
  for (int pass = 0; pass < 8; ++pass) {
    gFramesRun = 0;
    ASSERT_TRUE(RunLoopPass());
    framesPerPass.push_back(gFramesRun);
  }
  EXPECT_EQ(framesPerPass, (std::vector<int>{2, 2, 2, 3, 2, 2, 2, 3}));
  // The third frame of the 4th pass: 30 ms, one period less for the present.
  state::gFrameCounter = 3;
  RunLoopPass();
  EXPECT_EQ(state::gLagFrames, 0);
  gFrameCost = 40;
  state::gPacingMode = 3;
  RunLoopPass();  // 80 ms: 5 periods less one
  EXPECT_EQ(state::gLagFrames, 4);
  EXPECT_EQ(state::gFrameCounter, 5);
}

TEST(FrameLoop, ClosingTheWindowEndsThePassWithoutPresent) {
  gBackend = &test::FreshHeadlessKit();
  Ops().runFrame = TimedFrame;
  gFrameCost = 0;
  state::gPacingMode = 2;
  state::gFrameCounter = 0;
  state::gQuitRequested = 0;
  gBackend->Queue({2, platform::ScriptedEvent::Kind::Close, 0, 0});
  gFramesRun = 0;
  RunFrameLoop();
  EXPECT_EQ(gFramesRun, 3);
  EXPECT_EQ(gBackend->PresentCount(), 2u);
  EXPECT_EQ(state::gFrameCounter, 2);
}

TEST(FrameLoop, HeadlessLoopRunsTheEngineFramesAgainstTheVirtualClock) {
  gBackend = &test::FreshHeadlessKit(32, 24);
  state::gPacingMode = 2;
  state::gFrameCounter = 0;
  state::gGameMode = state::kModeScene;
  state::gScriptWait = state::kWaitNone;
  state::gSleepMilliseconds = 0;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(RunLoopPass());
  EXPECT_EQ(state::gFrameCounter, 30);
  EXPECT_EQ(gBackend->PresentCount(), 30u);
  EXPECT_EQ(gBackend->Milliseconds(), 30u * 16u);
  ASSERT_EQ(gBackend->LastFrameWidth(), 32);
  EXPECT_EQ(gBackend->LastFrame().size(), 32u * 24u);
  state::gGameMode = state::kModeStopped;
}

}  // namespace
}  // namespace koru::core
