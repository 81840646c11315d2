#include "sound/channels.h"

namespace koru::sound {

void UpdateSound() {}

bool IsVoicePlaying() { return false; }
bool IsSoundEffectPlaying() { return false; }

void StopVoice() {}
void StopSoundEffect() {}
void PlayBackgroundVoices(const std::string&) {}
void StopBackgroundVoices() {}
void PlayBgm(int) {}
void StopLoopSound(int) {}
void StopMultiSounds() {}

}  // namespace koru::sound
