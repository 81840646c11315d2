/*
 * Drives the sound channels through the kit's sound calls: the voice and two background voices,
 * music (a WADY stream or a looped Ogg file, chosen by gBgmIsWady), one effect, four rotating
 * system-sound slots, the loop channels with their level ramps, and the multi-sound slots. A
 * handle of -1 marks an empty channel, and Release is the common way back to that state. Each
 * UpdateSound call advances the music fade and loop ramps, keeps background voice 0 silent under
 * the voice, reapplies volumes and frees finished multi sounds. ApplyMuteSwitches and the pause
 * and resume calls stop channels and replay them from remembered names or numbers.
 */
#include "sound/channels.h"

#include <cstdio>

#include "platform/fresh_state.h"
#include "platform/kit_input.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "script/logs.h"
#include "script/sync_events.h"
#include "sound/music_by_number.h"
#include "sound/volumes.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::sound {
namespace {

using platform::kPlayBack;
using platform::kPlayLoop;
using state::gVarBankG;
using state::gVarBankS;
namespace G = state::SettingSlot;
namespace S = state::SysSlot;

constexpr char kOff[] = "OFF";

bool WadyMode() { return resources::gBgmIsWady != 0; }

bool Playing(int handle) { return platform::KitIsSoundPlaying(handle) == 1; }

// Stops (when playing) and releases a channel's sound; the channel becomes empty.
void Release(int32_t& handle) {
  // An empty channel is left alone, so Release may be called on any channel without checking
  // first.
  if (handle < 0) return;
  if (Playing(handle)) platform::KitStopSound(handle);
  platform::KitDeleteSound(handle, 0);
  handle = -1;
}

void ReportMissing(const char* prefix, std::string_view name) {
  std::string text = prefix;
  text += name;
  text += kMsgMissingSuffix;
  state::ReportScriptError(state::kErrorPlay, text);
}

void ReportMissingVoice(std::string_view name) { ReportMissing("CV: ", name); }
void ReportMissingEffect(std::string_view name) { ReportMissing("SE: ", name); }

int BackgroundVoiceLevel() {
  // The volume is scaled by the character volume as a fraction of 256, then by master; volume 200
  // with character 128 gives 100 before ScaleByMaster.
  return ScaleByMaster(GetVolume(kVolumeBackgroundVoice) * gBackgroundVoiceVolume / 256);
}

int VoiceLevel() { return ScaleByMaster(GetVolume(kVolumeVoice) * gVoiceCharacterVolume / 256); }

bool ValidLoopChannel(int channel) { return channel >= 0 && channel < kLoopChannels; }

// Frames of a loop fade of `ms` milliseconds (0 means 2000), one tick each 60 ms.
int FadeTicks(int milliseconds) { return (milliseconds == 0 ? 2000 : milliseconds) / 60; }

// Starts a loop channel fading out from its level over `ticks`.
void FadeLoopDown(int channel, int ticks) {
  // A fade shorter than one 60 ms tick gives zero ticks and drops the level at once instead of
  // ramping.
  if (ticks == 0) {
    gLoopLevels[channel] = 0;
    return;
  }
  // The step rounds toward zero: level 1000 over 33 ticks (2000 ms) steps by -30. A level below
  // the tick count gives step 0, which UpdateSound would never advance, so the level is zeroed
  // instead.
  gLoopSteps[channel] = -gLoopLevels[channel] / ticks;
  if (gLoopSteps[channel] == 0) gLoopLevels[channel] = 0;
}

void FadeOutLoopChannel(int channel) {
  if (gLoopSounds[channel] < 0) return;
  // The fade blocks and uses the loop effect volume, not the channel's ramp level.
  FadeOutAndFreeSound(gLoopSounds[channel], GetVolume(kVolumeLoopEffect));
  gLoopSounds[channel] = -1;
}

// Stops every loop and keeps the name of the channel-0 loop for its replay.
void StopLoopsKeepingName() {
  // StopLoopSound(255) clears gLoopSoundName, so the name is saved and put back for
  // ApplyMuteSwitches and ResumeAllSound to replay channel 0.
  const std::string name = gLoopSoundName;
  StopLoopSound(255);
  gLoopSoundName = name;
}

// Ogg music has no stream buffer to pause: an off switch stops it in place
// instead, and clearing the switch lets it go on from there.
bool gBgmPlaysOnce = false;
KORU_FRESH_STATE(ChannelsLocals, gBgmPlaysOnce);

void MuteOggMusic() {
  // WADY music pauses through its stream instead; only a playing Ogg handle is stopped, and the
  // handle is kept for UnmuteOggMusic.
  if (WadyMode() || gBgmSound < 0 || !Playing(gBgmSound)) return;
  platform::KitStopSound(gBgmSound);
  gBgmMuted = true;
}

void UnmuteOggMusic() {
  if (!gBgmMuted) return;
  gBgmMuted = false;
  // The music restarts in the loop or one-shot mode PlayBgm chose, remembered in gBgmPlaysOnce.
  if (gBgmSound >= 0) platform::KitPlaySound(gBgmSound, gBgmPlaysOnce ? kPlayBack : kPlayLoop, 0);
}

void ReleaseOggMusic() {
  Release(gBgmSound);
  // With the flag cleared, a later UnmuteOggMusic does nothing.
  gBgmMuted = false;
}

void PauseMusic() {
  PauseWadyStream();
  // MuteOggMusic does nothing in WADY mode, so only the stream is paused there.
  MuteOggMusic();
}

// The master setting of the active layout (the focus fade-in walks it up).
int32_t& MasterSetting() {
  // With extended volumes the master is the extended slider that gVolumeSliderOfType maps to
  // kVolumeMaster; a slider outside 0 to 9 yields a local value shared with nothing else.
  if (state::gConfig.extendedVolumes != 0) {
    const int slider = gVolumeSliderOfType[kVolumeMaster];
    if (slider >= 0 && slider <= 9) return gVarBankG[G::ExtVolumes + slider];
    static int32_t none = 0;
    return none;
  }
  return gVarBankG[G::Volumes];
}

void PlayOneBackgroundVoice(std::string_view name, int channel, int playType) {
  // One shared character volume serves both background channels, so with two voices the second
  // name's volume is used for both by BackgroundVoiceLevel.
  gBackgroundVoiceVolume = GetVoiceCharacterVolume(name);
  const int h = LoadVoiceSound(name);
  if (h < 0) {
    ReportMissingVoice(name);
    return;
  }
  gBackgroundVoices[channel] = h;
  // A background voice starts silent while a voice handle is held; UpdateSound and StopVoice raise
  // it later.
  platform::KitSetSoundVolume(gVoiceSound >= 0 ? 0 : BackgroundVoiceLevel(), h);
  platform::KitPlaySound(h, playType, 1);
}

// The music number playing, in the slot scripts read and in the sound code's own record.
void SetCurrentBgm(int32_t number) {
  // PlayBgm compares against S::CurrentBgm to skip restarting the same number, so both records
  // must be set together.
  gVarBankS[S::CurrentBgm] = number;
  gBgmNumberPlaying = number;
}

}  // namespace

