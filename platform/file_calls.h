// The system calls by which the engine changes the files it keeps (creating,
// writing, syncing, renaming, exchanging, linking and removing them), made in
// one place so that a test can make the n-th of them fail, or stop the work
// there as a kill would, and see what every such moment leaves on disk.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"

namespace koru::platform {

// A new file that no name held before, write-only, never reached through a
// link: the descriptor, or -1 with errno set (EEXIST when the name is taken).
int CreateNewFile(const char* path, unsigned mode);
// Writes all `size` bytes; false with errno set.
bool WriteWhole(int fd, const void* data, std::size_t size);
// The same at `offset` of the file, leaving the descriptor's position alone.
bool WriteWholeAt(int fd, const void* data, std::size_t size, uint64_t offset);
int SyncFile(int fd);
int CloseFile(int fd);
// Syncs a folder, so that the names changed in it reach the disk.
int SyncFolder(const char* folder);
int RenameFile(const char* from, const char* to);
// Both names change places in one step. -1 with errno set; EINVAL, ENOSYS or
// EOPNOTSUPP mean the file system cannot do it (see ExchangeUnsupported).
int ExchangeFiles(const char* a, const char* b);
bool ExchangeUnsupported(int error);
// A second name for an existing file (a link itself is linked, not followed).
int LinkFile(const char* existing, const char* name);
int RemoveFile(const char* path);

// Test seam. Every call above counts in `calls` from when the seam was last
// set; the call numbered `faultAt` (from 1) fails with EIO (and every later
// one too while `faultsGoOn`, as on a disk gone bad), or, for a crash,
// throws FileCallCrash before it is made, after closing every descriptor
// CreateNewFile gave out and nobody closed, as the end of the process would,
// or, for a kill, ends the process there with SIGKILL (in a test's child).
// The calls also count by their kind (each write of WriteWhole on its own),
// and there, when `owns` is set, only those on a file it accepts (asked with
// the call's kind and each name the call is given, or the name of the file a
// descriptor was made for; a folder's sync counts with the call before it,
// whose change it makes durable): a test sees what the operation it tries did
// to its own files, whatever other writes go on beside it. While `recording`,
// every call is kept in order with the names it was given (the file a
// descriptor was made for, the folder of a sync), so that a test can require
// each call by the file it is made on and by its place among the others.
enum class FileFault { Fail, Crash, Kill };
enum class FileCall { Create, Write, Sync, Close, SyncFolder, Rename, Exchange, Link, Remove, Kinds };
struct MadeCall {
  FileCall kind;
  std::string path;   // "" when the call names no file the seam knows
  std::string other;  // the second name of a rename, an exchange or a link
};
struct FileCallSeam {
  int64_t calls = 0;
  int64_t faultAt = 0;  // 0: no fault
  FileFault fault = FileFault::Fail;
  bool exchangeMissing = false;  // ExchangeFiles answers EINVAL, as on a file system without it
  bool linksMissing = false;     // LinkFile answers EPERM, as on a file system without hard links
  std::array<int64_t, static_cast<std::size_t>(FileCall::Kinds)> byKind{};
  std::function<bool(FileCall kind, std::string_view path)> owns{};
  bool faultsGoOn = false;
  bool lastOwned = false;  // whether the call before counted
  bool recording = false;
  std::vector<MadeCall> record{};

  int64_t Made(FileCall kind) const { return byKind[static_cast<std::size_t>(kind)]; }
};
inline FileCallSeam gFileCalls;
struct FileCallCrash {};
// "Create", "Write", ... as the kinds are named above.
const char* FileCallName(FileCall kind);

KORU_FRESH_STATE(FileCalls, gFileCalls);

}  // namespace koru::platform
