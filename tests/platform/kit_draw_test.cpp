/*
 * Tests the kit's software drawing on a 16 by 12 headless back buffer. They cover graph blending
 * checked against a reference formula, blend modes and opacity, bad handles, clipping, stretched
 * draws under both sampling modes, boxes, screen copies and draw recording. Blend mode, opacity,
 * brightness and sampling mode are set by one call and read by every later draw, so each case sets
 * what it depends on first. Graphs come from soft images through MakeGraph, and Px and FillScreen
 * read and write the back buffer's pixels directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "support/headless.h"

namespace koru::platform {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;

// Divides x*y by 255 with rounding, using the add-and-shift form; for example Mul(255, 128): t =
// 32768, (128 + 32768) >> 8 = 128.
uint32_t Mul(uint32_t x, uint32_t y) {
  const uint32_t t = x * y + 128;
  return ((t >> 8) + t) >> 8;
}

// The blend formula written out independently of pixman.
uint32_t ReferenceBlend(uint32_t s, uint32_t d, int opacity, const int bright[3], bool opaque) {
  // The colour channels are taken as already premultiplied and are never scaled by sa; alpha only
  // decides how much of the destination shows through.
  const uint32_t sa = opaque ? 255 : s >> 24;
  const uint32_t sc[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
  const uint32_t oa = Mul(sa, opacity);
  uint32_t out = (oa + Mul(d >> 24, 255 - oa)) << 24;
  for (int k = 0; k < 3; ++k) {
    // Each channel is scaled first by its brightness and then by opacity, so a brightness of 0, as
    // in the tinted case's green, removes that channel of the source.
    const uint32_t c = Mul(Mul(sc[k], bright[k]), opacity);
    const uint32_t dc = (d >> (16 - 8 * k)) & 0xFF;
    out |= (c + Mul(dc, 255 - oa)) << (16 - 8 * k);
  }
  return out;
}

// A graph of the given straight-alpha 0xAARRGGBB pixels.
int MakeGraph(int w, int h, const std::vector<uint32_t>& argb, bool alpha = true) {
  // The graph is used after its soft image is deleted, so the test relies on the graph keeping its
  // own copy of the pixels.
  const int soft = alpha ? KitCreateSoftImage(w, h) : KitCreateSoftImageNoAlpha(w, h);
  std::memcpy(KitGetSoftImagePixels(soft), argb.data(), argb.size() * 4);
  const int graph = KitCreateGraphFromSoftImage(soft);
  KitDeleteSoftImage(soft);
  return graph;
}

// The index is computed in std::size_t, with the back buffer's width as the row stride.
uint32_t& Px(int x, int y) { return BackBuffer().pixels[static_cast<std::size_t>(y) * BackBuffer().width + x]; }

void FillScreen(uint32_t v) { std::fill(BackBuffer().pixels.begin(), BackBuffer().pixels.end(), v); }

class KitDraw : public ::testing::Test {
 protected:
  // The 16 and 12 here are the sizes that the loops, indexes and edge cases below assume.
  void SetUp() override { test::FreshHeadlessKit(16, 12); }
};

TEST_F(KitDraw, GraphDrawsFollowTheBlendFormulaToThePixel) {
  // Red at alpha 128 over white: premultiplied (128, 128, 0, 0), and
  // 255 (*) 127 = 127 from the white below.
  FillScreen(0xFFFFFFFFu);
  const int half = MakeGraph(1, 1, {0x80FF0000u});
  ASSERT_EQ(KitDrawGraph(3, 4, half, 1), 0);
  EXPECT_EQ(Px(3, 4), 0xFFFF7F7Fu);
  // The same graph drawn opaque shows its stored (premultiplied) colour.
  ASSERT_EQ(KitDrawGraph(5, 4, half, 0), 0);
  EXPECT_EQ(Px(5, 4), 0xFF800000u);

  // A fixed seed makes the random pixels, and so any failing pixel index, repeat from run to run.
  std::mt19937 rng(7);
  const int w = 16, h = 12;
  std::vector<uint32_t> straight(w * h);
  for (uint32_t& p : straight) p = rng();
  // The two extremes are forced, because random values would rarely hit alpha 0 or 255 exactly.
  straight[0] = 0x00FFFFFFu;  // fully transparent
  straight[1] = 0xFF102030u;  // fully opaque
  const int graph = MakeGraph(w, h, straight);
  // The reference is fed the stored pixels, not the straight ones, so the loop checks blending and
  // not the conversion to premultiplied form.
  const std::vector<uint32_t> stored = GetGraph(graph)->pixels;
  std::vector<uint32_t> below(w * h);

  const int full[3] = {255, 255, 255};
  const int tinted[3] = {200, 0, 99};
  struct Case {
    int opacity;
    const int* bright;
    bool transparent;
  } cases[] = {{255, full, true}, {255, full, false}, {128, full, true}, {1, full, true},
               {77, full, false}, {255, tinted, true}, {200, tinted, false}, {254, tinted, true}};
  for (const Case& c : cases) {
    // Each case blends over fresh random pixels, so destination alpha and colour vary as well as
    // the source.
    for (uint32_t& p : below) p = rng();
    BackBuffer().pixels = below;
    KitSetBlendMode(1, c.opacity);
    KitSetDrawBrightness(c.bright[0], c.bright[1], c.bright[2]);
    ASSERT_EQ(KitDrawGraph(0, 0, graph, c.transparent ? 1 : 0), 0);
    for (int i = 0; i < w * h; ++i) {
      ASSERT_EQ(BackBuffer().pixels[i], ReferenceBlend(stored[i], below[i], c.opacity, c.bright, !c.transparent))
          << "pixel " << i << " opacity " << c.opacity << " transparent " << c.transparent;
    }
  }
}

TEST_F(KitDraw, PicturesWithoutAlphaDrawOpaqueAndBlendModesAreChecked) {
  FillScreen(0xFF0000FFu);
  // The top byte is 0, yet the picture is drawn opaque even with the transparency flag set,
  // because the image was made without alpha.
  const int noAlpha = MakeGraph(1, 1, {0x00123456u}, false);  // top byte 0, yet opaque
  EXPECT_EQ(KitDrawGraph(0, 0, noAlpha, 1), 0);
  EXPECT_EQ(Px(0, 0), 0xFF123456u);

  EXPECT_EQ(KitSetBlendMode(2, 100), -1);  // refused, the mode stays
  // Mode 0 ignores the 10 and draws at full opacity, as the next draw shows.
  EXPECT_EQ(KitSetBlendMode(0, 10), 0);    // mode 0 draws at full opacity
  EXPECT_EQ(KitDrawGraph(1, 0, noAlpha, 0), 0);
  EXPECT_EQ(Px(1, 0), 0xFF123456u);
  EXPECT_EQ(KitSetBlendMode(1, 0), 0);
  EXPECT_EQ(KitDrawGraph(2, 0, noAlpha, 0), 0);
  // With opacity 0, oa is 0, so every destination channel keeps Mul(d, 255) = d.
  EXPECT_EQ(Px(2, 0), 0xFF0000FFu);  // opacity 0 leaves the screen
  EXPECT_EQ(KitSetBlendMode(1, 300), 0);  // clamped to 255
  EXPECT_EQ(KitDrawGraph(3, 0, noAlpha, 0), 0);
  EXPECT_EQ(Px(3, 0), 0xFF123456u);
}

TEST_F(KitDraw, BadHandlesAnswerMinusOneWhateverTheDrawWouldDo) {
  const int graph = MakeGraph(2, 2, {kBlack, kBlack, kBlack, kBlack});
  KitDeleteGraph(graph);
  const std::vector<uint32_t> before = BackBuffer().pixels;
  for (int opacity : {255, 0}) {
    KitSetBlendMode(1, opacity);
    // The stale handle is refused even where the draw would otherwise do nothing: fully clipped,
    // at opacity 0, or with a zero-sized part.
    EXPECT_EQ(KitDrawGraph(0, 0, graph, 1), -1);
    EXPECT_EQ(KitDrawGraph(-100, -100, graph, 1), -1);  // clipped away
    EXPECT_EQ(KitDrawGraphPart(0, 0, 0, 0, 0, 0, graph, 1, 0), -1);
    EXPECT_EQ(KitDrawGraphStretched(0, 0, 0, 0, graph, 1), -1);
    EXPECT_EQ(KitDrawGraph(0, 0, -1, 0), -1);
  }
  EXPECT_EQ(KitCopyScreenToGraph(0, 0, 2, 2, graph, 1), -1);
  EXPECT_EQ(KitCopyScreenToSoftImage(0, 0, 2, 2, -1), -1);
  // No refused call may touch the screen.
  EXPECT_EQ(BackBuffer().pixels, before);
}

TEST_F(KitDraw, DrawsClipAtEveryEdgeAndNeverWriteOutside) {
  // A 4x3 graph with a distinct colour per pixel.
  std::vector<uint32_t> px;
  // The low bits i + 1 keep every graph pixel distinct from the others and from kBlack.
  for (int i = 0; i < 12; ++i) px.push_back(0xFF000000u | (i + 1));
  const int graph = MakeGraph(4, 3, px);
  struct Case {
    int x, y;
  } cases[] = {{-2, -1}, {14, 10}, {-3, 11}, {13, -2}, {6, 5}, {-4, 0}, {16, 0}, {0, 12},
               {INT_MIN, 0}, {INT_MAX, INT_MAX}, {INT_MIN + 1, INT_MIN}};
  for (const Case& c : cases) {
    FillScreen(kBlack);
    ASSERT_EQ(KitDrawGraph(c.x, c.y, graph, 1), 0);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The difference is taken in 64 bits, so the expected value stays correct for INT_MIN and
        // INT_MAX positions. For example, x = -2 puts screen column 0 on graph column 2.
        const int64_t gx = static_cast<int64_t>(x) - c.x, gy = static_cast<int64_t>(y) - c.y;
        const bool inside = gx >= 0 && gx < 4 && gy >= 0 && gy < 3;
        ASSERT_EQ(Px(x, y), inside ? px[gy * 4 + gx] : kBlack) << c.x << "," << c.y << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(KitDraw, PartsClipToTheGraphAndFlipMirrorsThem) {
  const int graph = MakeGraph(4, 1, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
  struct Case {
    int x, srcX, w, flip;
    std::vector<uint32_t> row;  // screen columns 0..5
  } cases[] = {
      {1, 1, 2, 0, {kBlack, 0xFF000002u, 0xFF000003u, kBlack, kBlack, kBlack}},
      {1, 1, 3, 1, {kBlack, 0xFF000004u, 0xFF000003u, 0xFF000002u, kBlack, kBlack}},
      // Columns -2 and -1 of the graph do not exist: the part starts 2 further right.
      {0, -2, 4, 0, {kBlack, kBlack, 0xFF000001u, 0xFF000002u, kBlack, kBlack}},
      // Mirrored, the missing columns are the part's rightmost ones.
      {0, -2, 4, 1, {0xFF000002u, 0xFF000001u, kBlack, kBlack, kBlack, kBlack}},
      // Column 4 and 5 missing on the right; mirrored they go to the left.
      {0, 2, 4, 1, {kBlack, kBlack, 0xFF000004u, 0xFF000003u, kBlack, kBlack}},
      // Off the screen's left edge, mirrored.
      {-1, 0, 4, 1, {0xFF000003u, 0xFF000002u, 0xFF000001u, kBlack, kBlack, kBlack}},
      {2, 0, 0, 0, {kBlack, kBlack, kBlack, kBlack, kBlack, kBlack}},
  };
  for (const Case& c : cases) {
    FillScreen(kBlack);
    // The arguments are the destination x and y, the source x and y, width, height, graph,
    // transparency and flip. Only columns are varied here.
    ASSERT_EQ(KitDrawGraphPart(c.x, 0, c.srcX, 0, c.w, 1, graph, 1, c.flip), 0);
    for (int x = 0; x < 6; ++x) EXPECT_EQ(Px(x, 0), c.row[x]) << c.x << "," << c.srcX << "," << c.w << " col " << x;
    // The row below must stay black, so a part one row high writes one row only.
    EXPECT_EQ(Px(0, 1), kBlack);
  }
  FillScreen(kBlack);
  // Every requested source row lies above the graph, so nothing is drawn, yet the call still
  // answers 0.
  EXPECT_EQ(KitDrawGraphPart(0, 0, 0, -5, 4, 3, graph, 1, 0), 0);  // rows -5..-3: none
  EXPECT_EQ(Px(0, 0), kBlack);
}

TEST_F(KitDraw, StretchedDrawsScaleClipAndInterpolate) {
  const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
  const int graph = MakeGraph(2, 2, {red, blue, blue, red});
  // Nearest sampling doubles each pixel.
  KitSetSamplingMode(0);
  FillScreen(kBlack);
  // A 2 by 2 graph fills the 4 by 4 span from 2 to 5. Column and row 6 are not drawn, so the far
  // corner is exclusive.
  ASSERT_EQ(KitDrawGraphStretched(2, 2, 6, 6, graph, 0), 0);
  EXPECT_EQ(Px(2, 2), red);
  EXPECT_EQ(Px(3, 3), red);
  EXPECT_EQ(Px(4, 2), blue);
  EXPECT_EQ(Px(5, 5), red);
  EXPECT_EQ(Px(6, 2), kBlack);
  EXPECT_EQ(Px(1, 2), kBlack);

  // Interpolated: scale 1 is an exact copy, scale 2 mixes neighbours inside
  // and keeps the edges (they repeat outward rather than fade).
  KitSetSamplingMode(1);
  FillScreen(kBlack);
  ASSERT_EQ(KitDrawGraphStretched(0, 0, 2, 2, graph, 0), 0);
  EXPECT_EQ(Px(0, 0), red);
  EXPECT_EQ(Px(1, 0), blue);
  ASSERT_EQ(KitDrawGraphStretched(4, 4, 8, 8, graph, 0), 0);
  EXPECT_EQ(Px(4, 4), red);
  EXPECT_EQ(Px(7, 4), blue);
  // At scale 2, column 5 lies between source columns 0 and 1, nearer the red one.
  const uint32_t mid = Px(5, 4);
  EXPECT_GT((mid >> 16) & 0xFF, 0x80u);  // 3/4 red, 1/4 blue
  EXPECT_GT(mid & 0xFF, 0x20u);
  EXPECT_EQ(mid >> 24, 0xFFu);

  // A zoomed view far larger than the screen keeps its centre in place.
  const int halves = MakeGraph(2, 1, {red, blue});
  KitSetSamplingMode(0);
  FillScreen(kBlack);
  // The span is 2016 wide, so each source pixel covers 1008 columns. The red–blue boundary falls
  // at -1000 + 1008 = 8, and the 25 rows from -5 cover all 12 screen rows.
  ASSERT_EQ(KitDrawGraphStretched(-1000, -5, 1016, 20, halves, 0), 0);
  EXPECT_EQ(Px(0, 0), red);
  EXPECT_EQ(Px(7, 11), red);
  EXPECT_EQ(Px(8, 0), blue);
  EXPECT_EQ(Px(15, 11), blue);

  FillScreen(kBlack);
  EXPECT_EQ(KitDrawGraphStretched(5, 5, 5, 9, halves, 0), 0);  // empty
  EXPECT_EQ(KitDrawGraphStretched(9, 5, 5, 9, halves, 0), 0);  // inverted
  // An extreme span still answers 0 rather than failing.
  EXPECT_EQ(KitDrawGraphStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, halves, 0), 0);
  EXPECT_EQ(Px(5, 5) >> 24, 0xFFu);
}

TEST_F(KitDraw, BoxesFillOrOutlineAtTheCurrentOpacity) {
  FillScreen(kBlack);
  // The colour is 24-bit and is drawn with alpha 0xFF. The box is clipped to columns 0 and 1 and
  // rows 10 and 11, and x2 and y2 are exclusive.
  ASSERT_EQ(KitDrawBox(-3, 10, 2, 20, 0x00FF00, 1), 0);
  EXPECT_EQ(Px(0, 10), 0xFF00FF00u);
  EXPECT_EQ(Px(1, 11), 0xFF00FF00u);
  EXPECT_EQ(Px(2, 11), kBlack);
  EXPECT_EQ(Px(0, 9), kBlack);

  FillScreen(kBlack);
  KitSetBlendMode(1, 128);
  ASSERT_EQ(KitDrawBox(2, 2, 6, 5, 0xFFFFFF, 0), 0);
  // Mul(255, 128) = 128 for each channel, and black below adds nothing.
  const uint32_t grey = 0xFF808080u;  // 255 (*) 128 over black
  for (int x = 2; x < 6; ++x) {
    EXPECT_EQ(Px(x, 2), grey);
    EXPECT_EQ(Px(x, 4), grey);
  }
  EXPECT_EQ(Px(2, 3), grey);
  EXPECT_EQ(Px(5, 3), grey);
  // Only the edges of an outline are drawn, so the inside of row 3 stays black.
  EXPECT_EQ(Px(3, 3), kBlack);
  EXPECT_EQ(Px(6, 3), kBlack);
  // A one-row outline blends each pixel once.
  ASSERT_EQ(KitDrawBox(8, 0, 10, 1, 0xFFFFFF, 0), 0);
  // A second blend would give 128 + Mul(128, 127) = 192, so 0x80 shows that the shared top and
  // bottom row was drawn once.
  EXPECT_EQ(Px(8, 0), grey);
  EXPECT_EQ(KitDrawBox(5, 5, 5, 8, 0xFFFFFF, 1), 0);  // empty
  EXPECT_EQ(Px(5, 6), kBlack);
}

TEST_F(KitDraw, ScreenCopiesRoundTripAndCheckSizes) {
  // Each value i * 977 stays below 2^24, so every pixel keeps alpha 0xFF and is distinct.
  for (int i = 0; i < 16 * 12; ++i) BackBuffer().pixels[i] = 0xFF000000u | (i * 977);
  const std::vector<uint32_t> frame = BackBuffer().pixels;
  const int graph = KitCreateGraph(16, 12, 0);
  // A copy into a graph needs the rectangle to match the graph's size exactly; 16 by 11 into 16 by
  // 12 is refused.
  EXPECT_EQ(KitCopyScreenToGraph(0, 0, 16, 11, graph, 1), -1);  // wrong size
  ASSERT_EQ(KitCopyScreenToGraph(0, 0, 16, 12, graph, 1), 0);
  FillScreen(kBlack);
  ASSERT_EQ(KitDrawGraph(0, 0, graph, 0), 0);
  EXPECT_EQ(BackBuffer().pixels, frame);

  // A rectangle reaching past the screen copies what lies inside it.
  const int small = KitCreateGraph(4, 4, 0);
  // The 4 by 4 rectangle maps graph row r to screen row r - 2, so graph rows 0 and 1 lie above the
  // screen and keep what the graph was made with.
  ASSERT_EQ(KitCopyScreenToGraph(14, -2, 18, 2, small, 1), 0);
  const Graph* g = GetGraph(small);
  EXPECT_EQ(g->pixels[2 * 4 + 0], frame[14]);
  EXPECT_EQ(g->pixels[3 * 4 + 1], frame[16 + 15]);
  EXPECT_EQ(g->pixels[0], kBlack);  // left as it was made

  const int soft = KitCreateSoftImage(3, 2);
  // Unlike a graph copy, a rectangle larger than the soft image is accepted and cut to the image's
  // 3 by 2.
  ASSERT_EQ(KitCopyScreenToSoftImage(1, 1, 10, 10, soft), 0);  // as far as the image reaches
  const uint8_t* bytes = KitGetSoftImagePixels(soft);
  const uint32_t p = frame[16 + 1];
  EXPECT_EQ(bytes[0], p & 0xFF);  // blue first
  EXPECT_EQ(bytes[2], (p >> 16) & 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  uint32_t last;
  // The last pixel, at row 1 and column 2 of the image, comes from screen position (3, 2).
  std::memcpy(&last, bytes + (1 * 3 + 2) * 4, 4);
  EXPECT_EQ(last, frame[2 * 16 + 3]);
  KitDeleteSoftImage(soft);
}

TEST_F(KitDraw, DrawsAreRecordedWhileALogIsSet) {
  std::vector<DrawCall> log;
  // Only calls made between the two KitRecordDraws calls are logged, and MakeGraph's creation
  // calls do not appear in the log.
  KitRecordDraws(&log);
  const int graph = MakeGraph(1, 1, {kBlack});
  KitSetBlendMode(1, 40);
  KitDrawGraphStretched(1, 2, 3, 4, graph, 1);
  // A refused draw is still logged, with its result of -1.
  KitDrawGraph(0, 0, -1, 0);
  KitRecordDraws(nullptr);
  // This draw comes after recording is switched off and must not add a fourth entry.
  KitDrawGraph(0, 0, graph, 0);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].op, "KitSetBlendMode");
  EXPECT_EQ(log[1].op, "KitDrawGraphStretched");
  EXPECT_EQ(log[1].args, (std::vector<int>{1, 2, 3, 4, graph, 1}));
  EXPECT_EQ(log[2].result, -1);
}

}  // namespace
}  // namespace koru::platform
