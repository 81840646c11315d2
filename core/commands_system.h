// The system commands of the opcode table: DICT and SPECIAL hand their number to
// the per-game hooks; SAVECTRL and SETNAME reach the system menu and the name entry.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Dictionary(StepRecord& r);  // DICT (95)
int Special(StepRecord& r);     // SPECIAL (74): the hook runs, then the frame's stepping ends
int SaveControl(StepRecord& r); // SAVECTRL (45): the window menu allowed, at a menu-lock level
int SetName(StepRecord& r);     // SETNAME (53): the name entry for a player name; yields

}  // namespace koru::core::commands
