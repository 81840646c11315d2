// The compositor's character step (presentation/sprites.h).
#include <algorithm>
#include <cstdint>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "state/display.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

namespace SysSlot = state::SysSlot;
using platform::KitDrawGraph;

int32_t S(int index) { return state::gVarBankS[index]; }

// Position drawn at each step, furthest back first, for 2-5 characters by pattern 0-4.
constexpr int kOrder2[5][2] = {{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 1}};
// Step i for count characters under a pattern draws position kOrderN[pattern][i], so later entries
// land on top. For example, 3 characters under pattern 0 draw 0, 2, then 1.
constexpr int kOrder3[5][3] = {{0, 2, 1}, {2, 1, 0}, {0, 1, 2}, {2, 1, 0}, {0, 1, 2}};
constexpr int kOrder4[5][4] = {{0, 3, 1, 2}, {0, 3, 2, 1}, {0, 3, 1, 2}, {3, 2, 1, 0}, {0, 1, 2, 3}};
constexpr int kOrder5[5][5] = {{0, 4, 1, 3, 2}, {0, 4, 3, 2, 1}, {0, 4, 1, 2, 3}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}};

// Ages a drawn slot keeps: a cache slot in use is never the victim of the next lookups.
constexpr int kBaseAgeWhenDrawn = 4;
// A slot whose age is 0 keeps it. DrawPart and DrawFreeSlot raise only nonzero ages.
constexpr int kPartAgeWhenDrawn = 8;

bool InCache(int index, int slots) { return index >= 0 && index < slots; }

// A draw failed because the kit no longer has the graph (not because it was clipped
// away or drawn at opacity 0, which the kit answers alike).
bool DrawLost(int result, int graph) { return result == -1 && platform::GetGraph(graph) == nullptr; }

// Draws a part cache slot at its own offset from the base's position. If the kit has lost the
// graph, it reloads the part by name once and draws again. A nameless slot is skipped.
void DrawPart(int slot, int x, int y) {
  const auto p = static_cast<std::size_t>(slot);
  if (gPartCacheAges[p] != 0) gPartCacheAges[p] = kPartAgeWhenDrawn;
  const int px = ScreenCoordinate(int64_t{x} + gPartCacheOffsetsX[p]),
            py = ScreenCoordinate(int64_t{y} + gPartCacheOffsetsY[p]);
  if (!DrawLost(KitDrawGraph(px, py, gPartCacheGraphs[p], 1), gPartCacheGraphs[p])) return;
  const std::string name = gPartCacheNames[p];
  if (name.empty()) return;
  ReloadFailedPart(name, gPartCacheSoftImages[p], gPartCacheWidths[p], gPartCacheHeights[p], gPartCacheAges[p],
                   gPartCacheGraphs[p]);
  KitDrawGraph(px, py, gPartCacheGraphs[p], 1);
}

// The blend alpha and the offsets are kept in 1/256 units, so they are divided by 256. While an
// animation has merged this position (owner j+1), the single merged graph replaces the base and
// its parts.
void DrawPosition(int j, int x0, int y0) {
  const auto k = static_cast<std::size_t>(j);
  if (gSpritePartCounts[k] == 0) return;
  platform::KitSetBlendMode(1, S(SysSlot::CharAlpha + j) / 256);
  const int x = ScreenCoordinate(int64_t{x0} + gSpriteLefts[k] + S(SysSlot::CharOffsetX + j) / 256);
  const int y = ScreenCoordinate(int64_t{y0} + gSpriteTops[k] + S(SysSlot::CharOffsetY + j) / 256);
  if (gMergedSpriteOwner == j + 1) {
    KitDrawGraph(x, y, gMergedSpriteGraph, 1);
    return;
  }
  DrawSpritePositionAt(j, x, y);
}

