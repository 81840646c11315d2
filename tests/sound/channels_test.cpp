/*
 * Drives the sound channels against a headless backend, writing the test sounds into a scratch
 * data folder. The channels cover voices, effects, system sounds, loop channels, multi slots and
 * music. Tests steer them through the G settings and S system banks and read back the channel
 * globals. Tick advances the fake clock 16 ms and runs UpdateSound once, so fades and voice
 * endings move only as ticks are called. Reports arrive through gScriptErrorSink as "kind:text"
 * strings.
 */
#include <gtest/gtest.h>

#include "platform/kit_sound.h"
#include "script/logs.h"
#include "sound/channels.h"
#include "sound/sound_test_support.h"
#include "sound/wady.h"
#include "state/sys_slots.h"

namespace koru::sound {
namespace {

namespace G = state::SettingSlot;
namespace S = state::SysSlot;
using state::gVarBankG;
using state::gVarBankS;

// Answers the device level of a handle, or 1 when the handle has no sound; real levels are never
// above 0, so 1 marks a missing sound.
int Level(int handle) {
  platform::SoundInfo info;
  return platform::KitGetSoundInfo(handle, &info) ? info.level : 1;
}

bool Plays(int handle) { return platform::KitIsSoundPlaying(handle) == 1; }

class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &test::FreshSoundSystem();
    // All five volume settings start at 255, so a channel at full plays at 255 × 255 / 256 = 254,
    // device level -8.
    for (int i = 0; i < 5; ++i) gVarBankG[G::Volumes + i] = 255;
    state::gScriptErrorSink = [this](int kind, std::string_view text) {
      reports_.push_back(std::to_string(kind) + ":" + std::string(text));
    };
  }
  void Sound(const std::string& relative, double seconds) {
    // Every sound is a mono 11025 Hz WAV, whatever extension its name carries.
    test::WriteBytes(folder_.Path() / relative, platform::EncodeWav(test::MakeTone(11025, 1, seconds)));
  }

  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      backend_->AdvanceClock(16);
      UpdateSound();
    }
  }

  platform::HeadlessBackend* backend_ = nullptr;
  test::ScratchDataFolder folder_{"channels"};
  std::vector<std::string> reports_;
};

