// The input poll on the headless kit: edges, the order of routing, what a
// consumed event leaves for the next frame, and the key table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/menu.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/movies.h"
#include "presentation/transitions.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::core {
namespace {

using platform::ScriptedEvent;
using state::gVarBankG;
using state::gVarBankS;
namespace S = state::SysSlot;
namespace G = state::SettingSlot;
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
    gTold.push_back("wheel " + std::to_string(state::gWheelSteps));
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
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gScreenMode = 0;
    state::gWindowScale = 1.0;
    state::gWindowSizePolicy = 0;
    state::gConfig = state::ConfigRecord{};
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gGameMode = state::kModeScene;
    state::gSubScreen = state::kSubNone;
    state::gScriptWait = state::kWaitNone;
    state::gBlockingEffect = state::gConfirmKind = state::gSleepMilliseconds = 0;
    state::gSkipActive = state::gSkipRequested = state::gCtrlSkipActive = state::gAutoLevel = state::gTextState = state::gTitleMode = 0;
    state::gFrameCounter = 1;  // not a multiple of 8: moves are told only when the mouse moves
    presentation::gChoiceCancelTarget = 0;
    presentation::gEffectWaitMode = 0;
    presentation::gTransition = presentation::Transition{};
    presentation::gFrameAnim = presentation::FrameAnim{};
    presentation::gMovieGraph = -1;
    std::memset(gVarBankS, 0, sizeof gVarBankS);
    std::memset(gVarBankG, 0, sizeof gVarBankG);
    gTold.clear();
    gConsumes.clear();
  }
  void Record() { Handlers() = Recorders(); }
  // Queues an event for the next frame.
  void Next(Kind kind, int a, int b = 0) { backend_->Queue(ScriptedEvent{backend_->PresentCount(), kind, a, b}); }
  // One frame: messages, the poll, the present. Answers what the poll said.
  bool Frame() {
    platform::KitPumpMessages();
    const bool consumed = PollInput();
    platform::KitPresentScreen();
    ++state::gFrameCounter;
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
  Next(Kind::KeyDown, state::kKeyA);
  EXPECT_EQ(FrameTold(), Told{"down 30"});
  EXPECT_EQ(FrameTold(), Told{});
  EXPECT_EQ(FrameTold(), Told{});
  Next(Kind::KeyUp, state::kKeyA);
  EXPECT_EQ(FrameTold(), Told{"up 30"});
  EXPECT_EQ(FrameTold(), Told{});
  // Changes of one frame come in ascending key order, downs and ups mixed.
  Next(Kind::KeyDown, state::kKeyDown);
  Next(Kind::KeyDown, state::kKeyEsc);
  Next(Kind::KeyDown, state::kKeyA);
  FrameTold();
  Next(Kind::KeyUp, state::kKeyA);
  Next(Kind::KeyDown, state::kKeyL);
  Next(Kind::KeyUp, state::kKeyDown);
  EXPECT_EQ(FrameTold(), (Told{"up 30", "down 38", "up 208"}));
}

TEST_F(InputPoll, ButtonEdges) {
  Record();
  Next(Kind::ButtonDown, platform::kMouseLeft | platform::kMouseRight);
  EXPECT_EQ(FrameTold(), Told{"press 3"});  // both buttons in one call
  EXPECT_EQ(state::gMouseButtons, 3);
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
  Next(Kind::KeyDown, state::kKeyA);
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Next(Kind::MouseMove, 100, 100);
  EXPECT_FALSE(Frame());
  Next(Kind::KeyUp, state::kKeyA);
  Next(Kind::ButtonUp, platform::kMouseLeft);
  EXPECT_EQ(FrameTold(), Told{});
  EXPECT_EQ(state::gMouseX, 0);
  // Back in front: what changed while away nets to nothing but the move.
  Next(Kind::Focus, 1);
  EXPECT_EQ(FrameTold(), Told{"move"});
}

TEST_F(InputPoll, MouseMovesAndTheEighthFrame) {
  Record();
  state::gDrawOriginX = 10;
  state::gDrawOriginY = 20;
  Next(Kind::MouseMove, 110, 220);
  EXPECT_EQ(FrameTold(), Told{"move"});
  EXPECT_EQ(state::gMouseX, 100);
  EXPECT_EQ(state::gMouseY, 200);
  EXPECT_EQ(state::gRawMouseX, 110);
  EXPECT_EQ(state::gRawMouseY, 220);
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
  EXPECT_EQ(state::gWheelSteps, 0);
}

