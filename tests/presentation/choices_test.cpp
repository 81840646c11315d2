// The choice list through the real dispatcher: where the plates go, the texts
// on them, the hover and its sound, the item taken with and without a blink,
// cancel, and what the end of a choice leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kit_draw.h"
#include "platform/kit_soft_image.h"
#include "presentation/backlog_store.h"
#include "presentation/choices.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "presentation/text_draw.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "tests/presentation/choice_test_support.h"

namespace koru::test {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace S = state::SysSlot;
namespace G = state::SettingSlot;

constexpr const char* kThreeChoices = "*SELECT\n{\n<a\n!V1=1\n<b\n!V1=2\n<c\n!V1=3\n}\n!V2=1\n";

// --- Layout -------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  int centreY;   // the record's centre line (0: from the window or the screen)
  int windowShown;
  int gap;       // the record's gap (0: 20)
  int x;         // the record's left edge (0: centred)
  bool cursorToDefault;
  std::vector<int> tops;
  int left;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class PlateLayout : public ChoiceTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PlateLayout, StacksThePlatesRoundTheCentreLine) {
  const LayoutCase& c = GetParam();
  state::gConfig.choiceCentreY = c.centreY;
  state::gConfig.choiceGap = c.gap;
  state::gConfig.choiceX = c.x;
  state::gConfig.windowY = 330;
  gVarBankS[S::MessageWindowShown] = c.windowShown;
  gVarBankG[G::CursorToDefault] = c.cursorToDefault ? 1 : 0;
  Run1(kThreeChoices);
  StepToChoice();
  ASSERT_EQ(state::gGameMode, state::kModeChoice);
  ASSERT_EQ(presentation::gChoiceItemCount, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(presentation::gAreaTop[i], c.tops[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(presentation::gAreaBottom[i], c.tops[static_cast<std::size_t>(i)] + 40) << i;
    EXPECT_EQ(presentation::gAreaLeft[i], c.left) << i;
    EXPECT_EQ(presentation::gAreaRight[i], c.left + 400) << i;
  }
  // The defaults worked out are kept for later lists.
  EXPECT_EQ(state::gConfig.choiceGap, 20);
  EXPECT_EQ(state::gConfig.choiceX, c.left);
  const std::vector<std::pair<int, int>> warps =
      c.cursorToDefault ? std::vector<std::pair<int, int>>{{c.left + 1, c.tops[0] + 1}} : std::vector<std::pair<int, int>>{};
  EXPECT_EQ(backend_->MouseWarps(), warps);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlateLayout,
    ::testing::Values(LayoutCase{"CentreFromTheRecord", 200, 1, 20, 0, false, {110, 170, 230}, 120},
                      LayoutCase{"HalfwayToTheWindow", 0, 1, 20, 0, false, {75, 135, 195}, 120},
                      LayoutCase{"ScreenCentreWithoutWindow", 0, 0, 20, 0, false, {150, 210, 270}, 120},
                      LayoutCase{"GapOfNothingIs20", 200, 1, 0, 30, true, {110, 170, 230}, 30}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// --- The texts ------------------------------------------------------------------------------

// Each choice's text is centred on a transparent plate-sized image, on the row
// the record gives, at the glyph cell width plus 4, in text colour 2 and, for
// the hovered image, text colour 3.
TEST_F(ChoiceTest, TextsStandOnTheRecordsRowInTheirTwoColours) {
  // An atlas whose cells are blank but for a mark at their top-left corner.
  state::gFontSize = 8;
  presentation::SetGlyphCellSize();
  using presentation::gGlyphCellBytes;
  presentation::gGlyphAtlas.assign(static_cast<std::size_t>(presentation::kGlyphAtlasCells) * gGlyphCellBytes, 0);
  const int plane = presentation::gGlyphCellWidth * presentation::gGlyphCellHeight;
  for (int code : {'A', 'B'}) {
    uint8_t* cell = presentation::gGlyphAtlas.data() +
                    static_cast<std::ptrdiff_t>(presentation::GlyphNumber(code)) * gGlyphCellBytes;
    cell[0] = static_cast<uint8_t>(code);
    cell[plane] = 255;
  }
  state::gConfig.choiceTextOffsetX = 7;
  constexpr uint32_t kNormal = 0xFFFF8040, kHovered = 0xFF40C0FF;
  gVarBankS[S::TextColours + 2] = static_cast<int32_t>(kNormal);
  gVarBankS[S::TextColours + 3] = static_cast<int32_t>(kHovered);
  Run1("*SELECT\n{\n<AB\n!V1=1\n}\n");
  StepToChoice();
  ASSERT_EQ(state::gGameMode, state::kModeChoice);

  // Pitch 24: "AB" is 24 wide on the 400-pixel plate, from x 188, B half a pitch on.
  auto mark = [](int code, uint32_t colour) {
    return 0xFF000000u | ((static_cast<uint32_t>(code) * 0x010101u) & colour);
  };
  for (int look = 0; look < 2; ++look) {
    SCOPED_TRACE(look);
    const int soft = presentation::gChoiceItemImages[0][static_cast<std::size_t>(look)];
    const platform::SoftImage* image = platform::GetSoftImage(soft);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 400);
    std::vector<std::vector<uint32_t>> inked;  // x, y, pixel of every pixel not transparent
    for (int y = 0; y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        const uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
        const uint32_t pixel = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
        if (pixel != 0) inked.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), pixel});
      }
    }
    const uint32_t colour = look == 0 ? kNormal : kHovered;
    EXPECT_EQ(inked, (std::vector<std::vector<uint32_t>>{{188, 7, mark('A', colour)}, {200, 7, mark('B', colour)}}));
  }
}

