#include "presentation/sprites.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/sjis.h"
#include "presentation/effects.h"
#include "presentation/hooks.h"
#include "presentation/picture_cache.h"
#include "presentation/set_definitions.h"
#include "presentation/transitions.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

namespace SysSlot = state::SysSlot;

int32_t& S(int index) { return state::gVarBankS[index]; }

bool ValidSlot(int slot) { return slot >= 0 && slot < kSpriteSlots; }

// First layout entry of n characters: 0, 0, 1, 3, 6, 10 for n = 0-5.
int LayoutBase(int n) { return n * (n - 1) / 2; }

// Vertical offset of a picture `height` tall by the configured placement: standing on
// the bottom edge, hanging from the top, or anchored at a percentage of its height.
int PlacementY(int height) {
  const state::ConfigRecord& c = state::gConfig;
  switch (c.spriteVerticalMode) {
    case 0:
      return state::gScreenHeight + c.spriteBottomOffset - height;
    case 2:
      return c.spriteBaseY - height * c.spriteAnchorPercent / 100;
    default:
      return 0;
  }
}

void ClearSlotPictures(int slot) {
  gSpriteCacheIndices[static_cast<std::size_t>(slot)] = platform::NoHandles<kSpriteLayers>();
  gSpritePartCounts[static_cast<std::size_t>(slot)] = 0;
  if (slot < kSpritePositions) gKeptPositions[static_cast<std::size_t>(slot)] = KeptPosition{};
}

// The size and placement of a slot whose base picture is sprite-cache slot `cache`,
// its top-left corner at (left, top).
void PlaceSlot(int slot, int cache, int left, int top) {
  const auto k = static_cast<std::size_t>(slot);
  gSpriteWidths[k] = gSpriteCacheWidths[static_cast<std::size_t>(cache)];
  gSpriteHeights[k] = gSpriteCacheHeights[static_cast<std::size_t>(cache)];
  gSpriteLefts[k] = left;
  gSpriteTops[k] = top;
  gSpriteCentresX[k] = left + gSpriteWidths[k] / 2;
  gSpriteCentresY[k] = top + gSpriteHeights[k] / 2;
  gSpriteCacheIndices[k][0] = cache;
  gSpritePartCounts[k] = 1;
  gSpriteAlphas[k] = 255;
  gSpriteZooms[k] = 0;
}

// A compound of the sprite set at layout point (x, y): the base centred on x plus the
// line's own offset and placed below y, then up to six parts. False when nothing shows.
bool LayOutCompound(int q, const std::string& name, int x, int y) {
  std::vector<SpriteCompoundLine> lines;
  if (!FindSpriteCompound(name, 1 + kSpritePartLines, &lines)) {
    state::ReportScriptError(state::kErrorPlay, MissingPictureText(name));
    return false;
  }
  if (lines.empty() || lines[0].picture.empty()) return false;
  const int cache = GetSpriteGraph(lines[0].picture);
  if (cache < 0) return false;
  const int w = gSpriteCacheWidths[static_cast<std::size_t>(cache)];
  const int h = gSpriteCacheHeights[static_cast<std::size_t>(cache)];
  const auto k = static_cast<std::size_t>(q);
  // A later MoveSpriteSlot to a layout point puts the compound where the layout does.
  gSpriteHalfWidths[k] = w / 2 - lines[0].x;
  gSpriteBaseOffsetsY[k] = lines[0].y + PlacementY(h);
  PlaceSlot(q, cache, x - gSpriteHalfWidths[k], y + gSpriteBaseOffsetsY[k]);
  for (std::size_t s = 1; s < lines.size(); ++s) {
    const SpriteCompoundLine& part = lines[s];
    // An empty name would empty the part cache.
    const int slot = part.picture.empty() ? -1 : GetSpritePartGraph(part.picture);
    gSpriteCacheIndices[k][s] = slot;
    gSpritePartCounts[k] = static_cast<int32_t>(s + 1);
    if (slot < 0) continue;
    gPartCacheOffsetsX[static_cast<std::size_t>(slot)] = part.x;
    gPartCacheOffsetsY[static_cast<std::size_t>(slot)] = part.y;
  }
  return true;
}

// A plain picture centred on x, placed by the configured vertical placement alone (the
// layout's y is not used).
bool LayOutPlain(int q, const std::string& name, int x) {
  const int cache = GetSpriteGraph(name);
  if (cache < 0) return false;
  const auto k = static_cast<std::size_t>(q);
  gSpriteHalfWidths[k] = gSpriteCacheWidths[static_cast<std::size_t>(cache)] / 2;
  gSpriteBaseOffsetsY[k] = PlacementY(gSpriteCacheHeights[static_cast<std::size_t>(cache)]);
  PlaceSlot(q, cache, x - gSpriteHalfWidths[k], gSpriteBaseOffsetsY[k]);
  gSpriteCentresX[k] = x;
  return true;
}

