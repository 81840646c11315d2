#include "screens/gallery.h"

namespace koru::screens {

void StepViewScroll() {}
void CloseView() {}
void MarkCgSeen(const std::string&) {}

void DrawViewScreen() {}

void BuildCgNameList() {}
void HandleViewClick(int) {}
void TrackViewHover() {}
void HandleViewWheel() {}
void StopViewScroll() {}

}  // namespace koru::screens
