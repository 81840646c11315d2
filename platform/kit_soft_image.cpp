/*
 * Holds every soft image in one handle table, made on first use, and works on their pixels in
 * place. Creation and adoption test the size against the picture budget before anything enters the
 * table. The rectangle copy clips through ClipCopyRect, then moves whole rows with memmove, so
 * source and destination may be the same image.
 */
#include "platform/kit_soft_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/handles.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

HandleTable<SoftImage>& Table() {
  static HandleTable<SoftImage> table;
  return table;
}
KORU_KIT_STATE(KitSoftImages, Table());

// Sizes of zero or less fail the budget test, so KitCreateSoftImage(0, 5) answers -1. Pixels start
// zeroed, which is transparent black where alpha counts.
int Create(int width, int height, bool alpha) {
  if (!PictureFitsBudget(width, height)) return -1;
  auto image = std::make_unique<SoftImage>();
  image->width = width;
  image->height = height;
  image->hasAlpha = alpha;
  image->pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
  return Table().Add(std::move(image));
}

}  // namespace

int KitCreateSoftImage(int width, int height) { return Create(width, height, true); }
int KitCreateSoftImageNoAlpha(int width, int height) { return Create(width, height, false); }
int KitDeleteSoftImage(int handle) { return Table().Remove(handle); }
void KitDeleteEverySoftImage() { Table().Clear(); }

int KitGetSoftImageSize(int handle, int* width, int* height) {
  const SoftImage* s = Table().Get(handle);
  if (!s) return -1;
  if (width) *width = s->width;
  if (height) *height = s->height;
  return 0;
}

uint8_t* KitGetSoftImagePixels(int handle) {
  SoftImage* s = Table().Get(handle);
  return s ? s->pixels.data() : nullptr;
}

// Each value keeps only its low byte (256 fills as 0), and the alpha byte is written even in an
// image without alpha.
int KitFillSoftImage(int handle, int r, int g, int b, int a) {
  SoftImage* s = Table().Get(handle);
  if (!s) return -1;
  const uint8_t px[4] = {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r),
                         static_cast<uint8_t>(a)};
  uint8_t* p = s->pixels.data();
  const std::size_t n = s->pixels.size() / 4;
  for (std::size_t i = 0; i < n; ++i) std::memcpy(p + i * 4, px, 4);
  return 0;
}

// Source corners are cut first, then destination corners, then the size is kept to what remains
// inside both images. For example, sx = -3, dx = 10, w = 20 becomes sx = 0, dx = 13, w = 17, and a
// destination 20 wide then cuts w to 7. The 64-bit fields keep these sums of int values from
// overflowing.
bool ClipCopyRect(CopyRect& r, int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
  auto cut = [](int64_t& a, int64_t& b, int64_t& n) {
    if (a < 0) {
      n += a;
      b -= a;
      a = 0;
    }
  };
  cut(r.sx, r.dx, r.w);
  cut(r.sy, r.dy, r.h);
  cut(r.dx, r.sx, r.w);
  cut(r.dy, r.sy, r.h);
  r.w = std::min({r.w, srcWidth - r.sx, dstWidth - r.dx});
  r.h = std::min({r.h, srcHeight - r.sy, dstHeight - r.dy});
  return r.w > 0 && r.h > 0;
}

int KitCopySoftImageRect(int srcX, int srcY, int w, int h, int src, int dstX, int dstY, int dst) {
  const SoftImage* s = Table().Get(src);
  SoftImage* d = Table().Get(dst);
  if (!s || !d) return -1;
  CopyRect c{srcX, srcY, dstX, dstY, w, h};
  if (!ClipCopyRect(c, s->width, s->height, d->width, d->height)) return 0;
  const int64_t sx = c.sx, sy = c.sy, dx = c.dx, dy = c.dy, cw = c.w, ch = c.h;
  const std::size_t rowBytes = static_cast<std::size_t>(cw) * 4;
  auto row = [](const SoftImage* img, int64_t x, int64_t y) {
    return (static_cast<std::size_t>(y) * img->width + static_cast<std::size_t>(x)) * 4;
  };
  // Rows overlapping within one image are copied bottom-up when moving down,
  // so no row is read after it was written.
  const bool bottomUp = s == d && dy > sy;
  for (int64_t i = 0; i < ch; ++i) {
    const int64_t r = bottomUp ? ch - 1 - i : i;
    uint8_t* to = d->pixels.data() + row(d, dx, dy + r);
    std::memmove(to, s->pixels.data() + row(s, sx, sy + r), rowBytes);
    // Applied after each row lands, so the copied alpha bytes of a source without alpha never
    // remain in the destination.
    if (!s->hasAlpha) {
      for (int64_t x = 0; x < cw; ++x) to[x * 4 + 3] = 0xFF;
    }
  }
  return 0;
}

SoftImage* GetSoftImage(int handle) { return Table().Get(handle); }

// The image comes by value. It is refused, dropped and answered with -1 when its size is over the
// budget or its pixel bytes differ from width x height x 4.
int AdoptSoftImage(SoftImage image) {
  if (!PictureFitsBudget(image.width, image.height) ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return -1;
  }
  return Table().Add(std::make_unique<SoftImage>(std::move(image)));
}

void ResetSoftImages() { Table().Reset(); }

std::size_t LiveSoftImageCount() { return Table().Count(); }

}  // namespace koru::platform