void FadeOutAndFreeSound(int sound, int volume) {
  const int start = ScaleByMaster(volume);
  for (int n = 32; n >= 0; --n) {
    platform::KitSetSoundVolume(start * n / 32, sound);
    platform::SleepMilliseconds(1);
  }
  platform::KitStopSound(sound);
  platform::KitDeleteSound(sound, 0);
}

int LoadVoiceSound(std::string_view name) {
  // Reset on each load so that PlayVoice can tell a voice withheld by its archive setting from a
  // missing file.
  gVoiceSuppressed = 0;
  const int rate = gVarBankG[G::VoiceRate];
  // A rate setting r gives the factor (255 - r/2)/255: r = 100 gives 205/255, about 0.80, and 0
  // keeps 1.0. The kit applies it to sounds created afterwards.
  gVoiceRateFactor = rate != 0 ? (255 - rate / 2) / 255.0 : 1.0;
  platform::KitSetSoundCreateRate(static_cast<float>(gVoiceRateFactor));
  // Archives are tried from index 9 down, so a file in a higher archive wins over the same name in
  // a lower one; absent archives are skipped.
  for (int i = 9; i >= 0; --i) {
    if (resources::gVoiceArchivePresent[i] == 0) continue;
    std::string path = resources::gVoiceArchivePrefixes[i];
    path += name;
    path += ".ogg";
    const int h = platform::KitLoadSound(path, 3, -1);
    if (h < 0) continue;
    // A voice found in archive 1 while its mute setting is on is deleted and flagged as
    // suppressed; no lower archive is tried.
    if (i == 1 && gVarBankG[G::MuteVoiceArchive2] != 0) {
      platform::KitDeleteSound(h, 0);
      gVoiceSuppressed = 1;
      return -1;
    }
    return h;
  }
  return -1;
}

