#include "platform/movie_picture.h"

#include "platform/ffmpeg_library.h"

namespace koru::platform {

YuvConverter::~YuvConverter() {
  if (context_ != nullptr) LoadFfmpeg()->sws_freeContext(context_);
}

bool YuvConverter::Convert(const uint8_t* const planes[], const int strides[], int width, int height, int format,
                           uint32_t* out) {
  const Ffmpeg* av = LoadFfmpeg();
  const auto source = static_cast<AVPixelFormat>(format);
  if (av == nullptr || width <= 0 || height <= 0 || av->sws_isSupportedInput(source) <= 0) return false;
  context_ = av->sws_getCachedContext(context_, width, height, source, width, height, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (context_ == nullptr) return false;
  uint8_t* target[4] = {reinterpret_cast<uint8_t*>(out), nullptr, nullptr, nullptr};
  const int targetStrides[4] = {width * 4, 0, 0, 0};
  return av->sws_scale(context_, planes, strides, 0, height, target, targetStrides) == height;
}

}  // namespace koru::platform