TEST_F(ChannelsTest, VoicesAndBackgroundVoices) {
  Sound("kr_cv/A01.ogg", 0.5);
  Sound("kr_cv/A02X.ogg", 0.5);
  Sound("kr_cv/A02.ogg", 0.5);
  Sound("kr_cv/BG1.ogg", 2.0);
  Sound("kr_cv/BG2.ogg", 2.0);
  Sound("kr_cv2/ONLY2.ogg", 0.5);
  resources::gVoiceArchivePresent[1] = 1;

  PlayBackgroundVoices("BG1.BG2");
  ASSERT_GE(gBackgroundVoices[0], 0);
  ASSERT_GE(gBackgroundVoices[1], 0);
  EXPECT_EQ(Level(gBackgroundVoices[0]), -8);

  // While a voice plays, both background voices drop to -10000.
  EXPECT_EQ(PlayVoice("A01"), 0);
  EXPECT_TRUE(IsVoicePlaying());
  EXPECT_EQ(Level(gVoiceSound), -8);  // 255 * 255 / 256 = 254
  EXPECT_EQ(Level(gBackgroundVoices[0]), -10000);
  EXPECT_EQ(Level(gBackgroundVoices[1]), -10000);
  // Forty ticks are 640 ms, past the end of the 0.5 s voice.
  Tick(40);  // the voice ends: background voice A comes back, B keeps its volume
  EXPECT_FALSE(IsVoicePlaying());
  EXPECT_EQ(Level(gBackgroundVoices[0]), -8);
  EXPECT_EQ(Level(gBackgroundVoices[1]), -10000);
  const uint32_t slept = backend_->SleptMilliseconds();
  StopVoice();  // a 33-step fade, then both background voices back
  EXPECT_EQ(backend_->SleptMilliseconds() - slept, 33u);
  EXPECT_EQ(gVoiceSound, -1);
  EXPECT_EQ(Level(gBackgroundVoices[1]), -8);

  // With NamesChanged set, A02 resolves to the A02X file.
  gVarBankS[S::NamesChanged] = 1;
  EXPECT_EQ(PlayVoice("A02"), 0);
  platform::SoundInfo info;
  platform::KitGetSoundInfo(gVoiceSound, &info);
  EXPECT_EQ(info.path, "kr_cv\\A02X.ogg");
  gVarBankS[S::NamesChanged] = 0;

  // ONLY2 exists only in kr_cv2, which is searched because archive slot 1 is marked present;
  // muting that archive answers 1 without a report.
  EXPECT_EQ(PlayVoice("ONLY2"), 0);
  gVarBankG[G::MuteVoiceArchive2] = 1;
  EXPECT_EQ(PlayVoice("ONLY2"), 1);
  EXPECT_TRUE(reports_.empty());
  // Only a name found nowhere answers -1 and reports; an empty name and a muted voice switch
  // answer 1.
  EXPECT_EQ(PlayVoice("NONE"), -1);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0], std::string("1:CV: NONE") + kMsgMissingSuffix);
  EXPECT_EQ(PlayVoice(""), 1);
  gVarBankG[G::MuteSwitches + 1] = 1;
  EXPECT_EQ(PlayVoice("A01"), 1);
  gVarBankG[G::MuteSwitches + 1] = 0;

  // The stored rate factor and the playing sound's speed both take this value.
  gVarBankG[G::VoiceRate] = 100;  // (255 - 50) / 255
  PlayVoice("A01");
  EXPECT_NEAR(gVoiceRateFactor, 205.0 / 255.0, 1e-9);
  platform::KitGetSoundInfo(gVoiceSound, &info);
  EXPECT_NEAR(info.speed, 205.0 / 255.0, 1e-6);

  // OFF releases both background voices.
  PlayBackgroundVoices("OFF");
  EXPECT_EQ(gBackgroundVoices[0], -1);
  EXPECT_EQ(gBackgroundVoices[1], -1);
  PlayBackgroundVoices("MISSING.BG2");  // a missing first name leaves the second untried
  EXPECT_EQ(gBackgroundVoices[1], -1);
}

TEST_F(ChannelsTest, EffectsAndSystemSlotRotation) {
  for (int n = 1; n <= 5; ++n) Sound("kr_se/SSE0" + std::to_string(n) + ".ogg", 3.0);
  Sound("kr_se3/BANG.ogg", 0.2);
  Sound("kr_se/BANG.ogg", 0.2);

  // The file in kr_se3 wins over the one in kr_se.
  PlaySoundEffect("BANG");
  platform::SoundInfo info;
  platform::KitGetSoundInfo(gEffectSound, &info);
  EXPECT_EQ(info.path, "kr_se3\\BANG.ogg");  // highest-numbered archive first
  EXPECT_TRUE(IsSoundEffectPlaying());
  StopSoundEffect();
  EXPECT_EQ(gEffectSound, -1);
  PlaySoundEffect("NOPE");
  EXPECT_EQ(reports_.back(), std::string("1:SE: NOPE") + kMsgMissingSuffix);

  int first = -1;
  // Four system sounds fill slots 0 to 3, and the next index wraps as n & 3: 1, 2, 3, 0.
  for (int n = 1; n <= 4; ++n) {
    PlaySystemSound(n);
    if (n == 1) first = gSystemSounds[0];
    EXPECT_EQ(gSystemSoundNext, n & 3);
  }
  for (int s = 0; s < 4; ++s) EXPECT_TRUE(Plays(gSystemSounds[s])) << s;
  PlaySystemSound(5);  // a fifth cuts the oldest off
  EXPECT_EQ(platform::KitIsSoundPlaying(first), -1);
  EXPECT_EQ(gSystemSoundNext, 1);
  // Slot 1, next in turn, is emptied even though no sound takes it.
  PlaySystemSound(9);  // missing: silent, the slot index stays
  EXPECT_EQ(gSystemSoundNext, 1);
  EXPECT_EQ(gSystemSounds[1], -1);
  const std::size_t reported = reports_.size();
  // With mute switch 3 set, system sounds are skipped, and neither the index nor the reports move.
  gVarBankG[G::MuteSwitches + 3] = 1;
  PlaySystemSound(2);
  EXPECT_EQ(gSystemSoundNext, 1);
  EXPECT_EQ(reports_.size(), reported);
}

