#include "platform/kit_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace koru::platform {

namespace {

KitFileReader gReader = nullptr;

// A regular file only, never through a link, read to its end.
std::optional<std::vector<uint8_t>> ReadFromDisk(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::vector<uint8_t>> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    if (done == bytes.size()) out = std::move(bytes);
  }
  ::close(fd);
  return out;
}

}  // namespace

void KitSetFileReader(KitFileReader reader) { gReader = reader; }

std::optional<std::vector<uint8_t>> KitReadFile(std::string_view path) {
  return gReader != nullptr ? gReader(path) : ReadFromDisk(path);
}

}  // namespace koru::platform