int LoadEffectSound(std::string_view name) {
  // Effects are created at normal rate, undoing any voice rate factor left by LoadVoiceSound.
  platform::KitSetSoundCreateRate(1.0f);
  // A name containing .MP3 (case ignored) is loaded with its own extension; any other name gets
  // .ogg appended.
  const bool mp3 = platform::SjisFind(platform::SjisToUpper(name), ".MP3") != std::string::npos;
  // Effect archives are tried from index 2 down to 0.
  for (int i = 2; i >= 0; --i) {
    std::string path = resources::gEffectArchivePrefixes[i];
    path += name;
    if (!mp3) path += ".ogg";
    const int h = platform::KitLoadSound(path, 3, -1);
    if (h >= 0) return h;
  }
  return -1;
}

int PlayVoice(std::string_view name) {
  // The sync timeline is cleared first, even when the voice is then refused or missing.
  script::ClearSyncEvents();
  if (IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::Voice)) return 1;
  gVoiceCharacterVolume = GetVoiceCharacterVolume(name);
  Release(gVoiceSound);
  // An empty name still stops the previous voice; it only plays nothing new.
  if (name.empty()) return 1;
  int h = -1;
  // With S::NamesChanged set, the name with X appended is tried first and the plain name is the
  // fallback.
  if (gVarBankS[S::NamesChanged] != 0) h = LoadVoiceSound(std::string(name) + "X");
  if (h < 0) {
    h = LoadVoiceSound(name);
    // Refused, empty and suppressed voices return 1; only a missing voice returns -1, and it is
    // also reported.
    if (gVoiceSuppressed != 0) return 1;
    if (h < 0) {
      ReportMissingVoice(name);
      return -1;
    }
  }
  // Background voices are silenced while the voice plays; StopVoice and UpdateSound bring them
  // back.
  for (const int32_t bg : gBackgroundVoices) {
    if (bg >= 0) platform::KitSetSoundVolume(0, bg);
  }
  gVoiceSound = h;
  platform::KitSetSoundVolume(VoiceLevel(), h);
  platform::KitPlaySound(h, kPlayBack, 1);
  return 0;
}

void StopVoice() {
  script::ClearSyncEvents();
  if (gVoiceSound < 0) return;
  // The fade starts from the same character-scaled level that VoiceLevel gives, so the volume does
  // not jump.
  FadeOutAndFreeSound(gVoiceSound, GetVolume(kVolumeVoice) * gVoiceCharacterVolume / 256);
  gVoiceSound = -1;
  for (const int32_t bg : gBackgroundVoices) {
    if (bg >= 0) platform::KitSetSoundVolume(BackgroundVoiceLevel(), bg);
  }
}

bool IsVoicePlaying() { return Playing(gVoiceSound); }

void StopBackgroundVoices() {
  Release(gBackgroundVoices[0]);
  Release(gBackgroundVoices[1]);
}

void PlayBackgroundVoices(const std::string& text) {
  StopBackgroundVoices();
  // An empty text or OFF only stops the background voices.
  if (text.empty() || text == kOff) return;
  if (IsChannelRefused(SoundChannel::BackgroundVoice)) return;
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    if (IsVoiceFiltered(text)) return;
    // In the config sub-screen a single background voice plays once instead of looping.
    PlayOneBackgroundVoice(text, 0, state::gSubScreen == state::kSubConfig ? kPlayBack : kPlayLoop);
    return;
  }
  // The text is split at its first dot: A.B plays A on channel 0 and B on channel 1.
  const std::string_view names[2] = {std::string_view(text).substr(0, dot), std::string_view(text).substr(dot + 1)};
  for (int c = 0; c < 2; ++c) {
    if (IsVoiceFiltered(names[c])) continue;
    PlayOneBackgroundVoice(names[c], c, kPlayLoop);
    if (gBackgroundVoices[c] < 0) return;  // a missing first voice leaves the second untried
  }
}

