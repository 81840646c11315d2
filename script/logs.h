// The sequence and error logs and their writing at exit (the error entry itself
// is state/error_entry.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/string_list.h"
#include "state/error_entry.h"

namespace koru::script {

// Log kinds of AddLogLine: 1 carries errors, 4 the scripts started in the main slot.
inline constexpr int kLogKindError = 1;
inline constexpr int kLogKindSequence = 4;
inline constexpr int kLogKindCount = 5;

inline platform::StringList gSequenceLog;
inline platform::StringList gErrorLog;
// The developer switches "KR_LOG_SEQ" and "KR_LOG_ERR"; non-zero switches the log on.
inline int32_t gLogSequence = 0;
inline int32_t gLogErrors = 0;
// One line list per kind; the lists of kinds other than 1 keep about the last 100 lines.
inline platform::StringList gDebugPaneLines[kLogKindCount];

// Texts reported through the error entry.
inline constexpr const char kMsgBadExpression[] =  // "式がおかしい"
    "\x8e\xae\x82\xaa\x82\xa8\x82\xa9\x82\xb5\x82\xa2";

// Reads the log switches from the developer settings.
void LoadLogSwitches();

void AddLogLine(int kind, const std::string& text);

// The compiler's way to report: ReportScriptError with kind 2.
void ReportCompileError(std::string_view text);

// Writes "_LOG_ERR.TXT" and "_LOG_SEQ.TXT" (lines joined by CR LF, replacing the file) for
// the logs whose switches are on.
void SaveDebugLogs();

KORU_FRESH_STATE(Logs, gSequenceLog, gErrorLog, gLogSequence, gLogErrors, gDebugPaneLines);

}  // namespace koru::script
