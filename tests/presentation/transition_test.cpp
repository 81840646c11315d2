// Screen transitions: the start table, the generated masks, the frame steps
// and their timing, and whole frames in the middle of a transition against
// committed reference pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/random.h"
#include "presentation/background.h"
#include "presentation/picture_cache.h"
#include "presentation/transitions.h"
#include "screens/graphics_restore.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/reference_frames.h"
#include "tests/core/compositor_test_support.h"

namespace koru::presentation {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// Pictures of the tests: two patterned backgrounds and a diagonal grey rule.
int TestPicture(std::string_view name) {
  const int w = state::gScreenWidth, h = state::gScreenHeight;
  const int soft = platform::KitCreateSoftImage(w, h);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 4) {
      if (name == "RULE_DIAGONAL") {
        p[0] = p[1] = p[2] = static_cast<uint8_t>((x + y) * 255 / (w + h - 2));
      } else if (name == "PATTERN_A") {
        p[0] = static_cast<uint8_t>(x * 4);
        p[1] = static_cast<uint8_t>(y * 5);
        p[2] = ((x / 8 + y / 8) & 1) ? 200 : 40;
      } else if (name == "PATTERN_B") {
        p[0] = 30;
        p[1] = static_cast<uint8_t>(255 - y * 5);
        p[2] = static_cast<uint8_t>(x * 4);
      } else {
        platform::KitDeleteSoftImage(soft);
        return -1;
      }
      p[3] = 255;
    }
  }
  return soft;
}

