// The save and load screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSaveLoadScreen();

void DrawSaveLoadScreen();

}  // namespace koru::screens
