/*
 * Shows an item's seen pictures one text field at a time. AdvancePictureViewer walks the fields
 * and strips marks from each name to choose scrolling, actual size or wheel zoom, then loads the
 * picture into the one shared graph through LoadViewerPicture. DrawPictureViewer draws by motion:
 * a scroll picture moved by the speeds TrackPictureViewerSpeeds reads from the pointer, a zoomed
 * picture stretched until it covers the screen, or a plain picture growing out of the item's
 * thumbnail over 16 draws. All state lives in the gPictureViewer globals, and Close releases the
 * graph and clears the open, scrolling and chained flags.
 */
#include "screens/picture_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/sprites.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "resources/picture_sets.h"
#include "screens/gallery.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/seen_pictures.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using presentation::ScreenCoordinate;

constexpr int kPointerOffset = 50;  // where a scroll picture puts the pointer, from the middle
// Per mille change of one wheel step, so one step moves the zoom by a tenth of actual size.
constexpr int kZoomStep = 100;
// Per mille zoom of actual size, and the highest the wheel reaches.
constexpr int kZoomFull = 1000;
// Limits how many one-pixel nudges of the centre CoverScreen makes in one draw, so a large gap
// closes over several frames.
constexpr int kCoverSteps = 500;
constexpr int kCompoundLines = 7;  // a compound's base and parts

// The marks the viewer reads, in the order in which a later arrow wins.
struct Mark {
  const char* text;
  int32_t motion;
  int32_t zoomKind;
};
// Every entry found in a name is removed from it; a plain motion or a kZoomNone kind leaves the
// earlier choice, so when two arrows are present the later one in this table decides the motion.
constexpr Mark kViewerMarks[] = {
    {"\x81\xaa", kMotionUp, kZoomNone},     {"\x81\xab", kMotionDown, kZoomNone},
    {"\x81\xa8", kMotionRight, kZoomNone},  {"\x81\xa9", kMotionLeft, kZoomNone},
    {"\x81\xa0", kMotionPlain, kZoomActualSize}, {"\x81\x9d", kMotionPlain, kZoomWheel},
};
// "○": removed from the gallery's lists, so a name is looked up without it too;
// the viewer gives it no meaning.
constexpr char kCircleMark[] = "\x81\x9b";

int W() { return state::gScreenWidth; }
int H() { return state::gScreenHeight; }

// Both indices are clamped, so an out-of-range sub-page or item reads the nearest row instead of
// going past the arrays.
const std::string& ItemText() {
  const auto sub = static_cast<std::size_t>(std::clamp(gViewSubPage, 0, kViewSets - 1));
  return gViewItemTexts[sub][static_cast<std::size_t>(std::clamp(gPictureViewerItem, 0, kViewItems - 1))];
}

// Marks are two bytes and SjisFind matches on character boundaries; only the first occurrence goes
// per call.
bool RemoveMark(std::string& name, const char* mark) {
  const std::size_t at = platform::SjisFind(name, mark);
  if (at == std::string::npos) return false;
  name.erase(at, 2);
  return true;
}

// A name missing from the CG list counts as unseen, just as one whose flag is clear.
bool Seen(const std::string& name) {
  const int n = state::gCgNameList.IndexOf(name);
  return n >= 0 && state::TestCgSeenFlag(n) != 0;
}

void ReleaseGraph() {
  platform::KitReleaseGraph(gPictureViewerGraph);
  // Zero sizes let ZoomPictureViewer refuse to zoom without a picture.
  gPictureViewerWidth = gPictureViewerHeight = 0;
}

void Close() {
  ReleaseGraph();
  gPictureViewerState = gPictureViewerScrolling = gPictureViewerChained = 0;
}

