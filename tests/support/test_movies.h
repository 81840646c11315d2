// Small movies the tests make for themselves: frame n is one flat colour of a
// fixed table, so a test tells the frame shown by the colour of its pixels.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/movie_encode.h"
#include "tests/sound/sound_test_support.h"

namespace koru::test {

enum class TestMovieKind { Theora, Mpeg };

inline constexpr uint32_t kTestMovieColours[] = {0xE02020, 0x20C020, 0x2040E0, 0xE0E020, 0x20E0E0,
                                                 0xE020E0, 0xF0F0F0, 0x808080, 0xF08020, 0x102010};
inline constexpr int kTestMovieColourCount = static_cast<int>(sizeof kTestMovieColours / sizeof kTestMovieColours[0]);

// `frames` frames of 32 x 32 at `fps`, with a tone for the movie's length when `sound` is set.
inline std::vector<uint8_t> MakeTestMovie(TestMovieKind kind, int frames = 10, int fps = 25, bool sound = true) {
  platform::MovieSource source;
  source.width = 32;
  source.height = 32;
  source.fps = fps;
  source.frames = frames;
  source.draw = [](int n, uint32_t* pixels) {
    std::fill(pixels, pixels + 32 * 32, 0xFF000000u | kTestMovieColours[n % kTestMovieColourCount]);
  };
  if (sound) source.sound = MakeTone(22050, 1, static_cast<double>(frames) / fps);
  return kind == TestMovieKind::Theora ? platform::EncodeTheoraMovie(source) : platform::EncodeMpegMovie(source);
}

// Fields of the Theora identification header, as byte offsets from its first
// byte (0x80): frame size in macroblocks (16 bits each), picture size (24 bits
// each), frame rate numerator and denominator (32 bits each), and the byte
// whose bits 3-4 hold the pixel format (0 4:2:0, 2 4:2:2, 3 4:4:4).
inline constexpr std::size_t kTheoraMacroblocksAt = 10;
inline constexpr std::size_t kTheoraPictureAt = 14;
inline constexpr std::size_t kTheoraRateAt = 22;
inline constexpr std::size_t kTheoraFormatByte = 41;

// Where the movie's Theora identification header starts, or the movie's size.
inline std::size_t TheoraHeaderAt(const std::vector<uint8_t>& movie) {
  static constexpr uint8_t kMark[] = {0x80, 't', 'h', 'e', 'o', 'r', 'a'};
  return static_cast<std::size_t>(std::search(movie.begin(), movie.end(), std::begin(kMark), std::end(kMark)) - movie.begin());
}

// Writes `value` as `size` big-endian bytes at `offset` of the movie's Theora
// identification header, and seals the pages again: a small file that claims
// what its frames do not hold.
inline void ClaimInTheoraHeader(std::vector<uint8_t>& movie, std::size_t offset, uint64_t value, int size) {
  const std::size_t header = TheoraHeaderAt(movie);
  if (header + offset + static_cast<std::size_t>(size) > movie.size()) return;
  for (int i = 0; i < size; ++i) {
    movie[header + offset + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
  }
  platform::SealOggPages(movie);
}

// A Theora movie that claims frames of width x height in pixel format
// `format` (the frames it holds stay as they were).
inline void ClaimTheoraSize(std::vector<uint8_t>& movie, int width, int height, int format = 0) {
  ClaimInTheoraHeader(movie, kTheoraMacroblocksAt, static_cast<uint64_t>((width + 15) / 16), 2);
  ClaimInTheoraHeader(movie, kTheoraMacroblocksAt + 2, static_cast<uint64_t>((height + 15) / 16), 2);
  ClaimInTheoraHeader(movie, kTheoraPictureAt, static_cast<uint64_t>(width), 3);
  ClaimInTheoraHeader(movie, kTheoraPictureAt + 3, static_cast<uint64_t>(height), 3);
  const std::size_t bits = TheoraHeaderAt(movie) + kTheoraFormatByte;
  if (bits >= movie.size()) return;
  ClaimInTheoraHeader(movie, kTheoraFormatByte, static_cast<uint8_t>((movie[bits] & ~0x18) | (format << 3)), 1);
}

// True when the pixel is within `tolerance` of the colour in every channel (the codecs are lossy).
inline bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance = 28) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace koru::test
