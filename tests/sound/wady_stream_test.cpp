#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kit_sound.h"
#include "sound/music_by_number.h"
#include "sound/sound_test_support.h"
#include "sound/wady.h"
#include "state/sys_slots.h"

namespace koru::sound {
namespace {

// What the player must put out: the data decoded once from the start, then the
// loop part again and again from the loop values (or silence after the end
// when the piece plays once).
std::vector<int16_t> UnrolledReference(const std::vector<uint8_t>& file, int64_t frames, bool silentAfterEnd) {
  const WadyHeader h = *ReadWadyHeader(file.data());
  const uint8_t* data = file.data() + kWadyHeaderSize;
  const int ch = h.channels;
  const int64_t dataFrames = h.dataLength / ch;
  const int64_t loopFrame = h.loopStart / ch;
  std::vector<int16_t> out(static_cast<std::size_t>(frames * ch), 0);
  int16_t values[2] = {0, 0};
  int64_t at = 0;
  int64_t from = 0;
  while (at < frames) {
    const int64_t n = std::min(dataFrames - from, frames - at);
    DecodeWadyBlock(data + from * ch, out.data() + at * ch, static_cast<int>(n), h.scale, ch, values);
    at += n;
    if (silentAfterEnd) break;  // the rest stays 0
    from = loopFrame;
    values[0] = h.loopValues[0];
    values[1] = h.loopValues[1];
  }
  return out;
}

class WadyStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &test::FreshSoundSystem();
    ASSERT_TRUE(gSoundReady);
    resources::gBgmIsWady = 1;
  }
  // Writes the piece behind 100 bytes of something else and starts it there.
  void Start(const std::vector<uint8_t>& wady) {
    std::vector<uint8_t> file(100, 0x5A);
    file.insert(file.end(), wady.begin(), wady.end());
    test::WriteBytes(folder_.Path() / "music.kru", file);
    StartWadyStream("music.kru", 100);
    ASSERT_GE(gStreamBuffer, 0);
    platform::KitCaptureStream(gStreamBuffer, true);
  }

  // Runs sound ticks of 16 ms for `ms` milliseconds of the virtual clock.
  void Run(int ms) {
    for (int t = 0; t < ms; t += 16) {
      backend_->AdvanceClock(16);
      UpdateSound();
    }
  }

  // Compares what was played with the reference second by second.
  void ExpectPlayed(const std::vector<int16_t>& played, const std::vector<int16_t>& reference, int rate, int ch) {
    ASSERT_LE(played.size(), reference.size());
    const std::size_t second = static_cast<std::size_t>(rate) * ch;
    for (std::size_t s = 0; s * second < played.size(); ++s) {
      const std::size_t end = std::min(played.size(), (s + 1) * second);
      const bool same = std::equal(played.begin() + static_cast<std::ptrdiff_t>(s * second),
                                   played.begin() + static_cast<std::ptrdiff_t>(end),
                                   reference.begin() + static_cast<std::ptrdiff_t>(s * second));
      ASSERT_TRUE(same) << "second " << s << " differs";
    }
  }

  platform::HeadlessBackend* backend_ = nullptr;
  test::ScratchDataFolder folder_{"wady_stream"};
};

