/*
 * Turns a named entry of the script archives into a CompiledScript and copies it into one of the
 * script slots. LoadCompiledScript drives the path: ReadCompiledScript finds and reads the entry,
 * and ParseCompiledScriptEntry descrambles a copy and parses it. Only after any label is resolved
 * does InstallCompiledScript overwrite the slot's globals, so a failure at any step leaves the
 * slot and the read base as they were.
 */
#include "script/script_loading.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/string_list.h"
#include "resources/engine_archive.h"
#include "script/slots.h"

namespace koru::script {

bool ParseCompiledScriptEntry(std::span<const uint8_t> stored, bool scrambled, script::CompiledScript& out) {
  // The copy lets descrambling work in place without changing the caller's bytes.
  std::vector<uint8_t> entry(stored.begin(), stored.end());
  if (scrambled) resources::DescrambleScriptBytes(entry);
  return script::ParseCompiledScript(entry, out);
}

void InstallCompiledScript(script::CompiledScript&& parsed, int slot) {
  using namespace script;
  if (slot < 0 || slot >= kScriptSlotCount) return;
  // Code is cut at kMaxCodeLength and labels at kMaxLabels, so the fixed per-slot arrays are never
  // overrun.
  const std::size_t codeLength = std::min<std::size_t>(parsed.code.size(), kMaxCodeLength);
  std::copy_n(parsed.code.begin(), codeLength, gSlotCode[slot]);
  gSlotCodeLength[slot] = static_cast<int32_t>(codeLength);
  const std::size_t labels = std::min<std::size_t>(parsed.labelOffsets.size(), kMaxLabels);
  std::copy_n(parsed.labelOffsets.begin(), labels, gSlotLabelOffsets[slot]);
  gSlotStrings[slot].items = std::move(parsed.strings);
  gSlotLabelNames[slot].items = std::move(parsed.labelNames);
}

int ReadCompiledScript(std::string_view name, script::CompiledScript& out, int32_t& readBase) {
  const std::optional<resources::ScriptArchiveEntry> entry = resources::FindScriptArchiveEntry(name);
  if (!entry) return 1;
  std::vector<uint8_t> stored;
  if (!resources::ReadScriptArchiveEntry(*entry, &stored)) return 1;
  if (!ParseCompiledScriptEntry(stored, entry->scrambled, out)) return 1;
  readBase = static_cast<int32_t>(entry->lineBase);
  return 0;
}

int LoadCompiledScript(std::string_view name, int slot, std::string_view label, int32_t* labelOffset) {
  if (slot < 0 || slot >= script::kScriptSlotCount) return 1;
  script::CompiledScript parsed;
  int32_t readBase = 0;
  if (ReadCompiledScript(name, parsed, readBase) != 0) return 1;
  int32_t offset = 0;
  if (!label.empty()) {
    platform::StringList names;
    names.items = parsed.labelNames;
    const int index = names.IndexOf(label);
    // Names and offsets are parallel lists; a name without a matching offset counts as a missing
    // label.
    if (index < 0 || index >= static_cast<int>(parsed.labelOffsets.size())) return 2;
    offset = parsed.labelOffsets[static_cast<std::size_t>(index)];
  }
  if (labelOffset != nullptr) *labelOffset = offset;
  // Only slot 0 scripts own a read base; other slots leave gScriptReadBase unchanged.
  if (slot == script::ScriptSlotId::MainSlot) script::gScriptReadBase = readBase;
  InstallCompiledScript(std::move(parsed), slot);
  return 0;
}

}  // namespace koru::script
