// The screen commands of the opcode table that open the game's own full-screen
// modes: the battle mini-game (MAP), the staff roll (ROLLMODE) and the
// selection tree (SELTREE).
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Battle(StepRecord& r);         // MAP (47): the frame's stepping ends
int RollMode(StepRecord& r);       // ROLLMODE (76)
int SelectionTree(StepRecord& r);  // SELTREE (110): the frame's stepping ends

}  // namespace koru::core::commands
