// WADY decoding against libvorbis on a piece of the same length, in multiples
// of real time (the "realtime" counter: seconds of music decoded per second).
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/sound_decode.h"
#include "sound/wady.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 20;

// Twenty seconds of interleaved stereo: 440 Hz on the left, 660 Hz on the right, the peak swelling
// between 2000 and 10000 at 0.37 Hz (0.6 plus or minus 0.4, times 10000).
koru::platform::Pcm Piece() {
  koru::platform::Pcm pcm;
  pcm.rate = kRate;
  pcm.channels = 2;
  pcm.samples.resize(static_cast<std::size_t>(kRate) * kSeconds * 2);
  for (int i = 0; i < kRate * kSeconds; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 0.37 * t);
    pcm.samples[2 * i] = static_cast<int16_t>(10000 * swell * std::sin(2 * M_PI * 440 * t));
    pcm.samples[2 * i + 1] = static_cast<int16_t>(10000 * swell * std::sin(2 * M_PI * 660 * t + 0.3));
  }
  return pcm;
}

// Built once, so both benchmarks encode the same samples.
const koru::platform::Pcm& SharedPiece() {
  static const koru::platform::Pcm pcm = Piece();
  return pcm;
}

void BM_WadyDecode(benchmark::State& state) {
  // Encoded outside the loop: only decoding is timed.
  const auto file = koru::sound::EncodeWady(SharedPiece(), 0);
  const auto header = *koru::sound::ReadWadyHeader(file.data());
  // One second of stereo, 44100 times 2 values, reused for every block.
  std::vector<int16_t> out(static_cast<std::size_t>(kRate) * 2);
  for (auto _ : state) {
    // Carried from each block into the next, and zeroed so every pass starts alike.
    int16_t values[2] = {0, 0};
    // Second by second, as the stream player refills its ring.
    for (int s = 0; s < kSeconds; ++s) {
      // Each second takes kRate * 2 bytes, so second 3 starts 264600 bytes past the header.
      koru::sound::DecodeWadyBlock(file.data() + koru::sound::kWadyHeaderSize + static_cast<std::size_t>(s) * kRate * 2,
                                   out.data(), kRate, header.scale, 2, values);
    }
    benchmark::DoNotOptimize(out.data());
  }
  // kIsRate divides by elapsed time: 100 iterations in one second give 2000 seconds of music per
  // second.
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WadyDecode)->Unit(benchmark::kMillisecond);

void BM_VorbisDecode(benchmark::State& state) {
  const auto ogg = koru::platform::EncodeOggVorbis(SharedPiece());
  for (auto _ : state) {
    // Decodes the whole piece on each pass.
    auto pcm = koru::platform::DecodeSound(ogg);
    benchmark::DoNotOptimize(pcm);
  }
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(kSeconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecode)->Unit(benchmark::kMillisecond);

}  // namespace
