// The WADY music player: a looping four-second ring of 16-bit PCM on the kit's
// stream buffer, refilled a second at a time behind the play cursor from the
// music file, with the loop point's decoder values, a fade and silence after
// the end for music played once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/fresh_state.h"

namespace koru::sound {

enum StreamPlayState : int32_t { kStreamStopped = 0, kStreamPlaying = 1, kStreamPaused = 2 };

// The sound device is up; music and the sound tick need it.
inline bool gSoundReady = false;
inline int32_t gStreamPlayState = kStreamStopped;
// The kit stream buffer of the current music, -1 none.
inline int gStreamBuffer = -1;

struct WadyStreamState {
  bool open = false;
  std::FILE* file = nullptr;
  int scale = 0;
  int channels = 0;
  int rate = 0;
  int32_t dataLength = 0;
  int bytesPerSecond = 0;  // of PCM: one segment of the ring
  int64_t dataEnd = 0;     // file offsets
  int64_t loopStartPosition = 0;
  int64_t readPosition = 0;
  int16_t loopValues[2] = {0, 0};
  int16_t values[2] = {0, 0};
  int writeSegment = 0;
  int refillTicks = 0;
  bool shortMusic = false;  // the whole piece fits the ring and plays once
  bool loopUsable = false;  // the loop point lies in the data; else the end is followed by silence
  bool endPassed = false;
  int fadeLevel = 0;
  int fadeStep = 0;
  int attenuation = 0;  // the last base attenuation, hundredths of a decibel
  std::vector<uint8_t> codeBuffer;
  std::vector<int16_t> pcmBuffer;
};
inline WadyStreamState gWadyStream;

// Opens the sound output; sets gSoundReady when a device serves it.
void InitStreamDevice();
// Starts the music whose WADY header lies at `offset` in the file at `path`.
void StartWadyStream(const std::string& path, int64_t offset);
void StopWadyStream();
void ApplyStreamVolume();
void StartStreamFade(int step);
// The last step of every sound tick.
void RefillWadyStream();
// Stops the buffer in place while Playing, and sets Paused.
void PauseWadyStream();
// Plays the buffer again (looping, or once for a short piece) and sets Playing;
// nothing without a buffer.
void ResumeWadyStream();

KORU_FRESH_STATE(WadyStream, gSoundReady, gStreamPlayState, gStreamBuffer, gWadyStream);

}  // namespace koru::sound
