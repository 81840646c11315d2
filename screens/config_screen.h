// The configuration screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Opens the configuration screen (from the interpreter 0, a quick button 1).
void OpenConfigScreen(int arg);
void TickConfigInputLock();
// Closes the screen; `cancel` 1 restores the settings it changed.
void CloseConfigScreen(int cancel);

void DrawConfigScreen();

}  // namespace koru::screens
