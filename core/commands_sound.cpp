/*
 * Script sound commands: each reads its operands in record order, hands them to the sound channels
 * and returns 0, so stepping goes on at once. Voice and BackgroundVoice also keep the last names
 * in shared state.
 */
#include "core/commands_sound.h"

#include <string>

#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/backlog_store.h"
#include "script/sync_events.h"
#include "sound/channels.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core::commands {

namespace SysSlot = state::SysSlot;

int Voice(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  // Skipping passes voices by, but the line still knows its voice for a replay and the backlog.
  if (state::gSkipActive == 0) {
    // The sync base time is taken just before the voice starts; while skipping, neither happens.
    script::gSyncBaseTime = static_cast<int32_t>(platform::KitGetMilliseconds());
    sound::PlayVoice(name);
  }
  sound::gLastVoiceName = name;
  // The page's voice is recorded only while PlayState is non-zero, which TitleMode sets when a
  // game starts.
  if (state::gVarBankS[SysSlot::PlayState] != 0) presentation::gPageVoices = name;
  return 0;
}

int SoundEffect(StepRecord& r) {
  sound::PlaySoundEffect(ReadOperandString(r));
  return 0;
}

int LoopSound(StepRecord& r) {
  std::string name = ReadOperandOptionalString(r);
  const int channel = ReadOperandU8(r);
  // A name of "0" is passed on as an empty name.
  if (name == "0") name.clear();
  sound::PlayLoopSound(name, channel);
  return 0;
}

int LoopSoundOff(StepRecord& r) {
  const int channel = ReadOperandU8(r);
  sound::StopLoopSound(channel);
  // Channel 255 also fades out the sound effect.
  if (channel == 255) sound::FadeOutSoundEffect();
  return 0;
}

int Music(StepRecord& r) {
  const int n = ReadOperandI16(r);
  // A negative number fades out instead: -500 calls FadeOutBgm(500).
  if (n < 0) {
    sound::FadeOutBgm(-n);
  } else {
    sound::PlayBgm(n);
  }
  return 0;
}

int MultiSound(StepRecord& r) {
  sound::PlayMultiSound(ReadOperandOptionalString(r));
  return 0;
}

int LoopSoundFadeOut(StepRecord& r) {
  const int ms = ReadOperandI16(r);
  const int channel = ReadOperandU8(r);
  sound::FadeOutLoopSound(channel, ms);
  return 0;
}

int LoopSoundFadeIn(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  const int ms = ReadOperandI16(r);
  const int channel = ReadOperandU8(r);
  sound::FadeInLoopSound(name, channel, ms);
  return 0;
}

int LoopSoundCrossFade(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  const int ms = ReadOperandI16(r);
  sound::CrossFadeLoopSound(name, ms);
  return 0;
}

int BackgroundVoice(StepRecord& r) {
  std::string name = ReadOperandOptionalString(r);
  // "OFF" in any letter case, compared after SjisToUpper, becomes an empty name that is both
  // stored and played.
  if (platform::SjisToUpper(name) == "OFF") name.clear();
  sound::gBackgroundVoiceName = name;
  sound::PlayBackgroundVoices(name);
  return 0;
}

}  // namespace koru::core::commands
