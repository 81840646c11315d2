#include "screens/config_screen.h"

namespace koru::screens {

void OpenConfigScreen(int) {}
void TickConfigInputLock() {}
void CloseConfigScreen(int) {}

void DrawConfigScreen() {}

}  // namespace koru::screens