class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override { Screen(64, 48); }

  void Screen(int w, int h) {
    test::FreshSceneFrame(w, h);
    gPictureLoader = TestPicture;
    LoadPictureCached("");
    SetMaskPicture("");
    SetBackground("S000", -1);
  }

  // Frames composed until the transition is over (at most `limit`).
  static int FramesToEnd(int lag = 0, int limit = 2000) {
    int frames = 0;
    while (gTransition.type != 0 && frames < limit) {
      state::gLagFrames = lag;
      core::ComposeFrame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(TransitionTest, StartTableForcesYieldsOrStartsByNumber) {
  // 0 forces one more record, 4 ends the stepping, -1 does nothing; none of
  // them starts anything.
  state::gForcedSteps = 0;
  state::gYieldRequest = 1;
  StartTransition(0);
  EXPECT_EQ(state::gForcedSteps, 1);
  EXPECT_EQ(state::gYieldRequest, 0);
  StartTransition(4);
  EXPECT_EQ(state::gForcedSteps, 0);
  EXPECT_EQ(state::gYieldRequest, 1);
  state::gForcedSteps = 5;
  StartTransition(-1);
  EXPECT_EQ(state::gForcedSteps, 5);
  EXPECT_EQ(state::gYieldRequest, 1);
  EXPECT_EQ(gTransition.type, 0);
  EXPECT_EQ(gTransitionOldScreen, -1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);

  struct Case {
    int number, type, progress, duration;
  } cases[] = {
      {1, 1, 255, 0},     {2, 2, 255, 0},     {3, 3, 255, 0},       {5, 5, 255, 0},   {10, 10, 255, 0},
      {11, 11, 0, 0},     {14, 14, 0, 0},     {15, 15, 255, 0},     {17, 17, 0, 0},   {18, 18, 0, 0},
      {24, 24, 255, 0},   {128, 127, 100, 100}, {137, 127, 1000, 1000}, {255, 127, 12800, 12800},
  };
  for (const Case& c : cases) {
    EndTransition();
    gTransition.duration = 0;
    gVarBankS[SysSlot::TransitionCut] = 1;
    state::gForcedSteps = 3;
    state::gYieldRequest = 0;
    StartTransition(c.number);
    EXPECT_EQ(gTransition.type, c.type) << c.number;
    EXPECT_EQ(gTransition.progress, c.progress) << c.number;
    EXPECT_EQ(gTransition.duration, c.duration) << c.number;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectTransition) << c.number;
    EXPECT_EQ(gVarBankS[SysSlot::TransitionCut], 0) << c.number;
    EXPECT_EQ(state::gForcedSteps, 0) << c.number;
    EXPECT_EQ(state::gYieldRequest, 1) << c.number;
    EXPECT_NE(platform::GetGraph(gTransitionOldScreen), nullptr) << c.number;
    EXPECT_EQ(gMaskGraph != -1, c.number == 15 || c.number == 24) << c.number;
  }
}

TEST_F(TransitionTest, NumbersNoFrameStepHandlesAreNoTransition) {
  // They would hold the script until a click, or a wait without input forever.
  for (int number : {-2, 25, 60, 125, 126, 127, 256, 1000}) {
    state::gYieldRequest = 0;
    state::gForcedSteps = 2;
    StartTransition(number);
    EXPECT_EQ(gTransition.type, 0) << number;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone) << number;
    EXPECT_EQ(gTransitionOldScreen, -1) << number;
    EXPECT_EQ(state::gYieldRequest, 0) << number;
    EXPECT_EQ(state::gForcedSteps, 2) << number;
  }
  // And a type set some other way ends on the next frame.
  gTransition.type = 60;
  state::gBlockingEffect = state::kEffectTransition;
  EXPECT_EQ(FramesToEnd(), 1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
}

TEST_F(TransitionTest, SkippingAndFastEffectsShowTheChangeAtOnceUnlessFullEffects) {
  struct Case {
    int skip, fast, full, type, blocking;
  } cases[] = {
      {1, 0, 0, 0, state::kEffectNone},   {0, 1, 0, 0, state::kEffectNone},
      {1, 1, 1, 5, state::kEffectEffect}, {0, 0, 1, 5, state::kEffectEffect},
      {0, 0, 7, 5, state::kEffectEffect},  // any non-zero switch blocks as an effect
      {0, 0, 0, 5, state::kEffectTransition},
  };
  for (const Case& c : cases) {
    EndTransition();
    state::gSkipActive = c.skip;
    gVarBankG[state::SettingSlot::FastEffects] = c.fast;
    gVarBankS[SysSlot::FullEffectsWhenSkipping] = c.full;
    StartTransition(5);
    EXPECT_EQ(gTransition.type, c.type) << c.skip << c.fast << c.full;
    EXPECT_EQ(state::gBlockingEffect, c.blocking) << c.skip << c.fast << c.full;
  }
}

TEST_F(TransitionTest, TheCaptureHoldsTheGameScreenAsLastComposed) {
  Screen(20, 10);
  // A 20 x 10 game screen at (3, 2) inside a 26 x 14 graphics mode.
  platform::KitSetDisplayMode(26, 14, 32, 60);
  state::gDrawOriginX = 3;
  state::gDrawOriginY = 2;
  auto& b = platform::BackBuffer();
  for (int i = 0; i < b.width * b.height; ++i) b.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 997);
  StartTransition(2);
  const platform::Graph* g = platform::GetGraph(gTransitionOldScreen);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->width, 20);
  ASSERT_EQ(g->height, 10);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      ASSERT_EQ(g->pixels[y * 20 + x], b.pixels[(y + 2) * 26 + x + 3]) << x << "," << y;
    }
  }
}

TEST_F(TransitionTest, FrameCountsFollowTheStepTablesAndTheLag) {
  struct Case {
    int number, width, speed, lag, frames;
  } cases[] = {
      {2, 64, 0, 0, 16},   // 255 - 15 x 16 = 15; the 16th step goes below 0
      {2, 64, 0, 1, 8},    {1, 64, 0, 0, 8},    {3, 64, 0, 0, 64},   {5, 64, 0, 0, 16},
      {6, 64, 0, 0, 32},   {7, 64, 0, 2, 22},   {8, 64, 0, 0, 16},   {9, 64, 0, 0, 32},
      {10, 64, 0, 0, 64},  {10, 64, 0, 1, 22},  // 4 x 2 and 4 more per lag period: 12 a frame
      {15, 64, 0, 0, 32},  {16, 64, 1, 0, 16},  {19, 64, 2, 0, 64},  {20, 64, 3, 0, 128},
      {21, 64, 4, 0, 256}, {22, 64, 0, 1, 16},
      {23, 64, 9, 0, 32},   // a speed outside 0..4 runs at speed 0
      {24, 64, -3, 0, 32},
      {11, 800, 0, 0, 58},  // ends when v exceeds 800 / 32 + 32 = 57
      {13, 800, 1, 0, 20},  {12, 800, 0, 0, 58},  // rows end by the width too
      {14, 800, 2, 0, 116}, {11, 800, 0, 1, 29},
      {17, 800, 0, 0, 25},  // r = 20 p beyond 480
      // The guide's figures for the usual screens.
      {11, 640, 0, 0, 53},  {12, 640, 0, 0, 51},  {17, 640, 0, 0, 20},
      {13, 1024, 0, 0, 65}, {14, 1024, 0, 0, 67}, {18, 1024, 0, 0, 31},
      {17, 800, 4, 0, 161}, {18, 800, 0, 0, 25},  {18, 800, 7, 0, 25},
      {128, 64, 0, 0, 6},   {137, 64, 0, 3, 59},  // 1000 ms in steps of 17, lag or not
      {144, 64, 0, 0, 100},  // 1700: the countdown reaches exactly 0
  };
  for (const Case& c : cases) {
    Screen(c.width, 48);
    gVarBankS[SysSlot::RuleWipeSpeed] = c.speed;
    StartTransition(c.number);
    ASSERT_NE(gTransition.type, 0) << c.number;
    EXPECT_EQ(FramesToEnd(c.lag), c.frames) << c.number << " speed " << c.speed << " lag " << c.lag;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone) << c.number;
    EXPECT_EQ(gTransitionOldScreen, -1) << c.number;
    EXPECT_EQ(gVarBankS[SysSlot::RuleWipeSpeed], 0) << c.number;
    EXPECT_EQ(gMaskSoftImage, -1) << c.number;
    EXPECT_EQ(gMaskGraph, -1) << c.number;
  }
}

