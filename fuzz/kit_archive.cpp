// Kit-format archive reader: any bytes as an archive file. Opens it, walks
// every folder, reads every entry and looks a few paths up; also feeds the
// bytes to the unpacker as one compressed entry. Every lookup through the
// name index must find what a scan of the folder finds.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "resources/kit_archive.h"

using namespace koru::resources;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::vector<uint8_t> out(std::min<std::size_t>(1 << 16, static_cast<std::size_t>(
                                                            std::max<int64_t>(0, UnpackArchiveData({data, size}, {})))));
  if (!out.empty()) UnpackArchiveData({data, size}, out);

  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
    ::close(fd);
    return 0;
  }
  std::optional<ArchiveContext> c = OpenArchiveFd(fd);
  if (!c) return 0;
  // The same archive without its index: every folder is scanned.
  ArchiveContext scanned = *c;
  scanned.nameIndex.clear();
  scanned.indexedDirectories.clear();
  auto find = [&](std::string_view path) {
    const std::optional<KitFileEntry> indexed = FindArchiveFile(*c, path);
    const std::optional<KitFileEntry> scan = FindArchiveFile(scanned, path);
    if (indexed.has_value() != scan.has_value() || (indexed && indexed->address != scan->address)) __builtin_trap();
  };
  int visits = 0;
  ForEachArchiveEntry(*c, [&](const std::string& path, const KitFileEntry& e) {
    ++visits;
    std::vector<uint8_t> bytes;
    // Entries of up to 64 KiB keep each run fast; larger ones take the same paths.
    if (!IsKitDirectory(e) && e.dataSize <= (1u << 16)) ReadArchiveEntryData(*c, e, &bytes);
    if (visits <= 256) find(path);
    uint8_t chunk[64];
    ReadStoredArchiveBytes(*c, e, 3, chunk, sizeof chunk);
  });
  for (const char* p : {"A.TXT", "sub\\b.bin", "/SUB/DEEPER/C.OGG", "..\\x", "\x83\x5C\\y", "SUB\\..\\a.txt"}) find(p);
  CloseArchiveFile(*c);
  return 0;
}
