// The selection tree: a "seltree" definition and its pictures in scratch archives, opened
// by SELTREE in a script run through the dispatcher and driven by the mouse through the
// input poll; levels, pages, lit nodes, scene replay and CONTINUE, and what it draws.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/background.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/selection_tree.h"
#include "screens/system_menu.h"
#include "state/display.h"
#include "state/input_state.h"
#include "support/coloured_pictures.h"
#include "support/menu_strip.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using namespace screens;
using state::gVarBankS;
namespace S = state::SysSlot;
using Kind = platform::ScriptedEvent::Kind;

// Every picture has a colour of its own, so a draw tells which picture it drew.
constexpr ColouredPicture kPictures[] = {
    {"CP01", 64, 48, 0xFF000001},      {"CP01_ONM", 10, 6, 0xFF000002},   {"CP01_MASK", 10, 6, 0xFF000003},
    {"CH1", 64, 48, 0xFF000011},       {"CH1_ONM", 12, 6, 0xFF000012},    {"CH1_MASK", 12, 6, 0xFF000013},
    {"BR1", 64, 48, 0xFF000021},       {"BR1_ONM", 8, 4, 0xFF000022},     {"BR1_MASK", 8, 4, 0xFF000023},
    {"BR2", 64, 48, 0xFF000031},       {"ST_EXIT", 10, 10, 0xFF000041},   {"ST_EXIT_ONM", 10, 10, 0xFF000042},
    {"PG_L", 4, 4, 0xFF000051},        {"PG_L_ONM", 4, 4, 0xFF000052},    {"PG_R", 4, 4, 0xFF000053},
    {"PG_R_ONM", 4, 4, 0xFF000054},    {"PG_P1", 3, 3, 0xFF000061},       {"PG_P1_ONM", 3, 3, 0xFF000062},
    {"PG_P2", 3, 3, 0xFF000063},       {"PG_P2_ONM", 3, 3, 0xFF000064},   {"SC1", 4, 4, 0xFF0000F1},
};

// Chapter one has two pages: branch A and a locked branch, then branch B. Chapter two's
// flag lies outside the E bank.
constexpr char kDefinition[] =
    "#RULE_ETC\n"
    "EXIT:54,38,64,48\n"
    "PAGE:0,40,6,40,14,40,18,40,22,40,26,40,30,40,34,40,38,40,42,40,46,40,50,40\n"
    "DESC1,0,0,0\n"
    "●101,2,2,Chapter one,ch1\n"
    "○102,2,2,Branch A,br1\n"
    "・103,2,2,Scene A1,scene.a1,sc1,40,10\n"
    "・0,2,10,Locked scene,scene.a1\n"
    "・104,2,18,Scene A2,scene\n"
    "○0,2,10,Locked branch,br1\n"
    "▲\n"
    "○105,2,2,Branch B,br2\n"
    "・106,2,2,Scene B1,scene.b1\n"
    "●1000,2,10,Chapter two,ch1\n";

constexpr char kScene[] =
    "!V3=1\n*SELTREE CONTINUE\n"
    ":a1\n!V2=1\n*SELTREE CONTINUE\n"
    ":b1\n!V4=1\n*SELTREE CONTINUE\n";

class SelectionTree : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    core::ResetInputState();  // no button or key left held by an earlier test
    ASSERT_NO_FATAL_FAILURE(WriteColouredPictures(kPictures));
    state::gScreenWidth = 64;
    state::gScreenHeight = 48;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gMouseX = state::gMouseY = -1;
    gTree = SelectionTreeState{};
    for (int flag : {101, 102, 103, 104, 105, 106}) state::SetGlobalFlag(flag);
  }
  void Open(const std::string& start = "*IF V9=0\n{\n*SELTREE\n!V1=1\n}\n!V5=1\n") {
    ASSERT_NO_FATAL_FAILURE(Scripts({{"seltree", kDefinition}, {"scene", kScene}, {"_start", start}}));
    Start();
    Frame();
    ASSERT_EQ(state::gGameMode, state::kModeSelectionTree);
    Settle();
  }

  void Frame() { PresentedFrame(); }

  // The pictures drawn by one frame of the tree, by name and place.
  std::vector<std::string> Drawn() {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawSelectionTree();
    platform::KitRecordDraws(nullptr);
    std::vector<std::string> drawn;
    for (const platform::DrawCall& c : log) {
      if (c.op != "KitDrawGraph") continue;
      drawn.push_back(PictureOfGraph(kPictures, c.args[2]) + "@" + std::to_string(c.args[0]) + "," + std::to_string(c.args[1]));
    }
    return drawn;
  }

  std::vector<int> Visible() const { return std::vector<int>(gTree.visible.begin(), gTree.visible.begin() + gTree.visibleCount); }
};