void LayOutPosition(int q, int base) {
  ClearSlotPictures(q);
  std::string name = RemapPictureName(gSpriteNames[q]);
  if (name.empty()) {
    StartEffect(std::string(), q, 0);
    return;
  }
  const std::string effect = SplitEffectSuffix(name);
  const int x = S(SysSlot::CharPosX + base + q);
  const int y = S(SysSlot::CharPosY + base + q);
  S(SysSlot::CharAlpha + q) = S(SysSlot::CharTargetAlpha + q) * 256;
  S(SysSlot::CharReserved + q) = 0;
  S(SysSlot::CharOffsetX + q) = 0;
  S(SysSlot::CharOffsetY + q) = 0;
  const bool shown = name[0] == '#' ? LayOutCompound(q, name, x, y) : LayOutPlain(q, name, x);
  if (!shown) return;
  // A loaded game brings its effects back itself.
  if (state::gLoadInProgress == 0 || effect.empty()) StartEffect(effect, q, 0);
}

// CHAR after SPR: the positions on screen stay as free slots; those beyond the count and
// those an OUT animation left invisible go, names too, so a load shows what play showed.
// A slot kept is named by the picture it shows (its variant chosen, a compound's base,
// no effect suffix) and keeps its point, so that a rebuild and a load set it again as
// it stands.
void LeaveSetMode() {
  for (int q = 0; q < kSpritePositions; ++q) {
    const auto k = static_cast<std::size_t>(q);
    const bool onScreen = q < gSpriteCount && gSpritePartCounts[k] != 0 && S(SysSlot::CharAlpha + q) != 0;
    if (!onScreen) {
      ClearSlotPictures(q);
      gSpriteNames[q].clear();
      continue;
    }
    const auto cache = static_cast<std::size_t>(gSpriteCacheIndices[k][0]);
    gSpriteNames[q] = gSpriteCacheNames[cache];
    gKeptPositions[k] = {true, gSpriteLefts[k] + gSpriteWidths[k] / 2, gSpriteTops[k] - PlacementY(gSpriteHeights[k])};
  }
}

}  // namespace

std::string SplitEffectSuffix(std::string& name) {
  const std::size_t first = name.find('@');
  if (first == std::string::npos || first == 0) return std::string();
  const std::size_t at = platform::SjisFind(name, "@");
  if (at == std::string::npos || at + 1 >= name.size()) return std::string();
  std::string effect = name.substr(at + 1);
  name.resize(at);
  return effect;
}

void ShowSpriteSet(int transition) {
  if (gSpriteCount == -1) {
    ClearAllSprites(0);
    gSpriteCount = 0;
  }
  if (S(SysSlot::ColourTone) != gCachedColourTone || S(SysSlot::Negative) != gCachedNegative) {
    GetSpriteGraph(std::string());
    GetSpritePartGraph(std::string());
  }
  const int count = std::clamp(gSpriteCount, 0, kSpritePositions);
  const int base = LayoutBase(count);
  for (int q = 0; q < count; ++q) LayOutPosition(q, base);
  // A position the set no longer uses must not come back with a cache slot that now
  // holds another picture.
  for (int q = count; q < kSpritePositions; ++q) ClearSlotPictures(q);
  if (transition < 0) return;
  StartTransition(transition);
  if (state::gBlockingEffect != state::kEffectNone) state::gBlockingEffect = state::kEffectSpriteTransition;
}

void ShowSpriteAtPosition(int position, const std::string& name, int transition) {
  if (!ValidSlot(position)) return;
  if (position < kSpritePositions) {
    if (gSpriteCount == -1) {
      ClearAllSprites(0);
      gSpriteCount = 0;
    }
    for (int q = gSpriteCount; q < position; ++q) gSpriteNames[q].clear();
    gSpriteCount = std::max(gSpriteCount, position + 1);
  }
  gSpriteNames[position] = name;
  ShowSpriteSet(transition);
}

void SetCharSlot(int slot, const std::string& name, int x, int y) {
  // An empty name would empty the sprite cache under the sprites shown.
  if (!ValidSlot(slot) || name.empty()) return;
  const int cache = GetSpriteGraph(name);
  if (cache < 0) return;
  if (gSpriteCount != -1) LeaveSetMode();
  const auto k = static_cast<std::size_t>(slot);
  gSpriteNames[slot] = name;
  S(SysSlot::CharPosX + slot) = x;
  S(SysSlot::CharPosY + slot) = y;
  gSpriteHalfWidths[k] = gSpriteCacheWidths[static_cast<std::size_t>(cache)] / 2;
  gSpriteBaseOffsetsY[k] = PlacementY(gSpriteCacheHeights[static_cast<std::size_t>(cache)]);
  ClearSlotPictures(slot);
  PlaceSlot(slot, cache, x - gSpriteHalfWidths[k], y + gSpriteBaseOffsetsY[k]);
  gSpriteCentresX[k] = x;
  S(SysSlot::CharOffsetX + slot) = 0;
  S(SysSlot::CharOffsetY + slot) = 0;
  gSpriteCount = -1;
}

