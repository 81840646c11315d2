// An ordered list of Shift-JIS strings with case-insensitive lookup, as names,
// definition lines, logs and the backlog keep them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sjis.h"

namespace koru::platform {

struct StringList {
  std::vector<std::string> items;

  int Count() const { return static_cast<int>(items.size()); }
  void Add(std::string s) { items.push_back(std::move(s)); }
  void Clear() { items.clear(); }
  // Index of the first entry equal to `s` ignoring ASCII case, or -1.
  int IndexOf(std::string_view s) const {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (SjisEqualsNoCase(items[i], s)) return static_cast<int>(i);
    }
    return -1;
  }
  // Entry i, or an empty string out of range.
  const std::string& At(int i) const {
    static const std::string empty;
    return (i >= 0 && i < Count()) ? items[static_cast<std::size_t>(i)] : empty;
  }
};

}  // namespace koru::platform