// A "#" name: the base picture of the background set's compound with its parts
// pasted on; false when the compound or its base is missing.
bool LoadCompound(const std::string& name) {
  // The compound's entry is followed by up to kCompoundLines non-empty lines, ending early at the
  // next '#' entry. The first line's picture is the base, and each later one is pasted onto it at
  // fields 1 and 2 and then deleted.
  const platform::StringList& list = resources::gBgSetList;
  const int at = list.IndexOf(name);
  if (at < 0) return false;
  int base = -1;
  int taken = 0;
  for (int i = at + 1; i < list.Count() && taken < kCompoundLines; ++i) {
    const std::string& line = list.At(i);
    if (line.empty()) continue;
    if (line[0] == '#') break;
    ++taken;
    const std::string picture = resources::GetParamField(line, 0);
    if (base < 0) {
      base = resources::LoadPicture(picture);
      if (base < 0) return false;
      continue;
    }
    const int part = resources::LoadPicture(picture);
    presentation::AlphaPasteSoftImage(base, resources::GetParamFieldNumber(line, 1), resources::GetParamFieldNumber(line, 2),
                                      part);
    platform::KitDeleteSoftImage(part);
  }
  if (base < 0) return false;
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(base, &w, &h);
  // The base soft image is only needed to build the graph, so it is deleted right after.
  gPictureViewerGraph = platform::KitCreateGraphFromSoftImage(base);
  platform::KitDeleteSoftImage(base);
  gPictureViewerWidth = w;
  gPictureViewerHeight = h;
  return gPictureViewerGraph >= 0 && w > 0 && h > 0;
}

// A scroll picture shown for the first time in a run of them: its start, and the
// pointer where the picture moves slowly the way it is meant to go.
void StartScroll() {
  // Example on a 640x480 screen with an upward picture 1200 high: Y starts at 480-1200 = -720,
  // which shows the bottom, and the pointer goes 50 above the centre. The Y speed is then
  // PictureViewerSpeed(50) = 4, which raises Y toward 0 and reveals the top.
  int px = W() / 2, py = H() / 2;
  gPictureViewerX = gPictureViewerY = 0;
  switch (gPictureViewerMotion) {
    case kMotionUp:
      gPictureViewerY = H() - gPictureViewerHeight;
      py -= kPointerOffset;
      break;
    case kMotionDown: py += kPointerOffset; break;
    case kMotionRight: px -= kPointerOffset; break;
    default:
      // Leftward and unknown motions start at the right edge, with the pointer right of centre for
      // a negative speed.
      gPictureViewerX = W() - gPictureViewerWidth;
      px += kPointerOffset;
      break;
  }
  // Speeds stay zero until the next tracking pass reads the pointer just placed.
  gPictureViewerSpeedX = gPictureViewerSpeedY = 0;
  platform::KitSetMousePosition(state::gDrawOriginX + px, state::gDrawOriginY + py);
}

// Moves the centre of a zoomed picture until it covers the screen, a picture pixel
// at a time; the rectangle it is drawn to.
struct Rect64 {
  int64_t left, top, right, bottom;
};
// The rectangle follows from the centre point and the per-mille zoom, e.g. zoom 500 with centre x
// 1000 gives left = W/2 - 500. A gap on any side moves the centre one picture pixel toward filling
// it. The last step only computes the rectangle that is returned.
Rect64 CoverScreen() {
  const int64_t zoom = gPictureViewerZoom;
  Rect64 r{};
  for (int step = 0; step <= kCoverSteps; ++step) {
    const int64_t cx = gPictureViewerCentreX, cy = gPictureViewerCentreY;
    r.left = W() / 2 - cx * zoom / 1000;
    r.top = H() / 2 - cy * zoom / 1000;
    r.right = W() / 2 + (gPictureViewerWidth - cx) * zoom / 1000;
    r.bottom = H() / 2 + (gPictureViewerHeight - cy) * zoom / 1000;
    if (step == kCoverSteps) break;
    if (r.left >= 1) {
      ++gPictureViewerCentreX;
    } else if (r.top >= 1) {
      ++gPictureViewerCentreY;
    } else if (r.right < W()) {
      --gPictureViewerCentreX;
    } else if (r.bottom < H()) {
      --gPictureViewerCentreY;
    } else {
      break;
    }
  }
  return r;
}

// The coordinates stay 64-bit until ScreenCoordinate converts them, since zoomed products can go
// past 32 bits.
void DrawStretched(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  const int64_t x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  platform::KitDrawGraphStretched(ScreenCoordinate(x0 + x1), ScreenCoordinate(y0 + y1), ScreenCoordinate(x0 + x2),
                                  ScreenCoordinate(y0 + y2), gPictureViewerGraph, 0);
}

}  // namespace

