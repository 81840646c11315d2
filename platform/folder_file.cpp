/*
 * Finds a regular file in a folder by a name matched without ASCII case, and reads a bounded head
 * of a file. The search takes the first matching directory entry that is a regular file itself and
 * records its modification time in nanoseconds.
 */
#include "platform/folder_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace koru::platform {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<FolderFile> FindFileIgnoringCase(const std::string& folder, std::string_view name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return std::nullopt;
  std::optional<FolderFile> found;
  while (const dirent* entry = ::readdir(dir)) {
    // Only A to Z fold, so non-ASCII bytes must match exactly.
    if (!EqualIgnoringCase(entry->d_name, name)) continue;
    const std::string path = folder + "/" + entry->d_name;
    struct stat st {};
    // lstat sees a link itself, so a matching link or folder is skipped and the scan goes on.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Two seconds and 5 nanoseconds give 2000000005.
    found = FolderFile{path, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
    break;
  }
  ::closedir(dir);
  return found;
}

std::optional<std::string> ReadFileHead(const std::string& path, std::size_t limit) {
  // O_NONBLOCK stops open from waiting on a FIFO, which fstat then rejects.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  while (bytes.size() < limit) {
    // Each read asks only for what the limit leaves, so a limit of 0 yields an empty string.
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
    // A read error also ends the loop, returning the bytes read so far.
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace koru::platform
