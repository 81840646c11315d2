/*
 * Pixel work on soft images addressed by handle, four bytes per pixel with the fourth taken as
 * alpha. The paste, max-alpha merge and grey copy clip their rectangle once into a Walk and then
 * visit each overlapping pixel pair through ForEachPixel. Plain copies are left to the kit's
 * rectangle copy, and the fills sort and clip their corners and then write whole runs. Where a bad
 * handle is detected nothing is drawn, and the int results then differ: 1 from the blend, merge
 * and grey copy, 0 from the fill and outline.
 */
#include "presentation/raster.h"

#include <algorithm>
#include <cstring>

#include "platform/kit_soft_image.h"

namespace koru::presentation {
namespace {

using platform::GetSoftImage;
using platform::SoftImage;

// The rows and columns that a source rectangle placed at (x, y) shares with
// the destination: the source rectangle is first cut to the source image,
// then a negative x or y skips source columns or rows and whatever reaches
// past the destination is left out.
struct Walk {
  uint8_t* d = nullptr;        // first destination pixel
  const uint8_t* s = nullptr;  // first source pixel
  // Row lengths in bytes, each image's width times 4.
  std::size_t dPitch = 0, sPitch = 0;
  int cols = 0, rows = 0;
};

bool ClipWalk(SoftImage& dst, int64_t x, int64_t y, const SoftImage& src, int64_t sx, int64_t sy, int64_t w,
              int64_t h, Walk* walk) {
  platform::CopyRect r{sx, sy, x, y, w, h};
  // When the rectangle shares nothing with both images, the walk is left unset and the caller
  // draws nothing.
  if (!platform::ClipCopyRect(r, src.width, src.height, dst.width, dst.height)) return false;
  walk->dPitch = static_cast<std::size_t>(dst.width) * 4;
  walk->sPitch = static_cast<std::size_t>(src.width) * 4;
  walk->d = dst.pixels.data() + static_cast<std::size_t>(r.dy) * walk->dPitch + static_cast<std::size_t>(r.dx) * 4;
  walk->s = src.pixels.data() + static_cast<std::size_t>(r.sy) * walk->sPitch + static_cast<std::size_t>(r.sx) * 4;
  walk->cols = static_cast<int>(r.w);
  walk->rows = static_cast<int>(r.h);
  return true;
}

// Calls pixel(d, s) for each pixel pair of the clipped walk.
template <typename F>
void ForEachPixel(const Walk& w, F pixel) {
  for (int r = 0; r < w.rows; ++r) {
    uint8_t* d = w.d + r * w.dPitch;
    const uint8_t* s = w.s + r * w.sPitch;
    for (int c = 0; c < w.cols; ++c) pixel(d + c * 4, s + c * 4);
  }
}

// Weights a and 255 - a, then a shift by 8: d 0, s 200, a 128 give (0 + 25600) >> 8 = 100.
inline uint8_t Blend(uint8_t d, uint8_t s, unsigned a) { return static_cast<uint8_t>(((255 - a) * d + s * a) >> 8); }

inline void BlendColour(uint8_t* d, const uint8_t* s) {
  // Destination alpha is left as it was.
  const unsigned a = s[3];
  d[0] = Blend(d[0], s[0], a);
  d[1] = Blend(d[1], s[1], a);
  d[2] = Blend(d[2], s[2], a);
}

// Alpha paste of the source rectangle; false when a handle is bad.
bool Paste(int dst, int64_t x, int64_t y, int src, int64_t sx, int64_t sy, int64_t w, int64_t h) {
  SoftImage* d = GetSoftImage(dst);
  const SoftImage* s = GetSoftImage(src);
  if (!d || !s) return false;
  Walk walk;
  // True even when the rectangle misses the destination entirely.
  if (ClipWalk(*d, x, y, *s, sx, sy, w, h, &walk)) ForEachPixel(walk, BlendColour);
  return true;
}

int Clone(int src, bool alpha) {
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(src, &w, &h) != 0) return -1;
  const int copy = alpha ? platform::KitCreateSoftImage(w, h) : platform::KitCreateSoftImageNoAlpha(w, h);
  // When the new image cannot be made, -1 comes back and nothing is copied.
  if (copy != -1) platform::KitCopySoftImageRect(0, 0, w, h, src, 0, 0, copy);
  return copy;
}

// Sorts the corners and clips them to the image; false when nothing is left.
bool SortAndClip(const SoftImage& img, int& x1, int& y1, int& x2, int& y2) {
  // Corners may come in either order; after the swap, x2 and y2 are exclusive.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, img.width);
  y2 = std::min(y2, img.height);
  return x1 < x2 && y1 < y2;
}

void FillRun(SoftImage& img, int x1, int x2, int y, uint32_t colour) {
  // Colour bytes are written low byte first: 0x80FF0000 gives 00 00 FF 80.
  const uint8_t px[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                         static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24)};
  uint8_t* row = img.pixels.data() + (static_cast<std::size_t>(y) * img.width + x1) * 4;
  for (int x = x1; x < x2; ++x, row += 4) std::memcpy(row, px, 4);
}

}  // namespace

int CloneSoftImage(int src) { return Clone(src, false); }
int CloneSoftImageWithAlpha(int src) { return Clone(src, true); }

void BlitSoftImageAt(int dst, int x, int y, int src) {
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(src, &w, &h) != 0) return;
  platform::KitCopySoftImageRect(0, 0, w, h, src, x, y, dst);
}

