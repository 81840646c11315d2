// Our own sound mixer. Decoded sounds (voices) and byte-ring streams mix into
// one 16-bit stereo output: an SDL audio device whose own thread asks for
// samples, or a null output that renders as far as the backend's clock has come
// (the headless backend's virtual clock in tests, the wall clock when no device
// opens). Engine-side changes hold the output's lock (MixerLock).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace koru::platform {

// Decoded sound samples, 16-bit, interleaved.
struct Pcm {
  int rate = 0;
  int channels = 0;  // 1 or 2
  std::vector<int16_t> samples;
  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

inline constexpr int kMixRate = 44100;
// Positions count source frames in steps of 1 / kMixRate, so a source of a whole
// rate advances by exactly its rate per output frame and never drifts.
inline constexpr uint64_t kFrameUnit = kMixRate;

// Gain of a device level in hundredths of a decibel: 10^(level / 2000),
// the level kept to the device range -10000..0.
float LevelToGain(int level);

// One decoded sound as the mixer plays it. Fields change only under MixerLock.
struct MixVoice {
  std::shared_ptr<const Pcm> pcm;
  uint64_t position = 0;   // in source frames times kMixRate (exact for whole rates)
  uint64_t step = 0;       // per output frame, same unit
  int64_t loopStart = 0;   // frame a looping voice returns to
  bool playing = false;
  bool loop = false;
  float gain = 1.0f;
};

// A byte ring of 16-bit PCM played at its own rate (the music stream).
struct MixStream {
  int rate = 0;
  int channels = 0;
  int blockAlign = 0;
  std::vector<int16_t> ring;  // interleaved, ringFrames * channels samples
  int64_t ringFrames = 0;
  uint64_t position = 0;  // in ring frames times kMixRate
  uint64_t step = 0;
  bool playing = false;
  bool loop = false;
  float gain = 1.0f;
  bool capture = false;                // keep every frame the cursor passes
  std::vector<int16_t> captured;       // interleaved as the ring
};

// What the mixer renders from.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Plays what is due before a change (the null output follows its clock).
  virtual void CatchUp() {}
  // True for an output that plays or records (a device), false for the silent fallback.
  virtual bool IsDevice() const = 0;
  virtual const char* Name() const = 0;
};

enum class SoundOutputKind {
  Auto,      // headless backend: recording null output; otherwise the SDL device
  Sdl,       // the SDL audio device (with SDL's own driver choice, "dummy" included)
  Null,      // null output on the backend's clock, counted as a device (tests)
  Silent,    // null output on the backend's clock, no device
};

// Opens the output the mixer renders to, closing any other. Answers 0 when a
// device serves it, -1 when none could be opened (the mixer then runs
// silently on the backend's clock, so sounds still end on time).
int OpenSoundOutput(SoundOutputKind kind = SoundOutputKind::Auto);
void CloseSoundOutput();
// Closes the output and forgets every voice and stream.
void ClearMix();
bool SoundOutputIsDevice();
const char* SoundOutputName();

// Mixes `frames` stereo frames at kMixRate; the output's thread calls it.
void RenderMix(int16_t* out, int frames);
// Frames rendered since the output opened (the null output's clock position).
int64_t RenderedFrames();
// Frames mixed into samples since the kit started: a device's, or a caller's of
// RenderMix. The null output's catch-up moves the voices on without mixing.
int64_t MixedFrames();

// Holds the output's lock after bringing the mix up to now.
class MixerLock {
 public:
  MixerLock();
  ~MixerLock();
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;
};

// Voices and streams the mixer plays; add and remove under MixerLock.
void AddMixVoice(const std::shared_ptr<MixVoice>& voice);
void RemoveMixVoice(const MixVoice* voice);
void AddMixStream(const std::shared_ptr<MixStream>& stream);
void RemoveMixStream(const MixStream* stream);

// Steps per output frame for a source rate and a speed factor.
uint64_t MixStep(int rate, double speed);

}  // namespace koru::platform
