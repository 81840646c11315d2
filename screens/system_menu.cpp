#include "screens/system_menu.h"

namespace koru::screens {

void CloseSystemMenu() {}
void BuildWindowMenuBar(int) {}

void DrawSystemMenu() {}
void UpdateWindowMenuState(int) {}

}  // namespace koru::screens
