/*
 * Collects debug lines per kind for the debug pane and, when the developer switches read by
 * LoadLogSwitches are on, copies error and sequence lines into the two logs that SaveDebugLogs
 * writes out as text files.
 */
#include "script/logs.h"

#include <fstream>

#include "state/registry.h"

namespace koru::script {

void LoadLogSwitches() {
  gLogSequence = state::ReadDeveloperInt("KR_LOG_SEQ", 0);
  gLogErrors = state::ReadDeveloperInt("KR_LOG_ERR", 0);
}

void AddLogLine(int kind, const std::string& text) {
  if (kind < 0 || kind >= kLogKindCount) return;
  auto& lines = gDebugPaneLines[kind].items;
  // Lists other than errors are trimmed in blocks: once a list holds 101 lines, the next line
  // first drops the oldest 20, leaving 82.
  if (kind != kLogKindError && lines.size() > 100) lines.erase(lines.begin(), lines.begin() + 20);
  lines.push_back(text);
  if (kind == kLogKindError && gLogErrors != 0) gErrorLog.Add(text);
  if (kind == kLogKindSequence && gLogSequence != 0) gSequenceLog.Add(text);
}

void ReportCompileError(std::string_view text) { state::ReportScriptError(state::kErrorCompile, text); }

namespace {

void WriteLog(const char* fileName, const platform::StringList& log) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  for (std::size_t i = 0; i < log.items.size(); ++i) {
    // CR LF goes only between lines, so the file has no trailing break and an empty log gives an
    // empty file.
    if (i != 0) out << "\r\n";
    out << log.items[i];
  }
}

}  // namespace

void SaveDebugLogs() {
  if (gLogErrors != 0) WriteLog("_LOG_ERR.TXT", gErrorLog);
  if (gLogSequence != 0) WriteLog("_LOG_SEQ.TXT", gSequenceLog);
}

}  // namespace koru::script
