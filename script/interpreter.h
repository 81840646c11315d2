// The interpreter of the four script slots.
#pragma once

#include <cstdint>
#include <string>

namespace koru::script {

// Executes one record of the script in `slot`; true ends this frame's stepping.
bool StepScript(int slot);

}  // namespace koru::script
