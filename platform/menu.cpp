/*
 * Keeps the menu as one flat list of items naming their parents, plus a queue of choices and a
 * revision counter, in one static model. The Kit functions edit the list and bump the revision on
 * each change so the window layer redraws; ChooseMenuItem queues a name that KitWasMenuItemChosen
 * takes out once.
 */
#include "platform/menu.h"
#include "platform/fresh_state.h"

#include <algorithm>
#include <deque>

namespace koru::platform {
namespace {

struct MenuModel {
  std::vector<MenuItem> items;
  std::deque<std::string> chosen;
  uint32_t revision = 0;
};

MenuModel& Model() {
  static MenuModel model;
  return model;
}
KORU_KIT_STATE(KitMenu, Model());

MenuItem* Find(const std::string& name) {
  for (MenuItem& item : Model().items) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

void ForgetChoicesOf(const std::string& name) {
  auto& chosen = Model().chosen;
  chosen.erase(std::remove(chosen.begin(), chosen.end(), name), chosen.end());
}

}  // namespace

int KitAddMenuItem(const std::string& parent, const std::string& name) {
  if (name.empty() || Find(name)) return -1;
  MenuModel& m = Model();
  // A missing parent goes on the bar first: adding Open under File before File exists puts File
  // ahead of Open, and a later add of File returns -1.
  if (!parent.empty() && !Find(parent)) m.items.push_back(MenuItem{parent, "", true});
  m.items.push_back(MenuItem{name, parent, true});
  ++m.revision;
  return 0;
}

int KitDeleteMenuItem(const std::string& name) {
  MenuModel& m = Model();
  if (!Find(name)) return -1;
  // Children first (they may have children of their own), then the item.
  std::vector<std::string> children;
  for (const MenuItem& item : m.items) {
    if (item.parent == name) children.push_back(item.name);
  }
  // Names are gathered first because each recursive call erases from m.items, which would break a
  // loop over it.
  for (const std::string& child : children) KitDeleteMenuItem(child);
  m.items.erase(std::remove_if(m.items.begin(), m.items.end(), [&](const MenuItem& i) { return i.name == name; }),
                m.items.end());
  ForgetChoicesOf(name);
  ++m.revision;
  return 0;
}

int KitWasMenuItemChosen(const std::string& name) {
  auto& chosen = Model().chosen;
  const auto it = std::find(chosen.begin(), chosen.end(), name);
  if (it == chosen.end()) return 0;
  // Only the first match is taken: an item chosen twice answers 1 twice.
  chosen.erase(it);
  return 1;
}

int KitClearMenu() {
  MenuModel& m = Model();
  m.items.clear();
  m.chosen.clear();
  ++m.revision;
  return 0;
}

int KitEnableMenuItem(const std::string& name, int enabled) {
  MenuItem* item = Find(name);
  if (!item) return -1;
  // Only a real change moves the revision.
  if (item->enabled != (enabled != 0)) {
    item->enabled = enabled != 0;
    ++Model().revision;
  }
  return 0;
}

const std::vector<MenuItem>& MenuItems() { return Model().items; }

uint32_t MenuRevision() { return Model().revision; }

bool MenuItemHasChildren(const std::string& name) {
  for (const MenuItem& item : Model().items) {
    if (item.parent == name) return true;
  }
  return false;
}

bool ChooseMenuItem(const std::string& name) {
  const MenuItem* item = Find(name);
  if (!item || !item->enabled || MenuItemHasChildren(name)) return false;
  // A child of a greyed-out parent cannot be reached either.
  if (!item->parent.empty()) {
    const MenuItem* parent = Find(item->parent);
    if (parent && !parent->enabled) return false;
  }
  auto& chosen = Model().chosen;
  // With 16 waiting, the oldest is dropped before the new one goes in.
  if (chosen.size() >= static_cast<std::size_t>(kMaxPendingMenuChoices)) chosen.pop_front();
  chosen.push_back(name);
  return true;
}

}  // namespace koru::platform
