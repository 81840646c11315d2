// The confirmation panel over the game: yes or no, a single OK, a fading
// notice, or the name entry. While it is open the frame runs nothing else.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Kinds of the panel (core::gConfirmKind holds the open one).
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

// `text`, or ">" followed by a picture name.
void OpenConfirmPanel(const std::string& text, int kind);
// bit 0 left, bit 1 right.
void HandleConfirmPanelClick(int buttons);
void TrackConfirmPanelHover();

}  // namespace koru::screens