TEST_F(TransitionTest, TheLastFadeFrameDrawsAtZeroAndALostOldScreenEndsFastAndSlowFades) {
  std::vector<platform::DrawCall> log;
  StartTransition(2);
  for (int i = 0; i < 15; ++i) core::ComposeFrame();
  platform::KitRecordDraws(&log);
  core::ComposeFrame();
  platform::KitRecordDraws(nullptr);
  bool drewAtZero = false;
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].op == "KitSetBlendMode" && log[i].args == std::vector<int>{1, 0} && log[i + 1].op == "KitDrawGraph" &&
        log[i + 1].args[1] == 0 && log[i + 1].args[2] != core::gProbeGraph) {
      drewAtZero = true;
    }
  }
  EXPECT_TRUE(drewAtZero);
  EXPECT_EQ(gTransition.type, 0);

  // After the graphs were lost the old screen's draw fails: types 1 and 3
  // end at once, type 2 runs its course.
  for (int number : {1, 3, 2}) {
    StartTransition(number);
    platform::KitDeleteGraph(gTransitionOldScreen);
    EXPECT_EQ(FramesToEnd(), number == 2 ? 16 : 1) << number;
  }
}

TEST_F(TransitionTest, TimedWipesOfNoLengthEndAtOnceWithoutDrawing) {
  for (int duration : {0, -40}) {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    StartMaskPictureTransition(duration, "RULE_DIAGONAL");
    EXPECT_EQ(gTransition.type, 126);
    EXPECT_EQ(state::gBlockingEffect, state::kEffectTransition);
    EXPECT_EQ(FramesToEnd(), 1);
    platform::KitRecordDraws(nullptr);
    for (const auto& call : log) EXPECT_NE(call.op, "KitDrawGraphWithRule") << duration;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  }
  // A cross-fade type set with no duration ends the same way.
  gTransition = Transition{127, 0, 0};
  EXPECT_EQ(FramesToEnd(), 1);
}

TEST_F(TransitionTest, MaskPictureWipeLoadsItsRuleEachTimeAndKeepsIt) {
  StartMaskPictureTransition(170, "RULE_DIAGONAL");
  EXPECT_EQ(gMaskPictureName, "RULE_DIAGONAL");
  EXPECT_EQ(gTransition.progress, 170);
  EXPECT_EQ(gTransition.duration, 170);
  const int rule = gRuleGraph;
  ASSERT_NE(platform::GetGraph(rule), nullptr);
  EXPECT_EQ(FramesToEnd(), 10);
  EXPECT_EQ(gRuleGraph, rule);  // the rule stays for later rule wipes
  EXPECT_NE(platform::GetSoftImage(gRuleSoftImage), nullptr);

  // Rule wipes by number use it; MASK with no name frees it.
  StartTransition(8);
  EXPECT_EQ(FramesToEnd(), 16);
  SetMaskPicture("");
  EXPECT_EQ(gRuleGraph, -1);
  EXPECT_EQ(gRuleSoftImage, -1);
  EXPECT_EQ(platform::GetGraph(rule), nullptr);

  // A missing rule picture leaves no rule: the old screen shows whole.
  core::ComposeFrame();
  SetBackground("SF00", -1);
  StartMaskPictureTransition(170, "MISSING");
  EXPECT_EQ(gRuleGraph, -1);
  core::ComposeFrame();
  EXPECT_EQ(platform::BackBuffer().pixels[0], 0xFF000000u);  // the old black screen
}

