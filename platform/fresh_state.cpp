#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

std::vector<std::function<void()>>& Restorers() {
  static std::vector<std::function<void()>> restorers;
  return restorers;
}

}  // namespace

void RestoreFreshState() {
  for (const std::function<void()>& restore : Restorers()) restore();
}

namespace fresh_state {

void AddRestorer(std::function<void()> restore) { Restorers().push_back(std::move(restore)); }

bool AllZero(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

}  // namespace fresh_state
}  // namespace koru::platform
