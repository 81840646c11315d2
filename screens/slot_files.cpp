#include "screens/slot_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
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

bool Rename(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool SwapStep(int step, const std::string& from, const std::string& to) {
  if (gSlotSwapFailStep == step) return false;
  return Rename(from, to);
}

// A new empty file in the save folder with a name no slot has, which a rename may replace.
std::string MakeSwapFile() {
  const std::string path = SaveFilePath(1);
  std::string name = path.substr(0, path.rfind('/') + 1) + "swap.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

// target -> temporary, source -> target, temporary -> source; each failed step
// puts back what the ones before it did.
bool SwapSlotFiles(const std::string& source, const std::string& target) {
  const std::string temp = MakeSwapFile();
  if (temp.empty()) return false;
  if (!SwapStep(1, target, temp)) {
    ::unlink(temp.c_str());
    return false;
  }
  if (!SwapStep(2, source, target)) {
    Rename(temp, target);
    return false;
  }
  if (!SwapStep(3, temp, source)) {
    if (Rename(target, source)) Rename(temp, target);
    return false;
  }
  return true;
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
  if (::unlink(path.c_str()) == 0) return true;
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
  if (::lstat(target.c_str(), &st) == 0) return SwapSlotFiles(source, target);
  return Rename(source, target);
}

}  // namespace koru::screens
