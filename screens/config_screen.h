// The configuration screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void TickConfigInputLock();
// Closes the screen; `cancel` 1 restores the settings it changed.
void CloseConfigScreen(int cancel);

void DrawConfigScreen();

void OpenConfigScreen(int arg);
void HandleConfigClick(int buttons);
void HandleConfigRelease();
void TrackConfigHover();
// The screen's graphs made again from its soft images (after the graphs were lost).
void RebuildConfigGraphs();

}  // namespace koru::screens
