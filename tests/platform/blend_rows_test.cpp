#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/blend_rows.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/vector_level.h"
#include "support/headless.h"

namespace koru::platform {
namespace {

// The formulas of kit_draw.h and kit_rule.h written out with plain division.
uint32_t Product(uint32_t x, uint32_t y) { return static_cast<uint32_t>(std::lround(x * y / 255.0)); }

uint32_t ReferenceOver(uint32_t s, uint32_t d, const BlendFactors& f) {
  const uint32_t sa = f.opaque ? 255 : s >> 24;
  const uint32_t a = Product(sa, static_cast<uint32_t>(f.opacity));
  const uint32_t bright[3] = {static_cast<uint32_t>(f.blue), static_cast<uint32_t>(f.green),
                              static_cast<uint32_t>(f.red)};
  uint32_t out = std::min<uint32_t>(a + Product(d >> 24, 255 - a), 255) << 24;
  for (int c = 0; c < 3; ++c) {
    const uint32_t sc = Product(Product((s >> (8 * c)) & 0xFF, bright[c]), static_cast<uint32_t>(f.opacity));
    out |= std::min<uint32_t>(sc + Product((d >> (8 * c)) & 0xFF, 255 - a), 255) << (8 * c);
  }
  return out;
}

uint32_t ReferenceRule(uint32_t s, uint32_t d, int k) {
  s |= 0xFF000000u;
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) {
    const int sc = static_cast<int>((s >> (8 * c)) & 0xFF), dc = static_cast<int>((d >> (8 * c)) & 0xFF);
    out |= static_cast<uint32_t>(dc + (sc - dc) * k / 256) << (8 * c);  // C++ division truncates toward zero
  }
  return out;
}

// Every test runs once with the SSE2 loops and once with the AVX2 ones (where
// the processor has them).
class BlendRows : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (GetParam() == 2 && !ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    UseVectorLevel(GetParam());
    ASSERT_EQ(VectorLevel(), GetParam());
  }
};

TEST_P(BlendRows, EveryProductOfTwoBytesIsRoundedToNearest) {
  // A row holding every byte value in every lane, scaled by every opacity.
  std::vector<uint32_t> row(256), out(256);
  for (uint32_t v = 0; v < 256; ++v) row[v] = v * 0x01010101u;
  for (int o = 0; o < 256; ++o) {
    ScaleRow(out.data(), row.data(), 256, o);
    for (uint32_t v = 0; v < 256; ++v) {
      ASSERT_EQ(out[v], Product(v, static_cast<uint32_t>(o)) * 0x01010101u) << v << " times " << o;
    }
  }
}

// A draw's brightness and opacity times every byte: each value of each, with
// the other full, over a row holding every byte in every lane (colour above
// alpha included), onto a screen of black and onto one of random pixels.
TEST_P(BlendRows, EveryBrightnessAndOpacityScalesEveryByte) {
  std::mt19937 rng(11);
  std::vector<uint32_t> row(256), screen(256);
  for (uint32_t v = 0; v < 256; ++v) row[v] = v * 0x01010101u ^ (v & 1 ? 0x00FF0000u : 0);
  for (uint32_t& p : screen) p = rng();
  for (int y = 0; y < 256; ++y) {
    const BlendFactors kinds[] = {{255, y, 255 - y, y, false}, {y, 255, 255, 255, false}, {y, y, y, 255, true}};
    for (const BlendFactors& f : kinds) {
      for (const bool black : {true, false}) {
        std::vector<uint32_t> out = black ? std::vector<uint32_t>(256, 0) : screen;
        const std::vector<uint32_t> before = out;
        BlendRow(out.data(), row.data(), 256, f);
        for (uint32_t v = 0; v < 256; ++v) {
          ASSERT_EQ(out[v], ReferenceOver(row[v], before[v], f))
              << "byte " << v << " brightness " << f.red << "/" << f.green << "/" << f.blue << " opacity " << f.opacity;
        }
      }
    }
  }
}

