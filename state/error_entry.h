// The one error entry of the compiler, the interpreter, picture, sound and
// effect code. It keeps nothing and shows nothing; callers rely only on its
// returning. Tests may set gScriptErrorSink to see what was reported.
#pragma once

#include <functional>
#include <string_view>

#include "platform/fresh_state.h"

namespace koru::state {

// Error kinds: found during play, found by the compiler.
inline constexpr int kErrorPlay = 1;
inline constexpr int kErrorCompile = 2;

void ReportScriptError(int kind, std::string_view text);
inline std::function<void(int kind, std::string_view text)> gScriptErrorSink;
KORU_FRESH_STATE(ErrorEntry, gScriptErrorSink);

}  // namespace koru::state
