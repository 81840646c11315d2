// WADY music: a 48-byte header and one code byte per sample of a 7-bit delta
// code (key bytes from 0x80 set the value, smaller bytes add a scaled step),
// with the decoder values at the loop point kept in the header.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/kit_sound.h"
#include "platform/mixer.h"

namespace koru::sound {

inline constexpr int kWadyHeaderSize = 48;
// The player's work buffers hold four seconds of 44100 Hz stereo.
inline constexpr int kWadyMaxBytesPerSecondOfCode = 88200;

inline constexpr std::array<int16_t, 64> gWadyStepTable = {
    0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  24,  28,  32,  36,  40,  44,  49,  54,  59,  64,  70,  76,
    82,  88,  95,  102, 109, 116, 124, 132, 140, 148, 160, 170, 180, 190, 200, 210, 220, 230, 240, 255, 270, 285,
    300, 320, 340, 360, 380, 400, 425, 450, 475, 500, 525, 550, 580, 610, 650, 700, 750, 800, 900, 1000};

// D: the steps, then 0, then the steps 1-63 negated.
constexpr std::array<int16_t, 128> BuildWadyDeltaTable() {
  std::array<int16_t, 128> d{};
  for (int k = 0; k < 64; ++k) d[k] = gWadyStepTable[k];
  d[64] = 0;
  for (int k = 1; k < 64; ++k) d[64 + k] = static_cast<int16_t>(-gWadyStepTable[k]);
  return d;
}
inline constexpr std::array<int16_t, 128> gWadyDeltaTable = BuildWadyDeltaTable();

struct WadyHeader {
  int scale = 0;
  int channels = 0;
  int rate = 0;
  int32_t dataLength = 0;
  int32_t loopStart = 0;  // byte offset of the loop point in the data
  int16_t loopValues[2] = {0, 0};
  platform::StreamFormat format;  // the playback format stored at offset 32
};

// Reads the 48 header bytes; nullopt when the magic is not "WADY".
std::optional<WadyHeader> ReadWadyHeader(const uint8_t* bytes);
// True when the player can play it: one or two channels, a rate above 0,
// rate x channels at most 88200, a playback format of the same rate and
// channels; and, for a piece that goes back to its loop point (`loops`), a loop
// point inside the data (whole frames). A piece played once never reads it.
bool IsPlayableWadyHeader(const WadyHeader& header, bool loops = true);
void WriteWadyHeader(const WadyHeader& header, uint8_t* bytes);

// Decodes `frames` frames of code bytes into 16-bit samples, carrying the
// decoder values (left, right) across calls. With `silent` every output sample
// is 0 while the values still advance.
void DecodeWadyBlock(const uint8_t* codes, int16_t* pcm, int frames, int scale, int channels, int16_t values[2],
                     bool silent = false);

// Encodes PCM (one or two channels, rate x channels at most 88200) as a WADY
// file with its loop point at `loopStartFrame`; `scale` 0 picks the scale that
// codes the start of the piece best. Empty for PCM the format cannot hold.
std::vector<uint8_t> EncodeWady(const platform::Pcm& pcm, int64_t loopStartFrame, int scale = 0);

}  // namespace koru::sound
