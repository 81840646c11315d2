// The graphics rebuild through compiled scripts: the scene, a choice list and
// click maps (with their own picture and over the scene) compose to the same
// pixels after every graph was deleted and made again, the count of live graphs
// stays where it is however often it runs, the probe and the rule picture come
// back, and the screens that keep soft images get their graphs again. Beside
// it a load, for what both must bring back as it stood: characters that set
// mode left on screen in free mode, set-mode characters the script moved, faded
// and reordered, and objects a script hid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/kit_graph.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/objects.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/graphics_restore.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "support/png_archive.h"
#include "support/scratch_saves.h"
#include "tests/presentation/choice_test_support.h"

namespace koru::test {
namespace {

// A picture of w x h whose every pixel is different, so that a graph drawn in
// the wrong place or from the wrong picture shows.
PngPicture Patterned(const std::string& name, int w, int h, uint32_t tint) {
  PngPicture p{name, w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.pixels.push_back(0xFF000000u | tint | static_cast<uint32_t>((x * 7 + y * 3) & 0xFF));
  }
  return p;
}

constexpr const char* kScene =
    "*BG BGA,0\n*SPR SETA,SETB,0\n*CHAR 7,CHARA,400,300\n*TRANS_SPR 7,128\n*OBJ_SET 1,OBJP,20,30,2\n"
    "*OVR OVERP,0\n*MASK RULEP\n";

constexpr const char* kMaps =
    "#RULE_MAP_OLD\n:OWN\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n1,0,0,100,50\n1,100,0,200,50\n"
    ":OVER\nTYPE,0\nGRA:MISSING,MAPHOVER\n1,0,0,100,50\n1,100,0,200,50\n";

class GraphicsRestoreTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    WritePngArchive({Patterned("BGA", 640, 480, 0x204000), Patterned("SETA", 120, 300, 0x600000),
                     Patterned("SETB", 120, 300, 0x006000), Patterned("CHARA", 100, 200, 0x800080),
                     Patterned("OBJP", 40, 40, 0x008080), Patterned("OVERP", 50, 50, 0xA0A000),
                     Patterned("RULEP", 640, 480, 0), Patterned("MAPBASE", 640, 480, 0x303030),
                     Patterned("MAPHOVER", 640, 480, 0xC0C0C0), Patterned("KEEP_A", 120, 300, 0x0000C0),
                     Patterned("KEEP_B", 120, 300, 0xC00000), Patterned("BODY", 100, 200, 0x00C000),
                     Patterned("EYES", 20, 10, 0xC0C000), Patterned("TAGGED", 80, 160, 0x00C0C0)});
    // A variant key KEEP_ whose second variant is chosen by S700, and a compound.
    presentation::gVariantKeys.items = {"KEEP_"};
    presentation::gFaceVariantLists[0].items = {"_A", "_B"};
    resources::gSpriteSetList.items = {"#MIO", "BODY,6,-4", "EYES,30,20"};
    // Nothing of an earlier test's scene: its pictures stay in the cache, and
    // a background already showing its picture would not be made again.
    presentation::LoadPictureCached("");
    presentation::gBgSoftImage = -1;
    presentation::gBgName.clear();
    probeResets_ = 0;
    core::Steps().setScreenMode = [](int) { ++probeResets_; };
  }
  static std::vector<uint32_t> Composed() {
    core::ComposeFrame();
    return platform::BackBuffer().pixels;
  }

  // Differing pixels of two frames.
  static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int differing = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) differing += a[i] != b[i];
    return differing;
  }

  // The frame before and after a full rebuild, and the rebuild really made
  // the graphs anew: the background's old graph is gone.
  void ExpectSameFrameAfterRebuild() {
    const std::vector<uint32_t> before = Composed();
    const int32_t oldBackground = presentation::gBgGraph;
    screens::RebuildAllGraphs(1);
    EXPECT_EQ(platform::GetGraph(oldBackground), nullptr);
    EXPECT_EQ(Differing(before, Composed()), 0);
    EXPECT_EQ(probeResets_, 0);  // the probe was made again: the screen mode stays
  }

  // The scene put back one way: a rebuild of every graph, a save, another scene
  // and the load, or the rewind backlog opened and closed.
  void PutBack(const std::string& how) {
    if (how == "Rebuild") {
      const int32_t oldBackground = presentation::gBgGraph;
      screens::RebuildAllGraphs(1);
      EXPECT_EQ(platform::GetGraph(oldBackground), nullptr);  // made anew, not kept
    } else if (how == "Load") {
      ScratchSaves saves(folder_);
      ScratchSaves::SaveChangeAndLoad([] {
        presentation::DeleteCharSlot(-1);
        presentation::DeleteObject(-1);
        presentation::SetBackground("S000", -1);
      });
    } else {
      screens::gRewindBacklog = screens::RewindBacklogState{};  // none left open by an earlier test
      screens::OpenRewindBacklog();
      ASSERT_TRUE(screens::gRewindBacklog.open);
      screens::CloseRewindBacklog();
    }
  }

  static inline int probeResets_ = 0;
};

