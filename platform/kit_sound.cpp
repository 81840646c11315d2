/*
 * Keeps the kit's sounds and stream buffers in two handle tables. Each entry owns a shared mixer
 * object, a voice or a stream, which is registered with the mixer after the table accepts the
 * entry and removed from it before the entry is dropped. Fields the mixer reads are changed only
 * under MixerLock, while table bookkeeping and the event log stay outside it. A sound is decoded
 * whole into PCM and played through its one voice. A stream is a ring of 16-bit samples that the
 * caller writes into and whose cursor the mixer advances. Plays, loops, stops and deletions of
 * sounds go to a bounded log stamped with the backend clock.
 */
#include "platform/kit_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/backend.h"
#include "platform/handles.h"
#include "platform/kit_file.h"
#include "platform/mixer.h"
#include "platform/sound_decode.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

// The voice is what the mixer reads. The other fields are kept here for KitGetSoundInfo.
struct Sound {
  std::string path;
  std::shared_ptr<MixVoice> voice;
  // The last level asked for, in hundredths of a decibel. It is reported as stored rather than
  // recovered from the gain.
  int level = 0;
  double speed = 1.0;
};

struct Stream {
  std::shared_ptr<MixStream> mix;
  int level = 0;
};

// createRate is copied into each sound as it loads, so changing it leaves sounds already loaded at
// their old speed.
struct KitSoundState {
  HandleTable<Sound> sounds;
  HandleTable<Stream> streams;
  double createRate = 1.0;
  std::vector<SoundEvent> events;
};

KitSoundState& State() {
  static KitSoundState state;
  return state;
}
KORU_KIT_STATE(KitSound, State());

// Once the log holds 4096 events, the oldest 1024 go in a single erase, so this push leaves 3073.
// Trimming in blocks avoids shifting the whole vector on every event once the log is full.
void Record(SoundEvent::Kind kind, int handle, const std::string& path) {
  auto& events = State().events;
  if (events.size() >= 4096) events.erase(events.begin(), events.begin() + 1024);
  events.push_back(SoundEvent{CurrentBackend().Milliseconds(), kind, handle, path});
}


// Null for a handle that is not live. Every public call below checks this and answers -1.
Sound* GetSound(int handle) { return State().sounds.Get(handle); }
Stream* GetStream(int handle) { return State().streams.Get(handle); }

}  // namespace

int KitInitSoundOutput() { return OpenSoundOutput(SoundOutputKind::Auto); }

void KitEndSoundOutput() { CloseSoundOutput(); }

// Worked example: volume 128 gives 5000 * log10(0.502), about -1496.6, which is cut to -1496.
// Volume 255 gives 0. Volume 1 gives about -12032, which is clamped to -10000. A volume above 255
// gives a positive value, which is clamped to 0.
int VolumeToLevel(int volume) {
  if (volume <= 0) return -10000;
  const double level = 5000.0 * std::log10(volume / 255.0);
  const int cut = static_cast<int>(level);  // toward zero
  return std::clamp(cut, -10000, 0);
}

// A failed read or decode returns -1 before anything enters the table.
int KitLoadSound(const std::string& path, int, int) {
  const auto bytes = KitReadFile(path);
  if (!bytes) return -1;
  auto pcm = DecodeSound(*bytes);
  if (!pcm) return -1;
  return KitLoadSoundFromPcm(std::move(*pcm), path);
}

int KitLoadSoundFromPcm(Pcm pcm, const std::string& path) {
  // Rejecting empty PCM here lets later code treat Frames() - 1 as a valid last frame.
  if (pcm.Frames() <= 0 || pcm.rate <= 0) return -1;
  auto sound = std::make_unique<Sound>();
  sound->path = path;
  sound->speed = State().createRate;
  sound->voice = std::make_shared<MixVoice>();
  // The step comes from the sample rate and the speed, so the mixer plays the sound at `speed`
  // times its rate.
  sound->voice->step = MixStep(pcm.rate, sound->speed);
  sound->voice->pcm = std::make_shared<const Pcm>(std::move(pcm));
  // The pointer is copied before `sound` is moved into the table, because `sound` is empty
  // afterwards.
  auto voice = sound->voice;
  const int handle = State().sounds.Add(std::move(sound));
  // A failed Add leaves the voice unregistered, so the mixer never holds a voice without a table
  // entry.
  if (handle < 0) return -1;
  MixerLock lock;
  AddMixVoice(voice);
  return handle;
}

