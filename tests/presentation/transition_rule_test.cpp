// Drawing through rule graphs: the threshold table, the rule setting and the
// per-pixel blend.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "support/headless.h"

namespace koru::platform {
namespace {

uint32_t Mul255(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return ((t >> 8) + t) >> 8;
}

// The table written out from its definition, in 64-bit arithmetic.
int ReferenceTable(int border, int range, int i) {
  const int64_t r = range + 1;
  const int64_t q = 65536 / r;
  const int64_t c = 256 - ((q + 256) * border) / 256;
  return static_cast<int>(std::clamp<int64_t>(i * 256 / r + c, 0, 255));
}

// One channel moved from d toward s by k / 256, toward zero.
uint32_t Toward(uint32_t d, uint32_t s, uint32_t k) {
  const int diff = static_cast<int>(s) - static_cast<int>(d);
  const int moved = diff * static_cast<int>(k) / 256;  // C++ division truncates
  return static_cast<uint32_t>(static_cast<int>(d) + moved);
}

uint32_t OpaqueRuleBlend(uint32_t s, uint32_t d, uint32_t k) {
  s |= 0xFF000000u;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) out |= Toward((d >> shift) & 0xFF, (s >> shift) & 0xFF, k) << shift;
  return out;
}

// A soft image of grey values, row by row.
int GreySoft(int w, int h, const std::vector<int>& values) {
  const int soft = KitCreateSoftImage(w, h);
  uint8_t* p = KitGetSoftImagePixels(soft);
  for (int i = 0; i < w * h; ++i) p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = static_cast<uint8_t>(values[i]);
  return soft;
}

int RuleGraph(int w, int h, const std::vector<int>& values) {
  const int soft = GreySoft(w, h, values);
  const int graph = KitCreateRuleGraph(soft);
  KitDeleteSoftImage(soft);
  return graph;
}

int ColourGraph(int w, int h, const std::vector<uint32_t>& argb, bool alpha) {
  const int soft = alpha ? KitCreateSoftImage(w, h) : KitCreateSoftImageNoAlpha(w, h);
  std::memcpy(KitGetSoftImagePixels(soft), argb.data(), argb.size() * 4);
  const int graph = KitCreateGraphFromSoftImage(soft);
  KitDeleteSoftImage(soft);
  return graph;
}

class RuleDrawing : public ::testing::Test {
 protected:
  void SetUp() override { test::FreshHeadlessKit(4, 4); }
};

TEST_F(RuleDrawing, ThresholdTableFollowsBorderAndRange) {
  struct Case {
    int border, range;
    std::vector<std::pair<int, int>> entries;  // (i, T[i])
  } cases[] = {
      {0, 64, {{0, 255}, {1, 255}, {128, 255}, {255, 255}}},
      {255, 64, {{255, 1}, {254, 0}, {200, 0}, {0, 0}}},
      // Range 1 is a hard edge: up to 127 nothing, 128 half, from 129 all.
      {128, 1, {{0, 0}, {127, 0}, {128, 128}, {129, 255}, {255, 255}}},
      {255, 255, {{255, 1}, {254, 0}, {0, 0}}},
      {0, 0, {{0, 255}, {255, 255}}},
  };
  for (const Case& c : cases) {
    KitBuildRuleTable(c.border, c.range);
    for (auto [i, t] : c.entries) EXPECT_EQ(KitRuleTable()[i], t) << c.border << "/" << c.range << " at " << i;
  }
  for (int border : {0, 1, 64, 127, 200, 255}) {
    for (int range : {0, 1, 2, 63, 64, 255}) {
      KitBuildRuleTable(border, range);
      for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(KitRuleTable()[i], ReferenceTable(border, range, i)) << border << "/" << range << " at " << i;
      }
    }
  }
  // Out-of-range arguments are clamped first.
  KitBuildRuleTable(-5, 400);
  EXPECT_EQ(KitRuleTable()[0], ReferenceTable(0, 255, 0));
}