// Zoom 0 makes the first zoomed picture recompute its centre and zoom. The item arrives 1-based.
// With gViewLoop set, the index kept from before is used, so the viewer resumes where it was.
void OpenPictureViewer(int item) {
  gPictureViewerMotion = kMotionPlain;
  gPictureViewerZoomKind = kZoomNone;
  gPictureViewerZoom = 0;
  gPictureViewerCentreX = gPictureViewerCentreY = 0;
  gPictureViewerScrolling = gPictureViewerChained = 0;
  gPictureViewerState = 1;
  gPictureViewerItem = item - 1;
  if (gViewLoop == 0) gPictureViewerIndex = gViewPictureFieldBase;
  AdvancePictureViewer();
}

int LoadViewerPicture(const std::string& name) {
  // The previous picture is always released before checking, so a refused name leaves no graph of
  // the old one.
  ReleaseGraph();
  if (name.empty() || !Seen(name)) return 1;
  if (name[0] == '#') {
    if (LoadCompound(name)) return 0;
    // A compound that failed part-way may have built a graph, which goes here.
    ReleaseGraph();
    return 1;
  }
  int w = 0, h = 0;
  const int soft = presentation::LoadPictureCached(name, &w, &h);
  if (soft < 0 || w <= 0 || h <= 0) return 1;
  gPictureViewerGraph = platform::KitCreateGraphFromSoftImage(soft);
  if (gPictureViewerGraph < 0) return 1;
  gPictureViewerWidth = w;
  gPictureViewerHeight = h;
  return 0;
}

void AdvancePictureViewer() {
  // With fields counted from 1, field 0 is never shown.
  if (gViewPictureFieldBase == 1 && gPictureViewerIndex == 0) gPictureViewerIndex = 1;
  const std::vector<std::string> fields = resources::GetParamFields(ItemText(), kViewItemFields);
  // Every pass moves on by a field or stops, so an item is walked at most once.
  for (int pass = 0; pass <= kViewItemFields + 1; ++pass) {
    const int index = gPictureViewerIndex;
    std::string name = index >= 0 && index < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(index)]
                                                                              : std::string();
    gPictureViewerMotion = kMotionPlain;
    if (name.empty()) {
      // In loop mode the end of the list rewinds without loading anything, so the current picture
      // stays until the next click.
      if (gViewLoop != 0) {
        gPictureViewerIndex = gViewPictureFieldBase;
      } else {
        Close();
        TrackViewHover();
      }
      return;
    }
    gPictureViewerZoomKind = kZoomNone;
    for (const Mark& m : kViewerMarks) {
      if (!RemoveMark(name, m.text)) continue;
      if (m.motion != kMotionPlain) gPictureViewerMotion = m.motion;
      if (m.zoomKind != kZoomNone) gPictureViewerZoomKind = m.zoomKind;
    }
    RemoveMark(name, kCircleMark);
    if (gPictureViewerMotion != kMotionPlain) {
      // The scroll field is skipped, not shown again. Because chained is set, the next scroll
      // picture skips StartScroll and keeps the old position and speeds.
      if (gPictureViewerScrolling != 0) {
        // This click ends the scroll; the next scroll picture goes on from here.
        gPictureViewerScrolling = 0;
        gPictureViewerChained = 1;
        ++gPictureViewerIndex;
        continue;
      }
      // An unseen or failed scroll picture is passed over, and the loop looks at the next field.
      if (!Seen(name) || LoadViewerPicture(name) != 0) {
        ++gPictureViewerIndex;
        continue;
      }
      gPictureViewerScrolling = 1;
      if (gPictureViewerChained == 0) StartScroll();
      return;
    }
    // The index moves on before loading, so a picture that fails to load is skipped by the next
    // pass.
    ++gPictureViewerIndex;
    if (LoadViewerPicture(name) != 0) continue;
    if (gPictureViewerZoomKind != kZoomNone) {
      gPictureViewerMotion = kMotionZoomed;
      // For the wheel kind, the starting zoom fits the picture's width: W = 800 and width 1600
      // give 500 per mille. A later wheel picture keeps whatever zoom the wheel left.
      if (gPictureViewerZoom == 0) {
        gPictureViewerCentreX = gPictureViewerWidth / 2;
        gPictureViewerCentreY = gPictureViewerHeight / 2;
        gPictureViewerZoom = gPictureViewerZoomKind == kZoomWheel
                                 ? static_cast<int32_t>(int64_t{kZoomFull} * W() / gPictureViewerWidth)
                                 : kZoomFull;
      }
      if (gPictureViewerZoomKind == kZoomActualSize) gPictureViewerZoom = kZoomFull;
    }
    return;
  }
  Close();
}

