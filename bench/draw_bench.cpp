// The draws one 1280x720 frame uses, each timed against memcpy of the bytes it
// writes, measured in the same run. The counter "x_memcpy" is the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/memcpy_floor.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"

namespace koru::platform {
namespace {

constexpr int kW = 1280;
constexpr int kH = 720;

using Clock = std::chrono::steady_clock;


// Graphs of a frame: an opaque background, a character with soft edges, the
// message window.
struct Scene {
  // Graph handles filled in by the constructor; each stays -1 until it has run.
  int background = -1;
  int sprite = -1;
  int window = -1;
  // Resets the kit and opens a headless 1280x720 32-bit display before any image or graph is made,
  // so every benchmark draws into the same back buffer.
  Scene() {
    ResetKit();
    UseHeadlessBackend();
    KitSetDisplayMode(kW, kH, 32, 60);
    KitInitialize();
    const int bg = KitCreateSoftImageNoAlpha(kW, kH);
    uint8_t* p = KitGetSoftImagePixels(bg);
    // Sets only bytes 0 to 2 of each pixel, from its index i; for i = 1000 they are 232, 3 and
    // 125.
    for (int i = 0; i < kW * kH; ++i) {
      p[i * 4] = static_cast<uint8_t>(i);
      p[i * 4 + 1] = static_cast<uint8_t>(i >> 8);
      p[i * 4 + 2] = static_cast<uint8_t>(i >> 3);
    }
    background = KitCreateGraphFromSoftImage(bg);
    KitDeleteSoftImage(bg);

    // An ellipse: opaque inside, transparent outside, a 4-pixel soft rim.
    const int sw = 400, sh = 700;
    const int sp = KitCreateSoftImage(sw, sh);
    p = KitGetSoftImagePixels(sp);
    for (int y = 0; y < sh; ++y) {
      for (int x = 0; x < sw; ++x) {
        const double dx = (x - sw / 2.0) / (sw / 2.0), dy = (y - sh / 2.0) / (sh / 2.0);
        // Distance inside the rim, scaled by a quarter of the half width, so alpha ramps over the
        // outermost 2 % of the radius: at normalised radius 0.99 edge is 0.5 and alpha 127;
        // outside the ellipse edge is negative and alpha 0.
        const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * (sw / 2.0) / 4.0;
        uint8_t* q = p + (y * sw + x) * 4;
        q[0] = static_cast<uint8_t>(x);
        q[1] = static_cast<uint8_t>(y);
        q[2] = 200;
        q[3] = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * 255);
      }
    }
    sprite = KitCreateGraphFromSoftImage(sp);
    KitDeleteSoftImage(sp);

    const int win = KitCreateSoftImage(kW, 200);
    KitFillSoftImage(win, 20, 30, 60, 200);
    window = KitCreateGraphFromSoftImage(win);
    KitDeleteSoftImage(win);
  }
};

// Built once, on the first call; RunAgainstMemcpy calls it before any timing, so the scene's
// set-up never falls inside a measurement.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Runs `draw` in the benchmark loop and reports its time as a multiple of
// copying `bytes` with memcpy.
template <typename F>
void RunAgainstMemcpy(benchmark::State& state, std::size_t bytes, F draw) {
  TheScene();
  // The memcpy time is taken once, before the loop, in the same process as the draws it is
  // compared with.
  const double floor = bench::MemcpyNanos(bytes);
  int64_t n = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
    ++n;
  }
  // Mean time per draw over the whole loop, loop overhead included; the max keeps a run of zero
  // iterations from dividing by zero.
  const double per = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / std::max<int64_t>(n, 1);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["x_memcpy"] = per / floor;
}

// Bytes counted as written: the full screen is 3,686,400, five whole 400x700 sprite rectangles
// 5,600,000, and the 200-row window 1,024,000.
constexpr std::size_t kScreenBytes = std::size_t{kW} * kH * 4;
constexpr std::size_t kSpriteBytes = 5u * 400 * 700 * 4;
constexpr std::size_t kWindowBytes = std::size_t{kW} * 200 * 4;

void DrawBackground() { KitDrawGraph(0, 0, TheScene().background, 0); }

void DrawSprites() {
  for (int i = 0; i < 5; ++i) KitDrawGraph(20 + i * 250, 20, TheScene().sprite, 1);
}

void DrawZoom() {
  // 1.5 times the screen, centred.
  KitDrawGraphStretched(-320, -180, kW + 320, kH + 180, TheScene().background, 0);
}

void DrawWindow() {
  KitSetBlendMode(1, 128);
  KitDrawGraph(0, kH - 200, TheScene().window, 1);
  // Sets the blend mode back to opacity 255, so draws that follow, in this frame or the next
  // iteration, are not made at opacity 128.
  KitSetBlendMode(1, 255);
}

void BM_OpaqueBackground(benchmark::State& state) { RunAgainstMemcpy(state, kScreenBytes, DrawBackground); }
void BM_FiveAlphaSprites(benchmark::State& state) { RunAgainstMemcpy(state, kSpriteBytes, DrawSprites); }
void BM_StretchedZoomView(benchmark::State& state) { RunAgainstMemcpy(state, kScreenBytes, DrawZoom); }
void BM_HalfOpaqueWindow(benchmark::State& state) { RunAgainstMemcpy(state, kWindowBytes, DrawWindow); }
void BM_WholeFrame(benchmark::State& state) {
  // Background and zoom each write one screen, so the frame counts 2 x 3,686,400 + 5,600,000 +
  // 1,024,000 = 13,996,800 bytes.
  RunAgainstMemcpy(state, 2 * kScreenBytes + kSpriteBytes + kWindowBytes, [] {
    DrawBackground();
    DrawZoom();
    DrawSprites();
    DrawWindow();
  });
}

BENCHMARK(BM_OpaqueBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FiveAlphaSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchedZoomView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HalfOpaqueWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace koru::platform
