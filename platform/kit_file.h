// Where the kit's loaders (pictures, sounds, movies) get a file's bytes. The
// engine hands in its archive-first file layer before the kit starts; until
// then a path is read from disk as it is named.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koru::platform {

using KitFileReader = std::optional<std::vector<uint8_t>> (*)(std::string_view path);

// nullptr goes back to reading from disk.
void KitSetFileReader(KitFileReader reader);

// The whole file through the reader set; nullopt when it cannot be read.
std::optional<std::vector<uint8_t>> KitReadFile(std::string_view path);

// The extension of the kit-format archives the file layer looks for.
inline constexpr char kDefaultArchiveExtension[] = "DXA";
int KitSetArchiveExtension(const std::string& extension);
const std::string& KitArchiveExtension();

}  // namespace koru::platform
