// Soft images: pictures in memory as 32-bit pixels, bytes blue, green, red,
// alpha, rows top-down and width * 4 bytes apart, read and written directly.
#pragma once

#include <cstdint>
#include <vector>

namespace koru::platform {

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
int KitGetSoftImageSize(int handle, int* width, int* height);
uint8_t* KitGetSoftImagePixels(int handle);
int KitFillSoftImage(int handle, int r, int g, int b, int a);

// Direct access for the platform's own users (graphs, decoders); null for a bad handle.
SoftImage* GetSoftImage(int handle);
int AdoptSoftImage(SoftImage image);
std::size_t LiveSoftImageCount();

}  // namespace koru::platform
