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

// Leaves the desktop-size window for a plain window.
void LeaveDesktopWindow();

}  // namespace koru::core
