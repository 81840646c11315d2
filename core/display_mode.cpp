#include "core/display_mode.h"

namespace koru::core {

void SetScreenMode(int) {}

void LeaveDesktopWindow() {}

}  // namespace koru::core
