// Soft images: pictures in memory as 32-bit pixels, bytes blue, green, red,
// alpha, rows top-down and width * 4 bytes apart, read and written directly.
#pragma once

#include <cstdint>
#include <vector>

namespace koru::platform {

// One budget for every picture, whatever its format: sides of at most 65535
// pixels and no more than 256 MiB of pixels (width x height x 4). Every loader
// tests a picture's claimed size against it before allocating anything for it,
// so a small file cannot ask for gigabytes.
inline constexpr int64_t kMaxPictureSide = 65535;
inline constexpr int64_t kPictureByteBudget = int64_t{256} << 20;
constexpr bool PictureFitsBudget(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height * 4 <= kPictureByteBudget;
}
// A picture loaded to be shown is held twice, as its soft image and as the
// graph drawn from it: both together stay within the budget, so such a
// picture has at most half of it (8192 x 4096, say).
constexpr bool ShownPictureFitsBudget(int64_t width, int64_t height) {
  return PictureFitsBudget(width, height) && width * height * 4 * 2 <= kPictureByteBudget;
}

struct SoftImage {
  int width = 0;
  int height = 0;
  bool hasAlpha = true;  // false: made without alpha, the top byte is unused and draws opaque
  std::vector<uint8_t> pixels;
};

// Kit operations on soft images; every one answers -1 (or null) for a bad handle.
int KitCreateSoftImage(int width, int height);
int KitCreateSoftImageNoAlpha(int width, int height);
int KitDeleteSoftImage(int handle);
// Every soft image (the kit ends).
void KitDeleteEverySoftImage();
// Deletes the soft image a handle holds and leaves the handle at -1.
inline void KitReleaseSoftImage(int32_t& handle) {
  KitDeleteSoftImage(handle);
  handle = -1;
}
int KitGetSoftImageSize(int handle, int* width, int* height);
uint8_t* KitGetSoftImagePixels(int handle);
int KitFillSoftImage(int handle, int r, int g, int b, int a);
// Copies the w x h rectangle of `src` at (srcX, srcY) into `dst` at (dstX,
// dstY), clipped to both images (the source and destination may be the same
// image); pixels of a source without alpha become opaque. 0, or -1 for a bad
// handle.
int KitCopySoftImageRect(int srcX, int srcY, int w, int h, int src, int dstX, int dstY, int dst);

// A w x h rectangle at (sx, sy) of one image, placed at (dx, dy) of another.
struct CopyRect {
  int64_t sx, sy, dx, dy, w, h;
};
// Cuts the rectangle to what lies inside both images: a negative source or
// destination corner skips that many columns or rows. False when nothing is left.
bool ClipCopyRect(CopyRect& r, int srcWidth, int srcHeight, int dstWidth, int dstHeight);

// Direct access for the platform's own users (graphs, decoders); null for a bad handle.
SoftImage* GetSoftImage(int handle);
int AdoptSoftImage(SoftImage image);
std::size_t LiveSoftImageCount();
// Deletes every soft image and numbers new ones as a fresh kit does.
void ResetSoftImages();

}  // namespace koru::platform