// Set mode leaves its positions on screen when CHAR takes the stage over: the
// variant the key chose, a compound's base and a picture named with an effect
// after "@" stand as they stood after every way the scene is put back, at
// their places, and the layout the set stood on is the script's still.
class KeptPositions : public GraphicsRestoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeptPositions, StandAsTheyStood) {
  Run1("*BG BGA,0\n!S700=2\n*SET_SPR R\n*SPR KEEP_A,#MIO,TAGGED@NOEFFECT,0\n*CHAR 7,CHARA,400,300\n*CLICK\n");
  Step();
  ASSERT_EQ(presentation::gSpriteCount, -1);
  const std::vector<uint32_t> before = Composed();
  std::vector<int32_t> layout(state::gVarBankS + state::SysSlot::CharPosY, state::gVarBankS + state::SysSlot::CharPosX + 15);
  PutBack(GetParam());
  EXPECT_EQ(Differing(before, Composed()), 0);
  const auto layoutNow = [] {
    return std::vector<int32_t>(state::gVarBankS + state::SysSlot::CharPosY,
                                state::gVarBankS + state::SysSlot::CharPosX + 15);
  };
  EXPECT_EQ(layoutNow(), layout);
  // Put back twice: what the first left is as good.
  PutBack(GetParam());
  EXPECT_EQ(Differing(before, Composed()), 0);
  EXPECT_EQ(layoutNow(), layout);
}

