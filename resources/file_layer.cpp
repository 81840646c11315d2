/*
 * Maps Shift-JIS paths under the data folder to kit archive entries or loose files on disk and
 * serves them through integer stream handles and find handles. A path lies in an archive when one
 * of its folders has an archive file of that name beside it; otherwise each component is matched
 * on disk without regard to ASCII case. One process-wide Layer holds the archives, streams and
 * finds, changed only under its mutex; each stream and each find holds a reference on its archive,
 * and archives with no references are closed only when the table is full, at shutdown or at reset.
 * Stream reads, seeks and tells find their stream without taking the lock.
 */
#include "resources/file_layer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <unordered_map>

#include "platform/kit_file.h"
#include "platform/kit_log.h"
#include "platform/regular_file.h"
#include "platform/sjis.h"
#include "resources/kit_archive.h"

namespace koru::resources {
namespace {

// "同時に開けるファイルの数が限界を超えました\n"
constexpr char kTooManyStreams[] =
    "\x93\xAF\x8E\x9E\x82\xC9\x8A\x4A\x82\xAF\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x90\x94\x82\xAA"
    "\x8C\xC0\x8A\x45\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB5\x82\xBD\n";

// `references` counts open streams and finds; at 0 the archive stays open until
// CloseUnusedArchives or ResetFileLayer closes it.
struct OpenArchive {
  std::unique_ptr<ArchiveContext> context;
  std::string path;  // absolute disk path
  int references = 0;
};

// Either `fd` or the archive fields are in use, as `inArchive` says; `size` and `position` are in
// bytes of the file or the entry's data.
struct Stream {
  bool inArchive = false;
  int fd = -1;  // a loose file's own descriptor
  int archive = -1;
  const ArchiveContext* context = nullptr;
  KitFileEntry entry;
  bool unpacked = false;  // a compressed entry, served from `data`
  std::vector<uint8_t> data;
  uint64_t size = 0;
  uint64_t position = 0;
  bool atEnd = false;
};

// Every match is gathered when the find opens; FindNextInPath hands them out in turn through
// `next`.
struct FindState {
  int archive = -1;  // held until the find is closed
  std::vector<FindResult> matches;
  std::size_t next = 0;
};

// Caches the folder that led to an archive so that later paths through that folder skip the disk
// search; bound to the current directory it was found under.
struct LastArchive {
  bool valid = false;
  std::string cwd;
  std::vector<std::string> upperFolders;  // the archive's folder path, upper-case
  std::string diskPath;
  int index = -1;
};

// The stream table, in blocks made as its indices come into use: a run that
// opens a few files at a time touches one block, not a table for every stream
// the layer allows. Blocks stay for the whole run (as the layer does), so a
// stream found by any thread stays where it was found until it is closed.
class StreamTable {
 public:
  static constexpr int kBlockSize = 256;

  // Any thread; null for an index no stream holds.
  Stream* Get(int index) const {
    // Acquire pairs with the release in Slot, so a block seen here is fully built.
    const Block* block = blocks_[static_cast<std::size_t>(index / kBlockSize)].load(std::memory_order_acquire);
    return block ? (*block)[static_cast<std::size_t>(index % kBlockSize)].get() : nullptr;
  }
  // Under the layer's lock: the slot at `index`, its block made if need be.
  std::unique_ptr<Stream>& Slot(int index) {
    // Blocks are made under the lock but read without it, so the pointer is published only after
    // the block is built.
    std::atomic<Block*>& at = blocks_[static_cast<std::size_t>(index / kBlockSize)];
    Block* block = at.load(std::memory_order_relaxed);
    if (!block) {
      block = new Block();
      at.store(block, std::memory_order_release);
    }
    return (*block)[static_cast<std::size_t>(index % kBlockSize)];
  }