int KitPlaySound(int handle, int type, int fromStart) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  {
    MixerLock lock;
    MixVoice& v = *s->voice;
    // The position is counted in kFrameUnit steps per frame, so dividing gives the whole frame
    // reached.
    const bool atEnd = (v.position / kFrameUnit) >= static_cast<uint64_t>(v.pcm->Frames());
    // A sound that ran to its end restarts even when fromStart is 0, so resuming a finished
    // one-shot plays it again.
    if (fromStart != 0 || atEnd) v.position = 0;
    // kPlayNormal and kPlayBack both clear loop, so both play once.
    v.loop = type == kPlayLoop;
    v.playing = true;
  }
  Record(type == kPlayLoop ? SoundEvent::Kind::Loop : SoundEvent::Kind::Play, handle, s->path);
  return 0;
}

int KitStopSound(int handle) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  bool was = false;
  {
    MixerLock lock;
    was = s->voice->playing;
    s->voice->playing = false;
  }
  // Only a real stop is logged, so repeated stops of a silent sound add no events.
  if (was) Record(SoundEvent::Kind::Stop, handle, s->path);
  return 0;
}

int KitDeleteSound(int handle, int) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  {
    MixerLock lock;
    // The voice leaves the mixer first. The path is logged while `s` still points at the entry,
    // and Remove then destroys it.
    RemoveMixVoice(s->voice.get());
  }
  Record(SoundEvent::Kind::Delete, handle, s->path);
  return State().sounds.Remove(handle);
}

int KitIsSoundPlaying(int handle) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  MixerLock lock;
  return s->voice->playing ? 1 : 0;
}

// The level is stored and converted to a gain outside the lock. Only the store into the voice
// takes MixerLock.
int KitSetSoundVolume(int volume, int handle) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  s->level = VolumeToLevel(volume);
  const float gain = LevelToGain(s->level);
  MixerLock lock;
  s->voice->gain = gain;
  return 0;
}

int KitSetSoundLevel(int level, int handle) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  s->level = std::clamp(level, -10000, 0);
  const float gain = LevelToGain(s->level);
  MixerLock lock;
  s->voice->gain = gain;
  return 0;
}

int KitSetSoundLoopStart(int milliseconds, int handle) {
  Sound* s = GetSound(handle);
  if (!s) return -1;
  MixerLock lock;
  // Worked example: 1500 ms at 44100 Hz is 66150 frames. Widening to int64 keeps milliseconds *
  // rate from overflowing an int, and negative times count as 0.
  const int64_t frame = static_cast<int64_t>(std::max(milliseconds, 0)) * s->voice->pcm->rate / 1000;
  // A loop start past the end is held to the last frame.
  s->voice->loopStart = std::min(frame, s->voice->pcm->Frames() - 1);
  return 0;
}

int KitSetSoundCreateRate(float rate) {
  // Written as !(rate > 0) so that NaN is rejected along with zero and negatives.
  if (!(rate > 0.0f) || rate > 100.0f) return -1;
  State().createRate = rate;
  return 0;
}

bool KitGetSoundInfo(int handle, SoundInfo* info) {
  Sound* s = GetSound(handle);
  if (!s || !info) return false;
  // Every field is read under one lock, so playing, position and loop describe the same moment.
  MixerLock lock;
  const MixVoice& v = *s->voice;
  info->path = s->path;
  info->level = s->level;
  info->playing = v.playing;
  info->loop = v.loop;
  info->speed = s->speed;
  info->rate = v.pcm->rate;
  info->channels = v.pcm->channels;
  info->frames = v.pcm->Frames();
  info->positionFrames = static_cast<int64_t>(v.position / kFrameUnit);
  info->loopStartFrames = v.loopStart;
  return true;
}

std::size_t KitLiveSoundCount() { return State().sounds.Count(); }

const std::vector<SoundEvent>& KitSoundEvents() { return State().events; }
void KitClearSoundEvents() { State().events.clear(); }

// Worked example: two channels at 44100 Hz need blockAlign 4 and avgBytesPerSecond 176400. With
// 88200 bytes that makes a ring of 22050 frames, held as 44100 int16 samples.
int KitCreateStreamBuffer(const StreamFormat& f, int bytes) {
  // What the sound device accepts for our stream: 16-bit PCM, one or two
  // channels, a self-consistent block size, and a whole number of frames.
  if (f.formatTag != 1 || f.bitsPerSample != 16 || f.channels < 1 || f.channels > 2) return -1;
  if (f.samplesPerSecond < 100 || f.samplesPerSecond > 200000) return -1;
  if (f.blockAlign != f.channels * 2 || f.avgBytesPerSecond != f.samplesPerSecond * f.blockAlign) return -1;
  if (bytes <= 0 || bytes % f.blockAlign != 0) return -1;
  auto mix = std::make_shared<MixStream>();
  mix->rate = f.samplesPerSecond;
  mix->channels = f.channels;
  mix->blockAlign = f.blockAlign;
  mix->ringFrames = bytes / f.blockAlign;
  // The ring holds int16 values, so it has half as many entries as bytes.
  mix->ring.assign(static_cast<std::size_t>(bytes / 2), 0);
  mix->step = MixStep(f.samplesPerSecond, 1.0);
  auto stream = std::make_unique<Stream>();
  stream->mix = mix;
  const int handle = State().streams.Add(std::move(stream));
  if (handle < 0) return -1;
  MixerLock lock;
  AddMixStream(mix);
  return handle;
}

