#include "tools/kru-make/leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string_view>

#include "platform/atomic_file.h"

namespace koru::make_step {
namespace {

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int Lock(int fd, int how) {
  int result;
  do {
    result = ::flock(fd, how);
  } while (result != 0 && errno == EINTR);
  return result;
}

// The descriptor stays open to the end of the process, and so does its lock,
// shared with the workers made after it.
void Claim(int fd, const std::string& folder, const std::set<std::string, std::less<>>& targets) {
  if (Lock(fd, LOCK_EX | LOCK_NB) == 0) {
    platform::RemoveLeftoverTemporaries(folder, [&](std::string_view target) { return targets.contains(target); });
  }
  // Where another run holds the folder, this waits at most for one removing
  // its leftovers; where locks are not had at all, nothing was removed.
  Lock(fd, LOCK_SH);
}

}  // namespace

void ClaimFolders(const std::string& sourceFolder, const std::vector<std::string>& compiledNames,
                  const std::string& outputFolder, const std::string& archiveName) {
  std::set<std::string, std::less<>> sourceTargets;
  for (const std::string& name : compiledNames) sourceTargets.emplace(platform::TemporaryTarget(name));
  const std::set<std::string, std::less<>> outputTargets = {std::string(platform::TemporaryTarget(archiveName))};
  const int source = OpenFolder(sourceFolder);
  const int output = OpenFolder(outputFolder);
  struct stat a {}, b {};
  const bool same = source >= 0 && output >= 0 && ::fstat(source, &a) == 0 && ::fstat(output, &b) == 0 &&
                    a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  if (same) {
    ::close(output);
    sourceTargets.insert(outputTargets.begin(), outputTargets.end());
    Claim(source, sourceFolder, sourceTargets);
    return;
  }
  if (source >= 0) Claim(source, sourceFolder, sourceTargets);
  if (output >= 0) Claim(output, outputFolder, outputTargets);
}

}  // namespace koru::make_step
