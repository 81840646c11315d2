// The sequence and error logs, the common error entry, and their writing at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/string_list.h"

namespace koru::script {

// Log kinds of AddLogLine: 1 carries errors, 4 the scripts started in the main slot.
inline constexpr int kLogKindError = 1;
inline constexpr int kLogKindSequence = 4;
inline constexpr int kLogKindCount = 5;

// Error kinds of ReportScriptError.
inline constexpr int kErrorPlay = 1;
inline constexpr int kErrorCompile = 2;

inline platform::StringList gSequenceLog;
inline platform::StringList gErrorLog;
// The developer switches "KR_LOG_SEQ" and "KR_LOG_ERR"; non-zero switches the log on.
inline int32_t gLogSequence = 0;
inline int32_t gLogErrors = 0;
// One line list per kind; the lists of kinds other than 1 keep about the last 100 lines.
inline platform::StringList gDebugPaneLines[kLogKindCount];

// Texts reported through the error entry.
inline constexpr const char kMsgVariableRange[] =  // "変数範囲外エラー"
    "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f\x83\x47\x83\x89\x81\x5b";
inline constexpr const char kMsgBadExpression[] =  // "式がおかしい"
    "\x8e\xae\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";

// Reads the log switches from the developer settings.
void LoadLogSwitches();

void AddLogLine(int kind, const std::string& text);

// The one error entry of the compiler, the interpreter, picture, sound and effect code.
// It keeps nothing and shows nothing; callers rely only on its returning. Tests may set
// gScriptErrorSink to see what was reported.
void ReportScriptError(int kind, std::string_view text);
inline std::function<void(int kind, std::string_view text)> gScriptErrorSink;
// The compiler's way to report: ReportScriptError with kind 2.
void ReportCompileError(std::string_view text);

// Writes "_LOG_ERR.TXT" and "_LOG_SEQ.TXT" (lines joined by CR LF, replacing the file) for
// the logs whose switches are on.
void SaveDebugLogs();

}  // namespace koru::script
