#include "presentation/message_window.h"

namespace koru::presentation {

void DrawMessageCells(int) {}
void DrawQuickButtons(int) {}

void TrackQuickButtonHover() {}

void SetTextWindowMode(int) {}

void StartWindowOpenFade(int) {}

void LoadSystemParts() {}
int HandleQuickButtonClick(int) { return 0; }
void HandleQuickButtonRelease() {}
void ExecuteQuickButton(int) {}

}  // namespace koru::presentation
