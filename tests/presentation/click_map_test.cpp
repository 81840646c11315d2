// Click maps through the real dispatcher, from a "_MAP" definition compiled
// with the scripts and pictures packed beside them: how areas are numbered
// when some are disabled, what the definition lines build, the blink, and the
// map left behind as the background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/transitions.h"
#include "script/interpreter_state.h"
#include "script/slots.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/png_archive.h"
#include "tests/presentation/choice_test_support.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace S = state::SysSlot;

constexpr uint32_t kBase = 0xFF204060;
constexpr uint32_t kHover = 0xFFE0C020;
constexpr uint32_t kThird = 0xFF30A030;

PngPicture Solid(const std::string& name, int w, int h, uint32_t colour) {
  return PngPicture{name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour)};
}

// Four area lines per type, 100 x 50 each along the top: x 0, 100, 200, 300.
constexpr const char* kMaps =
    "#RULE_MAP_OLD\n"
    ":T0\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n1,0,0,100,50\n1,100,0,200,50\n1,200,0,300,50\n1,300,0,400,50\n"
    ":T1\nTYPE,1\nGPARTS,MAPBASE,P100,P10\n0,0,1,0,60,2\n100,0,1,100,60,2\n200,0,1,200,60,2\n300,0,1,300,60,2\n"
    ":T2\nTYPE,2\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,,0\n0,0,100,50\n100,0,200,50\n200,0,300,50\n300,0,400,50\n"
    ":T3\nTYPE,3\n0,0,NORM,HOV,CHO,DIS\n100,0,NORM,HOV,CHO,DIS\n200,0,NORM,HOV,CHO,DIS\n300,0,NORM,HOV,CHO,DIS\n"
    ":T3PLAIN\nTYPE,3\n0,0,NORM,HOV,,DIS\n100,0,NORM,HOV,,DIS\n"
    ":NOPICTURE\nTYPE,0\nGRA:MISSING,MAPHOVER\n1,0,0,100,50\n"
    ":LINES\nTYPE,0\nGRA:MAPBASE,MAPHOVER,12\nOBJ:V5=1,STAMP,10,10\nOBJ:V5=2,STAMP,40,10\n1,0,0,100,50\n";

// Items a, b (hidden unless V9 = 1), c and d: a, c and d are visible.
std::string Block(const std::string& map) {
  return "!V5=1\n*CLICKMAP " + map + "\n{\n<a\n!V1=1\n<(V9=1)b\n!V1=2\n<c\n!V1=3\n}\n!V2=1\n";
}

class ClickMapTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    WritePngArchive({Solid("MAPBASE", 640, 480, kBase), Solid("MAPHOVER", 640, 480, kHover),
                     Solid("MAPTHIRD", 640, 480, kThird), Solid("P100", 100, 50, 0xFF800000),
                     Solid("P10", 10, 10, 0xFF0000FF), Solid("STAMP", 20, 20, 0xFFFFFFFF), Solid("NORM", 100, 50, 0xFF101010),
                     Solid("HOV", 100, 50, 0xFF202020), Solid("CHO", 100, 50, 0xFF303030), Solid("DIS", 100, 50, 0xFF404040)});
    // Nothing over the background an earlier test left.
    presentation::SetOverlayPicture("OFF", -1);
  }

  void Open(const std::string& script, const std::string& maps = kMaps) {
    Scripts({{"_start", script}, {"_MAP", maps}});
    Start();
    StepToChoice();
  }

  static uint32_t SoftPixel(int soft, int x, int y) {
    int w = 0, h = 0;
    platform::KitGetSoftImageSize(soft, &w, &h);
    const uint8_t* p = platform::KitGetSoftImagePixels(soft) + (static_cast<std::size_t>(y) * w + x) * 4;
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }
};

// --- Area numbering ----------------------------------------------------------------------

class AreaNumbering : public ClickMapTest, public ::testing::WithParamInterface<const char*> {};

