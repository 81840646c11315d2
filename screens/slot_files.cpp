#include "screens/slot_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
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
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "state/config_record.h"

namespace koru::screens {
namespace {

bool ValidSlot(int slot) { return slot >= 1 && slot <= kMaxSaveSlot; }

std::string SlotReadPath(int slot);

// A read-only descriptor of slot n's file when it is a regular file, else -1.
int OpenSlot(int slot) {
  if (!ValidSlot(slot)) return -1;
  const int fd = ::open(SlotReadPath(slot).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

bool IsRegular(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string InSaveFolder(std::string_view name) { return SaveFolderPath() + "/" + std::string(name); }

// Slot n (0 for the global data) when `name` is that slot's file name, else -1.
int SlotOfFileName(std::string_view name) {
  if (name.size() < 10 || !name.starts_with("save") || !name.ends_with(".sav")) return -1;
  const std::string_view digits = name.substr(4, name.size() - 8);
  int slot = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
  if (error != std::errc() || end != digits.data() + digits.size() || slot < 0 || slot > kMaxSaveSlot) return -1;
  return SaveFileName(slot) == name ? slot : -1;
}

// What a look at a file found; Unknown when it could not be read (a disk
// error), which is not taken for No.
enum class Verdict { Yes, No, Unknown };

// Both looks at once: No when either says no, else Unknown when either could not tell.
Verdict Both(Verdict a, Verdict b) {
  if (a == Verdict::No || b == Verdict::No) return Verdict::No;
  return a == Verdict::Unknown || b == Verdict::Unknown ? Verdict::Unknown : Verdict::Yes;
}

// Whether the file at `path`, a regular file not reached through a link, reads
// as a slot file of this game.
Verdict SaveVerdict(const std::string& path) {
  const int w = state::gConfig.thumbnailWidth;
  const int h = state::gConfig.thumbnailHeight;
  if (!ThumbnailFitsBudget(w, h)) return Verdict::No;
  std::vector<uint8_t> bytes;
  SlotSave save;
  if (platform::ReadRegularFile(path, &bytes, SlotFileSize(w, h) + 1, false) != platform::FileRead::Read) {
    return Verdict::Unknown;
  }
  return DecodeSlotSave(bytes, w, h, save, false) ? Verdict::Yes : Verdict::No;
}

bool ReadsAsSave(const std::string& path) { return SaveVerdict(path) == Verdict::Yes; }

// Whether two regular files, neither reached through a link, hold the same bytes.
Verdict SameBytes(const std::string& a, const std::string& b) {
  constexpr std::size_t kChunk = 1 << 16;
  const int first = platform::OpenRegularFile(a, false);
  const int second = platform::OpenRegularFile(b, false);
  struct stat sa {}, sb {};
  Verdict same = first >= 0 && second >= 0 && ::fstat(first, &sa) == 0 && ::fstat(second, &sb) == 0
                     ? (sa.st_size == sb.st_size ? Verdict::Yes : Verdict::No)
                     : Verdict::Unknown;
  std::vector<uint8_t> one(kChunk), other(kChunk);
  const auto size = static_cast<std::size_t>(same == Verdict::Yes ? sa.st_size : 0);
  for (std::size_t at = 0; same == Verdict::Yes && at < size; at += kChunk) {
    const std::size_t n = std::min(kChunk, size - at);
    if (ReadAt(first, at, std::span<uint8_t>(one.data(), n)) != n ||
        ReadAt(second, at, std::span<uint8_t>(other.data(), n)) != n) {
      same = Verdict::Unknown;
    } else if (!std::equal(one.begin(), one.begin() + static_cast<std::ptrdiff_t>(n), other.begin())) {
      same = Verdict::No;
    }
  }
  if (first >= 0) ::close(first);
  if (second >= 0) ::close(second);
  return same;
}

// The journal of a rotation: the names of the temporaries that are to take
// their slots, one a line, the slots ascending. Older builds know no such
// file and leave it alone.
constexpr char kRotationJournal[] = "rotation.journal";
constexpr std::size_t kJournalLimit = 4096;

// The save folder's own files, whose temporaries the start may remove.
bool OwnSaveFolderFile(std::string_view name) { return SlotOfFileName(name) >= 0 || name == kRotationJournal; }

struct StagedFile {
  int slot;
  std::string name;
};

// A journal's lines, each a temporary of a slot's file, the slots ascending:
// false when it holds anything else (no journal this engine wrote).
bool ParseJournal(std::string_view text, std::vector<StagedFile>& staged) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view name = text.substr(0, end);
    std::string_view target;
    const int slot = platform::IsTemporaryName(name, &target) ? SlotOfFileName(target) : -1;
    if (slot < 1 || (!staged.empty() && slot <= staged.back().slot)) return false;
    staged.push_back({slot, std::string(name)});
    text.remove_prefix(end + 1);
  }
  return !staged.empty();
}

enum class Journal { None, Listed, Foreign, Unreadable };

// The journal's lines, when there is one this engine could have written.
Journal ReadJournal(std::vector<StagedFile>& staged) {
  const std::string journal = InSaveFolder(kRotationJournal);
  // Only a regular file there is a journal; the next one's write replaces
  // anything else but a folder, which the start puts aside.
  if (!IsRegular(journal)) return Journal::None;
  std::vector<uint8_t> bytes;
  const platform::FileRead read = platform::ReadRegularFile(journal, &bytes, kJournalLimit + 1, false);
  if (read == platform::FileRead::Absent) return Journal::None;
  if (read != platform::FileRead::Read) return Journal::Unreadable;
  if (bytes.size() > kJournalLimit ||
      !ParseJournal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), staged)) {
    return Journal::Foreign;
  }
  return Journal::Listed;
}

// What lies under a name, looked at without following a link.
enum class Under { Nothing, File, Other, Unknown };

Under WhatIsUnder(const std::string& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Under::Nothing : Under::Unknown;
  return S_ISREG(st.st_mode) ? Under::File : Under::Other;
}

// Whether a rotation passes over slot n: it holds something that is no save.
Verdict PassedOver(int slot) {
  struct stat st {};
  switch (WhatIsUnder(SaveFilePath(slot), st)) {
    case Under::Other: return Verdict::Yes;
    case Under::Unknown: return Verdict::Unknown;
    default: return Verdict::No;
  }
}

// Whether the regular file at `path` (`st`) is a second name of slot n's
// file, or, where the file system has no links, a copy of it.
Verdict SecondNameOfSlot(const std::string& path, const struct stat& st, int slot) {
  struct stat prior {};
  const std::string before = SaveFilePath(slot);
  const Under under = WhatIsUnder(before, prior);
  if (under != Under::File) return under == Under::Unknown ? Verdict::Unknown : Verdict::No;
  if (prior.st_dev == st.st_dev && prior.st_ino == st.st_ino) return Verdict::Yes;
  return st.st_nlink == 1 ? SameBytes(path, before) : Verdict::No;
}

// Whether slots `to` and `from` hold one file (or the same bytes, as a copy).
Verdict SameFileInSlots(int to, int from) {
  struct stat st {};
  const Under under = WhatIsUnder(SaveFilePath(to), st);
  if (under != Under::File) return under == Under::Unknown ? Verdict::Unknown : Verdict::No;
  return SecondNameOfSlot(SaveFilePath(to), st, from);
}

// Whether a rotation ends at slot n of a set ending at `last`: slot n was
// free, or it held the set's last save, which the rotation lets go.
Verdict RotationEndsAt(int slot, int last) {
  struct stat st {};
  const Under under = WhatIsUnder(SaveFilePath(slot), st);
  if (under == Under::Nothing) return Verdict::Yes;
  if (under != Under::File) return under == Under::Unknown ? Verdict::Unknown : Verdict::No;
  Verdict all = Verdict::Yes;
  for (int after = slot + 1; after <= last && all != Verdict::No; ++after) all = Both(all, PassedOver(after));
  return all;
}

// The rotation set the journal's slots lie in: the quick or the automatic
// save's, the only slots a rotation takes.
bool SetOfJournal(const std::vector<StagedFile>& staged, int& first, int& last) {
  for (const int page : {state::gConfig.quickSavePage, state::gConfig.autoSavePage}) {
    if (RotationSet(page, first, last) && staged.front().slot >= first && staged.back().slot <= last) return true;
  }
  return false;
}

// Yes when the journal describes a rotation this engine makes, in a state
// that placing its files passes through; No when it does not, Unknown when a
// file could not be looked at. Its slots are those of one rotation set that
// the rotation takes: from the set's first on, passing over only what holds
// no save, up to the first free slot or the set's last save. The files take
// their slots last slot first (an earlier build placed them first slot first,
// and a finish of its journal stopped by a rename that failed leaves both),
// so those still waiting are one run of them. A file waiting after one that
// waits too is a second name (or a copy) of the file of the slot before it,
// which that slot keeps until its own new file takes it; any other waiting
// file is the new save or, placed first slot first, the old file of the slot
// before it: a save of this game with no other name. And what a slot holds is
// carried on before a waiting file takes the slot: by the file after it
// waiting as its second name, or having taken the next slot already, or
// because the slot is the rotation's last. Anything else could overwrite a
// save that no other slot holds.
Verdict Believed(const std::vector<StagedFile>& staged) {
  int first = 0, last = 0;
  if (!SetOfJournal(staged, first, last)) return Verdict::No;
  Verdict all = Verdict::Yes;
  std::size_t listed = 0;
  for (int slot = first; slot <= last && listed < staged.size(); ++slot) {
    if (staged[listed].slot == slot) {
      ++listed;
    } else {
      all = Both(all, PassedOver(slot));
    }
  }
  const std::size_t n = staged.size();
  std::vector<struct stat> st(n);
  std::vector<bool> waits(n);
  std::size_t runs = 0;  // of files waiting
  for (std::size_t i = 0; i < n; ++i) {
    const Under under = WhatIsUnder(InSaveFolder(staged[i].name), st[i]);
    if (under == Under::Other) return Verdict::No;  // a link, a folder: nothing a rotation makes
    if (under == Under::Unknown) return Both(all, Verdict::Unknown);
    waits[i] = under == Under::File;
    if (waits[i] && (i == 0 || !waits[i - 1])) ++runs;
  }
  if (runs > 1) return Verdict::No;
  for (std::size_t i = 0; i < n && all != Verdict::No; ++i) {
    if (!waits[i]) continue;
    const std::string path = InSaveFolder(staged[i].name);
    if (i > 0 && waits[i - 1]) {
      all = Both(all, SecondNameOfSlot(path, st[i], staged[i - 1].slot));
    } else {
      all = Both(all, st[i].st_nlink == 1 ? SaveVerdict(path) : Verdict::No);
    }
    if (i + 1 < n && !waits[i + 1]) all = Both(all, SameFileInSlots(staged[i + 1].slot, staged[i].slot));
  }
  if (waits[n - 1] && all != Verdict::No) all = Both(all, RotationEndsAt(staged[n - 1].slot, last));
  return all;
}

enum class Finish { NoneWaited, Finished, Refused, Stuck };

// The journal's files take their slots and it goes; one that lists what no
// rotation made goes without moving anything.
Finish FinishJournal() {
  const std::string journal = InSaveFolder(kRotationJournal);
  std::vector<StagedFile> staged;
  switch (ReadJournal(staged)) {
    case Journal::None: return Finish::NoneWaited;
    case Journal::Unreadable: return Finish::Stuck;
    case Journal::Foreign: return platform::RemoveFile(journal.c_str()) == 0 ? Finish::Refused : Finish::Stuck;
    case Journal::Listed: break;
  }
  const Verdict believed = Believed(staged);
  if (believed == Verdict::Unknown) return Finish::Stuck;  // looked at again later
  if (believed == Verdict::No) return platform::RemoveFile(journal.c_str()) == 0 ? Finish::Refused : Finish::Stuck;
  // The last slot first, stopping at a rename that fails: each file left to
  // place is then still a second name of the file of the slot before it.
  for (auto file = staged.rbegin(); file != staged.rend(); ++file) {
    const std::string path = InSaveFolder(file->name);
    if (Exists(path) && !Rename(path, SaveFilePath(file->slot))) return Finish::Stuck;
  }
  // The slots reach the disk before the journal that would finish them goes.
  const bool done = platform::SyncFolder(SaveFolderPath().c_str()) == 0 && platform::RemoveFile(journal.c_str()) == 0;
  return done ? Finish::Finished : Finish::Stuck;
}

// The file that holds slot n's save as the page is decided: while a rotation
// waits to be finished, the file it is to place there.
std::string SlotReadPath(int slot) {
  std::vector<StagedFile> staged;
  if (ReadJournal(staged) == Journal::Listed) {
    for (const StagedFile& file : staged) {
      if (file.slot != slot) continue;
      const std::string path = InSaveFolder(file.name);
      if (Exists(path) && Believed(staged) == Verdict::Yes) return path;
    }
  }
  return SaveFilePath(slot);
}

bool WriteJournal(const std::vector<std::string>& staged) {
  std::string text;
  for (const std::string& path : staged) text += path.substr(path.rfind('/') + 1) + "\n";
  return platform::WriteFileAtomically(InSaveFolder(kRotationJournal), text);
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
  // Only a save goes into a slot; any other file under a swap name stays aside.
  if (!Exists(target)) {
    if (ReadsAsSave(swap)) Rename(swap, target);  // cut short after its first step: undone
  } else if (!Exists(source)) {
    if (ReadsAsSave(swap)) Rename(swap, source);  // cut short after its second step: finished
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

// What stands where the journal goes and cannot be read as one would refuse
// every rotation for good: a folder, which takes no journal, or a journal that
// cannot be read, which can be neither finished nor told from one to remove.
// It is renamed beside, kept whole, under a name no file of the engine has.
void PutAsideWhatBlocksTheJournal() {
  const std::string journal = InSaveFolder(kRotationJournal);
  struct stat st {};
  std::vector<StagedFile> staged;
  if (::lstat(journal.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode) && ReadJournal(staged) != Journal::Unreadable) return;
  for (int n = 0; n < 100; ++n) {
    const std::string aside = journal + ".aside" + (n == 0 ? std::string() : "." + std::to_string(n));
    if (Exists(aside)) continue;
    Rename(journal, aside);
    return;
  }
}

}  // namespace

bool RotationSet(int page, int& first, int& last) {
  if (page < 1) return false;
  if (gSlotsPerPage <= 0) EnsureSlotPaging();
  if (gSlotsPerPage <= 0) return false;
  const int64_t start = static_cast<int64_t>(page - 1) * gSlotsPerPage + 1;
  if (start > kMaxSaveSlot) return false;
  first = static_cast<int>(start);
  last = static_cast<int>(std::min<int64_t>({start + kRotationSlots - 1, start + gSlotsPerPage - 1, kMaxSaveSlot}));
  return true;
}

SlotEntry SlotEntryOf(int slot) {
  if (!ValidSlot(slot)) return SlotEntry::Empty;
  struct stat st {};
  if (::lstat(SlotReadPath(slot).c_str(), &st) != 0) return errno == ENOENT ? SlotEntry::Empty : SlotEntry::Other;
  return S_ISREG(st.st_mode) ? SlotEntry::File : SlotEntry::Other;
}

bool SlotFilePresent(int slot) { return SlotEntryOf(slot) == SlotEntry::File; }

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

bool ReadSlotFile(int slot, std::size_t limit, std::vector<uint8_t>& out) {
  if (!ValidSlot(slot)) return false;
  std::vector<uint8_t> bytes;
  if (platform::ReadRegularFile(SlotReadPath(slot), &bytes, limit + 1, false) != platform::FileRead::Read) return false;
  out = std::move(bytes);
  return true;
}

bool DeleteSlotFile(int slot) {
  if (!ValidSlot(slot) || gSlotDeleteFails || !FinishRotation()) return false;
  const std::string path = SaveFilePath(slot);
  if (platform::RemoveFile(path.c_str()) == 0) return true;
  return errno == ENOENT;
}

bool CopySlotFile(int from, int to, std::size_t limit) {
  if (!ValidSlot(to) || from == to || !FinishRotation()) return false;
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
  if (!ValidSlot(from) || !ValidSlot(to) || from == to || !FinishRotation() || !SlotFilePresent(from)) return false;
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

Rotation RotateSlotFiles(std::span<const int> slots, const std::string& fresh) {
  // staged[i] is the file that is to take slots[i]: the new save for the
  // first, a second name (or a copy) of the file of the slot before for the
  // others.
  std::vector<std::string> staged = {fresh};
  bool ready = !slots.empty() && FinishRotation();
  for (std::size_t i = 0; ready && i < slots.size(); ++i) {
    const int slot = slots[i];
    const SlotEntry entry = SlotEntryOf(slot);
    // Every slot but the last holds a save that moves on; none holds anything that is no save.
    ready = ValidSlot(slot) && (i == 0 || slot > slots[i - 1]) &&
            (entry == SlotEntry::File || (entry == SlotEntry::Empty && i + 1 == slots.size()));
    if (ready && i > 0) {
      staged.push_back(CopyBeside(SaveFilePath(slot), SaveFilePath(slots[i - 1])));
      ready = !staged.back().empty();
    }
  }
  // The new files reach the disk before the journal that names them.
  ready = ready && platform::SyncFolder(SaveFolderPath().c_str()) == 0 && WriteJournal(staged);
  const Finish finish = ready ? FinishJournal() : Finish::Refused;
  if (finish == Finish::Finished) return Rotation::Placed;
  // The page is decided: what cannot take its slot now does so before the
  // next change of a slot, or at the next start.
  if (finish == Finish::Stuck) return Rotation::Waiting;
  for (const std::string& temp : staged) {
    if (!temp.empty()) platform::RemoveFile(temp.c_str());
  }
  return Rotation::NotMade;
}

bool FinishRotation() { return FinishJournal() != Finish::Stuck; }

void RecoverSaveFolder() {
  PutAsideWhatBlocksTheJournal();
  // The rotation first: its journal names temporaries that the clean-up would take.
  const bool rotationFinished = FinishRotation();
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
  if (rotationFinished) platform::RemoveLeftoverTemporaries(folder, OwnSaveFolderFile);
}

}  // namespace koru::screens
