// The fuzz input as the lines of a definition entry's string table, one a line.
#pragma once

#include <string>
#include <string_view>

#include "platform/string_list.h"

namespace koru::fuzz {

inline void AddLines(std::string_view text, platform::StringList& lines) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.Add(std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace koru::fuzz
