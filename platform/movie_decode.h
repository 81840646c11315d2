// Movie files decoded for the kit's movie graphs: Theora video in Ogg (with its
// Vorbis sound) through libtheora and libvorbis, and MPEG program and video
// streams through FFmpeg. A decoder runs forward only, from the file's bytes
// in memory, on the caller's thread; the caller's clock says which frame is
// due, so the same clock always shows the same frames.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/mixer.h"

namespace koru::platform {

enum class MovieKind { None, Theora, Mpeg };

// The movie kind the first bytes announce: an Ogg page, or an MPEG pack or
// sequence header. Anything else is no movie.
MovieKind SniffMovie(std::span<const uint8_t> bytes);

// The largest frame side a movie may have.
inline constexpr int kMaxMovieSide = 4096;

// How long one frame lasts is kept to 1 ms to 10 s, whatever rate the file
// claims: a frame every 136 years would hold the script for ever.
inline constexpr int64_t kMinMovieFrameMs = 1;
inline constexpr int64_t kMaxMovieFrameMs = 10000;

class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Decodes forward to the frame due `ms` milliseconds into the movie and
  // writes it into `pixels` (Width() x Height() words, 0xFFRRGGBB) when it is
  // not the one written last. A time before the last one shows nothing new.
  virtual void ShowFrameAt(int64_t ms, uint32_t* pixels) = 0;
  // True once `ms` lies past the last frame's end.
  virtual bool EndedAt(int64_t ms) const = 0;
  // The whole sound track decoded at open (no samples when the movie has none).
  Pcm& Sound() { return sound_; }

 protected:
  int width_ = 0;
  int height_ = 0;
  Pcm sound_;
};

// A decoder of the movie in `bytes`, or null when they hold no movie that can
// be played (no video stream, a codec other than the kind's, sizes beyond
// kMaxMovieSide, broken headers).
std::unique_ptr<MovieDecoder> OpenMovie(std::vector<uint8_t> bytes);
std::unique_ptr<MovieDecoder> OpenTheoraMovie(std::vector<uint8_t> bytes);
std::unique_ptr<MovieDecoder> OpenMpegMovie(std::vector<uint8_t> bytes);

// The bound on a movie's decoded sound: ten minutes of stereo at 48 kHz.
inline constexpr std::size_t kMaxMovieSoundSamples = std::size_t{48000} * 2 * 600;

}  // namespace koru::platform