// The mended fault: what a consumed event cuts short is told in the next frame.
TEST_F(InputPoll, ChangesAfterAConsumedKeyComeNextFrame) {
  Record();
  gConsumes = {"down 28"};
  Next(Kind::KeyDown, state::kKeyLeftCtrl);
  Frame();
  // Enter is consumed in the frame where Ctrl is released: the release still arrives.
  Next(Kind::KeyDown, state::kKeyEnter);
  Next(Kind::KeyUp, state::kKeyLeftCtrl);
  Next(Kind::KeyDown, state::kKeyS);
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
  EXPECT_EQ(state::gMouseButtons, 2);
}

TEST_F(InputPoll, ConsumedButtonsLeaveWheelAndKeysPending) {
  Record();
  gConsumes = {"press 1"};
  Next(Kind::ButtonDown, platform::kMouseLeft);
  Next(Kind::Wheel, 1);
  Next(Kind::KeyDown, state::kKeyA);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(gTold, Told{"press 1"});
  EXPECT_EQ(FrameTold(), (Told{"wheel 1", "down 30"}));
}

TEST_F(InputPoll, CtrlSkipsWhileHeld) {
  Next(Kind::KeyDown, state::kKeyRightCtrl);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(state::gSkipActive, 1);
  EXPECT_EQ(state::gCtrlSkipActive, 1);
  EXPECT_EQ(gVarBankS[S::SkipActive], 1);
  EXPECT_EQ(state::gCtrlHeld, 1);
  Frame();
  EXPECT_EQ(state::gSkipActive, 1);
  Next(Kind::KeyUp, state::kKeyRightCtrl);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(state::gSkipActive, 0);
  EXPECT_EQ(state::gCtrlSkipActive, 0);
  EXPECT_EQ(gVarBankS[S::SkipActive], 0);
  EXPECT_EQ(state::gCtrlHeld, 0);
}

