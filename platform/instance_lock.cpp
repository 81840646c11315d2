#include "platform/instance_lock.h"

#include "platform/fresh_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace koru::platform {
namespace {
int gLockFd = -1;
std::string gLockPath;
int gSharedFd = -1;
KORU_PROCESS_WIDE(InstanceLock, "the locks are the process's, held until it ends or gives them back", gLockFd,
                  gLockPath, gSharedFd);

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether this user may make a file in `folder`.
bool CanMakeFileIn(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

enum class LockFile { kOpen, kUnwritable, kUnopenable, kUnusable };

// Opens (or makes) the lock file at `path` without following a link or
// waiting on a FIFO: a link or anything but a regular file is refused (it may
// be held, or removed, by anything). A regular file is a lock whoever made it
// (a data folder shared by several users holds the lock file of whichever
// started first), opened for reading where this user may not write it: a
// lock needs no more. Made readable by all, so that other users' starts can
// take it. kUnwritable: no lock file, and this user cannot make one there
// (neither can any start that could write beside it); kUnopenable: one this
// user cannot open at all, `error` saying why.
LockFile OpenLockFile(const std::string& path, int* fd, int* error) {
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  *fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
  if (*fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int refused = errno;
    *fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (*fd < 0) {
      const bool missing = errno == ENOENT;
      *error = missing ? refused : errno;
      return missing || !CanMakeFileIn(FolderOf(path)) ? LockFile::kUnwritable : LockFile::kUnopenable;
    }
  } else if (*fd < 0) {
    *error = errno;
    if (!CanMakeFileIn(FolderOf(path))) return LockFile::kUnwritable;
    std::fprintf(stderr, "koru: cannot open the lock file %s: %s\n", path.c_str(), std::strerror(*error));
    return LockFile::kUnusable;
  }
  struct stat st {};
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "koru: the lock file %s is not a regular file\n", path.c_str());
    ::close(*fd);
    *fd = -1;
    return LockFile::kUnusable;
  }
  return LockFile::kOpen;
}

// Closing gives a lock back; an unlock would also give back the lock of a
// process forked from this one, which shares the open file.
void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

bool AcquireInstanceLock(const std::string& path) {
  // A process plays one game at a time: another game's lock is given back.
  if (gLockFd >= 0 && path == gLockPath) return true;
  Close(gLockFd);
  int fd = -1;
  int error = 0;
  switch (OpenLockFile(path, &fd, &error)) {
    case LockFile::kUnwritable: return true;
    case LockFile::kUnopenable:
      // Another user's, made unreadable: no start can tell whether a game
      // holds it, and none is refused for it.
      std::fprintf(stderr, "koru: the lock file %s cannot be opened (%s): a second start is not kept out\n",
                   path.c_str(), std::strerror(error));
      return true;
    case LockFile::kUnusable: return false;
    case LockFile::kOpen: break;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error != EWOULDBLOCK) {
      // A folder whose file system keeps no locks: the player's game is no less his.
      std::fprintf(stderr, "koru: the lock file %s cannot be locked (%s): a second start is not kept out\n",
                   path.c_str(), std::strerror(error));
      return true;
    }
    std::fprintf(stderr,
                 "koru: the game is already running (it holds the lock file %s): close the running game before "
                 "starting it again\n",
                 path.c_str());
    return false;
  }
  gLockFd = fd;
  gLockPath = path;
  return true;
}

void ReleaseInstanceLock() {
  Close(gLockFd);
  Close(gSharedFd);
}

bool HoldSharedLock(const std::string& path, const std::function<void()>& alone) {
  Close(gSharedFd);
  int fd = -1;
  int error = 0;
  if (OpenLockFile(path, &fd, &error) != LockFile::kOpen) return false;
  const bool first = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (first) alone();
  // Shared from here on. Another process holds it alone only while it runs
  // its own `alone`, which a short wait outlasts.
  for (int tries = 0; tries < 200 && ::flock(fd, LOCK_SH | LOCK_NB) != 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  gSharedFd = fd;
  return first;
}

bool RunHoldingLock(const std::string& path, const std::function<void()>& work) {
  int fd = -1;
  int error = 0;
  switch (OpenLockFile(path, &fd, &error)) {
    case LockFile::kUnwritable:
      // Nothing can be written beside it either: there is nothing to keep apart.
      work();
      return true;
    case LockFile::kUnopenable:
      std::fprintf(stderr,
                   "koru: the lock file %s cannot be opened (%s): writes of other processes are not kept apart\n",
                   path.c_str(), std::strerror(error));
      work();
      return true;
    case LockFile::kUnusable: return false;
    case LockFile::kOpen: break;
  }
  // Given back as `work` ends, however it ends.
  struct Held {
    int fd;
    ~Held() { ::close(fd); }
  } held{fd};
  int locked = ::flock(fd, LOCK_EX);
  while (locked != 0 && errno == EINTR) locked = ::flock(fd, LOCK_EX);
  // A file system that keeps no locks: the work is done as it would be without them.
  work();
  return true;
}

}  // namespace koru::platform
