// Writes kit-format archives (the packer's side of kit_archive.h): any version
// from 1 to 6, entries stored or packed, nested folders, either key.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/kit_archive.h"

namespace koru::resources {

struct KitArchiveFile {
  std::string path;  // Shift-JIS, "\" or "/" between folders
  std::vector<uint8_t> data;
  uint64_t fileTime = 0;  // last write, as a system file time; also used as creation and access time
};

struct KitArchiveOptions {
  int version = 6;
  bool compress = true;    // pack each entry up to 64 MiB that gets smaller (versions 2 and up)
  bool secondKey = false;  // scramble with the second key instead of the first
  uint32_t codePage = kKitDefaultCodePage;  // stored from version 4 on
};

// The archive bytes, or nullopt with the reason in `error` (a duplicate or
// empty name, a name that is both a file and a folder, a size the version
// cannot hold, a name the code page cannot write).
std::optional<std::vector<uint8_t>> BuildKitArchive(const std::vector<KitArchiveFile>& files,
                                                     const KitArchiveOptions& options, std::string* error);

// Packs one entry's data: the 9-byte head (unpacked size, packed size, marker)
// and the body. The marker is the byte the data uses least.
std::vector<uint8_t> PackArchiveData(std::span<const uint8_t> data);

// A system file time (100 ns units since 1601) from Unix seconds.
uint64_t FileTimeFromUnix(int64_t seconds);

}  // namespace koru::resources
