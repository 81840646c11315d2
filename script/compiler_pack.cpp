// Packing compiled scripts into a script archive, as the make step's last step.
#include "script/compiler_pack.h"

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/sjis.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "script/container.h"

namespace koru::script {
namespace {

// Packs compiled scripts into one archive, giving each a line base equal to firstBase plus the
// line counts of the scripts before it, scrambling its bytes and indexing it under KRE0.
// PackCompiledScriptPieces builds the index and entries in memory, and PackCompiledScripts joins
// them, index first. ScriptArchiveStream writes the same layout to a temporary file beside the
// target: Open reserves room for the index, Add writes each script after it in name order, and
// Commit writes the index at offset 0 and moves the file into place. A failure in Add or Commit
// drops the temporary file.
constexpr std::string_view kScriptArchiveMagic = "KRE0";

}  // namespace

// With firstBase 10 and scripts of 100 and 50 lines, the bases are 10 and 110. base is 64-bit, so
// a sum past 32 bits is caught before it is stored.
std::optional<PackedScripts> PackCompiledScriptPieces(std::vector<CompiledScriptFile> scripts, uint32_t firstBase,
                                                      std::string* error) {
  PackedScripts packed;
  packed.entries.reserve(scripts.size());
  uint64_t base = firstBase;
  for (CompiledScriptFile& script : scripts) {
    const std::optional<uint16_t> lines = CompiledScriptLineCount(script.bytes);
    // A script whose line count cannot be read fails the whole pack.
    if (!lines) {
      if (error) *error = "damaged compiled script: " + script.name;
      return std::nullopt;
    }
    if (base > 0xFFFFFFFFull) {
      if (error) *error = "too many source lines for the line bases";
      return std::nullopt;
    }
    // Scrambled in place and then moved into the entry, so the caller's vectors are consumed.
    resources::ScrambleScriptBytes(script.bytes);
    packed.entries.push_back({std::move(script.name), std::move(script.bytes), static_cast<uint32_t>(base)});
    base += *lines;
  }
  // Receives the index builder's message when the caller passed no error string.
  std::string ignored;
  std::optional<std::vector<uint8_t>> index =
      resources::BuildEngineArchiveIndex(kScriptArchiveMagic, packed.entries, true, error ? error : &ignored);
  if (!index) return std::nullopt;
  packed.index = std::move(*index);
  return packed;
}

// The index comes first, then each script in entry order; the views point into this object and are
// valid only while it lives.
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
  // The sizes are summed first so the output is reserved once.
  for (const std::string_view piece : packed->Pieces()) total += piece.size();
  out.reserve(total);
  for (const std::string_view piece : packed->Pieces()) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

bool ScriptArchiveStream::Open(const std::string& path, std::vector<std::string> names, uint32_t firstBase,
                               unsigned mode) {
  // Drops any file still open, then builds an index for the names with every size 0 only to learn
  // its length; scripts are written from that offset on, leaving the front for Commit.
  Abandon();
  names_ = std::move(names);
  records_.clear();
  records_.reserve(names_.size());
  for (const std::string& name : names_) records_.push_back({name, 0, 0});
  // The index's length, with every size still 0.
  std::string ignored;
  const std::optional<std::vector<uint8_t>> index =
      resources::BuildEngineArchiveIndex(kScriptArchiveMagic, records_, true, &ignored);
  if (!index) return false;
  fd_ = platform::OpenTemporaryBeside(path, mode, &temporary_);
  if (fd_ < 0) return false;
  path_ = path;
  // Emptied again so that each Add appends one record with its real size.
  records_.clear();
  base_ = firstBase;
  at_ = index->size();
  // startedAt_ marks where the next early write-out begins.
  startedAt_ = at_;
  return true;
}

// Fails when nothing is open, when the bytes are damaged, when the line base no longer fits 32
// bits or when every name already has a script; each of these failures but the first abandons the
// whole temporary file.
bool ScriptArchiveStream::Add(std::span<const uint8_t> compiled) {
  if (fd_ < 0) return false;
  const std::optional<uint16_t> lines = CompiledScriptLineCount(compiled);
  if (!lines || base_ > 0xFFFFFFFFull || records_.size() == names_.size()) {
    Abandon();
    return false;
  }
  // Scrambles a copy in the reused member buffer, leaving the caller's bytes untouched.
  scrambled_.assign(compiled.begin(), compiled.end());
  resources::ScrambleScriptBytes(scrambled_);
  if (!platform::WriteWholeAt(fd_, scrambled_.data(), scrambled_.size(), at_)) {
    Abandon();
    return false;
  }
  // The n-th call to Add takes the n-th name given to Open.
  records_.push_back({names_[records_.size()], scrambled_.size(), static_cast<uint32_t>(base_)});
  at_ += scrambled_.size();
  // The disk's share of the final sync starts while the scripts after these
  // compile, a few at a time: each start is a request to the device of its own.
  if (at_ - startedAt_ >= kWriteOutStep) {
    platform::StartWritingOut(fd_, startedAt_, static_cast<std::size_t>(at_ - startedAt_));
    startedAt_ = at_;
  }
  // The next script's base is this one's plus its line count.
  base_ += *lines;
  return true;
}

bool ScriptArchiveStream::Commit() {
  // Refuses and abandons when Complete() reports false; otherwise the index, now holding real
  // sizes, overwrites the room reserved at offset 0.
  if (!Complete()) {
    Abandon();
    return false;
  }
  std::string ignored;
  const std::optional<std::vector<uint8_t>> index =
      resources::BuildEngineArchiveIndex(kScriptArchiveMagic, records_, true, &ignored);
  if (!index || !platform::WriteWholeAt(fd_, index->data(), index->size(), 0)) {
    Abandon();
    return false;
  }
  // fd_ is cleared before closing so a later Abandon does not touch the descriptor again.
  const int fd = fd_;
  fd_ = -1;
  if (!platform::CloseTemporary(fd, temporary_)) return false;
  return platform::CommitTemporary(temporary_, path_);
}

void ScriptArchiveStream::Abandon() {
  // Does nothing when no file is open, which lets Open call it every time.
  if (fd_ < 0) return;
  platform::CloseFile(fd_);
  fd_ = -1;
  platform::DropTemporary(temporary_);
}

std::string ScriptArchiveFileName(int archive) {
  // Archives 0 and 1 share the unnumbered name; 2 gives kr_scr2.kru.
  return archive <= 1 ? "kr_scr.kru" : "kr_scr" + std::to_string(archive) + ".kru";
}

}  // namespace koru::script
