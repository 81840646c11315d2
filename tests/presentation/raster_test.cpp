/*
 * Checks the raster helpers that blend, paste, copy, clone, fill and outline soft images, which
 * are BGRA pictures reached through integer handles. Small helpers build filled or gradient images
 * and read or write a pixel's four bytes directly, so every expectation can be worked out by hand.
 * The tables fit one blend rule: each colour byte becomes (src*a + dst*(255-a)) >> 8, and the
 * destination alpha is kept. Other tests cover clipping, extreme coordinates, invalid handles,
 * mask blends, argument orders and rectangle edges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "platform/kit_soft_image.h"
#include "presentation/raster.h"

namespace koru::presentation {
namespace {

using platform::KitCreateSoftImage;
using platform::KitDeleteSoftImage;
using platform::KitGetSoftImagePixels;

using Bgra = std::array<int, 4>;

// A soft image whose every pixel is `fill`.
int Image(int w, int h, Bgra fill) {
  const int s = KitCreateSoftImage(w, h);
  // The fill call takes red, green, blue, alpha, while Bgra lists bytes in memory order, hence the
  // reversed indices; a later fill of (1, 2, 3, 0) reads back as {3, 2, 1, ...}.
  platform::KitFillSoftImage(s, fill[2], fill[1], fill[0], fill[3]);
  return s;
}

Bgra At(int soft, int x, int y) {
  int w = 0;
  platform::KitGetSoftImageSize(soft, &w, nullptr);
  // Pixels are four bytes each, row after row, stored blue, green, red, alpha. The size_t product
  // keeps the offset from overflowing int, and only the width is needed, so the height pointer is
  // null.
  const uint8_t* p = KitGetSoftImagePixels(soft) + (static_cast<std::size_t>(y) * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void Set(int soft, int x, int y, Bgra v) {
  int w = 0;
  platform::KitGetSoftImageSize(soft, &w, nullptr);
  uint8_t* p = KitGetSoftImagePixels(soft) + (static_cast<std::size_t>(y) * w + x) * 4;
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v[k]);
}

// A source whose pixel (x, y) holds blue x, green y, red 7, alpha 255.
int Gradient(int w, int h) {
  const int s = KitCreateSoftImage(w, h);
  // Each pixel differs by position, so a result shows which source pixel landed where; blue and
  // green hold x and y only while they stay below 256.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(s, x, y, {x, y, 7, 255});
  return s;
}

TEST(RasterBlend, OnePixelTable) {
  struct Case {
    Bgra src, dst, want;
  } cases[] = {
      {{200, 200, 200, 255}, {0, 0, 0, 9}, {199, 199, 199, 9}},        // alpha 255 divides by 256
      {{200, 200, 200, 255}, {255, 255, 255, 9}, {199, 199, 199, 9}},  // whatever lies below
      {{0, 0, 0, 0}, {255, 100, 1, 77}, {254, 99, 0, 77}},             // alpha 0 still shifts by 8
      {{100, 0, 255, 128}, {50, 200, 0, 0}, {74, 99, 127, 0}},
  };
  // For the last row, blue is 100*128 + 50*127 = 19150, and >> 8 gives 74; red is 255*128 >> 8 =
  // 127.
  for (const Case& c : cases) {
    const int src = Image(1, 1, c.src);
    // Each entry point gets a fresh destination, so all three are checked against the same table
    // instead of stacking.
    for (int op = 0; op < 3; ++op) {
      const int dst = Image(1, 1, c.dst);
      if (op == 0) AlphaPasteSoftImage(dst, 0, 0, src);
      if (op == 1) AlphaPasteSoftImageRect(dst, 0, 0, 1, 1, 0, 0, src);
      if (op == 2) {
        EXPECT_EQ(AlphaBlendSoftImage(dst, 0, 0, src), 0);
      }
      EXPECT_EQ(At(dst, 0, 0), c.want) << "op " << op << " src " << c.src[0] << " alpha " << c.src[3];
      KitDeleteSoftImage(dst);
    }
    KitDeleteSoftImage(src);
  }
}

TEST(RasterBlend, ClippedBlendSkipsSourceRowsAndColumns) {
  const int src = Gradient(100, 100);
  const int dst = Image(50, 50, {0, 0, 0, 33});
  // At (-10, -10), destination (x, y) takes source (x + 10, y + 10); opaque over black gives (x +
  // 10) * 255 >> 8, so x = 0 reads 9, and alpha 33 stays.
  ASSERT_EQ(AlphaBlendSoftImage(dst, -10, -10, src), 0);
  for (int y = 0; y < 50; ++y) {
    for (int x = 0; x < 50; ++x) {
      ASSERT_EQ(At(dst, x, y), (Bgra{(x + 10) * 255 >> 8, (y + 10) * 255 >> 8, 7 * 255 >> 8, 33})) << x << "," << y;
    }
  }
  KitDeleteSoftImage(dst);
  KitDeleteSoftImage(src);
}

// Pastes that reach past either image write only inside the destination (the
// sanitizer build catches any stray byte) and leave the rest untouched.
TEST(RasterBlend, OutOfRangePastesStayInside) {
  const int src = Gradient(8, 8);
  struct Case {
    int x, y, srcX, srcY, w, h;
  } cases[] = {{-7, -7, 0, 0, 8, 8},    {5, 5, 0, 0, 8, 8},      {6, 0, 0, 0, 8, 8},   {0, 6, 0, 0, 8, 8},
               {INT_MIN, 0, 0, 0, 8, 8}, {INT_MAX, INT_MAX, 0, 0, 8, 8}, {0, 0, 6, 6, 8, 8}, {0, 0, -6, -6, 8, 8},
               {1, 1, 4, 4, INT_MAX, INT_MAX}, {0, 0, INT_MIN, 0, 8, 8}, {2, 2, 0, 0, 0, 3}, {2, 2, 0, 0, 3, -1}};
  for (const Case& c : cases) {
    const int dst = Image(6, 6, {1, 1, 1, 1});
    // Height comes before width and srcY before srcX, so c.h and c.w are passed in the opposite
    // order to the struct.
    AlphaPasteSoftImageRect(dst, c.x, c.y, c.h, c.w, c.srcY, c.srcX, src);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        // Worked in 64 bits so INT_MIN and INT_MAX offsets map correctly; case {1, 1, 4, 4,
        // INT_MAX, INT_MAX} sends destination x to source x + 3, so columns 1 to 4 change and
        // column 5 (source 8) does not.
        const int64_t sx = static_cast<int64_t>(x) - c.x + c.srcX, sy = static_cast<int64_t>(y) - c.y + c.srcY;
        const bool inRect = x - static_cast<int64_t>(c.x) >= 0 && x - static_cast<int64_t>(c.x) < c.w &&
                            y - static_cast<int64_t>(c.y) >= 0 && y - static_cast<int64_t>(c.y) < c.h;
        const bool hit = inRect && sx >= 0 && sx < 8 && sy >= 0 && sy < 8;
        // An opaque source gives v * 255 >> 8, so red 7 becomes 6 and destination alpha 1 stays;
        // zero width or negative height leaves every pixel at 1.
        const Bgra want = hit ? Bgra{static_cast<int>(sx * 255 >> 8), static_cast<int>(sy * 255 >> 8), 6, 1}
                              : Bgra{1, 1, 1, 1};
        ASSERT_EQ(At(dst, x, y), want) << "case " << c.x << "," << c.y << "," << c.srcX << "," << c.srcY
                                       << " at " << x << "," << y;
      }
    }
    // The other operations only run with the same extreme coordinates; their pixels are not
    // checked, though the blends must still return 0.
    AlphaPasteSoftImage(dst, c.x, c.y, src);
    EXPECT_EQ(MergeSoftImageAlphaMax(dst, c.x, c.y, src), 0);
    EXPECT_EQ(GreyCopySoftImage(dst, c.x, c.y, 0, src), 0);
    BlitSoftImageAt(dst, c.x, c.y, src);
    // srcY + h overflows int in the INT_MAX cases, so the bottom and right edges are summed in 64
    // bits and clamped first.
    auto sat = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    CopySoftImageRect(dst, c.x, c.y, sat(int64_t{c.srcY} + c.h), sat(int64_t{c.srcX} + c.w), c.srcY, c.srcX, src);
    KitDeleteSoftImage(dst);
  }
  KitDeleteSoftImage(src);
}

TEST(RasterBlend, AlphaMaxMergeAndGreyCopy) {
  const int src = Image(3, 1, {100, 100, 100, 128});
  Set(src, 2, 0, {100, 100, 100, 0});
  const int dst = Image(3, 1, {0, 0, 0, 200});
  Set(dst, 1, 0, {0, 0, 0, 50});
  Set(dst, 2, 0, {9, 9, 9, 10});
  // Colours blend as in the plain blend (100 * 128 >> 8 = 50), but alpha becomes the larger of the
  // two. Source alpha 0 leaves the pixel as it was, where the plain blend would turn 9 into 8.
  ASSERT_EQ(MergeSoftImageAlphaMax(dst, 0, 0, src), 0);
  EXPECT_EQ(At(dst, 0, 0), (Bgra{50, 50, 50, 200}));  // keeps the larger alpha
  EXPECT_EQ(At(dst, 1, 0), (Bgra{50, 50, 50, 128}));  // raised to the source's
  EXPECT_EQ(At(dst, 2, 0), (Bgra{9, 9, 9, 10}));      // alpha 0 leaves the pixel

  const int colour = Image(1, 1, {30, 60, 91, 0});
  const int grey = Image(2, 1, {1, 2, 3, 44});
  EXPECT_EQ(GreyCopySoftImage(grey, 1, 0, 1, colour), 0);
  EXPECT_EQ(At(grey, 1, 0), (Bgra{1, 2, 3, 44}));  // flag 1 changes nothing
  // With flag 0, all three colour bytes become 60 from the source (30, 60, 91), and alpha 44
  // stays.
  EXPECT_EQ(GreyCopySoftImage(grey, 1, 0, 0, colour), 0);
  EXPECT_EQ(At(grey, 1, 0), (Bgra{60, 60, 60, 44}));
  EXPECT_EQ(At(grey, 0, 0), (Bgra{1, 2, 3, 44}));

  const int gone = Image(1, 1, {0, 0, 0, 0});
  KitDeleteSoftImage(gone);
  // A negative handle, handle 0 and a deleted handle are all rejected. The blends return 1, fill
  // and outline return 0 (their success value is 1), cloning gives -1, and calls with no result
  // must just return.
  for (int bad : {-1, 0, gone}) {
    EXPECT_EQ(AlphaBlendSoftImage(bad, 0, 0, src), 1);
    EXPECT_EQ(AlphaBlendSoftImage(dst, 0, 0, bad), 1);
    EXPECT_EQ(MergeSoftImageAlphaMax(dst, 0, 0, bad), 1);
    EXPECT_EQ(GreyCopySoftImage(bad, 0, 0, 1, src), 1);
    EXPECT_EQ(FillSoftImageRect(bad, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(DrawSoftImageRectOutline(bad, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(CloneSoftImage(bad), -1);
    AlphaPasteSoftImage(dst, 0, 0, bad);
    BlendSoftImageByMask(dst, src, bad);
  }
  for (int s : {src, dst, colour, grey}) KitDeleteSoftImage(s);
}

TEST(RasterBlend, MaskBlendUsesTheBlueByteOnTheSharedArea) {
  const int dst = Image(3, 2, {0, 0, 0, 0});
  const int src = Image(4, 1, {200, 100, 50, 255});
  const int mask = Image(2, 3, {0, 0, 0, 0});
  Set(mask, 0, 0, {128, 0, 0, 0});
  Set(mask, 1, 0, {0, 255, 255, 255});  // only blue counts: left alone
  // Only the 2 x 1 area shared by all three images blends, weighted by the mask's blue byte: 200 *
  // 128 >> 8 = 100, and alpha likewise, 255 * 128 >> 8 = 127.
  BlendSoftImageByMask(dst, src, mask);
  EXPECT_EQ(At(dst, 0, 0), (Bgra{100, 50, 25, 127}));  // all four bytes blend
  EXPECT_EQ(At(dst, 1, 0), (Bgra{0, 0, 0, 0}));
  EXPECT_EQ(At(dst, 2, 0), (Bgra{0, 0, 0, 0}));  // beyond the mask's width
  EXPECT_EQ(At(dst, 0, 1), (Bgra{0, 0, 0, 0}));  // beyond the source's height
  for (int s : {src, dst, mask}) KitDeleteSoftImage(s);
}

TEST(RasterCopy, ClonesCopiesAndArgumentOrder) {
  const int src = Gradient(5, 4);
  const int plain = CloneSoftImage(src);
  const int withAlpha = CloneSoftImageWithAlpha(src);
  EXPECT_FALSE(platform::GetSoftImage(plain)->hasAlpha);
  EXPECT_TRUE(platform::GetSoftImage(withAlpha)->hasAlpha);
  EXPECT_EQ(platform::GetSoftImage(plain)->pixels, platform::GetSoftImage(src)->pixels);
  EXPECT_EQ(platform::GetSoftImage(withAlpha)->pixels, platform::GetSoftImage(src)->pixels);

  // A picture made without alpha copies as opaque.
  const int noAlpha = platform::KitCreateSoftImageNoAlpha(2, 1);
  platform::KitFillSoftImage(noAlpha, 1, 2, 3, 0);
  const int opaque = CloneSoftImageWithAlpha(noAlpha);
  EXPECT_EQ(At(opaque, 1, 0), (Bgra{3, 2, 1, 255}));
  KitDeleteSoftImage(noAlpha);
  KitDeleteSoftImage(opaque);

  // dst, dstX, dstY, srcBottom, srcRight, srcTop, srcLeft, src: the source
  // rectangle (1, 2)-(4, 4) lands at (0, 1).
  const int dst = Image(6, 6, {0, 0, 0, 0});
  // Left 1, top 2, right 4, bottom 4 select columns 1 to 3 and rows 2 to 3, so destination (0, 1)
  // holds source (1, 2).
  CopySoftImageRect(dst, 0, 1, 4, 4, 2, 1, src);
  EXPECT_EQ(At(dst, 0, 1), (Bgra{1, 2, 7, 255}));
  EXPECT_EQ(At(dst, 2, 2), (Bgra{3, 3, 7, 255}));
  EXPECT_EQ(At(dst, 3, 1), (Bgra{0, 0, 0, 0}));  // right edge exclusive
  EXPECT_EQ(At(dst, 0, 3), (Bgra{0, 0, 0, 0}));  // bottom edge exclusive
  // The blit copies opaquely from the source's corner, clipped to 6 x 6, so (5, 5) holds source
  // (2, 1).
  BlitSoftImageAt(dst, 3, 4, src);
  EXPECT_EQ(At(dst, 3, 4), (Bgra{0, 0, 7, 255}));
  EXPECT_EQ(At(dst, 5, 5), (Bgra{2, 1, 7, 255}));

  // Overlapping copy within one image keeps every source row intact.
  const int self = Gradient(4, 4);
  // Rows 0 to 2 move one row down in the same image, with row y reading y - 1; an in-place
  // top-down copy would repeat row 0 instead.
  platform::KitCopySoftImageRect(0, 0, 4, 3, self, 0, 1, self);
  for (int y = 1; y < 4; ++y) EXPECT_EQ(At(self, 2, y), (Bgra{2, y - 1, 7, 255}));

  // dst, x, y, height, width, srcY, srcX, src.
  const int pasted = Image(4, 4, {0, 0, 0, 0});
  // Source (2, 3) and (3, 3) land at (1, 0) and (2, 0), blended opaquely over transparent black,
  // whose alpha 0 stays.
  AlphaPasteSoftImageRect(pasted, 1, 0, 1, 2, 3, 2, src);
  EXPECT_EQ(At(pasted, 1, 0), (Bgra{2 * 255 >> 8, 3 * 255 >> 8, 7 * 255 >> 8, 0}));
  EXPECT_EQ(At(pasted, 2, 0), (Bgra{3 * 255 >> 8, 3 * 255 >> 8, 7 * 255 >> 8, 0}));
  EXPECT_EQ(At(pasted, 3, 0), (Bgra{0, 0, 0, 0}));
  EXPECT_EQ(At(pasted, 1, 1), (Bgra{0, 0, 0, 0}));
  for (int s : {src, plain, withAlpha, dst, self, pasted}) KitDeleteSoftImage(s);
}

TEST(RasterRect, FillsAndOutlines) {
  // Read as ARGB, this word sits in memory as blue 0x30, green 0x20, red 0x10, alpha 0x80.
  const uint32_t colour = 0x80102030u;
  const Bgra c{0x30, 0x20, 0x10, 0x80}, o{0, 0, 0, 0};
  struct Case {
    int x1, y1, x2, y2;
    bool outline;
    std::vector<std::string> rows;  // '#' = colour
  } cases[] = {
      {10, 1, 5, 2, false, {"......", ".....#", "......"}},  // columns 5..9, clipped at 6
      {4, 1, 1, 3, false, {"......", ".###..", ".###..", "......"}},
      {-5, -5, 2, 1, false, {"##....", "......"}},
      {1, 0, 5, 4, true, {".####.", ".#..#.", ".#..#.", ".####.", "......"}},
      {1, 1, 4, 2, true, {"......", ".###..", "......"}},
      {2, 2, 2, 5, true, {"......", "......", "......", "......"}},  // empty: nothing
      {3, 3, 99, 99, true, {"......", "......", "......", "...###", "...#.#", "...###"}},
      {3, 1, 4, 4, true, {"......", "...#..", "...#..", "...#..", "......"}},
  };
  for (const Case& k : cases) {
    const int img = Image(6, 6, o);
    // The arguments are x1, y1, colour, y2, x2. The corners are ordered first, and each span runs
    // from the smaller value up to, but not including, the larger. Drawing is clipped to the
    // image, and an outline cut by the image runs along the image's own edge ({3, 3, 99, 99}). The
    // call returns 1 even when nothing is drawn.
    const int answer = k.outline ? DrawSoftImageRectOutline(img, k.x1, k.y1, colour, k.y2, k.x2)
                                 : FillSoftImageRect(img, k.x1, k.y1, colour, k.y2, k.x2);
    EXPECT_EQ(answer, 1);
    for (std::size_t y = 0; y < k.rows.size(); ++y) {
      for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(At(img, x, static_cast<int>(y)), k.rows[y][x] == '#' ? c : o)
            << k.x1 << "," << k.y1 << "," << k.x2 << "," << k.y2 << " at " << x << "," << y;
      }
    }
    KitDeleteSoftImage(img);
  }
  // Fill 10..5 on a wide image fills columns 5 to 9.
  const int wide = Image(12, 1, o);
  // The swapped span 10..5 covers columns 5 to 9 here, so the single column in the first case came
  // from clipping.
  FillSoftImageRect(wide, 10, 0, colour, 1, 5);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(At(wide, x, 0), x >= 5 && x <= 9 ? c : o) << x;
  KitDeleteSoftImage(wide);
}

}  // namespace
}  // namespace koru::presentation
