// Movie files from the archives: the sniffing, the Ogg demuxer with the Theora
// and Vorbis decoders, and the MPEG path through FFmpeg, opened and played
// forward to a few times. The checksums of the Ogg pages are set again after
// the mutation, or nearly every mutated page would stop at its checksum and
// the decoders behind it would see only the seeds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie_decode.h"
#include "platform/movie_encode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  koru::platform::SealOggPages(bytes);
  auto decoder = koru::platform::OpenMovie(std::move(bytes));
  if (!decoder) return 0;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(decoder->Width()) * decoder->Height());
  for (int64_t ms : {0, 40, 41, 500, 3000}) {
    decoder->ShowFrameAt(ms, pixels.data());
    if (decoder->EndedAt(ms)) break;
  }
  return 0;
}
