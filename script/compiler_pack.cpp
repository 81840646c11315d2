// Packing compiled scripts into a script archive, as the make step's last step.
#include "script/compiler_pack.h"

#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "script/container.h"

namespace koru::script {

std::optional<std::vector<uint8_t>> PackCompiledScripts(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                        std::string* error) {
  std::vector<resources::EngineArchiveSource> entries;
  entries.reserve(scripts.size());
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
    entries.push_back({std::move(script.name), std::move(script.bytes), static_cast<uint32_t>(base)});
    base += *lines;
  }
  return resources::BuildEngineArchive("KRE0", entries, true, error);
}

std::string ScriptArchiveFileName(int archive) {
  return archive <= 1 ? "kr_scr.kru" : "kr_scr" + std::to_string(archive) + ".kru";
}

}  // namespace koru::script
