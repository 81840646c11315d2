// The make step: one source into its compiled file when the source has changed.
#include <sys/stat.h>

#include <algorithm>

#include "platform/atomic_file.h"
#include "platform/read_file.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "script/compile_buffer.h"
#include "script/compiler.h"
#include "script/container.h"

namespace koru::script {
namespace {

// Rebuilds one compiled script from its source when needed: MakeCompiledScriptBytes finds the
// source by its upper-cased name, derives the compiled path, and in modes 0 and 1 stops when the
// compiled file is newer than the source. Modes 1 and 2 run the compiler; any mode that passes
// these checks then copies the shared compile buffers, label tables and string table into a
// CompiledScript and serializes it. MakeCompiledScript writes those bytes atomically to the
// compiled path. FileTime carries the modification times compared in that check.
struct FileTime {
  bool exists = false;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool Before(const FileTime& other) const {
    return seconds < other.seconds || (seconds == other.seconds && nanoseconds < other.nanoseconds);
  }
};

FileTime LastWriteTime(const std::string& path) {
  struct stat st {};
  // A path that cannot be stat'ed gives exists false and time zero, so a missing source counts as
  // older than any existing compiled file.
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

int SourceLineCount(const std::string& path) {
  std::string text;
  // An unreadable source counts as zero lines.
  if (!platform::ReadFileContents(path, text)) return 0;
  return CountSourceLines(text);
}

}  // namespace

void RunMaintenanceTool(int) {}

// Replaces the last character with CMP: A.SRC becomes A.SRCMP.
std::string CompiledScriptPath(std::string_view sourcePath) {
  std::string path(sourcePath);
  if (!path.empty()) path.pop_back();
  return path + "CMP";
}

int MakeCompiledScriptBytes(std::string_view name, int mode, std::vector<uint8_t>* bytes, std::string* path) {
  const std::string upper = platform::SjisToUpper(name);
  const int index = resources::gSourceScriptNames.IndexOf(upper);
  // The result 1 covers an unknown name, an up-to-date file and a failed compile alike.
  if (index < 0) return 1;
  const std::string sourcePath = resources::gSourceScriptPaths.At(index);
  *path = CompiledScriptPath(sourcePath);

  if (mode == 0 || mode == 1) {
    const FileTime compiled = LastWriteTime(*path);
    // Equal times are not Before, so a compiled file with the same time as its source is made
    // again.
    if (compiled.exists && LastWriteTime(sourcePath).Before(compiled)) return 1;  // up to date
  }
  // Mode 2 compiles whatever the times; mode 0 never compiles and serializes what the shared
  // buffers already hold.
  const bool compiles = mode == 1 || mode == 2;
  if (compiles && CompileScriptSource(upper) == 1) return 1;

  CompiledScript script;
  // The compiler takes at most 65535 lines (and reports a longer source).
  const int lines = compiles ? gCompileSourceLineCount : SourceLineCount(sourcePath);
  script.sourceLineCount = static_cast<uint16_t>(std::min(lines, 0xFFFF));
  // The code length is clamped into 0 to kMaxCodeLength before the copy.
  const int32_t length = std::max<int32_t>(0, std::min<int32_t>(gCompileCodeLength, kMaxCodeLength));
  if (!gCompileCode.empty()) script.code.assign(gCompileCode.begin(), gCompileCode.begin() + length);
  script.labelNames = gCompileLabelNames.items;
  // Label offsets stop at kMaxCompileLabels, each narrowed to 16 bits.
  for (int i = 0; i < gCompileLabelNames.Count() && i < kMaxCompileLabels; ++i) {
    script.labelOffsets.push_back(static_cast<uint16_t>(gCompileLabelOffsets[i]));
  }
  // The string table is lent rather than copied, and given back at once.
  script.strings = std::move(gCompileStrings.items);
  *bytes = SerializeCompiledScript(script);
  gCompileStrings.items = std::move(script.strings);
  return 0;
}

// Returns 1 when nothing was made and 2 when the atomic write failed; `written` is filled only on
// success.
int MakeCompiledScript(std::string_view name, int mode, platform::Durability durability,
                       std::vector<uint8_t>* written) {
  std::vector<uint8_t> bytes;
  std::string compiledPath;
  if (MakeCompiledScriptBytes(name, mode, &bytes, &compiledPath) != 0) return 1;
  const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!platform::WriteFileAtomically(compiledPath, data, 0644, durability)) return 2;
  if (written) *written = std::move(bytes);
  return 0;
}

}  // namespace koru::script