// A graph made from straight alpha: every colour byte times every alpha, in every
// lane and at every place of a row (the vector steps and the pixels left after
// them), in place and into another row; a picture without alpha turns opaque.
TEST_P(BlendRows, PremultiplyingRoundsEveryProductAndKeepsTheAlpha) {
  std::vector<uint32_t> row(256 * 256), out(row.size());
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t c = 0; c < 256; ++c) row[a * 256 + c] = a << 24 | c << 16 | (255 - c) << 8 | (c ^ a);
  }
  for (const std::size_t n : {row.size(), std::size_t{67}, std::size_t{3}, std::size_t{0}}) {
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
      if (at + n > row.size()) continue;
      std::vector<uint32_t> inPlace(row.begin() + static_cast<std::ptrdiff_t>(at),
                                    row.begin() + static_cast<std::ptrdiff_t>(at + n));
      PremultiplyPixels(out.data(), row.data() + at, n);
      PremultiplyPixels(inPlace.data(), inPlace.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        const uint32_t s = row[at + i], a = s >> 24;
        uint32_t want = a << 24;
        for (int c = 0; c < 3; ++c) want |= Product((s >> (8 * c)) & 0xFF, a) << (8 * c);
        ASSERT_EQ(out[i], want) << std::hex << s << " at " << std::dec << i << " of " << n;
        ASSERT_EQ(inPlace[i], want);
        ASSERT_EQ(Premultiply(s), want);
      }
    }
  }
  for (const std::size_t n : {std::size_t{67}, std::size_t{4}, std::size_t{1}}) {
    std::vector<uint32_t> opaque(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n));
    CopyOpaquePixels(out.data(), row.data(), n);
    CopyOpaquePixels(opaque.data(), opaque.data(), n);
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(out[i], row[i] | 0xFF000000u);
      ASSERT_EQ(opaque[i], row[i] | 0xFF000000u);
    }
  }
}

TEST_P(BlendRows, GraphRowsFollowTheBlendFormula) {
  std::mt19937 rng(5);
  const BlendFactors cases[] = {
      {255, 255, 255, 255, false}, {255, 255, 255, 255, true}, {128, 255, 255, 255, false},
      {1, 255, 255, 255, true},    {255, 200, 0, 99, false},   {77, 10, 250, 128, true},
      {254, 255, 255, 254, false}, {0, 255, 255, 255, false}};
  for (const BlendFactors& f : cases) {
    for (int n = 0; n <= 67; n += 1 + n / 8) {
      std::vector<uint32_t> s(n), d(n);
      for (int i = 0; i < n; ++i) {
        // Runs of clear, opaque and part-covered pixels, so every shortcut is taken
        // and missed; some pixels hold more colour than alpha, which saturates.
        const int run = (i / 8) % 4;
        const uint32_t a = run == 0 ? 0 : run == 1 ? 255 : rng() & 255;
        const uint32_t colour = rng() & 0xFFFFFF;
        s[i] = run == 0 && (i & 1) ? 0 : (a << 24) | (run == 3 ? colour : Premultiply((a << 24) | colour) & 0xFFFFFF);
        d[i] = rng();
      }
      std::vector<uint32_t> out = d;
      BlendRow(out.data(), s.data(), n, f);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(out[i], ReferenceOver(s[i], d[i], f))
            << "pixel " << i << " of " << n << " opacity " << f.opacity << " opaque " << f.opaque;
      }
    }
  }
}

// Rows laid out in groups of eight pixels, each group wholly clear (c),
// wholly opaque (o), part-covered (p) or mixed (m), so that whole blocks of
// 32 are clear, opaque or neither, and blocks are followed by single groups
// and a few pixels: every way through the vector form, at every kind of draw.
TEST_P(BlendRows, GraphRowsOfClearOpaqueAndCoveredBlocks) {
  const char* const layouts[] = {"cccc", "oooo", "pppp", "cccp", "oooc", "ocpm", "mmmm", "ccccoooo" "pppp" "occo" "c",
                                 "oooo" "cccc" "m",  "cccc" "pppp" "oooo" "ccc", "poooooop"};
  const BlendFactors kinds[] = {{255, 255, 255, 255, false}, {255, 255, 255, 255, true}, {200, 255, 255, 255, false},
                                {255, 255, 224, 160, false}, {130, 255, 224, 160, false}, {90, 10, 250, 128, true}};
  std::mt19937 rng(13);
  auto pixel = [&rng](char kind, int i) -> uint32_t {
    const uint32_t colour = rng() & 0xFFFFFF;
    switch (kind == 'm' ? "cop"[i % 3] : kind) {
      case 'c': return 0;
      case 'o': return 0xFF000000u | colour;
      default: return Premultiply(((1 + rng() % 254) << 24) | colour);
    }
  };
  for (const char* layout : layouts) {
    for (const int extra : {0, 3, 5}) {
      const int n = static_cast<int>(std::strlen(layout)) * 8 + extra;
      std::vector<uint32_t> s(n), d(n);
      for (int i = 0; i < n; ++i) {
        s[i] = i / 8 < static_cast<int>(std::strlen(layout)) ? pixel(layout[i / 8], i) : pixel('m', i);
        d[i] = rng();
      }
      for (const BlendFactors& f : kinds) {
        std::vector<uint32_t> out = d;
        BlendRow(out.data(), s.data(), n, f);
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(out[i], ReferenceOver(s[i], d[i], f))
              << layout << " + " << extra << ": pixel " << i << " opacity " << f.opacity << " opaque " << f.opaque;
        }
      }
    }
  }
}

