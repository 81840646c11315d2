#include "screens/config_screen.h"

namespace koru::screens {

void TickConfigInputLock() {}
void CloseConfigScreen(int) {}

void DrawConfigScreen() {}

}  // namespace koru::screens
