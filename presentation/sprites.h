// Character sprites: the standing characters of the scene.
//
// Set mode (SPR): one to five characters stand at the positions 0-4 of the layout
// chosen by their number. Each is a plain picture or a compound of the sprite set
// ("#" name: a base picture and up to six parts), optionally followed by "@" and the
// name of an effect object attached to the position. The draw order follows one of
// five patterns (SysSlot::CharDrawOrder).
//
// Free mode (CHAR): up to 40 slots, each one plain picture at a script-given point,
// optionally zoomed about its centre and faded. Positions that set mode left in
// slots 0-4 stay and are drawn as free slots.
//
// Script-visible state lives in the S bank (state/sys_slots.h) and is saved with a
// game: the layout points CharPosX / CharPosY, the per-position alpha CharAlpha and
// motion offsets CharOffsetX / CharOffsetY (all x 256), the start alphas
// CharTargetAlpha, the draw order. Free slot k keeps its point in S70 + k and
// S55 + k; slots from 15 on share those elements with other slots (the layout is
// kept because saves rely on it), so drawing always reads the per-slot arrays
// below, and only a load (RestoreCharSlots) reads the points back from the bank.
//
// Picture names of set mode pass through RemapPictureName (upper case, picture
// variants); free-mode names are used as given.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "state/sys_slots.h"

