// Volumes: the seven volume types over the two setting layouts, the master
// scaling, per-character voice volumes, the voice filters and the rules by
// which a channel refuses to play.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::sound {

enum VolumeType : int32_t {
  kVolumeMaster = 0,
  kVolumeMusic = 1,
  kVolumeVoice = 2,
  kVolumeEffect = 3,
  kVolumeLoopEffect = 4,
  kVolumeSystem = 5,
  kVolumeBackgroundVoice = 6,
};

// 1 while sound is audible (window active, or sound kept in the background).
inline int32_t gSoundEnabled = 1;

// From the "_system" definitions (the extended volume page and the voice list).
inline int32_t gVolumeSliderOfType[7] = {};  // extended slider 0-9 of each volume type
inline int32_t gVolumeDefault[10] = {};      // defaults of the ten extended sliders
inline int32_t gFilterMatchPrefix = 0;       // non-zero: filters match only at the start
inline int32_t gVoiceFilterX[32] = {};       // -1: the entry shares entry gVoiceFilterY's setting
inline int32_t gVoiceFilterY[32] = {};
inline std::string gVoiceFilterNames[32];

// 0-255 from the settings of the active layout.
int GetVolume(int type);
// 0 while sound is not audible or a full-screen picture is shown; else
// volume * master / 256.
int ScaleByMaster(int volume);
// The factor (256 = unchanged) of a voice by its character prefix or filter entry.
int GetVoiceCharacterVolume(std::string_view name);
// True when the character switches or the filter list suppress the name.
bool IsVoiceFiltered(std::string_view name);

// The channels of the refusal table.
enum class SoundChannel {
  Voice,
  BackgroundVoice,
  MusicWady,
  MusicOgg,
  Effect,
  System,
  Loop,
  CrossFadeLoop,
  MultiVoice,
  MultiEffect,
};
// True when the switches, mute bits or a zero volume keep the channel silent
// (the name filter is the caller's own test).
bool IsChannelRefused(SoundChannel channel);
// True when the mute bit of the master or of `type` is set (extended layout).
bool IsMuteBitSet(int type);

KORU_FRESH_STATE(Volumes, gSoundEnabled, gVolumeSliderOfType, gVolumeDefault, gFilterMatchPrefix, gVoiceFilterX,
    gVoiceFilterY, gVoiceFilterNames);

}  // namespace koru::sound
