// The make step's packing: compiled scripts into a script archive, scrambled,
// each with its base in the already-read line bits.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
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

// The same archive written to its file as the compiled scripts come, in the
// archive's order: each goes out, scrambled, behind those before it and the
// room the index takes (whose length the names alone decide), and the index
// last, so that the archive is never held whole. The bytes on disk are those
// of PackCompiledScriptPieces.
class ScriptArchiveStream {
 public:
  ScriptArchiveStream() = default;
  ScriptArchiveStream(const ScriptArchiveStream&) = delete;
  ScriptArchiveStream& operator=(const ScriptArchiveStream&) = delete;
  ~ScriptArchiveStream() { Abandon(); }

  // Opens a temporary beside `path` for scripts of these names; false when
  // the names cannot make an archive or the temporary cannot be made.
  bool Open(const std::string& path, std::vector<std::string> names, uint32_t firstBase, unsigned mode);
  // The next script's compiled file, which is left as it is; false (the stream
  // then given up) for a damaged file, one the archive cannot hold, or a write
  // that failed.
  bool Add(std::span<const uint8_t> compiled);
  // Once every script has come: the index written, the file synced and given
  // the archive's name. False when it could not be, or not every script came:
  // the stream is then given up and the old archive stands.
  bool Commit();
  // Gives the stream up: the temporary is removed.
  void Abandon();
  bool IsOpen() const { return fd_ >= 0; }
  // How many scripts it holds; whether every one named has come.
  std::size_t Count() const { return records_.size(); }
  bool Complete() const { return fd_ >= 0 && records_.size() == names_.size(); }

 private:
  std::string path_, temporary_;
  std::vector<std::string> names_;
  std::vector<resources::EngineArchiveRecord> records_;
  std::vector<uint8_t> scrambled_;  // reused by every script
  static constexpr uint64_t kWriteOutStep = 2 << 20;
  uint64_t base_ = 0, at_ = 0, startedAt_ = 0;
  int fd_ = -1;
};

// "kr_scr.kru" for archive 1, "kr_scr2.kru" and "kr_scr3.kru" for 2 and 3.
std::string ScriptArchiveFileName(int archive);

}  // namespace koru::script