TEST_F(ChannelsTest, LoopFadesAndCrossFade) {
  Sound("kr_se/RAIN.ogg", 1.0);
  Sound("kr_se/WIND.ogg", 1.0);
  FadeInLoopSound("RAIN", 2, 600);  // ten ticks of 0x10000 / 10
  EXPECT_EQ(gLoopLevels[2], 0);
  EXPECT_EQ(gLoopSteps[2], 6553);
  Tick(10);
  // Ten steps reach 65530 and the sound plays at VolumeToLevel(254 × 65530 / 65536); the eleventh
  // tick clamps to kLoopLevelFull and ends the fade.
  EXPECT_EQ(gLoopLevels[2], 65530);
  EXPECT_EQ(Level(gLoopSounds[2]), platform::VolumeToLevel(254 * 65530 / 65536));
  Tick();
  EXPECT_EQ(gLoopLevels[2], kLoopLevelFull);
  EXPECT_EQ(gLoopSteps[2], 0);

  gVarBankS[S::LoopSeDuck] = 5;  // half while a voice plays: no voice now
  Tick();
  EXPECT_EQ(Level(gLoopSounds[2]), -8);
  gVarBankS[S::LoopSeDuck] = 0;

  FadeOutLoopSound(2, 300);  // five ticks of -13107
  EXPECT_EQ(gLoopSteps[2], -13107);
  Tick(5);
  // Five steps of 13107 leave 65536 - 65535 = 1, so the sound stays loaded until the next tick
  // takes the level to 0 and releases it.
  EXPECT_EQ(gLoopLevels[2], 1);
  EXPECT_GE(gLoopSounds[2], 0);
  Tick();
  EXPECT_EQ(gLoopSounds[2], -1);
  EXPECT_EQ(gLoopLevels[2], 0);

  PlayLoopSound("RAIN", 3);
  PlayLoopSound("WIND", 4);
  FadeOutLoopSound(0, 30);  // every channel, silenced at once, still loaded
  EXPECT_EQ(gLoopLevels[3], 0);
  EXPECT_EQ(gLoopLevels[4], 0);
  EXPECT_GE(gLoopSounds[3], 0);
  // Channel 255 stops every loop channel.
  StopLoopSound(255);
  for (int c = 0; c < kLoopChannels; ++c) EXPECT_EQ(gLoopSounds[c], -1);

  // Channels outside the eight are refused whole.
  PlayLoopSound("RAIN", 8);
  // Channels -1, 8 and 9 lie outside 0 to 7, so these calls do nothing and report nothing.
  FadeInLoopSound("RAIN", -1, 600);
  FadeOutLoopSound(9, 600);
  StopLoopSound(8);
  EXPECT_TRUE(reports_.empty());

  // The first cross-fade goes to channel 1 and fades channel 0 from full.
  PlayLoopSound("RAIN", 0);
  EXPECT_EQ(gLoopSoundName, "RAIN");
  // gLoopSoundName holds the name played on channel 0; the cross-fade raises channel 1 and lowers
  // channel 0 by 6553 per tick, both over 600 ms.
  CrossFadeLoopSound("WIND", 600);
  EXPECT_EQ(gCrossFadeChannel, 1);
  EXPECT_EQ(gLoopSteps[1], 6553);
  EXPECT_EQ(gLoopSteps[0], -6553);
  EXPECT_EQ(gLoopLevels[0], kLoopLevelFull);
  // Eleven ticks finish both fades: channel 0 is released and channel 1 is full.
  Tick(11);
  EXPECT_EQ(gLoopSounds[0], -1);
  EXPECT_EQ(gLoopLevels[1], kLoopLevelFull);
  EXPECT_EQ(gLoopSoundName, "");  // channel 0 faded out: its name is forgotten
  // After a cross-fade that ended on channel 1, channel 0 means channel 1.
  PlayLoopSound("RAIN", 0);
  EXPECT_EQ(gLoopSounds[0], -1);
  platform::SoundInfo info;
  platform::KitGetSoundInfo(gLoopSounds[1], &info);
  EXPECT_EQ(info.path, "kr_se\\RAIN.ogg");
  // A cross-fade under 60 ms switches on the next tick.
  CrossFadeLoopSound("WIND", 50);
  EXPECT_EQ(gCrossFadeChannel, 0);
  Tick();
  EXPECT_EQ(gLoopLevels[0], kLoopLevelFull);
  EXPECT_EQ(gLoopSounds[1], -1);
}

