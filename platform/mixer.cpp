#include "platform/mixer.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "platform/backend.h"
#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

struct MixerState {
  std::vector<std::shared_ptr<MixVoice>> voices;
  std::vector<std::shared_ptr<MixStream>> streams;
  std::unique_ptr<SoundOutput> output;
  std::atomic<int64_t> rendered{0};  // read by the engine while the device thread adds
  std::atomic<int64_t> mixed{0};
  std::vector<float> accumulator;
};

MixerState& State() {
  static MixerState state;
  return state;
}
KORU_KIT_STATE(Mixer, State());

void AdvanceMix(int64_t frames);

// Plays on as far as the backend's clock has come. A clock that goes back (a new
// backend in tests) starts the count again; a jump of more than ten minutes is
// followed for ten only, so that a stalled clock cannot hold a playing stream's
// caller for long.
class NullOutput : public SoundOutput {
 public:
  explicit NullOutput(bool device) : device_(device) { baseMs_ = lastMs_ = CurrentBackend().Milliseconds(); }
  void Lock() override {}
  void Unlock() override {}
  bool IsDevice() const override { return device_; }
  const char* Name() const override { return device_ ? "null" : "silent"; }

  void CatchUp() override {
    const uint32_t now = CurrentBackend().Milliseconds();
    if (now < lastMs_) {
      baseMs_ = now;
      done_ = 0;
    }
    lastMs_ = now;
    const int64_t due = static_cast<int64_t>(now - baseMs_) * kMixRate / 1000;
    int64_t left = due - done_;
    constexpr int64_t kMaxCatchUp = static_cast<int64_t>(kMixRate) * 600;
    if (left > kMaxCatchUp) {
      done_ += left - kMaxCatchUp;
      left = kMaxCatchUp;
    }
    // No one hears what is due: the voices go on without being mixed, so that
    // minutes without a sound call cost no more to catch up than a frame.
    AdvanceMix(left);
    done_ += std::max<int64_t>(left, 0);
  }

 private:
  bool device_;
  uint32_t baseMs_ = 0;
  uint32_t lastMs_ = 0;
  int64_t done_ = 0;
};

// ALSA's library prints its own errors on standard error ("ALSA lib ..." lines,
// eight of them at every start on a machine without a sound card) while SDL looks
// for a device through it. Its handler is set to one that drops them before SDL
// loads the library, which is kept loaded so that the handler stays; the engine
// tells a missing device itself, once. A machine without the library has nothing
// to quieten.
void* gAlsaLibrary = nullptr;
KORU_PROCESS_WIDE(AlsaErrors, "ALSA's library is loaded once for the process, its errors dropped", gAlsaLibrary);

void DropAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaErrors() {
  if (gAlsaLibrary != nullptr) return;
  gAlsaLibrary = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (gAlsaLibrary == nullptr) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(gAlsaLibrary, "snd_lib_error_set_handler"))) set(DropAlsaError);
}

void SdlCallback(void*, Uint8* stream, int len) {
  RenderMix(reinterpret_cast<int16_t*>(stream), len / 4);
}

class SdlOutput : public SoundOutput {
 public:
  bool Open() {
    QuietAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) return false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }
  ~SdlOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void Lock() override { SDL_LockAudioDevice(device_); }
  void Unlock() override { SDL_UnlockAudioDevice(device_); }
  bool IsDevice() const override { return true; }
  const char* Name() const override { return "sdl"; }

 private:
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

SoundOutput& Output() {
  MixerState& s = State();
  if (!s.output) s.output = std::make_unique<NullOutput>(false);
  return *s.output;
}

// Adds one output frame (left, right) at `at`: the samples of frames idx and next
// weighted by the position's fraction `sub` of a frame, a mono source on both sides.
inline void AddInterpolated(const int16_t* s, int ch, int64_t idx, int64_t next, uint64_t sub, float gain, float* at) {
  const float frac = static_cast<float>(sub) * (1.0f / kFrameUnit);
  const float l0 = s[idx * ch], l1 = s[next * ch];
  const float l = l0 + (l1 - l0) * frac;
  float r = l;
  if (ch == 2) {
    const float r0 = s[idx * ch + 1], r1 = s[next * ch + 1];
    r = r0 + (r1 - r0) * frac;
  }
  at[0] += l * gain;
  at[1] += r * gain;
}

