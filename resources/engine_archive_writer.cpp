/*
 * Builds the engine archives' index and whole archive images in memory in the layout
 * engine_archive.cpp reads. The record-based BuildEngineArchiveIndex does all the checking and
 * laying out: it upper-cases and checks the names, sizes every record to fit the longest name, and
 * gives each entry an absolute offset just after the index and the data before it. The other two
 * overloads turn sources into records; BuildEngineArchive then appends the data in the same order,
 * so the offsets point at it.
 */
#include "resources/engine_archive_writer.h"

#include <set>

#include "platform/sjis.h"
#include "resources/engine_archive.h"

namespace koru::resources {
namespace {

// Writes the low `bytes` bytes of `v` little-endian at `at`; the caller has already made room
// there.
void PutLe(std::vector<uint8_t>& out, std::size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildEngineArchiveIndex(std::string_view magic,
                                                            const std::vector<EngineArchiveSource>& entries,
                                                            bool withValue, std::string* error) {
  std::vector<EngineArchiveRecord> records;
  records.reserve(entries.size());
  // Records refer to the sources' names, so the sources must outlive the call below.
  for (const EngineArchiveSource& e : entries) records.push_back({e.name, e.data.size(), e.value});
  return BuildEngineArchiveIndex(magic, records, withValue, error);
}

std::optional<std::vector<uint8_t>> BuildEngineArchiveIndex(std::string_view magic,
                                                            std::span<const EngineArchiveRecord> entries,
                                                            bool withValue, std::string* error) {
  // Only the "KR" start is checked here; the reader asks more of script and picture magic.
  if (magic.size() != 4 || magic.substr(0, 2) != "KR") {
    *error = "the header must be four bytes beginning with KR";
    return std::nullopt;
  }
  // The header holds the count in 16 bits.
  if (entries.size() > 0xFFFF) {
    *error = "more than 65535 entries";
    return std::nullopt;
  }
  std::size_t longest = 0;
  std::set<std::string> seen;
  for (const EngineArchiveRecord& e : entries) {
    const std::string upper = platform::SjisToUpper(e.name);
    // Checked after upper-casing because the upper-cased name is what is stored and compared.
    if (upper.empty() || upper.find('\0') != std::string::npos) {
      *error = "an entry name is empty or holds a NUL byte";
      return std::nullopt;
    }
    // Duplicates are found case-blind, since "a.bin" and "A.BIN" become the same stored name.
    if (!seen.insert(upper).second) {
      *error = std::string(e.name) + ": a second entry of this name";
      return std::nullopt;
    }
    longest = std::max(longest, upper.size());
  }
  const std::size_t fields = withValue ? 12 : 8;
  // The longest name plus its NUL, rounded up to four bytes, then the fields: a longest name of 5
  // bytes gives 8 + 12 = 20 for scripts and 8 + 8 = 16 otherwise.
  const std::size_t recordSize = (longest + 1 + 3) / 4 * 4 + fields;
  if (recordSize > 0xFFFF) {
    *error = "an entry name is too long";
    return std::nullopt;
  }
  // Zero-filled, so every name is followed by NUL bytes up to its fields, as the reader needs.
  std::vector<uint8_t> out(kEngineArchiveHeaderSize + recordSize * entries.size(), 0);
  for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(magic[i]);
  PutLe(out, 4, recordSize, 2);
  PutLe(out, 6, entries.size(), 2);
  // Where the next entry's data starts: right after the index and the data before it.
  uint64_t at = out.size();
  // The first entry's offset is the index's length, so offsets count from the start of the file.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const EngineArchiveRecord& e = entries[i];
    // Offsets and sizes are stored in 32 bits, so every entry must end at or below 4 GiB.
    if (at + e.size > 0xFFFFFFFFu) {
      *error = std::string(e.name) + ": the archive would pass 4 GiB";
      return std::nullopt;
    }
    const std::size_t record = kEngineArchiveHeaderSize + i * recordSize;
    const std::string upper = platform::SjisToUpper(e.name);
    // Names are at most `longest` bytes, so they never reach the fields at the record's end.
    std::copy(upper.begin(), upper.end(), out.begin() + static_cast<std::ptrdiff_t>(record));
    const std::size_t end = record + recordSize;
    if (withValue) PutLe(out, end - 12, e.value, 4);
    PutLe(out, end - 8, e.size, 4);
    // The offset stored is where this entry's data will start once all earlier entries' data
    // follow the index.
    PutLe(out, end - 4, at, 4);
    at += e.size;
  }
  return out;
}

std::optional<std::vector<uint8_t>> BuildEngineArchive(std::string_view magic,
                                                       const std::vector<EngineArchiveSource>& entries, bool withValue,
                                                       std::string* error) {
  std::optional<std::vector<uint8_t>> out = BuildEngineArchiveIndex(magic, entries, withValue, error);
  if (!out) return std::nullopt;
  // Room for every entry at once: growing as they come would copy the archive over and over.
  std::size_t total = out->size();
  // The data is appended in the order of the entries, the order in which the index gave out the
  // offsets.
  for (const EngineArchiveSource& e : entries) total += e.data.size();
  out->reserve(total);
  for (const EngineArchiveSource& e : entries) out->insert(out->end(), e.data.begin(), e.data.end());
  return out;
}

}  // namespace koru::resources