TEST_F(WadyStreamTest, LoopsMatchTheUnrolledDecode) {
  const struct {
    const char* what;
    int rate;
    int channels;
    double seconds;
    double loopSeconds;
  } cases[] = {
      {"stereo, loop inside a second", 8000, 2, 6.5, 1.25},
      {"mono, data ending on a second boundary", 11025, 1, 6.0, 2.0},
      {"stereo, loop part shorter than a second", 8000, 2, 5.0, 4.7},
      {"stereo 44100", 44100, 2, 4.5, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const auto wady =
        EncodeWady(test::MakeTone(c.rate, c.channels, c.seconds), static_cast<int64_t>(c.loopSeconds * c.rate));
    ASSERT_FALSE(wady.empty());
    Start(wady);
    Run(15000);
    const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
    EXPECT_NEAR(static_cast<double>(played.size()), 15008.0 * c.rate / 1000 * c.channels, 2 * c.channels);
    ExpectPlayed(played, UnrolledReference(wady, 16 * c.rate, false), c.rate, c.channels);
    EXPECT_EQ(gStreamPlayState, kStreamPlaying);
    StopWadyStream();
    EXPECT_EQ(gStreamPlayState, kStreamStopped);
    EXPECT_EQ(gStreamBuffer, -1);
  }
}

// The sound system's start holds no work buffers (the start of a game that plays
// no music yet touches none of it); a piece sizes them to its own ring, four
// seconds of its rate and channels, and a larger one after it to its own.
TEST_F(WadyStreamTest, TheWorkBuffersAreSizedByThePieceThatPlays) {
  EXPECT_TRUE(gWadyStream.codeBuffer.empty());
  EXPECT_TRUE(gWadyStream.pcmBuffer.empty());
  const struct {
    int rate, channels;
  } pieces[] = {{11025, 1}, {44100, 2}, {8000, 2}};
  std::size_t held = 0;
  for (const auto& p : pieces) {
    Start(EncodeWady(test::MakeTone(p.rate, p.channels, 6.0), 0));
    const std::size_t ring = static_cast<std::size_t>(4 * p.rate * p.channels);
    held = std::max(held, ring);
    EXPECT_EQ(gWadyStream.codeBuffer.size(), held);
    EXPECT_EQ(gWadyStream.pcmBuffer.size(), held);
    Run(2000);
  }
}

TEST_F(WadyStreamTest, ShortPiecesPlayOnceWithoutRefills) {
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    SetUp();
    const int rate = 11025;
    const auto wady = EncodeWady(test::MakeTone(rate, channels, 3.0), 0);
    Start(wady);
    EXPECT_TRUE(gWadyStream.shortMusic);
    Run(6000);
    EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 0);
    const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
    ASSERT_EQ(played.size(), static_cast<std::size_t>(4 * rate * channels));  // the ring once, then it stops
    ExpectPlayed(played, UnrolledReference(wady, 4 * rate, true), rate, channels);
    EXPECT_EQ(gWadyStream.refillTicks, 0);

    // Paused and resumed (the music switch), a short piece does not start looping.
    gStreamPlayState = kStreamPlaying;
    state::gVarBankG[state::SettingSlot::MuteSwitches] = 1;
    ApplyMuteSwitches();
    EXPECT_EQ(gStreamPlayState, kStreamPaused);
    state::gVarBankG[state::SettingSlot::MuteSwitches] = 0;
    ApplyMuteSwitches();
    EXPECT_EQ(gStreamPlayState, kStreamPlaying);
    Run(1000);
    EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 0);
    EXPECT_TRUE(platform::KitTakeStreamCapture(gStreamBuffer).empty());
  }
}

TEST_F(WadyStreamTest, PlayOnceTurnsToSilenceAfterTheEnd) {
  state::gVarBankS[state::SysSlot::BgmPlayOnce] = 1;
  const int rate = 8000;
  const auto wady = EncodeWady(test::MakeTone(rate, 2, 5.5), rate);
  Start(wady);
  Run(12000);
  EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 1);  // the ring goes on, silent
  const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
  ExpectPlayed(played, UnrolledReference(wady, 13 * rate, true), rate, 2);
}

