// What of the error entry's reports is printed, and with which place (the entry
// itself is state/error_entry.h).
#pragma once

namespace koru::state {

// While hushed, reports are not printed (a sink still hears them): the loads of
// entries a game may leave out, such as "_system" or "_bgset", are no error.
// Calls nest.
void HushScriptErrors(bool hush);

// The interpreter marks the records it executes: a report made while one runs is
// printed with the script's place; one made elsewhere (a frame's drawing, a screen's
// click) stands at no line of a script and is printed once, without a place.
void MarkScriptStep(bool inStep);

}  // namespace koru::state