TEST_F(SelectionTree, NodesAreLitByTheirFlagsAndCountTheirScenes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(gTreeNodeCount, 10);
  EXPECT_EQ(gTreeNodes[0].kind, kNodeChapter);
  EXPECT_EQ(gTreeNodes[0].text, "CHAPTER ONE");  // every line is read upper-cased
  EXPECT_EQ(gTreeNodes[0].target, "CH1");
  EXPECT_EQ(gTreeNodes[2].target, "SCENE.A1");
  EXPECT_EQ(gTreeNodes[6].kind, kNodePageBreak);
  std::vector<int> lit;
  for (int i = 0; i < gTreeNodeCount; ++i) lit.push_back(gTreeNodes[i].lit);
  EXPECT_EQ(lit, (std::vector<int>{1, 1, 1, 0, 1, 0, 0, 1, 1, 0}));
  EXPECT_EQ(gTreeNodes[1].scenes, 3);  // branch A
  EXPECT_EQ(gTreeNodes[1].litScenes, 2);
  EXPECT_EQ(gTreeNodes[5].scenes, 0);  // the locked branch has no scenes of its own
  EXPECT_EQ(gTreeNodes[7].scenes, 1);

  EXPECT_EQ(gTree.level, 0);
  EXPECT_EQ(Visible(), (std::vector<int>{0, 9}));
  EXPECT_EQ(gVarBankS[S::MenuLock], 1);
  EXPECT_EQ(gVarBankS[S::RequestedBgm], 35);
  EXPECT_EQ(V(1), 0);  // the script waits behind the tree

  // The unlit chapter is masked and can be neither hovered nor chosen.
  Move(3, 11);
  EXPECT_EQ(gTree.hover, 0);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"CP01@0,0", "CP01_MASK@2,10", "ST_EXIT@54,38"}));
  Click(3, 11);
  EXPECT_EQ(gTree.level, 0);
  Move(3, 3);
  EXPECT_EQ(gTree.hover, 1);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"CP01@0,0", "CP01_ONM@2,2", "CP01_MASK@2,10", "ST_EXIT@54,38"}));
  Move(60, 44);
  EXPECT_EQ(gTree.hover, kTreeHoverExit);
  Move(70, 44);  // outside the game screen
  EXPECT_EQ(gTree.hover, 0);
}

TEST_F(SelectionTree, ClicksWalkTheLevelsAndThePages) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Click(3, 3);
  EXPECT_EQ(gTree.level, 1);
  EXPECT_EQ(gTree.pageCount, 2);  // one page break gives two pages
  EXPECT_EQ(gTree.page, 0);
  EXPECT_EQ(Visible(), (std::vector<int>{1, 5}));
  Move(30, 30);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"CH1@0,0", "CH1_MASK@2,10", "ST_EXIT@54,38", "PG_L@0,40", "PG_R@6,40",
                                               "PG_P1_ONM@14,40", "PG_P2@18,40"}));

  struct Step {
    const char* what;
    int x, y, button;
    int level, page;
  };
  const Step steps[] = {
      {"next page", 7, 41, platform::kMouseLeft, 1, 1},
      {"next page wraps to the first", 7, 41, platform::kMouseLeft, 1, 0},
      {"previous page on the first goes to the last", 1, 41, platform::kMouseLeft, 1, 1},
      {"page button 1", 15, 41, platform::kMouseLeft, 1, 0},
      {"page button 2", 19, 41, platform::kMouseLeft, 1, 1},
      {"page button 3: no such page", 23, 41, platform::kMouseLeft, 1, 1},
      {"branch B", 3, 3, platform::kMouseLeft, 2, 1},
      {"right button: up a level", 30, 30, platform::kMouseRight, 1, 1},
      {"exit: up a level", 60, 44, platform::kMouseLeft, 0, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Click(s.x, s.y, s.button);
    EXPECT_EQ(gTree.level, s.level);
    EXPECT_EQ(gTree.page, s.page);
    EXPECT_EQ(state::gGameMode, state::kModeSelectionTree);
  }
  EXPECT_EQ(gTree.choices[1], 0);

  // Exit on the chapters closes the tree; the script goes on behind SELTREE.
  Click(60, 44);
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  for (int f = 0; f < 5 && state::gGameMode == state::kModeScene; ++f) Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(5), 1);
}

