// The engine's main performance figure: ComposeFrame on a full 1280x720 scene
// (an opaque background, five alpha sprites, the message window at opacity 200
// with 300 coloured glyph cells of the engine's size fading in, a soft rule
// wipe in progress), frame after frame on one core. Counters:
//   fps       frames a second                                   (target_min 800)
//   x_floor   the frame's time over the floor: the time memcpy takes to move
//             the bytes the frame really needs (as it reads and writes each
//             byte it moves, it moves half of them), the least of several
//             samples taken in the same run                       (target_max 1.5)
// Frames are timed in batches of ten, and the middle batch counts.
// The bytes a frame needs are counted from the scene itself, pixel by pixel: a
// source pixel that leaves the screen as it is costs its read, one that covers
// the screen its read and the write, any other the read and both ways of the
// screen; a rule pixel of weight 0 costs the rule byte alone; the clear that
// the opaque background overwrites costs nothing. The parts are timed alone
// the same way to show what limits the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/compositor.h"
#include "platform/backend.h"
#include "platform/blend_rows.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/vector_level.h"
#include "presentation/background.h"
#include "presentation/font_atlas.h"
#include "presentation/message_window.h"
#include "presentation/picture_cache.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

constexpr int kW = 1280;
constexpr int kH = 720;
constexpr int kSpriteW = 400, kSpriteH = 700, kSprites = 5;
constexpr int kWindowH = 240, kWindowOpacity = 200;
// Cells as the engine makes them for a 24-pixel font: (size + 12) x (size + 22),
// one character pitch apart, six lines of fifty.
constexpr int kFontSize = 24;
constexpr int kCellW = kFontSize + 12, kCellH = kFontSize + 22;
constexpr int kCells = 300, kCellsPerLine = 50, kLinePitch = 34, kGlyphShapes = 16;
constexpr uint32_t kCellColour = 0xFFE0A0;
// The wipe held half way: rule border 119 of range 64.
constexpr int kRuleBorder = 119, kRuleRange = 64;

using Clock = std::chrono::steady_clock;

uint8_t RuleValue(int x, int y) { return static_cast<uint8_t>(((x + y) * 255 / (kW + kH)) ^ ((x * 7 + y * 13) & 15)); }

