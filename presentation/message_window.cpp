#include "presentation/message_window.h"

namespace koru::presentation {

void DrawMessageCells(int) {}
void DrawQuickButtons(int) {}

void TrackQuickButtonHover() {}

void SetTextWindowMode(int) {}

void StartWindowOpenFade(int) {}

}  // namespace koru::presentation
