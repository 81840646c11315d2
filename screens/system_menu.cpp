#include "screens/system_menu.h"

namespace koru::screens {

void CloseSystemMenu() {}
void BuildWindowMenuBar(int) {}

void DrawSystemMenu() {}

bool HandleSystemMenuClick(int) { return false; }
void TrackSystemMenuHover() {}
void UpdateWindowMenuState(int) {}

}  // namespace koru::screens
