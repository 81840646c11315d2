// The staff roll: scripts with ROLLMODE run through the dispatcher, the roll's pacing of
// the script, its lines and pictures, the freeze, the fade at the end, the click after the
// clear, and what an abort leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "screens/scene_reset.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "sound/sound_test_support.h"
#include "support/fake_pictures.h"
#include "support/menu_strip.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using namespace screens;
using state::gVarBankS;
namespace S = state::SysSlot;
using Kind = platform::ScriptedEvent::Kind;

int LiveLines() {
  int n = 0;
  for (int i = 0; i < kRollSlots; ++i) n += gRollLineImages[i] >= 0;
  return n;
}

class StaffRoll : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    core::InterpOps().addStaffRollLine = AddStaffRollLine;
    core::ResetInputState();  // no button or key left held by an earlier test
    FakePictures::Reset();
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gConfig.charPitch = 24;
    state::gScreenMode = 0;
    core::ComposeFrame();  // the compositor's own graphs exist before the count is taken
    graphsBefore_ = platform::LiveGraphCount();
  }
  // A frame as the program runs it: the kit's messages, the frame, the present.
  void Frame() {
    platform::KitPumpMessages();
    InterpreterTest::Frame();
    platform::KitPresentScreen();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Click() {
    backend_->Queue({backend_->PresentCount(), Kind::ButtonDown, platform::kMouseLeft, 0});
    backend_->Queue({backend_->PresentCount() + 1, Kind::ButtonUp, platform::kMouseLeft, 0});
  }

  std::size_t graphsBefore_ = 0;
};

TEST_F(StaffRoll, TheRollAsksForTheNextRecordEvery181StepsAt3000Ms) {
  Run1("*ROLLMODE 1,320,3000,40\nCast\n*BG 2X2,0\nStaff\n!V1=1");
  Frame();  // ROLLMODE, then the first line at once in the same frame
  EXPECT_EQ(state::gGameMode, state::kModeStaffRoll);
  EXPECT_EQ(gVarBankS[S::BgmPlayOnce], 1);
  EXPECT_EQ(gRollInterval, 30000);
  ASSERT_EQ(LiveLines(), 1);
  EXPECT_EQ(gRollLineY[1], kRollLineStartY);
  EXPECT_EQ(gRollLineX[1], 320 - 4 * (24 - 2) / 2 / 2);  // four half-width glyphs drawn at pitch 22
  EXPECT_EQ(state::gRollMayStep, 0);

  Frames(180);
  EXPECT_EQ(state::gRollMayStep, 0);
  EXPECT_EQ(gRollClock, 180 * kRollStepClock);
  Frame();  // 181 × 166 = 30046 is the first multiple above 30000
  EXPECT_EQ(state::gRollMayStep, 1);
  EXPECT_EQ(gRollClock, 0);

  Frame();  // the page wait behind the line: one record per frame, the roll still asking
  EXPECT_EQ(state::gRollMayStep, 1);
  Frame();  // the background command hands its picture to the roll
  EXPECT_EQ(gRollCurrentPicture, 1);
  EXPECT_GE(gRollPictureGraphs[1], 0);
  EXPECT_EQ(gRollPictureAlpha[1], 1);  // 0, and one step of its fade-in this frame
  Frame();
  EXPECT_EQ(LiveLines(), 2);
  EXPECT_EQ(V(1), 0);
  EXPECT_TRUE(gRecord.texts.empty());  // no line reached the message page
}