TEST_F(SelectionTree, ASceneReplaysAndContinueBringsBackTheTreeWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Click(3, 3);   // chapter one
  Click(3, 3);   // branch A
  ASSERT_EQ(gTree.level, 2);
  EXPECT_EQ(Visible(), (std::vector<int>{2, 3, 4}));
  Move(30, 30);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"BR1@0,0", "BR1_MASK@2,10", "ST_EXIT@54,38"}));
  // A lit scene's picture is copied into the level at its own place.
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  DrawSelectionTree();
  platform::KitRecordDraws(nullptr);
  const platform::Graph* background = nullptr;
  for (const platform::DrawCall& c : log) {
    if (c.op == "KitDrawGraph" && background == nullptr) background = platform::GetGraph(c.args[2]);
  }
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->pixels[10 * 64 + 40], 0xFF0000F1u);
  EXPECT_EQ(background->pixels[10 * 64 + 39], 0xFF000021u);

  Click(3, 3);  // scene A1
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(script::gSlotScriptName[0], "SCENE");
  EXPECT_EQ(script::gCallDepth, 1);
  EXPECT_EQ(gVarBankS[S::PlayState], 2);
  EXPECT_EQ(gVarBankS[S::MenuLock], 2);
  EXPECT_EQ(presentation::gBgName, "S000");
  for (int f = 0; f < 20 && state::gGameMode == state::kModeScene; ++f) Frame();
  EXPECT_EQ(V(2), 1);  // the label's part of the scene, and not the part before it
  EXPECT_EQ(V(3), 0);

  // CONTINUE restarted the script that opened the tree behind SELTREE, inside its block,
  // and opened the tree on the level, branch and page the scene was chosen from.
  ASSERT_EQ(state::gGameMode, state::kModeSelectionTree);
  EXPECT_EQ(script::gSlotScriptName[0], "_START");
  EXPECT_EQ(script::gCallDepth, 0);
  EXPECT_EQ(script::gBlockDepth, 1);
  EXPECT_EQ(gTree.level, 2);
  EXPECT_EQ(Visible(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(V(1), 0);

  Settle();
  Click(3, 19);  // scene A2, whose target names no label: the script from its start
  for (int f = 0; f < 20 && state::gGameMode == state::kModeScene; ++f) Frame();
  EXPECT_EQ(V(3), 1);
  ASSERT_EQ(state::gGameMode, state::kModeSelectionTree);

  Settle();
  Click(30, 30, platform::kMouseRight);
  Click(30, 30, platform::kMouseRight);
  EXPECT_EQ(gTree.level, 0);
  Click(60, 44);
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  errors_.Clear();
  for (int f = 0; f < 5 && state::gGameMode == state::kModeScene; ++f) Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(5), 1);  // the block closed as it was opened
}