void DeleteCharSlot(int slot) {
  if (slot == 255 || slot == -1) {
    ClearAllSprites(0);
    gSpriteCount = 0;
    for (std::string& name : gSpriteNames) name.clear();
    return;
  }
  if (!ValidSlot(slot)) return;
  ClearSlotPictures(slot);
  gSpriteNames[slot].clear();
}

void MoveSpriteSlot(int slot, int x, int y) {
  if (!ValidSlot(slot)) return;
  const auto k = static_cast<std::size_t>(slot);
  gSpriteLefts[k] = x - gSpriteHalfWidths[k];
  gSpriteTops[k] = y + gSpriteBaseOffsetsY[k];
}

void RestoreCharSlots() {
  // The points are read before any slot is set: setting a slot zeroes elements that
  // hold the points of slots from 30 on. A position kept from set mode has its own.
  SpriteSlotTable xs{}, ys{};
  for (int k = 0; k < kSpriteSlots; ++k) {
    xs[static_cast<std::size_t>(k)] = S(SysSlot::CharPosX + k);
    ys[static_cast<std::size_t>(k)] = S(SysSlot::CharPosY + k);
  }
  const auto kept = gKeptPositions;
  for (int k = 0; k < kSpriteSlots; ++k) {
    const auto i = static_cast<std::size_t>(k);
    ClearSlotPictures(k);
    if (gSpriteNames[k].empty()) continue;
    const KeptPosition p = k < kSpritePositions ? kept[i] : KeptPosition{};
    if (!p.kept) {
      SetCharSlot(k, std::string(gSpriteNames[k]), xs[i], ys[i]);
      continue;
    }
    SetCharSlot(k, std::string(gSpriteNames[k]), p.x, p.y);
    // Its point stays out of the S bank, whose elements serve the layout.
    S(SysSlot::CharPosX + k) = xs[i];
    S(SysSlot::CharPosY + k) = ys[i];
    if (gSpritePartCounts[i] != 0) gKeptPositions[i] = p;
  }
}

void WriteKeptPositionPoints(int32_t* bankS) {
  if (gSpriteCount != -1) return;
  for (int q = 0; q < kSpritePositions; ++q) {
    const KeptPosition& p = gKeptPositions[static_cast<std::size_t>(q)];
    if (!p.kept) continue;
    bankS[SysSlot::CharPosX + q] = p.x;
    bankS[SysSlot::CharPosY + q] = p.y;
  }
}

void ReadKeptPositionPoints(const int32_t* bankS) {
  for (int q = 0; q < kSpritePositions; ++q) {
    const int32_t x = bankS[SysSlot::CharPosX + q];
    const int32_t y = bankS[SysSlot::CharPosY + q];
    const bool own = x != S(SysSlot::CharPosX + q) || y != S(SysSlot::CharPosY + q);
    gKeptPositions[static_cast<std::size_t>(q)] =
        own && !gSpriteNames[q].empty() ? KeptPosition{true, x, y} : KeptPosition{};
  }
}

void RebuildCharacterGraphs() {
  std::array<int32_t, kSpriteStateCount> kept;
  std::copy_n(state::gVarBankS + kSpriteStateFirst, kSpriteStateCount, kept.begin());
  if (gSpriteCount == -1) {
    const SpriteSlotTable lefts = gSpriteLefts, tops = gSpriteTops, centresX = gSpriteCentresX,
                          centresY = gSpriteCentresY, zooms = gSpriteZooms, alphas = gSpriteAlphas;
    RestoreCharSlots();
    for (std::size_t k = 0; k < kSpriteSlots; ++k) {
      if (gSpritePartCounts[k] == 0) continue;
      gSpriteLefts[k] = lefts[k];
      gSpriteTops[k] = tops[k];
      gSpriteCentresX[k] = centresX[k];
      gSpriteCentresY[k] = centresY[k];
      gSpriteZooms[k] = zooms[k];
      gSpriteAlphas[k] = alphas[k];
    }
  } else {
    ShowSpriteSet(-1);
  }
  std::copy(kept.begin(), kept.end(), state::gVarBankS + kSpriteStateFirst);
}

void ClearAllSprites(int transition) {
  for (int q = 0; q < kSpritePositions; ++q) StartEffect(std::string(), q, 0);
  GetSpriteGraph(std::string());
  GetSpritePartGraph(std::string());
  for (int k = 0; k < kSpriteSlots; ++k) ClearSlotPictures(k);
  gSpriteCount = 0;
  StartTransition(transition);
}

}  // namespace koru::presentation
