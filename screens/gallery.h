// The gallery.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepViewScroll();
void CloseView();
// The end of a scene replay started from the gallery: back to its page.
void ReturnFromReplayToView();

void DrawViewScreen();

// The gallery lists, once at start-up.
void BuildCgNameList();
// Opens gallery page `page` (the script command VIEWER).
void OpenViewPage(int page);
// Every gallery picture marked seen and every item flag set (FULLOPEN).
void UnlockAllGallery();
void HandleViewClick(int buttons);
void TrackViewHover();
void HandleViewWheel();
void StopViewScroll();
// The page's graphs made again from their soft images (after the graphs were lost).
void RebuildViewGraphs();

}  // namespace koru::screens