TEST_F(TransitionTest, WaitTransitionEndRunsWholeFramesWithoutInput) {
  auto& backend = test::FreshHeadlessKit(64, 48);
  SetBackground("S000", -1);
  const uint32_t presents = backend.PresentCount();
  const int counter = state::gFrameCounter;
  StartTransition(2);
  WaitTransitionEnd();
  EXPECT_EQ(backend.PresentCount() - presents, 16u);
  EXPECT_EQ(state::gFrameCounter - counter, 16);
  EXPECT_EQ(gTransition.type, 0);
  WaitTransitionEnd();  // nothing running: returns at once
  EXPECT_EQ(backend.PresentCount() - presents, 16u);
}

// The wait still takes the window's messages: a close ends it, and the program
// with it, instead of 12.8 s of cross-fade.
TEST_F(TransitionTest, AClosedWindowEndsTheWaitAtOnce) {
  auto& backend = test::FreshHeadlessKit(64, 48);
  SetBackground("S000", -1);
  state::gQuitRequested = 0;
  StartTransition(255);
  const uint32_t presents = backend.PresentCount();
  backend.Queue({presents + 2, platform::ScriptedEvent::Kind::Close, 0, 0});
  WaitTransitionEnd();
  EXPECT_EQ(backend.PresentCount() - presents, 2u);
  EXPECT_EQ(gTransition.type, 0);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  EXPECT_EQ(state::gQuitRequested, 1);
  state::gQuitRequested = 0;
}

// --- Masks ---

class MaskTest : public TransitionTest {
 protected:
  void Make(int type, int w, int h) {
    state::gScreenWidth = w;
    state::gScreenHeight = h;
    MakeTransitionMask(type);
  }
  template <typename F>
  void ExpectMask(int w, int h, F expected, const char* what) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) ASSERT_EQ(MaskValueAt(x, y), expected(x, y)) << what << " at " << x << "," << y;
    }
  }
};

TEST_F(MaskTest, RampAndCellMasksAreExact) {
  // Mask 0 on 600 rows: even rows ramp from the top, odd rows from the bottom.
  Make(0, 3, 600);
  EXPECT_EQ(MaskValueAt(0, 0), 0);
  EXPECT_EQ(MaskValueAt(0, 599), 0);
  EXPECT_EQ(MaskValueAt(1, 2), 0);
  EXPECT_EQ(MaskValueAt(2, 597), 0);
  EXPECT_EQ(MaskValueAt(0, 598), 254);
  EXPECT_EQ(MaskValueAt(0, 1), 254);
  ExpectMask(3, 600, [](int, int y) { return (y % 2 == 0 ? y : 599 - y) * 255 / 600; }, "mask 0");

  Make(1, 500, 2);
  ExpectMask(500, 2, [](int x, int) { return (x % 2 == 0 ? x : 499 - x) * 255 / 500; }, "mask 1");

  // Mask 8: 40-pixel cells on diagonals, (200 + 80) / 40 = 7 of them; the
  // diagonal i of cell (column c, row r) is c + r.
  Make(8, 200, 80);
  ExpectMask(200, 80, [](int x, int y) { return (x / 40 + y / 40) * 255 / 7; }, "mask 8");
  // Rows below the last whole 40-pixel row stay 0, and so do cells past the
  // last diagonal.
  Make(8, 120, 50);
  ExpectMask(120, 50, [](int x, int y) { return y >= 40 ? 0 : (x / 40) * 255 / 4; }, "mask 8 short");

  // Mask 9: stripes of W / 255 pixels sweep left to right.
  Make(9, 600, 2);
  ExpectMask(600, 2, [](int x, int) { return (x / 2 * 2) * 255 / 600; }, "mask 9");
  // Narrower than 255 pixels: stripes of one pixel rather than an endless loop.
  Make(9, 16, 3);
  ExpectMask(16, 3, [](int x, int) { return x * 255 / 16; }, "mask 9 narrow");

  // Mask 6 rises from the bottom row; unknown types give a blank mask.
  Make(6, 2, 10);
  ExpectMask(2, 10, [](int, int y) { return (9 - y) * 255 / 10; }, "mask 6");
  Make(12, 4, 4);
  ExpectMask(4, 4, [](int, int) { return 0; }, "mask 12");
}