 private:
  using Block = std::array<std::unique_ptr<Stream>, kBlockSize>;
  static_assert(kMaxFileStreams % kBlockSize == 0);
  // One pointer per block of 256 streams, null until that block is first used; blocks are never
  // freed.
  std::array<std::atomic<Block*>, kMaxFileStreams / kBlockSize> blocks_{};
};

struct Layer {
  std::mutex lock;
  // Grown as archives open (at most kMaxOpenArchives); a slot is free while it has no context.
  std::vector<OpenArchive> archives;
  // Absolute disk path to archive slot, so each archive file is open at most once and shared.
  std::unordered_map<std::string, int> archiveByPath;
  int archiveCount = 0;
  StreamTable streams;
  // A new stream takes the lowest free index: one given back below
  // `firstUnusedStream` if any, else that one (every index from it on is free).
  std::priority_queue<int, std::vector<int>, std::greater<int>> freedStreams;
  int firstUnusedStream = 0;
  int streamCount = 0;
  // Keyed by find handle; handles count up from 1 and are not reused.
  std::map<int, FindState> finds;
  int nextFind = 1;
  LastArchive last;
};

void CloseUnusedArchives(Layer& l);

int ArchiveSlots(const Layer& l) { return static_cast<int>(l.archives.size()); }

// Made on first use and never destroyed.
Layer& TheLayer() {
  static Layer* layer = [] {
    return new Layer;  // lives for the whole run: loader threads may still use it at exit
  }();
  return *layer;
}

// Trims to the first NUL; an empty string when getcwd fails.
std::string CurrentDirectory() {
  std::string buf(PATH_MAX, '\0');
  if (!::getcwd(buf.data(), buf.size())) return {};
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  return buf;
}

// The kit's extension is used unless it is empty or 64 bytes or longer.
std::string ArchiveExtension() {
  const std::string& ext = platform::KitArchiveExtension();
  if (ext.empty() || ext.size() >= 64) return std::string(platform::kDefaultArchiveExtension);
  return ext;
}

// Only ASCII letters fold; all other bytes, double-byte characters included, must be equal.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The on-disk name in `folder` (a UTF-8 path, "" for the data folder) that
// matches `name` without regard to ASCII case; the exact name wins, then the
// first in byte order.
std::optional<std::string> MatchInFolder(const std::string& folder, const std::string& name) {
  const std::string dir = folder.empty() ? std::string(".") : folder;
  struct stat st {};
  // The exact name is tried first, so the folder is read only when it fails.
  if (::lstat((dir + "/" + name).c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view candidate(e->d_name);
    // Among names that differ only in ASCII case, the smallest in byte order wins, so the choice
    // does not depend on readdir's order.
    if (SameNameNoCase(candidate, name) && (!best || candidate < *best)) best = std::string(candidate);
  }
  ::closedir(d);
  return best;
}

// The on-disk path of the first `count` components (the last one possibly
// with a suffix, e.g. ".KRU"), or nullopt when one is missing.
std::optional<std::string> ResolveComponents(const std::vector<std::string>& parts, std::size_t count,
                                             std::string_view lastSuffix = {}) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) {
    // The suffix is added before conversion, so it is matched as part of the last component.
    std::string sjis = parts[i];
    if (i + 1 == count) sjis += lastSuffix;
    // A component that does not convert to UTF-8 is matched with its raw bytes.
    std::optional<std::string> utf8 = platform::SjisToUtf8(sjis);
    const std::optional<std::string> found = MatchInFolder(path, utf8 ? *utf8 : sjis);
    if (!found) return std::nullopt;
    path += (path.empty() ? "" : "/") + *found;
  }
  return path;
}

// Joins from `from` on with backslashes, the separator of paths inside an archive.
std::string JoinSjis(const std::vector<std::string>& parts, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) out += (i > from ? "\\" : "") + parts[i];
  return out;
}

