// The system menu and the window menu bar.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSystemMenu();
void BuildWindowMenuBar(int mode);

// Clicks reach the engine's menu first (bit 0 left, bit 1 right); true when it took one.
bool HandleSystemMenuClick(int buttons);
void TrackSystemMenuHover();
// Greys out window-menu items: 0 normal, 1 saving off, 2 saving and loading off, 3 only quitting.
void UpdateWindowMenuState(int type);

}  // namespace koru::screens
