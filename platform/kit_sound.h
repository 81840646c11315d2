// The kit's sounds and the one music stream buffer, played by our mixer
// (platform/mixer.h). Every operation on a handle that is not live answers -1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mixer.h"

namespace koru::platform {

// Play types of KitPlaySound.
enum SoundPlayType { kPlayNormal = 0, kPlayBack = 1, kPlayLoop = 3 };

// Opens the sound output (0: a device plays or records; -1: none, sounds run
// silently on the clock). Sounds work before it, silently.
int KitInitSoundOutput();
void KitEndSoundOutput();

// Loads and decodes a whole sound file (Ogg Vorbis, MP3, WAV) through the
// archive-first file layer; the path is Shift-JIS with "\" separators.
// `bufferCount` and `unused` are kept for the call's shape: one voice serves
// each sound, so overlapping plays of one handle restart it. -1 when missing
// or undecodable.
int KitLoadSound(const std::string& path, int bufferCount = 3, int unused = -1);
// A sound of samples decoded elsewhere (a movie's sound track), named `path`
// in the record; -1 when it holds no samples.
int KitLoadSoundFromPcm(Pcm pcm, const std::string& path);
// Type kPlayBack plays once, kPlayLoop loops from the loop start (kPlayNormal
// plays once too: nothing here waits). `fromStart` 0 continues where the
// sound was stopped.
int KitPlaySound(int handle, int type, int fromStart = 1);
int KitStopSound(int handle);
int KitDeleteSound(int handle, int logOff = 0);
// Every sound and stream buffer, out of the mixer too (the kit ends).
void KitDeleteEverySound();
// 1 while playing, 0 when not, -1 for a bad handle.
int KitIsSoundPlaying(int handle);
// The volume curve: 0-255 to a device level (hundredths of a decibel), set on the sound.
int KitSetSoundVolume(int volume, int handle);
// A device level in hundredths of a decibel (kept to -10000..0) set on the sound.
int KitSetSoundLevel(int level, int handle);
int KitSetSoundLoopStart(int milliseconds, int handle);
// Speed factor given to sounds loaded afterwards (1.0 normal).
int KitSetSoundCreateRate(float rate);

// The level a 0-255 volume takes: 5000 * log10(volume / 255), cut toward zero,
// -10000 for 0 and below; never above 0 (the device's loudest).
int VolumeToLevel(int volume);

// What a sound is doing, for the engine's tests and the null output's record.
struct SoundInfo {
  std::string path;
  int level = 0;
  bool playing = false;
  bool loop = false;
  double speed = 1.0;
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;
  int64_t positionFrames = 0;
  int64_t loopStartFrames = 0;
};
bool KitGetSoundInfo(int handle, SoundInfo* info);
std::size_t KitLiveSoundCount();

// Plays, stops and deletions in order, with the clock time (kept for the last 4096).
struct SoundEvent {
  enum class Kind { Play, Loop, Stop, Delete };
  uint32_t milliseconds = 0;
  Kind kind = Kind::Play;
  int handle = -1;
  std::string path;
};
const std::vector<SoundEvent>& KitSoundEvents();
void KitClearSoundEvents();

// --- The music stream buffer: a byte ring of 16-bit PCM. ---
struct StreamFormat {
  int formatTag = 1;  // 1 = PCM
  int channels = 0;
  int samplesPerSecond = 0;
  int avgBytesPerSecond = 0;
  int blockAlign = 0;
  int bitsPerSample = 16;
};
// Handle of a stopped ring of `bytes` bytes, or -1 when the format is not
// 16-bit PCM of one or two channels or the size is not whole frames.
int KitCreateStreamBuffer(const StreamFormat& format, int bytes);
int KitReleaseStreamBuffer(int handle);
// Copies into the ring at `offset` (what lock, copy and unlock do); -1 outside it.
int KitWriteStreamBuffer(int handle, int offset, const void* data, int bytes);
int KitSetStreamPosition(int handle, int bytes);
// The play cursor in bytes, or -1.
int KitGetStreamPosition(int handle);
int KitPlayStreamBuffer(int handle, int loop);
// Stops in place: playing again continues from the cursor.
int KitStopStreamBuffer(int handle);
int KitIsStreamPlaying(int handle);
// Level in hundredths of a decibel, kept to -10000..0.
int KitSetStreamVolume(int handle, int level);
int KitGetStreamVolume(int handle);
// Keeps every frame the cursor passes from now on (null output and tests).
int KitCaptureStream(int handle, bool on);
std::vector<int16_t> KitTakeStreamCapture(int handle);

// Forgets every sound and stream and closes the output.
void ResetKitSound();

}  // namespace koru::platform
