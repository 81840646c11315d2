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

#include "platform/kit_soft_image.h"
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

// What one movie may make the engine hold, all told: its file's bytes, the
// decoder's frames and the graph that shows them, and its decoded sound track.
// It is the one budget of every input. A movie whose pictures would pass it is
// refused; its sound track is cut where it would pass it; the kit's log says
// which.
inline constexpr int64_t kMovieByteBudget = kPictureByteBudget;

// The bytes the pictures of a movie hold while it plays: the graph of width x
// height that shows them, and the decoder's frames, coded at frameWidth x
// frameHeight, at `decoderBytesPerPixel` (all its frames and tables together).
int64_t MoviePictureBytes(int width, int height, int frameWidth, int frameHeight, int decoderBytesPerPixel);
// True when a movie's file and pictures fit `budget`; when they do not, the
// kit's log says so.
bool MoviePicturesFit(int64_t fileBytes, int64_t pictureBytes, int width, int height, int64_t budget);

// The room a movie's sound track has in samples: what the budget leaves
// beside what the movie holds already, and never more than
// kMaxMovieSoundSamples.
class MovieSoundRoom {
 public:
  MovieSoundRoom(int64_t held, int64_t budget);
  // Sizes the track's buffer for the samples the file announces, within the room.
  void Expect(std::vector<int16_t>& samples, uint64_t announced) const;
  // Makes room for `more` samples after those in `samples` and answers how
  // many of them fit. The buffer grows by doubling, yet never holds more than
  // the room, the buffer it replaces counted while it is copied; the first
  // sample that does not fit is said in the kit's log.
  std::size_t Take(std::vector<int16_t>& samples, std::size_t more);

 private:
  std::size_t room_ = 0;
  bool told_ = false;
};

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
  // What the movie holds while it plays (within the budget it was opened with).
  int64_t HeldBytes() const {
    return heldBytes_ + static_cast<int64_t>(sound_.samples.capacity() * sizeof(int16_t));
  }

 protected:
  int width_ = 0;
  int height_ = 0;
  int64_t heldBytes_ = 0;  // the file's bytes and the pictures
  Pcm sound_;
};

// A decoder of the movie in `bytes`, or null when they hold no movie that can
// be played (no video stream, a codec other than the kind's, sizes beyond
// kMaxMovieSide, broken headers, pictures beyond the budget).
std::unique_ptr<MovieDecoder> OpenMovie(std::vector<uint8_t> bytes, int64_t budget = kMovieByteBudget);
std::unique_ptr<MovieDecoder> OpenTheoraMovie(std::vector<uint8_t> bytes, int64_t budget);
std::unique_ptr<MovieDecoder> OpenMpegMovie(std::vector<uint8_t> bytes, int64_t budget);

// The bound on a movie's decoded sound: ten minutes of stereo at 48 kHz.
inline constexpr std::size_t kMaxMovieSoundSamples = std::size_t{48000} * 2 * 600;

}  // namespace koru::platform