// Types 0 to 2 make no area for a disabled item, so the next area takes its
// number; type 3 shows every area and a disabled one takes no item, so the
// areas after it still reach their own items. A flag left from a longer
// block beyond this block's items counts as disabled.
TEST_P(AreaNumbering, AreasTakeTheItemsTheirLinesStandFor) {
  const std::string map = GetParam();
  const bool pictureAreas = map == "T3";
  script::gAreaEnabled[3] = 1;  // from an earlier, longer block
  Open(Block(map));
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  ASSERT_EQ(presentation::gChoiceItemCount, pictureAreas ? 4 : 2);
  MoveTo(150, 25);
  EXPECT_EQ(presentation::gChoiceHover, 0);  // a gap, or a disabled picture area
  MoveTo(350, 25);
  EXPECT_EQ(presentation::gChoiceHover, 0);
  MoveTo(250, 25);
  EXPECT_EQ(presentation::gChoiceHover, pictureAreas ? 3 : 2);
  Press(250, 25);
  EXPECT_EQ(StepToScene(), 1);
  Play();
  EXPECT_EQ(V(1), 3);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(script::gBlockDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, AreaNumbering, ::testing::Values("T0", "T1", "T2", "T3"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// --- Definition lines --------------------------------------------------------------------

TEST_F(ClickMapTest, PictureAndObjectLines) {
  Scripts({{"_start", Block("LINES")}, {"_MAP", kMaps}});
  Start();
  Step();
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  // A number in the third field is the transition, not a picture.
  EXPECT_EQ(presentation::gTransition.type, 12);
  EXPECT_EQ(presentation::gClickMapPartsSoft, -1);
  EXPECT_EQ(presentation::gClickMapOverScene, 0);
  // Only the object whose condition holds is blended into the map (by alpha / 256).
  EXPECT_EQ(SoftPixel(presentation::gClickMapBaseSoft, 15, 15), 0xFFFEFEFEu);
  EXPECT_EQ(SoftPixel(presentation::gClickMapBaseSoft, 45, 15), kBase);
}

TEST_F(ClickMapTest, PartNumbersAndAreaLinesStayInsideTheirTables) {
  std::string parts = "GPARTS,MAPBASE";
  for (int i = 0; i < 31; ++i) parts += ",P100";
  std::string many;
  for (int i = 0; i < 32; ++i) many += std::to_string(i) + ",0,NORM\n";
  Open("!V9=1\n" + Block("PARTS"), "#RULE_MAP_OLD\n:PARTS\nTYPE,1\n" + parts + "\n0,0,35,0,0,0\n100,0,29,0,0,31\n:MANY\nTYPE,3\n" + many);
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  ASSERT_EQ(presentation::gChoiceItemCount, 2);
  EXPECT_EQ(presentation::gAreaParts[0], 0);  // no part 35: an area of no size
  EXPECT_EQ(presentation::gAreaRight[0], presentation::gAreaLeft[0]);
  EXPECT_EQ(presentation::gAreaParts[1], 29);
  EXPECT_EQ(presentation::gAreaRight[1], 200);
  EXPECT_EQ(presentation::gAreaHoverParts[1], 0);
  EXPECT_EQ(presentation::gClickMapPartSofts[0], -1);  // numbered from 1
  Press(150, 25);
  StepToScene();

  Open(Block("MANY"), "#RULE_MAP_OLD\n:PARTS\nTYPE,1\n" + parts + "\n:MANY\nTYPE,3\n" + many);
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(presentation::gChoiceItemCount, presentation::kChoiceAreas);
}

// The script goes on behind the block, as it would after an item.
TEST_F(ClickMapTest, MissingDefinitionOrSectionLetsTheScriptGoOn) {
  Scripts({{"_start", Block("NOSUCH")}, {"_MAP", kMaps}});
  Start();
  Play();
  EXPECT_EQ(state::gGameMode, state::kModeStopped);  // ran to its end
  EXPECT_TRUE(errors_.Reported("CMAP NOSUCH" + std::string(script::kMsgMissing)));
  EXPECT_EQ(V(1), 0);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(script::gBlockDepth, 0);

  errors_.Clear();
  Scripts({{"_start", Block("T0")}});
  Start();
  Play();
  EXPECT_EQ(state::gGameMode, state::kModeStopped);  // ran to its end
  EXPECT_EQ(V(1), 0);
  EXPECT_EQ(V(2), 1);
}

// --- The blink -----------------------------------------------------------------------------

struct MapBlinkCase {
  const char* map;
  int frames;  // frames the map stays, the click's own included
};

class MapBlink : public ClickMapTest, public ::testing::WithParamInterface<MapBlinkCase> {};

// Types 0 and 2 blink the hovered area and type 3 the chosen picture; where
// nothing is drawn to blink the map ends at once instead of waiting forever.
TEST_P(MapBlink, EndsWhenTheBlinkRunsOutOrAtOnce) {
  gVarBankS[S::ChoiceBlinkMode] = 1;
  Open(Block(GetParam().map));
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  Press(50, 25);
  EXPECT_EQ(StepToScene(), GetParam().frames);
  Play();
  EXPECT_EQ(V(1), 1);
}

INSTANTIATE_TEST_SUITE_P(Types, MapBlink,
                         ::testing::Values(MapBlinkCase{"T0", 20}, MapBlinkCase{"T1", 1}, MapBlinkCase{"T2", 20},
                                           MapBlinkCase{"T3", 20}, MapBlinkCase{"T3PLAIN", 1}),
                         [](const ::testing::TestParamInfo<MapBlinkCase>& info) { return std::string(info.param.map); });

// --- The map left behind -------------------------------------------------------------------

TEST_F(ClickMapTest, TakenAreaStaysOnScreenAsTheBackground) {
  Open(Block("T0"));
  MoveTo(50, 25);  // hovered once, faded out since
  Press(250, 25);
  EXPECT_EQ(StepToScene(), 1);
  const platform::Graph* bg = platform::GetGraph(presentation::gBgGraph);
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->pixels[25 * 640 + 250], platform::Premultiply(kHover));
  EXPECT_EQ(bg->pixels[25 * 640 + 50], platform::Premultiply(kBase));
  EXPECT_EQ(bg->pixels[25 * 640 + 150], platform::Premultiply(kBase));
  Step();
  EXPECT_EQ(platform::BackBuffer().pixels[25 * 640 + 250], kHover);
  EXPECT_EQ(presentation::gClickMapBaseSoft, -1);
  EXPECT_EQ(presentation::gClickMapHoverGraph, -1);
}

// The map left behind with its area lit is the background until the next
// one; the picture the map was made of, shown again by BG or BGKEEP, is its
// own picture without the lit area, as the cache keeps it.
class MapPictureShownAgain : public ClickMapTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MapPictureShownAgain, ShowsThePictureWithoutTheLitArea) {
  Open("*BG MAPBASE,0\n" + Block("T0") + "*CLICK\n*" + GetParam() + " MAPBASE,0\n!V3=1\n*CLICK\n");
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  Press(250, 25);
  EXPECT_EQ(StepToScene(), 1);
  Step();
  ASSERT_EQ(V(2), 1);
  EXPECT_EQ(platform::BackBuffer().pixels[25 * 640 + 250], kHover);
  state::gScriptWait = state::kWaitNone;
  Step();
  ASSERT_EQ(V(3), 1);
  Step();
  EXPECT_EQ(platform::BackBuffer().pixels[25 * 640 + 250], kBase);
  EXPECT_EQ(platform::BackBuffer().pixels[25 * 640 + 50], kBase);
}

INSTANTIATE_TEST_SUITE_P(Commands, MapPictureShownAgain, ::testing::Values("BG", "BGKEEP"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A map without a picture of its own is drawn over the scene and leaves the
// background as it was.
TEST_F(ClickMapTest, MapWithoutPictureLeavesTheBackground) {
  for (const char* map : {"NOPICTURE", "T3"}) {
    presentation::gBgGraph = platform::KitCreateGraph(640, 480, 0);
    const int background = presentation::gBgGraph;
    Open(Block(map));
    ASSERT_EQ(state::gGameMode, state::kModeClickMap) << map;
    EXPECT_EQ(presentation::gClickMapOverScene, 1) << map;
    Press(50, 25);
    EXPECT_EQ(StepToScene(), 1) << map;
    EXPECT_EQ(presentation::gBgGraph, background) << map;
  }
}

}  // namespace
}  // namespace koru::test
