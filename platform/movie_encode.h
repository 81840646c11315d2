// Movies of our own made from drawn frames: the sample game's clips and the
// tests' small movies. Theora with Vorbis sound in Ogg through libtheora and
// libvorbis, MPEG-1 with MP2 sound in an MPEG program stream through FFmpeg.
// The same frames and sound always give the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mixer.h"

namespace koru::platform {

struct MovieSource {
  int width = 0;   // even
  int height = 0;  // even
  int fps = 25;    // whole frames per second (MPEG-1 takes 24, 25 or 30)
  int frames = 0;
  // Draws frame `n` into `pixels` (width x height words, 0xAARRGGBB, alpha unused).
  std::function<void(int n, uint32_t* pixels)> draw;
  // The sound track, 16-bit, mono or stereo; no samples: a movie without sound.
  Pcm sound;
};

// The movie file's bytes; empty when the encoder refuses the source.
std::vector<uint8_t> EncodeTheoraMovie(const MovieSource& source);
std::vector<uint8_t> EncodeMpegMovie(const MovieSource& source);

// Sets the checksum of every whole Ogg page in `bytes`, so that a file changed
// after it was made (a test's claim written into a header, a fuzzer's
// mutation) still reaches the decoders behind the page check.
void SealOggPages(std::vector<uint8_t>& bytes);

}  // namespace koru::platform
