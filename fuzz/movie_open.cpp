// Movie files from the archives: the sniffing, the Ogg demuxer with the Theora
// and Vorbis decoders, and the MPEG path through FFmpeg, opened and played
// forward to a few times.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoder = koru::platform::OpenMovie(std::vector<uint8_t>(data, data + size));
  if (!decoder) return 0;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(decoder->Width()) * decoder->Height());
  for (int64_t ms : {0, 40, 41, 500, 3000}) {
    decoder->ShowFrameAt(ms, pixels.data());
    if (decoder->EndedAt(ms)) break;
  }
  return 0;
}
