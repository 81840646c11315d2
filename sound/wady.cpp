/*
 * Encodes 16-bit PCM as WADY code bytes, decodes them back, and reads, checks and writes the
 * 48-byte header. Decoding sends each byte through a 256-entry table as value = (value & keep) +
 * add in 16-bit wrap-around, so a key byte replaces the running value and a delta byte adds a
 * scaled step. EncodeWady codes each sample greedily with Coder, whose running value follows the
 * same arithmetic as DecodeWadyBlock. It then decodes its own output up to the loop point to store
 * the decoder values there in the header.
 */
#include "sound/wady.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/little_endian.h"

namespace koru::sound {
namespace {


// The value a key byte sets: its low 7 bits as a signed number times 512.
constexpr int16_t KeyValue(int b) { return static_cast<int16_t>(static_cast<uint16_t>(b * 512)); }

// For each code byte: the mask kept of the previous value (all of it for a
// delta, none for a key) and what is added, both in 16-bit wrap-around.
struct CodeTable {
  uint16_t keep[256];
  uint16_t add[256];
};

// Rebuilt for each scale, and codes 0 and 64 both add 0. At scale 2, code 63 adds 2000 and code
// 127 adds -2000, stored as 63536, which wraps to the same sum.
void BuildCodeTable(int scale, CodeTable& t) {
  for (int b = 0; b < 128; ++b) {
    t.keep[b] = 0xFFFF;
    t.add[b] = static_cast<uint16_t>(scale * gWadyDeltaTable[b]);
  }
  // Examples: 0x80 gives 0, 0xBF gives 63 x 512 = 32256, 0xC0 gives -32768 and 0xFF gives -512.
  for (int b = 128; b < 256; ++b) {
    t.keep[b] = 0;
    t.add[b] = static_cast<uint16_t>(KeyValue(b));
  }
}

// Greedy coder of one channel: the code whose decoded value lies nearest the target.
struct Coder {
  int scale = 1;
  // The 127 distinct deltas in rising order with their codes.
  std::vector<std::pair<int, uint8_t>> deltas;

  explicit Coder(int s) : scale(s) {
    for (int b = 0; b < 128; ++b) {
      if (b == 64) continue;  // the same 0 as code 0
      deltas.emplace_back(gWadyDeltaTable[b] * s, static_cast<uint8_t>(b));
    }
    std::sort(deltas.begin(), deltas.end());
  }