TEST_F(RuleDrawing, RuleSettingRefusesBadKindsAndHandles) {
  const int rule = RuleGraph(1, 1, {10});
  ASSERT_GT(rule, 0);
  ASSERT_EQ(KitSetDrawRule(rule, 300, -4), 0);
  EXPECT_EQ(KitCurrentDrawRule().graph, rule);
  EXPECT_EQ(KitCurrentDrawRule().border, 255);
  EXPECT_EQ(KitCurrentDrawRule().range, 0);
  const DrawRule before = KitCurrentDrawRule();
  const auto tableBefore = KitRuleTable();

  EXPECT_EQ(KitSetDrawRuleKind(rule, 3, 0, 0), -1);
  EXPECT_EQ(KitSetDrawRuleKind(rule, -1, 0, 0), -1);
  const int dead = RuleGraph(1, 1, {0});
  KitDeleteGraph(dead);
  EXPECT_EQ(KitSetDrawRule(dead, 0, 64), -1);  // a deleted graph
  EXPECT_EQ(KitSetDrawRule(rule + 1, 0, 64), -1);  // never made
  EXPECT_EQ(KitCurrentDrawRule().graph, before.graph);
  EXPECT_EQ(KitCurrentDrawRule().border, before.border);
  EXPECT_EQ(KitRuleTable(), tableBefore);

  EXPECT_EQ(KitSetDrawRule(0, 10, 10), 0);  // 0 or less switches the rule off
  EXPECT_EQ(KitCurrentDrawRule().graph, -1);
  EXPECT_EQ(KitSetDrawRule(rule, 0, 64), 0);
  EXPECT_EQ(KitSetDrawRule(-1, 0, 64), 0);
  EXPECT_EQ(KitCurrentDrawRule().graph, -1);
  EXPECT_EQ(KitCreateRuleGraph(-1), -1);
}

TEST_F(RuleDrawing, EachPixelBlendsByItsRuleValueOnAFourByFourScreen) {
  // Rule values across the whole range, the old screen and the screen below
  // in varied colours.
  const std::vector<int> ruleValues = {0, 17, 63, 64, 100, 127, 128, 129, 150, 190, 200, 230, 250, 254, 255, 9};
  const int rule = RuleGraph(4, 4, ruleValues);
  std::mt19937 rng(3);
  std::vector<uint32_t> old(16), below(16);
  for (uint32_t& p : old) p = rng() | 0xFF000000u;
  const int graph = ColourGraph(4, 4, old, false);

  struct Case {
    int border, range, opacity;
  } cases[] = {{0, 64, 255}, {128, 64, 255}, {128, 1, 255}, {255, 64, 255}, {60, 64, 128}, {200, 1, 77}};
  for (const Case& c : cases) {
    for (uint32_t& p : below) p = rng() | 0xFF000000u;
    BackBuffer().pixels = below;
    KitSetBlendMode(1, c.opacity);
    ASSERT_EQ(KitDrawGraphWithRule(0, 0, graph, 0, rule, c.border, c.range), 0);
    for (int i = 0; i < 16; ++i) {
      const uint32_t k = Mul255(static_cast<uint32_t>(ReferenceTable(c.border, c.range, ruleValues[i])),
                                static_cast<uint32_t>(c.opacity));
      ASSERT_EQ(BackBuffer().pixels[i], OpaqueRuleBlend(old[i], below[i], k))
          << "pixel " << i << " border " << c.border << " range " << c.range << " opacity " << c.opacity;
    }
    // The draw put the previous setting (no rule) back.
    EXPECT_EQ(KitCurrentDrawRule().graph, -1);
  }

  // Border 0 gives 255 everywhere: 255/256 of the way, the edge values
  // within one step of the old screen.
  KitSetBlendMode(1, 255);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFF000000u);
  const int white = ColourGraph(1, 1, {0xFFFFFFFFu}, false);
  KitDrawGraphWithRule(0, 0, white, 0, rule, 0, 64);
  EXPECT_EQ(BackBuffer().pixels[0], 0xFFFEFEFEu);
}

TEST_F(RuleDrawing, WideRowsAndOffsetDrawsMatchThePerPixelFormula) {
  // Rows of 37 pixels (groups of four and a tail), drawn at an offset so the
  // graph is clipped on the left; runs of zero weight among the others.
  test::FreshHeadlessKit(37, 3);
  std::mt19937 rng(11);
  const int w = 40, h = 3;
  std::vector<int> ruleValues(w * h);
  for (int i = 0; i < w * h; ++i) ruleValues[i] = (i / 5) % 3 == 0 ? 0 : static_cast<int>(rng() & 255);
  const int rule = RuleGraph(w, h, ruleValues);
  std::vector<uint32_t> old(w * h);
  for (uint32_t& p : old) p = rng() | 0xFF000000u;
  const int graph = ColourGraph(w, h, old, false);
  std::vector<uint32_t> below(37 * 3);
  for (uint32_t& p : below) p = rng() | 0xFF000000u;
  BackBuffer().pixels = below;
  KitDrawGraphWithRule(-3, 0, graph, 0, rule, 90, 64);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 37; ++x) {
      const int g = y * w + x + 3;
      const uint32_t k = static_cast<uint32_t>(ReferenceTable(90, 64, ruleValues[g]));
      ASSERT_EQ(BackBuffer().pixels[y * 37 + x], OpaqueRuleBlend(old[g], below[y * 37 + x], k)) << x << "," << y;
    }
  }
}