TEST_F(WadyStreamTest, VolumeAndFade) {
  namespace G = state::SettingSlot;
  const int rate = 8000;
  const auto wady = EncodeWady(test::MakeTone(rate, 1, 6.0), 0);
  Start(wady);
  EXPECT_EQ(platform::KitGetStreamVolume(gStreamBuffer), -2);  // 5420 - 255 * 255 / 12
  const struct {
    int master, music, enabled, subScreen, level;
  } cases[] = {
      {255, 255, 1, state::kSubNone, -2},  {128, 200, 1, state::kSubNone, -3287}, {0, 255, 1, state::kSubNone, -9999},
      {255, 0, 1, state::kSubNone, -9999}, {255, 255, 0, state::kSubNone, -9999}, {255, 255, 1, state::kSubPicture, -9999},
  };
  for (const auto& c : cases) {
    state::gVarBankG[G::Volumes] = c.master;
    state::gVarBankG[G::Volumes + 1] = c.music;
    gSoundEnabled = c.enabled;
    state::gSubScreen = c.subScreen;
    ApplyStreamVolume();
    EXPECT_EQ(platform::KitGetStreamVolume(gStreamBuffer), c.level) << c.master << " " << c.music;
  }
  gSoundEnabled = 1;
  state::gSubScreen = state::kSubNone;

  // A slow fade at a low volume: the level stays in the device range, the
  // music goes on being refilled beneath it, and the stream stops past 1000.
  state::gVarBankG[G::Volumes] = 20;
  state::gVarBankG[G::Volumes + 1] = 20;
  StartStreamFade(1);
  Run(4000);
  EXPECT_GT(gWadyStream.fadeLevel, 200);
  Run(10000);
  EXPECT_EQ(platform::KitGetStreamVolume(gStreamBuffer), -10000);
  const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
  ExpectPlayed(played, UnrolledReference(wady, 15 * rate, false), rate, 1);
  Run(3000);
  EXPECT_EQ(gStreamPlayState, kStreamStopped);
  EXPECT_EQ(gStreamBuffer, -1);
  EXPECT_EQ(gWadyStream.fadeLevel, 0);

  Start(wady);
  StartStreamFade(0);
  Run(1000);
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
}

TEST_F(WadyStreamTest, RefusedFilesLeaveNothingPlaying) {
  auto wady = EncodeWady(test::MakeTone(8000, 2, 5.0), 0);
  const struct {
    const char* what;
    int offset;
    uint32_t value;
    int bytes;
  } cases[] = {
      {"magic", 0, 0x59444158, 4}, {"channels", 6, 3, 2},          {"rate", 8, 0, 4},
      {"rate x channels", 8, 48000, 4}, {"loop start", 24, 80000, 4}, {"negative length", 12, 0x80000000u, 4},
      // A playback format unlike the header would play the piece at the wrong speed.
      {"format rate", 36, 11025, 4}, {"format channels", 34, 1, 2},
      {"rate x channels past 32 bits", 8, 0x40000000u, 4},
  };
  for (const auto& c : cases) {
    auto bad = wady;
    for (int i = 0; i < c.bytes; ++i) bad[static_cast<std::size_t>(c.offset + i)] = static_cast<uint8_t>(c.value >> (8 * i));
    test::WriteBytes(folder_.Path() / "music.kru", bad);
    StartWadyStream("music.kru", 0);
    EXPECT_EQ(gStreamBuffer, -1) << c.what;
    EXPECT_FALSE(gWadyStream.open) << c.what;
    EXPECT_EQ(gStreamPlayState, kStreamStopped) << c.what;
  }
  StartWadyStream("missing.kru", 0);
  EXPECT_FALSE(gWadyStream.open);
  test::WriteBytes(folder_.Path() / "short.kru", std::vector<uint8_t>(wady.begin(), wady.begin() + 20));
  StartWadyStream("short.kru", 0);
  EXPECT_FALSE(gWadyStream.open);
  // A piece whose data the file does not hold plays what is there and silence
  // after, up to its data end, then loops to its start as usual.
  test::WriteBytes(folder_.Path() / "cut.kru", std::vector<uint8_t>(wady.begin(), wady.begin() + 5000));
  StartWadyStream("cut.kru", 0);
  EXPECT_TRUE(gWadyStream.open);
  ASSERT_GE(gStreamBuffer, 0);
  platform::KitCaptureStream(gStreamBuffer, true);
  Run(6000);
  auto held = wady;
  std::fill(held.begin() + 5000, held.end(), 0x80);  // the key code of silence
  const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
  ASSERT_GT(played.size(), static_cast<std::size_t>(5 * 8000 * 2));
  ExpectPlayed(played, UnrolledReference(held, 7 * 8000, false), 8000, 2);
  const std::size_t cut = (5000 - kWadyHeaderSize) / 2 * 2;
  EXPECT_TRUE(std::all_of(played.begin() + static_cast<std::ptrdiff_t>(cut),
                          played.begin() + 5 * 8000 * 2, [](int16_t v) { return v == 0; }));
  EXPECT_FALSE(std::all_of(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(cut),
                           [](int16_t v) { return v == 0; }));
}

