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

// Area lines 100 x 50 each along the top: x 0, 100, 200, 300.
constexpr const char* kMaps =
    "#RULE_MAP_OLD\n"
    ":T0\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n1,0,0,100,50\n1,100,0,200,50\n1,200,0,300,50\n1,300,0,400,50\n"
    ":T1\nTYPE,1\nGPARTS,MAPBASE,P100,P10\n0,0,1,0,60,2\n100,0,1,100,60,2\n200,0,1,200,60,2\n300,0,1,300,60,2\n"
    ":T2\nTYPE,2\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,,0\n0,0,100,50\n100,0,200,50\n200,0,300,50\n300,0,400,50\n"
    ":T3\nTYPE,3\n0,0,NORM,HOV,CHO,DIS\n100,0,NORM,HOV,CHO,DIS\n200,0,NORM,HOV,CHO,DIS\n300,0,NORM,HOV,CHO,DIS\n"
    ":T3PLAIN\nTYPE,3\n0,0,NORM,HOV,,DIS\n100,0,NORM,HOV,,DIS\n"
    ":NOPICTURE\nTYPE,0\nGRA:MISSING,MAPHOVER\n1,0,0,100,50\n"
    ":LINES\nTYPE,0\nGRA:MAPBASE,MAPHOVER,12\nOBJ:V5=1,STAMP,10,10\nOBJ:V5=2,STAMP,40,10\n1,0,0,100,50\n"
    ":T0STAR\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n*,0,0,100,50\n*,100,0,200,50\n"
    ":T0ZERO\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n0,0,0,100,50\n0,100,0,200,50\n"
    ":T2F\nTYPE,2\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,XF,0\n0,0,100,50\n100,0,200,50\n"
    ":T3BASE\nTYPE,3\nGRA:MAPBASE,0\n0,0,NORM,HOV,CHO,DIS\n100,0,NORM,HOV,CHO,DIS\n"
    ":GPARTS\nTYPE,0\nGRA:MAPBASE,MAPHOVER\nGPARTS,MAPBASE\n1,0,0,100,50\n1,100,0,200,50\n"
    ":T4\nTYPE,4\nGRA:NORM,0\n1,0,0,100,50\n1,100,0,200,50\n"
    ":T4THEN0\nTYPE,4\n1,0,0,100,50\nTYPE,0\nGRA:MAPBASE,MAPHOVER\n1,0,0,100,50\n1,100,0,200,50\n";

// Items a, b (hidden unless V9 = 1), c and d: a, c and d are visible.
std::string Block(const std::string& map) {
  return "!V5=1\n*CLICKMAP " + map + "\n{\n<a\n!V1=1\n<(V9=1)b\n!V1=2\n<c\n!V1=3\n}\n!V2=1\n";
}