  // Weighs at most three candidates: the smallest delta not below the needed change, the largest
  // delta below it, and the key nearest the target. Each is judged by the value it really decodes
  // to, wrap-around included, so a delta that overflows past 32767 loses on its error. On a tie
  // the earlier candidate wins, and `value` is left where the decoder will be.
  uint8_t Code(int16_t& value, int target) const {
    int bestError = std::numeric_limits<int>::max();
    uint8_t best = 0;
    int16_t bestValue = value;
    auto consider = [&](uint8_t code, int16_t v) {
      const int e = std::abs(target - v);
      if (e < bestError) {
        bestError = e;
        best = code;
        bestValue = v;
      }
    };
    // At scale 1, value 0 and target 20000, no delta reaches 20000. The largest, 1000, leaves an
    // error of 19000, while key 39 gives 19968 with error 32, so 0xA7 is returned.
    const int want = target - value;
    auto it = std::lower_bound(deltas.begin(), deltas.end(), std::make_pair(want, uint8_t{0}));
    if (it != deltas.end()) consider(it->second, static_cast<int16_t>(static_cast<uint16_t>(value + it->first)));
    if (it != deltas.begin()) {
      --it;
      consider(it->second, static_cast<int16_t>(static_cast<uint16_t>(value + it->first)));
    }
    // Rounds to the nearest multiple of 512 with halves away from zero, because the division
    // truncates toward zero: target -300 gives -1 (that is -512), and -200 gives 0.
    const int key = std::clamp((target + (target >= 0 ? 256 : -256)) / 512, -64, 63);
    // `key & 0x7F` stores a negative key in two's complement; -1 becomes 0xFF, which KeyValue
    // turns back into -512.
    consider(static_cast<uint8_t>(0x80 | (key & 0x7F)), static_cast<int16_t>(key * 512));
    value = bestValue;
    return best;
  }
};

// Codes `frames` frames; answers the squared error.
double Encode(const platform::Pcm& pcm, int64_t frames, int scale, uint8_t* out) {
  const Coder coder(scale);
  const int ch = pcm.channels;
  // The running decoded value per channel, starting at 0 like the decoder at the data start; there
  // are only two slots.
  int16_t values[2] = {0, 0};
  double error = 0;
  for (int64_t f = 0; f < frames; ++f) {
    for (int c = 0; c < ch; ++c) {
      const int target = pcm.samples[static_cast<std::size_t>(f * ch + c)];
      const uint8_t code = coder.Code(values[c], target);
      if (out) out[f * ch + c] = code;
      // The error is measured against the decoded value, so the total reflects what playback
      // produces.
      const double d = target - values[c];
      error += d * d;
    }
  }
  return error;
}

}  // namespace

// Reads 48 bytes from `b`. Byte 4 and offsets 16 to 23 are not read. The two format rates are
// clamped so they cannot turn negative in an int.
std::optional<WadyHeader> ReadWadyHeader(const uint8_t* b) {
  if (std::memcmp(b, "WADY", 4) != 0) return std::nullopt;
  WadyHeader h;
  h.scale = b[5];
  h.channels = platform::LoadLe16(b + 6);
  h.rate = static_cast<int32_t>(platform::LoadLe32(b + 8));
  h.dataLength = static_cast<int32_t>(platform::LoadLe32(b + 12));
  h.loopStart = static_cast<int32_t>(platform::LoadLe32(b + 24));
  h.loopValues[0] = static_cast<int16_t>(platform::LoadLe16(b + 28));
  h.loopValues[1] = static_cast<int16_t>(platform::LoadLe16(b + 30));
  h.format.formatTag = platform::LoadLe16(b + 32);
  h.format.channels = platform::LoadLe16(b + 34);
  h.format.samplesPerSecond = static_cast<int>(std::min<uint32_t>(platform::LoadLe32(b + 36), INT32_MAX));
  h.format.avgBytesPerSecond = static_cast<int>(std::min<uint32_t>(platform::LoadLe32(b + 40), INT32_MAX));
  h.format.blockAlign = platform::LoadLe16(b + 44);
  h.format.bitsPerSample = platform::LoadLe16(b + 46);
  return h;
}

bool IsPlayableWadyHeader(const WadyHeader& h, bool loops) {
  if (h.channels != 1 && h.channels != 2) return false;
  // In 64 bits: a rate of 2^30 times two channels wraps negative in 32.
  if (h.rate <= 0 || int64_t{h.rate} * h.channels > kWadyMaxBytesPerSecondOfCode) return false;
  if (h.dataLength < 0) return false;
  // The playback buffer is made from the format block: one that disagrees with
  // the header would play the decoded samples at the wrong speed.
  if (h.format.samplesPerSecond != h.rate || h.format.channels != h.channels) return false;
  if (!loops) return true;
  // Whole frames only: a loop point inside a frame would swap the channels.
  const int32_t dataEnd = h.dataLength / h.channels * h.channels;
  return h.loopStart >= 0 && h.loopStart % h.channels == 0 && h.loopStart < dataEnd;
}

void WriteWadyHeader(const WadyHeader& h, uint8_t* b) {
  std::memset(b, 0, kWadyHeaderSize);
  std::memcpy(b, "WADY", 4);
  b[5] = static_cast<uint8_t>(h.scale);
  platform::StoreLe16(b + 6, static_cast<uint16_t>(h.channels));
  platform::StoreLe32(b + 8, static_cast<uint32_t>(h.rate));
  platform::StoreLe32(b + 12, static_cast<uint32_t>(h.dataLength));
  // Offsets 16 and 20 are ours: the decoded PCM size in bytes, then 0.
  platform::StoreLe32(b + 16, static_cast<uint32_t>(h.dataLength) * 2);
  platform::StoreLe32(b + 24, static_cast<uint32_t>(h.loopStart));
  platform::StoreLe16(b + 28, static_cast<uint16_t>(h.loopValues[0]));
  platform::StoreLe16(b + 30, static_cast<uint16_t>(h.loopValues[1]));
  platform::StoreLe16(b + 32, static_cast<uint16_t>(h.format.formatTag));
  platform::StoreLe16(b + 34, static_cast<uint16_t>(h.format.channels));
  platform::StoreLe32(b + 36, static_cast<uint32_t>(h.format.samplesPerSecond));
  platform::StoreLe32(b + 40, static_cast<uint32_t>(h.format.avgBytesPerSecond));
  platform::StoreLe16(b + 44, static_cast<uint16_t>(h.format.blockAlign));
  platform::StoreLe16(b + 46, static_cast<uint16_t>(h.format.bitsPerSample));
}

// With two channels the codes and samples are interleaved left, right. Any other count is decoded
// as mono through values[0] only. The uint16 arithmetic wraps: 32000 plus a step of 1000 gives
// -32536.
void DecodeWadyBlock(const uint8_t* codes, int16_t* pcm, int frames, int scale, int channels, int16_t values[2],
                     bool silent) {
  if (frames <= 0) return;
  CodeTable t;
  BuildCodeTable(scale, t);
  if (channels == 2) {
    uint16_t l = static_cast<uint16_t>(values[0]), r = static_cast<uint16_t>(values[1]);
    for (int i = 0; i < frames; ++i) {
      const uint8_t bl = codes[2 * i], br = codes[2 * i + 1];
      l = static_cast<uint16_t>((l & t.keep[bl]) + t.add[bl]);
      r = static_cast<uint16_t>((r & t.keep[br]) + t.add[br]);
      pcm[2 * i] = silent ? 0 : static_cast<int16_t>(l);
      pcm[2 * i + 1] = silent ? 0 : static_cast<int16_t>(r);
    }
    values[0] = static_cast<int16_t>(l);
    values[1] = static_cast<int16_t>(r);
    return;
  }
  uint16_t v = static_cast<uint16_t>(values[0]);
  for (int i = 0; i < frames; ++i) {
    const uint8_t b = codes[i];
    v = static_cast<uint16_t>((v & t.keep[b]) + t.add[b]);
    pcm[i] = silent ? 0 : static_cast<int16_t>(v);
  }
  values[0] = static_cast<int16_t>(v);
}

std::vector<uint8_t> EncodeWady(const platform::Pcm& pcm, int64_t loopStartFrame, int scale) {
  const int ch = pcm.channels;
  const int64_t frames = pcm.Frames();
  // These checks mirror IsPlayableWadyHeader, so any file written here passes it.
  if (ch < 1 || ch > 2 || pcm.rate <= 0 || int64_t{pcm.rate} * ch > kWadyMaxBytesPerSecondOfCode) return {};
  if (frames <= 0 || frames * ch > INT32_MAX || loopStartFrame < 0 || loopStartFrame >= frames) return {};
  if (scale < 0 || scale > 255) return {};
  // Each scale codes at most the first two seconds with no output, and the lowest squared error
  // wins. -1 marks that no scale has been tried yet. On a tie the smaller scale stays, because
  // only a strictly lower error replaces it.
  if (scale == 0) {
    const int64_t probe = std::min<int64_t>(frames, 2 * static_cast<int64_t>(pcm.rate));
    double bestError = -1;
    for (const int s : {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64}) {
      const double e = Encode(pcm, probe, s, nullptr);
      if (bestError < 0 || e < bestError) {
        bestError = e;
        scale = s;
      }
    }
  }
  std::vector<uint8_t> out(kWadyHeaderSize + static_cast<std::size_t>(frames * ch));
  uint8_t* data = out.data() + kWadyHeaderSize;
  Encode(pcm, frames, scale, data);

  WadyHeader h;
  h.scale = scale;
  h.channels = ch;
  h.rate = pcm.rate;
  h.dataLength = static_cast<int32_t>(frames * ch);
  h.loopStart = static_cast<int32_t>(loopStartFrame * ch);
  // The decoder values at the loop point: decode up to it.
  std::vector<int16_t> scratch(static_cast<std::size_t>(loopStartFrame * ch) + 1);
  int16_t values[2] = {0, 0};
  DecodeWadyBlock(data, scratch.data(), static_cast<int>(loopStartFrame), scale, ch, values);
  h.loopValues[0] = values[0];
  h.loopValues[1] = ch == 2 ? values[1] : 0;
  // 16-bit PCM at the piece's own rate and channels, so the header's format check holds; 22050 Hz
  // stereo gives 88200 bytes per second and a block align of 4.
  h.format = platform::StreamFormat{1, ch, pcm.rate, pcm.rate * ch * 2, ch * 2, 16};
  WriteWadyHeader(h, out.data());
  return out;
}

}  // namespace koru::sound
