/*
 * Sizes what a movie will hold against its byte budget, says in the kit's log what it refuses or
 * cuts, and hands a file's bytes to the decoder its first bytes name. MoviePictureBytes counts the
 * pictures and MoviePicturesFit sets them, with the file, against the budget. A decoder then
 * builds a MovieSoundRoom from what it holds and calls Take as its sound buffer grows. OpenMovie
 * passes the budget on unchanged.
 */
#include "platform/movie_decode.h"

#include <algorithm>
#include <string>

#include "platform/kit_log.h"

namespace koru::platform {

namespace {

// Round the decoder's frames: the borders its motion vectors may reach.
constexpr int64_t kFrameBorder = 64;
// What a decoder holds whatever the size: tables, contexts, buffers of a row.
constexpr int64_t kDecoderFixedBytes = int64_t{1} << 20;

// Rounds up to whole mebibytes: 1 byte reads "1 MiB", 1048577 bytes read "2 MiB".
std::string Mebibytes(int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

}  // namespace

int64_t MoviePictureBytes(int width, int height, int frameWidth, int frameHeight, int decoderBytesPerPixel) {
  const int64_t graph = int64_t{width} * height * 4;
  // For example, 640 x 480 coded at 640 x 480 with 10 bytes a pixel: 1228800 for the graph, 704 *
  // 544 * 10 = 3829760 for the frames, plus 1048576, giving 6107136.
  return graph + (frameWidth + kFrameBorder) * (frameHeight + kFrameBorder) * decoderBytesPerPixel + kDecoderFixedBytes;
}

bool MoviePicturesFit(int64_t fileBytes, int64_t pictureBytes, int width, int height, int64_t budget) {
  // A total exactly at the budget still fits.
  if (fileBytes + pictureBytes <= budget) return true;
  KitWriteLog("movie of " + std::to_string(width) + " x " + std::to_string(height) + " refused: its file and pictures would hold " +
              Mebibytes(fileBytes + pictureBytes) + ", beyond the budget of " + Mebibytes(budget) + "\r\n");
  return false;
}

MovieSoundRoom::MovieSoundRoom(int64_t held, int64_t budget) {
  // Bytes left become 16-bit samples, and a budget already passed leaves none. For example, 4 MiB
  // left gives 2097152 samples, well under the cap.
  const int64_t left = std::max<int64_t>(budget - held, 0) / static_cast<int64_t>(sizeof(int16_t));
  room_ = static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(kMaxMovieSoundSamples)));
}

void MovieSoundRoom::Expect(std::vector<int16_t>& samples, uint64_t announced) const {
  // Reserves only a buffer that has none yet. The announced count comes from the file, so the room
  // caps it.
  if (samples.capacity() == 0) samples.reserve(static_cast<std::size_t>(std::min<uint64_t>(announced, room_)));
}

std::size_t MovieSoundRoom::Take(std::vector<int16_t>& samples, std::size_t more) {
  const std::size_t size = samples.size();
  const std::size_t capacity = samples.capacity();
  std::size_t fit = std::min(more, capacity - size);
  if (fit < more) {
    // A new buffer lives beside the old one until the samples are copied.
    const std::size_t largest = room_ > capacity ? room_ - capacity : 0;
    const std::size_t grown = std::min(std::max(capacity * 2, size + more), largest);
    if (grown > capacity) {
      samples.reserve(grown);
      fit = std::min(more, grown - size);
    }
  }
  // The cut is logged once for each room, however many calls come short.
  if (fit < more && !told_) {
    told_ = true;
    KitWriteLog("movie sound cut after " + std::to_string(size + fit) + " samples: the rest would pass the budget\r\n");
  }
  return fit;
}

MovieKind SniffMovie(std::span<const uint8_t> bytes) {
  // Fewer than four bytes cannot hold either marker.
  if (bytes.size() < 4) return MovieKind::None;
  if (bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S') return MovieKind::Theora;
  // A pack header (program stream) or a sequence header (a plain video stream).
  if (bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && (bytes[3] == 0xBA || bytes[3] == 0xB3)) return MovieKind::Mpeg;
  return MovieKind::None;
}

std::unique_ptr<MovieDecoder> OpenMovie(std::vector<uint8_t> bytes, int64_t budget) {
  switch (SniffMovie(bytes)) {
    case MovieKind::Theora:
      return OpenTheoraMovie(std::move(bytes), budget);
    case MovieKind::Mpeg:
      return OpenMpegMovie(std::move(bytes), budget);
    default:
      return nullptr;
  }
}

}  // namespace koru::platform
