// Handle tables for kit objects (soft images, graphs, sounds). A handle carries
// the slot index and the slot's reuse count, so a handle that was deleted, or
// that never existed, answers "no object" instead of reaching freed memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace koru::platform {

// A table of N handles that all hold "none" (-1).
template <std::size_t N>
constexpr std::array<int32_t, N> NoHandles() {
  std::array<int32_t, N> a{};
  a.fill(-1);
  return a;
}

// Rows of handles (a handle per look of each item), all "none".
template <std::size_t Rows, std::size_t Columns>
constexpr std::array<std::array<int32_t, Columns>, Rows> NoHandleRows() {
  std::array<std::array<int32_t, Columns>, Rows> a{};
  for (auto& row : a) row = NoHandles<Columns>();
  return a;
}

template <typename T>
class HandleTable {
 public:
  // Stores `value` and answers its handle (always positive), or -1 when full.
  int Add(std::unique_ptr<T> value) {
    std::size_t index = 0;
    while (index < slots_.size() && slots_[index].value) ++index;
    if (index == slots_.size()) {
      if (slots_.size() >= kMaxSlots) return -1;
      slots_.push_back(Slot{});
    }
    Slot& s = slots_[index];
    s.generation = s.generation % kMaxGeneration + 1;
    s.value = std::move(value);
    ++count_;
    return static_cast<int>((s.generation << kIndexBits) | index);
  }

  T* Get(int handle) const {
    if (handle <= 0) return nullptr;
    const auto index = static_cast<std::size_t>(handle) & kIndexMask;
    const auto generation = static_cast<uint32_t>(handle) >> kIndexBits;
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (!s.value || s.generation != generation) return nullptr;
    return s.value.get();
  }

  // Answers 0 when the handle was live, -1 otherwise.
  int Remove(int handle) {
    if (!Get(handle)) return -1;
    slots_[static_cast<std::size_t>(handle) & kIndexMask].value.reset();
    --count_;
    return 0;
  }

  void Clear() {
    for (Slot& s : slots_) s.value.reset();
    count_ = 0;
  }

  // Empties the table and numbers new values as a new table does.
  void Reset() {
    Clear();
    slots_.clear();
  }

  // Removes every value for which `keep` answers false.
  template <typename F>
  void RemoveUnless(F&& keep) {
    for (Slot& s : slots_) {
      if (s.value && !keep(*s.value)) {
        s.value.reset();
        --count_;
      }
    }
  }

  std::size_t Count() const { return count_; }

  template <typename F>
  void ForEach(F&& f) const {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].value) f(static_cast<int>((slots_[i].generation << kIndexBits) | i), *slots_[i].value);
    }
  }

 private:
  static constexpr uint32_t kIndexBits = 16;
  static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
  static constexpr std::size_t kMaxSlots = 1u << kIndexBits;
  static constexpr uint32_t kMaxGeneration = 0x7FFF;

  struct Slot {
    uint32_t generation = 0;
    std::unique_ptr<T> value;
  };
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace koru::platform
