// The sound step of the close (every sound deleted, which first plays what is
// due) after a quiet stretch of a second and of ten minutes, three looped voices
// playing where no device plays: the two times stand in the ratio of what the
// close does for the stretch, near 1 where the stretch is not mixed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "platform/backend.h"
#include "platform/kit_sound.h"
#include "platform/mixer.h"

namespace {

using namespace koru::platform;

Pcm Tone(int rate, int channels) {
  Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.samples.resize(static_cast<std::size_t>(rate) * 2 * channels);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    pcm.samples[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
  }
  return pcm;
}

void BM_CloseSoundsAfterQuietStretch(benchmark::State& state) {
  HeadlessBackend& backend = UseHeadlessBackend();
  for (auto _ : state) {
    state.PauseTiming();
    ResetKitSound();
    OpenSoundOutput(SoundOutputKind::Null);
    for (const auto& [rate, channels] : {std::pair{44100, 2}, std::pair{22050, 1}, std::pair{32000, 2}}) {
      KitPlaySound(KitLoadSoundFromPcm(Tone(rate, channels), "tone"), kPlayLoop, 1);
    }
    backend.AdvanceClock(static_cast<uint32_t>(state.range(0)) * 1000);
    state.ResumeTiming();
    KitDeleteEverySound();
  }
  ResetKitSound();
}
BENCHMARK(BM_CloseSoundsAfterQuietStretch)->Arg(1)->Arg(600)->Unit(benchmark::kMillisecond);

}  // namespace
