#include "screens/slot_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/kit_soft_image.h"
#include "platform/regular_file.h"
#include "screens/save_files.h"

namespace koru::screens {
namespace {

bool ValidSlot(int slot) { return slot >= 1 && slot <= kMaxSaveSlot; }

// A read-only descriptor of slot n's file when it is a regular file, else -1.
int OpenSlot(int slot) {
  if (!ValidSlot(slot)) return -1;
  const int fd = ::open(SaveFilePath(slot).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads up to out.size() bytes at `offset`; answers how many were read.
std::size_t ReadAt(int fd, std::size_t offset, std::span<uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
  return platform::RenameFile(from.c_str(), to.c_str()) == 0;
}

// The names of the swap files of a move, "swap.<from>.<to>.<8 hex digits>":
// the file holds what slot `to` held before the move.
constexpr char kSwapPrefix[] = "swap.";

bool ParseSwapName(std::string_view name, int& from, int& to) {
  unsigned suffix = 0;
  int used = 0;
  const std::string text(name);
  if (std::sscanf(text.c_str(), "swap.%3d.%3d.%8x%n", &from, &to, &suffix, &used) != 3) return false;
  char canonical[64];
  std::snprintf(canonical, sizeof canonical, "swap.%d.%d.%08x", from, to, suffix);
  return static_cast<std::size_t>(used) == text.size() && text == canonical && ValidSlot(from) && ValidSlot(to) &&
         from != to;
}

// An earlier build's swap file, "swap." and six letters or digits, whose slots
// its name does not tell.
bool IsUnnamedSwap(std::string_view name) {
  if (name.size() != 11 || !name.starts_with(kSwapPrefix)) return false;
  return std::all_of(name.begin() + 5, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// A new empty swap file for a move from slot `from` to slot `to`.
std::string MakeSwapFile(int from, int to) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint32_t random = 0;
    if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
      random = static_cast<uint32_t>(::getpid()) * 2654435761u + static_cast<uint32_t>(attempt);
    }
    char name[64];
    std::snprintf(name, sizeof name, "swap.%d.%d.%08x", from, to, random);
    const std::string path = SaveFolderPath() + "/" + name;
    const int fd = platform::CreateNewFile(path.c_str(), 0600);
    if (fd >= 0) {
      platform::CloseFile(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

// target -> swap file, source -> target, swap file -> source; each failed
// step puts back what the ones before it did.
bool SwapThroughFile(int from, int to) {
  const std::string source = SaveFilePath(from);
  const std::string target = SaveFilePath(to);
  const std::string temp = MakeSwapFile(from, to);
  if (temp.empty()) return false;
  if (!Rename(target, temp)) {
    platform::RemoveFile(temp.c_str());
    return false;
  }
  if (!Rename(source, target)) {
    Rename(temp, target);
    return false;
  }
  if (!Rename(temp, source)) {
    if (Rename(target, source)) Rename(temp, target);
    return false;
  }
  return true;
}

// What a crash left of a move: the swap file holds slot `to`'s old file.
void RecoverSwap(const std::string& swap, int from, int to) {
  const std::string source = SaveFilePath(from);
  const std::string target = SaveFilePath(to);
  struct stat st {};
  if (::lstat(swap.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (!Exists(target)) {
    Rename(swap, target);  // cut short after its first step: undone
  } else if (!Exists(source)) {
    Rename(swap, source);  // cut short after its second step: finished
  } else if (st.st_size == 0) {
    platform::RemoveFile(swap.c_str());  // made, but nothing moved yet
  }
}

// A second name (or a copy) of the file at `from`, made as a temporary of `to`.
std::string CopyBeside(const std::string& to, const std::string& from) {
  std::string temp = platform::LinkTemporaryBeside(to, from);
  if (!temp.empty() || (errno != EPERM && errno != EOPNOTSUPP)) return temp;
  // A file system without links: a copy, which a slot file's size bounds.
  std::vector<uint8_t> bytes;
  if (platform::ReadRegularFile(from, &bytes, static_cast<std::size_t>(platform::kPictureByteBudget) + 1, false) !=
          platform::FileRead::Read ||
      bytes.size() > static_cast<std::size_t>(platform::kPictureByteBudget)) {
    return {};
  }
  return platform::WriteTemporaryBeside(to, std::string_view(reinterpret_cast<const char*>(bytes.data()),
                                                             bytes.size()));
}

// `to` becomes what `from` holds, in one rename; `from` stays.
bool CloneOnto(const std::string& from, const std::string& to) {
  const std::string temp = CopyBeside(to, from);
  if (temp.empty()) return false;
  if (Rename(temp, to)) return true;
  platform::RemoveFile(temp.c_str());
  return false;
}

}  // namespace

bool SlotFilePresent(int slot) {
  if (!ValidSlot(slot)) return false;
  struct stat st {};
  return ::lstat(SaveFilePath(slot).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadSlotHeader(int slot, std::string& header) {
  const int fd = OpenSlot(slot);
  if (fd < 0) return false;
  uint8_t bytes[kSlotHeaderBytes];
  const std::size_t got = ReadAt(fd, 0, bytes);
  ::close(fd);
  // Bytes 0-1 are the backlog page count; the text stops at its NUL or where the read stopped.
  const uint8_t* begin = bytes + std::min<std::size_t>(got, 2);
  const uint8_t* end = std::find(begin, static_cast<const uint8_t*>(bytes + got), uint8_t{0});
  header.assign(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  return true;
}

bool ReadSlotBytes(int slot, std::size_t offset, std::span<uint8_t> out) {
  const int fd = OpenSlot(slot);
  if (fd < 0) return false;
  const bool whole = ReadAt(fd, offset, out) == out.size();
  ::close(fd);
  return whole;
}

bool DeleteSlotFile(int slot) {
  if (!ValidSlot(slot) || gSlotDeleteFails) return false;
  const std::string path = SaveFilePath(slot);
  if (platform::RemoveFile(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool CopySlotFile(int from, int to, std::size_t limit) {
  if (!ValidSlot(to) || from == to) return false;
  const int fd = OpenSlot(from);
  if (fd < 0) return false;
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0 && st.st_size >= 0 && static_cast<uint64_t>(st.st_size) <= limit;
  std::vector<uint8_t> bytes(sized ? static_cast<std::size_t>(st.st_size) : 0);
  const bool read = sized && ReadAt(fd, 0, bytes) == bytes.size();
  ::close(fd);
  if (!read) return false;
  return platform::WriteFileAtomically(
      SaveFilePath(to), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool MoveSlotFile(int from, int to) {
  if (!ValidSlot(from) || !ValidSlot(to) || from == to || !SlotFilePresent(from)) return false;
  const std::string source = SaveFilePath(from);
  const std::string target = SaveFilePath(to);
  struct stat st {};
  bool moved = false;
  if (::lstat(target.c_str(), &st) != 0) {
    moved = Rename(source, target);
  } else if (!S_ISDIR(st.st_mode)) {
    // One step where the file system can: no moment shows either slot empty.
    moved = platform::ExchangeFiles(source.c_str(), target.c_str()) == 0 ||
            (platform::ExchangeUnsupported(errno) && SwapThroughFile(from, to));
  }
  if (moved) platform::SyncFolder(SaveFolderPath().c_str());
  return moved;
}

bool RotateSlotFiles(int first, int last, const std::string& fresh) {
  if (!ValidSlot(first) || !ValidSlot(last) || last < first) {
    platform::RemoveFile(fresh.c_str());
    return false;
  }
  const std::string lastPath = SaveFilePath(last);
  // The file that leaves the set is kept under a second name until the new
  // save is in place, so that a failure can put it back.
  std::string oldest;
  if (Exists(lastPath)) {
    oldest = CopyBeside(lastPath, lastPath);
    if (oldest.empty()) {
      platform::RemoveFile(fresh.c_str());
      return false;
    }
  }
  // Slots `moved` to `last` hold their new saves; each slot is first copied
  // into the one above it, so the page never has a gap.
  int moved = last + 1;
  while (moved > first + 1 && CloneOnto(SaveFilePath(moved - 2), SaveFilePath(moved - 1))) --moved;
  if (moved == first + 1 && Rename(fresh, SaveFilePath(first))) {
    if (!oldest.empty()) platform::RemoveFile(oldest.c_str());
    platform::SyncFolder(SaveFolderPath().c_str());
    return true;
  }
  // Undone from the bottom: slot k + 1 holds what slot k held.
  for (int slot = moved; slot < last; ++slot) CloneOnto(SaveFilePath(slot + 1), SaveFilePath(slot));
  if (moved <= last) {
    if (oldest.empty()) {
      platform::RemoveFile(lastPath.c_str());
    } else if (Rename(oldest, lastPath)) {
      oldest.clear();
    }
  }
  if (!oldest.empty()) platform::RemoveFile(oldest.c_str());
  platform::RemoveFile(fresh.c_str());
  return false;
}

void RecoverSaveFolder() {
  const std::string folder = SaveFolderPath();
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    int from = 0, to = 0;
    if (ParseSwapName(name, from, to)) {
      RecoverSwap(path, from, to);
    } else if (IsUnnamedSwap(name)) {
      // Only an empty one is known to hold no save.
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) platform::RemoveFile(path.c_str());
    }
  }
  platform::RemoveLeftoverTemporaries(folder);
}

}  // namespace koru::screens
