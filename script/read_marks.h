// Read-line marks: which text lines the player has seen, over all plays. A line's mark is
// bit gScriptReadBase + line of gReadLineFlags; only slot 0's scripts own a base.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::script {

// The S809 value last seen; a change refreshes the quick buttons (the caller's
// part: core::MarkTextLineRead).
inline int32_t gLastLineReadState = 0;

// Passes the current line of the stepped slot (gSlotLine) through the marks and answers its
// text colour: S31 for a line read before when G54 is set, else S30. Also keeps S809, stops
// or resumes skip by G65, and marks the line read. Lines of other slots than 0, of a script
// with a negative base and beyond the mark array are never recorded. `readStateChanged`,
// when given, is set when S809 differs from gLastLineReadState (which then follows it).
int32_t MarkLineRead(int slot, bool* readStateChanged = nullptr);

KORU_FRESH_STATE(ReadMarks, gLastLineReadState);

}  // namespace koru::script
