// The one error entry of the compiler, the interpreter, picture, sound and
// effect code. It keeps nothing and the game shows nothing of it (no message, an
// empty error log, nothing a script reads); callers rely only on its returning.
// A writer still needs to hear of a script that jumps nowhere or a picture that was
// never packed: each report is printed on standard error, once for each message and
// place in the scripts. Tests and tools may set gScriptErrorSink to hear the reports
// in its place.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::state {

// Error kinds: found during play, found by the compiler.
inline constexpr int kErrorPlay = 1;
inline constexpr int kErrorCompile = 2;

void ReportScriptError(int kind, std::string_view text);
inline std::function<void(int kind, std::string_view text)> gScriptErrorSink;

// Where in the scripts a report was found ("NAME line N"), empty when no script
// runs; handed in by the script engine at start-up (SetScriptErrorPlace). Without
// it a printed report names no place.
using ScriptErrorPlace = std::string (*)();
void SetScriptErrorPlace(ScriptErrorPlace place);

// A loop that reports a different text on every pass stops being printed after
// this many distinct reports, with one line that says so.
inline constexpr std::size_t kMaxPrintedErrors = 1000;
// The reports printed so far, as printed, so that none is printed twice.
inline std::set<std::string> gPrintedErrors;
inline ScriptErrorPlace gScriptErrorPlace = nullptr;

KORU_FRESH_STATE(ErrorEntry, gScriptErrorSink, gScriptErrorPlace, gPrintedErrors);

}  // namespace koru::state
