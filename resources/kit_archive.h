// Reader of the game kit's archive format ("DX" magic, versions 1 to 6): a
// header, a "head" block with name, file and directory tables, and a data area
// whose entries may each be packed with a byte-oriented LZ scheme. The file,
// or parts of it by version, is XOR-scrambled with a 12-byte key. The open
// archives and the streams over their entries are the file layer's
// (file_layer.h); this module reads one archive.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace koru::resources {

inline constexpr int kKitArchiveMaxVersion = 6;
inline constexpr uint32_t kKitDefaultCodePage = 932;
inline constexpr uint64_t kKitDirectoryAttribute = 0x10;
inline constexpr uint64_t kKitNone = ~uint64_t{0};  // "all bits set" in every table width

using KitArchiveKey = std::array<uint8_t, 12>;

// One step sequence of a key transform: "~" complements the byte, "<n" and
// ">n" rotate it by n bits, "^hh" XORs it with the byte hh. Answers -1 for a
// text that is not a transform, so a bad build setting fails at compile time.
constexpr int ApplyKitKeyTransform(uint8_t value, std::string_view spec) {
  auto hex = [](char c) constexpr -> int {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
  };
  unsigned b = value;
  for (std::size_t i = 0; i < spec.size();) {
    const char op = spec[i++];
    if (op == '~') {
      b = ~b & 0xFF;
    } else if (op == '<' || op == '>') {
      if (i >= spec.size() || spec[i] < '1' || spec[i] > '7') return -1;
      const unsigned n = static_cast<unsigned>(spec[i++] - '0');
      b = op == '<' ? ((b << n) | (b >> (8 - n))) & 0xFF : ((b >> n) | (b << (8 - n))) & 0xFF;
    } else if (op == '^') {
      if (i + 2 > spec.size() || hex(spec[i]) < 0 || hex(spec[i + 1]) < 0) return -1;
      b ^= static_cast<unsigned>(hex(spec[i]) * 16 + hex(spec[i + 1]));
      i += 2;
    } else {
      return -1;
    }
  }
  return static_cast<int>(b);
}

// The archive key: from the key text when one is given (repeated, or cut, to
// 12 bytes), else from the build's fill byte; then each position's transform.
KitArchiveKey MakeArchiveKey(std::string_view keyText = {});
// The key tried second: the build's second key byte twelve times, untransformed.
KitArchiveKey SecondArchiveKey();
// XORs byte i of the span with key byte (keyPosition + i) mod 12.
void XorArchiveBytes(uint8_t* buffer, std::size_t length, uint64_t keyPosition, const KitArchiveKey& key);

// One file-table entry, widened to 64 bits whatever the version.
struct KitFileEntry {
  uint64_t address = 0;  // of the entry in the file table
  uint64_t nameAddress = 0;
  uint64_t attributes = 0;
  uint64_t creationTime = 0;  // system file times: 100 ns since 1601
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint64_t dataAddress = 0;  // from the data start; a directory's directory-table address
  uint64_t dataSize = 0;     // unpacked
  uint64_t compressedSize = kKitNone;  // kKitNone: stored uncompressed
};

inline bool IsKitDirectory(const KitFileEntry& e) { return (e.attributes & kKitDirectoryAttribute) != 0; }
inline bool IsKitCompressed(const KitFileEntry& e) { return e.compressedSize != kKitNone; }

// One open archive. Reads go through `fd` with positioned reads, so any number
// of streams (and threads) share it.
struct ArchiveContext {
  int fd = -1;
  uint64_t fileSize = 0;
  int version = 0;
  uint64_t headSize = 0;
  uint64_t dataStart = 0;
  uint64_t headStart = 0;
  uint64_t fileTableOffset = 0;
  uint64_t directoryTableOffset = 0;
  uint32_t codePage = kKitDefaultCodePage;
  std::vector<uint8_t> head;  // decoded
  KitArchiveKey key{};
  // The names of the folders reachable from the root, hashed once at open so
  // that a lookup does not scan a folder of any size: (hash of folder, kind
  // and name, file-table address), in that order. A folder outside it (only a
  // damaged table has one) is scanned.
  struct IndexedName {
    uint64_t hash = 0;
    uint64_t entry = 0;
    bool operator<(const IndexedName& o) const { return hash != o.hash ? hash < o.hash : entry < o.entry; }
  };
  std::vector<IndexedName> nameIndex;
  std::vector<uint64_t> indexedDirectories;  // sorted
};

