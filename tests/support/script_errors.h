// Captures what engine code reports through ReportScriptError while the object lives.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "script/logs.h"

namespace koru::test {

// Each report sent through state::gScriptErrorSink while the object lives is kept in `reports` as
// its kind and a copy of its text.
struct ScriptErrorCapture {
  std::vector<std::pair<int, std::string>> reports;

  ScriptErrorCapture() {
    // The sink holds `this`, so copies are deleted and the object must stay where it was made.
    state::gScriptErrorSink = [this](int kind, std::string_view text) {
      reports.emplace_back(kind, std::string(text));
    };
  }
  ~ScriptErrorCapture() { state::gScriptErrorSink = nullptr; }
  ScriptErrorCapture(const ScriptErrorCapture&) = delete;
  ScriptErrorCapture& operator=(const ScriptErrorCapture&) = delete;

  // True only when a report's whole text equals `text`; its kind is not compared.
  bool Reported(std::string_view text) const {
    for (const auto& r : reports) {
      if (r.second == text) return true;
    }
    return false;
  }
  void Clear() { reports.clear(); }
};

}  // namespace koru::test
