/*
 * Undoes the byte scrambling of stored compiled-script entries and installs the parsed result into
 * one script slot's global tables. Scrambling subtracts, and descrambling adds, the key byte at
 * each position modulo the key length, from the container header's end onward, so the two calls
 * invert each other and the header stays plain. LoadCompiledScript reads a script, stores its read
 * base only for the main slot, then installs it.
 */
#include "resources/script_loading.h"

#include <algorithm>
#include <vector>

#include "script/slots.h"

namespace koru::resources {

namespace {

constexpr std::size_t kScrambleStart = script::kContainerHeaderSize;

}  // namespace

void DescrambleScriptEntry(std::span<uint8_t> entry, std::string_view key) {
  if (key.empty()) return;
  // The key index uses the absolute position, not the distance from kScrambleStart: with an 8-byte
  // key, byte 20 takes key[4].
  for (std::size_t p = kScrambleStart; p < entry.size(); ++p) {
    entry[p] = static_cast<uint8_t>(entry[p] + static_cast<uint8_t>(key[p % key.size()]));
  }
}

void ScrambleScriptEntry(std::span<uint8_t> entry, std::string_view key) {
  if (key.empty()) return;
  for (std::size_t p = kScrambleStart; p < entry.size(); ++p) {
    entry[p] = static_cast<uint8_t>(entry[p] - static_cast<uint8_t>(key[p % key.size()]));
  }
}

bool ParseCompiledScriptEntry(std::span<const uint8_t> stored, std::string_view key,
                              script::CompiledScript& out) {
  // The parser gets a descrambled copy; the caller's stored bytes stay scrambled.
  std::vector<uint8_t> entry(stored.begin(), stored.end());
  DescrambleScriptEntry(entry, key);
  return script::ParseCompiledScript(entry, out);
}

void InstallCompiledScript(script::CompiledScript&& parsed, int slot) {
  using namespace script;
  if (slot < 0 || slot >= kScriptSlotCount) return;
  // Code and labels beyond a slot's capacity are dropped; only the code length is recorded.
  const std::size_t codeLength = std::min<std::size_t>(parsed.code.size(), kMaxCodeLength);
  std::copy_n(parsed.code.begin(), codeLength, gSlotCode[slot]);
  gSlotCodeLength[slot] = static_cast<int32_t>(codeLength);
  const std::size_t labels = std::min<std::size_t>(parsed.labelOffsets.size(), kMaxLabels);
  std::copy_n(parsed.labelOffsets.begin(), labels, gSlotLabelOffsets[slot]);
  // Strings and label names are moved out, so `parsed` must not be read afterwards.
  gSlotStrings[slot].items = std::move(parsed.strings);
  gSlotLabelNames[slot].items = std::move(parsed.labelNames);
}

int ReadCompiledScript(std::string_view, script::CompiledScript&, int32_t&) { return 1; }

int LoadCompiledScript(std::string_view name, int slot) {
  if (slot < 0 || slot >= script::kScriptSlotCount) return 1;
  script::CompiledScript parsed;
  int32_t readBase = 0;
  if (ReadCompiledScript(name, parsed, readBase) != 0) return 1;
  if (slot == script::ScriptSlotId::MainSlot) script::gScriptReadBase = readBase;
  InstallCompiledScript(std::move(parsed), slot);
  return 0;
}

}  // namespace koru::resources