// `hint` is a slot to try before the map; it counts only when that slot still holds the same path.
// A found archive gains a reference; a new one starts with one.
int OpenArchiveByPath(Layer& l, const std::string& path, int hint) {
  int index = -1;
  if (hint >= 0 && hint < ArchiveSlots(l) && l.archives[hint].context && l.archives[hint].path == path) {
    index = hint;
  } else if (auto it = l.archiveByPath.find(path); it != l.archiveByPath.end()) {
    index = it->second;
  }
  if (index >= 0) {
    ++l.archives[index].references;
    return index;
  }
  // When the table is full, archives with no references are closed first to make room.
  if (l.archiveCount >= kMaxOpenArchives) CloseUnusedArchives(l);
  if (l.archiveCount >= kMaxOpenArchives) return -1;
  std::optional<ArchiveContext> context = OpenArchiveFile(path);
  if (!context) return -1;
  // The lowest free slot, or a new one.
  for (int i = 0; i < kMaxOpenArchives; ++i) {
    // Slots are added one at a time, so the vector only grows as far as the highest slot ever
    // used.
    if (i == ArchiveSlots(l)) l.archives.emplace_back();
    OpenArchive& a = l.archives[static_cast<std::size_t>(i)];
    if (a.context) continue;
    a.context = std::make_unique<ArchiveContext>(std::move(*context));
    a.path = path;
    a.references = 1;
    l.archiveByPath[path] = i;
    ++l.archiveCount;
    return i;
  }
  return -1;
}

// Only counts down; index -1, from a find with no archive, is ignored.
void ReleaseArchive(Layer& l, int index) {
  if (index >= 0 && index < ArchiveSlots(l) && l.archives[index].context) --l.archives[index].references;
}

void CloseArchiveAt(Layer& l, int index) {
  OpenArchive& a = l.archives[index];
  CloseArchiveFile(*a.context);
  a.context.reset();
  l.archiveByPath.erase(a.path);
  a.path.clear();
  a.references = 0;
  --l.archiveCount;
  // The cache would otherwise point at a slot that a different archive may take next.
  if (l.last.index == index) l.last = LastArchive{};
}

void CloseUnusedArchives(Layer& l) {
  for (int i = 0; i < ArchiveSlots(l); ++i) {
    if (l.archives[i].context && l.archives[i].references < 1) CloseArchiveAt(l, i);
  }
}

// `archive` holds a reference taken for the caller.
struct Resolution {
  int archive = -1;
  std::string inside;  // Shift-JIS path inside the archive
};

