// The input poll on the headless kit: edges, the order of routing, what a
// consumed event leaves for the next frame, and the key table.
#include "core/input.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/config_record.h"
#include "core/display_mode.h"
#include "core/game_state.h"
#include "platform/menu.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/transitions.h"
#include "screens/system_menu.h"
#include "script/movies.h"
#include "script/sys_slots.h"
#include "script/variables.h"
#include "support/headless.h"

namespace koru::core {
namespace {

using platform::ScriptedEvent;
using script::gVarBankG;
using script::gVarBankS;
namespace S = script::SysSlot;
namespace G = script::SettingSlot;
using Kind = ScriptedEvent::Kind;

// What the handlers were told, as "down 29", "up 29", "press 3", "release 1", "wheel -1", "move".
std::vector<std::string> gTold;
// Handler calls that answer consumed.
std::vector<std::string> gConsumes;

bool Consumes(const std::string& what) {
  for (const std::string& c : gConsumes) {
    if (c == what) return true;
  }
  return false;
}

InputHandlers Recorders() {
  InputHandlers h;
  h.buttonDown = [](int bits) {
    gTold.push_back("press " + std::to_string(bits));
    return Consumes(gTold.back());
  };
  h.buttonUp = [](int bits) {
    gTold.push_back("release " + std::to_string(bits));
    return Consumes(gTold.back());
  };
  h.mouseMove = [] { gTold.push_back("move"); };
  h.wheel = [] {
    gTold.push_back("wheel " + std::to_string(gWheelSteps));
    return Consumes(gTold.back());
  };
  h.keyDown = [](int code) {
    gTold.push_back("down " + std::to_string(code));
    return Consumes(gTold.back());
  };
  h.keyUp = [](int code) {
    gTold.push_back("up " + std::to_string(code));
    return Consumes(gTold.back());
  };
  return h;
}

class InputPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &test::FreshHeadlessKit(640, 480);
    ResetInputState();
    gScreenWidth = 640;
    gScreenHeight = 480;
    gScreenMode = 0;
    gWindowScale = 1.0;
    gWindowSizePolicy = 0;
    gConfig = ConfigRecord{};
    gDrawOriginX = gDrawOriginY = 0;
    gGameMode = kModeScene;
    gSubScreen = kSubNone;
    gScriptWait = kWaitNone;
    gBlockingEffect = gConfirmKind = gSleepMilliseconds = 0;
    gSkipActive = gSkipRequested = gCtrlSkipActive = gAutoLevel = gTextState = gTitleMode = 0;
    gFrameCounter = 1;  // not a multiple of 8: moves are told only when the mouse moves
    presentation::gChoiceCancelTarget = 0;
    presentation::gEffectWaitMode = 0;
    presentation::gTransition = presentation::Transition{};
    script::gFrameAnim = script::FrameAnim{};
    script::gMovieGraph = -1;
    std::memset(gVarBankS, 0, sizeof gVarBankS);
    std::memset(gVarBankG, 0, sizeof gVarBankG);
    gTold.clear();
    gConsumes.clear();
  }
  void TearDown() override { ResetInputState(); }

  void Record() { Handlers() = Recorders(); }
  // Queues an event for the next frame.
  void Next(Kind kind, int a, int b = 0) { backend_->Queue(ScriptedEvent{backend_->PresentCount(), kind, a, b}); }
  // One frame: messages, the poll, the present. Answers what the poll said.
  bool Frame() {
    platform::KitPumpMessages();
    const bool consumed = PollInput();
    platform::KitPresentScreen();
    ++gFrameCounter;
    return consumed;
  }
  std::vector<std::string> FrameTold() {
    gTold.clear();
    Frame();
    return gTold;
  }

  platform::HeadlessBackend* backend_ = nullptr;
};

using Told = std::vector<std::string>;

TEST_F(InputPoll, KeyEdges) {
  Record();
  // A key held over frames is told once down and once up.
  Next(Kind::KeyDown, kKeyA);
  EXPECT_EQ(FrameTold(), Told{"down 30"});
  EXPECT_EQ(FrameTold(), Told{});
  EXPECT_EQ(FrameTold(), Told{});
  Next(Kind::KeyUp, kKeyA);
  EXPECT_EQ(FrameTold(), Told{"up 30"});
  EXPECT_EQ(FrameTold(), Told{});
  // Changes of one frame come in ascending key order, downs and ups mixed.
  Next(Kind::KeyDown, kKeyDown);
  Next(Kind::KeyDown, kKeyEsc);
  Next(Kind::KeyDown, kKeyA);
  FrameTold();
  Next(Kind::KeyUp, kKeyA);
  Next(Kind::KeyDown, kKeyL);
  Next(Kind::KeyUp, kKeyDown);
  EXPECT_EQ(FrameTold(), (Told{"up 30", "down 38", "up 208"}));
}