INSTANTIATE_TEST_SUITE_P(Restores, KeptPositions, ::testing::Values("Rebuild", "Load", "Rewind"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// An object hidden by its state keeps its picture: set visible again after a
// rebuild or a load, it shows as it did before it was hidden.
class HiddenObjects : public GraphicsRestoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HiddenObjects, AnObjectShownAgainHasItsPicture) {
  Run1("*BG BGA,0\n*OBJ_SET 1,OBJP,20,30,2\n*CLICK\n!S208=0\n*CLICK\n!S208=2\n*CLICK\n");
  Step();
  const std::vector<uint32_t> shown = Composed();
  state::gScriptWait = state::kWaitNone;
  Step();
  ASSERT_EQ(state::gVarBankS[state::SysSlot::ObjSlots + 8], 0);
  PutBack(GetParam());
  // A load goes on at the record it saved at: the click is waited for again.
  for (int f = 0; f < 3 && state::gVarBankS[state::SysSlot::ObjSlots + 8] != 2; ++f) {
    state::gScriptWait = state::kWaitNone;
    Step();
  }
  ASSERT_EQ(state::gVarBankS[state::SysSlot::ObjSlots + 8], 2);
  EXPECT_EQ(Differing(shown, Composed()), 0);
}

INSTANTIATE_TEST_SUITE_P(Restores, HiddenObjects, ::testing::Values("Rebuild", "Load"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(GraphicsRestoreTest, TheSceneComposesAsBefore) {
  Run1(std::string(kScene) + "*CLICK\n");
  Step();
  ASSERT_NE(platform::GetGraph(presentation::gObjectGraphs[1]), nullptr);
  ExpectSameFrameAfterRebuild();
  // Set mode and the free slot beside it came back, the free slot still half opaque.
  EXPECT_EQ(presentation::gSpriteAlphas[7], 128);
  EXPECT_EQ(presentation::gSpriteNames[7], "CHARA");
}

// Three characters standing over one another, one moved, one faded out, one half
// opaque, in the script's own draw order: showing the set again would put them back at
// their places at full opacity, so a rebuild and a load keep what the script left.
class MovedCharacters : public GraphicsRestoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MovedCharacters, ComeBackMovedFadedAndInTheirOrder) {
  namespace S = state::SysSlot;
  Run1("*BG BGA,0\n!S73=200\n!S74=260\n!S75=320\n*SPR SETA,SETB,KEEP_A,0\n*MOV_SPR 0,160,-20,30\n"
       "*OUT_SPR 2,160,0,0\n!S96=32768\n!S50=1\n*CLICK\n");
  for (int f = 0; f < 200 && state::gScriptWait != state::kWaitClick; ++f) Step();
  ASSERT_EQ(state::gScriptWait, state::kWaitClick);
  ASSERT_EQ(presentation::gSpriteCount, 3);
  ASSERT_NE(state::gVarBankS[S::CharOffsetX], 0);
  ASSERT_EQ(state::gVarBankS[S::CharAlpha + 2], 0);
  const std::vector<uint32_t> before = Composed();
  const std::vector<int32_t> kept(state::gVarBankS + 50, state::gVarBankS + 150);
  PutBack(GetParam());
  EXPECT_EQ(Differing(before, Composed()), 0);
  EXPECT_EQ(std::vector<int32_t>(state::gVarBankS + 50, state::gVarBankS + 150), kept);
}

INSTANTIATE_TEST_SUITE_P(Restores, MovedCharacters, ::testing::Values("Rebuild", "Load"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(GraphicsRestoreTest, AChoiceListComposesAsBefore) {
  Run1(std::string(kScene) + "*SELECT\n{\n<a\n!V1=1\n<b\n!V1=2\n}\n");
  StepToChoice();
  ASSERT_EQ(state::gGameMode, state::kModeChoice);
  MoveTo(300, 200);  // a plate hovered

  ExpectSameFrameAfterRebuild();
}

class ClickMapRebuild : public GraphicsRestoreTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClickMapRebuild, AClickMapComposesAsBefore) {
  Scripts({{"_start", std::string(kScene) + "*CLICKMAP " + GetParam() + "\n{\n<a\n!V1=1\n<b\n!V1=2\n}\n"},
           {"_MAP", kMaps}});
  Start();
  StepToChoice();
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  MoveTo(150, 25);  // the second area hovered
  ExpectSameFrameAfterRebuild();
}

INSTANTIATE_TEST_SUITE_P(Maps, ClickMapRebuild, ::testing::Values("OWN", "OVER"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST_F(GraphicsRestoreTest, LiveGraphsStayAsManyOverTenRebuilds) {
  Run1(std::string(kScene) + "*SELECT\n{\n<a\n!V1=1\n<b\n!V1=2\n}\n");
  StepToChoice();
  screens::RebuildAllGraphs(1);
  const std::size_t live = platform::LiveGraphCount();
  for (int i = 0; i < 10; ++i) screens::RebuildAllGraphs(1);
  EXPECT_EQ(platform::LiveGraphCount(), live);
  screens::RebuildAllGraphs(0);  // the light form makes no more than the full one
  EXPECT_LE(platform::LiveGraphCount(), live);
}

// A JMP (and MEMCLR) empties the caches and rebuilds: the rule picture of MASK
// comes back from its soft image, so a later rule wipe still has its rule.
TEST_F(GraphicsRestoreTest, TheRulePictureSurvivesAJump) {
  Scripts({{"_start", std::string(kScene) + "*JMP next\n"}, {"next", "*MEMCLR\n*CLICK\n"}});
  Start();
  for (int i = 0; i < 3; ++i) Step();
  ASSERT_EQ(presentation::gMaskPictureName, "RULEP");
  int w = 0, h = 0;
  ASSERT_EQ(platform::KitGetGraphSize(presentation::gRuleGraph, &w, &h), 0);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  EXPECT_NE(platform::GetGraph(screens::gProbeGraph), nullptr);
}

// The staff roll's rising lines and pictures, and an open system menu, get
// their graphs again from the soft images they keep.
TEST_F(GraphicsRestoreTest, TheStaffRollAndTheSystemMenuKeepTheirGraphs) {
  Run1("*CLICK\n");  // the archives' indexes read
  screens::StartStaffRoll(320, 100, 40);
  screens::ShowStaffRollPicture("BGA");
  ASSERT_NE(platform::GetGraph(screens::gRollPictureGraphs[screens::gRollCurrentPicture]), nullptr);
  screens::AddStaffRollLine("STAFF");
  const int line = screens::gRollNextSlot;
  ASSERT_NE(platform::GetGraph(screens::gRollLineGraphs[line]), nullptr);
  screens::OpenSystemMenu(screens::kMenuPopup);
  ASSERT_NE(platform::GetGraph(screens::gSystemMenuGraph), nullptr);
  screens::RebuildAllGraphs(1);
  EXPECT_NE(platform::GetGraph(screens::gRollLineGraphs[line]), nullptr);
  EXPECT_NE(platform::GetGraph(screens::gRollPictureGraphs[screens::gRollCurrentPicture]), nullptr);
  EXPECT_NE(platform::GetGraph(screens::gSystemMenuGraph), nullptr);
  screens::CloseSystemMenu();
  screens::EndStaffRoll();
  state::gGameMode = state::kModeScene;
}

}  // namespace
}  // namespace koru::test