namespace koru::presentation {

inline constexpr int kSpriteSlots = 40;
inline constexpr int kSpritePositions = 5;  // set mode uses slots 0-4
inline constexpr int kSpritePartLines = 6;  // part pictures of a compound
inline constexpr int kSpriteLayers = 8;     // [0] base, [1..6] parts
// S50-S149: the draw order, layout points, alphas and offsets, which a scene
// put back (a load, the end of the rewind backlog) takes over what showing the
// sprite set computes.
inline constexpr int kSpriteStateFirst = state::SysSlot::CharDrawOrder;
inline constexpr int kSpriteStateCount = 100;

// Picture name of each slot (set mode: as given to SPR, with its "@effect" suffix;
// free mode: as given to CHAR). Saved with a game.
inline std::string gSpriteNames[kSpriteSlots];
// Set-mode positions in use (0-5), or -1 in free mode. Saved with a game.
inline int32_t gSpriteCount = 0;
// Position of the last SPR record, kept with the backlog.
inline int32_t gLastSpriteCommandPos = 0;

using SpriteSlotTable = std::array<int32_t, kSpriteSlots>;
constexpr std::array<std::array<int32_t, kSpriteLayers>, kSpriteSlots> NoSpriteCacheIndices() {
  std::array<std::array<int32_t, kSpriteLayers>, kSpriteSlots> a{};
  for (auto& layers : a) layers = platform::NoHandles<kSpriteLayers>();
  return a;
}

// Per slot: [0] the sprite-cache slot of the base picture (-1 none), [1..6] the
// sprite-part-cache slots of the parts (-1 a missing part).
inline std::array<std::array<int32_t, kSpriteLayers>, kSpriteSlots> gSpriteCacheIndices = NoSpriteCacheIndices();
// Pictures drawn for the slot: 0 nothing, 1 the base only, 1 + n with n part lines.
inline SpriteSlotTable gSpritePartCounts{};
// Top-left corner of the base picture on the game screen.
inline SpriteSlotTable gSpriteLefts{};
inline SpriteSlotTable gSpriteTops{};
// Half the base width, and the vertical offset the configured placement gives.
inline SpriteSlotTable gSpriteHalfWidths{};
inline SpriteSlotTable gSpriteBaseOffsetsY{};
// Free mode: the centre a zoom keeps, and the picture size.
inline SpriteSlotTable gSpriteCentresX{};
inline SpriteSlotTable gSpriteCentresY{};
inline SpriteSlotTable gSpriteWidths{};
inline SpriteSlotTable gSpriteHeights{};
// Free mode: 0 unscaled, else drawn at zoom per cent about the centre (ZOOM_SPR;
// BRING writes 100 + 25 x step into positions 0-4, and 100 for its reset).
inline SpriteSlotTable gSpriteZooms{};
// Free mode: opacity 0-255 (255 when a slot is set; TRANS_SPR).
inline SpriteSlotTable gSpriteAlphas{};

// Free mode: the positions set mode left on screen when CHAR took the stage
// over. Each stands where the set's layout put it, a point its S-bank elements
// do not hold (they still serve the layout of SPR), as a free slot would take
// it in SetCharSlot; its name is the picture it shows.
struct KeptPosition {
  bool kept = false;
  int32_t x = 0;
  int32_t y = 0;
};
inline std::array<KeptPosition, kSpritePositions> gKeptPositions{};

// While a compound sprite is animated: its base and parts merged into one graph,
// drawn in place of position owner - 1 (owner 0, graph -1: none).
inline int32_t gMergedSpriteGraph = -1;
inline int32_t gMergedSpriteOwner = 0;

// Set mode. Lays out positions 0 .. gSpriteCount - 1 from gSpriteNames (the
// interpreter fills names and count first; from free mode everything is cleared
// first and nothing is shown); positions beyond the count show nothing. A
// transition >= 0 starts afterwards; when it blocks, the blocking effect becomes
// SpriteTransition. While a game is loaded effects are not attached again.
void ShowSpriteSet(int transition);

// A timed sync event's or an inline tag's change of one position: `name` stands
// at `position` (0-39) and the set is shown again with `transition`. A position
// 0-4 beyond the characters standing joins the set: the layout grows to hold it,
// and the positions it adds before it stand empty. From free mode the stage is
// cleared first, as for SPR.
void ShowSpriteAtPosition(int position, const std::string& name, int transition);

// Free mode. CHAR: slot 0-39 shows `name` (not remapped) centred on x, with its
// placement by the configured vertical mode below y; a missing picture or a
// larger slot changes nothing. Switching from set mode keeps the positions shown.
void SetCharSlot(int slot, const std::string& name, int x, int y);
// DEL_CHAR: slot 0-39, or 255 / -1 for every slot (and set mode, empty).
void DeleteCharSlot(int slot);
// POS_SPR: places a slot's picture at (x, y) without animation; the point kept in
// the S bank does not change.
void MoveSpriteSlot(int slot, int x, int y);
// After a load in free mode: every named slot is set again at its point from the
// S bank (a position kept from set mode at its own point); unnamed slots show
// nothing.
void RestoreCharSlots();
// Writes the points of the positions kept from set mode into `bankS`, a copy
// of the S bank (S0-S499) that a save keeps beside the bank itself.
void WriteKeptPositionPoints(int32_t* bankS);
// After a load in free mode, before RestoreCharSlots: each named position 0-4
// whose point in such a copy differs from the S bank's is kept at that point.
void ReadKeptPositionPoints(const int32_t* bankS);
// After the graphs were lost: every character gets its pictures again as it
// stood. Free mode: each named slot as RestoreCharSlots sets it, then drawn
// where and how it was (point, zoom, opacity, motion offsets); set mode: the
// set shown again with the S-bank elements S50 to S149 (draw order, layout
// points, position alpha, motion offsets) as they were.
void RebuildCharacterGraphs();

// IN_SPR (kind 0), OUT_SPR (1), MOV_SPR (2) on set-mode position 0-4, blocking: runs
// whole frames (input, sound, compositor, present) until it ends. IN slides from
// (x, y) to the position's place while fading in, OUT to (x, y) while fading out,
// MOV to (x, y) at full opacity (offsets in pixels). Frames: milliseconds / 16, or
// / 64 while skipping or with fast effects; the end state is set in every case.
// offsetA is the y offset and offsetB the x offset, in the interpreter's order.
void AnimateSprite(int kind, int position, int milliseconds, int offsetA, int offsetB);
// Frames an animation of `milliseconds` runs now (skipping and fast effects
// shorten it), and the opacity 0-255 of kind 0 (in), 1 (out) or 2 (move) in frame
// `step` of `frames` (with no frames: the opacity it ends with). Shared with the
// object layer.
int AnimationFrames(int milliseconds);
int AnimationAlpha(int kind, int64_t step, int64_t frames);
// A draw coordinate from points, offsets and sizes that scripts may fill with any
// value, kept where the kit's arithmetic cannot overflow.
int ScreenCoordinate(int64_t v);

// Removes every character (their effects too), empties the sprite and sprite-part
// caches and starts `transition` (0: none, the interpreter runs on).
void ClearAllSprites(int transition);

// Draws set-mode position `position` (its base and parts) with the base's top-left
// corner at (x, y) of the back buffer, at the blend mode set; a screen that places
// characters itself (the gallery's character viewer) draws them so.
void DrawSpritePositionAt(int position, int x, int y);
// The compositor's character step.
void DrawCharacterSprites();

// The position drawn at step `step` of `count` characters under draw-order
// pattern `pattern` (furthest back first); a pattern outside 0-4 draws in
// position order.
int SpriteDrawPosition(int count, int pattern, int step);

// Splits a remapped set-mode name at its effect suffix: the first "@" that is not
// the second byte of a double-byte character, when the name does not begin with
// "@" and text follows it. Answers the effect name ("" none) and cuts `name`.
std::string SplitEffectSuffix(std::string& name);

KORU_FRESH_STATE(Sprites, gSpriteNames, gSpriteCount, gLastSpriteCommandPos, gSpriteCacheIndices, gSpritePartCounts,
    gSpriteLefts, gSpriteTops, gSpriteHalfWidths, gSpriteBaseOffsetsY, gSpriteCentresX, gSpriteCentresY, gSpriteWidths,
    gSpriteHeights, gSpriteZooms, gSpriteAlphas, gMergedSpriteGraph, gMergedSpriteOwner, gKeptPositions);

}  // namespace koru::presentation
