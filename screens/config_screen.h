// The configuration screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void TickConfigInputLock();
// Closes the screen; `cancel` 1 restores the settings it changed.
void CloseConfigScreen(int cancel);

void DrawConfigScreen();

}  // namespace koru::screens
