/*
 * RunFrame and StepFrameWithInput are driven through a FrameOps table whose ops record their names
 * in gCalls instead of working, so each test compares one frame's calls in order against a list.
 * The fake step advances the headless clock by gStepCost and then calls gOnStep, while
 * gPollConsumes, gStepEnds and gVoicePlaying set what the fakes answer. SetUp resets these globals
 * and the game state, and a test that needs a clean start midway calls it again. Waits, sleeps and
 * counters are checked by reading the state after a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::core {
namespace {

using state::gVarBankS;
using state::SysSlot::FrameBreaks;

// Names of the fake ops called in the current frame, in call order.
std::vector<std::string> gCalls;
platform::HeadlessBackend* gBackend = nullptr;
// What the fake input poll returns; true stands for input taken this frame, which holds the frame
// to sound, input and compose.
bool gPollConsumes = false;
// What each fake step returns; SetUp makes it true, so a frame runs one record unless something
// forces more.
bool gStepEnds = false;
// Milliseconds the headless clock moves per fake step, used to reach the stepping time slice.
uint32_t gStepCost = 0;
bool gVoicePlaying = false;
// Called from the fake step: lets a test change state from inside a record.
void (*gOnStep)() = nullptr;

FrameOps RecordingOps() {
  // Starts from the defaults so any op not replaced keeps its default behavior; the sound-effect
  // query always answers false.
  FrameOps ops = DefaultFrameOps();
  ops.updateSound = [] { gCalls.push_back("sound"); };
  ops.pollInput = [] {
    gCalls.push_back("input");
    return gPollConsumes;
  };
  // The slot is part of the name, so "step0" is a step of slot 0.
  ops.stepScript = [](int slot) {
    gCalls.push_back("step" + std::to_string(slot));
    // The clock moves before gOnStep, so a hook sees the time after the record.
    gBackend->AdvanceClock(gStepCost);
    if (gOnStep) gOnStep();
    return gStepEnds;
  };
  ops.runSyncEvents = [] { gCalls.push_back("sync"); };
  ops.stepEffects = [] { gCalls.push_back("effects"); };
  ops.composeFrame = [] { gCalls.push_back("compose"); };
  ops.clearMessagePage = [] { gCalls.push_back("clear"); };
  ops.isVoicePlaying = [] { return gVoicePlaying; };
  ops.isSoundEffectPlaying = [] { return false; };
  ops.trackQuickButtonHover = [] { gCalls.push_back("hover"); };
  ops.repeatBacklogScrollButton = [] { gCalls.push_back("backlog"); };
  ops.tickConfigInputLock = [] { gCalls.push_back("config"); };
  ops.stepViewScroll = [] { gCalls.push_back("view"); };
  ops.stepBattleMode = [] { gCalls.push_back("battle"); };
  ops.stepStaffRoll = [] { gCalls.push_back("roll"); };
  return ops;
}

class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kit is rebuilt before the ops and the state are set.
    gBackend = &test::FreshHeadlessKit();
    Ops() = RecordingOps();
    gCalls.clear();
    gPollConsumes = false;
    gStepEnds = true;
    gStepCost = 0;
    gVoicePlaying = false;
    gOnStep = nullptr;
    state::gGameMode = state::kModeScene;
    state::gSubScreen = state::gPreviousSubScreen = state::kSubNone;
    state::gScriptWait = state::kWaitNone;
    state::gBlockingEffect = state::gConfirmKind = state::gSleepMilliseconds = state::gForcedSteps = state::gYieldRequest = 0;
    state::gSkipActive = state::gAutoLevel = state::gAutoWaitFrames = state::gTextState = state::gRollMayStep = 0;
    state::gLagFrames = 0;
    gVarBankS[FrameBreaks] = 0;
    // The frame start is the backend's current clock, so the time slice is counted from here.
    state::gFrameStartTime = static_cast<int32_t>(gBackend->Milliseconds());
  }
  std::vector<std::string> Frame() {
    // Cleared before the frame, so the returned list holds only this frame's calls.
    gCalls.clear();
    RunFrame();
    return gCalls;
  }
};

using Calls = std::vector<std::string>;

TEST_F(Dispatcher, SceneFrameOrder) {
  // The scene steps the script, then runs sync and effects before composing; choice mode keeps
  // only effects, battle adds its update after them, and gallery and staff roll run their own
  // update alone.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
  state::gGameMode = state::kModeChoice;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "effects", "compose"}));
  state::gGameMode = state::kModeBattle;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "effects", "battle", "compose"}));
  state::gGameMode = state::kModeGallery;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "view", "compose"}));
  state::gGameMode = state::kModeStaffRoll;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "roll", "compose"}));
  state::gRollMayStep = 1;
  gStepEnds = false;  // a roll steps once, whatever the record answers
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "roll", "compose"}));
  // These modes neither step nor update anything.
  for (int mode : {state::kModeStopped, state::kModeClickMap, state::kModeSelectionTree}) {
    state::gGameMode = mode;
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"})) << mode;
  }
}

TEST_F(Dispatcher, HeldFramesStillDraw) {
  gPollConsumes = true;
  // Input taken, a blocking transition, an open confirm, or the hidden window, rewind backlog or
  // save-load screens each hold the frame to sound, input and compose.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  gPollConsumes = false;
  state::gBlockingEffect = state::kEffectTransition;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  state::gBlockingEffect = 0;
  state::gConfirmKind = 1;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  state::gConfirmKind = 0;
  for (int screen : {state::kSubWindowHidden, state::kSubRewindBacklog, state::kSubSaveLoad}) {
    state::gSubScreen = screen;
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"})) << screen;
  }
  state::gSubScreen = state::kSubListBacklog;
  // The list backlog and the config screen each run their own update between input and compose.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "backlog", "compose"}));
  state::gSubScreen = state::kSubConfig;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "config", "compose"}));
  // Back to the game: the quick buttons learn it once.
  state::gSubScreen = state::kSubNone;
  // The hover update runs on the first frame after leaving config, not on the next.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "hover", "step0", "sync", "effects", "compose"}));
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
  // The picture screen lets the game mode step.
  state::gSubScreen = state::kSubPicture;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
}

TEST_F(Dispatcher, ScriptSleepCountsDownByLag) {
  // Each frame takes 16 ms off the sleep and stops at 0: 100, 84, ..., 4, then 0 rather than -12;
  // one lag frame doubles the cut, 100 - 32 = 68. The script does not step while sleeping.
  state::gSleepMilliseconds = 100;
  std::vector<int32_t> left;
  while (state::gSleepMilliseconds != 0) {
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
    left.push_back(state::gSleepMilliseconds);
  }
  EXPECT_EQ(left, (std::vector<int32_t>{84, 68, 52, 36, 20, 4, 0}));
  state::gSleepMilliseconds = 100;
  state::gLagFrames = 1;
  Frame();
  EXPECT_EQ(state::gSleepMilliseconds, 68);
}

TEST_F(Dispatcher, SkipEndsPageWaitAndStepsInTheSameFrame) {
  state::gSkipActive = 1;
  state::gScriptWait = state::kWaitPageClick;
  // Skip on a page wait clears the page, ends the wait and steps in the same frame; a plain click
  // wait just steps.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "clear", "step0", "sync", "effects", "compose"}));
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  state::gScriptWait = state::kWaitClick;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
}

TEST_F(Dispatcher, AutoWaitHoldsWhileTheVoicePlays) {
  state::gScriptWait = state::kWaitPageClick;
  state::gAutoLevel = 1;
  state::gAutoWaitFrames = 2;
  state::gTextState = 1;  // text still appearing: the countdown does not run
  // Text state 1 leaves the auto count at 2.
  Frame();
  EXPECT_EQ(state::gAutoWaitFrames, 2);
  state::gTextState = 0;
  gVoicePlaying = true;
  // With the voice playing, three frames take the count only from 2 to 1, and the page wait holds.
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(state::gAutoWaitFrames, 1);
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
  gVoicePlaying = false;
  // Once the voice stops, the frame clears the page and ends the wait but runs no step.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "clear", "sync", "effects", "compose"}));
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
}

TEST_F(Dispatcher, WaitsEndOnTheirCondition) {
  state::gScriptWait = state::kWaitVoiceEnd;
  gVoicePlaying = true;
  Frame();
  EXPECT_EQ(state::gScriptWait, state::kWaitVoiceEnd);
  gVoicePlaying = false;
  // The frame that ends the voice wait runs sync and effects without a step.
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "sync", "effects", "compose"}));  // steps from the next frame
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  state::gScriptWait = state::kWaitBgZoomEnd;
  // A nonzero BgState + 2 slot holds the zoom wait; once cleared, the next frame ends it.
  gVarBankS[state::SysSlot::BgState + 2] = 1;
  Frame();
  EXPECT_EQ(state::gScriptWait, state::kWaitBgZoomEnd);
  gVarBankS[state::SysSlot::BgState + 2] = 0;
  Frame();
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
}

TEST_F(Dispatcher, SteppingLoopTests) {
  // The 12 ms slice: records of 5 ms run until the clock is past it.
  gStepEnds = false;
  // At 5 ms a record the clock reads 5, 10, 15 after each step; the third passes 12 ms, so three
  // steps run.
  gStepCost = 5;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 3);

  // Forced steps and frame breaks run records past a yield and an ending record.
  SetUp();
  // Two forced steps and one frame break, with every record ending: four steps, and both counts
  // spent to 0.
  state::gForcedSteps = 2;
  gVarBankS[FrameBreaks] = 1;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 4);
  EXPECT_EQ(state::gForcedSteps, 0);
  EXPECT_EQ(gVarBankS[FrameBreaks], 0);

  // A negative count is spent as none.
  SetUp();
  // Negative counts add no step and are reset to 0, leaving the one ordinary step.
  gVarBankS[FrameBreaks] = -5;
  state::gForcedSteps = -1;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
  EXPECT_EQ(gVarBankS[FrameBreaks], 0);
  EXPECT_EQ(state::gForcedSteps, 0);

  // A yield request ends the stepping and drops forced steps.
  SetUp();
  gStepEnds = false;
  // A yield requested by the first record stops the loop after it and is then cleared.
  gOnStep = [] { state::gYieldRequest = 1; };
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
  EXPECT_EQ(state::gYieldRequest, 0);

  // A blocking effect started by a record ends the stepping.
  SetUp();
  gStepEnds = false;
  // The record itself starts a blocking effect, and no further record runs.
  gOnStep = [] { state::gBlockingEffect = state::kEffectEffect; };
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
}

TEST_F(Dispatcher, StepFrameWithInputDrawsAndPresentsButDoesNotStep) {
  // No present cost, so the only time passing is the 40 ms compose.
  gBackend->SetPresentCost(0);
  gCalls.clear();
  gPollConsumes = false;
  Ops().composeFrame = [] {
    gCalls.push_back("compose");
    gBackend->AdvanceClock(40);
  };
  EXPECT_EQ(StepFrameWithInput(), 2);
  // Input is polled before sound here, the reverse of RunFrame, no step op is called, and the
  // frame is presented once.
  EXPECT_EQ(gCalls, (Calls{"input", "sound", "compose"}));
  EXPECT_EQ(gBackend->PresentCount(), 1u);
}

}  // namespace
}  // namespace koru::core