// A scene replayed from the tree can be ended from the window menu: "回想終了"
// stands under "終了" while it runs, and ending it there goes back to the tree
// where it was chosen, as the scene's own CONTINUE does; the item leaves with
// the replay.
TEST_F(SelectionTree, AReplayedSceneCanBeEndedFromTheWindowMenu) {
  std::vector<PngPicture> panel;
  for (const char* name : {"SYS_PANEL", "SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1",
                           "SYS_PANEL_N2"}) {
    const bool back = std::string(name) == "SYS_PANEL";
    const int w = back ? 40 : 8, h = back ? 32 : 4;
    panel.push_back({name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, 0xFF808080u)});
  }
  ASSERT_NO_FATAL_FAILURE(WriteColouredPictures(kPictures, panel));
  ASSERT_NO_FATAL_FAILURE(Scripts({{"seltree", kDefinition},
                                   {"scene", ":a1\nA line of the scene\n!V2=1\n*SELTREE CONTINUE\n"},
                                   {"_start", "*SELTREE\n!V1=1\n"}}));
  state::gScreenMode = 0;
  screens::gWindowMenuEnabled = 1;
  BuildWindowMenuBar(1);
  Start();
  Frame();
  Settle();
  Click(3, 3);  // chapter one
  Click(3, 3);  // branch A
  Click(3, 3);  // scene A1, which waits on its line
  for (int f = 0; f < 10 && state::gScriptWait != state::kWaitPageClick; ++f) Frame();
  ASSERT_EQ(gVarBankS[S::PlayState], 2);
  ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  EXPECT_EQ(EndReplayItems(), 2);

  backend_->QueueMenuChoice(backend_->PresentCount(), kItemEndReplay);
  for (int f = 0; f < 10; ++f) PresentedFrame();
  ASSERT_EQ(state::gConfirmKind, kConfirmEndReplay);
  ASSERT_EQ(gConfirmPanel.animation, kPanelIdle);
  Click(gConfirmPanel.x1 + 1, gConfirmPanel.y1 + 1);  // yes
  EXPECT_EQ(state::gGameMode, state::kModeSelectionTree);
  EXPECT_EQ(gTree.level, 2);
  EXPECT_EQ(V(2), 0);  // the rest of the scene did not run
  EXPECT_NE(gVarBankS[S::PlayState], 2);
  EXPECT_EQ(EndReplayItems(), 0);
}

TEST_F(SelectionTree, ContinueWithNothingRememberedDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(Scripts({{"seltree", kDefinition}, {"_start", "*SELTREE CONTINUE\n!V1=1\n"}}));
  Start();
  Frame();
  EXPECT_NE(state::gGameMode, state::kModeSelectionTree);
  Frame();
  EXPECT_EQ(V(1), 1);
}

TEST_F(SelectionTree, FullLightsEveryNodeForGoodAndShowsNothing) {
  ASSERT_NO_FATAL_FAILURE(Scripts({{"seltree", kDefinition}, {"_start", "*SELTREE FULL\n!V1=1\n"}}));
  for (int flag : {101, 102, 103, 104, 105, 106}) state::ClearGlobalFlag(flag);
  Start();
  Frame();
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  for (int flag : {0, 101, 102, 103, 104, 105, 106}) EXPECT_EQ(state::TestGlobalFlag(flag), 1) << flag;
  EXPECT_EQ(gTreeNodes[9].lit, 0);  // E1000 does not exist
  Frame();
  EXPECT_EQ(V(1), 1);
}

TEST_F(SelectionTree, TheTablesKeepTheirSizes) {
  std::string definition = "#RULE_ETC\n";
  for (int i = 0; i < kTreeMaxNodes + 60; ++i) definition += "●101," + std::to_string(i % 60) + ",0,C,CH1\n";
  ASSERT_NO_FATAL_FAILURE(Scripts({{"seltree", definition}, {"_start", "*SELTREE\n"}}));
  Start();
  Frame();
  EXPECT_EQ(gTreeNodeCount, kTreeMaxNodes);
  EXPECT_EQ(gTree.visibleCount, kTreeMaxVisible);
}

TEST(SelectionTreeText, NewLinesAreFoundCharacterByCharacter) {
  const std::string hyou = "\x95\x5c";  // "表": its trail byte is "\"
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"ONE", {"ONE"}},
      {"ONE\\NTWO", {"ONE", "TWO"}},
      {hyou + "NO", {hyou + "NO"}},
      {hyou + "\\N" + hyou, {hyou, hyou}},
      {"1\\N2\\N3\\N4\\N5\\N6", {"1", "2", "3", "4", "5"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string_view> lines = NodeTextLines(c.text);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace koru::test
