#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/sys_slots.h"
#include "script/variables.h"
#include "support/headless.h"

namespace koru::core {
namespace {

using script::gVarBankS;
using script::SysSlot::FrameBreaks;

std::vector<std::string> gCalls;
platform::HeadlessBackend* gBackend = nullptr;
bool gPollConsumes = false;
bool gStepEnds = false;
uint32_t gStepCost = 0;
bool gVoicePlaying = false;
// Called from the fake step: lets a test change state from inside a record.
void (*gOnStep)() = nullptr;

FrameOps RecordingOps() {
  FrameOps ops = DefaultFrameOps();
  ops.updateSound = [] { gCalls.push_back("sound"); };
  ops.pollInput = [] {
    gCalls.push_back("input");
    return gPollConsumes;
  };
  ops.stepScript = [](int slot) {
    gCalls.push_back("step" + std::to_string(slot));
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
    gBackend = &test::FreshHeadlessKit();
    Ops() = RecordingOps();
    gCalls.clear();
    gPollConsumes = false;
    gStepEnds = true;
    gStepCost = 0;
    gVoicePlaying = false;
    gOnStep = nullptr;
    gGameMode = kModeScene;
    gSubScreen = gPreviousSubScreen = kSubNone;
    gScriptWait = kWaitNone;
    gBlockingEffect = gConfirmKind = gSleepMilliseconds = gForcedSteps = gYieldRequest = 0;
    gSkipActive = gAutoLevel = gAutoWaitFrames = gTextState = gRollMayStep = 0;
    gLagFrames = 0;
    gVarBankS[FrameBreaks] = 0;
    gFrameStartTime = static_cast<int32_t>(gBackend->Milliseconds());
  }
  void TearDown() override { Ops() = DefaultFrameOps(); }

  std::vector<std::string> Frame() {
    gCalls.clear();
    RunFrame();
    return gCalls;
  }
};

using Calls = std::vector<std::string>;

TEST_F(Dispatcher, SceneFrameOrder) {
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
  gGameMode = kModeChoice;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "effects", "compose"}));
  gGameMode = kModeBattle;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "effects", "battle", "compose"}));
  gGameMode = kModeGallery;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "view", "compose"}));
  gGameMode = kModeStaffRoll;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "roll", "compose"}));
  gRollMayStep = 1;
  gStepEnds = false;  // a roll steps once, whatever the record answers
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "roll", "compose"}));
  for (int mode : {kModeStopped, kModeClickMap, kModeSelectionTree}) {
    gGameMode = mode;
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"})) << mode;
  }
}

TEST_F(Dispatcher, HeldFramesStillDraw) {
  gPollConsumes = true;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  gPollConsumes = false;
  gBlockingEffect = kEffectTransition;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  gBlockingEffect = 0;
  gConfirmKind = 1;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
  gConfirmKind = 0;
  for (int screen : {kSubWindowHidden, kSubRewindBacklog, kSubSaveLoad}) {
    gSubScreen = screen;
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"})) << screen;
  }
  gSubScreen = kSubListBacklog;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "backlog", "compose"}));
  gSubScreen = kSubConfig;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "config", "compose"}));
  // Back to the game: the quick buttons learn it once.
  gSubScreen = kSubNone;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "hover", "step0", "sync", "effects", "compose"}));
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
  // The picture screen lets the game mode step.
  gSubScreen = kSubPicture;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
}

TEST_F(Dispatcher, ScriptSleepCountsDownByLag) {
  gSleepMilliseconds = 100;
  std::vector<int32_t> left;
  while (gSleepMilliseconds != 0) {
    EXPECT_EQ(Frame(), (Calls{"sound", "input", "compose"}));
    left.push_back(gSleepMilliseconds);
  }
  EXPECT_EQ(left, (std::vector<int32_t>{84, 68, 52, 36, 20, 4, 0}));
  gSleepMilliseconds = 100;
  gLagFrames = 1;
  Frame();
  EXPECT_EQ(gSleepMilliseconds, 68);
}

