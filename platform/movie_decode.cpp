#include "platform/movie_decode.h"

namespace koru::platform {

MovieKind SniffMovie(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return MovieKind::None;
  if (bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S') return MovieKind::Theora;
  // A pack header (program stream) or a sequence header (a plain video stream).
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && (bytes[3] == 0xBA || bytes[3] == 0xB3)) return MovieKind::Mpeg;
  return MovieKind::None;
}

std::unique_ptr<MovieDecoder> OpenMovie(std::vector<uint8_t> bytes) {
  switch (SniffMovie(bytes)) {
    case MovieKind::Theora:
      return OpenTheoraMovie(std::move(bytes));
    case MovieKind::Mpeg:
      return OpenMpegMovie(std::move(bytes));
    default:
      return nullptr;
  }
}

}  // namespace koru::platform
