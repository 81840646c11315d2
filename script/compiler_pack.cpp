// Packing compiled scripts into a script archive, as the make step's last step.
#include "script/compiler_pack.h"

#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "script/container.h"

namespace koru::script {

std::optional<PackedScripts> PackCompiledScriptPieces(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                      std::string* error) {
  PackedScripts packed;
  packed.entries.reserve(scripts.size());
  uint64_t base = firstBase;
  for (CompiledScriptFile& script : scripts) {
    const std::optional<uint16_t> lines = CompiledScriptLineCount(script.bytes);
    if (!lines) {
      if (error) *error = "damaged compiled script: " + script.name;
      return std::nullopt;
    }
    if (base > 0xFFFFFFFFull) {
      if (error) *error = "too many source lines for the line bases";
      return std::nullopt;
    }
    resources::ScrambleScriptBytes(script.bytes);
    packed.entries.push_back({std::move(script.name), std::move(script.bytes), static_cast<uint32_t>(base)});
    base += *lines;
  }
  std::string ignored;
  std::optional<std::vector<uint8_t>> index =
      resources::BuildEngineArchiveIndex("KRE0", packed.entries, true, error ? error : &ignored);
  if (!index) return std::nullopt;
  packed.index = std::move(*index);
  return packed;
}

std::vector<std::string_view> PackedScripts::Pieces() const {
  std::vector<std::string_view> pieces;
  pieces.reserve(entries.size() + 1);
  pieces.emplace_back(reinterpret_cast<const char*>(index.data()), index.size());
  for (const resources::EngineArchiveSource& e : entries) {
    pieces.emplace_back(reinterpret_cast<const char*>(e.data.data()), e.data.size());
  }
  return pieces;
}

std::optional<std::vector<uint8_t>> PackCompiledScripts(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                        std::string* error) {
  std::optional<PackedScripts> packed = PackCompiledScriptPieces(std::move(scripts), firstBase, error);
  if (!packed) return std::nullopt;
  std::vector<uint8_t> out;
  std::size_t total = 0;
  for (const std::string_view piece : packed->Pieces()) total += piece.size();
  out.reserve(total);
  for (const std::string_view piece : packed->Pieces()) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

std::string ScriptArchiveFileName(int archive) {
  return archive <= 1 ? "kr_scr.kru" : "kr_scr" + std::to_string(archive) + ".kru";
}

}  // namespace koru::script
