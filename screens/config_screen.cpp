#include "screens/config_screen.h"

namespace koru::screens {

void TickConfigInputLock() {}
void CloseConfigScreen(int) {}

}  // namespace koru::screens
