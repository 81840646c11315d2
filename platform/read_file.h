// A whole file read in large blocks (a byte at a time through a stream
// iterator costs more than compiling what was read).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace koru::platform {

// Replaces `out` (a std::string or a std::vector of bytes) with the contents of
// the file; works for any file that can be read to its end, sized up front for
// a regular one. False when it cannot be opened or a read fails.
template <typename Bytes>
bool ReadFileContents(const std::string& path, Bytes& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::size_t room = 1 << 16;
  // One byte past a regular file's size, so that one read finds its end.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) room = static_cast<std::size_t>(st.st_size) + 1;
  std::size_t used = 0;
  bool ok = true;
  for (;;) {
    if (out.size() < used + 1) out.resize(std::max(room, out.size() * 2));
    const ssize_t n = ::read(fd, reinterpret_cast<char*>(out.data()) + used, out.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  out.resize(used);
  return ok;
}

}  // namespace koru::platform
