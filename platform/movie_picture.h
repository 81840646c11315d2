// Movie pictures to the kit's pixels. Theora's Y'CbCr planes are converted by
// the engine itself, so a Theora movie needs nothing of FFmpeg; the frames
// FFmpeg decodes, in whatever format they come, go through libswscale. Both
// are bit-exact, so a frame looks the same on every machine.
#pragma once

#include <cstdint>

struct SwsContext;

namespace koru::platform {

struct Ffmpeg;

// A planar Y'CbCr picture: full-range planes are not meant, but the studio
// range (Y' 16-235, Cb and Cr 16-240) with the BT.601 matrix Theora defines.
// Chroma planes are sub-sampled by 2 across when `xShift` is 1 and down when
// `yShift` is 1.
struct YcbcrPlanes {
  const uint8_t* data[3] = {};
  int strides[3] = {};  // bytes from one row to the next (negative for rows stored bottom-up)
  int xShift = 1;
  int yShift = 1;
};

// Converts the width x height picture whose top left lies at (x, y) of the
// planes into 0xFFRRGGBB words, rows top-down. A chroma sample covers the
// pixels whose luma position shifts onto it.
void ConvertYcbcr(const YcbcrPlanes& planes, int x, int y, int width, int height, uint32_t* out);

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
  const Ffmpeg* av_ = nullptr;  // the libraries the context came from
  SwsContext* context_ = nullptr;
};

}  // namespace koru::platform