// --- Hover, taking an item, the blink ----------------------------------------------------

TEST_F(ChoiceTest, HoverIsHalfOpenAndSoundsOnlyWhenItChanges) {
  Run1(kThreeChoices);
  StepToChoice();
  // Plates at x 120-519: y 110-149, 170-209, 230-269.
  const struct {
    int x, y;
    int hover;
  } moves[] = {{200, 180, 2}, {300, 190, 2}, {300, 160, 0}, {300, 209, 2}, {300, 210, 0},
               {519, 230, 3}, {520, 230, 0}, {120, 110, 1}, {119, 110, 0}};
  for (const auto& m : moves) {
    MoveTo(m.x, m.y);
    EXPECT_EQ(presentation::gChoiceHover, m.hover) << m.x << "," << m.y;
  }
  // A sound for each move onto another item, none for moves within one or off them.
  EXPECT_EQ(gChoiceSounds, (std::vector<int>{4, 4, 4, 4}));
}

struct BlinkCase {
  int mode;
  int frames;  // frames the list stays, the click's own included
};

class BlinkLength : public ChoiceTest, public ::testing::WithParamInterface<BlinkCase> {};

// Each frame counts the blink down once per plate drawn: three plates end a
// 20-frame blink in 7 frames.
TEST_P(BlinkLength, CountsDownOncePerPlate) {
  gVarBankS[S::ChoiceBlinkMode] = GetParam().mode;
  Run1(kThreeChoices);
  StepToChoice();
  Press(300, 240);
  EXPECT_EQ(StepToScene(), GetParam().frames);
  // The press's own move hovers the item first.
  EXPECT_EQ(gChoiceSounds, (std::vector<int>{4, 3}));
  EXPECT_EQ(presentation::gChoiceResult, 3);
  Play();
  EXPECT_EQ(V(1), 3);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(script::gBlockDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BlinkLength,
                         ::testing::Values(BlinkCase{0, 1}, BlinkCase{1, 7}, BlinkCase{2, 14}, BlinkCase{3, 10},
                                           BlinkCase{4, 17}, BlinkCase{5, 1}),
                         [](const ::testing::TestParamInfo<BlinkCase>& info) {
                           return "Mode" + std::to_string(info.param.mode);
                         });

// While the blink runs the texts go out when bit 2 of the frames left is set
// (bit 3 in the slow modes), the plates stay.
TEST_F(ChoiceTest, BlinkHidesTheTextsByTurns) {
  std::vector<platform::DrawCall> draws;
  gVarBankS[S::ChoiceBlinkMode] = 1;
  Run1(kThreeChoices);
  StepToChoice();
  const presentation::ChoiceItemHandles texts = presentation::gChoiceGraphs;
  Press(300, 120);
  std::vector<int> textsPerFrame;
  while (state::gGameMode == state::kModeChoice) {
    draws.clear();
    platform::KitRecordDraws(&draws);
    Step();
    platform::KitRecordDraws(nullptr);
    int drawn = 0;
    for (const platform::DrawCall& d : draws) {
      if (d.op != "KitDrawGraph") continue;
      for (std::size_t i = 0; i < 3; ++i) drawn += d.args[2] == texts[i][0] || d.args[2] == texts[i][1];
    }
    textsPerFrame.push_back(drawn);
  }
  // Counts left after each plate: 19 18 17 | 16 15 14 | 13 12 11 | 10 9 8 | 7 6 5 | 4 3 2 | 1 0,
  // the last ending the list before its text.
  EXPECT_EQ(textsPerFrame, (std::vector<int>{3, 1, 1, 3, 0, 2, 1}));
}

// --- Cancel ---------------------------------------------------------------------------------

TEST_F(ChoiceTest, RightClickTakesTheCancelItem) {
  Run1("*SELECT\n{\n<a\n!V1=1\n<cancel\n!V1=9\n<b\n!V1=2\n}\n!V2=1\n");
  StepToChoice();
  ASSERT_EQ(presentation::gChoiceItemCount, 2);
  Press(5, 5, platform::kMouseRight);
  EXPECT_EQ(StepToScene(), 1);
  Play();
  EXPECT_EQ(V(1), 9);
  EXPECT_EQ(V(2), 1);
  EXPECT_TRUE(gChoiceSounds.empty());
}

TEST_F(ChoiceTest, RightClickWithoutCancelItemLeavesTheListOpen) {
  Run1(kThreeChoices);
  StepToChoice();
  Press(300, 120, platform::kMouseRight);
  Step();
  Step();
  EXPECT_EQ(state::gGameMode, state::kModeChoice);
  EXPECT_EQ(presentation::gChoiceItemCount, 3);
  Press(300, 180);
  EXPECT_EQ(StepToScene(), 1);
  Play();
  EXPECT_EQ(V(1), 2);
}

// A right click stops the blink and the list waits for another choice; a left
// click during a blink ends it at once.
TEST_F(ChoiceTest, ClicksDuringTheBlink) {
  gVarBankS[S::ChoiceBlinkMode] = 2;
  Run1(kThreeChoices);
  StepToChoice();
  Press(300, 120);
  Step();
  Step();
  Press(300, 120, platform::kMouseRight);
  for (int f = 0; f < 30; ++f) Step();
  EXPECT_EQ(state::gGameMode, state::kModeChoice);
  EXPECT_EQ(presentation::gChoiceBlinkFrames, 0);

  Press(300, 240);
  Step();
  Step();
  ASSERT_EQ(state::gGameMode, state::kModeChoice);
  Press(10, 10);
  EXPECT_EQ(StepToScene(), 1);
  Play();
  EXPECT_EQ(V(1), 3);
}

// --- What the end of a choice leaves ---------------------------------------------------------

struct EndCase {
  const char* name;
  bool clickMap;
  int skipAfterChoice;
  int skipAfter;     // skip still running after the item is taken
  bool pageCleared;  // the page recorded into the backlog and emptied
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ChoiceEnd : public ChoiceTest, public ::testing::WithParamInterface<EndCase> {};

// Taking an item stops skipping unless the setting keeps it; the end of a
// choice list also clears the page, through the backlog when a game is in play.
TEST_P(ChoiceEnd, StopsSkipUnlessKeptAndAListClearsThePage) {
  const EndCase& c = GetParam();
  gVarBankG[G::SkipAfterChoice] = c.skipAfterChoice;
  gVarBankS[S::PlayState] = 1;
  const std::string block = "{\n<a\n!V1=1\n<b\n!V1=2\n}\n!V2=1\n";
  if (c.clickMap) {
    Scripts({{"_start", "*CLICKMAP M\n" + block},
             {"_MAP", "#RULE_MAP_OLD\n:M\nTYPE,0\n1,0,0,100,50\n1,100,0,200,50\n"}});
    Start();
  } else {
    Run1("*SELECT\n" + block);
  }
  StepToChoice();
  ASSERT_EQ(state::gGameMode, c.clickMap ? state::kModeClickMap : state::kModeChoice);
  presentation::gPageLines.Clear();
  presentation::gPageLines.Add("PAGE");
  const int backlog = presentation::gBacklogLists[0].Count();
  state::gSkipActive = 1;
  gVarBankS[S::SkipActive] = 1;

  Press(c.clickMap ? 150 : 300, c.clickMap ? 25 : 210);
  EXPECT_EQ(StepToScene(), 1);
  EXPECT_EQ(state::gSkipActive, c.skipAfter);
  EXPECT_EQ(gVarBankS[S::SkipActive], c.skipAfter);
  EXPECT_EQ(presentation::gPageLines.Count(), c.pageCleared ? 0 : 1);
  EXPECT_EQ(presentation::gBacklogLists[0].Count(), backlog + (c.pageCleared ? 1 : 0));
  if (c.pageCleared) {
    EXPECT_EQ(presentation::gBacklogLists[0].At(backlog), "PAGE");
  }
  Play();
  EXPECT_EQ(V(1), 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceEnd,
                         ::testing::Values(EndCase{"ListStopsSkip", false, 0, 0, true},
                                           EndCase{"ListKeepsSkip", false, 1, 1, true},
                                           EndCase{"MapStopsSkip", true, 0, 0, false},
                                           EndCase{"MapKeepsSkip", true, 1, 1, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

struct PlateCase {
  const char* name;
  int plate;
  const char* speaker;  // the plate's name once the list is open
};

void PrintTo(const PlateCase& c, std::ostream* os) { *os << c.name; }

class PlateNameAtAList : public ChoiceTest, public ::testing::WithParamInterface<PlateCase> {};

// A list opening while the name plate is hidden forgets the name last shown on
// it (a plate kept from the last page is hidden as the block opens); a plate
// still shown keeps its name.
TEST_P(PlateNameAtAList, StaysOnlyOnAShownPlate) {
  presentation::gNamePlateState = GetParam().plate;
  presentation::gSpeakerPlateName = "MIO";
  Run1(kThreeChoices);
  StepToChoice();
  ASSERT_EQ(state::gGameMode, state::kModeChoice);
  EXPECT_EQ(presentation::gSpeakerPlateName, GetParam().speaker);
}

INSTANTIATE_TEST_SUITE_P(Table, PlateNameAtAList,
                         ::testing::Values(PlateCase{"Hidden", presentation::kNamePlateHidden, ""},
                                           PlateCase{"Shown", presentation::kNamePlateShown, "MIO"},
                                           PlateCase{"Kept", presentation::kNamePlateKept, ""}),
                         [](const ::testing::TestParamInfo<PlateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
