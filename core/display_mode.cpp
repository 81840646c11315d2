#include "core/display_mode.h"

namespace koru::core {

void SetScreenMode(int) {}

}  // namespace koru::core
