// The sound channels on the kit's sounds: voice, two background voices, Ogg
// music, one effect, four rotating system-sound slots, eight loop channels
// with fades and a cross-fade, eight free multi slots; the per-frame sound
// tick, the off-switch re-evaluation, pause and resume, and the start-up reset.
// A handle of -1 is an empty channel.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::sound {

inline int32_t gVoiceSound = -1;
inline int32_t gVoiceCharacterVolume = 256;
inline int32_t gVoiceSuppressed = 0;
inline double gVoiceRateFactor = 1.0;
// The last voice a script named (the replay-voice button plays it again); saved with a game.
inline std::string gLastVoiceName;
inline int32_t gBackgroundVoices[2] = {-1, -1};
inline int32_t gBackgroundVoiceVolume = 256;
// The background-voice command text, written by the interpreter, replayed after the configuration screen.
inline std::string gBackgroundVoiceName;
inline int32_t gBgmSound = -1;
inline int32_t gBgmFade[2] = {0, 0};  // counter (3000 at start, 0 none), step per tick
inline int32_t gEffectSound = -1;
inline int32_t gSystemSounds[4] = {-1, -1, -1, -1};
inline int32_t gSystemSoundNext = 0;
inline constexpr int kLoopChannels = 8;
inline constexpr int32_t kLoopLevelFull = 0x10000;
inline int32_t gLoopSounds[kLoopChannels] = {-1, -1, -1, -1, -1, -1, -1, -1};
inline int32_t gLoopLevels[kLoopChannels] = {};
inline int32_t gLoopSteps[kLoopChannels] = {};
inline int32_t gCrossFadeChannel = 0;
inline std::string gLoopSoundName;
inline constexpr int kMultiSlots = 8;
inline int32_t gMultiSounds[kMultiSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
inline std::string gMultiSoundNames[kMultiSlots];
// Ogg music stopped in place by an off switch, to go on when the switch clears.
inline bool gBgmMuted = false;
// The music number the channel was last given (0 none), as SysSlot::CurrentBgm
// says it, but kept by the sound code alone: a new game's reset of the S bank
// clears that slot while the music plays on, and a save records what is heard.
inline int32_t gBgmNumberPlaying = 0;

// Texts of the missing-sound reports.
inline constexpr const char kMsgMissingSuffix[] = " \x82\xaa\x82\xc8\x82\xa2";  // " がない"

// The sound tick, once per frame.
void UpdateSound();
void ApplySoundVolumes();
void ApplyMuteSwitches();
void PauseAllSound();
void ResumeAllSound();
// The start-up reset of every channel and the opening of the sound device.
void ResetSoundSystem();
// Blocking 33-step fade from `volume`, then stop and release.
void FadeOutAndFreeSound(int sound, int volume);

// Handles of the named voice or effect through the archives, or -1.
int LoadVoiceSound(std::string_view name);
int LoadEffectSound(std::string_view name);

// 0 played, 1 not played (filtered, switched off, empty, suppressed), -1 not found.
int PlayVoice(std::string_view name);
void StopVoice();
bool IsVoicePlaying();
// "" or "OFF" stops; "A" plays one background voice; "A.B" plays two.
void PlayBackgroundVoices(const std::string& text);
void StopBackgroundVoices();

// 0 stops; otherwise music `number` unless it is already the current one.
void PlayBgm(int number);
void FadeOutBgm(int step);

void PlaySoundEffect(std::string_view name);
void StopSoundEffect();
void FadeOutSoundEffect();
bool IsSoundEffectPlaying();
void PlaySystemSound(int number);
// The system sounds the screens play, by what they answer.
namespace SystemSound {
inline constexpr int Click = 1;
inline constexpr int Cancel = 2;
inline constexpr int Confirm = 3;
inline constexpr int Hover = 4;
inline constexpr int Open = 5;
inline constexpr int Close = 6;
inline constexpr int QuickButton = 9;
}  // namespace SystemSound

void PlayLoopSound(std::string_view name, int channel);
void FadeInLoopSound(std::string_view name, int channel, int milliseconds);
// Channel 0 fades all eight.
void FadeOutLoopSound(int channel, int milliseconds);
void CrossFadeLoopSound(std::string_view name, int milliseconds);
// Stops loop channel `channel`; 255 stops all of them. Other values are ignored.
void StopLoopSound(int channel);

// "OFF" stops all slots.
void PlayMultiSound(std::string_view name);
void StopMultiSounds();
// Releases the slots that have ended; true while any still plays.
bool ReleaseFinishedMultiSounds();

KORU_FRESH_STATE(Channels, gVoiceSound, gVoiceCharacterVolume, gVoiceSuppressed, gVoiceRateFactor, gLastVoiceName,
    gBackgroundVoices, gBackgroundVoiceVolume, gBackgroundVoiceName, gBgmSound, gBgmFade, gEffectSound, gSystemSounds,
    gSystemSoundNext, gLoopSounds, gLoopLevels, gLoopSteps, gCrossFadeChannel, gLoopSoundName, gMultiSounds,
    gMultiSoundNames, gBgmMuted, gBgmNumberPlaying);

}  // namespace koru::sound
