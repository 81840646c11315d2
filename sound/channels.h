// The sound channels.
#pragma once

#include <cstdint>
#include <string>

namespace koru::sound {

inline std::string gBackgroundVoiceName;

// The sound tick, once per frame.
void UpdateSound();

bool IsVoicePlaying();
bool IsSoundEffectPlaying();

void StopVoice();
void StopSoundEffect();
void PlayBackgroundVoices(const std::string& name);
void StopBackgroundVoices();
void PlayBgm(int number);
// Stops loop channel `channel`; 255 stops all of them.
void StopLoopSound(int channel);
void StopMultiSounds();

}  // namespace koru::sound
