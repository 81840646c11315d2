// Sounds the sound tests make for themselves: tones as PCM, written as WAV or
// Ogg files into a scratch data folder.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mixer.h"
#include "platform/sound_decode.h"
#include "support/scratch_folder.h"
#include "tests/resources/resource_fixtures.h"

namespace koru::test {

// A tone of `hz` (a second partial at 3 * hz) with a slow swell, so that
// every stretch of it differs from every other.
inline platform::Pcm MakeTone(int rate, int channels, double seconds, double hz = 440.0, double amplitude = 12000.0) {
  platform::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  const auto frames = static_cast<int64_t>(seconds * rate);
  pcm.samples.resize(static_cast<std::size_t>(frames * channels));
  for (int64_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 0.37 * t);
    for (int c = 0; c < channels; ++c) {
      const double f = hz * (c == 0 ? 1.0 : 1.5);
      const double v = amplitude * swell * (0.8 * std::sin(2 * M_PI * f * t) + 0.2 * std::sin(2 * M_PI * 3 * f * t));
      pcm.samples[static_cast<std::size_t>(i * channels + c)] = static_cast<int16_t>(std::lround(v));
    }
  }
  return pcm;
}

// A fresh empty folder that becomes the working folder (the data folder) for
// the life of the object.
class ScratchDataFolder {
 public:
  explicit ScratchDataFolder(const std::string& name) {
    old_ = std::filesystem::current_path();
    path_ = ScratchFolder() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    std::filesystem::current_path(path_);
  }
  ~ScratchDataFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path old_;
  std::filesystem::path path_;
};

}  // namespace koru::test

#include <cstring>

#include "platform/kit_sound.h"
#include "resources/engine_archive.h"
#include "sound/channels.h"
#include "sound/volumes.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::test {

// A fresh headless kit with the null output, every sound setting and channel
// at its start, full standard volumes, and the sound system reset.
inline platform::HeadlessBackend& FreshSoundSystem(int width = 64, int height = 48) {
  sound::StopWadyStream();
  platform::HeadlessBackend& backend = FreshHeadlessKit(width, height);
  std::memset(state::gVarBankG, 0, sizeof state::gVarBankG);
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  state::gConfig = state::ConfigRecord{};
  for (int32_t& s : state::gConfig.voiceVolumeScale) s = 256;
  for (int i = 0; i < 5; ++i) state::gConfig.defaultVolumes[i] = 255;
  for (int i = 0; i < 32; ++i) state::gConfig.voiceVolumeDefaults[i] = 255;
  for (int32_t& p : state::gBgmLoopPoints) p = 0;
  for (std::string& p : state::gVoiceCharacterPrefixes) p.clear();
  for (int i = 0; i < 7; ++i) sound::gVolumeSliderOfType[i] = i;
  for (int32_t& v : sound::gVolumeDefault) v = 255;
  sound::gFilterMatchPrefix = 0;
  for (int i = 0; i < 32; ++i) {
    sound::gVoiceFilterX[i] = 0;
    sound::gVoiceFilterY[i] = 0;
    sound::gVoiceFilterNames[i].clear();
  }
  sound::gSoundEnabled = 1;
  state::gSubScreen = state::kSubNone;
  resources::gBgmIsWady = 0;
  resources::gBgmArchivePath = "kr_bgm.kru";
  resources::gBgmArchive.names.Clear();
  resources::gBgmArchive.offsets.clear();
  for (int i = 0; i < 10; ++i) {
    resources::gVoiceArchivePresent[i] = 0;
    resources::gVoiceArchivePrefixes[i] = i == 0 ? "kr_cv\\" : "kr_cv" + std::to_string(i + 1) + "\\";
    resources::gEffectArchivePrefixes[i] = i == 0 ? "kr_se\\" : "kr_se" + std::to_string(i + 1) + "\\";
  }
  resources::gVoiceArchivePresent[0] = 1;
  sound::gCrossFadeChannel = 0;
  sound::gLoopSoundName.clear();
  sound::gBackgroundVoiceName.clear();
  sound::gBgmFade[0] = sound::gBgmFade[1] = 0;
  sound::gBgmMuted = false;
  sound::gStreamPlayState = sound::kStreamStopped;
  sound::gStreamBuffer = -1;
  sound::gWadyStream = sound::WadyStreamState{};
  for (int c = 0; c < sound::kLoopChannels; ++c) sound::gLoopLevels[c] = sound::gLoopSteps[c] = 0;
  sound::ResetSoundSystem();
  return backend;
}

}  // namespace koru::test
