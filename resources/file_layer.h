// The archive-first file layer: every file the kit's loaders read (pictures,
// sounds, movies, fonts) is opened here. A path whose folder names a
// kit-format archive ("kr_pg\A.png" with kr_pg.kru beside the folder) is read
// from inside that archive; any other path, or one the archive lacks, from the
// disk as a loose file.
//
// Paths are Shift-JIS and relative to the data folder (the process's current
// directory), with "\" or "/" between folders. On disk every name is matched
// without regard to the case of ASCII letters, so "KR_CV.KRU" finds kr_cv.kru
// and "kr_cv\A01.ogg" finds kr_cv/a01.ogg. Archive candidates are looked for
// only inside the data folder, and a path that is absolute or climbs above the
// data folder opens nothing: script and save names cannot reach other files.
//
// Opening and closing streams (and finds) hold the layer's one lock, so the
// kit's loaders may open files from any thread; reads, seeks and tells take
// no lock (a stream is used by one thread at a time). Every open archive keeps
// one descriptor that all its streams share through positioned reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace koru::resources {

inline constexpr int kMaxFileStreams = 32768;
inline constexpr int kMaxOpenArchives = 4096;
inline constexpr uint32_t kFileStreamHandleBits = 0xF0000000u;
// platform::kDefaultArchiveExtension stands when none (or one of 64
// characters or more) is set.

// Stream handle: the stream-table index | kFileStreamHandleBits; 0 is none.
using FileStreamHandle = uint32_t;

// Opens `path` for reading. `mode` is the kit's open mode for loose files (the
// layer only reads); `async` asks for the unpacking of a compressed entry to
// finish on the next operation (the layer finishes it at once). 0 on failure:
// no such file, or 32768 streams already open (logged).
FileStreamHandle OpenFileStream(std::string_view path, int mode = 0, bool async = false);
// 0, or -1 for a handle that holds no stream.
int CloseFileStream(FileStreamHandle handle);
int64_t TellFileStream(FileStreamHandle handle);
// origin 0 start, 1 current, 2 end; the position is clamped to 0 ... size and
// the end flag cleared. 0, or -1 for a bad handle or origin.
int SeekFileStream(FileStreamHandle handle, int64_t offset, int origin);
// Elements read (bytes delivered / elementSize), or -1 for a bad handle. A read
// at the end delivers 0 and sets the end flag.
int64_t ReadFileStream(void* buffer, std::size_t elementSize, std::size_t count, FileStreamHandle handle);
// -1 once a read was attempted at the end, else 0 (also for a bad handle).
int IsFileStreamAtEnd(FileStreamHandle handle);
// 1 when no asynchronous read is pending (always, here), -1 for a bad handle.
int WaitFileStreamIdle(FileStreamHandle handle);

// The process's current directory (the data folder once start-up set it).
int SetStreamCurrentDirectory(std::string_view path);
int GetStreamCurrentDirectory(std::string* path);
// Writes at most `size` bytes including the NUL; -1 when it does not fit.
int GetStreamCurrentDirectoryBounded(char* buffer, std::size_t size);

struct FindDateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
struct FindResult {
  std::string name;  // Shift-JIS, as written
  bool isDirectory = false;
  uint64_t size = 0;
  FindDateTime created;
  FindDateTime lastWrite;
};
// Finds the names in a folder that match a pattern of "*" and "?" (the path's
// last component), inside an archive when the folder lies in one. Answers a
// find handle and the first match, or -1.
int FindFirstInPath(std::string_view patternPath, FindResult* result);
// 0 and the next match, or -1 when there is none.
int FindNextInPath(int findHandle, FindResult* result);
int CloseFindInPath(int findHandle);
// "?" matches one character; a run of "*" matches up to the first occurrence
// in the name of the pattern character after it (at the end, the rest of the
// name); any other character must be equal. True when both end together.
bool MatchArchivePattern(std::string_view name, std::string_view pattern);

// Reads a whole file through the layer; nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view path);

// Hands ReadWholeFile to the kit's loaders, so pictures, sounds and movies are
// found in the archives first (done before the kit starts).
void UseFileLayerForKitLoads();

// Loose files of the data folder, with the same name matching and confinement
// (the engine's own archives are read this way): the on-disk path (UTF-8,
// relative to the data folder) of an existing file, or nullopt.
std::optional<std::string> ResolveDataPath(std::string_view path);
// Opens the file for reading ("rb"); null when it cannot be found or opened.
std::FILE* OpenDataFile(std::string_view path);
bool DataFileExists(std::string_view path);
// The components of a data-folder path with empty and "." components dropped
// and ".." applied; nullopt for an absolute path or one that leaves the folder.
std::optional<std::vector<std::string>> SplitDataPath(std::string_view path);

// The layer's end routine: closes the archives no stream uses and forgets the
// last-archive cache.
void ShutdownFileLayer();
// Closes every stream, find and archive: the layer as a fresh process finds it.
void ResetFileLayer();
int OpenFileStreamCount();
int OpenArchiveCount();

}  // namespace koru::resources
