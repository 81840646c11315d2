// The message box, the confirmation panel and the name entry.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Kinds of the confirmation panel (gConfirmKind).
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

// Opens the confirmation panel with `text` (or ">" and a picture name).
void OpenConfirmPanel(const std::string& text, int kind);

// Draws the open confirmation panel (gConfirmKind not 0), once per frame.
void DrawConfirmPanel();

}  // namespace koru::screens