// Opens the archive at `diskPath` (a path as the system takes it): reads and
// checks the header under either key and decodes the head. nullopt when the
// file cannot be opened or is not a readable archive.
std::optional<ArchiveContext> OpenArchiveFile(const std::string& diskPath);
// The same over an open descriptor, which the context then owns (also on failure).
std::optional<ArchiveContext> OpenArchiveFd(int fd);
void CloseArchiveFile(ArchiveContext& context);

// Finds a file by its Shift-JIS path inside the archive ("\" or "/" between
// folders; ASCII letters in any case), always from the root. A path whose last
// component is a folder, or that passes through a missing folder, finds none.
std::optional<KitFileEntry> FindArchiveFile(const ArchiveContext& context, std::string_view path);
// The directory-table address of a folder path ("" or "\" is the root), or none.
std::optional<uint64_t> FindArchiveDirectory(const ArchiveContext& context, std::string_view path);
// The entries of the directory at `directoryAddress`, in table order (a damaged
// table ends the list early).
std::vector<KitFileEntry> ListArchiveDirectory(const ArchiveContext& context, uint64_t directoryAddress);
// The entry's name as written (converted to Shift-JIS when the archive uses
// another code page), or its upper-case form.
std::string ArchiveEntryName(const ArchiveContext& context, const KitFileEntry& entry, bool upperCase = false);
// Calls `visit` with the path ("\" between folders) of every file and folder,
// depth first; a directory table that loops is visited once. The walk is a
// loop, so a tree of any depth takes no more stack than a flat one.
void ForEachArchiveEntry(const ArchiveContext& context,
                         const std::function<void(const std::string& path, const KitFileEntry& entry)>& visit);
// The same, where `visit` answers whether to walk into a folder it was given.
void WalkArchiveEntries(const ArchiveContext& context,
                        const std::function<bool(const std::string& path, const KitFileEntry& entry)>& visit);

// True when the entry is a file whose bytes in the archive (the packed ones of
// a compressed entry) lie inside the archive file.
bool IsArchiveEntryInside(const ArchiveContext& context, const KitFileEntry& entry);
// The whole plain (unscrambled and unpacked) data of a file entry; false when
// it lies outside the file or does not unpack to its size.
bool ReadArchiveEntryData(const ArchiveContext& context, const KitFileEntry& entry, std::vector<uint8_t>* out);
// Plain bytes of a stored (uncompressed) entry from `position`; answers the
// bytes read, cut at the entry's end, or -1 on a read error or an entry that
// is compressed or does not lie inside the file.
int64_t ReadStoredArchiveBytes(const ArchiveContext& context, const KitFileEntry& entry, uint64_t position,
                               uint8_t* buffer, std::size_t length);
// The key position of an entry's first stored byte.
uint64_t EntryKeyPosition(const ArchiveContext& context, const KitFileEntry& entry);

// Unpacks one compressed entry (its 9-byte head and body). With an empty
// `out` it only answers the unpacked size from the head. Answers the unpacked
// size, or -1 when the head is short, `out` is smaller than the head says, or
// the body does not decode to exactly that many bytes inside its bounds.
int64_t UnpackArchiveData(std::span<const uint8_t> packed, std::span<uint8_t> out);

// The lookup key of one name: its length in 4-byte units N (length / 4 + 1),
// the sum of the upper-case bytes and the upper-case name padded to N * 4 bytes.
struct ArchiveNameKey {
  uint16_t units = 0;
  uint16_t sum = 0;
  std::vector<uint8_t> upper;
};
// `name` is in the archive's code page.
ArchiveNameKey MakeArchiveNameKey(std::string_view name, uint32_t codePage = kKitDefaultCodePage);

// Converts Shift-JIS text to the archive's code page and back; nullopt when a
// character has no counterpart.
std::optional<std::string> SjisToCodePage(std::string_view sjis, uint32_t codePage);
std::optional<std::string> CodePageToSjis(std::string_view text, uint32_t codePage);
// True for the code pages a header may name.
bool IsKnownKitCodePage(uint64_t codePage);

// Table sizes by version.
std::size_t KitHeaderSize(int version);
std::size_t KitFileEntrySize(int version);
std::size_t KitDirectoryEntrySize(int version);

}  // namespace koru::resources
