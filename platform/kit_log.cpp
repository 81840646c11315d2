/*
 * Keeps the last 256 log lines in memory at all times and appends each line to Log.txt only while
 * logging is enabled. The lock covers both the line queue and the file write.
 */
#include "platform/kit_log.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

constexpr std::size_t kKeptLines = 256;

std::mutex gLogLock;  // the file layer logs from whichever thread opens a file
std::deque<std::string> gRecentLines;
std::atomic<bool> gLogEnabled{false};
// The lines and the switch belong to a run.
KORU_FRESH_STATE(KitLog, gRecentLines, gLogEnabled);
KORU_PROCESS_WIDE(KitLog, "a lock holds nothing from one run to the next", gLogLock);

}  // namespace

int KitSetLogEnabled(int enabled) {
  gLogEnabled = enabled != 0;
  return 0;
}

bool KitIsLogEnabled() { return gLogEnabled; }

void KitWriteLog(std::string_view text) {
  std::lock_guard<std::mutex> guard(gLogLock);
  gRecentLines.emplace_back(text);
  // Once the queue passes 256 lines the oldest is dropped, so it never holds more.
  if (gRecentLines.size() > kKeptLines) gRecentLines.pop_front();
  if (!KitIsLogEnabled()) return;
  // The file is opened in append mode and closed for each line, so each write is flushed. A failed
  // open loses only the file copy; the line stays in memory.
  if (std::FILE* f = std::fopen("Log.txt", "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

std::vector<std::string> KitRecentLogLines() {
  std::lock_guard<std::mutex> guard(gLogLock);
  return {gRecentLines.begin(), gRecentLines.end()};
}

void KitClearRecentLog() {
  std::lock_guard<std::mutex> guard(gLogLock);
  gRecentLines.clear();
}

}  // namespace koru::platform
