// The message box, the confirmation panel and the name entry.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Draws the open confirmation panel (gConfirmKind not 0), once per frame.
void DrawConfirmPanel();

}  // namespace koru::screens