void PlayBgm(int number) {
  // The request is stored even before sound is ready, so ResumeAllSound can start it later from a
  // stopped stream.
  gVarBankS[S::RequestedBgm] = number;
  if (!gSoundReady) return;
  // Number 0 stops whichever kind of music is active.
  if (number == 0) {
    if (WadyMode()) {
      StopWadyStream();
    } else {
      ReleaseOggMusic();
    }
    SetCurrentBgm(0);
    return;
  }
  // Asking again for the number already playing does nothing, so the music does not restart.
  if (number == gVarBankS[S::CurrentBgm]) return;
  if (WadyMode()) {
    StopWadyStream();
    // The number counts as current before the channel check, so a refused channel still remembers
    // it.
    SetCurrentBgm(number);
    if (IsChannelRefused(SoundChannel::MusicWady)) return;
    StartWadyBgm(number);
    return;
  }
  ReleaseOggMusic();
  SetCurrentBgm(number);
  if (IsChannelRefused(SoundChannel::MusicOgg)) return;
  platform::KitSetSoundCreateRate(1.0f);
  // The music archive's folder first; then the name as it stands beside it.
  char path[40];
  // Number 7 gives BGM07.OGG; snprintf stays within the 40 bytes of the buffer.
  std::snprintf(path, sizeof path, "kr_ogm\\BGM%02d.OGG", number);
  int h = platform::KitLoadSound(path, 3, -1);
  if (h < 0) {
    std::snprintf(path, sizeof path, "kr_ogmBGM%02d.OGG", number);
    h = platform::KitLoadSound(path, 3, -1);
  }
  // A missing music file is not reported, though its number already counts as current.
  if (h < 0) return;
  gBgmSound = h;
  // Only 32 loop points exist: any other number loops from the start.
  const int loopPoint = number >= 1 && number <= 32 ? state::gBgmLoopPoints[number - 1] : 0;
  platform::KitSetSoundLoopStart(loopPoint, h);
  platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeMusic)), h);
  // The one-shot choice is kept so UnmuteOggMusic replays in the same mode even if S::BgmPlayOnce
  // changes later.
  gBgmPlaysOnce = gVarBankS[S::BgmPlayOnce] != 0;
  platform::KitPlaySound(h, gBgmPlaysOnce ? kPlayBack : kPlayLoop, 1);
  // Any music fade still running is cancelled for the new piece.
  gBgmFade[0] = 0;
}

void FadeOutBgm(int step) {
  // The number is cleared at once, so a PlayBgm of the same number during the fade restarts the
  // music rather than being ignored.
  SetCurrentBgm(0);
  if (WadyMode()) {
    StartStreamFade(step);
    return;
  }
  if (gBgmSound >= 0 && step != 0) {
    // The Ogg fade counts 3000 down by `step` per UpdateSound call: step 100 takes 30 calls. A
    // step of 0 leaves the music playing.
    gBgmFade[0] = 3000;
    gBgmFade[1] = step;
  }
}

void PlaySoundEffect(std::string_view name) {
  if (IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::Effect)) return;
  Release(gEffectSound);
  if (name.empty()) return;
  const int h = LoadEffectSound(name);
  if (h < 0) {
    ReportMissingEffect(name);
    return;
  }
  gEffectSound = h;
  platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeEffect)), h);
  platform::KitPlaySound(h, kPlayBack, 1);
}

void StopSoundEffect() {
  if (gEffectSound < 0) return;
  // The effect is silenced and given 1 ms before release, a short cut next to FadeOutSoundEffect's
  // 33-step fade.
  platform::KitSetSoundVolume(0, gEffectSound);
  platform::SleepMilliseconds(1);
  Release(gEffectSound);
}

void FadeOutSoundEffect() {
  if (gEffectSound < 0) return;
  FadeOutAndFreeSound(gEffectSound, GetVolume(kVolumeEffect));
  gEffectSound = -1;
}

bool IsSoundEffectPlaying() { return Playing(gEffectSound); }

void PlaySystemSound(int number) {
  if (IsChannelRefused(SoundChannel::System)) return;
  // System sounds rotate over four slots, and each new one frees whatever its slot held, so at
  // most four overlap.
  const int slot = gSystemSoundNext & 3;
  Release(gSystemSounds[slot]);
  char name[16];
  std::snprintf(name, sizeof name, "SSE%02d", number);
  const int h = LoadEffectSound(name);
  if (h < 0) return;
  gSystemSounds[slot] = h;
  platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeSystem)), h);
  platform::KitPlaySound(h, kPlayBack, 1);
  // The rotation advances only after a successful load: from slot 3 the next is 0, and a missing
  // file leaves the same slot for the next call.
  gSystemSoundNext = (slot + 1) & 3;
}