void MixVoiceInto(MixVoice& v, float* acc, int frames) {
  const Pcm& p = *v.pcm;
  const int64_t n = p.Frames();
  if (n <= 0 || v.step == 0) {
    v.playing = false;
    return;
  }
  const int ch = p.channels;
  const int16_t* s = p.samples.data();
  const int64_t loopStart = v.loopStart >= 0 && v.loopStart < n ? v.loopStart : 0;
  const uint64_t loopBase = static_cast<uint64_t>(loopStart) * kFrameUnit;
  const uint64_t span = static_cast<uint64_t>(n - loopStart) * kFrameUnit;
  const float gain = v.gain;
  for (int i = 0; i < frames; ++i) {
    int64_t idx = static_cast<int64_t>(v.position / kFrameUnit);
    if (idx >= n) {
      if (!v.loop) {
        v.playing = false;
        v.position = static_cast<uint64_t>(n) * kFrameUnit;
        return;
      }
      v.position = loopBase + (v.position - loopBase) % span;
      idx = static_cast<int64_t>(v.position / kFrameUnit);
    }
    const int64_t next = idx + 1 < n ? idx + 1 : (v.loop ? loopStart : idx);
    AddInterpolated(s, ch, idx, next, v.position % kFrameUnit, gain, acc + 2 * i);
    v.position += v.step;
  }
}

void MixStreamInto(MixStream& m, float* acc, int frames) {
  const int64_t n = m.ringFrames;
  if (n <= 0 || m.step == 0 || m.channels < 1 || m.channels > 2) {
    m.playing = false;
    return;
  }
  const int ch = m.channels;
  const int16_t* s = m.ring.data();
  const float gain = m.gain;
  for (int i = 0; i < frames; ++i) {
    const int64_t idx = static_cast<int64_t>(m.position / kFrameUnit);
    if (idx >= n) {  // a once-played ring that was started at its end
      m.playing = false;
      return;
    }
    const int64_t next = idx + 1 < n ? idx + 1 : (m.loop ? 0 : idx);
    AddInterpolated(s, ch, idx, next, m.position % kFrameUnit, gain, acc + 2 * i);
    uint64_t pos = m.position + m.step;
    const int64_t newIdx = static_cast<int64_t>(pos / kFrameUnit);
    if (m.capture) {
      for (int64_t f = idx; f < newIdx; ++f) {
        const int64_t k = f % n;
        m.captured.insert(m.captured.end(), s + k * ch, s + k * ch + ch);
      }
    }
    if (newIdx >= n) {
      if (!m.loop) {
        m.position = static_cast<uint64_t>(n) * kFrameUnit;
        m.playing = false;
        return;
      }
      pos -= static_cast<uint64_t>(n) * kFrameUnit;
    }
    m.position = pos;
  }
}

// Where `frames` output frames of mixing would leave the voice, without mixing
// them: the checks of the mixing loop made at its last frame only, a looped
// voice's wraps all being in its loop's span.
void AdvanceVoice(MixVoice& v, int64_t frames) {
  const int64_t n = v.pcm->Frames();
  if (n <= 0 || v.step == 0) {
    v.playing = false;
    return;
  }
  const uint64_t end = static_cast<uint64_t>(n) * kFrameUnit;
  // The position the last frame is mixed from, before any wrap.
  const uint64_t last = v.position + static_cast<uint64_t>(frames - 1) * v.step;
  if (last < end) {
    v.position = last + v.step;
    return;
  }
  if (!v.loop) {
    v.playing = false;
    v.position = end;
    return;
  }
  const int64_t loopStart = v.loopStart >= 0 && v.loopStart < n ? v.loopStart : 0;
  const uint64_t loopBase = static_cast<uint64_t>(loopStart) * kFrameUnit;
  const uint64_t span = static_cast<uint64_t>(n - loopStart) * kFrameUnit;
  v.position = loopBase + (last - loopBase) % span + v.step;
}

