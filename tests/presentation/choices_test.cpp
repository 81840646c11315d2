// The choice list through the real dispatcher: where the plates go, the hover
// and its sound, the item taken with and without a blink, and cancel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kit_draw.h"
#include "presentation/choices.h"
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

}  // namespace
}  // namespace koru::test