namespace {

// The channel's sound faded out and the new one loaded into it: its handle, or -1 (reported)
// when the sound is missing.
int TakeLoopChannel(std::string_view name, int channel) {
  // The old sound is faded out, which blocks, even when the new one turns out to be missing; the
  // channel is then left empty.
  FadeOutLoopChannel(channel);
  const int h = LoadEffectSound(name);
  if (h < 0) {
    ReportMissingEffect(name);
    return -1;
  }
  gLoopSounds[channel] = h;
  return h;
}

}  // namespace

void PlayLoopSound(std::string_view name, int channel) {
  if (!ValidLoopChannel(channel)) return;  // outside the eight channels: refused
  // Outside the config sub-screen the channel-0 name is recorded before any refusal check, so a
  // refused loop can still be replayed by name later.
  if (state::gSubScreen != state::kSubConfig && channel == 0) gLoopSoundName = std::string(name);
  if (IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::Loop)) return;
  // While the cross-fade has moved to channel 1, a plain channel-0 request follows it there.
  if (channel == 0 && gCrossFadeChannel == 1) channel = 1;
  if (name.empty()) {
    StopLoopSound(channel);
    return;
  }
  const int h = TakeLoopChannel(name, channel);
  if (h < 0) return;
  // A loop started here plays at full level with no ramp.
  gLoopLevels[channel] = kLoopLevelFull;
  gLoopSteps[channel] = 0;
  platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeLoopEffect)), h);
  platform::KitPlaySound(h, state::gSubScreen == state::kSubConfig ? kPlayBack : kPlayLoop, 1);
}

void FadeInLoopSound(std::string_view name, int channel, int milliseconds) {
  if (!ValidLoopChannel(channel)) return;
  if (IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::Loop)) return;
  const int h = TakeLoopChannel(name, channel);
  if (h < 0) return;
  gLoopLevels[channel] = 0;
  const int ticks = FadeTicks(milliseconds);
  // 2000 ms gives 33 ticks and a step of kLoopLevelFull / 33; under 60 ms gives 0 ticks, and the
  // full step reaches full level in one update.
  gLoopSteps[channel] = ticks != 0 ? kLoopLevelFull / ticks : kLoopLevelFull;
  platform::KitSetSoundVolume(0, h);
  platform::KitPlaySound(h, kPlayLoop, 1);
  // Unlike PlayLoopSound, the name is recorded only once the sound has loaded.
  if (channel == 0) gLoopSoundName = std::string(name);
}

void FadeOutLoopSound(int channel, int milliseconds) {
  if (!ValidLoopChannel(channel)) return;
  // Channel 0 stands for every loop channel; any other number fades only itself.
  const int first = channel == 0 ? 0 : channel;
  const int last = channel == 0 ? kLoopChannels - 1 : channel;
  for (int c = first; c <= last; ++c) {
    if (gLoopSounds[c] < 0) {
      gLoopLevels[c] = 0;
      gLoopSteps[c] = 0;
      if (channel != 0) gLoopSounds[c] = -1;
      continue;
    }
    // Channels with a sound ramp down in UpdateSound, which releases each one when its level falls
    // below 1.
    FadeLoopDown(c, FadeTicks(milliseconds));
  }
}

void CrossFadeLoopSound(std::string_view name, int milliseconds) {
  if (IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::CrossFadeLoop)) return;
  // The cross-fade alternates between channels 0 and 1: the current one ramps down while the other
  // takes the new sound and ramps up from 0.
  const int current = gCrossFadeChannel;
  const int ticks = FadeTicks(milliseconds);
  if (gLoopSounds[current] >= 0) FadeLoopDown(current, ticks);
  const int next = 1 - current;
  gCrossFadeChannel = next;
  // Whatever the incoming channel held is dropped at once, without a fade.
  Release(gLoopSounds[next]);
  const int h = LoadEffectSound(name);
  if (h < 0) {
    ReportMissingEffect(name);
    return;
  }
  gLoopSounds[next] = h;
  gLoopLevels[next] = 0;
  // With zero ticks each ramp completes in a single update.
  if (ticks == 0) {
    gLoopSteps[next] = kLoopLevelFull;
    gLoopSteps[current] = -kLoopLevelFull;
  } else {
    gLoopSteps[next] = kLoopLevelFull / ticks;
    gLoopSteps[current] = -kLoopLevelFull / ticks;
    // The outgoing ramp restarts from full level, replacing the step FadeLoopDown set above.
    gLoopLevels[current] = kLoopLevelFull;
  }
  platform::KitSetSoundVolume(0, h);
  platform::KitPlaySound(h, kPlayLoop, 1);
}

