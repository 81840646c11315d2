/*
 * Tests the platform sound layer that the channels sit on: the volume curve and the WAV, Ogg
 * Vorbis and MP3 decoders. It also runs the sound and stream calls on a null output driven by the
 * headless backend's clock. Each fixture test starts from a fresh headless kit, so positions
 * follow AdvanceClock rather than wall time. The last test opens the SDL output under its dummy
 * audio driver, where frames render in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/mixer.h"
#include "platform/sound_decode.h"
#include "sound/sound_test_support.h"
#include "support/headless.h"

namespace koru::platform {
namespace {

TEST(VolumeCurve, MapsTheEngineScaleToDeviceLevels) {
  const struct {
    int volume;
    int level;
  } cases[] = {{255, 0},     {254, -8},     {200, -527},   {128, -1496},  {64, -3001}, {16, -6012},
               {3, -9647},   {2, -10000},   {1, -10000},   {0, -10000},   {-5, -10000}, {300, 0}};
  // The cases fit 5000 × log10(volume / 255), truncated toward zero and held within -10000 to 0:
  // 128 gives 5000 × log10(0.502) ≈ -1496, 2 would be -10527 and is held at -10000, and 300 is
  // held at 0.
  for (const auto& c : cases) EXPECT_EQ(VolumeToLevel(c.volume), c.level) << "volume " << c.volume;
  EXPECT_FLOAT_EQ(LevelToGain(0), 1.0f);
  // The gain is 10 to the power level / 2000, so -2000 gives 0.1, while -10000 and below give
  // exact silence.
  EXPECT_NEAR(LevelToGain(-2000), 0.1f, 1e-6);
  EXPECT_EQ(LevelToGain(-10000), 0.0f);
  EXPECT_EQ(LevelToGain(-20000), 0.0f);
}

TEST(SoundDecoders, WavRoundTripsExactly) {
  for (int channels : {1, 2}) {
    const Pcm tone = test::MakeTone(22050, channels, 0.25);
    // WAV is lossless, so every sample must come back unchanged, in mono and in stereo.
    const auto decoded = DecodeSound(EncodeWav(tone));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rate, 22050);
    EXPECT_EQ(decoded->channels, channels);
    EXPECT_EQ(decoded->samples, tone.samples);
  }
}

TEST(SoundDecoders, OggVorbisKeepsLengthAndShape) {
  const Pcm tone = test::MakeTone(44100, 2, 0.5);
  const auto ogg = EncodeOggVorbis(tone);
  ASSERT_FALSE(ogg.empty());
  const auto decoded = DecodeSound(ogg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rate, 44100);
  EXPECT_EQ(decoded->channels, 2);
  // Vorbis is lossy, so only the frame count is exact and the samples are held to an error budget.
  ASSERT_EQ(decoded->Frames(), tone.Frames());
  double err = 0, energy = 0;
  for (std::size_t i = 0; i < tone.samples.size(); ++i) {
    const double d = decoded->samples[i] - tone.samples[i];
    err += d * d;
    energy += static_cast<double>(tone.samples[i]) * tone.samples[i];
  }
  EXPECT_LT(err / energy, 0.01);  // better than 20 dB signal to noise
}

// An MPEG-1 layer III stream of silent frames: header, then side information
// and main data all zero (no bits in any granule).
std::vector<uint8_t> SilentMp3(bool stereo, int frames) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    std::vector<uint8_t> frame(417, 0);  // 144 * 128000 / 44100 bytes, no padding
    frame[0] = 0xFF;
    frame[1] = 0xFB;  // MPEG-1, layer III, no CRC
    frame[2] = 0x90;  // 128 kbit/s, 44100 Hz
    frame[3] = stereo ? 0x04 : 0xC4;
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

TEST(SoundDecoders, Mp3FramesDecodeThroughMpg123) {
  for (bool stereo : {false, true}) {
    const auto decoded = DecodeSound(SilentMp3(stereo, 12));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rate, 44100);
    EXPECT_EQ(decoded->channels, stereo ? 2 : 1);
    // Twelve frames hold 12 × 1152 samples per channel; the check accepts as few as ten frames'
    // worth, and every sample must be silent.
    EXPECT_GE(decoded->Frames(), 1152 * 10);
    for (const int16_t s : decoded->samples) ASSERT_EQ(s, 0);
  }
}

TEST(SoundDecoders, RefuseWhatTheyCannotRead) {
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'O', 'g', 'g', 'S', 0, 0, 0},
      {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
      {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0},
      {'h', 'e', 'l', 'l', 'o'},
  };
  // Empty input, bare Ogg, RIFF and ID3 headers with nothing after them, and unknown bytes all
  // decode to nothing.
  for (const auto& b : bad) EXPECT_FALSE(DecodeSound(b)) << b.size();
  auto wav = EncodeWav(test::MakeTone(8000, 1, 0.1));
  // A data chunk claiming 4 GB is read as far as the file goes.
  auto claims = wav;
  // Bytes 40 to 43 are the data size in this 44-byte header; set high, they still yield the file's
  // 8000 × 0.1 = 800 frames.
  for (int i = 0; i < 4; ++i) claims[40 + i] = 0xF0;
  const auto held = DecodeSound(claims);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->Frames(), 800);
  // Cut inside the header or right after it, a file is either refused or decoded with no frames.
  for (std::size_t cut : {std::size_t{20}, std::size_t{40}, std::size_t{44}}) {
    std::vector<uint8_t> part(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto d = DecodeSound(part);
    if (d) {
      EXPECT_EQ(d->Frames(), 0);
    }
  }
}

class KitSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // KitInitSoundOutput must answer 0 and select the null output, which the clock-driven checks
    // below rely on.
    backend_ = &test::FreshHeadlessKit();
    ASSERT_EQ(KitInitSoundOutput(), 0);
    EXPECT_STREQ(SoundOutputName(), "null");
  }
  HeadlessBackend* backend_ = nullptr;
  test::ScratchDataFolder folder_{"kit_sound"};
};

TEST_F(KitSoundTest, OnceAndLoopedPlaysFollowTheClock) {
  test::WriteBytes(folder_.Path() / "kr_se" / "TONE.wav", EncodeWav(test::MakeTone(22050, 1, 0.5)));
  const int h = KitLoadSound("kr_se\\TONE.wav", 3, -1);
  ASSERT_GT(h, 0);
  EXPECT_EQ(KitIsSoundPlaying(h), 0);
  KitSetSoundVolume(200, h);
  // The final 1 plays from the start; a 0 later resumes from where the sound stopped.
  ASSERT_EQ(KitPlaySound(h, kPlayBack, 1), 0);
  backend_->AdvanceClock(400);
  EXPECT_EQ(KitIsSoundPlaying(h), 1);
  SoundInfo info;
  ASSERT_TRUE(KitGetSoundInfo(h, &info));
  // 400 ms at 22050 Hz is 8820 frames, within 2 for rounding, and volume 200 gives -527 as on the
  // curve.
  EXPECT_NEAR(info.positionFrames, 22050 * 0.4, 2);
  EXPECT_EQ(info.level, -527);
  // At 501 ms the 0.5 s sound has ended and stopped.
  backend_->AdvanceClock(101);
  EXPECT_EQ(KitIsSoundPlaying(h), 0);

  // Looped from a loop start of 100 ms: 0.5 s in, 0.1 s past the end, it is 0.2 s in.
  KitSetSoundLoopStart(100, h);
  KitPlaySound(h, kPlayLoop, 1);
  backend_->AdvanceClock(600);
  ASSERT_TRUE(KitGetSoundInfo(h, &info));
  EXPECT_TRUE(info.playing);
  EXPECT_NEAR(info.positionFrames, 22050 * 0.2, 2);

  // Stopped in place, it goes on from there; from the start it begins again.
  KitStopSound(h);
  // 300 ms after the stop, the position has not moved.
  backend_->AdvanceClock(300);
  KitGetSoundInfo(h, &info);
  EXPECT_NEAR(info.positionFrames, 22050 * 0.2, 2);
  KitPlaySound(h, kPlayLoop, 0);
  backend_->AdvanceClock(100);
  KitGetSoundInfo(h, &info);
  // Resumed with 0 for 100 ms, it is 0.3 s in, at 6615 frames.
  EXPECT_NEAR(info.positionFrames, 22050 * 0.3, 2);

  const auto& events = KitSoundEvents();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].kind, SoundEvent::Kind::Play);
  EXPECT_EQ(events[0].path, "kr_se\\TONE.wav");
  EXPECT_EQ(events[1].kind, SoundEvent::Kind::Loop);
  // The looped play was logged at 400 + 101 = 501 ms on the clock.
  EXPECT_EQ(events[1].milliseconds, 501u);

  // Once deleted, the handle is refused by every call with -1.
  EXPECT_EQ(KitDeleteSound(h, 0), 0);
  for (int rc : {KitPlaySound(h, kPlayBack, 1), KitStopSound(h), KitIsSoundPlaying(h), KitSetSoundVolume(255, h),
                 KitSetSoundLoopStart(0, h), KitDeleteSound(h, 0)}) {
    EXPECT_EQ(rc, -1);
  }
  EXPECT_EQ(KitLoadSound("kr_se\\MISSING.wav"), -1);
}

TEST_F(KitSoundTest, CreationRateIsASpeedFactor) {
  test::WriteBytes(folder_.Path() / "v.wav", EncodeWav(test::MakeTone(10000, 2, 1.0)));
  // A create rate of 0.5 plays at half speed, so the 1 s tone lasts 2 s: still playing at 1500 ms,
  // ended by 2001 ms.
  KitSetSoundCreateRate(0.5f);
  const int slow = KitLoadSound("v.wav");
  KitSetSoundCreateRate(1.0f);
  const int normal = KitLoadSound("v.wav");
  KitPlaySound(slow, kPlayBack, 1);
  KitPlaySound(normal, kPlayBack, 1);
  backend_->AdvanceClock(1500);
  EXPECT_EQ(KitIsSoundPlaying(normal), 0);
  EXPECT_EQ(KitIsSoundPlaying(slow), 1);
  backend_->AdvanceClock(501);
  EXPECT_EQ(KitIsSoundPlaying(slow), 0);
}

// A quiet stretch (no sound call for minutes, as while a page is read) is
// caught up at the next call, and the close makes one: where no device plays,
// the voices go on to where the clock has them without their minutes being
// mixed for no one, and land where a clock followed second by second puts them.
TEST_F(KitSoundTest, AQuietStretchIsCaughtUpWithoutMixingWhatNoOneHears) {
  const struct {
    int rate, channels;
    double seconds;
    int type;
    int loopStartMs;
    float createRate;
  } voices[] = {
      {22050, 1, 0.5, kPlayLoop, 100, 1.0f},  // looped from its loop start
      {44100, 2, 3.0, kPlayLoop, 0, 1.0f},    // looped whole
      {11025, 1, 0.7, kPlayLoop, 250, 0.5f},  // looped at half speed
      {44100, 2, 20.0, kPlayBack, 0, 1.0f},   // played once, ends within the stretch
  };
  // Loads the four voices from PCM with their rates and loop starts, plays them, then puts the
  // create rate back to 1.
  const auto play = [&] {
    std::vector<int> handles;
    for (const auto& v : voices) {
      KitSetSoundCreateRate(v.createRate);
      const int h = KitLoadSoundFromPcm(test::MakeTone(v.rate, v.channels, v.seconds), "tone");
      EXPECT_GT(h, 0);
      KitSetSoundLoopStart(v.loopStartMs, h);
      KitPlaySound(h, v.type, 1);
      handles.push_back(h);
    }
    KitSetSoundCreateRate(1.0f);
    return handles;
  };
  // Every sound call brings the output up to the clock, so reading the state is itself a catch-up.
  const auto state = [](const std::vector<int>& handles) {
    std::vector<std::pair<bool, int64_t>> at;
    for (int h : handles) {
      SoundInfo info;
      EXPECT_TRUE(KitGetSoundInfo(h, &info));
      at.emplace_back(info.playing, info.positionFrames);
    }
    return at;
  };
  // Within the null output's longest catch-up; whole frames at the mixing rate.
  constexpr uint32_t kStretchMs = 9 * 60 * 1000 + 10;

  // 540010 ms at 44.1 frames per ms is 23814441 whole frames; the first run steps the clock a
  // second at a time, poking the output after each step, and its last step is 10 ms.
  const std::vector<int> followed = play();
  for (uint32_t ms = 0; ms < kStretchMs; ms += 1000) {
    backend_->AdvanceClock(std::min(1000u, kStretchMs - ms));
    KitIsSoundPlaying(followed[0]);
  }
  const auto expected = state(followed);
  KitDeleteEverySound();
  // The 20 s play-once voice ended within the stretch and rests at its last frame, 44100 × 20.
  EXPECT_EQ(expected[3].first, false);
  EXPECT_EQ(expected[3].second, 44100 * 20);

  const std::vector<int> quiet = play();
  const int64_t mixed = MixedFrames();
  const int64_t rendered = RenderedFrames();
  // The same voices, given a single jump of the clock, must land in the same states: rendered
  // frames advance by the whole stretch while mixed frames do not move.
  backend_->AdvanceClock(kStretchMs);
  EXPECT_EQ(state(quiet), expected);
  EXPECT_EQ(RenderedFrames() - rendered, int64_t{44100} * kStretchMs / 1000);
  EXPECT_EQ(MixedFrames(), mixed) << "the null output mixed what no one hears";

  // The close after such a stretch mixes nothing either.
  backend_->AdvanceClock(kStretchMs);
  KitShutdown();
  EXPECT_EQ(MixedFrames(), mixed);
}

TEST_F(KitSoundTest, StreamRingPlaysItsBytesInOrder) {
  StreamFormat f{1, 2, 8000, 32000, 4, 16};
  // The ring holds 4 × 8000 × 4 = 128000 bytes, four seconds at 32000 bytes a second, and the
  // int16 ring below fills it exactly with the pattern i × 7.
  const int s = KitCreateStreamBuffer(f, 4 * 8000 * 4);
  ASSERT_GT(s, 0);
  std::vector<int16_t> ring(4 * 8000 * 2);
  for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int16_t>(i * 7);
  ASSERT_EQ(KitWriteStreamBuffer(s, 0, ring.data(), static_cast<int>(ring.size() * 2)), 0);
  // The same full-ring write starting 8 bytes in would run past the end, so it is refused.
  EXPECT_EQ(KitWriteStreamBuffer(s, 8, ring.data(), static_cast<int>(ring.size() * 2)), -1);
  KitCaptureStream(s, true);
  KitSetStreamPosition(s, 0);
  KitPlayStreamBuffer(s, 1);
  backend_->AdvanceClock(5000);  // once round the ring and one second more
  // Five seconds around a four-second ring end one second in, at byte 32000; the capture holds 5 s
  // of 16000 samples a second, matching the ring in order.
  EXPECT_EQ(KitGetStreamPosition(s), 8000 * 4);
  const auto played = KitTakeStreamCapture(s);
  ASSERT_EQ(played.size(), 5u * 8000 * 2);
  for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], ring[i % ring.size()]) << i;

  // Stopped in place and played once: it ends at the end of the ring and stays there.
  KitStopStreamBuffer(s);
  backend_->AdvanceClock(1000);
  EXPECT_EQ(KitGetStreamPosition(s), 8000 * 4);
  // Played once from byte 32000, the ring plays its last 3 s and stops; played once again from the
  // end, nothing plays.
  KitPlayStreamBuffer(s, 0);
  backend_->AdvanceClock(3500);
  EXPECT_EQ(KitIsStreamPlaying(s), 0);
  EXPECT_EQ(KitTakeStreamCapture(s).size(), 3u * 8000 * 2);
  KitPlayStreamBuffer(s, 0);
  backend_->AdvanceClock(100);
  EXPECT_EQ(KitIsStreamPlaying(s), 0);

  // Stream volume is held within -10000 to 0.
  EXPECT_EQ(KitSetStreamVolume(s, -12000), 0);
  EXPECT_EQ(KitGetStreamVolume(s), -10000);
  KitSetStreamVolume(s, 50);
  EXPECT_EQ(KitGetStreamVolume(s), 0);
  EXPECT_EQ(KitReleaseStreamBuffer(s), 0);
  EXPECT_EQ(KitPlayStreamBuffer(s, 1), -1);

  const StreamFormat bad[] = {{2, 2, 8000, 32000, 4, 16}, {1, 3, 8000, 48000, 6, 16}, {1, 2, 8000, 16000, 2, 16},
                              {1, 1, 8000, 16000, 2, 8},  {1, 1, 0, 0, 2, 16}};
  for (const auto& b : bad) EXPECT_EQ(KitCreateStreamBuffer(b, 1024), -1);
  EXPECT_EQ(KitCreateStreamBuffer(f, 1022), -1);
}

TEST(SdlMixer, RunsUnderTheDummyAudioDriver) {
  test::FreshHeadlessKit();
  test::ScratchDataFolder folder("sdl_mixer");
  // The dummy driver is chosen through the environment before the output opens.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(OpenSoundOutput(SoundOutputKind::Sdl), 0);
  EXPECT_STREQ(SoundOutputName(), "sdl");
  test::WriteBytes(folder.Path() / "t.wav", EncodeWav(test::MakeTone(44100, 2, 0.2)));
  const int h = KitLoadSound("t.wav");
  ASSERT_GT(h, 0);
  KitPlaySound(h, kPlayLoop, 1);
  const auto start = std::chrono::steady_clock::now();
  SoundInfo info;
  int64_t before = RenderedFrames();
  // Polls every 20 ms, for up to 5 s of wall time, until a quarter second (11025 frames) has been
  // rendered.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (RenderedFrames() - before > 44100 / 4) break;
  }
  EXPECT_GT(RenderedFrames() - before, 44100 / 4);
  ASSERT_TRUE(KitGetSoundInfo(h, &info));
  EXPECT_TRUE(info.playing);
  KitDeleteSound(h);
  ResetKitSound();
}

}  // namespace
}  // namespace koru::platform
