// The background and rule-picture commands of the opcode table: BG, GRA and BGKEEP with
// their transition operand, MASK, the rule picture of later rule wipes, and GRA_ENTRY.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Background(StepRecord& r);  // BG, GRA (16) and BGKEEP (17)
int Mask(StepRecord& r);        // MASK (46)
int GalleryEntry(StepRecord& r);  // GRA_ENTRY (77): the picture counts as seen in the gallery

}  // namespace koru::core::commands
