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

// The gallery lists, once at start-up.
void BuildCgNameList();
void HandleViewClick(int buttons);
void TrackViewHover();
void HandleViewWheel();
void StopViewScroll();

}  // namespace koru::screens