TEST_F(ChannelsTest, MultiSlots) {
  Sound("kr_cv/HEY.ogg", 0.5);
  Sound("kr_se/DING.ogg", 0.3);
  // Names are stored upper-cased, and HEY is found in the voice folder kr_cv.
  PlayMultiSound("hey");
  EXPECT_EQ(gMultiSoundNames[0], "HEY");
  for (int i = 1; i < kMultiSlots; ++i) PlayMultiSound("DING");
  const int firstHandle = gMultiSounds[0];
  PlayMultiSound("DING");  // all busy: slot 0 takes it
  EXPECT_EQ(platform::KitIsSoundPlaying(firstHandle), -1);
  EXPECT_EQ(gMultiSoundNames[0], "DING");
  EXPECT_TRUE(ReleaseFinishedMultiSounds());
  // Twenty-five ticks are 400 ms, past every 0.3 s DING, so each slot is released.
  Tick(25);
  for (int i = 0; i < kMultiSlots; ++i) EXPECT_EQ(gMultiSounds[i], -1);
  PlayMultiSound("DING");
  // OFF stops slot 0's sound.
  PlayMultiSound("OFF");
  EXPECT_EQ(gMultiSounds[0], -1);
  PlayMultiSound("GONE");
  EXPECT_EQ(reports_.back(), std::string("1:SE: GONE") + kMsgMissingSuffix);
}

TEST_F(ChannelsTest, OggMusicLoopsFadesAndMutes) {
  Sound("kr_ogm/BGM03.OGG", 1.0);
  Sound("kr_ogm/BGM40.OGG", 1.0);
  // Loop points are indexed by music number minus one and given in milliseconds: 250 ms at 11025
  // Hz is 11025 / 4 frames.
  state::gBgmLoopPoints[2] = 250;
  PlayBgm(3);
  EXPECT_EQ(gVarBankS[S::CurrentBgm], 3);
  EXPECT_EQ(gVarBankS[S::RequestedBgm], 3);
  platform::SoundInfo info;
  ASSERT_TRUE(platform::KitGetSoundInfo(gBgmSound, &info));
  EXPECT_TRUE(info.loop);
  EXPECT_EQ(info.loopStartFrames, 11025 / 4);
  const int handle = gBgmSound;
  Tick(10);
  PlayBgm(3);  // the same music keeps playing
  EXPECT_EQ(gBgmSound, handle);

  // The music switch stops Ogg music in place; clearing it goes on from there.
  gVarBankG[G::MuteSwitches] = 1;
  // Mute switch 0 is the music switch.
  ApplyMuteSwitches();
  EXPECT_FALSE(Plays(gBgmSound));
  platform::KitGetSoundInfo(gBgmSound, &info);
  const int64_t at = info.positionFrames;
  Tick(10);
  gVarBankG[G::MuteSwitches] = 0;
  ApplyMuteSwitches();
  EXPECT_TRUE(Plays(gBgmSound));
  platform::KitGetSoundInfo(gBgmSound, &info);
  EXPECT_EQ(info.positionFrames, at);

  FadeOutBgm(100);  // 30 ticks from 3000
  // CurrentBgm drops to 0 as soon as the fade starts; the sound itself is released only after the
  // thirtieth tick.
  EXPECT_EQ(gVarBankS[S::CurrentBgm], 0);
  Tick(15);
  EXPECT_EQ(Level(gBgmSound), platform::VolumeToLevel(255 * 1500 / 3000 * 255 / 256));
  Tick(15);
  EXPECT_EQ(gBgmSound, -1);

  PlayBgm(40);  // beyond the 32 loop points: loops from the start
  ASSERT_TRUE(platform::KitGetSoundInfo(gBgmSound, &info));
  EXPECT_EQ(info.loopStartFrames, 0);
  gVarBankS[S::BgmPlayOnce] = 1;
  PlayBgm(3);
  platform::KitGetSoundInfo(gBgmSound, &info);
  EXPECT_FALSE(info.loop);
  PlayBgm(0);
  EXPECT_EQ(gBgmSound, -1);
  gVarBankG[G::MuteSwitches] = 1;
  // Muted music is not loaded, yet the number is still stored as current.
  PlayBgm(3);
  EXPECT_EQ(gBgmSound, -1);
  EXPECT_EQ(gVarBankS[S::CurrentBgm], 3);
}

