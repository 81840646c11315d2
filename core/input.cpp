#include "core/input.h"

namespace koru::core {

bool PollInput() { return false; }

}  // namespace koru::core
