// A picture at 24 bits per pixel, as the engine keeps the heart glyph picture:
// bytes blue, green, red, rows top-down, width * 3 bytes apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace koru::platform {

struct Bitmap24 {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// Decodes a Windows bitmap file (any depth SDL reads) into 24 bits per pixel.
// False, leaving `out` untouched, for anything that is not a readable bitmap.
bool DecodeBmp24(const uint8_t* data, std::size_t size, Bitmap24* out);

}  // namespace koru::platform
