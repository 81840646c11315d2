// The face picture beside the message text (presentation/objects.h).
#include <algorithm>
#include <vector>

#include "platform/kit_graph.h"
#include "presentation/hooks.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/picture_cache.h"
#include "presentation/set_definitions.h"
#include "presentation/transitions.h"
#include "state/config_record.h"
#include "state/error_entry.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

namespace G = state::WindowGeometry;

// The characters per line of the text area less `faceWidth` pixels: at least one, and
// left alone when the record has no character pitch.
void NarrowTextBy(int faceWidth) {
  const state::ConfigRecord& c = state::gConfig;
  if (c.charPitch <= 0) return;
  state::gVarBankS[G::CharsPerLine] = std::max((c.textAreaWidth - faceWidth) / c.charPitch - 1, 1);
}

// The face leaves the text as the window mode laid it out: a record whose
// characters per line were set by hand keeps its own number.
void RemoveFace() {
  gFaceState = 0;
  gFaceName.clear();
  gFaceTextIndent = 0;
  if (state::gConfig.faceShiftsText != 0) state::gVarBankS[G::CharsPerLine] = gModeCharsPerLine;
}

// Places a face of w x h with its offsets by the configured anchors, relative to the
// message window; a plain face has its own vertical rules and none for anchor 2.
void Place(int w, int h, int dx, int dy, bool compound) {
  const state::ConfigRecord& c = state::gConfig;
  const int wy = state::gVarBankS[G::WindowY];
  const int wh = gTextWindowHeight;
  switch (c.faceAnchorX) {
    case 1:
      gFaceX = c.faceBaseX + dx - w / 2;
      break;
    case 2:
      gFaceX = c.faceBaseX + dx - w;
      break;
    default:
      gFaceX = c.faceBaseX + dx;
      break;
  }
  if (compound) {
    switch (c.faceAnchorY) {
      case 1:
        gFaceY = wy + c.faceBaseY + dy - h / 2;
        break;
      case 2:
        gFaceY = wy + wh + dy - c.faceBaseY;
        break;
      default:
        gFaceY = wy + wh + c.faceBaseY + dy - h;
        break;
    }
  } else if (c.faceAnchorY == 0) {
    gFaceY = wy + wh + c.faceBaseY - h;
  } else if (c.faceAnchorY == 1) {
    gFaceY = wy + wh + c.faceBaseY;
  }
  if (c.faceShiftsText != 0) {
    gFaceTextIndent = w;
    NarrowTextBy(w);
  }
}

// The face and one part of the sprite-set compound `name`. False when nothing shows.
bool ShowCompound(const std::string& name) {
  std::vector<SpriteCompoundLine> lines;
  if (!FindSpriteCompound(name, 2, &lines)) {
    state::ReportScriptError(state::kErrorPlay, MissingPictureText(name));
    return false;
  }
  int w = 0, h = 0;
  const int face = lines.empty() || lines[0].picture.empty() ? -1 : LoadPictureCached(lines[0].picture, &w, &h);
  if (face < 0) {
    RemoveFace();
    return false;
  }
  gFaceGraph = platform::KitCreateGraphFromSoftImage(face);
  Place(w, h, lines[0].x, lines[0].y, true);
  gFaceState = 1;
  if (lines.size() < 2 || lines[1].picture.empty()) return true;
  const int part = LoadPictureCached(lines[1].picture);
  if (part < 0) return true;
  gFacePartGraph = platform::KitCreateGraphFromSoftImage(part);
  gFacePartDx = lines[1].x;
  gFacePartDy = lines[1].y;
  gFaceState = 2;
  return true;
}

}  // namespace

void SetFacePicture(const std::string& name, int transition) {
  gFaceName = RemapPictureName(name);
  platform::KitReleaseGraph(gFaceGraph);
  platform::KitReleaseGraph(gFacePartGraph);
  if (gFaceName.empty()) {
    RemoveFace();
    return;
  }
  if (gFaceName[0] == '#') {
    if (!ShowCompound(gFaceName)) return;
  } else {
    int w = 0, h = 0;
    const int face = LoadPictureCached(gFaceName, &w, &h);
    // A missing plain face keeps its state; there is no graph to draw.
    if (face >= 0) {
      gFaceGraph = platform::KitCreateGraphFromSoftImage(face);
      Place(w, h, 0, 0, false);
      gFaceState = 1;
    }
  }
  if (transition >= 0) StartTransition(transition);
}

}  // namespace koru::presentation
