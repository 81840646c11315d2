// The gallery.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepViewScroll();
void CloseView();
// Records a gallery picture as seen.
void MarkCgSeen(const std::string& name);

void DrawViewScreen();

}  // namespace koru::screens