// Finds the archive a path lies in: the last archive again when the path runs
// through its folder, else the first folder of the path, from the top, that
// has an archive of that name beside it. Takes a reference on the archive.
std::optional<Resolution> ResolveArchivePath(Layer& l, const std::vector<std::string>& parts) {
  // A path needs at least one folder and a name to lie inside an archive.
  if (parts.size() < 2) return std::nullopt;
  const std::string cwd = CurrentDirectory();
  std::vector<std::string> upper;
  for (const std::string& p : parts) upper.push_back(platform::SjisToUpper(p));
  LastArchive& last = l.last;
  // The cache is used only while the directory is the same and the path is longer than and starts
  // with the cached folders, compared upper-cased.
  if (last.valid && last.cwd == cwd && parts.size() > last.upperFolders.size() &&
      std::equal(last.upperFolders.begin(), last.upperFolders.end(), upper.begin())) {
    const int index = OpenArchiveByPath(l, last.diskPath, last.index);
    if (index >= 0) return Resolution{index, JoinSjis(parts, last.upperFolders.size())};
  }
  // Folders are tried from the top: for BG\SUB\A.BMP, an archive file for BG is looked for first
  // (its entry SUB\A.BMP), then one for BG\SUB (its entry A.BMP).
  const std::string extension = "." + ArchiveExtension();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::optional<std::string> disk = ResolveComponents(parts, i + 1, extension);
    if (!disk) continue;
    struct stat st {};
    // Only a regular file counts as an archive; a folder of the same name is passed over.
    if (::stat(disk->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::string full = cwd + "/" + *disk;
    const int index = OpenArchiveByPath(l, full, -1);
    if (index < 0) continue;
    last.valid = true;
    last.cwd = cwd;
    last.upperFolders.assign(upper.begin(), upper.begin() + static_cast<std::ptrdiff_t>(i + 1));
    last.diskPath = full;
    last.index = index;
    return Resolution{index, JoinSjis(parts, i + 1)};
  }
  return std::nullopt;
}

int OpenLooseFile(const std::vector<std::string>& parts, uint64_t* size) {
  if (parts.empty()) return -1;
  const std::optional<std::string> disk = ResolveComponents(parts, parts.size());
  if (!disk) return -1;
  const int fd = platform::OpenRegularFile(*disk);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  *size = static_cast<uint64_t>(st.st_size);
  return fd;
}

Stream* StreamOf(FileStreamHandle handle) {
  // A handle is a stream index with kFileStreamHandleBits set; anything without those bits or past
  // the table is refused.
  if ((handle & kFileStreamHandleBits) != kFileStreamHandleBits) return nullptr;
  const uint32_t index = handle & ~kFileStreamHandleBits;
  if (index >= static_cast<uint32_t>(kMaxFileStreams)) return nullptr;
  return TheLayer().streams.Get(static_cast<int>(index));
}

// Broken into local time; a time that localtime_r cannot convert gives the default FindDateTime.
FindDateTime FromUnix(int64_t seconds, int millisecond) {
  FindDateTime t;
  const time_t s = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!::localtime_r(&s, &tm)) return t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  t.millisecond = millisecond;
  return t;
}

// File times count 100-nanosecond ticks from 1601; seconds are shifted to the Unix epoch, and the
// remainder in milliseconds is ticks / 10000 mod 1000.
FindDateTime FromFileTime(uint64_t fileTime) {
  constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;
  const int64_t seconds = static_cast<int64_t>(fileTime / 10000000) - kUnixEpochInFileTimeSeconds;
  return FromUnix(seconds, static_cast<int>(fileTime / 10000 % 1000));
}

// Splits a pattern path at its last "\", "/" or ":" (character-aligned).
void SplitPattern(std::string_view path, std::string_view* folder, std::string_view* pattern) {
  std::size_t cut = std::string_view::npos;
  // Walks by character, so a 0x5C trail byte of a double-byte character is never taken for a
  // separator.
  for (std::size_t i = 0; i < path.size(); i += platform::SjisCharLength(path, i)) {
    if (platform::SjisCharLength(path, i) == 1 && (path[i] == '\\' || path[i] == '/' || path[i] == ':')) cut = i;
  }
  if (cut == std::string_view::npos) {
    *folder = {};
    *pattern = path;
  } else {
    *folder = path.substr(0, cut);
    *pattern = path.substr(cut + 1);
  }
}

// The pattern is upper-cased and matched against upper-cased entry names, so archive finds ignore
// case.
std::vector<FindResult> FindInArchive(const ArchiveContext& c, std::string_view inside) {
  std::vector<FindResult> out;
  std::string_view folder;
  std::string_view pattern;
  SplitPattern(inside, &folder, &pattern);
  const std::string upperPattern = platform::SjisToUpper(pattern);
  // A folder missing in the archive gives no matches.
  const std::optional<uint64_t> directory = FindArchiveDirectory(c, platform::SjisToUpper(folder));
  if (!directory) return out;
  std::vector<FindResult> candidates;
  for (const KitFileEntry& e : ListArchiveDirectory(c, *directory)) {
    FindResult r;
    r.name = ArchiveEntryName(c, e);
    r.isDirectory = IsKitDirectory(e);
    r.size = r.isDirectory ? 0 : e.dataSize;
    r.created = FromFileTime(e.creationTime);
    r.lastWrite = FromFileTime(e.lastWriteTime);
    candidates.push_back(std::move(r));
  }
  // "." is offered in every folder and ".." in all but the root (directory 0); both go through the
  // pattern like any entry.
  FindResult dot;
  dot.name = ".";
  dot.isDirectory = true;
  candidates.push_back(dot);
  if (*directory != 0) {
    dot.name = "..";
    candidates.push_back(dot);
  }
  for (FindResult& r : candidates) {
    if (MatchArchivePattern(platform::SjisToUpper(r.name), upperPattern)) out.push_back(std::move(r));
  }
  return out;
}

