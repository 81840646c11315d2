// The message box, the confirmation panel and the name entry.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Kinds of the confirmation panel (state::gConfirmKind holds the open one).
enum ConfirmKind : int32_t {
  kConfirmNone = 0,
  kConfirmNameEntry = 1,
  kConfirmExit = 2,
  kConfirmTitle = 3,
  kConfirmOversave = 4,
  kConfirmDelete = 5,
  kConfirmNotice = 6,
  kConfirmLoad = 7,
  kConfirmEndReplay = 8,
  kConfirmOvercopy = 9,
  kConfirmOkOnly = 10,
};

// The player name (0-3) the name entry edits.
inline int32_t gNameEntryIndex = 0;

// Opens the panel with `text`, or ">" followed by a picture name.
void OpenConfirmPanel(const std::string& text, int kind);
// Draws the open confirmation panel (gConfirmKind not 0), once per frame.
void DrawConfirmPanel();
// bit 0 left, bit 1 right.
void HandleConfirmPanelClick(int buttons);
void TrackConfirmPanelHover();

}  // namespace koru::screens
