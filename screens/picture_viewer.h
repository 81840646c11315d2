// The gallery's full-screen picture viewer: the seen pictures of one picture
// item, one per click; marks in a name make a picture scroll under the
// pointer's control ("↑", "↓", "→", "←"), show at 100 % ("□") or zoom with the
// wheel ("◎"); a "#" name is a compound of the background set. It lives inside
// the gallery screen, which hands it clicks, tracking, the wheel and drawing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::screens {

enum PictureViewerMotion : int32_t {
  kMotionPlain = 0,
  kMotionUp = 1,
  kMotionDown = 2,
  kMotionRight = 3,
  kMotionLeft = 4,
  kMotionZoomed = 6,
};
enum PictureViewerZoomKind : int32_t { kZoomNone = 0, kZoomActualSize = 1, kZoomWheel = 2 };

inline constexpr int kPictureViewerOpened = 16;  // the last step of the opening growth

// 0 closed; 1-16 open, the step of the opening growth.
inline int32_t gPictureViewerState = 0;
inline int32_t gPictureViewerItem = 0;   // item of the sub-page, 0-based
inline int32_t gPictureViewerIndex = 0;  // field of the item's text to show next
inline int32_t gPictureViewerGraph = -1;
inline int32_t gPictureViewerWidth = 0;
inline int32_t gPictureViewerHeight = 0;
inline int32_t gPictureViewerMotion = kMotionPlain;
inline int32_t gPictureViewerZoomKind = kZoomNone;
inline int32_t gPictureViewerScrolling = 0;
// 1 after a click ended a scroll: the next scroll picture keeps the place and speeds.
inline int32_t gPictureViewerChained = 0;
inline int32_t gPictureViewerX = 0;  // a scroll picture's top-left corner (0 or less)
inline int32_t gPictureViewerY = 0;
inline int32_t gPictureViewerSpeedX = 0;
inline int32_t gPictureViewerSpeedY = 0;
inline int32_t gPictureViewerCentreX = 0;  // the picture point a zoomed picture shows at the screen centre
inline int32_t gPictureViewerCentreY = 0;
inline int32_t gPictureViewerZoom = 0;  // per mille; 0 until the first zoomed picture

// Opens the viewer on item k (1-50) of the sub-page shown.
void OpenPictureViewer(int item);
// Shows the next picture of the item, or closes the viewer at the end of its list.
void AdvancePictureViewer();
// Makes the viewer's graph from a seen picture: 0 shown, 1 not.
int LoadViewerPicture(const std::string& name);
// The right button: the viewer closes and the item starts again at its first picture.
void ClosePictureViewer();
// The scroll speed for a pointer `distance` pixels from the screen's middle.
int PictureViewerSpeed(int distance);
// A tracking pass while a picture scrolls: the speeds from the pointer.
void TrackPictureViewerSpeeds();
// The wheel on a "◎" picture (steps: positive up, which zooms out).
void ZoomPictureViewer(int steps);
void DrawPictureViewer();

KORU_FRESH_STATE(PictureViewer, gPictureViewerState, gPictureViewerItem, gPictureViewerIndex, gPictureViewerGraph,
    gPictureViewerWidth, gPictureViewerHeight, gPictureViewerMotion, gPictureViewerZoomKind, gPictureViewerScrolling,
    gPictureViewerChained, gPictureViewerX, gPictureViewerY, gPictureViewerSpeedX, gPictureViewerSpeedY,
    gPictureViewerCentreX, gPictureViewerCentreY, gPictureViewerZoom);

}  // namespace koru::screens
