// The kit's log: lines the kit's own code reports (files it cannot open, tables
// that are full). They go to "Log.txt" in the data folder while the log is
// enabled (the engine switches it off); the last lines are also kept in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace koru::platform {

// Off unless the game switches it on.
int KitSetLogEnabled(int enabled);
bool KitIsLogEnabled();

// `text` is Shift-JIS and carries its own line end.
void KitWriteLog(std::string_view text);
// Lines written since the start or the last clear (at most the last 256).
std::vector<std::string> KitRecentLogLines();
void KitClearRecentLog();

}  // namespace koru::platform