TEST_P(BlendRows, RuleRowsFollowTheRuleFormula) {
  std::mt19937 rng(9);
  for (int table = 0; table < 10; ++table) {
    RuleWeights w{};
    for (int v = 0; v < 256; ++v) {
      switch (table) {
        case 0: w.k[v] = static_cast<uint8_t>(v); break;
        case 1: w.k[v] = v < 100 ? 0 : 255; break;
        case 2: w.k[v] = static_cast<uint8_t>(std::clamp(v * 4 - 300, 0, 255)); break;
        case 3: w.k[v] = 255; break;  // where a wipe has passed
        // Ramps of a soft wipe: one in the upper values, one from the start, and
        // one just too wide for the ramp's own rows.
        case 7: w.k[v] = static_cast<uint8_t>(std::clamp((v - 183) * 4 + 3, 0, 255)); break;
        case 8: w.k[v] = static_cast<uint8_t>(std::clamp(v * 2 + 1, 0, 255)); break;
        case 9: w.k[v] = static_cast<uint8_t>(std::clamp((v - 9) * 255 / 140, 0, 255)); break;
        default: w.k[v] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng()); break;
      }
    }
    PrepareRuleWeights(w);
    for (int n : {0, 1, 31, 32, 33, 64, 97, 200}) {
      std::vector<uint32_t> s(n + 1), d(n);
      std::vector<uint8_t> rule(n);
      // Runs of low values, of any, and of high ones: whole runs on one side of a table's
      // ramp take the shortcuts of the vector form.
      for (int i = 0; i < n; ++i) {
        const int run = (i / 40) % 3;
        rule[i] = static_cast<uint8_t>(run == 0 ? rng() % 40 : run == 1 ? rng() : 200 + rng() % 56);
      }
      for (uint32_t& p : s) p = rng();
      for (uint32_t& p : d) p = rng();
      const BlendFactors opaque{255, 255, 255, 255, true};
      std::vector<uint32_t> out = d;
      RuleBlendRow(out.data(), s.data(), 1, rule.data(), w, n, opaque);
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(out[i], ReferenceRule(s[i], d[i], w.k[rule[i]])) << "table " << table << " pixel " << i << " of " << n;
      }
      // Drawn mirrored, pixel i reads the source leftward from the row's last pixel.
      out = d;
      RuleBlendRow(out.data(), s.data() + n, -1, rule.data(), w, n, opaque);
      for (int i = 0; i < n; ++i) ASSERT_EQ(out[i], ReferenceRule(s[n - i], d[i], w.k[rule[i]])) << i;
    }
  }
}

