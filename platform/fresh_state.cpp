#include "platform/fresh_state.h"

namespace koru::platform {
namespace {

std::vector<std::function<void()>>& Restorers() {
  static std::vector<std::function<void()>> restorers;
  return restorers;
}

std::vector<fresh_state::Named>& NamedList() {
  static std::vector<fresh_state::Named> named;
  return named;
}

KORU_PROCESS_WIDE(Lists, "the lists themselves, made as the process starts", Restorers(), NamedList());

}  // namespace

void RestoreFreshState() {
  for (const std::function<void()>& restore : Restorers()) restore();
}

namespace fresh_state {

void AddRestorer(std::function<void()> restore) { Restorers().push_back(std::move(restore)); }

void Name(const void* address, std::size_t size, bool processWide) {
  NamedList().push_back({address, size, processWide});
}

const std::vector<Named>& NamedGlobals() { return NamedList(); }

bool AllZero(const unsigned char* bytes, std::size_t size) {
  // The first byte zero and every byte equal to the one before it, compared by
  // the library's vector loop.
  return size == 0 || (bytes[0] == 0 && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

}  // namespace fresh_state
}  // namespace koru::platform
