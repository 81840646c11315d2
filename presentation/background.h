// The background layer: a picture, a plain colour or a compound of a base
// picture with up to nine parts; its zoom and pan view; the overlay picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "presentation/transitions.h"

namespace koru::presentation {

inline constexpr int kMaxBgParts = 10;
inline constexpr int kZoomBases = 4;

// The current background as requested (before remapping); saved and recorded in backlog pages.
inline std::string gBgName;
inline int32_t gBgSoftImage = -1;        // owned by the picture cache, or the colour image below
inline int32_t gBgGraph = -1;
inline int32_t gBgColourSoftImage = -1;  // a plain-colour background, owned here
inline int32_t gBgPartCount = 0;
inline std::array<int32_t, kMaxBgParts> gBgPartIndices = platform::NoHandles<kMaxBgParts>();  // part-cache slots

// The zoom view's private picture (the background with its parts pasted in)
// and the last four base pictures it used, most recent first.
inline int32_t gBgZoomSourceSoft = -1;
inline int32_t gBgZoomSourceGraph = -1;
inline std::array<int32_t, kZoomBases> gZoomBaseSoftImages = platform::NoHandles<kZoomBases>();
inline std::array<std::string, kZoomBases> gZoomBaseNames;
inline std::array<int32_t, kZoomBases> gZoomBaseWidths{};
inline std::array<int32_t, kZoomBases> gZoomBaseHeights{};

// The overlay: a picture name or colour text (empty: none), drawn at the depth
// SysSlot::OverlayLayer names.
inline std::string gOverlayPictureName;
inline int32_t gOverlayGraph = -1;

// The zoom view record: twelve ints of the S bank from SysSlot::BgState.
namespace BgView {
inline constexpr int State = 0;       // 0 none, 1 zoom set, 2 zoom view, 3 leave at next background, 5 frame animation
inline constexpr int Zoom = 1;        // zoom x 256, the zoom in thousandths
inline constexpr int FramesLeft = 2;  // frames of the running movement
inline constexpr int CentreX = 3;     // x 256: the source point shown at the screen centre
inline constexpr int CentreY = 4;
inline constexpr int SourceWidth = 5;
inline constexpr int SourceHeight = 6;
inline constexpr int TargetX = 7;  // x 256
inline constexpr int TargetY = 8;
inline constexpr int StepX = 9;  // x 256 per frame
inline constexpr int StepY = 10;
inline constexpr int ZoomStep = 11;
}  // namespace BgView
int32_t& BgViewSlot(int element);

// Shows a picture, a colour ("S" + three hexadecimal digits RGB) or a compound
// ("#" + a name of the background set); transition >= 0 starts that transition
// after the change. The empty name changes nothing but the recorded name. A
// picture too large for the zoom view (a fifth of the picture budget, the view
// holding it five times) is shown plainly, with a report, and the view is left.
void SetBackground(const std::string& name, int transition);
// The view of the picture `name` (its soft image `picture`, from the picture
// cache) with the view's top-left corner at (x, y) of the picture, shown as
// the background until the next one: the end of a scroll. The view is kept as
// a zoom view at 1:1 that the next background leaves (state 3), so the name
// and the view elements, which a save keeps, say what is on screen. A picture
// too large for the zoom view keeps no view: the background graph the caller
// made of the end stays on screen, and a save keeps the name alone.
void ShowBackgroundView(const std::string& name, int picture, int x, int y);
// The background again as the name and the view elements record it, after its
// graphs were lost, a game was loaded or the backlog put the scene back: a view
// that the next background leaves (the end of a scroll, a zoom view being
// left) is shown as it stood, not left. `transition` as for SetBackground.
void ShowBackgroundAgain(int transition);
// BGZOOM: zoom in thousandths, time in milliseconds, (x, y) a point of the
// background; zoom 0 leaves the zoom view at the next background.
void SetBgZoom(int zoom, int time, int x, int y);
// The empty name or "OFF" removes the overlay.
void SetOverlayPicture(const std::string& name, int transition);
// Drops the zoom view: its private picture and graph, the four bases, and
// view elements 0 to 4.
void ClearBgZoomBases();
// Three characters RGB, each digit d giving d x 16 (a character that is not
// 0-9 or A-F gives 255) -> 0xRRGGBB.
uint32_t ParseRgbHex(std::string_view text);

// The compositor's background step (the overlay too when its depth is 1).
void DrawBackgroundLayer();
// Draws the overlay when its depth is `key`.
void DrawOverlayAtLayer(int key);

// How the layer starts a screen transition; tests put a recorder here.
using TransitionStarter = void (*)(int number);
inline TransitionStarter gBackgroundTransition = StartTransition;

KORU_FRESH_STATE(Background, gBgName, gBgSoftImage, gBgGraph, gBgColourSoftImage, gBgPartCount, gBgPartIndices,
    gBgZoomSourceSoft, gBgZoomSourceGraph, gZoomBaseSoftImages, gZoomBaseNames, gZoomBaseWidths, gZoomBaseHeights,
    gOverlayPictureName, gOverlayGraph, gBackgroundTransition);

}  // namespace koru::presentation
