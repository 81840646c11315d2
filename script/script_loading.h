// Compiled scripts out of the script archives: lookup by name, descrambling and the filling
// of a script slot.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "script/container.h"

namespace koru::script {

// Reads one entry as the archive stores it, descrambled first when `scrambled` (the
// scrambling is engine_archive.h's). False when the entry is short or damaged: a section
// past its end, an unterminated text, more than 60000 bytes of code or more than 256 labels.
bool ParseCompiledScriptEntry(std::span<const uint8_t> stored, bool scrambled, script::CompiledScript& out);

// Finds `name` (case ignored) in the script archives, the last archive first, and reads and
// checks its entry without touching any slot. 0 read (readBase is the entry's base in the
// already-read line bits); 1 when no archive holds the name or the entry cannot be read or
// is damaged.
int ReadCompiledScript(std::string_view name, script::CompiledScript& out, int32_t& readBase);

// Puts a checked script into a slot: code, code length, label offsets, strings, label names.
// Code bytes and label offsets past the new ones keep their old values.
void InstallCompiledScript(script::CompiledScript&& script, int slot);

// ReadCompiledScript, then InstallCompiledScript; for slot 0 gScriptReadBase becomes the
// entry's base. With a `label`, the script must have it, and `labelOffset` (when given)
// receives its offset (0 without a label). 0 loaded; 1 missing or damaged; 2 the label is
// not in the script. On 1 and 2 the slot and the base stay as they were.
int LoadCompiledScript(std::string_view name, int slot, std::string_view label = {}, int32_t* labelOffset = nullptr);

}  // namespace koru::script
