/*
 * Tests the WADY codec: how DecodeWadyBlock turns key bytes and scaled delta codes into 16-bit
 * samples, how stereo interleaves and a silent decode still tracks state, how a header survives
 * WriteWadyHeader and ReadWadyHeader and which headers IsPlayableWadyHeader accepts, and how
 * closely EncodeWady codes a tone. The per-channel values array is the decoder's carried state: it
 * goes in as the start value and comes out as the last sample.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "sound/sound_test_support.h"
#include "sound/wady.h"

namespace koru::sound {
namespace {

// Decodes a run of mono codes from `start` and returns the final sample. It also checks that the
// carried value equals that sample, which keeps block after block seamless.
int16_t DecodeOne(std::vector<uint8_t> codes, int scale = 1, int16_t start = 0) {
  std::vector<int16_t> out(codes.size());
  int16_t values[2] = {start, 0};
  DecodeWadyBlock(codes.data(), out.data(), static_cast<int>(codes.size()), scale, 1, values);
  EXPECT_EQ(values[0], out.back());
  return out.back();
}

TEST(WadyDecoder, KeyBytesAndDeltas) {
  const struct {
    std::vector<uint8_t> codes;
    int scale;
    int16_t start;
    int16_t value;
  } cases[] = {
      {{0x80}, 1, 1234, 0},
      {{0xBF}, 1, 0, 32256},
      {{0xC0}, 1, 0, -32768},
      {{0xFF}, 1, 77, -512},
      {{0x81}, 9, -5, 512},
      {{0x3F}, 1, 0, 1000},       // D[63] = 1000
      {{0x7F}, 1, 0, -1000},      // D[127] = -1000
      {{0x40}, 3, 4321, 4321},    // D[64] = 0 repeats the value
      {{0x07, 0x47}, 2, 0, 0},    // +15*2 then -15*2
      {{0x01, 0x01, 0x01}, 5, 0, 30},
      {{0x3F}, 4, 32000, static_cast<int16_t>(32000 + 4000 - 65536)},  // wraps, never clamps
      {{0x7F}, 1, -32000, static_cast<int16_t>(-33000 + 65536)},
      {{0x3F, 0x3F, 0xBF}, 200, 0, 32256},                           // a key resets whatever came before
  };
  // The key-byte cases fit (code & 0x7F) * 512 read as int16, whatever the scale or start value.
  // 0xC0 gives 64 * 512 = 32768, which wraps to -32768, and 0xFF gives 127 * 512 = 65024, which
  // wraps to -512.
  for (const auto& c : cases) EXPECT_EQ(DecodeOne(c.codes, c.scale, c.start), c.value) << int(c.codes[0]);
}

TEST(WadyDecoder, StereoInterleavesAndSilenceKeepsTheValues) {
  // Codes alternate left and right per frame: two keys, then a delta pair, then two repeats
  // (0x40).
  const uint8_t codes[] = {0x81, 0xC1, 0x01, 0x41, 0x40, 0x40};
  int16_t pcm[6];
  int16_t values[2] = {0, 0};
  DecodeWadyBlock(codes, pcm, 3, 10, 2, values);
  // Left keys to 512 and right keys to 65 * 512, which wraps to -32256. The next frame moves them
  // by +20 and -20, and the repeats hold those values.
  const int16_t expect[] = {512, -32256, 532, -32276, 532, -32276};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(pcm[i], expect[i]) << i;
  int16_t silent[6];
  int16_t quiet[2] = {0, 0};
  // The silent decode writes zeros but advances the channel values exactly as the normal decode
  // does, so decoding that follows continues from the same state.
  DecodeWadyBlock(codes, silent, 3, 10, 2, quiet, true);
  for (int16_t s : silent) EXPECT_EQ(s, 0);
  EXPECT_EQ(quiet[0], values[0]);
  EXPECT_EQ(quiet[1], values[1]);
}

// A stereo 22050 Hz header with five seconds of data and the loop one second in. Lengths count
// samples (22050 * 2 per second), and the format agrees with it: 4-byte frames at 88200 bytes per
// second.
WadyHeader GoodHeader() {
  WadyHeader h;
  h.scale = 4;
  h.channels = 2;
  h.rate = 22050;
  h.dataLength = 22050 * 2 * 5;
  h.loopStart = 22050 * 2;
  h.format = platform::StreamFormat{1, 2, 22050, 88200, 4, 16};
  return h;
}

TEST(WadyHeader, ChecksWhatThePlayerSizesItsBuffersBy) {
  uint8_t raw[kWadyHeaderSize];
  WriteWadyHeader(GoodHeader(), raw);
  const auto back = ReadWadyHeader(raw);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->rate, 22050);
  EXPECT_EQ(back->dataLength, 22050 * 10);
  EXPECT_EQ(back->format.avgBytesPerSecond, 88200);
  EXPECT_TRUE(IsPlayableWadyHeader(*back));
  // A changed first byte breaks the magic, so reading yields nothing.
  raw[0] = 'X';
  EXPECT_FALSE(ReadWadyHeader(raw));

  const struct {
    const char* what;
    void (*change)(WadyHeader&);
    bool playable;
  } cases[] = {
      {"three channels", [](WadyHeader& h) { h.channels = 3; }, false},
      {"no channels", [](WadyHeader& h) { h.channels = 0; }, false},
      {"rate 0", [](WadyHeader& h) { h.rate = 0; }, false},
      {"negative rate", [](WadyHeader& h) { h.rate = -44100; }, false},
      {"48000 stereo", [](WadyHeader& h) { h.rate = 48000; }, false},
      {"2^30 stereo: the product wraps in 32 bits", [](WadyHeader& h) { h.rate = 1 << 30; }, false},
      {"2^31 - 1 stereo", [](WadyHeader& h) { h.rate = INT32_MAX; }, false},
      {"44100 stereo", [](WadyHeader& h) { h.rate = h.format.samplesPerSecond = 44100; }, true},
      {"88200 mono", [](WadyHeader& h) { h.channels = h.format.channels = 1; h.rate = h.format.samplesPerSecond = 88200; h.loopStart = 0; }, true},
      {"loop at the data end", [](WadyHeader& h) { h.loopStart = h.dataLength; }, false},
      {"loop past the end", [](WadyHeader& h) { h.loopStart = h.dataLength + 100; }, false},
      {"negative loop", [](WadyHeader& h) { h.loopStart = -2; }, false},
      {"loop inside a frame", [](WadyHeader& h) { h.loopStart = 3; }, false},
      {"empty data", [](WadyHeader& h) { h.dataLength = 0; h.loopStart = 0; }, false},
      {"last frame loops", [](WadyHeader& h) { h.loopStart = h.dataLength - 2; }, true},
      {"format at another rate", [](WadyHeader& h) { h.format.samplesPerSecond = 44100; }, false},
      {"format with other channels", [](WadyHeader& h) { h.format.channels = 1; }, false},
  };
  // The rate cases agree with a cap on rate * channels of 88200: 44100 * 2 and 88200 * 1 pass,
  // while 48000 * 2 = 96000 fails. The loop start must be non-negative, below the data length and
  // on a frame boundary (3 splits a stereo frame), so the last frame at dataLength - 2 still
  // loops. Looping music also needs data.
  for (const auto& c : cases) {
    WadyHeader h = GoodHeader();
    c.change(h);
    EXPECT_EQ(IsPlayableWadyHeader(h), c.playable) << c.what;
  }
  // A piece played once never goes back to its loop point: only that point's checks are dropped.
  const struct {
    const char* what;
    void (*change)(WadyHeader&);
    bool playable;
  } once[] = {
      {"loop past the end", [](WadyHeader& h) { h.loopStart = h.dataLength + 100; }, true},
      {"negative loop", [](WadyHeader& h) { h.loopStart = -2; }, true},
      {"empty data", [](WadyHeader& h) { h.dataLength = 0; h.loopStart = 0; }, true},
      {"three channels", [](WadyHeader& h) { h.channels = 3; }, false},
      {"48000 stereo", [](WadyHeader& h) { h.rate = 48000; }, false},
      {"format at another rate", [](WadyHeader& h) { h.format.samplesPerSecond = 11025; }, false},
  };
  // Empty data and an out-of-range loop start pass here, but the channel, rate and format checks
  // still refuse.
  for (const auto& c : once) {
    WadyHeader h = GoodHeader();
    c.change(h);
    EXPECT_EQ(IsPlayableWadyHeader(h, false), c.playable) << c.what;
  }
}

TEST(WadyEncoder, CodesCloselyAndKeepsTheLoopValues) {
  for (int channels : {1, 2}) {
    const platform::Pcm tone = test::MakeTone(22050, channels, 2.0);
    const int64_t loopFrame = 12345;
    const auto file = EncodeWady(tone, loopFrame);
    // One code byte per sample follows the header.
    ASSERT_EQ(file.size(), kWadyHeaderSize + tone.samples.size());
    const auto h = ReadWadyHeader(file.data());
    ASSERT_TRUE(h);
    ASSERT_TRUE(IsPlayableWadyHeader(*h));
    // The header stores the loop start in samples, so frame 12345 in stereo becomes 24690.
    EXPECT_EQ(h->loopStart, loopFrame * channels);
    EXPECT_EQ(h->format.channels, channels);
    EXPECT_EQ(h->format.blockAlign, channels * 2);

    std::vector<int16_t> pcm(tone.samples.size());
    int16_t values[2] = {0, 0};
    DecodeWadyBlock(file.data() + kWadyHeaderSize, pcm.data(), static_cast<int>(tone.Frames()), h->scale, channels,
                    values);
    double err = 0, energy = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
      const double d = pcm[i] - tone.samples[i];
      err += d * d;
      energy += static_cast<double>(tone.samples[i]) * tone.samples[i];
    }
    // The error-to-signal energy ratio must stay below 0.001.
    EXPECT_LT(err / energy, 0.001) << "channels " << channels;  // better than 30 dB
    // The loop values are the decoder's state just before the loop point's byte.
    EXPECT_EQ(h->loopValues[0], pcm[static_cast<std::size_t>((loopFrame - 1) * channels)]);
    if (channels == 2) {
      EXPECT_EQ(h->loopValues[1], pcm[static_cast<std::size_t>((loopFrame - 1) * 2 + 1)]);
    }
  }
  // 48000 * 2 is past the 88200 cap, so nothing is encoded.
  EXPECT_TRUE(EncodeWady(test::MakeTone(48000, 2, 0.1), 0).empty());
  // 0.1 s at 8000 Hz mono is 800 frames, so a loop at frame 800 falls on the data end and the
  // encoder refuses it.
  EXPECT_TRUE(EncodeWady(test::MakeTone(8000, 1, 0.1), 800).empty());
}

}  // namespace
}  // namespace koru::sound