// Every pair of screen and source bytes, each under many weights, in blocks
// whose eight-pixel groups mix weights of 0, of 255 and between: the vector
// form blends a whole block alike, whatever each group's weights.
TEST_P(BlendRows, RuleRowsMoveEveryPairOfBytesByTheirWeight) {
  struct Table {
    const char* name;
    int border, range;  // a soft wipe's table; range -1: each value its own weight
  };
  const Table tables[] = {{"value as weight", 0, -1}, {"soft wipe half way", 119, 64}, {"hard edge", 200, 1}};
  constexpr int kPixels = 256 * 256;
  std::vector<uint32_t> s(kPixels), d(kPixels);
  for (int i = 0; i < kPixels; ++i) {
    d[i] = static_cast<uint32_t>(i & 255) * 0x01010101u;
    s[i] = static_cast<uint32_t>(i >> 8) * 0x00010101u;
  }
  std::vector<uint8_t> rule(kPixels);
  for (const Table& table : tables) {
    RuleWeights w{};
    if (table.range < 0) {
      for (int v = 0; v < 256; ++v) w.k[v] = static_cast<uint8_t>(v);
    } else {
      KitBuildRuleTable(table.border, table.range);
      for (int v = 0; v < 256; ++v) w.k[v] = KitRuleTable()[v];
    }
    PrepareRuleWeights(w);
    for (int pass = 0; pass < 4; ++pass) {
      for (int i = 0; i < kPixels; ++i) rule[i] = static_cast<uint8_t>((i >> 8) * 97 + i * 13 + pass * 64);
      std::vector<uint32_t> out = d;
      RuleBlendRow(out.data(), s.data(), 1, rule.data(), w, kPixels, {255, 255, 255, 255, true});
      for (int i = 0; i < kPixels; ++i) {
        ASSERT_EQ(out[i], ReferenceRule(s[i], d[i], w.k[rule[i]]))
            << table.name << ": screen " << (i & 255) << " source " << (i >> 8) << " weight " << int{w.k[rule[i]]};
      }
    }
  }
  KitBuildRuleTable(0, 0);  // the table as the kit starts: 255 everywhere
}

// A graph of the given premultiplied pixels.
int GraphOf(int w, int h, const std::vector<uint32_t>& pixels, bool alpha) {
  const int graph = KitCreateGraph(w, h, alpha ? 1 : 0);
  GetGraph(graph)->pixels = pixels;
  return graph;
}

// A scene drawn through the kit: a background, a see-through picture, coloured
// and faded cells, a mirrored part and a rule wipe, at a width that leaves tails.
std::vector<uint32_t> DrawScene() {
  test::FreshHeadlessKit(203, 61);
  std::mt19937 rng(21);
  auto pixels = [&rng](int n, bool alpha) {
    std::vector<uint32_t> p(static_cast<std::size_t>(n));
    for (uint32_t& v : p) v = alpha ? Premultiply(rng()) : (rng() | 0xFF000000u);
    return p;
  };
  const int background = GraphOf(203, 61, pixels(203 * 61, false), false);
  const int picture = GraphOf(150, 50, pixels(150 * 50, true), true);
  const int old = GraphOf(203, 61, pixels(203 * 61, false), false);
  const int soft = KitCreateSoftImage(203, 61);
  uint8_t* grey = KitGetSoftImagePixels(soft);
  for (int i = 0; i < 203 * 61 * 4; ++i) grey[i] = static_cast<uint8_t>(rng());
  const int rule = KitCreateRuleGraph(soft);
  KitDeleteSoftImage(soft);

  KitClearScreen();
  KitDrawGraph(0, 0, background, 0);
  KitDrawGraph(-7, 13, picture, 1);
  KitSetBlendMode(1, 140);
  KitSetDrawBrightness(250, 40, 128);
  KitDrawGraphPart(60, 3, 5, 5, 90, 30, picture, 1, 0);
  KitSetDrawBrightness(255, 255, 255);
  KitDrawGraphPart(20, 30, 0, 0, 120, 40, picture, 1, 1);
  KitSetBlendMode(1, 230);
  KitDrawGraphWithRule(0, 0, old, 0, rule, 120, 64);
  KitSetBlendMode(1, 255);
  KitDrawGraphWithRule(-5, 2, picture, 1, rule, 60, 1);
  return BackBuffer().pixels;
}

TEST(BlendLevels, TheAvx2AndSse2FormsDrawTheSamePixels) {
  if (!ProcessorHasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
  UseVectorLevel(1);
  const std::vector<uint32_t> sse2 = DrawScene();
  UseVectorLevel(2);
  const std::vector<uint32_t> avx2 = DrawScene();
  UseVectorLevel(-1);
  ASSERT_EQ(sse2.size(), avx2.size());
  for (std::size_t i = 0; i < sse2.size(); ++i) ASSERT_EQ(sse2[i], avx2[i]) << "pixel " << i;
}

INSTANTIATE_TEST_SUITE_P(Levels, BlendRows, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 2 ? "Avx2" : "Sse2"; });