void StopLoopSound(int channel) {
  // 255 stands for every loop channel.
  if (channel != 255 && !ValidLoopChannel(channel)) return;
  const int first = channel == 255 ? 0 : channel;
  const int last = channel == 255 ? kLoopChannels - 1 : channel;
  for (int c = first; c <= last; ++c) {
    if (gLoopSounds[c] < 0) continue;
    FadeOutLoopChannel(c);
    gLoopLevels[c] = 0;
    gLoopSteps[c] = 0;
  }
  // The channel-0 name is cleared even when only another single channel was stopped.
  gLoopSoundName.clear();
}

void PlayMultiSound(std::string_view name) {
  if (name == kOff) {
    StopMultiSounds();
    return;
  }
  // The name is tried as a voice first, then as an effect; the first found decides which refusal
  // rules and volume apply.
  int h = LoadVoiceSound(name);
  const bool voice = h >= 0;
  if (!voice) h = LoadEffectSound(name);
  if (h < 0) {
    ReportMissingEffect(name);
    return;
  }
  const bool refused = voice ? IsVoiceFiltered(name) || IsChannelRefused(SoundChannel::MultiVoice)
                             : IsChannelRefused(SoundChannel::MultiEffect);
  // Loading comes before the refusal check, so a refused sound is deleted again unplayed.
  if (refused) {
    platform::KitDeleteSound(h, 0);
    return;
  }
  int slot = 0;
  while (slot < kMultiSlots && gMultiSounds[slot] >= 0) ++slot;
  // With every slot busy, slot 0 is freed and reused.
  if (slot == kMultiSlots) {
    slot = 0;
    Release(gMultiSounds[0]);
  }
  gMultiSounds[slot] = h;
  gMultiSoundNames[slot] = platform::SjisToUpper(name);
  // Voices take the character volume times the voice volume over 256, as VoiceLevel does; effects
  // take the effect volume.
  const int volume = voice ? ScaleByMaster(GetVoiceCharacterVolume(name) * GetVolume(kVolumeVoice) / 256)
                           : ScaleByMaster(GetVolume(kVolumeEffect));
  platform::KitSetSoundVolume(volume, h);
  platform::KitPlaySound(h, kPlayBack, 1);
}

void StopMultiSounds() {
  for (int i = 0; i < kMultiSlots; ++i) {
    Release(gMultiSounds[i]);
    gMultiSoundNames[i].clear();
  }
}

// Answers whether any multi sound is still playing; finished ones are released as they are found.
bool ReleaseFinishedMultiSounds() {
  bool any = false;
  for (int i = 0; i < kMultiSlots; ++i) {
    if (gMultiSounds[i] < 0) continue;
    if (Playing(gMultiSounds[i])) {
      any = true;
    } else {
      Release(gMultiSounds[i]);
    }
  }
  return any;
}

void ApplySoundVolumes() {
  if (WadyMode()) {
    ApplyStreamVolume();
  } else if (gBgmSound >= 0) {
    platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeMusic)), gBgmSound);
  }
  if (gVoiceSound >= 0) platform::KitSetSoundVolume(VoiceLevel(), gVoiceSound);
  if (gEffectSound >= 0) platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeEffect)), gEffectSound);
  // Background voice 0 gets its level here only while no voice handle exists; otherwise
  // UpdateSound decides it.
  if (gVoiceSound < 0 && gBackgroundVoices[0] >= 0) {
    platform::KitSetSoundVolume(BackgroundVoiceLevel(), gBackgroundVoices[0]);
  }
  for (int c = 0; c < kLoopChannels; ++c) {
    if (gLoopSounds[c] < 0) continue;
    int v = GetVolume(kVolumeLoopEffect);
    const int duck = gVarBankS[S::LoopSeDuck];
    // While a voice plays, a duck setting d keeps (10 - d)/10 of the loop volume: d = 3 keeps 70%.
    if (duck != 0 && IsVoicePlaying()) v = (10 - duck) * v / 10;
    // The ramp level is applied in 64 bits before dividing by kLoopLevelFull.
    const int64_t level = static_cast<int64_t>(ScaleByMaster(v)) * gLoopLevels[c] / kLoopLevelFull;
    platform::KitSetSoundVolume(static_cast<int>(level), gLoopSounds[c]);
  }
}

