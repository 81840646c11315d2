// Window, full screen and the desktop-size window. The geometry they leave
// behind is state/display.h.
#pragma once

namespace koru::core {

void SetScreenMode(int mode);

// Leaves the desktop-size window for a plain window.
void LeaveDesktopWindow();

}  // namespace koru::core
