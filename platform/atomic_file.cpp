#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/file_calls.h"

namespace koru::platform {
namespace {

constexpr std::size_t kTargetNameCut = 200;
constexpr std::size_t kSuffixDigits = 16;
constexpr std::string_view kSuffixEnd = ".tmp";

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Names beside `path` for its temporaries: the target's name (cut so that the
// whole stays within a file name's 255 bytes) and a random suffix. `make`
// tries each until one is not taken (EEXIST): a temporary never takes over a
// real file, not even one whose name looks like a temporary.
template <typename Make>
int MakeTemporary(const std::string& path, std::string* temp, Make make) {
  static std::atomic<uint64_t> counter{0};
  const std::size_t slash = path.rfind('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string stem = path.substr(0, nameAt + std::min(path.size() - nameAt, kTargetNameCut));
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) random = 0;
    random ^= (static_cast<uint64_t>(::getpid()) << 32) ^ counter.fetch_add(1);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random));
    *temp = stem + suffix;
    const int result = make(temp->c_str());
    if (result >= 0 || errno != EEXIST) return result;
  }
  return -1;
}

// Created exclusively and never through a link: a planted name is skipped.
int CreateTemporary(const std::string& path, unsigned mode, std::string* temp, const TemporaryNaming& naming = {}) {
  return MakeTemporary(path, temp, [mode, &naming, temp](const char* name) {
    if (naming) naming(*temp);
    return CreateNewFile(name, mode);
  });
}

// Removes a temporary after a failure, keeping errno for the caller.
void Drop(const std::string& temp) {
  const int saved = errno;
  RemoveFile(temp.c_str());
  errno = saved;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

int OpenTemporaryBeside(const std::string& path, unsigned mode, std::string* temporary) {
  return CreateTemporary(path, mode, temporary);
}

bool CloseTemporary(int fd, const std::string& temporary, Durability durability) {
  const bool synced = durability == Durability::Unsynced || SyncFile(fd) == 0;
  if (CloseFile(fd) != 0 || !synced) {
    Drop(temporary);
    return false;
  }
  return true;
}

void DropTemporary(const std::string& temporary) { Drop(temporary); }

void StartWritingOut(int fd, uint64_t offset, std::size_t size) {
  // Only a hint: where the system does not take it, the final sync does the work.
  ::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(size), SYNC_FILE_RANGE_WRITE);
}

std::string WriteTemporaryBeside(const std::string& path, std::span<const std::string_view> pieces, unsigned mode,
                                 Durability durability, const TemporaryNaming& naming) {
  std::string temp;
  const int fd = CreateTemporary(path, mode, &temp, naming);
  if (fd < 0) return {};
  bool written = true;
  for (const std::string_view piece : pieces) written = written && WriteWhole(fd, piece.data(), piece.size());
  if (!written) {
    CloseFile(fd);
    Drop(temp);
    return {};
  }
  return CloseTemporary(fd, temp, durability) ? temp : std::string();
}

std::string WriteTemporaryBeside(const std::string& path, std::string_view data, unsigned mode, Durability durability,
                                 const TemporaryNaming& naming) {
  return WriteTemporaryBeside(path, std::span<const std::string_view>(&data, 1), mode, durability, naming);
}

bool CommitTemporary(const std::string& temporary, const std::string& path, Durability durability) {
  const bool sync = durability == Durability::Synced;
  if (!sync) RemoveFile(path.c_str());  // see Durability::Unsynced
  if (RenameFile(temporary.c_str(), path.c_str()) != 0) {
    Drop(temporary);
    return false;
  }
  // The rename itself reaches the disk with the folder's entry.
  if (sync) SyncFolder(FolderOf(path).c_str());
  return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces, unsigned mode,
                         Durability durability) {
  const std::string temp = WriteTemporaryBeside(path, pieces, mode, durability);
  if (temp.empty()) return false;
  if (gAtomicWriteFailBeforeRename) return false;
  return CommitTemporary(temp, path, durability);
}

bool WriteFileAtomically(const std::string& path, std::string_view data, unsigned mode, Durability durability) {
  return WriteFileAtomically(path, std::span<const std::string_view>(&data, 1), mode, durability);
}

std::string LinkTemporaryBeside(const std::string& path, const std::string& existing) {
  std::string temp;
  if (MakeTemporary(path, &temp, [&existing](const char* name) { return LinkFile(existing.c_str(), name); }) < 0) {
    return {};
  }
  return temp;
}

bool IsTemporaryName(std::string_view entry, std::string_view* target) {
  const std::size_t suffix = 1 + kSuffixDigits + kSuffixEnd.size();
  if (entry.size() <= suffix || !entry.ends_with(kSuffixEnd)) return false;
  const std::size_t dot = entry.size() - suffix;
  if (entry[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < dot + 1 + kSuffixDigits; ++i) {
    if (!IsHexDigit(entry[i])) return false;
  }
  if (dot > kTargetNameCut) return false;
  if (target) *target = entry.substr(0, dot);
  return true;
}

std::string_view TemporaryTarget(std::string_view fileName) { return fileName.substr(0, kTargetNameCut); }

int RemoveLeftoverTemporaries(const std::string& folder,
                              const std::function<bool(std::string_view target)>& ownTarget) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view target;
    if (!IsTemporaryName(entry->d_name, &target) || !ownTarget(target)) continue;
    // A link, folder or FIFO of that name is not one of ours; unlinking a name
    // never reaches through a link.
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace koru::platform