void ClosePictureViewer() {
  Close();
  gPictureViewerIndex = gViewPictureFieldBase;
  TrackViewHover();
}

// Dead zone under 30 pixels, then doubling bands, with the sign of the distance kept: 45 gives 2,
// -75 gives -8, and 120 or more gives 32.
int PictureViewerSpeed(int distance) {
  const int d = std::abs(distance);
  const int speed = d < 30 ? 0 : d < 50 ? 2 : d < 70 ? 4 : d < 90 ? 8 : d < 110 ? 16 : 32;
  return distance < 0 ? -speed : speed;
}

void TrackPictureViewerSpeeds() {
  // The distance is centre minus pointer, so a pointer above the middle gives a positive speed
  // that moves the picture down.
  gPictureViewerSpeedY = PictureViewerSpeed(H() / 2 - state::gMouseY);
  gPictureViewerSpeedX = PictureViewerSpeed(W() / 2 - state::gMouseX);
}

// Only the sign of steps counts. Zooming out stops at the zoom where the width fills the screen,
// and zooming in stops at actual size.
void ZoomPictureViewer(int steps) {
  if (gPictureViewerState == 0 || gPictureViewerMotion != kMotionZoomed || gPictureViewerZoomKind != kZoomWheel ||
      steps == 0 || gPictureViewerWidth <= 0) {
    return;
  }
  if (steps > 0) {
    const int32_t whole = static_cast<int32_t>(int64_t{kZoomFull} * W() / gPictureViewerWidth);
    gPictureViewerZoom = std::max(gPictureViewerZoom - kZoomStep, whole);
  } else {
    gPictureViewerZoom = std::min(gPictureViewerZoom + kZoomStep, kZoomFull);
  }
}

void DrawPictureViewer() {
  if (gPictureViewerState == 0 || gPictureViewerGraph < 0) return;
  platform::KitSetBlendMode(1, 255);
  if (gPictureViewerMotion >= kMotionUp && gPictureViewerMotion <= kMotionLeft) {
    if (gPictureViewerScrolling != 0) {
      gPictureViewerX += gPictureViewerSpeedX;
      gPictureViewerY += gPictureViewerSpeedY;
    }
    // Lower bound first: a picture smaller than the screen stays at 0.
    gPictureViewerY = std::min(std::max(gPictureViewerY, H() - gPictureViewerHeight), 0);
    gPictureViewerX = std::min(std::max(gPictureViewerX, W() - gPictureViewerWidth), 0);
    platform::KitDrawGraph(state::gDrawOriginX + gPictureViewerX, state::gDrawOriginY + gPictureViewerY,
                           gPictureViewerGraph, 0);
    return;
  }
  if (gPictureViewerMotion == kMotionZoomed) {
    const Rect64 r = CoverScreen();
    DrawStretched(r.left, r.top, r.right, r.bottom);
    return;
  }
  // The opening growth: the state rises once per draw up to 16, so the first draw after opening is
  // step 2. The rectangle moves from the thumbnail's place (n = 0) to the full screen (n = 16); at
  // n = 8 the left edge is ix/2.
  if (gPictureViewerState < kPictureViewerOpened) ++gPictureViewerState;
  const int64_t n = gPictureViewerState;
  const auto k = static_cast<std::size_t>(std::clamp(gPictureViewerItem, 0, kViewItems - 1));
  const int64_t ix = gViewItemX[k], iy = gViewItemY[k], tw = gViewThumbWidth, th = gViewThumbHeight;
  DrawStretched((16 - n) * ix / 16, (16 - n) * iy / 16, (W() - ix - tw) * n / 16 + ix + tw,
                (H() - iy - th) * n / 16 + iy + th);
}

}  // namespace koru::screens
