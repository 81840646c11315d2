#include "platform/kit_log.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>


namespace koru::platform {
namespace {

constexpr std::size_t kKeptLines = 256;

struct LogState {
  std::mutex lock;  // the file layer logs from whichever thread opens a file
  std::deque<std::string> recent;
  std::atomic<bool> enabled{false};
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

int KitSetLogEnabled(int enabled) {
  State().enabled = enabled != 0;
  return 0;
}

bool KitIsLogEnabled() { return State().enabled; }

void KitWriteLog(std::string_view text) {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.recent.emplace_back(text);
  if (s.recent.size() > kKeptLines) s.recent.pop_front();
  if (!KitIsLogEnabled()) return;
  if (std::FILE* f = std::fopen("Log.txt", "ab")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

std::vector<std::string> KitRecentLogLines() {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return {s.recent.begin(), s.recent.end()};
}

void KitClearRecentLog() {
  LogState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.recent.clear();
}

}  // namespace koru::platform