// Draws only the slot's base, with the slot's own alpha. A zoom of 0 means the base is drawn
// unscaled at its left and top.
void DrawFreeSlot(int slot, int x0, int y0) {
  const auto k = static_cast<std::size_t>(slot);
  const int base = gSpriteCacheIndices[k][0];
  if (!InCache(base, kSpriteCacheSlots)) return;
  const auto b = static_cast<std::size_t>(base);
  platform::KitSetBlendMode(1, gSpriteAlphas[k]);
  if (gSpriteCacheAges[b] != 0) gSpriteCacheAges[b] = kBaseAgeWhenDrawn;
  const int graph = gSpriteCacheGraphs[b];
  const int64_t zoom = gSpriteZooms[k];
  if (zoom == 0) {
    KitDrawGraph(ScreenCoordinate(int64_t{x0} + gSpriteLefts[k]), ScreenCoordinate(int64_t{y0} + gSpriteTops[k]), graph,
                 1);
    return;
  }
  // Zoomed about the slot's centre.
  const int64_t w = gSpriteWidths[k] * zoom / 100, h = gSpriteHeights[k] * zoom / 100;
  const int64_t l = gSpriteCentresX[k] - w / 2, t = gSpriteCentresY[k] - h / 2;
  platform::KitDrawGraphStretched(ScreenCoordinate(x0 + l), ScreenCoordinate(y0 + t), ScreenCoordinate(x0 + l + w),
                                  ScreenCoordinate(y0 + t + h), graph, 1);
}

}  // namespace

void DrawSpritePositionAt(int position, int x, int y) {
  if (position < 0 || position >= kSpriteSlots) return;
  const auto k = static_cast<std::size_t>(position);
  if (gSpritePartCounts[k] == 0) return;
  const int base = gSpriteCacheIndices[k][0];
  if (!InCache(base, kSpriteCacheSlots)) return;
  const auto b = static_cast<std::size_t>(base);
  if (gSpriteCacheAges[b] != 0) gSpriteCacheAges[b] = kBaseAgeWhenDrawn;
  // Without its base a position shows none of its parts this frame.
  if (DrawLost(KitDrawGraph(x, y, gSpriteCacheGraphs[b], 1), gSpriteCacheGraphs[b])) return;
  // Layer 0 is the base, so parts come from layers 1 up to the smaller of the part count and
  // kSpriteLayers.
  const int layers = std::min<int>(gSpritePartCounts[k], kSpriteLayers);
  for (int s = 1; s < layers; ++s) {
    const int part = gSpriteCacheIndices[k][static_cast<std::size_t>(s)];
    if (InCache(part, kPartCacheSlots)) DrawPart(part, x, y);
  }
}

// Clamping to ±2^28 keeps the int64 sums of origin, position and offsets inside an int.
int ScreenCoordinate(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -(1 << 28), 1 << 28)); }

// A pattern outside 0 to 4, a step outside the count, or a count other than 2 to 5 answers the
// step itself, which draws in index order.
int SpriteDrawPosition(int count, int pattern, int step) {
  if (pattern < 0 || pattern > 4 || step < 0 || step >= count) return step;
  switch (count) {
    case 2:
      return kOrder2[pattern][step];
    case 3:
      return kOrder3[pattern][step];
    case 4:
      return kOrder4[pattern][step];
    case 5:
      return kOrder5[pattern][step];
    default:
      return step;
  }
}

void DrawCharacterSprites() {
  const int x0 = state::gDrawOriginX + gShakeOffsets[2];
  const int y0 = state::gDrawOriginY + gShakeOffsets[3];
  // A count of -1 draws all the free slots; otherwise the count is clamped to the positions.
  if (gSpriteCount == -1) {
    for (int k = 0; k < kSpriteSlots; ++k) DrawFreeSlot(k, x0, y0);
  } else {
    const int count = std::clamp(gSpriteCount, 0, kSpritePositions);
    const int pattern = S(SysSlot::CharDrawOrder);
    for (int i = 0; i < count; ++i) DrawPosition(SpriteDrawPosition(count, pattern, i), x0, y0);
  }
  // Restores opaque blending so that draws after the characters are not faded by the last
  // character's alpha.
  platform::KitSetBlendMode(1, 255);
}

}  // namespace koru::presentation