TEST_F(InputPoll, ClickDuringSkipStopsItWithoutAdvancing) {
  state::gSkipActive = state::gSkipRequested = 1;
  gVarBankS[S::SkipActive] = 1;
  state::gScriptWait = state::kWaitClick;
  Next(Kind::ButtonDown, platform::kMouseLeft);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(state::gSkipActive, 0);
  EXPECT_EQ(state::gSkipRequested, 0);
  EXPECT_EQ(gVarBankS[S::SkipActive], 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
}

// Esc is a right click, Enter (either) a left click, Space hides or shows the window.
TEST_F(InputPoll, KeysAsClicks) {
  struct Case {
    int key;
    int32_t wait;
    int32_t waitAfter;
  };
  const Case cases[] = {
      {state::kKeyEnter, state::kWaitClick, state::kWaitNone},
      {state::kKeyPadEnter, state::kWaitVoiceEnd, state::kWaitNone},
      {state::kKeyEsc, state::kWaitClick, state::kWaitClick},  // a right press ends no wait
      {state::kKeyEnter, state::kWaitBgZoomEnd, state::kWaitBgZoomEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    state::gScriptWait = c.wait;
    Next(Kind::KeyDown, c.key);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(state::gScriptWait, c.waitAfter);
    Next(Kind::KeyUp, c.key);
    Frame();
  }
  // Enter on the hidden window brings it back, without ending the wait.
  state::gSubScreen = state::kSubWindowHidden;
  state::gScriptWait = state::kWaitClick;
  Next(Kind::KeyDown, state::kKeyEnter);
  Frame();
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
  Next(Kind::KeyUp, state::kKeyEnter);
  Frame();
  // Space, in a game, shows the hidden window; outside a game it is not taken.
  state::gSubScreen = state::kSubWindowHidden;
  Next(Kind::KeyDown, state::kKeySpace);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(state::gSubScreen, state::kSubWindowHidden);
  Next(Kind::KeyUp, state::kKeySpace);
  Frame();
  gVarBankS[S::PlayState] = 1;
  Next(Kind::KeyDown, state::kKeySpace);
  EXPECT_TRUE(Frame());
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
}

TEST_F(InputPoll, KeyDisableBytesAndConditions) {
  struct Case {
    int key;
    int disableIndex;  // -1: no byte switches it off
    bool needsGame;
  };
  const Case cases[] = {
      {state::kKeyW, 0, false},          {state::kKeyS, 1, true},          {state::kKeyL, 1, false},
      {state::kKeyA, 2, true},           {state::kKeyR, 3, true},          {state::kKeyUp, 4, true},
      {state::kKeyDown, 4, true},        {state::kKeyPageUp, 5, true},     {state::kKeyPageDown, 5, true},
      {state::kKeyBackspace, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    for (int disabled = 0; disabled < 2; ++disabled) {
      for (int playing = 0; playing < 2; ++playing) {
        if (disabled && c.disableIndex < 0) continue;
        state::gConfig = state::ConfigRecord{};
        if (disabled) state::gConfig.keyDisabled[c.disableIndex] = 1;
        gVarBankS[S::PlayState] = playing;
        const bool expected = !disabled && (playing || !c.needsGame);
        EXPECT_EQ(HandleKeyDown(c.key), expected) << "disabled " << disabled << " playing " << playing;
      }
    }
  }
  // Quick save only while playing, not in a replay.
  state::gConfig = state::ConfigRecord{};
  gVarBankS[S::PlayState] = 2;
  EXPECT_FALSE(HandleKeyDown(state::kKeyS));
  EXPECT_TRUE(HandleKeyDown(state::kKeyA));
  // Other keys are never taken; the name entry takes every key.
  EXPECT_FALSE(HandleKeyDown(44));
  EXPECT_FALSE(HandleKeyUp(state::kKeyA));
  state::gConfirmKind = 1;
  EXPECT_TRUE(HandleKeyDown(44));
}

TEST_F(InputPoll, UpAndDownActAsTheWheel) {
  gVarBankS[S::PlayState] = 1;
  state::gScriptWait = state::kWaitPageClick;
  state::gTextState = 1;
  EXPECT_TRUE(HandleKeyDown(state::kKeyDown));
  EXPECT_EQ(state::gWheelSteps, -2);
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);  // the text was still appearing
  state::gTextState = 0;
  EXPECT_TRUE(HandleKeyDown(state::kKeyDown));
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  EXPECT_TRUE(HandleKeyDown(state::kKeyUp));
  EXPECT_EQ(state::gWheelSteps, 2);
}

TEST_F(InputPoll, WheelTowardTheUserIsAPageClick) {
  gVarBankS[S::PlayState] = 1;
  state::gMouseX = 10;
  state::gMouseY = 10;
  state::gWheelSteps = -1;
  state::gScriptWait = state::kWaitClick;
  EXPECT_TRUE(HandleWheel());
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  // Outside a game, outside the screen, during a picture sequence: not taken.
  state::gScriptWait = state::kWaitClick;
  state::gMouseY = 480;
  EXPECT_FALSE(HandleWheel());
  state::gMouseY = 10;
  gVarBankS[S::PlayState] = 0;
  EXPECT_FALSE(HandleWheel());
  gVarBankS[S::PlayState] = 1;
  presentation::gFrameAnim.fps = 30;
  EXPECT_FALSE(HandleWheel());
  presentation::gFrameAnim.fps = 0;
  // Away from the user opens a backlog only when no text is appearing.
  state::gWheelSteps = 1;
  state::gTextState = 1;
  EXPECT_FALSE(HandleWheel());
  state::gTextState = 0;
  EXPECT_TRUE(HandleWheel());
  // With the panel open the wheel is swallowed.
  state::gConfirmKind = 2;
  EXPECT_TRUE(HandleWheel());
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
}

TEST_F(InputPoll, PressRouting) {
  // A page wait: the first click shows the rest, the next clears the page.
  state::gScriptWait = state::kWaitPageClick;
  state::gTextState = 1;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
  state::gTextState = 0;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  // A click on the bar above the screen is not the game's.
  state::gScriptWait = state::kWaitClick;
  state::gMouseY = -3;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
  // Nor one right of the game screen in a letterboxed window.
  state::gMouseY = 10;
  state::gMouseX = 640;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  state::gMouseX = 10;
  // Forced auto text and the extras title do not advance.
  gVarBankS[S::ForcedAuto] = 1;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  gVarBankS[S::ForcedAuto] = 0;
  state::gTitleMode = 3;
  EXPECT_FALSE(HandleButtonDown(platform::kMouseLeft));
  state::gTitleMode = 0;
  // Auto mode: the click ends it and nothing else.
  state::gAutoLevel = 4;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gAutoLevel, 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
  // A sleep ends on any click unless effects run in full.
  state::gSleepMilliseconds = 500;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(state::gSleepMilliseconds, 0);
  state::gSleepMilliseconds = 500;
  gVarBankS[S::FullEffectsWhenSkipping] = 1;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(state::gSleepMilliseconds, 500);
  // A waiting click-wait cell is told of the press.
  presentation::gCellClickState = presentation::kCellClickWaiting;
  HandleButtonDown(platform::kMouseRight);
  EXPECT_EQ(presentation::gCellClickState, presentation::kCellClickPressed);
  presentation::gCellClickState = presentation::kCellClickIdle;
}

TEST_F(InputPoll, PressCutsATransition) {
  state::gBlockingEffect = state::kEffectTransition;
  presentation::gTransition.type = 5;
  gVarBankS[S::RuleWipeSpeed] = 3;
  state::gScriptWait = state::kWaitClick;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  EXPECT_EQ(presentation::gTransition.type, 0);
  EXPECT_EQ(gVarBankS[S::TransitionCut], 1);
  EXPECT_EQ(gVarBankS[S::RuleWipeSpeed], 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);  // the click went no further
  // A picture sequence is cut but the click goes on; S28 keeps it.
  state::gBlockingEffect = state::kEffectEffect;
  presentation::gMovieMode = 0;
  presentation::gFrameAnim.fps = 30;
  gVarBankS[S::ClickCannotCut] = 1;
  HandleButtonDown(platform::kMouseLeft);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectEffect);
  gVarBankS[S::ClickCannotCut] = 0;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  EXPECT_EQ(presentation::gFrameAnim.fps, 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
}

TEST_F(InputPoll, PanelTakesEveryPress) {
  state::gConfirmKind = 2;
  state::gScriptWait = state::kWaitClick;
  EXPECT_TRUE(HandleButtonDown(platform::kMouseLeft));
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
}

TEST_F(InputPoll, ReleaseRouting) {
  EXPECT_FALSE(HandleButtonUp(1));
  state::gGameMode = state::kModeSelectionTree;
  EXPECT_TRUE(HandleButtonUp(1));
  state::gGameMode = state::kModeScene;
  state::gSubScreen = state::kSubConfig;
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
  state::gScreenMode = 1;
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
  EXPECT_EQ(state::gMouseButtons, 0);
  // The held button is told as a new press.
  EXPECT_EQ(FrameTold(), Told{"press 1"});
}

TEST_F(MenuBar, ResizePolicies) {
  // Free: the new size is taken and "標準サイズ" offered; choosing it goes back to 1.0.
  backend_->SimulateUserResize(1.5);
  Frame();
  EXPECT_EQ(state::gWindowScale, 1.5);
  EXPECT_EQ(state::gStandardSizeItemAdded, 1);
  ASSERT_EQ(platform::MenuItems().size(), 1u);
  Choose(screens::kItemStandardSize);
  EXPECT_FALSE(Frame());  // the choice goes on to the rest of the poll
  EXPECT_EQ(state::gWindowScale, 1.0);
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  EXPECT_EQ(state::gStandardSizeItemAdded, 0);
  EXPECT_TRUE(platform::MenuItems().empty());
  // Fixed: undone in the next frame.
  state::gWindowSizePolicy = 1;
  backend_->SimulateUserResize(0.5);
  Frame();
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  EXPECT_EQ(state::gWindowScale, 1.0);
  // Enlarge only: shrinking is undone, growing kept.
  state::gWindowSizePolicy = 2;
  backend_->SimulateUserResize(0.75);
  Frame();
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  backend_->SimulateUserResize(2.0);
  Frame();
  EXPECT_EQ(state::gWindowScale, 2.0);
  EXPECT_EQ(state::gStandardSizeItemAdded, 1);
}

}  // namespace
}  // namespace koru::core
