// The configuration record fields the sound code reads, as the settings work
// names them; replaced by core/config_record.h once that lands on this branch.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

struct ConfigRecord {
  int32_t extendedVolumes = 0;
  int32_t loopSeUsesSeVolume = 0;
  int32_t defaultVolumes[5] = {};
  int32_t voiceVolumeScale[16] = {};
  int32_t voiceVolumeDefaults[32] = {};
};
inline ConfigRecord gConfig;
inline int32_t gBgmLoopPoints[32] = {};
inline std::string gVoiceCharacterPrefixes[16];

}  // namespace koru::core