void AdvanceMix(int64_t frames) {
  if (frames <= 0) return;
  MixerState& s = State();
  s.rendered += frames;
  for (const auto& v : s.voices) {
    if (v->playing) AdvanceVoice(*v, frames);
  }
  // A stream's ring is refilled as it is played and may keep what it passes:
  // it goes frame by frame, as it is mixed.
  bool streaming = false;
  for (const auto& m : s.streams) streaming = streaming || m->playing;
  for (int64_t left = frames; streaming && left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 1024));
    s.accumulator.assign(static_cast<std::size_t>(n) * 2, 0.0f);
    for (const auto& m : s.streams) {
      if (m->playing) MixStreamInto(*m, s.accumulator.data(), n);
    }
    left -= n;
  }
}

}  // namespace

float LevelToGain(int level) {
  level = std::clamp(level, -10000, 0);
  if (level <= -10000) return 0.0f;
  return static_cast<float>(std::pow(10.0, level / 2000.0));
}

uint64_t MixStep(int rate, double speed) {
  if (rate <= 0 || !(speed > 0.0)) return 0;
  const double step = std::round(rate * speed);
  return step >= 1e12 ? 0 : static_cast<uint64_t>(step);
}

void RenderMix(int16_t* out, int frames) {
  MixerState& s = State();
  s.rendered += frames;
  s.mixed += frames;
  bool any = false;
  for (const auto& v : s.voices) any = any || v->playing;
  for (const auto& m : s.streams) any = any || m->playing;
  if (!any) {
    std::fill(out, out + 2 * frames, 0);
    return;
  }
  s.accumulator.assign(static_cast<std::size_t>(frames) * 2, 0.0f);
  float* acc = s.accumulator.data();
  for (const auto& v : s.voices) {
    if (v->playing) MixVoiceInto(*v, acc, frames);
  }
  for (const auto& m : s.streams) {
    if (m->playing) MixStreamInto(*m, acc, frames);
  }
  for (int i = 0; i < 2 * frames; ++i) {
    out[i] = static_cast<int16_t>(std::clamp(std::lrint(acc[i]), -32768L, 32767L));
  }
}

int64_t RenderedFrames() { return State().rendered; }
int64_t MixedFrames() { return State().mixed; }

int OpenSoundOutput(SoundOutputKind kind) {
  CloseSoundOutput();
  MixerState& s = State();
  if (kind == SoundOutputKind::Auto) kind = CurrentBackend().IsHeadless() ? SoundOutputKind::Null : SoundOutputKind::Sdl;
  if (kind == SoundOutputKind::Sdl) {
    auto sdl = std::make_unique<SdlOutput>();
    if (sdl->Open()) {
      s.output = std::move(sdl);
      return 0;
    }
    std::fprintf(stderr, "koru: no sound device was found; the game plays without sound\n");
    s.output = std::make_unique<NullOutput>(false);
    return -1;
  }
  s.output = std::make_unique<NullOutput>(kind == SoundOutputKind::Null);
  return kind == SoundOutputKind::Null ? 0 : -1;
}

void CloseSoundOutput() {
  MixerState& s = State();
  s.output.reset();
  s.rendered = 0;
}

void ClearMix() {
  CloseSoundOutput();
  State().mixed = 0;
  State().voices.clear();
  State().streams.clear();
}

bool SoundOutputIsDevice() { return Output().IsDevice(); }
const char* SoundOutputName() { return Output().Name(); }

MixerLock::MixerLock() {
  SoundOutput& out = Output();
  out.Lock();
  out.CatchUp();
}

MixerLock::~MixerLock() { Output().Unlock(); }

void AddMixVoice(const std::shared_ptr<MixVoice>& voice) { State().voices.push_back(voice); }

void RemoveMixVoice(const MixVoice* voice) {
  auto& v = State().voices;
  v.erase(std::remove_if(v.begin(), v.end(), [voice](const auto& p) { return p.get() == voice; }), v.end());
}

void AddMixStream(const std::shared_ptr<MixStream>& stream) { State().streams.push_back(stream); }

void RemoveMixStream(const MixStream* stream) {
  auto& v = State().streams;
  v.erase(std::remove_if(v.begin(), v.end(), [stream](const auto& p) { return p.get() == stream; }), v.end());
}

}  // namespace koru::platform
