// Writes the engine's own archives (the packer's side of engine_archive.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace koru::resources {

struct EngineArchiveSource {
  std::string name;  // Shift-JIS; stored upper-cased
  std::vector<uint8_t> data;  // stored as given (script entries come scrambled)
  uint32_t value = 0;  // script archives: the entry's line base
};

// An entry as its index record tells it: the data's size in place of the data.
struct EngineArchiveRecord {
  std::string_view name;
  uint64_t size = 0;
  uint32_t value = 0;
};

// `magic` is the four header bytes: "KRE0" for scripts, "KR" + a letter + "1"
// for pictures, anything beginning with "KR" for music; `withValue` adds the
// line-base field (script archives). nullopt with the reason in `error` for a
// duplicate or empty name, or a size the format cannot hold.
std::optional<std::vector<uint8_t>> BuildEngineArchive(std::string_view magic,
                                                       const std::vector<EngineArchiveSource>& entries, bool withValue,
                                                       std::string* error);
// The same archive's header and entry records alone: the entries' data follow
// them in order, so that a writer can put the archive out piece by piece
// without first copying it whole.
std::optional<std::vector<uint8_t>> BuildEngineArchiveIndex(std::string_view magic,
                                                            const std::vector<EngineArchiveSource>& entries,
                                                            bool withValue, std::string* error);
// The same from the records alone, for a writer that puts the data out before
// it knows the index (its length depends on the names alone).
std::optional<std::vector<uint8_t>> BuildEngineArchiveIndex(std::string_view magic,
                                                            std::span<const EngineArchiveRecord> records,
                                                            bool withValue, std::string* error);

}  // namespace koru::resources
