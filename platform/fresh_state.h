// The engine's globals as a fresh process has them. Each module lists its mutable
// globals once, beside their definitions, with KORU_FRESH_STATE; the list remembers
// the value each had when the process started, and RestoreFreshState() puts every
// listed global back to it. A run of the program starts from there, and so does
// every test, so that nothing one run (or test) leaves behind reaches the next.
//
// The lists hold values, not resources: whatever a global owns through the kit
// (graphs, sounds, soft images) is released by the kit's own reset, which runs
// first.
//
// What must outlive a run on purpose (what the process found on the machine, its
// lock, its signal state) is named with KORU_PROCESS_WIDE beside its definition
// instead, with the reason it does, and the kit's own tables, which its reset
// empties, with KORU_KIT_STATE. Between them they name every piece of writable
// state the engine holds: a test reads the built library for any left out.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace koru::platform {

// Puts every global listed with KORU_FRESH_STATE back to its value at the start
// of the process.
void RestoreFreshState();

namespace fresh_state {

void AddRestorer(std::function<void()> restore);
bool AllZero(const unsigned char* bytes, std::size_t size);

// Where each global named in a list lies.
struct Named {
  const void* address;
  std::size_t size;
  bool processWide;
};
void Name(const void* address, std::size_t size, bool processWide);
template <typename T>
void Name(T& global, bool processWide) {
  Name(const_cast<const void*>(static_cast<const volatile void*>(&global)), sizeof(T), processWide);
}
const std::vector<Named>& NamedGlobals();

template <typename T>
auto* FirstElement(T& value) {
  if constexpr (std::is_array_v<T>) {
    return FirstElement(value[0]);
  } else {
    return &value;
  }
}

template <typename T>
void Remember(T& global) {
  Name(global, false);
  if constexpr (std::is_trivially_copyable_v<T>) {
    // Most globals start as zeros; only the others keep a copy of their bytes.
    // A restore writes only a global that differs: a page no run has written
    // stays the one the process was given (the first reset of a process, before
    // its first frame, would otherwise copy every page of every table).
    auto* bytes = reinterpret_cast<unsigned char*>(&global);
    if (AllZero(bytes, sizeof(T))) {
      AddRestorer([bytes] {
        if (!AllZero(bytes, sizeof(T))) std::memset(bytes, 0, sizeof(T));
      });
    } else {
      AddRestorer([bytes, initial = std::vector<unsigned char>(bytes, bytes + sizeof(T))] {
        if (std::memcmp(bytes, initial.data(), sizeof(T)) != 0) std::memcpy(bytes, initial.data(), sizeof(T));
      });
    }
  } else if constexpr (std::is_array_v<T>) {
    using Element = std::remove_all_extents_t<T>;
    constexpr std::size_t kCount = sizeof(T) / sizeof(Element);
    Element* first = FirstElement(global);
    AddRestorer([first, initial = std::vector<Element>(first, first + kCount)] {
      for (std::size_t i = 0; i < kCount; ++i) first[i] = initial[i];
    });
  } else if constexpr (requires { global.store(global.load()); }) {
    // An atomic keeps its value, not itself.
    AddRestorer([&global, initial = global.load()] { global.store(initial); });
  } else if constexpr (std::is_copy_constructible_v<T>) {
    AddRestorer([&global, initial = global] { global = initial; });
  } else {
    // What cannot be copied (a mapped file, say) starts empty.
    AddRestorer([&global] { global = T{}; });
  }
}

// Registers its globals when it is initialised, which is after them: the list
// stands below the globals it names.
struct List {
  template <typename... T>
  explicit List(T&... globals) {
    Name(this, sizeof *this, true);
    (Remember(globals), ...);
  }
};

// Whether `reason` says why globals outlive a run: something besides blanks
// (spaces, tabs, line ends, the full-width space).
constexpr bool SaysWhy(std::string_view reason) {
  constexpr std::string_view kFullWidthSpace = "\u3000";
  while (!reason.empty()) {
    if (reason.starts_with(kFullWidthSpace)) {
      reason.remove_prefix(kFullWidthSpace.size());
    } else if (std::string_view(" \t\n\r\v\f").find(reason.front()) != std::string_view::npos) {
      reason.remove_prefix(1);
    } else {
      return true;
    }
  }
  return false;
}

struct NotRestored {
  template <typename... T>
  explicit NotRestored(const char* why, T&... globals) : reason(why) {
    Name(this, sizeof *this, true);
    (Name(globals, true), ...);
  }
  const char* reason;  // why the globals outlive a run
};

}  // namespace fresh_state
}  // namespace koru::platform

// Lists a module's mutable globals; `tag` names the list, unique in its namespace.
#define KORU_FRESH_STATE(tag, ...) \
  inline const ::koru::platform::fresh_state::List kFreshState##tag { __VA_ARGS__ }

// Names globals that the reset leaves alone on purpose, with `reason`, a string
// literal saying why they outlive a run; `tag` as above.
#define KORU_PROCESS_WIDE(tag, reason, ...)                                                            \
  static_assert(::koru::platform::fresh_state::SaysWhy("" reason),                                     \
                "KORU_PROCESS_WIDE says why its globals outlive a run");                               \
  inline const ::koru::platform::fresh_state::NotRestored kProcessWide##tag { reason, __VA_ARGS__ }

// Names the kit's own tables, which the kit's reset (ResetKit, ResetFileLayer) puts
// back before the lists are restored.
#define KORU_KIT_STATE(tag, ...)                                                                   \
  inline const ::koru::platform::fresh_state::NotRestored kKitState##tag { "the kit's reset empties it", \
                                                                          __VA_ARGS__ }