// Resolves the folder the same way files are resolved, then lists it; folders outside the data
// folder give nothing.
std::vector<FindResult> FindOnDisk(std::string_view path) {
  std::vector<FindResult> out;
  std::string_view folder;
  std::string_view pattern;
  SplitPattern(path, &folder, &pattern);
  const std::optional<std::vector<std::string>> parts = SplitDataPath(folder);
  if (!parts) return out;
  const std::optional<std::string> disk = ResolveComponents(*parts, parts->size());
  if (!disk) return out;
  const std::string dir = disk->empty() ? std::string(".") : *disk;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return out;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  // Sorted by UTF-8 bytes so the order does not depend on readdir's.
  std::sort(names.begin(), names.end());
  const std::string upperPattern = platform::SjisToUpper(pattern);
  for (const std::string& name : names) {
    std::optional<std::string> sjis = platform::Utf8ToSjis(name);
    FindResult r;
    r.name = sjis ? *sjis : name;
    if (!MatchArchivePattern(platform::SjisToUpper(r.name), upperPattern)) continue;
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) != 0) continue;
    r.isDirectory = S_ISDIR(st.st_mode);
    r.size = r.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    // Both times are taken from the modification time.
    r.created = FromUnix(st.st_mtim.tv_sec, static_cast<int>(st.st_mtim.tv_nsec / 1000000));
    r.lastWrite = r.created;
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

// Splits a data-folder path into its components, dropping "." and empty ones and applying "..":
// "A\\.\B" gives {"A", "B"}, while "A\..\..\B" is refused because the second ".." would leave the
// data folder.
std::optional<std::vector<std::string>> SplitDataPath(std::string_view path) {
  // A separator at the start, or a drive letter, names a place outside the data folder.
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return std::nullopt;
  if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::string current;
  auto finish = [&]() -> bool {
    if (current == "..") {
      if (parts.empty()) return false;
      parts.pop_back();
    } else if (!current.empty() && current != ".") {
      parts.push_back(current);
    }
    current.clear();
    return true;
  };
  // Character by character: 0x5C as the trail byte of a double-byte character is no separator.
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t n = platform::SjisCharLength(path, i);
    if (n == 1 && (path[i] == '\\' || path[i] == '/')) {
      if (!finish()) return std::nullopt;
    } else if (n == 1 && path[i] == '\0') {
      return std::nullopt;
    } else {
      current.append(path.substr(i, n));
    }
    i += n;
  }
  if (!finish()) return std::nullopt;
  return parts;
}

