// Small text files a player may put beside the game: found in a folder by a
// name compared without ASCII case, and read only so far, never through a link
// and never by a size the file claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace koru::platform {

struct FolderFile {
  std::string path;    // folder + "/" + the name as it is on disk
  int64_t stamp = 0;   // modification time in nanoseconds since the epoch
};

// The regular file of `folder` whose name (UTF-8) equals `name` ignoring ASCII case.
std::optional<FolderFile> FindFileIgnoringCase(const std::string& folder, std::string_view name);

// At most `limit` bytes of the regular file at `path`, opened without following
// a link; nullopt when it cannot be opened or is not a regular file.
std::optional<std::string> ReadFileHead(const std::string& path, std::size_t limit);

}  // namespace koru::platform
