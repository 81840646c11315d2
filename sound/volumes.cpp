#include "sound/volumes.h"

#include "platform/sjis.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::sound {
namespace {

using state::gVarBankG;
namespace G = state::SettingSlot;

bool Extended() { return state::gConfig.extendedVolumes != 0; }

// The extended slider of a volume type, or -1 when the definitions name none
// of the ten (such a type reads silent and has no mute bit).
int SliderOf(int type) {
  if (type < 0 || type > 6) return -1;
  const int slider = gVolumeSliderOfType[type];
  return slider >= 0 && slider <= 9 ? slider : -1;
}

bool Contains(std::string_view text, std::string_view part) {
  return !part.empty() && platform::SjisFind(text, part) != std::string_view::npos;
}

bool BeginsWith(std::string_view text, std::string_view part) {
  return !part.empty() && text.substr(0, part.size()) == part;
}

bool Matches(std::string_view name, std::string_view part) {
  return gFilterMatchPrefix == 0 ? Contains(name, part) : BeginsWith(name, part);
}

bool Bit(int32_t mask, int bit) { return bit >= 0 && bit < 32 && ((static_cast<uint32_t>(mask) >> bit) & 1u) != 0; }

}  // namespace

int GetVolume(int type) {
  if (Extended()) {
    const int slider = SliderOf(type);
    return slider < 0 ? 0 : gVarBankG[G::ExtVolumes + slider];
  }
  const bool loopFollowsEffect = state::gConfig.loopSeUsesSeVolume != 0;
  switch (type) {
    case kVolumeMaster: return gVarBankG[G::Volumes + 0];
    case kVolumeMusic: return gVarBankG[G::Volumes + 1];
    case kVolumeVoice: return gVarBankG[G::Volumes + 2];
    case kVolumeEffect: return gVarBankG[G::Volumes + 3];
    case kVolumeLoopEffect: return gVarBankG[G::Volumes + (loopFollowsEffect ? 3 : 4)];
    case kVolumeSystem: return gVarBankG[G::Volumes + (loopFollowsEffect ? 4 : 3)];
    case kVolumeBackgroundVoice: return gVarBankG[G::Volumes + 4];
    default: return 0;
  }
}

int ScaleByMaster(int volume) {
  if (gSoundEnabled == 0 || state::gSubScreen == state::kSubPicture) return 0;
  return volume * GetVolume(kVolumeMaster) / 256;
}

int GetVoiceCharacterVolume(std::string_view name) {
  const std::string upper = platform::SjisToUpper(name);
  for (int i = 0; i < 16; ++i) {
    const std::string& prefix = state::gVoiceCharacterPrefixes[i];
    if (prefix.empty()) break;
    if (Contains(upper, prefix)) return state::gConfig.voiceVolumeScale[i] * gVarBankG[G::VoiceVolumes + i] / 255;
  }
  for (int j = 0; j < 32; ++j) {
    if (!Contains(upper, gVoiceFilterNames[j])) continue;
    if (gVoiceFilterX[j] != -1) return gVarBankG[G::VoiceVolumes + j];
    const int link = gVoiceFilterY[j];
    // A link outside the 32 entries names no setting: the voice keeps its volume.
    return link >= 0 && link < 32 ? gVarBankG[G::VoiceVolumes + link] : 256;
  }
  return 256;
}

bool IsVoiceFiltered(std::string_view name) {
  if (Extended()) {
    for (int i = 0; i < 16; ++i) {
      if (Bit(gVarBankG[G::VoiceOff], i) && Matches(name, state::gVoiceCharacterPrefixes[i])) return true;
    }
  } else {
    for (int i = 0; i < 16; ++i) {
      if (gVarBankG[G::VoiceOff + i] != 0 && BeginsWith(name, state::gVoiceCharacterPrefixes[i])) return true;
    }
  }
  for (int j = 0; j < 32; ++j) {
    if (Bit(gVarBankG[G::VoiceMuteMask], j) && Matches(name, gVoiceFilterNames[j])) return true;
  }
  return false;
}

bool IsMuteBitSet(int type) {
  const int32_t mask = gVarBankG[G::ExtMuteMask];
  return Bit(mask, SliderOf(kVolumeMaster)) || Bit(mask, SliderOf(type));
}

bool IsChannelRefused(SoundChannel channel) {
  struct Rule {
    int type;             // volume type of the channel
    int standardSwitch;   // G slot of its off switch in the standard layout, -1 none
    bool standardZero;    // standard layout: a zero volume refuses
    bool extendedZero;    // extended layout: a zero volume refuses
  };
  static constexpr Rule kRules[] = {
      {kVolumeVoice, G::MuteSwitches + 1, false, true},            // voice
      {kVolumeBackgroundVoice, G::MuteSwitches + 1, false, true},  // background voices
      {kVolumeMusic, G::MuteSwitches + 0, false, false},           // music, streamed
      {kVolumeMusic, G::MuteSwitches + 0, false, true},            // music, Ogg files
      {kVolumeEffect, G::MuteSwitches + 2, true, true},            // sound effect
      {kVolumeSystem, G::MuteSwitches + 3, false, true},           // system sound
      {kVolumeLoopEffect, -1, true, true},                         // loop sound
      {kVolumeLoopEffect, G::MuteSwitches + 3, false, false},      // cross-fade loop
      {kVolumeVoice, G::MuteSwitches + 1, false, true},            // multi slot, voice
      {kVolumeEffect, G::MuteSwitches + 2, true, true},            // multi slot, effect
  };
  const Rule& r = kRules[static_cast<int>(channel)];
  if (Extended()) return IsMuteBitSet(r.type) || (r.extendedZero && GetVolume(r.type) == 0);
  if (gVarBankG[G::AllSoundOff] != 0) return true;
  if (r.standardSwitch >= 0 && gVarBankG[r.standardSwitch] != 0) return true;
  return r.standardZero && GetVolume(r.type) == 0;
}

}  // namespace koru::sound
