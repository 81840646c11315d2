// What the interpreter keeps between records besides the slots and the call
// stack: the condition skip and the choice blocks per block depth. A save keeps
// them in engine slots; a new game and a load clear them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::script {

// 0 none; 1 the next record is skipped (a false IF or LOOP, or an ELSE after a run body);
// 2 the last skip passed over a whole block, so a following ELSE runs its body.
inline int32_t gConditionSkip = 0;

// Choice blocks, per block depth. The depth runs from 0 to kMaxBlockDepth; a block that
// would open beyond it stops the scenario.
inline constexpr int kMaxBlockDepth = 10;
inline constexpr int kMaxChoiceItems = 30;  // items a choice shows (the area table's size)
inline std::string gChoiceTexts[kMaxBlockDepth + 1][kMaxChoiceItems];
// Code offset of each visible item's body.
inline int32_t gChoiceTargets[kMaxBlockDepth + 1][kMaxChoiceItems];
inline int32_t gChoiceCounts[kMaxBlockDepth + 1];
// Offset of each block's closing record.
inline int32_t gChoiceBlockEnds[kMaxBlockDepth + 1];
// Per item of the last choice head: 1 shown, 0 hidden or the cancel item.
inline int32_t gAreaEnabled[kMaxChoiceItems];

// Clears the condition skip, the choice tables and gCallsDropped (a new game, a load).
void ResetInterpreterState();

KORU_FRESH_STATE(InterpreterState, gConditionSkip, gChoiceTexts, gChoiceTargets, gChoiceCounts, gChoiceBlockEnds,
    gAreaEnabled);

}  // namespace koru::script