void CopySoftImageRect(int dst, int dstX, int dstY, int srcBottom, int srcRight, int srcTop, int srcLeft,
                       int src) {
  // Arguments come as bottom, right, top, left; left 10, right 50, top 0, bottom 30 copies a 40 by
  // 30 block from (10, 0). Empty, inverted or oversized rectangles do nothing.
  const int64_t w = static_cast<int64_t>(srcRight) - srcLeft;
  const int64_t h = static_cast<int64_t>(srcBottom) - srcTop;
  if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return;
  platform::KitCopySoftImageRect(srcLeft, srcTop, static_cast<int>(w), static_cast<int>(h), src, dstX, dstY, dst);
}

void AlphaPasteSoftImage(int dst, int x, int y, int src) {
  const SoftImage* s = GetSoftImage(src);
  if (s) Paste(dst, x, y, src, 0, 0, s->width, s->height);
}

// Height and width come before the source corner, and y before x.
void AlphaPasteSoftImageRect(int dst, int x, int y, int height, int width, int srcY, int srcX, int src) {
  if (height <= 0 || width <= 0) return;
  Paste(dst, x, y, src, srcX, srcY, width, height);
}

int AlphaBlendSoftImage(int dst, int x, int y, int src) {
  const SoftImage* s = GetSoftImage(src);
  if (!s) return 1;
  // 0 also when no pixel overlaps; 1 only for a bad handle.
  return Paste(dst, x, y, src, 0, 0, s->width, s->height) ? 0 : 1;
}

int MergeSoftImageAlphaMax(int dst, int x, int y, int src) {
  SoftImage* d = GetSoftImage(dst);
  const SoftImage* s = GetSoftImage(src);
  if (!d || !s) return 1;
  Walk walk;
  if (ClipWalk(*d, x, y, *s, 0, 0, s->width, s->height, &walk)) {
    ForEachPixel(walk, [](uint8_t* dp, const uint8_t* sp) {
      // Fully transparent source pixels are skipped; the others blend and keep the larger alpha,
      // so 100 under 200 becomes 200.
      if (sp[3] == 0) return;
      BlendColour(dp, sp);
      dp[3] = std::max(dp[3], sp[3]);
    });
  }
  return 0;
}

int GreyCopySoftImage(int dst, int x, int y, int flag, int src) {
  SoftImage* d = GetSoftImage(dst);
  const SoftImage* s = GetSoftImage(src);
  if (!d || !s) return 1;
  Walk walk;
  // Only flag 0 copies; any other flag returns 0 without touching the image. Destination alpha is
  // kept and source alpha ignored.
  if (flag == 0 && ClipWalk(*d, x, y, *s, 0, 0, s->width, s->height, &walk)) {
    ForEachPixel(walk, [](uint8_t* dp, const uint8_t* sp) {
      const auto grey = static_cast<uint8_t>((sp[0] + sp[1] + sp[2]) / 3);
      dp[0] = dp[1] = dp[2] = grey;
    });
  }
  return 0;
}

void BlendSoftImageByMask(int dst, int src, int mask) {
  SoftImage* d = GetSoftImage(dst);
  const SoftImage* s = GetSoftImage(src);
  const SoftImage* m = GetSoftImage(mask);
  if (!d || !s || !m) return;
  // The images share their top-left corner; only the area all three cover is blended.
  const int w = std::min({d->width, s->width, m->width});
  const int h = std::min({d->height, s->height, m->height});
  for (int y = 0; y < h; ++y) {
    uint8_t* dp = d->pixels.data() + static_cast<std::size_t>(y) * d->width * 4;
    const uint8_t* sp = s->pixels.data() + static_cast<std::size_t>(y) * s->width * 4;
    const uint8_t* mp = m->pixels.data() + static_cast<std::size_t>(y) * m->width * 4;
    for (int x = 0; x < w; ++x) {
      // The mask's first byte is the weight, so all four bytes, alpha included, move toward the
      // source by it; 0 skips the pixel.
      const unsigned v = mp[x * 4];
      if (v == 0) continue;
      for (int k = 0; k < 4; ++k) dp[x * 4 + k] = Blend(dp[x * 4 + k], sp[x * 4 + k], v);
    }
  }
}

int FillSoftImageRect(int soft, int x1, int y1, uint32_t colour, int y2, int x2) {
  SoftImage* img = GetSoftImage(soft);
  if (!img) return 0;
  if (SortAndClip(*img, x1, y1, x2, y2)) {
    for (int y = y1; y < y2; ++y) FillRun(*img, x1, x2, y, colour);
  }
  // 1 whenever the handle is valid, even when clipping left nothing.
  return 1;
}

int DrawSoftImageRectOutline(int soft, int x1, int y1, uint32_t colour, int y2, int x2) {
  SoftImage* img = GetSoftImage(soft);
  if (!img) return 0;
  if (SortAndClip(*img, x1, y1, x2, y2)) {
    // A one-pixel border: with a single row the top and bottom runs coincide, and the loop covers
    // only the rows between them.
    FillRun(*img, x1, x2, y1, colour);
    FillRun(*img, x1, x2, y2 - 1, colour);
    for (int y = y1 + 1; y < y2 - 1; ++y) {
      FillRun(*img, x1, x1 + 1, y, colour);
      FillRun(*img, x2 - 1, x2, y, colour);
    }
  }
  return 1;
}

}  // namespace koru::presentation
