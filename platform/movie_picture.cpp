/*
 * Turns decoded movie pictures into 0xFFRRGGBB words in two ways: ConvertYcbcr works on planar
 * Y'CbCr with integer arithmetic, and YuvConverter hands any FFmpeg pixel format to libswscale.
 * The converter loads the libraries on first use and keeps one scaling context across calls.
 */
#include "platform/movie_picture.h"

#include <algorithm>

#include "platform/ffmpeg_library.h"

namespace koru::platform {

namespace {

inline uint32_t Clamp255(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

}  // namespace

void ConvertYcbcr(const YcbcrPlanes& planes, int x, int y, int width, int height, uint32_t* out) {
  for (int row = 0; row < height; ++row) {
    const int ly = y + row;
    // Each output row reads the chroma row that its luma row shifts onto; with yShift 1, luma rows
    // 4 and 5 both read chroma row 2.
    const int cy = ly >> planes.yShift;
    const uint8_t* luma = planes.data[0] + static_cast<std::ptrdiff_t>(ly) * planes.strides[0];
    const uint8_t* cb = planes.data[1] + static_cast<std::ptrdiff_t>(cy) * planes.strides[1];
    const uint8_t* cr = planes.data[2] + static_cast<std::ptrdiff_t>(cy) * planes.strides[2];
    uint32_t* target = out + static_cast<std::ptrdiff_t>(row) * width;
    for (int column = 0; column < width; ++column) {
      const int lx = x + column;
      const int cx = lx >> planes.xShift;
      // BT.601 from the studio range, in 8.8 fixed point.
      const int c = 298 * (luma[lx] - 16);
      const int d = cb[cx] - 128;
      const int e = cr[cx] - 128;
      // The + 128 rounds to nearest before the shift. For example, Y' 235 with Cb = Cr = 128 gives
      // c = 65262, and (65262 + 128) >> 8 = 255 in every channel, while Y' 16 gives 0; values
      // outside that range are clamped.
      const uint32_t r = Clamp255((c + 409 * e + 128) >> 8);
      const uint32_t g = Clamp255((c - 100 * d - 208 * e + 128) >> 8);
      const uint32_t b = Clamp255((c + 516 * d + 128) >> 8);
      // Alpha is always set to opaque.
      target[column] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
}

YuvConverter::~YuvConverter() {
  if (context_ != nullptr) av_->sws_freeContext(context_);
}

bool YuvConverter::Convert(const uint8_t* const planes[], const int strides[], int width, int height, int format,
                           uint32_t* out) {
  // av_ is kept once loaded, and the destructor frees context_ through it.
  if (av_ == nullptr) av_ = LoadFfmpeg();
  const auto source = static_cast<AVPixelFormat>(format);
  if (av_ == nullptr || width <= 0 || height <= 0 || av_->sws_isSupportedInput(source) <= 0) return false;
  // A cached context is reused when the size and format match and is replaced otherwise, so one
  // converter follows frames whose format changes.
  context_ = av_->sws_getCachedContext(context_, width, height, source, width, height, AV_PIX_FMT_BGRA,
                                       SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (context_ == nullptr) return false;
  uint8_t* target[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
  // One packed plane with width * 4 bytes per row; success requires all height rows to be written.
  const int targetStrides[4] = {width * 4, 0, 0, 0};
  return av_->sws_scale(context_, planes, strides, 0, height, target, targetStrides) == height;
}

}  // namespace koru::platform
