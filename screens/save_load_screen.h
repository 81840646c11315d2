// The save and load screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSaveLoadScreen();

void DrawSaveLoadScreen();

void OpenSaveLoadScreen(int isSave, int fromWindowMenu);
void HandleSaveLoadClick(int buttons);
void TrackSaveLoadHover();

}  // namespace koru::screens
