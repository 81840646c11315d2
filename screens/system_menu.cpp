#include "screens/system_menu.h"

namespace koru::screens {

void CloseSystemMenu() {}
void BuildWindowMenuBar(int) {}

}  // namespace koru::screens
