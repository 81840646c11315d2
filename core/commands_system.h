// The system commands of the opcode table that reach the game's own unit: DICT and
// SPECIAL hand their number to the per-game hooks.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Dictionary(StepRecord& r);  // DICT (95)
int Special(StepRecord& r);     // SPECIAL (74): the hook runs, then the frame's stepping ends

}  // namespace koru::core::commands
