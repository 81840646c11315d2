// Choices and click maps: the two on-screen decisions that end a choice block.
// A choice list shows the block's texts on plates stacked round a centre line;
// a click map shows a picture with areas described by a section of the "_MAP"
// definition, in one of five types. The interpreter fills the texts, targets
// and enable flags and opens either; here they are built, hovered, clicked,
// drawn each frame and ended, the main script moved to the item taken.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "platform/string_list.h"
#include "script/interpreter_state.h"
#include "sound/channels.h"

namespace koru::presentation {

// Plates of a list and areas of a map, as many as a choice block shows items.
inline constexpr int kChoiceAreas = script::kMaxChoiceItems;

// Type 3 areas show one of four system pictures.
enum AreaPicture : int { kAreaNormal = 0, kAreaHovered = 1, kAreaChosen = 2, kAreaDisabled = 3 };
inline constexpr int kAreaPictureKinds = 4;
using AreaPictureHandles = std::array<std::array<int32_t, kAreaPictureKinds>, kChoiceAreas>;

// The items of the open list or map: plates or areas, 0 .. gChoiceItemCount - 1.
inline int32_t gChoiceItemCount = 0;
// Screen rectangles, right and bottom exclusive.
inline int32_t gAreaLeft[kChoiceAreas] = {};
inline int32_t gAreaTop[kChoiceAreas] = {};
inline int32_t gAreaRight[kChoiceAreas] = {};
inline int32_t gAreaBottom[kChoiceAreas] = {};
// Types 0 and 2: where the area's highlighted look lies in the hover picture;
// type 1: where the hover part is drawn.
inline int32_t gAreaSourceX[kChoiceAreas] = {};
inline int32_t gAreaSourceY[kChoiceAreas] = {};
// Types 0 and 2: 16 while hovered, then counted down; 1 in gAreaSlowFade
// fades the look out over 16 frames instead of one.
inline int32_t gAreaHoverFade[kChoiceAreas] = {};
inline int32_t gAreaSlowFade[kChoiceAreas] = {};
// Type 1: the part pictures drawn for the area and over it while hovered (0 none).
inline int32_t gAreaParts[kChoiceAreas] = {};
inline int32_t gAreaHoverParts[kChoiceAreas] = {};
// Type 3: the area's four pictures.
inline AreaPictureHandles gAreaPictureSofts = platform::NoHandleRows<kChoiceAreas, kAreaPictureKinds>();
inline AreaPictureHandles gAreaPictureGraphs = platform::NoHandleRows<kChoiceAreas, kAreaPictureKinds>();
// Which of the block's visible items an area takes (the index into its choice
// targets), -1 for an area that takes none (a disabled type 3 area).
inline int32_t gAreaTarget[kChoiceAreas] = {};

// The choice list's plates ("sys_sel" and "sys_sel2" as the message window
// loaded them) and, per item, its text on a transparent plate-sized image,
// normal [0] and hovered [1].
inline int32_t gChoicePlateGraph = -1;
inline int32_t gChoiceHoverPlateGraph = -1;
using ChoiceItemHandles = std::array<std::array<int32_t, 2>, kChoiceAreas>;
inline ChoiceItemHandles gChoiceItemImages = platform::NoHandleRows<kChoiceAreas, 2>();
inline ChoiceItemHandles gChoiceGraphs = platform::NoHandleRows<kChoiceAreas, 2>();

// The click map's pictures: the map, the map in its highlighted look, and a
// third picture (type 2 copies the enabled areas' look from it); numbered part
// pictures 1 to 29 (entry 0 unused).
inline int32_t gClickMapBaseSoft = -1;
inline int32_t gClickMapBaseGraph = -1;
inline int32_t gClickMapHoverSoft = -1;
inline int32_t gClickMapHoverGraph = -1;
inline int32_t gClickMapPartsSoft = -1;
inline int32_t gClickMapExtraGraph = -1;
inline std::array<int32_t, kChoiceAreas> gClickMapPartSofts = platform::NoHandles<kChoiceAreas>();
inline std::array<int32_t, kChoiceAreas> gClickMapPartGraphs = platform::NoHandles<kChoiceAreas>();
inline int32_t gClickMapPartWidths[kChoiceAreas] = {};
inline int32_t gClickMapPartHeights[kChoiceAreas] = {};
inline int32_t gClickMapType = 0;
// Set by an "F" in a type 2 picture line and kept from then on.
inline int32_t gClickMapSlowFade = 0;
// Non-zero: the map has no picture of its own and is drawn over the scene.
inline int32_t gClickMapOverScene = 0;

// The hovered item and the item taken, 1-based (0 none); the frames left of
// the blink after an item was taken (0 none); the code position of the
// block's cancel item (0 none).
inline int32_t gChoiceHover = 0;
inline int32_t gChoiceResult = 0;
inline int32_t gChoiceBlinkFrames = 0;
inline int32_t gChoiceCancelTarget = 0;

// System sound 4 when the hover moves to another item, 3 when one is taken;
// tests put a recorder here.
inline void (*gChoiceSound)(int number) = sound::PlaySystemSound;

// The automatic save taken as a list or map opens. The running game hands it
// in with the frame runner (core::InstallFrameRunner); until then none is taken.
void SetAutoSaveWriter(void (*writer)());

// The choice list of the current block depth: plates laid out, game mode Choice.
void StartChoiceSelect();
void EndChoiceSelect();
// The click map of section `name` of "_MAP": game mode ClickMap. A missing
// definition or section leaves the game mode as it was and the script goes on
// behind the choice block.
void StartClickMap(const std::string& name);
// The same from the lines of a definition already read.
void OpenClickMap(const std::string& name, const platform::StringList& definition);
void EndClickMap();

// Graphs made again from the soft images kept here: the plates and the items'
// texts, and every click-map picture (after a graphics-device loss).
void BuildChoiceGraphs();
void BuildClickMapGraphs();

// One frame of the choice list and of a click map (the compositor's steps).
void DrawChoices();
void DrawClickMap();

// Bit 0 left button pressed, bit 1 right.
void HandleChoiceClick(int flags);
void TrackChoiceHover();

KORU_FRESH_STATE(Choices, gChoiceItemCount, gAreaLeft, gAreaTop, gAreaRight, gAreaBottom, gAreaSourceX, gAreaSourceY,
    gAreaHoverFade, gAreaSlowFade, gAreaParts, gAreaHoverParts, gAreaPictureSofts, gAreaPictureGraphs, gAreaTarget,
    gChoicePlateGraph, gChoiceHoverPlateGraph, gChoiceItemImages, gChoiceGraphs, gClickMapBaseSoft, gClickMapBaseGraph,
    gClickMapHoverSoft, gClickMapHoverGraph, gClickMapPartsSoft, gClickMapExtraGraph, gClickMapPartSofts,
    gClickMapPartGraphs, gClickMapPartWidths, gClickMapPartHeights, gClickMapType, gClickMapSlowFade,
    gClickMapOverScene, gChoiceHover, gChoiceResult, gChoiceBlinkFrames, gChoiceCancelTarget, gChoiceSound);

}  // namespace koru::presentation
