// The window's menu strip as tests read it.
#pragma once

#include <string>
#include <vector>

#include "platform/menu.h"
#include "screens/system_menu.h"

namespace koru::test {

// The items in order, each greyed one with "-" in front.
inline std::vector<std::string> MenuItemNames() {
  std::vector<std::string> names;
  for (const platform::MenuItem& m : platform::MenuItems()) names.push_back((m.enabled ? "" : "-") + m.name);
  return names;
}

// Whether the item is on the strip and not greyed.
inline bool MenuItemEnabled(const char* name) {
  for (const platform::MenuItem& m : platform::MenuItems()) {
    if (m.name == name) return m.enabled;
  }
  return false;
}

// "回想終了" and the "終了" that holds it: 2 while a replay's item stands, else 0.
inline int EndReplayItems() {
  int n = 0;
  for (const platform::MenuItem& m : platform::MenuItems()) {
    n += m.name == screens::kItemEnd || m.name == screens::kItemEndReplay;
  }
  return n;
}

}  // namespace koru::test