TEST_F(InputPoll, ButtonEdges) {
  Record();
  Next(Kind::ButtonDown, platform::kMouseLeft | platform::kMouseRight);
  EXPECT_EQ(FrameTold(), Told{"press 3"});  // both buttons in one call
  EXPECT_EQ(gMouseButtons, 3);
  EXPECT_EQ(gVarBankS[S::MouseButtons], 3);
  EXPECT_EQ(FrameTold(), Told{});
  Next(Kind::ButtonUp, platform::kMouseRight);
  EXPECT_EQ(FrameTold(), Told{"release 2"});
  // A press and a release in the same frame: the press first.
  Next(Kind::ButtonDown, platform::kMouseRight);
  Next(Kind::ButtonUp, platform::kMouseLeft);
  EXPECT_EQ(FrameTold(), (Told{"press 2", "release 1"}));
}

TEST_F(InputPoll, InactiveWindowReadsNothing) {
  Record();
  Next(Kind::Focus, 0);
  Next(Kind::KeyDown, kKeyA);
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Next(Kind::MouseMove, 100, 100);
  EXPECT_FALSE(Frame());
  Next(Kind::KeyUp, kKeyA);
  Next(Kind::ButtonUp, platform::kMouseLeft);
  EXPECT_EQ(FrameTold(), Told{});
  EXPECT_EQ(gMouseX, 0);
  // Back in front: what changed while away nets to nothing but the move.
  Next(Kind::Focus, 1);
  EXPECT_EQ(FrameTold(), Told{"move"});
}

TEST_F(InputPoll, MouseMovesAndTheEighthFrame) {
  Record();
  gDrawOriginX = 10;
  gDrawOriginY = 20;
  Next(Kind::MouseMove, 110, 220);
  EXPECT_EQ(FrameTold(), Told{"move"});
  EXPECT_EQ(gMouseX, 100);
  EXPECT_EQ(gMouseY, 200);
  EXPECT_EQ(gRawMouseX, 110);
  EXPECT_EQ(gRawMouseY, 220);
  // A still mouse is told again on every 8th frame only.
  int moves = 0;
  for (int i = 0; i < 16; ++i) moves += static_cast<int>(FrameTold().size());
  EXPECT_EQ(moves, 2);
}

TEST_F(InputPoll, WheelStepsOfTheFrame) {
  Record();
  Next(Kind::Wheel, -3);
  EXPECT_EQ(FrameTold(), Told{"wheel -3"});
  EXPECT_EQ(FrameTold(), Told{});
  EXPECT_EQ(gWheelSteps, 0);
}

// The mended fault: what a consumed event cuts short is told in the next frame.
TEST_F(InputPoll, ChangesAfterAConsumedKeyComeNextFrame) {
  Record();
  gConsumes = {"down 28"};
  Next(Kind::KeyDown, kKeyLeftCtrl);
  Frame();
  // Enter is consumed in the frame where Ctrl is released: the release still arrives.
  Next(Kind::KeyDown, kKeyEnter);
  Next(Kind::KeyUp, kKeyLeftCtrl);
  Next(Kind::KeyDown, kKeyS);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gTold, (Told{"down 29", "down 28"}));
  EXPECT_EQ(FrameTold(), (Told{"up 29", "down 31"}));
  EXPECT_EQ(FrameTold(), Told{});
}

TEST_F(InputPoll, ReleaseAfterAConsumedPressComesNextFrame) {
  Record();
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Frame();
  gConsumes = {"press 2"};
  Next(Kind::ButtonDown, platform::kMouseRight);
  Next(Kind::ButtonUp, platform::kMouseLeft);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gTold.back(), "press 2");
  EXPECT_EQ(gVarBankS[S::MouseButtons], 2);  // scripts see the buttons as they are
  EXPECT_EQ(FrameTold(), Told{"release 1"});
  EXPECT_EQ(gMouseButtons, 2);
}

