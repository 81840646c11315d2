// Every way a scene replay can end, for a scene chosen on the selection tree and for
// one chosen in the gallery: scripts run through the dispatcher, the screens and the
// window menu driven through the input poll. A replay that ends on its own, at
// EXIT_KAISO, a jump, its outermost RETURN or through "回想終了" and its panel comes
// back to the screen it was chosen on; a load or the title goes where they lead. In
// every case the replay's mark and its menu item (with the "終了" that holds it) go.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/selection_tree.h"
#include "screens/system_menu.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/seen_pictures.h"
#include "support/coloured_pictures.h"
#include "support/menu_strip.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using namespace screens;
using state::gVarBankS;
namespace S = state::SysSlot;

constexpr ColouredPicture kPictures[] = {
    {"CP01", 64, 48, 0xFF000001},      {"CP01_MASK", 10, 6, 0xFF000002}, {"CH1", 64, 48, 0xFF000011},
    {"CH1_MASK", 10, 6, 0xFF000012},   {"BR1", 64, 48, 0xFF000021},      {"BR1_MASK", 10, 6, 0xFF000022},
    {"PAGE", 64, 48, 0xFF000031},      {"PAGE_ON", 64, 48, 0xFF000032},  {"TH", 8, 6, 0xFF000033},
    {"SYS_PANEL", 40, 32, 0xFF808080}, {"SYS_PANEL_Y1", 8, 4, 0xFF909090}, {"SYS_PANEL_Y2", 8, 4, 0xFF909090},
    {"SYS_PANEL_N1", 8, 4, 0xFFA0A0A0}, {"SYS_PANEL_N2", 8, 4, 0xFFA0A0A0},
};

// One chapter, one branch, one scene; the gallery's one replay item: the same scene.
constexpr char kTree[] =
    "#RULE_ETC\n"
    "EXIT:54,38,64,48\n"
    "●101,2,2,Chapter,ch1\n"
    "○102,2,2,Branch,br1\n"
    "・103,2,2,Scene,scene.play\n";
constexpr char kView[] =
    "#RULE_VIEWER\n"
    ":VIEW_0\n{\n}\n"
    ":VIEW_1\n{\nTYPE:1\nGRA:PAGE,PAGE_ON\nSET:1\nTHM_SIZE:8,6\n1:0,0\n}\n"
    "{\n1:130,SCENE.PLAY,The scene,TH\n}\n";

enum Origin { kFromTree, kFromGallery };
// Where the end leads: the screen the scene was chosen on, the saved game, the title.
enum Leads { kBackToTheScreen, kToTheSavedGame, kToTheTitle };
// How the player ends it: the scene's own last records after its page, or a window menu
// item answered yes on the panel while the page waits.
enum By { kScript, kEndReplayItem, kTitleItem };

struct EndCase {
  const char* name;
  Origin origin;
  const char* end;  // the scene's records after its page
  By by;
  Leads leads;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ReplayEnds : public InterpreterTest, public ::testing::WithParamInterface<EndCase> {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    // The replay's end as the program has it, not the interpreter tests' recorder.
    core::InterpOps().endReplay = core::DefaultInterpreterOps().endReplay;
    state::gTitleMode = 0;
    ASSERT_NO_FATAL_FAILURE(WriteColouredPictures(kPictures));
    std::filesystem::create_directories(folder_ / "save");
    gSaveFolder.clear();
    state::gScreenWidth = 64;
    state::gScreenHeight = 48;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gMouseX = state::gMouseY = -1;
    for (int flag : {101, 102, 103, 130}) state::SetGlobalFlag(flag);
  }

  // Frames until `done` holds, at most `frames`.
  template <typename F>
  void FramesUntil(F done, int frames = 60) {
    for (int f = 0; f < frames && !done(); ++f) PresentedFrame();
  }
  // The panel's yes, once its opening has run.
  void AnswerYes(int kind) {
    FramesUntil([&] { return state::gConfirmKind == kind && gConfirmPanel.animation == kPanelIdle; });
    ASSERT_EQ(state::gConfirmKind, kind);
    ASSERT_EQ(gConfirmPanel.animation, kPanelIdle);
    Click(gConfirmPanel.x1 + 1, gConfirmPanel.y1 + 1);
  }
  void ChooseMenuItem(const char* item) {
    backend_->QueueMenuChoice(backend_->PresentCount(), item);
    PresentedFrame();
  }
  bool ScreenUp(Origin origin) const {
    return state::gGameMode == (origin == kFromTree ? state::kModeSelectionTree : state::kModeGallery);
  }
};