// Items a and b, both visible.
std::string TwoItems(const std::string& map) { return "*CLICKMAP " + map + "\n{\n<a\n!V1=1\n<b\n!V1=2\n}\n"; }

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
  static uint32_t Screen(int x, int y) { return platform::BackBuffer().pixels[static_cast<std::size_t>(y) * 640 + x]; }
  static uint32_t Background(int x, int y) {
    const platform::Graph* bg = platform::GetGraph(presentation::gBgGraph);
    return bg == nullptr ? 0 : bg->pixels[static_cast<std::size_t>(y) * 640 + x];
  }
  // A background of one colour, as a scene would have left it.
  static void SceneBackground(uint32_t rgb) {
    const int soft = Filled(640, 480, rgb);
    platform::KitReleaseGraph(presentation::gBgGraph);
    presentation::gBgGraph = platform::KitCreateGraphFromSoftImage(soft);
    platform::KitDeleteSoftImage(soft);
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

struct TransitionCase {
  const char* name;
  const char* lines;  // the section's type and picture lines
  int transition;     // the transition running as the map opens (0 none)
  bool third;         // a third picture was loaded
};

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

class PictureLineTransition : public ClickMapTest, public ::testing::WithParamInterface<TransitionCase> {};

// Types 0 and 1 read a number in field 3 as the transition and anything else
// there as the third picture, and a non-zero field 4 as the transition; type 2
// reads field 5 with 0 meaning 4 (a yield, no transition); types 3 and 4 take
// field 2 as it is.
TEST_P(PictureLineTransition, PicksTheTransitionFromItsField) {
  const TransitionCase& c = GetParam();
  Scripts({{"_start", "*CLICKMAP M\n{\n<a\n!V1=1\n}\n"},
           {"_MAP", std::string("#RULE_MAP_OLD\n:M\n") + c.lines + "\n"}});
  Start();
  Step();
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(presentation::gTransition.type, c.transition);
  EXPECT_EQ(presentation::gClickMapPartsSoft >= 0, c.third);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureLineTransition,
    ::testing::Values(TransitionCase{"Type0Default", "TYPE,0\nGRA:MAPBASE,MAPHOVER", 1, false},
                      TransitionCase{"Type0ThirdPicture", "TYPE,0\nGRA:MAPBASE,MAPHOVER,MAPTHIRD", 1, true},
                      TransitionCase{"Type0ThirdAndField4", "TYPE,0\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,13", 13, true},
                      TransitionCase{"Type0Field4OverField3", "TYPE,0\nGRA:MAPBASE,MAPHOVER,12,13", 13, false},
                      TransitionCase{"Type0ZeroField4KeepsField3", "TYPE,0\nGRA:MAPBASE,MAPHOVER,12,0", 12, false},
                      TransitionCase{"Type1Field3", "TYPE,1\nGRA:MAPBASE,MAPHOVER,14", 14, false},
                      TransitionCase{"Type2Field5", "TYPE,2\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,,13", 13, true},
                      TransitionCase{"Type2ZeroIsAYield", "TYPE,2\nGRA:MAPBASE,MAPHOVER,MAPTHIRD,,0", 0, true},
                      TransitionCase{"Type2Field3IsAPicture", "TYPE,2\nGRA:MAPBASE,MAPHOVER,12,,2", 2, false},
                      TransitionCase{"Type3Field2", "TYPE,3\nGRA:NORM,2", 2, false},
                      TransitionCase{"Type3ZeroIsNone", "TYPE,3\nGRA:NORM", 0, false},
                      TransitionCase{"Type4Field2", "TYPE,4\nGRA:NORM,3", 3, false}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

struct FirstAreaCase {
  const char* name;
  const char* map;
  bool cursorToDefault;
  std::vector<std::pair<int, int>> warps;
};

void PrintTo(const FirstAreaCase& c, std::ostream* os) { *os << c.name; }

class PointerToTheFirstArea : public ClickMapTest, public ::testing::WithParamInterface<FirstAreaCase> {};

// With the cursor setting on, the pointer goes just inside the first area made:
// in types 0 to 2 a hidden first item makes none, so that is the second line's.
TEST_P(PointerToTheFirstArea, WhenTheSettingAsks) {
  const FirstAreaCase& c = GetParam();
  state::gVarBankG[state::SettingSlot::CursorToDefault] = c.cursorToDefault ? 1 : 0;
  Open("*CLICKMAP " + std::string(c.map) + "\n{\n<(V9=1)a\n!V1=1\n<b\n!V1=2\n<c\n!V1=3\n}\n");
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(backend_->MouseWarps(), c.warps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PointerToTheFirstArea,
    ::testing::Values(FirstAreaCase{"Type0", "T0", true, {{101, 1}}}, FirstAreaCase{"Type1", "T1", true, {{101, 1}}},
                      FirstAreaCase{"Type3", "T3", true, {{1, 1}}}, FirstAreaCase{"SettingOff", "T0", false, {}}),
    [](const ::testing::TestParamInfo<FirstAreaCase>& info) { return std::string(info.param.name); });

// A "GPARTS" line leaves the map without a hover picture, even after a picture
// line gave it one: the hovered area keeps the map's look, and so does the
// area taken in the background left behind.
TEST_F(ClickMapTest, PartsLineLeavesNoHoverPicture) {
  Open(TwoItems("GPARTS"));
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  MoveTo(50, 25);
  ASSERT_EQ(presentation::gChoiceHover, 1);
  EXPECT_EQ(Screen(50, 25), kBase);
  Press(50, 25);
  EXPECT_EQ(StepToScene(), 1);
  EXPECT_EQ(Background(50, 25), platform::Premultiply(kBase));
  Play();
  EXPECT_EQ(V(1), 1);
}

// --- The map types ---------------------------------------------------------------------------

// Type 2 copies each area's rectangle of the third picture into the map (a line
// that makes no area copies nothing) and takes the hovered look from the same place.
TEST_F(ClickMapTest, Type2CopiesTheThirdPictureIntoItsAreas) {
  Open(Block("T2"));
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(Screen(50, 25), kThird);
  EXPECT_EQ(Screen(150, 25), kBase);  // item b is hidden: no area
  EXPECT_EQ(Screen(250, 25), kThird);
  EXPECT_EQ(Screen(50, 60), kBase);
  MoveTo(250, 25);
  EXPECT_EQ(Screen(250, 25), kHover);
  EXPECT_EQ(Screen(50, 25), kThird);
}

// Type 1 areas are their part pictures' size; the hovered one also draws its
// hover part where its line puts it.
TEST_F(ClickMapTest, Type1DrawsTheHoverPartOfTheHoveredArea) {
  Open(Block("T1"));
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(Screen(250, 25), 0xFF800000u);  // the part of item c's area
  EXPECT_EQ(Screen(205, 65), kBase);
  MoveTo(250, 45);
  ASSERT_EQ(presentation::gChoiceHover, 2);
  EXPECT_EQ(Screen(205, 65), 0xFF0000FFu);
  EXPECT_EQ(Screen(5, 65), kBase);
  MoveTo(250, 55);  // below the part: outside the area
  EXPECT_EQ(presentation::gChoiceHover, 0);
  EXPECT_EQ(Screen(205, 65), kBase);
}

// Type 4 makes no areas and draws nothing; a right click takes the cancel item
// and the background stays as it was.
TEST_F(ClickMapTest, Type4MakesNoAreaAndDrawsNothing) {
  Open("*CLICKMAP T4\n{\n<a\n!V1=1\n<cancel\n!V1=9\n}\n!V2=1\n");
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  EXPECT_EQ(presentation::gChoiceItemCount, 0);
  std::vector<platform::DrawCall> draws;
  platform::KitRecordDraws(&draws);
  MoveTo(50, 25);
  platform::KitRecordDraws(nullptr);
  EXPECT_EQ(presentation::gChoiceHover, 0);
  for (const platform::DrawCall& d : draws) {
    const int graph = d.op == "KitDrawGraph" ? d.args[2] : d.op == "KitDrawGraphPart" ? d.args[6] : -1;
    EXPECT_NE(graph, presentation::gClickMapBaseGraph) << d.op;
  }
  SceneBackground(0xFF102030);
  Press(50, 25, platform::kMouseRight);
  EXPECT_EQ(StepToScene(), 1);
  EXPECT_EQ(Background(50, 25), 0xFF102030u) << "type 4 leaves the background";
  Play();
  EXPECT_EQ(V(1), 9);
}

// Type 4 area lines still take the items' flags in order: after one, a later
// type's lines stand for the items after the first.
TEST_F(ClickMapTest, Type4LinesTakeTheItemsFlags) {
  // Item b is hidden: the type 0 line standing for it makes no area, the next does.
  Open("*CLICKMAP T4THEN0\n{\n<a\n!V1=1\n<(V9=1)b\n!V1=2\n<c\n!V1=3\n}\n");
  ASSERT_EQ(state::gGameMode, state::kModeClickMap);
  ASSERT_EQ(presentation::gChoiceItemCount, 1);
  EXPECT_EQ(presentation::gAreaLeft[0], 100);
  MoveTo(50, 25);
  EXPECT_EQ(presentation::gChoiceHover, 0);
  Press(150, 25);
  EXPECT_EQ(StepToScene(), 1);
}

// --- How a look fades --------------------------------------------------------------------

// A type 0 area line's flag starting with "*" fades the look out slowly, one
// starting with "0" lets it vanish, any other keeps what the area had; an "F"
// in a type 2 picture line fades its areas slowly, from then on.
TEST_F(ClickMapTest, FlagsChooseHowTheLookFadesOut) {
  const struct {
    const char* map;
    int frames;  // frames area 0's look is still drawn after the pointer left it
  } maps[] = {{"T0", 1}, {"T0STAR", 16}, {"T0", 16}, {"T0ZERO", 1}, {"T0", 1}, {"T2", 1}, {"T2F", 16}, {"T2", 16}};
  std::string script;
  for (const auto& m : maps) script += TwoItems(m.map);
  Scripts({{"_start", script}, {"_MAP", kMaps}});
  Start();
  for (const auto& m : maps) {
    SCOPED_TRACE(m.map);
    StepToChoice();
    ASSERT_EQ(state::gGameMode, state::kModeClickMap);
    MoveTo(50, 25);
    ASSERT_EQ(presentation::gChoiceHover, 1);
    int frames = 0;
    std::vector<platform::DrawCall> draws;
    for (int f = 0; f < 24; ++f) {
      draws.clear();
      platform::KitRecordDraws(&draws);
      MoveTo(150, 25);
      platform::KitRecordDraws(nullptr);
      for (const platform::DrawCall& d : draws) {
        if (d.op == "KitDrawGraphPart" && d.args[0] == 0 && d.args[6] == presentation::gClickMapHoverGraph) {
          ++frames;
          break;
        }
      }
    }
    EXPECT_EQ(frames, m.frames);
    Press(150, 25);
    ASSERT_EQ(StepToScene(), 1);
  }
  Play();
  EXPECT_EQ(V(1), 2);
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

  // No definition entry at all, in a game that runs again.
  errors_.Clear();
  state::gGameMode = state::kModeScene;
  state::gVarBankV[2] = 0;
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

// Only a map of types 0 to 2 with a picture of its own stays behind as the
// background: one without a picture is drawn over the scene, and type 3 (drawn
// alone when it has a picture) leaves the scene's background as it was.
TEST_F(ClickMapTest, MapWithoutPictureLeavesTheBackground) {
  constexpr uint32_t kScene = 0xFF102030;
  const struct {
    const char* map;
    int overScene;
  } maps[] = {{"NOPICTURE", 1}, {"T3BASE", 0}};
  for (const auto& m : maps) {
    SCOPED_TRACE(m.map);
    SceneBackground(kScene);
    Open(Block(m.map));
    ASSERT_EQ(state::gGameMode, state::kModeClickMap);
    EXPECT_EQ(presentation::gClickMapOverScene, m.overScene);
    MoveTo(600, 400);  // away from where the last map was clicked
    Press(50, 25);
    EXPECT_EQ(StepToScene(), 1);
    EXPECT_EQ(Background(50, 25), kScene);
    EXPECT_EQ(Background(250, 25), kScene);
  }
}

}  // namespace
}  // namespace koru::test
