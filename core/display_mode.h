// Window, full screen and the desktop-size window.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

// Offset of the game screen inside the graphics mode (letterbox); every layer
// adds it when drawing, the input poll subtracts it from the mouse.
inline int32_t gDrawOriginX = 0;
inline int32_t gDrawOriginY = 0;

void SetScreenMode(int mode);

// Size of the graphics mode now set (the game size in a window).
inline int32_t gDisplayWidth = 640;
inline int32_t gDisplayHeight = 480;
// Bit 0: bars at the sides, bit 1: bars at top and bottom.
inline int32_t gLetterboxBars = 0;

// Leaves the desktop-size window for a plain window.
void LeaveDesktopWindow();

}  // namespace koru::core