TEST_P(ReplayEnds, LeaveTheMarkAndTheMenuItemAndComeBackWhereTheyLead) {
  const EndCase& c = GetParam();
  const bool tree = c.origin == kFromTree;
  ASSERT_NO_FATAL_FAILURE(Scripts({
      {"seltree", kTree},
      {"_view", kView},
      {"scene", std::string(":play\nA line of the scene\n!V2=1\n") + c.end + "\n!V3=1\n"},
      {"_start", std::string("!S1=1\nSaved here\n") + (tree ? "*SELTREE" : "*VIEWER 1") + "\n!V1=1\nBehind\n"},
      {"stitle", "!V7=1\nThe title\n"},
  }));
  BuildCgNameList();
  state::gScreenMode = 0;
  gWindowMenuEnabled = 1;
  BuildWindowMenuBar(1);
  Start();
  FramesUntil([] { return state::gScriptWait == state::kWaitPageClick; });
  ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  if (c.leads == kToTheSavedGame) {
    ASSERT_EQ(SaveGame(1), 0);
  }
  Click(32, 24);
  FramesUntil([&] { return ScreenUp(c.origin); });
  ASSERT_TRUE(ScreenUp(c.origin));
  Settle();

  // Down to the scene and into it, where its page waits.
  for (int level = 0; level < (tree ? 3 : 1); ++level) Click(3, 3);
  FramesUntil([] { return state::gScriptWait == state::kWaitPageClick; });
  ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  ASSERT_EQ(gVarBankS[S::PlayState], 2);
  ASSERT_EQ(EndReplayItems(), 2);
  ASSERT_EQ(script::gSlotScriptName[0], "SCENE");

  switch (c.by) {
    case kScript: Click(32, 24); break;
    case kEndReplayItem:
      ChooseMenuItem(kItemEndReplay);
      ASSERT_NO_FATAL_FAILURE(AnswerYes(kConfirmEndReplay));
      break;
    case kTitleItem:
      ChooseMenuItem(kItemBackToTitle);
      ASSERT_NO_FATAL_FAILURE(AnswerYes(kConfirmTitle));
      break;
  }
  FramesUntil([&] {
    switch (c.leads) {
      case kBackToTheScreen: return ScreenUp(c.origin) && state::gConfirmKind == 0;
      case kToTheSavedGame: return script::gSlotScriptName[0] == "_START" && state::gScriptWait == state::kWaitPageClick;
      case kToTheTitle: return V(7) == 1 && state::gConfirmKind == 0;
    }
    return false;
  });
  Settle();

  // The replay is over, whichever way it ended: no mark, no "回想終了" and no "終了".
  EXPECT_NE(gVarBankS[S::PlayState], 2);
  EXPECT_EQ(EndReplayItems(), 0);
  EXPECT_EQ(gViewReplaying, 0);
  EXPECT_EQ(V(3), 0);  // nothing of the scene ran after its end
  switch (c.leads) {
    case kBackToTheScreen:
      // Where the scene was chosen, with the script behind the command that opened it.
      ASSERT_TRUE(ScreenUp(c.origin)) << "game mode " << state::gGameMode;
      EXPECT_EQ(script::gSlotScriptName[0], "_START");
      EXPECT_EQ(script::gCallDepth, 0);
      if (tree) {
        EXPECT_EQ(gTree.level, 2);
        EXPECT_EQ(gVarBankS[S::RequestedBgm], 35);
        // The game plays as it did before the scene was chosen.
        EXPECT_EQ(gVarBankS[S::PlayState], 1);
      } else {
        EXPECT_EQ(gViewPage, 1);
        EXPECT_EQ(gVarBankS[S::PlayState], 0);
      }
      // Leaving the screen goes on behind its command, still with no replay's item.
      for (int up = 0; up < (tree ? 3 : 1); ++up) Click(32, 24, platform::kMouseRight);
      FramesUntil([] { return V(1) == 1; });
      EXPECT_EQ(V(1), 1);
      EXPECT_EQ(gVarBankS[S::PlayState], tree ? 1 : 0);
      EXPECT_EQ(EndReplayItems(), 0);
      break;
    case kToTheSavedGame:
      EXPECT_EQ(state::gGameMode, state::kModeScene);
      EXPECT_EQ(script::gSlotScriptName[0], "_START");
      EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
      EXPECT_EQ(gVarBankS[S::PlayState], 1);
      // The saved game goes on: its command opens the screen afresh.
      Click(32, 24);
      FramesUntil([&] { return ScreenUp(c.origin); });
      EXPECT_TRUE(ScreenUp(c.origin));
      if (tree) {
        EXPECT_EQ(gTree.level, 0);
      }
      EXPECT_EQ(EndReplayItems(), 0);
      break;
    case kToTheTitle:
      EXPECT_EQ(state::gGameMode, state::kModeScene);
      EXPECT_EQ(script::gSlotScriptName[0], "STITLE");
      EXPECT_EQ(gVarBankS[S::PlayState], 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryEnd, ReplayEnds,
    ::testing::Values(EndCase{"TreeContinue", kFromTree, "*SELTREE CONTINUE", kScript, kBackToTheScreen},
                      EndCase{"TreeExitKaiso", kFromTree, "*EXIT_KAISO", kScript, kBackToTheScreen},
                      EndCase{"TreeJump", kFromTree, "*JMP elsewhere", kScript, kBackToTheScreen},
                      EndCase{"TreeOutermostReturn", kFromTree, "*RETURN", kScript, kBackToTheScreen},
                      EndCase{"TreeEndReplayItem", kFromTree, "", kEndReplayItem, kBackToTheScreen},
                      EndCase{"TreeLoad", kFromTree, "*LOAD 1", kScript, kToTheSavedGame},
                      EndCase{"TreeTitle", kFromTree, "", kTitleItem, kToTheTitle},
                      EndCase{"GalleryExitKaiso", kFromGallery, "*EXIT_KAISO", kScript, kBackToTheScreen},
                      EndCase{"GalleryJump", kFromGallery, "*JMP elsewhere", kScript, kBackToTheScreen},
                      EndCase{"GalleryOutermostReturn", kFromGallery, "*RETURN", kScript, kBackToTheScreen},
                      EndCase{"GalleryEndReplayItem", kFromGallery, "", kEndReplayItem, kBackToTheScreen},
                      EndCase{"GalleryLoad", kFromGallery, "*LOAD 1", kScript, kToTheSavedGame},
                      EndCase{"GalleryTitle", kFromGallery, "", kTitleItem, kToTheTitle}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