TEST_F(MaskTest, RandomMasksDrawFromTheRunTimeGenerator) {
  const int w = 10, h = 6;
  struct Case {
    int type, block;  // block 0: one value per pixel; -1: per row
  } cases[] = {{2, 0}, {3, 4}, {4, 16}, {5, 64}, {7, -1}};
  for (const Case& c : cases) {
    platform::SeedRandom(777);
    Make(c.type, w, h);
    const uint32_t after = platform::RandomState();
    // The same draws, in the mask's order.
    platform::SeedRandom(777);
    std::vector<int> expected(w * h);
    if (c.block == 0) {
      for (int& v : expected) v = platform::NextRandom() & 255;
    } else if (c.block < 0) {
      for (int y = 0; y < h; ++y) {
        const int v = platform::NextRandom() & 255;
        for (int x = 0; x < w; ++x) expected[y * w + x] = v;
      }
    } else {
      for (int by = 0; by < h; by += c.block) {
        for (int bx = 0; bx < w; bx += c.block) {
          const int v = platform::NextRandom() & 255;
          for (int y = by; y < std::min(by + c.block, h); ++y) {
            for (int x = bx; x < std::min(bx + c.block, w); ++x) expected[y * w + x] = v;
          }
        }
      }
    }
    EXPECT_EQ(platform::RandomState(), after) << c.type;
    ExpectMask(w, h, [&](int x, int y) { return expected[y * w + x]; }, "random mask");
  }
}

TEST_F(MaskTest, RectanglesAndLinesClipAndSortTheirCorners) {
  Make(12, 8, 6);
  FillMaskRect(10, 4, 6, 9, -3);  // corners in either order, clipped to 8 x 6
  ExpectMask(8, 6, [](int x, int y) { return x >= 6 && y < 4 ? 9 : 0; }, "rect");
  Make(12, 8, 6);
  DrawMaskLine(5, 2, 1, 7, 2);    // horizontal, right end exclusive
  DrawMaskLine(7, 5, 7, 3, -4);   // vertical, clipped at the top
  DrawMaskLine(0, 0, 3, 200, 3);  // diagonal: nothing
  DrawMaskLine(2, 9, 6, 50, 9);   // row outside: nothing
  ExpectMask(8, 6, [](int x, int y) { return y == 2 && x >= 1 && x < 5 ? 7 : (x == 7 && y < 5 ? 3 : 0); }, "lines");
  EXPECT_EQ(MaskValueAt(8, 0), -1);
  EXPECT_EQ(MaskValueAt(0, -1), -1);
}

// --- Whole frames in the middle of transitions ---

TEST_F(TransitionTest, FramesInTheMiddleOfTransitionsMatchTheirReferences) {
  struct Case {
    const char* name;
    int number;
    int frames;
  } cases[] = {
      {"fade_2_frame8", 2, 8},        {"rule_soft_6_frame16", 6, 16}, {"rule_hard_9_frame16", 9, 16},
      {"crossfade_137_frame30", 137, 30}, {"mask_interlaced_15_frame16", 15, 16},
      {"mask_cells_22_frame16", 22, 16}, {"strips_11_frame12", 11, 12}, {"strips_14_frame8", 14, 8},
      {"iris_open_17_frame1", 17, 1},   {"iris_close_18_frame1", 18, 1},
  };
  for (const Case& c : cases) {
    SetUp();
    SetMaskPicture("RULE_DIAGONAL");
    SetBackground("PATTERN_A", -1);
    core::ComposeFrame();
    SetBackground("PATTERN_B", c.number);
    ASSERT_NE(gTransition.type, 0) << c.name;
    for (int i = 0; i < c.frames; ++i) core::ComposeFrame();
    ASSERT_NE(gTransition.type, 0) << c.name << " ended early";
    test::ExpectBackBufferMatches("transitions", c.name);
  }
}

}  // namespace
}  // namespace koru::presentation