TEST_F(StaffRoll, SleepFreezesTheLinesAndTheEndFadesEverythingFor256Frames) {
  Run1("*ROLLMODE 1,320,1,40\n*BG 2X2,0\nCast\n*SLEEP 32\n*ROLLMODE 0\n!V1=1");
  Frames(2);  // ROLLMODE and the picture, which yields; the line, and the roll's first step
  ASSERT_EQ(LiveLines(), 1);
  EXPECT_EQ(gRollLineY[1], kRollLineStartY - 1);
  Frames(2);  // the page wait; SLEEP freezes the roll before its step
  EXPECT_EQ(gRollFrozen, 1);
  const int y = gRollLineY[1];
  EXPECT_EQ(y, kRollLineStartY - 2);
  const int alpha = gRollLineAlpha[1];
  Frames(2);  // the sleep: nothing moves
  EXPECT_EQ(gRollLineY[1], y);
  EXPECT_EQ(gRollLineAlpha[1], alpha);

  Frame();  // ROLLMODE 0
  EXPECT_EQ(gRollEnding, 2);  // the first frame of the fade is drawn
  EXPECT_EQ(gRollLineImages[1], -1);
  EXPECT_GE(gRollLineGraphs[1], 0);  // the line stays where it is
  EXPECT_EQ(gRollPictureImages[gRollCurrentPicture], -1);
  EXPECT_GE(gRollPictureGraphs[gRollCurrentPicture], 0);
  Frames(254);
  EXPECT_EQ(state::gGameMode, state::kModeStaffRoll);
  EXPECT_EQ(gRollLineY[1], y);
  EXPECT_EQ(state::gRollMayStep, 0);
  EXPECT_EQ(V(1), 0);
  Frame();  // the 256th frame of the fade reaches black
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(gRollEnding, 0);
  EXPECT_EQ(gVarBankS[S::BgmPlayOnce], 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  EXPECT_EQ(gRollLineGraphs[1], -1);
  EXPECT_EQ(gRollPictureGraphs[0], -1);
  EXPECT_EQ(gRollPictureGraphs[1], -1);
  EXPECT_EQ(platform::LiveGraphCount(), graphsBefore_);
  Frame();
  EXPECT_EQ(V(1), 1);  // the script goes on in the scene
}

// A blank line is a line of the roll: it takes its own request, in the frame that
// starts the roll as anywhere else.
TEST_F(StaffRoll, ABlankLineTakesItsOwnStepWhereverItStands) {
  Run1("*ROLLMODE 1,320,1000,40\n\nCast\n\nStaff\n");
  Frame();  // ROLLMODE, then the blank line at once
  EXPECT_EQ(gRollNextSlot, 1);
  EXPECT_EQ(LiveLines(), 0);
  EXPECT_EQ(state::gRollMayStep, 0);
  // 61 × 166 = 10126 is the first multiple above 10000: the roll asks again 61 steps
  // later, and the record runs in the frame after.
  Frames(62);
  EXPECT_EQ(gRollNextSlot, 2);
  EXPECT_EQ(LiveLines(), 1);
  EXPECT_EQ(gRollLineY[2], kRollLineStartY - 1);
  // The page wait behind "Cast", the blank line in a slot of its own, then "Staff".
  for (int f = 0; f < 400 && gRollNextSlot < 4; ++f) Frame();
  EXPECT_EQ(gRollNextSlot, 4);
  EXPECT_EQ(gRollLineImages[3], -1);
  EXPECT_GE(gRollLineImages[4], 0);
  EXPECT_EQ(LiveLines(), 2);
}

// SPECIAL, stepped by the roll once a frame, leaves nothing behind that would cut the
// first scene frame after the roll short.
TEST_F(StaffRoll, SpecialInTheRollLeavesTheSceneAfterItAWholeFrame) {
  Run1("*ROLLMODE 1,320,1,40\nCast\n*SPECIAL 1\n*ROLLMODE 0\n!V1=1\n!V2=1\n!V3=1\n*STOP");
  Frame();
  ASSERT_EQ(state::gGameMode, state::kModeStaffRoll);
  for (int f = 0; f < 400 && state::gGameMode != state::kModeScene; ++f) Frame();
  EXPECT_EQ(state::gYieldRequest, 0);
  ASSERT_EQ(state::gGameMode, state::kModeScene);
  ASSERT_EQ(V(1), 0);
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(V(3), 1);
}

TEST_F(StaffRoll, ALineFadesInRisesAndFadesOutBelowHeight128) {
  StartStaffRoll(320, 30000, 40);
  AddStaffRollLine("A");
  struct Step {
    int total;  // steps since the line was added
    int y;
    int alpha;  // -1: the line is gone
  };
  int done = 0;
  for (const Step& s : {Step{1, 599, 3}, Step{127, 473, 255}, Step{472, 128, 255}, Step{473, 127, 254},
                        Step{599, 1, 2}, Step{600, 0, -1}}) {
    for (; done < s.total; ++done) StepStaffRoll();
    SCOPED_TRACE(s.total);
    if (s.alpha < 0) {
      EXPECT_EQ(gRollLineImages[1], -1);
      EXPECT_EQ(gRollLineGraphs[1], -1);
      continue;
    }
    EXPECT_EQ(gRollLineY[1], s.y);
    EXPECT_EQ(gRollLineAlpha[1], s.alpha);
  }
  AddStaffRollLine("");  // a blank line takes a slot and shows nothing
  EXPECT_EQ(gRollNextSlot, 2);
  EXPECT_EQ(LiveLines(), 0);
}

// A line stands centred on the roll's centre as it is drawn: its glyphs are laid out at
// the message pitch less 2, so their columns, not the picture's margin, set its middle.
TEST_F(StaffRoll, ALineIsDrawnCentredOnTheRollsCentre) {
  StartStaffRoll(320, 30000, 40);
  struct Case {
    const char* utf8;
    int columns;  // half-width columns the line takes
  };
  for (const Case& c : {Case{"灯台の手紙", 10}, Case{"おしまいまで、ありがとう。", 26}, Case{"KORU", 4},
                        Case{"Script KORU 班", 14}}) {
    SCOPED_TRACE(c.utf8);
    AddStaffRollLine(platform::Utf8ToSjis(c.utf8).value());
    const int i = gRollNextSlot;
    ASSERT_GE(gRollLineImages[i], 0);
    int width = 0, height = 0;
    platform::KitGetSoftImageSize(gRollLineImages[i], &width, &height);
    const int drawn = c.columns * (24 - 2) / 2;
    ASSERT_GE(width, drawn) << "the picture holds the whole line";
    EXPECT_NEAR(gRollLineX[i] + drawn / 2, 320, 1);
  }
}

TEST_F(StaffRoll, ALineAddedWhenEverySlotIsInUseReplacesTheOldest) {
  StartStaffRoll(320, 1, 40);
  ASSERT_EQ(gRollSlotCount, 480 / 40 + 10);
  for (int k = 0; k < gRollSlotCount; ++k) {
    AddStaffRollLine("L" + std::to_string(k));
    StepStaffRoll();
  }
  EXPECT_EQ(LiveLines(), gRollSlotCount);
  const std::size_t graphs = platform::LiveGraphCount();
  const int secondOldest = gRollLineY[2];
  AddStaffRollLine("newest");
  EXPECT_EQ(gRollNextSlot, 1);  // the first line's slot, the oldest
  EXPECT_EQ(gRollLineY[1], kRollLineStartY);
  EXPECT_EQ(gRollLineAlpha[1], 1);
  EXPECT_EQ(gRollLineY[2], secondOldest);
  EXPECT_EQ(LiveLines(), gRollSlotCount);
  EXPECT_EQ(platform::LiveGraphCount(), graphs);
}

TEST_F(StaffRoll, LineHeightsBelowOneReadAs40AndTheSlotsStayWithinTheRing) {
  struct Case {
    int height, lineHeight, slots;
  };
  for (const Case& c : {Case{0, 40, 22}, Case{-3, 40, 22}, Case{4, 4, kRollSlots}, Case{48, 48, 20}}) {
    SCOPED_TRACE(c.height);
    StartStaffRoll(320, 1000, c.height);
    EXPECT_EQ(gRollLineHeight, c.lineHeight);
    EXPECT_EQ(gRollSlotCount, c.slots);
    AddStaffRollLine("A line");
    int width = 0, height = 0;
    platform::KitGetSoftImageSize(gRollLineImages[gRollNextSlot], &width, &height);
    EXPECT_EQ(height, c.lineHeight + 4);
  }
}

TEST_F(StaffRoll, StartingAgainWhileARollRunsFreesTheOldLines) {
  StartStaffRoll(320, 1, 40);
  for (int k = 0; k < 5; ++k) AddStaffRollLine("old");
  ShowStaffRollPicture("2X2");
  StartStaffRoll(320, 1, 40);
  EXPECT_EQ(LiveLines(), 0);
  EXPECT_EQ(gRollPictureGraphs[0], -1);
  EXPECT_EQ(gRollPictureGraphs[1], -1);
  EXPECT_EQ(platform::LiveGraphCount(), graphsBefore_);
}

TEST_F(StaffRoll, AClickHurriesTheRollOnlyAfterTheGameWasCleared) {
  Run1("*ROLLMODE 1,320,30000,40\nCast\n");
  Frame();
  Click();
  Frame();  // the roll takes the click, and the frame with it
  EXPECT_EQ(gRollFastForward, 0);
  Frame();
  EXPECT_EQ(gRollLineY[1], kRollLineStartY - 1);

  state::SetGlobalFlag(state::kGlobalFlagGameCleared);
  Click();
  Frame();
  EXPECT_EQ(gRollFastForward, 1);
  Frame();  // 30 steps a frame from now on
  EXPECT_EQ(gRollLineY[1], kRollLineStartY - 1 - kRollFastSteps);
  Frame();
  EXPECT_EQ(gRollLineY[1], kRollLineStartY - 1 - 2 * kRollFastSteps);
}

TEST_F(StaffRoll, TheBackToTitleItemEndsTheRollAtOnce) {
  BuildWindowMenuBar(1);
  Scripts({{"_start", "*ROLLMODE 1,320,1,40\n*BG 2X2,0\nCast\nStaff\n"}, {"stitle", "Title\n"}});
  Start();
  Frames(5);
  ASSERT_EQ(LiveLines(), 2);
  ASSERT_EQ(MenuItemNames(), (std::vector<std::string>{kItemBackToTitle}));
  backend_->QueueMenuChoice(backend_->PresentCount(), kItemBackToTitle);
  errors_.Clear();
  Frame();
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  // The game's own menu is back.
  EXPECT_EQ(MenuItemNames().size(), 6u);
  EXPECT_EQ(LiveLines(), 0);
  EXPECT_EQ(gVarBankS[S::BgmPlayOnce], 0);
  EXPECT_EQ(gRollPictureGraphs[0], -1);
  EXPECT_EQ(gRollPictureGraphs[1], -1);
  EXPECT_EQ(gVarBankS[S::PlayState], 0);
}

// While the roll runs the window menu is one enabled item, "タイトルへ戻る":
// nothing else (the save screen, say) can be opened over it, whatever greys the
// menu or brings the window back, also while its end fades; the game's menu
// returns once the fade is over.
TEST_F(StaffRoll, TheWindowMenuIsTheRollsOneWayOutUntilItsEnd) {
  gWindowMenuEnabled = 1;
  gVarBankS[S::PlayState] = 1;
  BuildWindowMenuBar(1);
  Scripts({{"_start", "*ROLLMODE 1,320,1000,40\nCast\n*SLEEP 100\n*ROLLMODE 0\n"}, {"stitle", "Title\n"}});
  Start();
  Frames(2);
  ASSERT_EQ(state::gGameMode, state::kModeStaffRoll);
  const std::vector<std::string> rollMenu = {kItemBackToTitle};
  EXPECT_EQ(MenuItemNames(), rollMenu);
  backend_->QueueMenuChoice(backend_->PresentCount(), kItemSave);
  Frames(2);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  // At the title, or with every menu locked, a refresh leaves it enabled.
  state::gTitleMode = 1;
  gVarBankS[S::MenuLock] = 3;
  for (const int type : {3, 0}) {
    UpdateWindowMenuState(type);
    EXPECT_EQ(MenuItemNames(), rollMenu) << type;
  }
  // Away from the window and back (W twice).
  BuildWindowMenuBar(0);
  BuildWindowMenuBar(1);
  EXPECT_EQ(MenuItemNames(), rollMenu);
  state::gTitleMode = 0;
  gVarBankS[S::MenuLock] = 0;
  // ROLLMODE 0: the roll's one item while everything fades, the game's menu after.
  for (int f = 0; f < 200 && gRollEnding == 0; ++f) Frame();
  ASSERT_NE(gRollEnding, 0);
  EXPECT_EQ(MenuItemNames(), rollMenu);
  for (int f = 0; f < kRollEndFrames + 10 && state::gGameMode == state::kModeStaffRoll; ++f) {
    Frame();
    if (state::gGameMode == state::kModeStaffRoll) {
      ASSERT_EQ(MenuItemNames(), rollMenu) << "fade frame " << f;
    }
  }
  ASSERT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(MenuItemNames().size(), 6u);
  EXPECT_EQ(MenuItemNames()[0], kItemQuitGame);
}

// An abort while music plays once: the flag goes with the roll, and the next music loops.
TEST(StaffRollMusic, AnAbortLetsTheNextMusicLoopAgain) {
  FreshSoundSystem();
  ScratchDataFolder folder("staff_roll");
  const auto wav = platform::EncodeWav(MakeTone(11025, 1, 1.0));
  WriteBytes(folder.Path() / "kr_ogm/BGM03.OGG", wav);
  WriteBytes(folder.Path() / "kr_ogm/BGM04.OGG", wav);
  state::gScreenHeight = 480;

  StartStaffRoll(320, 1000, 40);
  sound::PlayBgm(3);
  platform::SoundInfo info;
  ASSERT_TRUE(platform::KitGetSoundInfo(sound::gBgmSound, &info));
  EXPECT_FALSE(info.loop);
  ResetScene();
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(gVarBankS[S::BgmPlayOnce], 0);
  sound::PlayBgm(4);
  ASSERT_TRUE(platform::KitGetSoundInfo(sound::gBgmSound, &info));
  EXPECT_TRUE(info.loop);
}

}  // namespace
}  // namespace koru::test