TEST_F(InputPoll, ConsumedButtonsLeaveWheelAndKeysPending) {
  Record();
  gConsumes = {"press 1"};
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Next(Kind::Wheel, 1);
  Next(Kind::KeyDown, kKeyA);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gTold, Told{"press 1"});
  EXPECT_EQ(FrameTold(), (Told{"wheel 1", "down 30"}));
}

TEST_F(InputPoll, CtrlSkipsWhileHeld) {
  Next(Kind::KeyDown, kKeyRightCtrl);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gSkipActive, 1);
  EXPECT_EQ(gCtrlSkipActive, 1);
  EXPECT_EQ(gVarBankS[S::SkipActive], 1);
  EXPECT_EQ(gCtrlHeld, 1);
  Frame();
  EXPECT_EQ(gSkipActive, 1);
  Next(Kind::KeyUp, kKeyRightCtrl);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gSkipActive, 0);
  EXPECT_EQ(gCtrlSkipActive, 0);
  EXPECT_EQ(gVarBankS[S::SkipActive], 0);
  EXPECT_EQ(gCtrlHeld, 0);
}

TEST_F(InputPoll, ClickDuringSkipStopsItWithoutAdvancing) {
  gSkipActive = gSkipRequested = 1;
  gVarBankS[S::SkipActive] = 1;
  gScriptWait = kWaitClick;
  Next(Kind::ButtonDown, platform::kMouseLeft);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gSkipActive, 0);
  EXPECT_EQ(gSkipRequested, 0);
  EXPECT_EQ(gVarBankS[S::SkipActive], 0);
  EXPECT_EQ(gScriptWait, kWaitClick);
}

// Esc is a right click, Enter (either) a left click, Space hides or shows the window.
TEST_F(InputPoll, KeysAsClicks) {
  struct Case {
    int key;
    int32_t wait;
    int32_t waitAfter;
  };
  const Case cases[] = {
      {kKeyEnter, kWaitClick, kWaitNone},
      {kKeyPadEnter, kWaitVoiceEnd, kWaitNone},
      {kKeyEsc, kWaitClick, kWaitClick},  // a right press ends no wait
      {kKeyEnter, kWaitBgZoomEnd, kWaitBgZoomEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    gScriptWait = c.wait;
    Next(Kind::KeyDown, c.key);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(gScriptWait, c.waitAfter);
    Next(Kind::KeyUp, c.key);
    Frame();
  }
  // Enter on the hidden window brings it back, without ending the wait.
  gSubScreen = kSubWindowHidden;
  gScriptWait = kWaitClick;
  Next(Kind::KeyDown, kKeyEnter);
  Frame();
  EXPECT_EQ(gSubScreen, kSubNone);
  EXPECT_EQ(gScriptWait, kWaitClick);
  Next(Kind::KeyUp, kKeyEnter);
  Frame();
  // Space, in a game, shows the hidden window; outside a game it is not taken.
  gSubScreen = kSubWindowHidden;
  Next(Kind::KeyDown, kKeySpace);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(gSubScreen, kSubWindowHidden);
  Next(Kind::KeyUp, kKeySpace);
  Frame();
  gVarBankS[S::PlayState] = 1;
  Next(Kind::KeyDown, kKeySpace);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gSubScreen, kSubNone);
}

