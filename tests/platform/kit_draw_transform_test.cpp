// The turned and four-corner draws: pixels against a mapping worked out here
// without pixman, the turning sense, the choice between the projective mapping
// and two flat triangles, mirrored and self-crossing corner orders, opacity, and
// what the draw log records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "support/headless.h"

namespace koru::platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

int MakeGraph(int w, int h, const std::vector<uint32_t>& argb) {
  const int soft = KitCreateSoftImage(w, h);
  std::memcpy(KitGetSoftImagePixels(soft), argb.data(), argb.size() * 4);
  const int graph = KitCreateGraphFromSoftImage(soft);
  KitDeleteSoftImage(soft);
  return graph;
}

// A 64 x 64 picture in four quarters: red top left, green top right, blue
// bottom right, white bottom left.
int Quarters() {
  std::vector<uint32_t> px(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) px[static_cast<std::size_t>(y) * 64 + x] = y < 32 ? (x < 32 ? kRed : kGreen) : (x < 32 ? kWhite : kBlue);
  }
  return MakeGraph(64, 64, px);
}

uint32_t Px(int x, int y) { return BackBuffer().pixels[static_cast<std::size_t>(y) * BackBuffer().width + x]; }
void FillScreen(uint32_t v) { std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), v); }

int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

class KitDrawTransform : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshHeadlessKit(100, 80);
    FillScreen(kBlack);
  }
};

TEST_F(KitDrawTransform, TurnedPixelsFollowTheInverseMappingAndBilinearSampling) {
  // An 8 x 6 picture of smooth, different colours in every channel.
  constexpr int w = 8, h = 6;
  std::vector<uint32_t> px(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      px[static_cast<std::size_t>(y) * w + x] =
          0xFF000000u | static_cast<uint32_t>(x * 30) << 16 | static_cast<uint32_t>(y * 40) << 8 | static_cast<uint32_t>(200 - 10 * x - 15 * y);
    }
  }
  const int graph = MakeGraph(w, h, px);
  const double scale = 3.0, angle = 0.5;
  const int ax = 50, ay = 40, cx = 4, cy = 3;
  ASSERT_EQ(KitDrawGraphRotated(ax, ay, cx, cy, scale, angle, graph, 1, 0), 0);

  // The picture point under a screen pixel's centre, and its bilinear sample
  // with the edge pixels repeated.
  auto expected = [&](int sx, int sy, int shift) {
    const double dx = sx + 0.5 - ax, dy = sy + 0.5 - ay;
    const double u = cx + (std::cos(angle) * dx + std::sin(angle) * dy) / scale - 0.5;
    const double v = cy + (-std::sin(angle) * dx + std::cos(angle) * dy) / scale - 0.5;
    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
    const double fu = u - u0, fv = v - v0;
    auto at = [&](int x, int y) {
      x = std::clamp(x, 0, w - 1);
      y = std::clamp(y, 0, h - 1);
      return static_cast<double>(Channel(px[static_cast<std::size_t>(y) * w + x], shift));
    };
    return (at(u0, v0) * (1 - fu) + at(u0 + 1, v0) * fu) * (1 - fv) + (at(u0, v0 + 1) * (1 - fu) + at(u0 + 1, v0 + 1) * fu) * fv;
  };
  // Points well inside the turned picture, one near each corner and the centre.
  const int points[][2] = {{50, 40}, {45, 33}, {58, 37}, {42, 45}, {53, 48}, {49, 41}};
  for (const auto& p : points) {
    for (const int shift : {16, 8, 0}) {
      EXPECT_NEAR(Channel(Px(p[0], p[1]), shift), expected(p[0], p[1], shift), 2.0)
          << "pixel " << p[0] << "," << p[1] << " channel " << shift;
    }
    EXPECT_EQ(Px(p[0], p[1]) >> 24, 0xFFu);
  }
  // Outside the turned outline nothing is drawn.
  EXPECT_EQ(Px(50, 25), kBlack);
  EXPECT_EQ(Px(70, 40), kBlack);
  EXPECT_EQ(Px(35, 50), kBlack);
}

TEST_F(KitDrawTransform, PositiveAnglesTurnClockwiseAndAQuarterTurnCopiesPixelsExactly) {
  // 4 x 2: top row red, green, blue, white; bottom row black-ish markers.
  const std::vector<uint32_t> px = {kRed, kGreen, kBlue, kWhite, 0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF404040u};
  const int graph = MakeGraph(4, 2, px);
  ASSERT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 1.0, std::numbers::pi / 2, graph, 1, 0), 0);
  // A clockwise quarter turn takes the top row to the right-hand column, read
  // downwards: picture (u, v) lands on (10 - v, 8 + u).
  for (int u = 0; u < 4; ++u) {
    for (int v = 0; v < 2; ++v) EXPECT_EQ(Px(10 - v, 8 + u), px[static_cast<std::size_t>(v) * 4 + u]) << u << "," << v;
  }
  EXPECT_EQ(Px(11, 8), kBlack);
  EXPECT_EQ(Px(8, 8), kBlack);
  EXPECT_EQ(Px(10, 12), kBlack);

  // The mirror flag turns the picture over left to right before the turn.
  FillScreen(kBlack);
  ASSERT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 1.0, std::numbers::pi / 2, graph, 1, 1), 0);
  for (int u = 0; u < 4; ++u) EXPECT_EQ(Px(10, 8 + u), px[static_cast<std::size_t>(3 - u)]) << u;
}