// The mode and async arguments are not used. Returns 0 for every failure.
FileStreamHandle OpenFileStream(std::string_view path, int /*mode*/, bool /*async*/) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  // The message is logged and the stream table keeps its limit.
  if (l.streamCount >= kMaxFileStreams) {
    platform::KitWriteLog(kTooManyStreams);
    return 0;
  }
  const std::optional<std::vector<std::string>> parts = SplitDataPath(path);
  if (!parts || parts->empty()) return 0;
  auto stream = std::make_unique<Stream>();
  if (std::optional<Resolution> r = ResolveArchivePath(l, *parts)) {
    const ArchiveContext& c = *l.archives[r->archive].context;
    std::optional<KitFileEntry> entry = FindArchiveFile(c, r->inside);
    // An entry that claims bytes past the archive's end is damaged, whatever
    // reads it: refused here, before anything is sized from it.
    bool ok = entry.has_value() && IsArchiveEntryInside(c, *entry);
    // Compressed entries are unpacked whole now, so reads only copy from memory.
    if (ok && IsKitCompressed(*entry)) {
      ok = ReadArchiveEntryData(c, *entry, &stream->data);
      stream->unpacked = true;
    }
    if (ok) {
      stream->inArchive = true;
      stream->archive = r->archive;
      stream->context = &c;
      stream->entry = *entry;
      stream->size = entry->dataSize;
    } else {
      // A path whose archive does not yield the entry gives the archive reference back and falls
      // through to a loose file of the same path on disk.
      ReleaseArchive(l, r->archive);
      stream = std::make_unique<Stream>();
    }
  }
  if (!stream->inArchive) {
    stream->fd = OpenLooseFile(*parts, &stream->size);
    if (stream->fd < 0) return 0;
  }
  // Takes the lowest freed index if any: with 0, 1 and 2 open and 1 closed, the next stream gets
  // 1.
  int index = l.firstUnusedStream;
  if (!l.freedStreams.empty()) {
    index = l.freedStreams.top();
    l.freedStreams.pop();
  } else {
    ++l.firstUnusedStream;
  }
  l.streams.Slot(index) = std::move(stream);
  ++l.streamCount;
  // The index is at most kMaxFileStreams - 1, which StreamOf checks when it strips the bits again.
  return static_cast<FileStreamHandle>(index) | kFileStreamHandleBits;
}

int CloseFileStream(FileStreamHandle handle) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  Stream* s = StreamOf(handle);
  if (!s) return -1;
  if (s->inArchive) {
    ReleaseArchive(l, s->archive);
  } else if (s->fd >= 0) {
    ::close(s->fd);
  }
  // The index freed is the one StreamOf found, so it goes back onto the heap for reuse.
  const int index = static_cast<int>(handle & ~kFileStreamHandleBits);
  l.streams.Slot(index).reset();
  l.freedStreams.push(index);
  --l.streamCount;
  return 0;
}

int64_t TellFileStream(FileStreamHandle handle) {
  const Stream* s = StreamOf(handle);
  return s ? static_cast<int64_t>(s->position) : -1;
}

// Origins 0, 1 and 2 count from the start, the current position and the end. The position is
// clamped to the data: with a size of 100, -10 from the end gives 90, then +50 from there gives
// 100.
int SeekFileStream(FileStreamHandle handle, int64_t offset, int origin) {
  Stream* s = StreamOf(handle);
  if (!s) return -1;
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<int64_t>(s->position); break;
    case 2: base = static_cast<int64_t>(s->size); break;
    default: return -1;
  }
  const int64_t size = static_cast<int64_t>(s->size);
  int64_t target;
  // On overflow the position goes to whichever end the offset points at.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : size;
  s->position = static_cast<uint64_t>(std::clamp<int64_t>(target, 0, size));
  s->atEnd = false;
  return 0;
}

// Returns whole elements read, while the position moves by every byte read: 10 bytes left with
// 4-byte elements and a count of 3 read 10 bytes and return 2.
int64_t ReadFileStream(void* buffer, std::size_t elementSize, std::size_t count, FileStreamHandle handle) {
  Stream* s = StreamOf(handle);
  if (!s) return -1;
  if (elementSize == 0 || count == 0) return 0;
  // The end flag is set only by a read that starts at or past the end, so a read that stops
  // exactly at the end leaves it clear until the next read.
  if (s->atEnd) return 0;
  if (s->position >= s->size) {
    s->atEnd = true;
    return 0;
  }
  std::size_t length;
  // An overflowing request asks for everything, then is cut to what remains.
  if (__builtin_mul_overflow(elementSize, count, &length)) length = SIZE_MAX;
  length = static_cast<std::size_t>(std::min<uint64_t>(length, s->size - s->position));
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t got;
  if (!s->inArchive) {
    got = 0;
    while (static_cast<std::size_t>(got) < length) {
      // pread leaves the descriptor's offset alone; an interrupted call is retried, and an error
      // or end of file stops the loop with what was read.
      const ssize_t n = ::pread(s->fd, out + got, length - static_cast<std::size_t>(got),
                                static_cast<off_t>(s->position + static_cast<uint64_t>(got)));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += n;
    }
  } else if (s->unpacked) {
    std::memcpy(out, s->data.data() + s->position, length);
    got = static_cast<int64_t>(length);
  } else {
    got = ReadStoredArchiveBytes(*s->context, s->entry, s->position, out, length);
    if (got < 0) return -1;
  }
  s->position += static_cast<uint64_t>(got);
  return got / static_cast<int64_t>(elementSize);
}