TEST_F(InputPoll, KeyDisableBytesAndConditions) {
  struct Case {
    int key;
    int disableIndex;  // -1: no byte switches it off
    bool needsGame;
  };
  const Case cases[] = {
      {kKeyW, 0, false},          {kKeyS, 1, true},          {kKeyL, 1, false},
      {kKeyA, 2, true},           {kKeyR, 3, true},          {kKeyUp, 4, true},
      {kKeyDown, 4, true},        {kKeyPageUp, 5, true},     {kKeyPageDown, 5, true},
      {kKeyBackspace, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (int disabled = 0; disabled < 2; ++disabled) {
      for (int playing = 0; playing < 2; ++playing) {
        if (disabled && c.disableIndex < 0) continue;
        gConfig = ConfigRecord{};
        if (disabled) gConfig.keyDisabled[c.disableIndex] = 1;
        gVarBankS[S::PlayState] = playing;
        const bool expected = !disabled && (playing || !c.needsGame);
        EXPECT_EQ(HandleKeyDown(c.key), expected) << "disabled " << disabled << " playing " << playing;
      }
    }
  }
  // Quick save only while playing, not in a replay.
  gConfig = ConfigRecord{};
  gVarBankS[S::PlayState] = 2;
  EXPECT_FALSE(HandleKeyDown(kKeyS));
  EXPECT_TRUE(HandleKeyDown(kKeyA));
  // Other keys are never taken; the name entry takes every key.
  EXPECT_FALSE(HandleKeyDown(44));
  EXPECT_FALSE(HandleKeyUp(kKeyA));
  gConfirmKind = 1;
  EXPECT_TRUE(HandleKeyDown(44));
}

TEST_F(InputPoll, UpAndDownActAsTheWheel) {
  gVarBankS[S::PlayState] = 1;
  gScriptWait = kWaitPageClick;
  gTextState = 1;
  EXPECT_TRUE(HandleKeyDown(kKeyDown));
  EXPECT_EQ(gWheelSteps, -2);
  EXPECT_EQ(gScriptWait, kWaitPageClick);  // the text was still appearing
  gTextState = 0;
  EXPECT_TRUE(HandleKeyDown(kKeyDown));
  EXPECT_EQ(gScriptWait, kWaitNone);
  EXPECT_TRUE(HandleKeyDown(kKeyUp));
  EXPECT_EQ(gWheelSteps, 2);
}

TEST_F(InputPoll, WheelTowardTheUserIsAPageClick) {
  gVarBankS[S::PlayState] = 1;
  gMouseX = 10;
  gMouseY = 10;
  gWheelSteps = -1;
  gScriptWait = kWaitClick;
  EXPECT_TRUE(HandleWheel());
  EXPECT_EQ(gScriptWait, kWaitNone);
  // Outside a game, outside the screen, during a picture sequence: not taken.
  gScriptWait = kWaitClick;
  gMouseY = 480;
  EXPECT_FALSE(HandleWheel());
  gMouseY = 10;
  gVarBankS[S::PlayState] = 0;
  EXPECT_FALSE(HandleWheel());
  gVarBankS[S::PlayState] = 1;
  script::gFrameAnim.fps = 30;
  EXPECT_FALSE(HandleWheel());
  script::gFrameAnim.fps = 0;
  // Away from the user opens a backlog only when no text is appearing.
  gWheelSteps = 1;
  gTextState = 1;
  EXPECT_FALSE(HandleWheel());
  gTextState = 0;
  EXPECT_TRUE(HandleWheel());
  // With the panel open the wheel is swallowed.
  gConfirmKind = 2;
  EXPECT_TRUE(HandleWheel());
  EXPECT_EQ(gScriptWait, kWaitClick);
}

TEST_F(InputPoll, PressRouting) {
  // A page wait: the first click shows the rest, the next clears the page.
  gScriptWait = kWaitPageClick;
  gTextState = 1;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gScriptWait, kWaitPageClick);
  gTextState = 0;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gScriptWait, kWaitNone);
  // A click on the bar above the screen is not the game's.
  gScriptWait = kWaitClick;
  gMouseY = -3;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gScriptWait, kWaitClick);
  // Nor one right of the game screen in a letterboxed window.
  gMouseY = 10;
  gMouseX = 640;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  gMouseX = 10;
  // Forced auto text and the extras title do not advance.
  gVarBankS[S::ForcedAuto] = 1;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  gVarBankS[S::ForcedAuto] = 0;
  gTitleMode = 3;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  gTitleMode = 0;
  // Auto mode: the click ends it and nothing else.
  gAutoLevel = 4;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gAutoLevel, 0);
  EXPECT_EQ(gScriptWait, kWaitClick);
  // A sleep ends on any click unless effects run in full.
  gSleepMilliseconds = 500;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(gSleepMilliseconds, 0);
  gSleepMilliseconds = 500;
  gVarBankS[S::FullEffectsWhenSkipping] = 1;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(gSleepMilliseconds, 500);
  // A waiting click-wait cell is told of the press.
  presentation::gCellClickState = presentation::kCellClickWaiting;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(presentation::gCellClickState, presentation::kCellClickPressed);
  presentation::gCellClickState = presentation::kCellClickIdle;
}

