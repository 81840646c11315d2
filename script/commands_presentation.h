// The background and rule-picture commands of the opcode table: BG, GRA and BGKEEP with
// their transition operand, and MASK, the rule picture of later rule wipes.
#pragma once

#include "script/opcode_table.h"

namespace koru::script::commands {

int Background(StepRecord& r);  // BG, GRA (16) and BGKEEP (17)
int Mask(StepRecord& r);        // MASK (46)

}  // namespace koru::script::commands
