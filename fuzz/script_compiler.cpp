// Feeds arbitrary bytes to the script compiler as a ".S" source (the first byte also picks
// the record's click-wait and speaker switches). Whatever the source, the compiled code must
// stay inside its buffer, walk record by record to its final 0x00, keep its labels inside
// the code, and make a container that the loader's checks accept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/scratch_folder.h"
#include "resources/engine_archive.h"
#include "script/compile_buffer.h"
#include "script/compiler.h"
#include "script/container.h"
#include "state/config_record.h"

using namespace koru;

namespace {

// Inside the scratch folder, which goes when the run ends.
std::string SourcePath() { return fuzz::ScratchPath() + "/F.S"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = SourcePath();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  state::gConfig.clickWaitMode = size > 0 ? data[0] % 3 : 0;
  state::gConfig.speakerBracketMode = size > 0 ? (data[0] / 3) % 3 : 0;
  resources::gSourceScriptNames.items = {"F"};
  resources::gSourceScriptPaths.items = {path};
  if (script::CompileScriptSource("F") != 0) __builtin_trap();

  const int length = script::gCompileCodeLength;
  if (length < 1 || length > script::kMaxCodeLength || script::gCompileCode[length - 1] != 0) __builtin_trap();
  const std::span<const uint8_t> code(script::gCompileCode.data(), static_cast<std::size_t>(length));
  script::RecordHead head;
  int at = 0;
  while (script::ReadRecordHead(code, at, head)) {
    if (head.length == 0) __builtin_trap();  // every record has its opcode
    at = head.Next();
  }
  if (at != length - 1) __builtin_trap();
  for (int i = 0; i < script::gCompileLabelNames.Count(); ++i) {
    if (script::gCompileLabelOffsets[i] < 0 || script::gCompileLabelOffsets[i] >= length) __builtin_trap();
  }

  script::CompiledScript compiled;
  compiled.code.assign(code.begin(), code.end());
  compiled.strings = script::gCompileStrings.items;
  compiled.labelNames = script::gCompileLabelNames.items;
  for (int i = 0; i < script::gCompileLabelNames.Count(); ++i) {
    compiled.labelOffsets.push_back(static_cast<uint16_t>(script::gCompileLabelOffsets[i]));
  }
  script::CompiledScript back;
  if (!script::ParseCompiledScript(script::SerializeCompiledScript(compiled), back)) __builtin_trap();
  return 0;
}
