// The font chooser: a small panel of the configuration screen that lists the
// installed faces (presentation::gFontNames) in pages of 48 names, picks the
// message face and switches bold on or off. Applying rebuilds the glyph atlas
// and redraws the page on screen; closing, or any other way out, puts bold back
// as it was.
// While it is open the configuration screen hands it its drawing, hover and
// clicks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::screens {

inline constexpr int kFontChooserPageEntries = 48;
inline constexpr int kFontChooserRows = 16;
inline constexpr int kFontChooserColumnWidth = 200;
inline constexpr int kFontChooserRowHeight = 20;
inline constexpr int kFontChooserHeader = 32;

// Hover codes besides the entries 1-48 of the page.
enum FontChooserCode : int32_t {
  kFontCodeNone = 0,
  kFontCodeBold = 110,
  kFontCodeApply = 111,
  kFontCodePreviousPage = 112,
  kFontCodeNextPage = 113,
  kFontCodeClose = 114,
};

struct FontChooserState {
  bool open = false;
  int32_t soft = -1, graph = -1;
  int32_t x = 0, y = 0;  // game-screen position of the panel
  int32_t count = 0;     // faces listed
  int32_t columns = 0, rows = 0;
  int32_t pages = 1, page = 0;
  int32_t hovered = kFontCodeNone;
  int32_t selected = 0;  // 1-based index into gFontNames; 0 none
  int32_t current = 0;   // the face in use at opening, the same way
  // A hovered name too long for its entry moves across it: how far it has moved
  // (pixels), and the frames it rests before it moves on or starts again.
  int32_t nameOffset = 0, nameRest = 0;
  // As they were at opening: any way out but Apply puts them back.
  int32_t savedBold = 0, savedAdjust = 0, savedYAdjust = 0;
};
inline FontChooserState gFontChooser;

void OpenFontChooser();
// Renders the panel into its soft image and makes its graph anew.
void RedrawFontChooser();
void TrackFontChooserHover();
// bit 0 left, bit 1 right.
void HandleFontChooserClick(int buttons);
// The panel at the draw origin plus its position.
void DrawFontChooser();
// Closes the panel and puts bold and the size adjustments back as they were.
void CancelFontChooser();
// Frees the panel and marks it closed without putting anything back (the
// configuration screen's graphs were rebuilt under it).
void DropFontChooser();

KORU_FRESH_STATE(FontChooser, gFontChooser);

}  // namespace koru::screens
