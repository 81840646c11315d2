#include "platform/instance_lock.h"

#include "platform/fresh_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace koru::platform {
namespace {
int gLockFd = -1;
// The lock is the process's, held until it ends.
KORU_PROCESS_WIDE(InstanceLock, gLockFd);

// The user's cache folder, or "" when the environment names none.
std::string CacheHome() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache";
  return "";
}
}  // namespace

std::string InstanceLockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') return std::string(runtime) + "/" + name + ".lock";
  const std::string cache = CacheHome();
  if (!cache.empty()) {
    ::mkdir(cache.c_str(), 0700);
    return cache + "/" + name + ".lock";
  }
  // The shared temporary folder: a name of this user's own, so that no other
  // user's file (or link) stands in for the lock.
  return "/tmp/" + name + "-" + std::to_string(::geteuid()) + ".lock";
}

bool AcquireInstanceLock(const std::string& name) {
  if (gLockFd >= 0) return true;
  const std::string path = InstanceLockPath(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "koru: cannot open the lock file %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  // Only a regular file of this user's own is a lock: anything else may be
  // held, or removed, by someone else.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    std::fprintf(stderr, "koru: the lock file %s is not a regular file of this user\n", path.c_str());
    ::close(fd);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    std::fprintf(stderr,
                 "koru: the game is already running (it holds the lock file %s): close the running game before "
                 "starting it again\n",
                 path.c_str());
    ::close(fd);
    return false;
  }
  gLockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (gLockFd < 0) return;
  ::flock(gLockFd, LOCK_UN);
  ::close(gLockFd);
  gLockFd = -1;
}

}  // namespace koru::platform