// -1 when the end flag is set, else 0, an unknown handle included.
int IsFileStreamAtEnd(FileStreamHandle handle) {
  const Stream* s = StreamOf(handle);
  return s && s->atEnd ? -1 : 0;
}

// Reads finish within their call, so a known handle is always idle.
int WaitFileStreamIdle(FileStreamHandle handle) { return StreamOf(handle) ? 1 : -1; }

// Changes the process's directory, which every later relative path and the archive cache's
// directory check depend on.
int SetStreamCurrentDirectory(std::string_view path) {
  const std::string utf8 = platform::SjisPathToUtf8(path);
  return ::chdir(utf8.c_str()) == 0 ? 0 : -1;
}

int GetStreamCurrentDirectory(std::string* path) {
  const std::string cwd = CurrentDirectory();
  std::optional<std::string> sjis = platform::Utf8ToSjis(cwd);
  *path = sjis ? *sjis : cwd;
  return 0;
}

int GetStreamCurrentDirectoryBounded(char* buffer, std::size_t size) {
  std::string path;
  GetStreamCurrentDirectory(&path);
  // The buffer must also hold the closing NUL; a null or short buffer gets nothing.
  if (!buffer || path.size() + 1 > size) return -1;
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return 0;
}

// Compares Shift-JIS character by character: "?" takes any one character and a run of "*" moves
// the name to the first occurrence of the character after the run. Callers pass both strings
// upper-cased. An empty pattern matches only an empty name.
bool MatchArchivePattern(std::string_view name, std::string_view pattern) {
  std::size_t n = 0;
  std::size_t p = 0;
  while (p < pattern.size()) {
    const std::size_t pl = platform::SjisCharLength(pattern, p);
    if (pl == 1 && pattern[p] == '*') {
      while (p < pattern.size() && pattern[p] == '*') ++p;
      if (p == pattern.size()) return true;
      const std::size_t nl = platform::SjisCharLength(pattern, p);
      const std::string_view next = pattern.substr(p, nl);
      // A run of "*" before "?" leaves the "?" to take the name's next character.
      if (next == "?") continue;  // any character is the first occurrence of "?"
      while (n < name.size() && name.substr(n, platform::SjisCharLength(name, n)) != next) {
        n += platform::SjisCharLength(name, n);
      }
      if (n == name.size()) return false;
      continue;
    }
    if (n >= name.size()) return false;
    const std::size_t nl = platform::SjisCharLength(name, n);
    if (!(pl == 1 && pattern[p] == '?') && name.substr(n, nl) != pattern.substr(p, pl)) return false;
    n += nl;
    p += pl;
  }
  // Every name character must be used up unless the pattern ended in "*".
  return n == name.size();
}