void UpdateSound() {
  if (!gSoundReady) return;
  // With sound in the background allowed, window focus is ignored.
  if (gVarBankG[G::SoundInBackground] != 0) {
    gSoundEnabled = 1;
  } else {
    const int active = platform::KitIsWindowActive() != 0 ? 1 : 0;
    if (active != gSoundEnabled) {
      gSoundEnabled = active;
      if (active == 0) {
        ApplySoundVolumes();
      } else {
        // On regaining focus the master setting is walked up from 0, one step per millisecond with
        // every volume reapplied, then restored to its stored value.
        int32_t& master = MasterSetting();
        const int32_t m = master;
        for (int32_t v = 0; v < m; ++v) {
          master = v;
          platform::SleepMilliseconds(1);
          ApplySoundVolumes();
        }
        master = m;
      }
    }
  }
  // While an Ogg fade runs, the call returns after setting the music volume, so background voices,
  // loop ramps and multi sounds wait until the fade ends.
  if (gBgmFade[0] != 0) {
    gBgmFade[0] -= gBgmFade[1];
    if (gBgmFade[0] <= 0) {
      gBgmFade[0] = 0;
      // A count reaching 0 releases the music through PlayBgm(0).
      PlayBgm(0);
    } else {
      // A count of 1500 out of 3000 gives half the music volume.
      platform::KitSetSoundVolume(ScaleByMaster(GetVolume(kVolumeMusic) * gBgmFade[0] / 3000), gBgmSound);
      return;
    }
  }
  if (gBackgroundVoices[0] >= 0 && gVoiceSound >= 0) {
    // Background voice 0 stays silent while the voice plays and returns once it ends, though the
    // voice handle is still held.
    platform::KitSetSoundVolume(IsVoicePlaying() ? 0 : BackgroundVoiceLevel(), gBackgroundVoices[0]);
  }
  for (int c = 0; c < kLoopChannels; ++c) {
    if (gLoopSteps[c] == 0) continue;
    gLoopLevels[c] += gLoopSteps[c];
    // A falling ramp below 1 releases the sound; on channel 0 the remembered name goes too, so it
    // is not replayed.
    if (gLoopSteps[c] < 0 && gLoopLevels[c] < 1) {
      gLoopSteps[c] = 0;
      gLoopLevels[c] = 0;
      Release(gLoopSounds[c]);
      if (c == 0) gLoopSoundName.clear();
    } else if (gLoopSteps[c] > 0 && gLoopLevels[c] >= kLoopLevelFull) {
      // A rising ramp stops at full level.
      gLoopLevels[c] = kLoopLevelFull;
      gLoopSteps[c] = 0;
    }
  }
  ApplySoundVolumes();
  ReleaseFinishedMultiSounds();
  RefillWadyStream();
}

