#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace koru::platform {

int OpenRegularFile(const std::string& path, bool followLinks) {
  if (gRegularFileOpenFault != 0) {
    errno = gRegularFileOpenFault;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  // A regular file never blocks; the flag only kept the open from waiting.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return f;
}

FileRead ReadRegularFile(const std::string& path, std::vector<uint8_t>* out, std::size_t limit, bool followLinks) {
  out->clear();
  const int fd = OpenRegularFile(path, followLinks);
  if (fd < 0) return errno == ENOENT ? FileRead::Absent : FileRead::Failed;
  struct stat st {};
  ::fstat(fd, &st);
  // Sized by what the file holds now, and a byte more so that the read that
  // finds its end needs no second buffer; it may still grow or shrink while it is read.
  std::vector<uint8_t> bytes(std::min<uint64_t>(static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)) + 1, limit));
  std::size_t done = 0;
  // Whether more follows once it is full is asked with a small read of its
  // own: a file of the size it had is held once, not grown into a second copy.
  uint8_t more[4096];
  for (;;) {
    const bool full = done == bytes.size();
    if (full && done >= limit) break;
    uint8_t* to = full ? more : bytes.data() + done;
    const std::size_t room = full ? std::min<std::size_t>(sizeof more, limit - done) : bytes.size() - done;
    const ssize_t got = ::read(fd, to, room);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      return FileRead::Failed;
    }
    if (got == 0) break;
    if (full) {
      bytes.resize(std::min<std::size_t>(limit, std::max<std::size_t>(done * 2, done + sizeof more)));
      std::copy_n(more, static_cast<std::size_t>(got), bytes.data() + done);
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(done);
  *out = std::move(bytes);
  return FileRead::Read;
}

}  // namespace koru::platform