// Music that never goes back to its loop point plays whatever that point says:
// a piece that fits the ring, and one played once (S17). Once past its end a
// piece without a usable loop point stays silent, also when S17 is cleared.
TEST_F(WadyStreamTest, PiecesPlayedOnceIgnoreTheirLoopPoint) {
  auto withLoopStart = [](std::vector<uint8_t> wady, uint32_t loopStart) {
    for (int i = 0; i < 4; ++i) wady[24 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(loopStart >> (8 * i));
    return wady;
  };
  const int rate = 8000;
  const auto fits = withLoopStart(EncodeWady(test::MakeTone(rate, 2, 3.0), 0), 1000000);
  Start(fits);
  EXPECT_TRUE(gWadyStream.shortMusic);
  Run(5000);
  ExpectPlayed(platform::KitTakeStreamCapture(gStreamBuffer), UnrolledReference(fits, 4 * rate, true), rate, 2);
  StopWadyStream();

  state::gVarBankS[state::SysSlot::BgmPlayOnce] = 1;
  const auto once = withLoopStart(EncodeWady(test::MakeTone(rate, 2, 5.5), rate), 0xFFFFFFF0u);
  Start(once);
  EXPECT_FALSE(gWadyStream.shortMusic);
  Run(9000);
  state::gVarBankS[state::SysSlot::BgmPlayOnce] = 0;
  Run(3000);
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
  ExpectPlayed(platform::KitTakeStreamCapture(gStreamBuffer), UnrolledReference(once, 13 * rate, true), rate, 2);
  StopWadyStream();

  // Looping music needs its loop point: without one it is refused.
  std::vector<uint8_t> file(once);
  test::WriteBytes(folder_.Path() / "looping.kru", file);
  StartWadyStream("looping.kru", 0);
  EXPECT_FALSE(gWadyStream.open);
  EXPECT_EQ(gStreamBuffer, -1);
}

TEST_F(WadyStreamTest, EmptyDataPlaysAsSilence) {
  auto empty = EncodeWady(test::MakeTone(8000, 1, 1.0), 0);
  empty.resize(kWadyHeaderSize);
  for (int i = 0; i < 4; ++i) empty[12 + static_cast<std::size_t>(i)] = 0;  // no data
  Start(empty);
  EXPECT_TRUE(gWadyStream.shortMusic);
  Run(5000);
  EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 0);
  const auto played = platform::KitTakeStreamCapture(gStreamBuffer);
  ASSERT_EQ(played.size(), static_cast<std::size_t>(4 * 8000));
  EXPECT_TRUE(std::all_of(played.begin(), played.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(WadyStreamTest, MusicByNumberFindsItsEntry) {
  const auto m5 = EncodeWady(test::MakeTone(8000, 1, 5.0), 0);
  std::vector<uint8_t> archive(64, 0);
  const uint32_t offset = static_cast<uint32_t>(archive.size());
  archive.insert(archive.end(), m5.begin(), m5.end());
  test::WriteBytes(folder_.Path() / "kr_bgm.kru", archive);
  resources::gBgmArchive.names.Add("M05");
  resources::gBgmArchive.offsets.push_back(offset);
  resources::gBgmArchive.names.Add("M100");
  resources::gBgmArchive.offsets.push_back(offset);
  EXPECT_EQ(StartWadyBgm(5), 0);
  EXPECT_TRUE(gWadyStream.open);
  StopWadyStream();
  EXPECT_EQ(StartWadyBgm(100), 0);
  EXPECT_EQ(StartWadyBgm(6), 1);
  EXPECT_EQ(StartWadyBgm(50), 1);
  resources::gBgmArchivePath = "absent.kru";
  resources::gBgmArchive.names.Clear();
  resources::gBgmArchive.offsets.clear();
  EXPECT_EQ(StartWadyBgm(5), 1);
}

}  // namespace
}  // namespace koru::sound