void ApplyMuteSwitches() {
  if (state::gConfig.extendedVolumes == 0) {
    // In the classic layout, all-sound-off pauses music and stops loops but leaves voice and
    // effect as they are.
    if (gVarBankG[G::AllSoundOff] != 0) {
      PauseMusic();
      StopLoopsKeepingName();
      return;
    }
    if (gVarBankG[G::MuteSwitches + 0] != 0) {
      MuteOggMusic();
      // Without a stream buffer the call ends here, so the loop switch below is not applied.
      if (gStreamBuffer < 0) return;
      PauseWadyStream();
    } else {
      UnmuteOggMusic();
      if (gStreamBuffer < 0) return;  // the current music number stays
      ResumeWadyStream();
    }
    // The loop switch is mute switch 3, or 2 when gConfig.loopSeUsesSeVolume is set.
    const int loopSwitch = state::gConfig.loopSeUsesSeVolume == 0 ? G::MuteSwitches + 3 : G::MuteSwitches + 2;
    if (gVarBankG[loopSwitch] != 0) {
      StopLoopsKeepingName();
    } else if (!gLoopSoundName.empty()) {
      PlayLoopSound(std::string(gLoopSoundName), 0);
    }
    return;
  }
  const int32_t mask = gVarBankG[G::ExtMuteMask];
  const int masterSlider = gVolumeSliderOfType[kVolumeMaster];
  // A set mask bit for the master slider silences everything here: music paused, loops stopped
  // with their name kept, background voices stopped.
  if (masterSlider >= 0 && masterSlider < 32 && ((static_cast<uint32_t>(mask) >> masterSlider) & 1u) != 0) {
    PauseMusic();
    StopLoopsKeepingName();
    PlayBackgroundVoices("");
    return;
  }
  if (IsMuteBitSet(kVolumeMusic)) {
    MuteOggMusic();
    if (gStreamBuffer < 0) return;
    PauseWadyStream();
  } else if (gStreamBuffer < 0) {
    // Muted Ogg music resumes where it stopped; otherwise the current number is cleared and
    // replayed so that PlayBgm does not skip it as already playing.
    if (gBgmMuted) {
      UnmuteOggMusic();
      return;
    }
    const int32_t old = gVarBankS[S::CurrentBgm];
    if (old != 0) {
      SetCurrentBgm(0);
      PlayBgm(old);
    }
    return;
  } else {
    ResumeWadyStream();
  }
  if (IsMuteBitSet(kVolumeLoopEffect)) {
    StopLoopsKeepingName();
  } else if (!gLoopSoundName.empty()) {
    PlayLoopSound(std::string(gLoopSoundName), 0);
  }
  if (IsMuteBitSet(kVolumeBackgroundVoice)) {
    PlayBackgroundVoices("");
  } else if (!gBackgroundVoiceName.empty()) {
    PlayBackgroundVoices(gBackgroundVoiceName);
  }
  if (IsMuteBitSet(kVolumeVoice)) StopVoice();
  if (IsMuteBitSet(kVolumeEffect)) FadeOutSoundEffect();
}

void PauseAllSound() {
  // Without a stream buffer nothing is paused, loops included.
  if (gStreamBuffer < 0) return;
  PauseWadyStream();
  StopLoopsKeepingName();
}

void ResumeAllSound() {
  switch (gStreamPlayState) {
    // A stopped stream restarts the music last requested.
    case kStreamStopped: PlayBgm(gVarBankS[S::RequestedBgm]); break;
    case kStreamPaused:
      if (gStreamBuffer < 0) return;
      ResumeWadyStream();
      break;
    default: break;
  }
  // The channel-0 loop is replayed from its remembered name.
  if (!gLoopSoundName.empty()) PlayLoopSound(std::string(gLoopSoundName), 0);
}

void ResetSoundSystem() {
  gBackgroundVoices[0] = gBackgroundVoices[1] = -1;
  gVoiceSound = gBgmSound = gEffectSound = -1;
  for (int32_t& s : gSystemSounds) s = -1;
  gSystemSoundNext = 0;
  // Sums a run of G-bank settings in 64 bits; an all-zero run is filled with defaults below.
  auto sum = [](int first, int count) {
    int64_t total = 0;
    for (int i = 0; i < count; ++i) total += gVarBankG[first + i];
    return total;
  };
  if (sum(G::Volumes, 5) == 0) {
    for (int i = 0; i < 5; ++i) gVarBankG[G::Volumes + i] = state::gConfig.defaultVolumes[i];
  }
  if (sum(G::VoiceVolumes, 32) == 0) {
    for (int i = 0; i < 32; ++i) gVarBankG[G::VoiceVolumes + i] = state::gConfig.voiceVolumeDefaults[i];
  }
  if (sum(G::ExtVolumes, 10) == 0) {
    for (int i = 0; i < 10; ++i) gVarBankG[G::ExtVolumes + i] = gVolumeDefault[i];
  }
  for (int c = 0; c < kLoopChannels; ++c) gLoopSounds[c] = -1;
  for (int i = 0; i < kMultiSlots; ++i) {
    gMultiSounds[i] = -1;
    gMultiSoundNames[i].clear();
  }
  SetCurrentBgm(0);
  // Not ready until gSoundReady is set again: PlayBgm and UpdateSound do nothing meanwhile.
  gSoundReady = false;
  InitStreamDevice();
}

}  // namespace koru::sound