TEST_F(InputPoll, PressCutsATransition) {
  gBlockingEffect = kEffectTransition;
  presentation::gTransition.type = 5;
  gVarBankS[S::RuleWipeSpeed] = 3;
  gScriptWait = kWaitClick;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gBlockingEffect, kEffectNone);
  EXPECT_EQ(presentation::gTransition.type, 0);
  EXPECT_EQ(gVarBankS[S::TransitionCut], 1);
  EXPECT_EQ(gVarBankS[S::RuleWipeSpeed], 0);
  EXPECT_EQ(gScriptWait, kWaitClick);  // the click went no further
  // A picture sequence is cut but the click goes on; S28 keeps it.
  gBlockingEffect = kEffectEffect;
  script::gMovieMode = 0;
  script::gFrameAnim.fps = 30;
  gVarBankS[S::ClickCannotCut] = 1;
  HandleButtonDown(platform::kMouseLeft);
  EXPECT_EQ(gBlockingEffect, kEffectEffect);
  gVarBankS[S::ClickCannotCut] = 0;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gBlockingEffect, kEffectNone);
  EXPECT_EQ(script::gFrameAnim.fps, 0);
  EXPECT_EQ(gScriptWait, kWaitNone);
}

TEST_F(InputPoll, PanelTakesEveryPress) {
  gConfirmKind = 2;
  gScriptWait = kWaitClick;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(gScriptWait, kWaitClick);
}

TEST_F(InputPoll, ReleaseRouting) {
  EXPECT_FALSE(HandleButtonUp(1));
  gGameMode = kModeSelectionTree;
  EXPECT_TRUE(HandleButtonUp(1));
  gGameMode = kModeScene;
  gSubScreen = kSubConfig;
  EXPECT_TRUE(HandleButtonUp(1));
}

// The window menu bar, read in window mode only.
class MenuBar : public InputPoll {
 protected:
  void Choose(const char* item) { backend_->QueueMenuChoice(backend_->PresentCount(), item); }
};

TEST_F(MenuBar, ChoicesDroppedDuringAnEffect) {
  platform::KitAddMenuItem("", screens::kItemSave);
  platform::KitAddMenuItem("", screens::kItemQuitGame);
  presentation::gEffectWaitMode = 1;
  Choose(screens::kItemSave);
  Choose(screens::kItemQuitGame);
  EXPECT_FALSE(Frame());
  presentation::gEffectWaitMode = 0;
  // The save choice was dropped; the quit choice is not among the dropped ones and waits.
  EXPECT_EQ(platform::KitWasMenuItemChosen(screens::kItemSave), 0);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(platform::KitWasMenuItemChosen(screens::kItemQuitGame), 0);
}

TEST_F(MenuBar, AChoiceConsumesTheFrame) {
  for (const char* item : {screens::kItemSave, screens::kItemLoad, screens::kItemSettings, screens::kItemEnd,
                           screens::kItemQuitGame, screens::kItemEndReplay, screens::kItemBackToTitle,
                           screens::kItemMaximise}) {
    platform::KitAddMenuItem("", item);
    Choose(item);
    EXPECT_TRUE(Frame()) << item;
    EXPECT_FALSE(Frame()) << item;
  }
  // In full screen the bar is not read.
  gScreenMode = 1;
  Choose(screens::kItemSave);
  EXPECT_FALSE(Frame());
}

TEST_F(MenuBar, LoadForgetsTheButtons) {
  platform::KitAddMenuItem("", screens::kItemLoad);
  Record();
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Frame();
  Choose(screens::kItemLoad);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gMouseButtons, 0);
  // The held button is told as a new press.
  EXPECT_EQ(FrameTold(), Told{"press 1"});
}

TEST_F(MenuBar, ResizePolicies) {
  // Free: the new size is taken and "標準サイズ" offered; choosing it goes back to 1.0.
  backend_->SimulateUserResize(1.5);
  Frame();
  EXPECT_EQ(gWindowScale, 1.5);
  EXPECT_EQ(gStandardSizeItemAdded, 1);
  ASSERT_EQ(platform::MenuItems().size(), 1u);
  Choose(screens::kItemStandardSize);
  EXPECT_FALSE(Frame());  // the choice goes on to the rest of the poll
  EXPECT_EQ(gWindowScale, 1.0);
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  EXPECT_EQ(gStandardSizeItemAdded, 0);
  EXPECT_TRUE(platform::MenuItems().empty());
  // Fixed: undone in the next frame.
  gWindowSizePolicy = 1;
  backend_->SimulateUserResize(0.5);
  Frame();
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  EXPECT_EQ(gWindowScale, 1.0);
  // Enlarge only: shrinking is undone, growing kept.
  gWindowSizePolicy = 2;
  backend_->SimulateUserResize(0.75);
  Frame();
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  backend_->SimulateUserResize(2.0);
  Frame();
  EXPECT_EQ(gWindowScale, 2.0);
  EXPECT_EQ(gStandardSizeItemAdded, 1);
}

}  // namespace
}  // namespace koru::core
