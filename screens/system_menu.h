// The system menu and the window menu bar.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSystemMenu();
void BuildWindowMenuBar(int mode);

// The open system menu (0 none).
inline int32_t gSystemMenuMode = 0;

void DrawSystemMenu();
// Greys out window-menu items: 0 normal, 1 saving off, 2 saving and loading off,
// 3 only quitting left.
void UpdateWindowMenuState(int type);

}  // namespace koru::screens
