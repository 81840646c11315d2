/*
 * Chooses where a file's bytes come from: the reader function set by KitSetFileReader, or, while
 * none is set, the whole file read from disk as a regular file. It also stores the archive
 * extension, which any string may replace. Both are registered with KORU_FRESH_STATE.
 */
#include "platform/kit_file.h"

#include <limits>
#include <string>

#include "platform/fresh_state.h"
#include "platform/regular_file.h"

namespace koru::platform {

namespace {

KitFileReader gReader = nullptr;
std::string gArchiveExtension = kDefaultArchiveExtension;
KORU_FRESH_STATE(KitFileLocals, gReader, gArchiveExtension);

// A regular file only, never through a link, read to its end.
std::optional<std::vector<uint8_t>> ReadFromDisk(std::string_view path) {
  std::vector<uint8_t> bytes;
  // The largest size_t is passed as the limit. Any outcome other than FileRead::Read becomes
  // nullopt.
  if (ReadRegularFile(std::string(path), &bytes, std::numeric_limits<std::size_t>::max(), false) != FileRead::Read) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

void KitSetFileReader(KitFileReader reader) { gReader = reader; }

std::optional<std::vector<uint8_t>> KitReadFile(std::string_view path) {
  return gReader != nullptr ? gReader(path) : ReadFromDisk(path);
}

int KitSetArchiveExtension(const std::string& extension) {
  gArchiveExtension = extension;
  return 0;
}

const std::string& KitArchiveExtension() { return gArchiveExtension; }

}  // namespace koru::platform