int KitReleaseStreamBuffer(int handle) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  {
    MixerLock lock;
    RemoveMixStream(s->mix.get());
  }
  return State().streams.Remove(handle);
}

int KitWriteStreamBuffer(int handle, int offset, const void* data, int bytes) {
  Stream* s = GetStream(handle);
  // An even offset and an even length keep every copy on whole 16-bit samples.
  if (!s || !data || offset < 0 || bytes < 0 || offset % 2 != 0 || bytes % 2 != 0) return -1;
  const std::size_t size = s->mix->ring.size() * 2;
  // The sum is taken in size_t, so a large offset plus bytes cannot wrap. Writes do not wrap
  // around the ring's end: with a ring of 88200 bytes, offset 88000 with 400 bytes answers -1.
  if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(bytes) > size) return -1;
  MixerLock lock;
  std::memcpy(reinterpret_cast<uint8_t*>(s->mix->ring.data()) + offset, data, static_cast<std::size_t>(bytes));
  return 0;
}

int KitSetStreamPosition(int handle, int bytes) {
  Stream* s = GetStream(handle);
  if (!s || bytes < 0) return -1;
  MixerLock lock;
  MixStream& m = *s->mix;
  // Bytes are rounded down to whole frames and held to the last frame. For example, byte 10 with
  // blockAlign 4 puts the cursor on frame 2.
  const int64_t frame = std::min<int64_t>(bytes / m.blockAlign, m.ringFrames - 1);
  m.position = static_cast<uint64_t>(frame) * kFrameUnit;
  return 0;
}

int KitGetStreamPosition(int handle) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  MixerLock lock;
  const MixStream& m = *s->mix;
  // The frame is taken modulo ringFrames, so a cursor that has run past the ring's length still
  // reports an offset inside the ring.
  const int64_t frame = static_cast<int64_t>(m.position / kFrameUnit) % m.ringFrames;
  return static_cast<int>(frame * m.blockAlign);
}

int KitPlayStreamBuffer(int handle, int loop) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  MixerLock lock;
  s->mix->loop = loop != 0;
  s->mix->playing = true;
  return 0;
}

int KitStopStreamBuffer(int handle) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  MixerLock lock;
  s->mix->playing = false;
  return 0;
}

int KitIsStreamPlaying(int handle) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  MixerLock lock;
  return s->mix->playing ? 1 : 0;
}

int KitSetStreamVolume(int handle, int level) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  s->level = std::clamp(level, -10000, 0);
  const float gain = LevelToGain(s->level);
  MixerLock lock;
  s->mix->gain = gain;
  return 0;
}

int KitGetStreamVolume(int handle) {
  Stream* s = GetStream(handle);
  // This returns the stored level, not the gain, and takes no mixer lock.
  return s ? s->level : -1;
}

int KitCaptureStream(int handle, bool on) {
  Stream* s = GetStream(handle);
  if (!s) return -1;
  MixerLock lock;
  s->mix->capture = on;
  return 0;
}

std::vector<int16_t> KitTakeStreamCapture(int handle) {
  Stream* s = GetStream(handle);
  if (!s) return {};
  MixerLock lock;
  std::vector<int16_t> out;
  // Swapping hands over everything captured and leaves the mixer an empty buffer, so each call
  // returns only frames kept since the last one.
  out.swap(s->mix->captured);
  return out;
}

void KitDeleteEverySound() {
  {
    MixerLock lock;
    // Every registration is removed in one locked pass before both tables are cleared. These
    // deletions are not logged.
    State().sounds.ForEach([](int, Sound& s) { RemoveMixVoice(s.voice.get()); });
    State().streams.ForEach([](int, Stream& s) { RemoveMixStream(s.mix.get()); });
  }
  State().sounds.Clear();
  State().streams.Clear();
}

void ResetKitSound() {
  KitDeleteEverySound();
  ClearMix();
  // Reset follows Clear so that handles are numbered afresh.
  State().sounds.Reset();
  State().streams.Reset();
  State().createRate = 1.0;
  State().events.clear();
}

}  // namespace koru::platform
