#include "screens/gallery.h"

namespace koru::screens {

void StepViewScroll() {}
void CloseView() {}
void ReturnFromReplayToView() {}

void DrawViewScreen() {}

void BuildCgNameList() {}
void OpenViewPage(int) {}
void UnlockAllGallery() {}
void HandleViewClick(int) {}
void TrackViewHover() {}
void HandleViewWheel() {}
void StopViewScroll() {}

void RebuildViewGraphs() {}

}  // namespace koru::screens
