// Window, full screen and the desktop-size window.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

void SetScreenMode(int mode);

}  // namespace koru::core