class ScreenDraws : public ::testing::Test {
 protected:
  void SetUp() override { test::FreshHeadlessKit(16, 8); }
};

TEST_F(ScreenDraws, AClearIsSkippedOnlyUnderAnOpaqueDrawOfTheWholeScreen) {
  std::mt19937 rng(2);
  std::vector<uint32_t> opaque(16 * 8);
  for (uint32_t& p : opaque) p = rng() | 0xFF000000u;
  const int cover = GraphOf(16, 8, opaque, false);
  const int small = GraphOf(4, 4, std::vector<uint32_t>(16, 0xFF112233u), false);
  const int seeThrough = GraphOf(16, 8, std::vector<uint32_t>(16 * 8, 0x80404040u), true);
  std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFFABCDEFu);

  // A part of the screen drawn: the rest is cleared.
  KitClearScreen();
  KitDrawGraph(2, 2, small, 0);
  EXPECT_EQ(BackBuffer().pixels[0], 0xFF000000u);
  EXPECT_EQ(BackBuffer().pixels[2 * 16 + 2], 0xFF112233u);
  // The whole screen drawn opaque: exactly the picture.
  KitClearScreen();
  KitDrawGraph(0, 0, cover, 0);
  EXPECT_EQ(BackBuffer().pixels, opaque);
  // Drawn through (alpha, opacity, an offset): the clear shows below.
  for (int variant = 0; variant < 3; ++variant) {
    std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), 0xFFABCDEFu);
    KitClearScreen();
    KitSetBlendMode(1, variant == 1 ? 254 : 255);
    if (variant == 0) KitDrawGraph(0, 0, seeThrough, 1);
    if (variant == 1) KitDrawGraph(0, 0, cover, 0);
    if (variant == 2) KitDrawGraph(1, 0, cover, 0);
    KitSetBlendMode(1, 255);
    const uint32_t corner = variant == 0   ? ReferenceOver(0x80404040u, 0xFF000000u, {255, 255, 255, 255, false})
                            : variant == 1 ? ReferenceOver(opaque[0], 0xFF000000u, {254, 255, 255, 255, true})
                                           : 0xFF000000u;
    EXPECT_EQ(BackBuffer().pixels[0], corner) << variant;
  }
  // A clear with nothing drawn after it reaches whoever reads the screen.
  KitClearScreen();
  KitPresentScreen();
  EXPECT_EQ(BackBuffer().pixels[5], 0xFF000000u);
}

TEST_F(ScreenDraws, AGraphKeepingAnOpacityCopyDrawsTheSamePixels) {
  std::mt19937 rng(4);
  std::vector<uint32_t> window(16 * 8);
  for (uint32_t& p : window) p = Premultiply(rng());
  std::vector<uint32_t> below(16 * 8);
  for (uint32_t& p : below) p = rng() | 0xFF000000u;
  const int plain = GraphOf(16, 8, window, true);
  const int kept = GraphOf(16, 8, window, true);
  ASSERT_EQ(KitKeepOpacityCopy(kept), 0);
  EXPECT_EQ(KitKeepOpacityCopy(kept + 100), -1);

  auto draw = [&](int graph, int opacity, int red) {
    BackBuffer().pixels = below;
    KitSetBlendMode(1, opacity);
    KitSetDrawBrightness(red, 255, 255);
    KitDrawGraphPart(-2, 1, 1, 0, 15, 8, graph, 1, 0);
    return BackBuffer().pixels;
  };
  for (const auto& [opacity, red] : {std::pair{200, 255}, {200, 255}, {90, 255}, {255, 255}, {90, 100}, {3, 255}}) {
    EXPECT_EQ(draw(kept, opacity, red), draw(plain, opacity, red)) << opacity << " " << red;
  }
  EXPECT_EQ(GetGraph(kept)->opacityCopyLevel, 3);
  EXPECT_EQ(GetGraph(plain)->opacityCopyLevel, -1);
  // The screen copied into the graph replaces what the copy was made from.
  BackBuffer().pixels = below;
  ASSERT_EQ(KitCopyScreenToGraph(0, 0, 16, 8, kept, 0), 0);
  ASSERT_EQ(KitCopyScreenToGraph(0, 0, 16, 8, plain, 0), 0);
  EXPECT_EQ(draw(kept, 3, 255), draw(plain, 3, 255));
}

}  // namespace
}  // namespace koru::platform
