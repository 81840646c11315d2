// Small movies the tests make for themselves: frame n is one flat colour of a
// fixed table, so a test tells the frame shown by the colour of its pixels.
#pragma once

#include <cstdint>
#include <cstdlib>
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

// True when the pixel is within `tolerance` of the colour in every channel (the codecs are lossy).
inline bool NearColour(uint32_t pixel, uint32_t rgb, int tolerance = 28) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

}  // namespace koru::test
