// Movie pictures to the kit's pixels: planar YUV frames converted by
// libswscale, bit-exactly, so a frame looks the same on every machine.
#pragma once

#include <cstdint>

struct SwsContext;

namespace koru::platform {

class YuvConverter {
 public:
  YuvConverter() = default;
  ~YuvConverter();
  YuvConverter(const YuvConverter&) = delete;
  YuvConverter& operator=(const YuvConverter&) = delete;

  // Converts a width x height picture of FFmpeg pixel format `format` (its
  // planes and their strides) into 0xFFRRGGBB words, rows top-down. False
  // when the format cannot be converted (the words are left as they were).
  bool Convert(const uint8_t* const planes[], const int strides[], int width, int height, int format, uint32_t* out);

 private:
  SwsContext* context_ = nullptr;
};

}  // namespace koru::platform