// Returns a find handle from 1 up and the first match, or -1 when nothing matches; an archive
// reference is held until CloseFindInPath.
int FindFirstInPath(std::string_view patternPath, FindResult* result) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  FindState state;
  const std::optional<std::vector<std::string>> parts = SplitDataPath(patternPath);
  if (!parts) return -1;
  if (std::optional<Resolution> r = ResolveArchivePath(l, *parts)) {
    state.archive = r->archive;
    state.matches = FindInArchive(*l.archives[r->archive].context, r->inside);
  } else {
    state.matches = FindOnDisk(patternPath);
  }
  // A find with no matches gives back its archive reference at once, since no handle will close
  // it.
  if (state.matches.empty()) {
    ReleaseArchive(l, state.archive);
    return -1;
  }
  *result = state.matches[0];
  state.next = 1;
  const int handle = l.nextFind++;
  l.finds[handle] = std::move(state);
  return handle;
}

// -1 for an unknown handle or once every match has been handed out.
int FindNextInPath(int findHandle, FindResult* result) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  auto it = l.finds.find(findHandle);
  if (it == l.finds.end() || it->second.next >= it->second.matches.size()) return -1;
  *result = it->second.matches[it->second.next++];
  return 0;
}

int CloseFindInPath(int findHandle) {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  auto it = l.finds.find(findHandle);
  if (it == l.finds.end()) return -1;
  ReleaseArchive(l, it->second.archive);
  l.finds.erase(it);
  return 0;
}

// The whole file through a stream; nullopt if it cannot be opened or a read comes up short.
std::optional<std::vector<uint8_t>> ReadWholeFile(std::string_view path) {
  const FileStreamHandle h = OpenFileStream(path);
  if (!h) return std::nullopt;
  std::vector<uint8_t> out;
  const Stream* s = StreamOf(h);
  // The size comes from the stream opened just above; an empty file gives an empty vector without
  // a read.
  out.resize(static_cast<std::size_t>(s->size));
  const int64_t got = out.empty() ? 0 : ReadFileStream(out.data(), 1, out.size(), h);
  CloseFileStream(h);
  if (got != static_cast<int64_t>(out.size())) return std::nullopt;
  return out;
}

// Kit loads then read through this layer, so they reach archive entries as well as loose files.
void UseFileLayerForKitLoads() { platform::KitSetFileReader(ReadWholeFile); }

// Regular files only, resolved without regard to ASCII case; never looks inside archives.
std::optional<std::string> ResolveDataPath(std::string_view path) {
  const std::optional<std::vector<std::string>> parts = SplitDataPath(path);
  if (!parts || parts->empty()) return std::nullopt;
  std::optional<std::string> disk = ResolveComponents(*parts, parts->size());
  struct stat st {};
  if (!disk || ::stat(disk->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return disk;
}

std::FILE* OpenDataFile(std::string_view path) {
  const std::optional<std::string> disk = ResolveDataPath(path);
  return disk ? platform::OpenRegularFileStream(*disk) : nullptr;
}

bool DataFileExists(std::string_view path) { return ResolveDataPath(path).has_value(); }

// Closes only archives that no stream or find still uses.
void ShutdownFileLayer() {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  CloseUnusedArchives(l);
  l.last = LastArchive{};
}

// Drops every stream, find and archive, whatever their references, so handles from before are no
// longer valid.
void ResetFileLayer() {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  // Every index ever handed out is below firstUnusedStream, so this reaches every open stream.
  for (int i = 0; i < l.firstUnusedStream; ++i) {
    std::unique_ptr<Stream>& stream = l.streams.Slot(i);
    if (!stream) continue;
    if (!stream->inArchive && stream->fd >= 0) ::close(stream->fd);
    stream.reset();
  }
  l.freedStreams = {};
  l.firstUnusedStream = 0;
  l.streamCount = 0;
  l.finds.clear();
  for (int i = 0; i < ArchiveSlots(l); ++i) {
    if (l.archives[i].context) CloseArchiveAt(l, i);
  }
  l.last = LastArchive{};
}

int OpenFileStreamCount() {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.streamCount;
}

int OpenArchiveCount() {
  Layer& l = TheLayer();
  std::lock_guard<std::mutex> guard(l.lock);
  return l.archiveCount;
}

}  // namespace koru::resources
