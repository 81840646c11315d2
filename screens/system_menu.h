// The system menu and the window menu bar.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void CloseSystemMenu();
void BuildWindowMenuBar(int mode);

}  // namespace koru::screens
