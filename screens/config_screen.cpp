#include "screens/config_screen.h"

namespace koru::screens {

void TickConfigInputLock() {}
void CloseConfigScreen(int) {}

void DrawConfigScreen() {}

void OpenConfigScreen(int) {}
void HandleConfigClick(int) {}
void HandleConfigRelease() {}
void TrackConfigHover() {}

void RebuildConfigGraphs() {}

}  // namespace koru::screens
