// The make step's packing: compiled scripts into a script archive, scrambled,
// each with its base in the already-read line bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resources/engine_archive_writer.h"

namespace koru::script {

struct CompiledScriptFile {
  std::string name;            // the script name (Shift-JIS); stored upper-cased
  std::vector<uint8_t> bytes;  // the compiled file as the make step wrote it
};

// The archive bytes: the scripts in the given order, each with the base
// `firstBase` plus the source lines of the scripts before it. nullopt with the
// reason in `error` for a damaged compiled file, a duplicate name or a size the
// archive cannot hold.
std::optional<std::vector<uint8_t>> PackCompiledScripts(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                        std::string* error);

// The same archive in pieces, for a writer that puts it out without copying it
// whole first: the header with the entry records, then each script's
// scrambled bytes.
struct PackedScripts {
  std::vector<uint8_t> index;
  std::vector<resources::EngineArchiveSource> entries;
  std::vector<std::string_view> Pieces() const;  // views into this
};
std::optional<PackedScripts> PackCompiledScriptPieces(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                      std::string* error);

// "kr_scr.kru" for archive 1, "kr_scr2.kru" and "kr_scr3.kru" for 2 and 3.
std::string ScriptArchiveFileName(int archive);

}  // namespace koru::script
