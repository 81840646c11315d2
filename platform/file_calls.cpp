#include "platform/file_calls.h"

#include "platform/fresh_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

namespace koru::platform {
namespace {

// Descriptors of new files not yet closed: what a crash in the seam closes.
std::vector<int>& OpenFiles() {
  static std::vector<int> fds;
  return fds;
}
KORU_FRESH_STATE(FileCallsOpen, OpenFiles());

void Forget(int fd) {
  std::vector<int>& fds = OpenFiles();
  fds.erase(std::remove(fds.begin(), fds.end(), fd), fds.end());
}

// False when the seam makes this call fail (errno EIO); throws for a crash.
bool Proceed(FileCall kind) {
  FileCallSeam& seam = gFileCalls;
  ++seam.byKind[static_cast<std::size_t>(kind)];
  if (++seam.calls != seam.faultAt || seam.faultAt <= 0) return true;
  if (seam.fault == FileFault::Kill) ::raise(SIGKILL);
  if (seam.fault == FileFault::Crash) {
    for (const int fd : OpenFiles()) ::close(fd);
    OpenFiles().clear();
    throw FileCallCrash{};
  }
  errno = EIO;
  return false;
}

}  // namespace

int CreateNewFile(const char* path, unsigned mode) {
  if (!Proceed(FileCall::Create)) return -1;
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd >= 0) OpenFiles().push_back(fd);
  return fd;
}

bool WriteWhole(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    if (!Proceed(FileCall::Write)) return false;
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteWholeAt(int fd, const void* data, std::size_t size, uint64_t offset) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    if (!Proceed(FileCall::Write)) return false;
    const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int SyncFile(int fd) { return Proceed(FileCall::Sync) ? ::fsync(fd) : -1; }

int CloseFile(int fd) {
  const bool proceed = Proceed(FileCall::Close);  // a crash closes it with the others
  Forget(fd);
  // A failed close still releases the descriptor.
  const int result = ::close(fd);
  if (!proceed) errno = EIO;
  return proceed ? result : -1;
}

int SyncFolder(const char* folder) {
  if (!Proceed(FileCall::SyncFolder)) return -1;
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int result = ::fsync(dir);
  ::close(dir);
  return result;
}

int RenameFile(const char* from, const char* to) { return Proceed(FileCall::Rename) ? ::rename(from, to) : -1; }

int ExchangeFiles(const char* a, const char* b) {
  if (!Proceed(FileCall::Exchange)) return -1;
  if (gFileCalls.exchangeMissing) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int LinkFile(const char* existing, const char* name) {
  if (!Proceed(FileCall::Link)) return -1;
  if (gFileCalls.linksMissing) {
    errno = EPERM;
    return -1;
  }
  return ::link(existing, name);
}

int RemoveFile(const char* path) { return Proceed(FileCall::Remove) ? ::unlink(path) : -1; }

}  // namespace koru::platform