// Pictures of the scene, made on request: an opaque background and a grey rule
// with a diagonal ramp and some noise.
int ScenePicture(std::string_view name) {
  const int soft = platform::KitCreateSoftImageNoAlpha(kW, kH);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  const bool rule = name == "RULE";
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x, p += 4) {
      if (rule) {
        p[0] = p[1] = p[2] = RuleValue(x, y);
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

// A sprite: an opaque ellipse with a soft rim on a transparent ground.
int SpriteGraph() {
  const int soft = platform::KitCreateSoftImage(kSpriteW, kSpriteH);
  uint8_t* p = platform::KitGetSoftImagePixels(soft);
  for (int y = 0; y < kSpriteH; ++y) {
    for (int x = 0; x < kSpriteW; ++x, p += 4) {
      const double dx = (x - kSpriteW / 2.0) / (kSpriteW / 2.0), dy = (y - kSpriteH / 2.0) / (kSpriteH / 2.0);
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * (kSpriteW / 2.0) / 4;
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

// A glyph cell as the atlas makes it: strokes of full intensity in the
// character's square, its soft thickened edge as the alpha.
int GlyphGraph(int shape) {
  const int plane = kCellW * kCellH;
  std::vector<uint8_t> planes(static_cast<std::size_t>(plane) * 2, 0), work(static_cast<std::size_t>(plane));
  auto ink = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) planes[static_cast<std::size_t>(y) * kCellW + x] = 255;
    }
  };
  const int left = 6, top = 10, size = kFontSize;
  for (int k = 0; k < 3 + shape % 3; ++k) ink(left + 1, top + 2 + k * 6 + shape % 2, left + size - 1, top + 4 + k * 6 + shape % 2);
  for (int k = 0; k < 1 + shape % 4; ++k) ink(left + 3 + k * 6, top + 1, left + 5 + k * 6, top + size - 2 - k);
  BuildEdgePlane(planes.data(), planes.data() + plane, work.data(), kCellW, kCellH);
  const int soft = GlyphSoftImage(planes.data(), kCellW, kCellH);
  const int graph = platform::KitCreateGraphFromSoftImage(soft);
  platform::KitDeleteSoftImage(soft);
  return graph;
}

int CellX(int i) { return 30 + (i % kCellsPerLine) * kFontSize; }
int CellY(int i) { return kH - kWindowH + 20 + (i / kCellsPerLine) * kLinePitch; }
int CellOpacity(int i) { return 255 - i * 255 / kCells; }  // part way through their fade-in, the later fainter

// The scene's own graphs, drawn by the sprite and cell steps below.
int sSprite = -1;
int sGlyphs[kGlyphShapes];

void DrawSprites() {
  for (int i = 0; i < kSprites; ++i) platform::KitDrawGraph(20 + i * 250, 20, sSprite, 1);
}

void DrawCells(int) {
  platform::KitSetDrawBrightness((kCellColour >> 16) & 0xFF, (kCellColour >> 8) & 0xFF, kCellColour & 0xFF);
  for (int i = 0; i < kCells; ++i) {
    platform::KitSetBlendMode(1, CellOpacity(i));
    platform::KitDrawGraph(CellX(i), CellY(i), sGlyphs[i % kGlyphShapes], 1);
  }
  platform::KitSetDrawBrightness(255, 255, 255);
  platform::KitSetBlendMode(1, 255);
}

// Bytes a draw of `g` with factors `f` needs, clipped to the screen.
double DrawBytes(int graph, int x, int y, const platform::BlendFactors& f) {
  const platform::Graph* g = platform::GetGraph(graph);
  double bytes = 0;
  for (int j = std::max(0, -y); j < g->height && y + j < kH; ++j) {
    for (int i = std::max(0, -x); i < g->width && x + i < kW; ++i) {
      uint32_t s = g->pixels[static_cast<std::size_t>(j) * g->width + i];
      if (f.opaque) s |= 0xFF000000u;
      // The pixel as drawn: colour times brightness, everything times the opacity.
      const uint32_t o = static_cast<uint32_t>(f.opacity);
      const uint32_t alpha = platform::Mul255(s >> 24, o);
      const uint32_t colour = platform::Mul255(platform::Mul255((s >> 16) & 0xFF, f.red), o) |
                              platform::Mul255(platform::Mul255((s >> 8) & 0xFF, f.green), o) |
                              platform::Mul255(platform::Mul255(s & 0xFF, f.blue), o);
      bytes += (alpha | colour) == 0 ? 4 : alpha == 255 ? 8 : 12;
    }
  }
  return bytes;
}

struct Needs {
  double background = 0, sprites = 0, window = 0, cells = 0, rule = 0;
  double Frame() const { return background + sprites + window + cells + rule; }
};

struct Scene {
  Needs needs;

  Scene() {
    platform::ResetKit();
    platform::UseHeadlessBackend();
    platform::KitSetDisplayMode(kW, kH, 32, 60);
    platform::KitInitialize();
    state::gScreenWidth = state::gDisplayWidth = kW;
    state::gScreenHeight = state::gDisplayHeight = kH;
    state::gGameMode = state::kModeScene;
    gPictureLoader = ScenePicture;
    SetBackground("BACKGROUND", -1);
    sSprite = SpriteGraph();
    for (int k = 0; k < kGlyphShapes; ++k) sGlyphs[k] = GlyphGraph(k);
    const int window = platform::KitCreateSoftImage(kW, kWindowH);
    platform::KitFillSoftImage(window, 20, 30, 60, 200);
    gTextWindowGraph = platform::KitCreateGraphFromSoftImage(window);
    platform::KitDeleteSoftImage(window);
    state::gVarBankS[state::SysSlot::MessageWindowShown] = 1;
    state::gVarBankS[state::SysSlot::TextWindow + 3] = kH - kWindowH;
    state::gVarBankG[state::SettingSlot::WindowOpacity] = kWindowOpacity;

    core::Steps() = core::DefaultComposeSteps();
    core::Steps().drawCharacterSprites = DrawSprites;
    core::Steps().drawMessageCells = DrawCells;

    // A soft rule wipe between two frames of this scene.
    core::ComposeFrame();
    SetMaskPicture("RULE");
    StartTransition(6);

    const platform::BlendFactors plain{255, 255, 255, 255, false};
    needs.background = 8.0 * kW * kH;
    for (int i = 0; i < kSprites; ++i) needs.sprites += DrawBytes(sSprite, 20 + i * 250, 20, plain);
    needs.window = DrawBytes(gTextWindowGraph, 0, kH - kWindowH, {kWindowOpacity, 255, 255, 255, false});
    for (int i = 0; i < kCells; ++i) {
      const platform::BlendFactors f{CellOpacity(i), (kCellColour >> 16) & 0xFF, (kCellColour >> 8) & 0xFF,
                                     kCellColour & 0xFF, false};
      needs.cells += DrawBytes(sGlyphs[i % kGlyphShapes], CellX(i), CellY(i), f);
    }
    platform::KitBuildRuleTable(kRuleBorder, kRuleRange);
    const auto table = platform::KitRuleTable();
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) needs.rule += table[RuleValue(x, y)] == 0 ? 1 : 13;
    }
    KeepWipeRunning();
  }

  static Scene& Get() {
    static Scene scene;
    return scene;
  }

  // Holds the wipe half way, so every frame draws through the rule.
  static void KeepWipeRunning() {
    gTransition.type = 6;
    gTransition.progress = 255 - kRuleBorder;
  }
};

