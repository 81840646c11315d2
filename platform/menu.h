// The window's menu bar. Our window has no native menu, so the kit keeps the
// model here (items, their parents and enabled flags, and the queue of items
// the user chose) and the window layer draws it as a strip above the game
// image (platform/backend_sdl.cpp). Item names are Shift-JIS, compared byte
// for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koru::platform {

struct MenuItem {
  std::string name;
  std::string parent;  // empty: an item of the bar itself
  bool enabled = true;
};

// Adds `name` under `parent` (empty: on the bar). A parent that is not on the
// bar yet is put there first, so that its item can open it. 0, or -1 for an
// empty name or one already present.
int KitAddMenuItem(const std::string& parent, const std::string& name);
// Removes the item, its children and any choice of them not yet asked for.
// 0, or -1 when there is no such item.
int KitDeleteMenuItem(const std::string& name);
// 1 once after the user chose the item (the choice is used up by asking), else 0.
int KitWasMenuItemChosen(const std::string& name);
// Removes every item and every pending choice.
int KitClearMenu();
// 0 greys the item out: it cannot be chosen. 0, or -1 when there is no such item.
int KitEnableMenuItem(const std::string& name, int enabled);

// --- For the window layer ---
// The items in the order they were added.
const std::vector<MenuItem>& MenuItems();
// Changes whenever the items or their flags change, so a drawn strip knows
// when to draw itself again.
uint32_t MenuRevision();
bool MenuItemHasChildren(const std::string& name);
// The user chose `name`: it is queued when it exists, is enabled and opens no
// sub-menu. True when queued. At most kMaxPendingMenuChoices wait; older ones
// are dropped first.
bool ChooseMenuItem(const std::string& name);
inline constexpr int kMaxPendingMenuChoices = 16;

}  // namespace koru::platform
