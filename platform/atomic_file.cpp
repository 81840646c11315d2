#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace koru::platform {
namespace {

bool WriteAll(int fd, std::string_view data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `path` that no file has: the target's name (cut so that the
// whole stays within a file name's 255 bytes) and a random suffix. It never
// takes over a real file, not even one whose name looks like a temporary.
int CreateTemporary(const std::string& path, unsigned mode, std::string* temp) {
  static std::atomic<uint64_t> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string stem = path.substr(0, nameAt + std::min<std::size_t>(path.size() - nameAt, 200));
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) random = 0;
    random ^= (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random));
    *temp = stem + suffix;
    // Created exclusively and never through a link: a planted name is skipped.
    const int fd =
        ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces, unsigned mode,
                         Durability durability) {
  const bool sync = durability == Durability::Synced;
  std::string temp;
  const int fd = CreateTemporary(path, mode, &temp);
  if (fd < 0) return false;
  bool written = true;
  for (const std::string_view piece : pieces) written = written && WriteAll(fd, piece);
  written = written && (!sync || ::fsync(fd) == 0);
  // On failure the temporary goes, and errno still tells the caller why.
  auto dropTemporary = [&temp] {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  };
  if (::close(fd) != 0 || !written) return dropTemporary();
  if (gAtomicWriteFailBeforeRename) return false;
  if (!sync) ::unlink(path.c_str());  // see Durability::Unsynced
  if (::rename(temp.c_str(), path.c_str()) != 0) return dropTemporary();
  if (!sync) return true;
  // The rename itself reaches the disk with the folder's entry.
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned mode, Durability durability) {
  return WriteFileAtomically(path, std::span<const std::string_view>(&data, 1), mode, durability);
}

}  // namespace koru::platform