TEST_F(ChannelsTest, WadyMusicSwitchesPauseAndResume) {
  // Wady music comes from kr_bgm.kru, entry M01 at offset 0, and plays through a stream buffer
  // rather than a sound handle.
  resources::gBgmIsWady = 1;
  const auto m1 = EncodeWady(test::MakeTone(8000, 1, 5.0), 0);
  test::WriteBytes(folder_.Path() / "kr_bgm.kru", m1);
  resources::gBgmArchive.names.Add("M01");
  resources::gBgmArchive.offsets.push_back(0);
  PlayBgm(1);
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
  const int buffer = gStreamBuffer;
  // Playing the same number again keeps the same stream buffer.
  PlayBgm(1);
  EXPECT_EQ(gStreamBuffer, buffer);

  PauseAllSound();
  EXPECT_EQ(gStreamPlayState, kStreamPaused);
  EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 0);
  ResumeAllSound();
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
  EXPECT_EQ(platform::KitIsStreamPlaying(gStreamBuffer), 1);

  // Extended layout: the music bit pauses; cleared without a stream it plays the number again.
  state::gConfig.extendedVolumes = 1;
  for (int t = 0; t < 7; ++t) gVolumeSliderOfType[t] = t;
  // With extended volumes on and each slider mapped to its own type, bit 1 of ExtMuteMask mutes
  // the music.
  gVarBankG[G::ExtMuteMask] = 1 << 1;
  ApplyMuteSwitches();
  EXPECT_EQ(gStreamPlayState, kStreamPaused);
  gVarBankG[G::ExtMuteMask] = 0;
  ApplyMuteSwitches();
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
  // After StopWadyStream, clearing the mute starts music number 1 again from CurrentBgm.
  StopWadyStream();
  ApplyMuteSwitches();
  EXPECT_EQ(gStreamPlayState, kStreamPlaying);
  EXPECT_EQ(gVarBankS[S::CurrentBgm], 1);

  // Focus: inactive silences at once, regaining fades the master in over m steps.
  backend_->Queue({0, platform::ScriptedEvent::Kind::Focus, 0, 0});
  backend_->Pump();
  Tick();
  EXPECT_EQ(gSoundEnabled, 0);
  EXPECT_EQ(platform::KitGetStreamVolume(gStreamBuffer), -9999);
  backend_->Queue({0, platform::ScriptedEvent::Kind::Focus, 1, 0});
  backend_->Pump();
  const uint32_t slept = backend_->SleptMilliseconds();
  // On regaining focus the master fades in; with ExtVolumes at 40 the fade sleeps 40 ms and leaves
  // the setting unchanged.
  gVarBankG[G::ExtVolumes] = 40;
  Tick();
  EXPECT_EQ(gSoundEnabled, 1);
  EXPECT_EQ(backend_->SleptMilliseconds() - slept, 40u);
  EXPECT_EQ(gVarBankG[G::ExtVolumes], 40);
  // SoundInBackground keeps sound enabled when focus is lost.
  gVarBankG[G::SoundInBackground] = 1;
  backend_->Queue({0, platform::ScriptedEvent::Kind::Focus, 0, 0});
  backend_->Pump();
  Tick();
  EXPECT_EQ(gSoundEnabled, 1);

  // Music number 0 stops the stream and clears CurrentBgm.
  PlayBgm(0);
  EXPECT_EQ(gStreamPlayState, kStreamStopped);
  EXPECT_EQ(gVarBankS[S::CurrentBgm], 0);
}

}  // namespace
}  // namespace koru::sound