// The least time one memcpy of bytes / 2 takes, of `samples` copies.
double FloorNanos(double bytes, int samples = 15) {
  const std::size_t n = static_cast<std::size_t>(bytes / 2);
  std::vector<uint8_t> from(n, 1), to(n, 0);
  double best = 1e30;
  for (int i = 0; i < samples; ++i) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  return best;
}

// Times `work` in batches of ten and takes the middle batch: other programs on
// the machine slow some batches down, and the middle one is what a run of the
// game would mostly see.
template <typename F>
void RunAgainstFloor(benchmark::State& state, double bytes, F work) {
  Scene::Get();
  double floor = FloorNanos(bytes);
  std::vector<double> batches;
  int inBatch = 0;
  auto batchStart = Clock::now();
  for (auto _ : state) {
    work();
    benchmark::ClobberMemory();
    if (++inBatch == 10) {
      const auto now = Clock::now();
      batches.push_back(std::chrono::duration<double, std::nano>(now - batchStart).count() / inBatch);
      batchStart = now;
      inBatch = 0;
    }
  }
  if (batches.empty()) {
    batches.push_back(std::chrono::duration<double, std::nano>(Clock::now() - batchStart).count() / std::max(inBatch, 1));
  }
  std::sort(batches.begin(), batches.end());
  const double per = batches[batches.size() / 2];
  floor = std::min(floor, FloorNanos(bytes));  // samples before and after the frames
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["fps"] = 1e9 / per;
  state.counters["x_floor"] = per / floor;
  state.counters["floor_us"] = floor / 1000;
  state.counters["MB_needed"] = bytes / 1e6;
}

void BM_ComposeFrame(benchmark::State& state) {
  RunAgainstFloor(state, Scene::Get().needs.Frame(), [] {
    Scene::KeepWipeRunning();
    core::ComposeFrame();
  });
  state.counters["fps_target_min"] = 800;
  state.counters["x_floor_target_max"] = 1.5;
}

// The parts alone.
void BM_PartClear(benchmark::State& state) {
  // Needed only when nothing opaque covers the screen: a clear the screen is then read after.
  RunAgainstFloor(state, 4.0 * kW * kH, [] {
    platform::KitClearScreen();
    benchmark::DoNotOptimize(platform::BackBuffer().pixels.data());
  });
}
void BM_PartBackground(benchmark::State& state) {
  RunAgainstFloor(state, Scene::Get().needs.background, [] { DrawBackgroundLayer(); });
}
void BM_PartSprites(benchmark::State& state) { RunAgainstFloor(state, Scene::Get().needs.sprites, DrawSprites); }
void BM_PartWindow(benchmark::State& state) {
  RunAgainstFloor(state, Scene::Get().needs.window, [] {
    platform::KitSetBlendMode(1, kWindowOpacity);
    platform::KitKeepOpacityCopy(gTextWindowGraph);
    platform::KitDrawGraph(0, kH - kWindowH, gTextWindowGraph, 1);
  });
}
void BM_PartCells(benchmark::State& state) { RunAgainstFloor(state, Scene::Get().needs.cells, [] { DrawCells(255); }); }
void BM_PartRuleWipe(benchmark::State& state) {
  RunAgainstFloor(state, Scene::Get().needs.rule, [] {
    platform::KitDrawGraphWithRule(0, 0, gTransitionOldScreen, 0, gRuleGraph, kRuleBorder, kRuleRange);
  });
}
// The frame with the SSE2 loops, for comparison on a processor with AVX2.
void BM_ComposeFrameSse2(benchmark::State& state) {
  platform::UseVectorLevel(1);
  RunAgainstFloor(state, Scene::Get().needs.Frame(), [] {
    Scene::KeepWipeRunning();
    core::ComposeFrame();
  });
  platform::UseVectorLevel(-1);
}

BENCHMARK(BM_ComposeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartClear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartBackground)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartCells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartRuleWipe)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComposeFrameSse2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace koru::presentation
