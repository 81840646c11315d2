// The engine's main performance figure: ComposeFrame on a full 1280x720 scene
// (background, five alpha sprites, the message window with 300 glyph cells
// fading in, a soft rule wipe in progress), frame after frame on one core.
// Counters: "fps", and "x_memcpy", the frame's time over the time memcpy takes
// to touch as many bytes (a memcpy reads and writes each byte it moves, so the
// floor moves half of the bytes the frame reads plus writes), measured in the
// same run. The parts are timed alone the same way to show what limits it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "bench/memcpy_floor.h"
#include "core/compositor.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/message_window.h"
#include "presentation/picture_cache.h"
#include "presentation/transitions.h"
#include "screens/graphics_restore.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr int kSpriteW = 400, kSpriteH = 700, kSprites = 5;
constexpr int kWindowH = 200;
constexpr int kCell = 24, kCells = 300;

using Clock = std::chrono::steady_clock;


// Pictures of the scene, made on request: an opaque background, a grey rule
// with a diagonal ramp and some noise.
int ScenePicture(std::string_view name) {
  const int soft = platform::KitCreateSoftImageNoAlpha(kW, kH);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  const bool rule = name == "RULE";
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x, p += 4) {
      if (rule) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(((x + y) * 255 / (kW + kH)) ^ ((x * 7 + y * 13) & 15));
      } else {
        p[0] = static_cast<uint8_t>(x);
        p[1] = static_cast<uint8_t>(y);
        p[2] = static_cast<uint8_t>((x ^ y) >> 2);
      }
      p[3] = 255;
    }
  }
  return soft;
}

int AlphaGraph(int w, int h, int rim) {
  const int soft = platform::KitCreateSoftImage(w, h);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 4) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * (w / 2.0) / rim;
      p[0] = static_cast<uint8_t>(x * 3);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 180;
      p[3] = static_cast<uint8_t>(std::clamp(edge, 0.0, 1.0) * 255);
    }
  }
  const int graph = platform::KitCreateGraphFromSoftImage(soft);
  platform::KitDeleteSoftImage(soft);
  return graph;
}

// The scene's own graphs, drawn by the sprite and cell steps below.
int sSprite = -1;
int sGlyph = -1;
std::vector<int> sCellOpacity;

struct Scene {
  Scene() {
    platform::ResetKitForTests();
    platform::UseHeadlessBackend();
    platform::KitSetDisplayMode(kW, kH, 32, 60);
    platform::KitInitialize();
    state::gScreenWidth = state::gDisplayWidth = kW;
    state::gScreenHeight = state::gDisplayHeight = kH;
    state::gGameMode = state::kModeScene;
    gPictureLoader = ScenePicture;
    SetBackground("BACKGROUND", -1);
    sSprite = AlphaGraph(kSpriteW, kSpriteH, 4);
    sGlyph = AlphaGraph(kCell, kCell, 3);
    const int window = platform::KitCreateSoftImage(kW, kWindowH);
    platform::KitFillSoftImage(window, 20, 30, 60, 200);
    gTextWindowGraph = platform::KitCreateGraphFromSoftImage(window);
    platform::KitDeleteSoftImage(window);
    state::gVarBankS[state::SysSlot::MessageWindowShown] = 1;
    state::gVarBankS[state::SysSlot::TextWindow + 3] = kH - kWindowH;
    state::gVarBankG[state::SettingSlot::WindowOpacity] = 200;
    // Cells part way through their fade-in, the later ones fainter.
    for (int i = 0; i < kCells; ++i) sCellOpacity.push_back(255 - i * 255 / kCells);

    core::Steps() = core::DefaultComposeSteps();
    core::Steps().drawCharacterSprites = [] {
      for (int i = 0; i < kSprites; ++i) platform::KitDrawGraph(20 + i * 250, 20, sSprite, 1);
    };
    core::Steps().drawMessageCells = [](int) {
      for (int i = 0; i < kCells; ++i) {
        platform::KitSetBlendMode(1, sCellOpacity[i]);
        platform::KitDrawGraph(40 + (i % 40) * 30, kH - kWindowH + 20 + (i / 40) * 22, sGlyph, 1);
      }
      platform::KitSetBlendMode(1, 255);
    };

    // A soft rule wipe between two frames of this scene.
    core::ComposeFrame();
    SetMaskPicture("RULE");
    StartTransition(6);
  }

  static Scene& Get() {
    static Scene scene;
    return scene;
  }

  // Holds the wipe half way, so every frame draws through the rule.
  static void KeepWipeRunning() {
    gTransition.type = 6;
    gTransition.progress = 136;
  }
};

constexpr std::size_t kScreenPx = std::size_t{kW} * kH;
// Reads plus writes of one frame, by part.
constexpr std::size_t kClearBytes = kScreenPx * 4;                            // write
constexpr std::size_t kBackgroundBytes = kScreenPx * 8;                      // read graph, write screen
constexpr std::size_t kSpriteBytes = std::size_t{kSprites} * kSpriteW * kSpriteH * 12;  // read graph, read and write screen
constexpr std::size_t kWindowBytes = std::size_t{kW} * kWindowH * 12;
constexpr std::size_t kCellBytes = std::size_t{kCells} * kCell * kCell * 12;
constexpr std::size_t kRuleBytes = kScreenPx * 13;                           // old screen, rule byte, screen both ways
constexpr std::size_t kFrameBytes =
    kClearBytes + kBackgroundBytes + kSpriteBytes + kWindowBytes + kCellBytes + kRuleBytes;

template <typename F>
void RunAgainstMemcpy(benchmark::State& state, std::size_t touched, F work) {
  Scene::Get();
  const double floor = bench::MemcpyNanos(touched / 2, 100);
  int64_t n = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    work();
    benchmark::ClobberMemory();
    ++n;
  }
  const double per = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / std::max<int64_t>(n, 1);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(touched));
  state.counters["fps"] = 1e9 / per;
  state.counters["x_memcpy"] = per / floor;
  state.counters["MB_touched"] = static_cast<double>(touched) / 1e6;
}

void BM_ComposeFrame(benchmark::State& state) {
  RunAgainstMemcpy(state, kFrameBytes, [] {
    Scene::KeepWipeRunning();
    core::ComposeFrame();
  });
}

// The parts alone.
void BM_PartClear(benchmark::State& state) { RunAgainstMemcpy(state, kClearBytes, [] { platform::KitClearScreen(); }); }
void BM_PartBackground(benchmark::State& state) {
  RunAgainstMemcpy(state, kBackgroundBytes, [] { DrawBackgroundLayer(); });
}
void BM_PartSprites(benchmark::State& state) {
  RunAgainstMemcpy(state, kSpriteBytes, [] { core::Steps().drawCharacterSprites(); });
}
void BM_PartWindowAndCells(benchmark::State& state) {
  RunAgainstMemcpy(state, kWindowBytes + kCellBytes, [] {
    platform::KitSetBlendMode(1, 200);
    platform::KitDrawGraph(0, kH - kWindowH, gTextWindowGraph, 1);
    core::Steps().drawMessageCells(255);
  });
}
void BM_PartRuleWipe(benchmark::State& state) {
  RunAgainstMemcpy(state, kRuleBytes, [] {
    platform::KitDrawGraphWithRule(0, 0, gTransitionOldScreen, 0, gRuleGraph, 119, 64);
  });
}

BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartWindowAndCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartRuleWipe)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace koru::presentation