TEST_F(Dispatcher, SkipEndsPageWaitAndStepsInTheSameFrame) {
  gSkipActive = 1;
  gScriptWait = kWaitPageClick;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "clear", "step0", "sync", "effects", "compose"}));
  EXPECT_EQ(gScriptWait, kWaitNone);
  gScriptWait = kWaitClick;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "step0", "sync", "effects", "compose"}));
}

TEST_F(Dispatcher, AutoWaitHoldsWhileTheVoicePlays) {
  gScriptWait = kWaitPageClick;
  gAutoLevel = 1;
  gAutoWaitFrames = 2;
  gTextState = 1;  // text still appearing: the countdown does not run
  Frame();
  EXPECT_EQ(gAutoWaitFrames, 2);
  gTextState = 0;
  gVoicePlaying = true;
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(gAutoWaitFrames, 1);
  EXPECT_EQ(gScriptWait, kWaitPageClick);
  gVoicePlaying = false;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "clear", "sync", "effects", "compose"}));
  EXPECT_EQ(gScriptWait, kWaitNone);
}

TEST_F(Dispatcher, WaitsEndOnTheirCondition) {
  gScriptWait = kWaitVoiceEnd;
  gVoicePlaying = true;
  Frame();
  EXPECT_EQ(gScriptWait, kWaitVoiceEnd);
  gVoicePlaying = false;
  EXPECT_EQ(Frame(), (Calls{"sound", "input", "sync", "effects", "compose"}));  // steps from the next frame
  EXPECT_EQ(gScriptWait, kWaitNone);
  gScriptWait = kWaitBgZoomEnd;
  gVarBankS[script::SysSlot::BgState + 2] = 1;
  Frame();
  EXPECT_EQ(gScriptWait, kWaitBgZoomEnd);
  gVarBankS[script::SysSlot::BgState + 2] = 0;
  Frame();
  EXPECT_EQ(gScriptWait, kWaitNone);
}

TEST_F(Dispatcher, SteppingLoopTests) {
  // The 12 ms slice: records of 5 ms run until the clock is past it.
  gStepEnds = false;
  gStepCost = 5;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 3);

  // Forced steps and frame breaks run records past a yield and an ending record.
  SetUp();
  gForcedSteps = 2;
  gVarBankS[FrameBreaks] = 1;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 4);
  EXPECT_EQ(gForcedSteps, 0);
  EXPECT_EQ(gVarBankS[FrameBreaks], 0);

  // A negative count is spent as none.
  SetUp();
  gVarBankS[FrameBreaks] = -5;
  gForcedSteps = -1;
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
  EXPECT_EQ(gVarBankS[FrameBreaks], 0);
  EXPECT_EQ(gForcedSteps, 0);

  // A yield request ends the stepping and drops forced steps.
  SetUp();
  gStepEnds = false;
  gOnStep = [] { gYieldRequest = 1; };
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
  EXPECT_EQ(gYieldRequest, 0);

  // A blocking effect started by a record ends the stepping.
  SetUp();
  gStepEnds = false;
  gOnStep = [] { gBlockingEffect = kEffectEffect; };
  Frame();
  EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "step0"), 1);
}

TEST_F(Dispatcher, StepFrameWithInputDrawsAndPresentsButDoesNotStep) {
  gBackend->SetPresentCost(0);
  gCalls.clear();
  gPollConsumes = false;
  Ops().composeFrame = [] {
    gCalls.push_back("compose");
    gBackend->AdvanceClock(40);
  };
  EXPECT_EQ(StepFrameWithInput(), 2);
  EXPECT_EQ(gCalls, (Calls{"input", "sound", "compose"}));
  EXPECT_EQ(gBackend->PresentCount(), 1u);
}

}  // namespace
}  // namespace koru::core
