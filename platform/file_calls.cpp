/*
 * Passes every file call of the program through the seam `gFileCalls`, which counts calls by kind,
 * can record them, and can make the Nth call fail with EIO, kill the process or throw
 * `FileCallCrash`. `OpenFiles` holds each descriptor from `CreateNewFile` until `CloseFile`.
 * Writes, syncs and closes look up the file's name there, so the seam sees a path for them. A
 * crash closes every descriptor still listed.
 */
#include "platform/file_calls.h"

#include "platform/fresh_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace koru::platform {
namespace {

// Descriptors of new files not yet closed, with the names they were made
// under: what a crash in the seam closes, and what the seam counts them as.
using OpenFile = std::pair<int, std::string>;
std::vector<OpenFile>& OpenFiles() {
  static std::vector<OpenFile> files;
  return files;
}
KORU_FRESH_STATE(FileCallsOpen, OpenFiles());

void Forget(int fd) {
  std::vector<OpenFile>& files = OpenFiles();
  files.erase(std::remove_if(files.begin(), files.end(), [fd](const OpenFile& f) { return f.first == fd; }),
              files.end());
}

const char* NameOf(int fd) {
  for (const OpenFile& file : OpenFiles()) {
    if (file.first == fd) return file.second.c_str();
  }
  return nullptr;
}

// With no `owns` predicate every call counts as owned. A folder sync takes the answer of the call
// just before it, such as a rename. Any other call is owned when either of its paths is.
bool Owned(const FileCallSeam& seam, FileCall kind, const char* path, const char* other) {
  if (!seam.owns) return true;
  if (kind == FileCall::SyncFolder) return seam.lastOwned;
  return (path != nullptr && seam.owns(kind, path)) || (other != nullptr && seam.owns(kind, other));
}

// False when the seam makes this call fail (errno EIO); throws for a crash.
bool Proceed(FileCall kind, const char* path, const char* other = nullptr) {
  FileCallSeam& seam = gFileCalls;
  seam.lastOwned = Owned(seam, kind, path, other);
  if (seam.lastOwned) ++seam.byKind[static_cast<std::size_t>(kind)];
  ++seam.calls;
  if (seam.recording) seam.record.push_back({kind, path ? path : "", other ? other : ""});
  // A `faultAt` of 0 or less injects nothing. With `faultAt` 3 and `faultsGoOn` false, calls 1 and
  // 2 proceed, call 3 faults, and call 4 on proceeds again.
  if (seam.faultAt <= 0 || seam.calls < seam.faultAt || (seam.calls > seam.faultAt && !seam.faultsGoOn)) return true;
  if (seam.fault == FileFault::Kill) ::raise(SIGKILL);
  if (seam.fault == FileFault::Crash) {
    for (const OpenFile& file : OpenFiles()) ::close(file.first);
    OpenFiles().clear();
    throw FileCallCrash{};
  }
  // Any fault kind other than Kill or Crash fails the call as a plain I/O error.
  errno = EIO;
  return false;
}

}  // namespace

int CreateNewFile(const char* path, unsigned mode) {
  if (!Proceed(FileCall::Create, path)) return -1;
  // O_EXCL fails if the path already exists, and O_NOFOLLOW refuses a symbolic link as the last
  // component. Only descriptors actually opened are listed.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd >= 0) OpenFiles().emplace_back(fd, path);
  return fd;
}

bool WriteWhole(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // Each pass of the loop, an EINTR retry included, is a separate seam call. A short write
    // therefore counts twice and can fault halfway through the data.
    if (!Proceed(FileCall::Write, NameOf(fd))) return false;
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
    if (!Proceed(FileCall::Write, NameOf(fd))) return false;
    // Adding `done` to the offset makes a retry after a short write continue where the last one
    // stopped.
    const ssize_t n = ::pwrite(fd, bytes + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int SyncFile(int fd) { return Proceed(FileCall::Sync, NameOf(fd)) ? ::fsync(fd) : -1; }

int CloseFile(int fd) {
  const bool proceed = Proceed(FileCall::Close, NameOf(fd));  // a crash closes it with the others
  // The descriptor leaves the list before it is closed, so even a failed close leaves no stale
  // entry behind.
  Forget(fd);
  // A failed close still releases the descriptor.
  const int result = ::close(fd);
  // On an injected fault the file is still really closed, yet the caller sees -1 with EIO.
  if (!proceed) errno = EIO;
  return proceed ? result : -1;
}

int SyncFolder(const char* folder) {
  if (!Proceed(FileCall::SyncFolder, folder)) return -1;
  // The folder is opened only to fsync it, which makes the names created or renamed in it durable.
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  const int result = ::fsync(dir);
  ::close(dir);
  return result;
}

int RenameFile(const char* from, const char* to) { return Proceed(FileCall::Rename, from, to) ? ::rename(from, to) : -1; }

int ExchangeFiles(const char* a, const char* b) {
  if (!Proceed(FileCall::Exchange, a, b)) return -1;
  // Fails the way a kernel or file system without RENAME_EXCHANGE does; `ExchangeUnsupported`
  // accepts EINVAL.
  if (gFileCalls.exchangeMissing) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

bool ExchangeUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

int LinkFile(const char* existing, const char* name) {
  if (!Proceed(FileCall::Link, existing, name)) return -1;
  // EPERM is the answer of a file system that has no hard links.
  if (gFileCalls.linksMissing) {
    errno = EPERM;
    return -1;
  }
  return ::link(existing, name);
}

int RemoveFile(const char* path) { return Proceed(FileCall::Remove, path) ? ::unlink(path) : -1; }

const char* FileCallName(FileCall kind) {
  static constexpr const char* kNames[] = {"Create", "Write",    "Sync", "Close", "SyncFolder",
                                           "Rename", "Exchange", "Link", "Remove"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(FileCall::Kinds));
  const auto index = static_cast<std::size_t>(kind);
  // A kind outside the table gives "?".
  return index < std::size(kNames) ? kNames[index] : "?";
}

}  // namespace koru::platform
