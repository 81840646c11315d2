// What of the error entry's reports is printed, and with which place (the entry
// itself is state/error_entry.h).
#pragma once

#include <string>
#include <string_view>

namespace koru::state {

// While hushed, reports are not printed (a sink still hears them): the loads of
// entries a game may leave out, such as "_system" or "_bgset", are no error.
// Calls nest.
void HushScriptErrors(bool hush);

// The interpreter marks the records it executes: a report made while one runs is
// printed with the script's place; one made elsewhere (a frame's drawing, a screen's
// click) stands at no line of a script and is printed once, without a place.
void MarkScriptStep(bool inStep);

// The place a report made now is printed with: the script's place while a record
// runs, else empty. A layer that finds a mistake later, outside the record that
// made it (a frame's drawing), keeps it to report with ReportScriptErrorAt.
std::string ScriptStepPlace();
// ReportScriptError, printed with `place` (empty: none) in place of the current one.
void ReportScriptErrorAt(int kind, const std::string& place, std::string_view text);

}  // namespace koru::state