TEST_F(KitDrawTransform, TurnedDrawsBlendWithTheOpacityAndSkipNothingElse) {
  const int graph = MakeGraph(4, 2, std::vector<uint32_t>(8, 0xFFC08040u));
  FillScreen(0xFF204060u);
  KitSetBlendMode(1, 128);
  ASSERT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 1.0, std::numbers::pi / 2, graph, 1, 0), 0);
  // D = S (*) o + D (*) (255 - o), channel by channel, as every graph draw.
  auto mul = [](uint32_t x, uint32_t y) {
    const uint32_t t = x * y + 128;
    return ((t >> 8) + t) >> 8;
  };
  const uint32_t s[3] = {0xC0, 0x80, 0x40}, d[3] = {0x20, 0x40, 0x60};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(Channel(Px(10, 9), 16 - 8 * k), static_cast<int>(mul(s[k], 128) + mul(d[k], 127)), 1) << k;
  }
  // Opacity 0 and a scale of 0 draw nothing; a lost graph answers -1.
  FillScreen(kBlack);
  KitSetBlendMode(1, 0);
  EXPECT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 1.0, 0.3, graph, 1, 0), 0);
  KitSetBlendMode(1, 255);
  EXPECT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 0.0, 0.3, graph, 1, 0), 0);
  EXPECT_EQ(std::count(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), kBlack),
            static_cast<std::ptrdiff_t>(BackBuffer().pixels.size()));
  EXPECT_EQ(KitDrawGraphRotated(10, 10, 2, 1, 1.0, 0.3, graph + 1000, 1, 0), -1);
  EXPECT_EQ(KitDrawGraphQuad(0, 0, 9, 0, 9, 9, 0, 9, graph + 1000, 1), -1);
  // Far off the screen, at any size, the draws stay inside the buffer.
  EXPECT_EQ(KitDrawGraphRotated(-2000000, 3000000, 2, 1, 30000.0, 1.0, graph, 1, 0), 0);
  EXPECT_EQ(KitDrawGraphQuad(-1 << 28, -1 << 28, 1 << 28, -5, 7, 1 << 28, -1 << 28, 9, graph, 1), 0);
}

TEST_F(KitDrawTransform, AConvexOutlineGetsTheProjectiveMapping) {
  const int graph = Quarters();
  // A trapezoid, narrower at the bottom. Projectively the picture's centre
  // lands where the diagonals cross, (50, 43.3); two flat triangles would put it
  // at the middle of the diagonal 0-2, (40, 35), and show blue at (55, 40).
  ASSERT_EQ(KitDrawGraphQuad(10, 10, 90, 10, 70, 60, 30, 60, graph, 1), 0);
  EXPECT_EQ(Px(55, 40), kGreen);
  EXPECT_EQ(Px(45, 40), kRed);
  EXPECT_EQ(Px(55, 47), kBlue);
  EXPECT_EQ(Px(45, 47), kWhite);
  // The corners' own quarters, and nothing outside the outline.
  EXPECT_EQ(Px(13, 11), kRed);
  EXPECT_EQ(Px(86, 11), kGreen);
  EXPECT_EQ(Px(68, 58), kBlue);
  EXPECT_EQ(Px(32, 58), kWhite);
  EXPECT_EQ(Px(20, 55), kBlack);
  EXPECT_EQ(Px(80, 55), kBlack);
  EXPECT_EQ(Px(50, 62), kBlack);
}

TEST_F(KitDrawTransform, MirroredAndSelfCrossingCornerOrdersAreDrawn) {
  const int graph = Quarters();
  // The same outline given right to left: the picture is mirrored.
  ASSERT_EQ(KitDrawGraphQuad(90, 10, 10, 10, 30, 60, 70, 60, graph, 1), 0);
  EXPECT_EQ(Px(13, 11), kGreen);
  EXPECT_EQ(Px(86, 11), kRed);
  EXPECT_EQ(Px(68, 58), kWhite);
  EXPECT_EQ(Px(32, 58), kBlue);

  // A bow tie: corners 0-1-2 and 0-2-3 as two flat triangles, each taking its
  // own half of the picture: both put the picture's bottom-right corner on
  // corner 2 (90, 10), the first its top-right on corner 1 (90, 70) and the
  // second its bottom-left on corner 3 (10, 70).
  FillScreen(kBlack);
  ASSERT_EQ(KitDrawGraphQuad(10, 10, 90, 70, 90, 10, 10, 70, graph, 1), 0);
  EXPECT_EQ(Px(87, 14), kBlue);
  EXPECT_EQ(Px(12, 66), kWhite);
  EXPECT_EQ(Px(87, 66), kGreen);
  EXPECT_NE(Px(60, 30), kBlack);
  EXPECT_EQ(Px(50, 8), kBlack);

  // All four corners on one line cover nothing.
  FillScreen(kBlack);
  ASSERT_EQ(KitDrawGraphQuad(10, 10, 20, 20, 30, 30, 40, 40, graph, 1), 0);
  EXPECT_EQ(std::count(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), kBlack),
            static_cast<std::ptrdiff_t>(BackBuffer().pixels.size()));
}

TEST_F(KitDrawTransform, TheLogRecordsTheArgumentsAndTheCornerOrder) {
  const int graph = Quarters();
  std::vector<DrawCall> log;
  KitRecordDraws(&log);
  KitDrawGraphRotated(30, 40, 32, 16, 2.0, std::numbers::pi / 2, graph, 1, 0);
  KitDrawGraphQuad(1, 2, 3, 4, 5, 6, 7, 8, graph, 1);
  KitRecordDraws(nullptr);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].op, "KitDrawGraphRotated");
  EXPECT_EQ(log[0].args, (std::vector<int>{30, 40, 32, 16, 2000000, 1570796, graph, 1, 0}));
  EXPECT_EQ(log[1].op, "KitDrawGraphQuad");
  EXPECT_EQ(log[1].args, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, graph, 1}));
}

}  // namespace
}  // namespace koru::platform