TEST_F(RuleDrawing, TransparentAndBrightenedDrawsKeepTheirAlphaUnderTheRule) {
  const int rule = RuleGraph(1, 1, {255});
  // Red at alpha 128, premultiplied (128, 128, 0, 0), over white, full weight
  // 255: each channel moves 255/256 of the way to S' + D (*) (255 - Sa).
  const int half = ColourGraph(1, 1, {0x80FF0000u}, true);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFFFFFFFFu);
  KitDrawGraphWithRule(0, 0, half, 1, rule, 0, 64);
  // Red: 255 + (128 - 128) = 255; green and blue: 255 + (0 - 128) * 255 / 256 = 128.
  EXPECT_EQ(BackBuffer().pixels[0], 0xFFFF8080u);
  // Fully transparent pixels leave the screen.
  const int clear = ColourGraph(1, 1, {0x00FFFFFFu}, true);
  BackBuffer().pixels[1] = 0xFF123456u;
  KitDrawGraphWithRule(1, 0, clear, 1, rule, 0, 64);
  EXPECT_EQ(BackBuffer().pixels[1], 0xFF123456u);
  // Brightness scales the colour before the rule blend.
  KitSetDrawBrightness(0, 255, 255);
  const int grey = ColourGraph(1, 1, {0xFF808080u}, false);
  BackBuffer().pixels[2] = 0xFF000000u;
  KitDrawGraphWithRule(2, 0, grey, 0, rule, 0, 64);
  EXPECT_EQ(BackBuffer().pixels[2], 0xFF007F7Fu);
}

TEST_F(RuleDrawing, RulesOfAnotherSizeAreReadInGraphCoordinatesClamped) {
  // A 2 x 2 rule under a 4 x 4 graph: columns and rows past it repeat its last
  // column and row. Values 0 and 255 with a hard edge at 128: on or off.
  const int rule = RuleGraph(2, 2, {255, 0, 0, 255});
  const uint32_t off = 0xFF000000u;
  const uint32_t on = 0xFFFEFEFEu;  // white at weight 255 / 256
  const int white = ColourGraph(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu), false);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), off);
  KitDrawGraphWithRule(0, 0, white, 0, rule, 128, 1);
  const uint32_t expected[16] = {on, off, off, off, off, on, on, on, off, on, on, on, off, on, on, on};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(BackBuffer().pixels[i], expected[i]) << i;

  // A mirrored part keeps each graph pixel's own rule value: the graph's
  // column 0 (rule 255 on row 0) lands on screen column 3.
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), off);
  KitSetDrawRule(rule, 128, 1);
  KitDrawGraphPart(0, 0, 0, 0, 4, 1, white, 0, 1);
  KitSetDrawRule(-1, 0, 0);
  EXPECT_EQ(BackBuffer().pixels[3], on);
  EXPECT_EQ(BackBuffer().pixels[0], off);
  EXPECT_EQ(BackBuffer().pixels[2], off);
}

TEST_F(RuleDrawing, AMissingRuleDrawsTheGraphPlainAndKindsZeroAndTwo) {
  const uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u;
  const int graph = ColourGraph(4, 1, std::vector<uint32_t>(4, white), false);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), black);
  KitDrawGraphWithRule(0, 0, graph, 0, -1, 200, 64);
  EXPECT_EQ(BackBuffer().pixels[0], white);

  // Kind 0: full weight from the threshold up; kind 2: the rule value itself.
  const int rule = RuleGraph(4, 1, {0, 99, 100, 200});
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), black);
  ASSERT_EQ(KitSetDrawRuleKind(rule, 0, 100), 0);
  KitDrawGraph(0, 0, graph, 0);
  EXPECT_EQ(BackBuffer().pixels[1], black);
  EXPECT_EQ(BackBuffer().pixels[2], 0xFFFEFEFEu);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), black);
  ASSERT_EQ(KitSetDrawRuleKind(rule, 2), 0);
  KitDrawGraph(0, 0, graph, 0);
  KitSetDrawRule(-1, 0, 0);
  EXPECT_EQ(BackBuffer().pixels[0], black);
  EXPECT_EQ(BackBuffer().pixels[3] & 0xFF, 199u);  // 255 * 200 / 256
}

TEST_F(RuleDrawing, TheDrawLogShowsTheRuleDrawAsOneCall) {
  std::vector<DrawCall> log;
  KitRecordDraws(&log);
  const int rule = RuleGraph(1, 1, {0});
  const int graph = ColourGraph(1, 1, {0xFF000000u}, false);
  KitDrawGraphWithRule(1, 2, graph, 0, rule, 30, 64);
  KitRecordDraws(nullptr);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].op, "KitDrawGraphWithRule");
  EXPECT_EQ(log[0].args, (std::vector<int>{1, 2, graph, 0, rule, 30, 64}));
}

}  // namespace
}  // namespace koru::platform
