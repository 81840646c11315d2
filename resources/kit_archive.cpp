/*
 * Reads kit-format archives. OpenArchiveFd finds which of two keys decrypts the header, reads the
 * whole head (file table, folder table and name records) into memory, decrypts it and indexes the
 * names of every reachable folder by hash. Lookups convert a Shift-JIS path to the archive's code
 * page, walk folders from the root record at address 0, and match names by their upper-cased
 * stored form, through the index or by scanning the folder. Entry data stays on disk: it is
 * fetched with positioned reads on the context's one descriptor, XOR-decrypted from a per-entry
 * key phase and, when compressed, unpacked from a marker-byte back-reference form. Every table
 * read is checked against the head's size, so a damaged archive yields nullopt or an empty result.
 */
#include "resources/kit_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "platform/regular_file.h"
#include "platform/sjis.h"
#include "resources/format_keys.h"
#include "resources/match_copy.h"

namespace koru::resources {
namespace {

// Runs at compile time: each per-position key transform is applied to 0, and a negative answer,
// which marks a malformed transform, stops the build.
static_assert([] {
  for (std::string_view t : kKitKeyTransforms) {
    if (ApplyKitKeyTransform(0, t) < 0) return false;
  }
  return true;
}(), "a kit-format key transform of the build settings is not a transform");

// Little-endian value of `bytes` bytes, read from the last byte down so the first byte ends up
// lowest; for example 34 12 gives 0x1234.
uint64_t Le(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// A field of `width` bytes, its "all bits set" widened to the 64-bit one.
uint64_t Field(const uint8_t* p, int width) {
  const uint64_t v = Le(p, width);
  return width == 4 && v == 0xFFFFFFFFu ? kKitNone : v;
}

// Loops until the whole length has arrived, retrying after EINTR and resuming after short reads.
// pread leaves the descriptor's own offset alone, so the streams that share an archive's
// descriptor do not disturb each other. A read of 0 bytes (end of file) counts as failure.
bool PreadAll(int fd, uint64_t offset, void* buffer, std::size_t length) {
  auto* out = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    const ssize_t got = ::pread(fd, out, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// True when [offset, offset + length) lies inside [0, limit).
bool Inside(uint64_t offset, uint64_t length, uint64_t limit) { return offset <= limit && length <= limit - offset; }

const uint8_t* HeadAt(const ArchiveContext& c, uint64_t offset, uint64_t length) {
  if (!Inside(offset, length, c.head.size())) return nullptr;
  return c.head.data() + offset;
}

// --- Characters in the archive's code page -------------------------------

std::size_t UnitSize(uint32_t codePage) { return codePage == 1200 || codePage == 1201 ? 2 : 1; }

// Only 932, 936, 949 and 950 have two-byte characters here; every other byte-oriented code page is
// read one byte per character.
bool IsLeadByte(uint32_t codePage, uint8_t b) {
  switch (codePage) {
    case 932: return platform::IsSjisLeadByte(b);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
  }
}

// Bytes of the character at `pos` (never past the end of the text).
std::size_t CharBytes(std::string_view s, std::size_t pos, uint32_t codePage) {
  const std::size_t unit = UnitSize(codePage);
  // A final odd byte of UTF-16 text counts as a one-byte character so that the caller's loop still
  // ends at the size.
  if (unit == 2) return pos + 2 <= s.size() ? 2 : s.size() - pos;
  // A lead byte that is the text's last byte stands alone.
  if (IsLeadByte(codePage, static_cast<uint8_t>(s[pos])) && pos + 1 < s.size()) return 2;
  return 1;
}

// The ASCII value of the character at `pos`, or -1.
int AsciiAt(std::string_view s, std::size_t pos, std::size_t bytes, uint32_t codePage) {
  if (UnitSize(codePage) == 2) {
    if (bytes != 2) return -1;
    // For 1200 the low byte comes first, for 1201 the high byte; a unit counts as ASCII only when
    // its high byte is 0.
    const auto lo = static_cast<uint8_t>(s[pos + (codePage == 1200 ? 0 : 1)]);
    const auto hi = static_cast<uint8_t>(s[pos + (codePage == 1200 ? 1 : 0)]);
    return hi == 0 && lo < 0x80 ? lo : -1;
  }
  return bytes == 1 && static_cast<uint8_t>(s[pos]) < 0x80 ? static_cast<uint8_t>(s[pos]) : -1;
}

bool IsSeparatorAt(std::string_view s, std::size_t pos, std::size_t bytes, uint32_t codePage) {
  const int a = AsciiAt(s, pos, bytes, codePage);
  return a == '\\' || a == '/';
}

// Splits by whole characters, so the second byte of a two-byte character that equals '\\' is not
// taken for a separator. A leading separator gives an empty first part and a trailing one an empty
// last part; "a\\b" gives "a" and "b".
std::vector<std::string_view> SplitComponents(std::string_view path, uint32_t codePage, bool* leadingSeparator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  *leadingSeparator = false;
  for (std::size_t i = 0; i < path.size();) {
    const std::size_t n = CharBytes(path, i, codePage);
    if (IsSeparatorAt(path, i, n, codePage)) {
      if (i == 0) *leadingSeparator = true;
      parts.push_back(path.substr(start, i - start));
      start = i + n;
    }
    i += n;
  }
  parts.push_back(path.substr(start));
  return parts;
}

// The names are handed to platform::ConvertText; null means the bytes are used as they stand, both
// for 932 (already Shift-JIS) and for the remaining known values.
const char* IconvName(uint32_t codePage) {
  switch (codePage) {
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
    case 1252: return "CP1252";
    case 65001: return "UTF-8";
    default: return nullptr;  // 932, and the kit's own values that need no conversion
  }
}

// --- Tables ---------------------------------------------------------------

struct DirectoryRecord {
  uint64_t ownFile = 0;
  uint64_t parent = kKitNone;
  uint64_t count = 0;
  uint64_t firstEntry = 0;
};

// `address` is relative to the folder table. The first test keeps the subtraction in the second
// from wrapping.
std::optional<DirectoryRecord> ReadDirectory(const ArchiveContext& c, uint64_t address) {
  const std::size_t size = KitDirectoryEntrySize(c.version);
  if (c.directoryTableOffset > c.head.size() || !Inside(address, size, c.head.size() - c.directoryTableOffset)) {
    return std::nullopt;
  }
  const uint8_t* p = c.head.data() + c.directoryTableOffset + address;
  // Four fields of the table's word width: 32 bits up to version 5, 64 from 6.
  const int w = c.version >= 6 ? 8 : 4;
  DirectoryRecord d;
  d.ownFile = Le(p, w);
  // Only the parent goes through Field, so the root's "no parent" reads the same in 32-bit and
  // 64-bit tables.
  d.parent = Field(p + w, w);
  d.count = Le(p + 2 * w, w);
  d.firstEntry = Le(p + 3 * w, w);
  return d;
}

// With w = 4 the fields sit at 0, 4, 8, 16, 24, 32, 36 and 40, which gives 44 bytes (40 before
// version 2, which has no compressed size). With w = 8 they sit at 0, 8, 16, 24, 32, 40, 48 and
// 56, which gives 64. These sizes match KitFileEntrySize.
std::optional<KitFileEntry> ReadFileEntry(const ArchiveContext& c, uint64_t address) {
  const std::size_t size = KitFileEntrySize(c.version);
  if (c.fileTableOffset > c.head.size() || !Inside(address, size, c.head.size() - c.fileTableOffset)) {
    return std::nullopt;
  }
  const uint8_t* p = c.head.data() + c.fileTableOffset + address;
  // Name and attributes in the table's word width, three 8-byte times, then
  // data address, size and compressed size in the word width again.
  const int w = c.version >= 6 ? 8 : 4;
  KitFileEntry e;
  e.address = address;
  e.nameAddress = Le(p, w);
  e.attributes = Le(p + w, w);
  e.creationTime = Le(p + 2 * w, 8);
  e.lastAccessTime = Le(p + 2 * w + 8, 8);
  e.lastWriteTime = Le(p + 2 * w + 16, 8);
  e.dataAddress = Le(p + 2 * w + 24, w);
  e.dataSize = Le(p + 3 * w + 24, w);
  e.compressedSize = c.version >= 2 ? Field(p + 4 * w + 24, w) : kKitNone;
  return e;
}

// The stored name record: N, sum, then N * 4 upper-case bytes and N * 4 bytes as written.
struct NameRecord {
  uint16_t units = 0;
  uint16_t sum = 0;
  const uint8_t* upper = nullptr;
  const uint8_t* written = nullptr;
};

std::optional<NameRecord> ReadName(const ArchiveContext& c, uint64_t address) {
  const uint8_t* p = HeadAt(c, address, 4);
  if (!p) return std::nullopt;
  NameRecord n;
  n.units = static_cast<uint16_t>(Le(p, 2));
  n.sum = static_cast<uint16_t>(Le(p + 2, 2));
  // Both halves, units × 4 bytes each, must lie in the head before pointers into them are handed
  // out.
  if (!HeadAt(c, address + 4, uint64_t{n.units} * 8)) return std::nullopt;
  n.upper = p + 4;
  n.written = p + 4 + n.units * 4;
  return n;
}

// A name matches when the unit count, the byte sum and the upper-cased bytes are all equal, so the
// match ignores the case of ASCII letters. The name as written is never compared.
bool NameMatches(const ArchiveContext& c, const KitFileEntry& e, const ArchiveNameKey& key) {
  const std::optional<NameRecord> n = ReadName(c, e.nameAddress);
  return n && n->units == key.units && n->sum == key.sum &&
         std::memcmp(n->upper, key.upper.data(), key.upper.size()) == 0;
}

// Upper bound on the entries one directory can list: more cannot fit in the head.
uint64_t MaxEntries(const ArchiveContext& c) { return c.head.size() / KitFileEntrySize(c.version) + 1; }

// Starts from the hash passed in, so two calls chain into one hash over both byte ranges.
uint64_t HashBytes(uint64_t h, const uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;  // FNV-1a
  return h;
}

// The index key of a name in a folder: equal for a stored name and a lookup
// key exactly when NameMatches would match them.
uint64_t NameHash(uint64_t directory, bool isDirectory, uint16_t units, uint16_t sum, const uint8_t* upper) {
  // The folder, the folder-or-file flag, the unit count and the sum go into the hash, so equal
  // names in different folders, or a file and a folder of one name, fall under different keys.
  uint8_t head[13];
  for (int i = 0; i < 8; ++i) head[i] = static_cast<uint8_t>(directory >> (8 * i));
  head[8] = isDirectory ? 1 : 0;
  head[9] = static_cast<uint8_t>(units);
  head[10] = static_cast<uint8_t>(units >> 8);
  head[11] = static_cast<uint8_t>(sum);
  head[12] = static_cast<uint8_t>(sum >> 8);
  const uint64_t h = HashBytes(HashBytes(0xCBF29CE484222325ull, head, sizeof head), upper, std::size_t{units} * 4);
  // Folds high bits into low ones. The hash only orders the index; equal hashes are still checked
  // by NameMatches.
  return h ^ (h >> 29);
}

// Whether `address` is one of the folder's entries as a scan reads them:
// firstEntry + i x size for i below the count, in 64-bit wrap-around as the
// scan adds them.
bool IsEntryOf(const ArchiveContext& c, const DirectoryRecord& d, uint64_t address) {
  const std::size_t size = KitFileEntrySize(c.version);
  // The subtraction may wrap on purpose. An address below firstEntry gives a huge offset whose
  // quotient fails the count test, unless the scan's own addition wraps to the same value.
  const uint64_t offset = address - d.firstEntry;
  return offset % size == 0 && offset / size < std::min(d.count, MaxEntries(c));
}

// `directory` is a folder-table address (0 for the root). wantDirectory keeps a file and a folder
// of the same name apart.
std::optional<KitFileEntry> FindInDirectory(const ArchiveContext& c, uint64_t directory, std::string_view name,
                                            bool wantDirectory) {
  const std::optional<DirectoryRecord> d = ReadDirectory(c, directory);
  if (!d) return std::nullopt;
  const ArchiveNameKey key = MakeArchiveNameKey(name, c.codePage);
  // Only folders that BuildNameIndex finished use the index. Folders skipped by its budget fall
  // through to the scan below.
  if (std::binary_search(c.indexedDirectories.begin(), c.indexedDirectories.end(), directory)) {
    // Entries of one folder lie in table order, so the lowest address that
    // matches is the one a scan would find first.
    const uint64_t hash = NameHash(directory, wantDirectory, key.units, key.sum, key.upper.data());
    auto it = std::lower_bound(c.nameIndex.begin(), c.nameIndex.end(), ArchiveContext::IndexedName{hash, 0});
    for (; it != c.nameIndex.end() && it->hash == hash; ++it) {
      // A damaged table may let one entry address appear under several folders. This keeps only
      // hits that this folder's scan would reach.
      if (!IsEntryOf(c, *d, it->entry)) continue;
      const std::optional<KitFileEntry> e = ReadFileEntry(c, it->entry);
      if (e && IsKitDirectory(*e) == wantDirectory && NameMatches(c, *e, key)) return e;
    }
    return std::nullopt;
  }
  // The cap keeps a damaged count from driving billions of reads. The scan also stops at the first
  // entry that lies outside the head.
  const uint64_t count = std::min(d->count, MaxEntries(c));
  const std::size_t size = KitFileEntrySize(c.version);
  for (uint64_t i = 0; i < count; ++i) {
    const std::optional<KitFileEntry> e = ReadFileEntry(c, d->firstEntry + i * size);
    if (!e) break;
    if (IsKitDirectory(*e) == wantDirectory && NameMatches(c, *e, key)) return e;
  }
  return std::nullopt;
}

// Indexes every folder reachable from the root. A damaged table may list an
// entry in several folders: past twice the table's entries no further folder
// is indexed, so the index stays within the head's size.
void BuildNameIndex(ArchiveContext& c) {
  const std::size_t size = KitFileEntrySize(c.version);
  const uint64_t budget = 2 * MaxEntries(c);
  std::vector<uint64_t> pending{0};
  std::unordered_set<uint64_t> seen{0};
  while (!pending.empty()) {
    const uint64_t directory = pending.back();
    pending.pop_back();
    const std::optional<DirectoryRecord> d = ReadDirectory(c, directory);
    if (!d) continue;
    const uint64_t count = std::min(d->count, MaxEntries(c));
    // A folder whose entries would push the index past the budget is left out of
    // indexedDirectories, so lookups in it scan instead.
    if (c.nameIndex.size() + count > budget) continue;
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t address = d->firstEntry + i * size;
      const std::optional<KitFileEntry> e = ReadFileEntry(c, address);
      if (!e) break;
      // A folder entry's dataAddress is the address of its record in the folder table, which
      // becomes the next folder to index.
      if (IsKitDirectory(*e) && seen.insert(e->dataAddress).second) pending.push_back(e->dataAddress);
      const std::optional<NameRecord> n = ReadName(c, e->nameAddress);
      // An entry with an unreadable name is skipped, yet its folder is still marked indexed. Its
      // name could never match in the scan either, because NameMatches needs the record too.
      if (!n) continue;
      c.nameIndex.push_back({NameHash(directory, IsKitDirectory(*e), n->units, n->sum, n->upper), address});
    }
    c.indexedDirectories.push_back(directory);
  }
  // Both vectors must be sorted before lookups, because FindInDirectory searches them with
  // binary_search and lower_bound.
  std::sort(c.nameIndex.begin(), c.nameIndex.end());
  std::sort(c.indexedDirectories.begin(), c.indexedDirectories.end());
}

// Walks the folder components of a converted path from the root.
std::optional<uint64_t> WalkFolders(const ArchiveContext& c, const std::vector<std::string_view>& folders) {
  uint64_t directory = 0;
  for (std::string_view part : folders) {
    // Empty parts (doubled or leading separators) and "." stay in the current folder.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      const std::optional<DirectoryRecord> d = ReadDirectory(c, directory);
      // ".." at the root, whose parent is none, fails the whole walk.
      if (!d || d->parent == kKitNone) return std::nullopt;
      directory = d->parent;
      continue;
    }
    const std::optional<KitFileEntry> e = FindInDirectory(c, directory, part, true);
    if (!e) return std::nullopt;
    directory = e->dataAddress;
  }
  return directory;
}

std::optional<std::string> ToArchivePath(const ArchiveContext& c, std::string_view path) {
  return SjisToCodePage(path, c.codePage);
}

}  // namespace

// Header sizes follow the fields read in OpenArchiveFd. 48 = 4 + 4 + 5 × 8 from version 6 on; 28 =
// 4 + 4 + 5 × 4 from version 4 on; 24 before that, when there is no code-page field.
std::size_t KitHeaderSize(int version) { return version >= 6 ? 48 : version >= 4 ? 28 : 24; }
std::size_t KitFileEntrySize(int version) { return version >= 6 ? 64 : version >= 2 ? 44 : 40; }
std::size_t KitDirectoryEntrySize(int version) { return version >= 6 ? 32 : 16; }

bool IsKnownKitCodePage(uint64_t codePage) {
  switch (codePage) {
    case 932: case 936: case 949: case 950: case 1200: case 1201: case 1252:
    case 32764: case 32766: case 32767: case 65001:
      return true;
    default:
      return false;
  }
}

// Converts from CP932 into the archive's code page. When no conversion name exists the text is
// copied unchanged; a failed conversion yields whatever ConvertText answers.
std::optional<std::string> SjisToCodePage(std::string_view sjis, uint32_t codePage) {
  const char* name = IconvName(codePage);
  if (!name) return std::string(sjis);
  return platform::ConvertText(name, "CP932", sjis);
}

std::optional<std::string> CodePageToSjis(std::string_view text, uint32_t codePage) {
  const char* name = IconvName(codePage);
  if (!name) return std::string(text);
  return platform::ConvertText("CP932", name, text);
}

// The key text is repeated to fill the key; "ab" gives a, b, a, b and so on. Empty text fills it
// with kKitKeyFillByte instead. Each byte then passes through the transform for its position.
KitArchiveKey MakeArchiveKey(std::string_view keyText) {
  KitArchiveKey key;
  for (std::size_t i = 0; i < key.size(); ++i) {
    key[i] = keyText.empty() ? kKitKeyFillByte : static_cast<uint8_t>(keyText[i % keyText.size()]);
    key[i] = static_cast<uint8_t>(ApplyKitKeyTransform(key[i], kKitKeyTransforms[i]));
  }
  return key;
}

KitArchiveKey SecondArchiveKey() {
  KitArchiveKey key;
  key.fill(kKitSecondKeyByte);
  return key;
}

// The key works as a 12-byte cycle: byte i of the span is XORed with key[(keyPosition + i) % 12].
// Because 24 is two whole turns, the 24-byte blocks and the byte-wise tail agree. For keyPosition
// 14 the phase is 2: byte 0 uses key[2] and byte 10 uses key[0].
void XorArchiveBytes(uint8_t* buffer, std::size_t length, uint64_t keyPosition, const KitArchiveKey& key) {
  // Two turns of the key from the span's phase: 24 bytes, three words.
  uint8_t stretched[24];
  const std::size_t phase = keyPosition % 12;
  for (std::size_t i = 0; i < 24; ++i) stretched[i] = key[(phase + i) % 12];
  uint64_t w[3];
  std::memcpy(w, stretched, 24);
  std::size_t i = 0;
  // Works on whole 24-byte blocks as three 64-bit words, copied through memcpy so that the buffer
  // needs no alignment.
  for (; i + 24 <= length; i += 24) {
    uint64_t d[3];
    std::memcpy(d, buffer + i, 24);
    d[0] ^= w[0];
    d[1] ^= w[1];
    d[2] ^= w[2];
    std::memcpy(buffer + i, d, 24);
  }
  for (; i < length; ++i) buffer[i] ^= stretched[i % 24];
}

// Only ASCII a–z are upper-cased; other characters keep their bytes. units is size / 4 + 1, so at
// least one zero byte always pads the name. A 7-byte name gives 2 units (8 bytes); an 8-byte name
// gives 3 units (12 bytes). The sum is taken over the upper-cased bytes, modulo 65536.
ArchiveNameKey MakeArchiveNameKey(std::string_view name, uint32_t codePage) {
  std::string upper(name);
  for (std::size_t i = 0; i < upper.size();) {
    const std::size_t n = CharBytes(upper, i, codePage);
    const int a = AsciiAt(upper, i, n, codePage);
    if (a >= 'a' && a <= 'z') {
      const std::size_t at = UnitSize(codePage) == 2 ? i + (codePage == 1200 ? 0 : 1) : i;
      upper[at] = static_cast<char>(a - 'a' + 'A');
    }
    i += n;
  }
  ArchiveNameKey key;
  key.units = static_cast<uint16_t>(upper.size() / 4 + 1);
  unsigned sum = 0;
  for (char ch : upper) sum += static_cast<uint8_t>(ch);
  key.sum = static_cast<uint16_t>(sum);
  key.upper.assign(std::size_t{key.units} * 4, 0);
  std::memcpy(key.upper.data(), upper.data(), upper.size());
  return key;
}

// Takes ownership of `fd`. Every failure path closes it through CloseArchiveFile.
std::optional<ArchiveContext> OpenArchiveFd(int fd) {
  ArchiveContext c;
  c.fd = fd;
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  c.fileSize = static_cast<uint64_t>(st.st_size);
  uint8_t raw[48] = {};
  uint8_t header[48] = {};
  // Only the first 4 bytes are read before the key is known; they carry the check bytes and the
  // version.
  if (!PreadAll(fd, 0, raw, 4)) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  bool found = false;
  // The built-in key is tried first, then the second key. The first key that turns the first two
  // bytes into 'D' and 'X' is kept.
  for (const KitArchiveKey& key : {MakeArchiveKey(), SecondArchiveKey()}) {
    std::memcpy(header, raw, 4);
    XorArchiveBytes(header, 4, 0, key);
    if (header[0] == 'D' && header[1] == 'X') {
      c.key = key;
      found = true;
      break;
    }
  }
  c.version = static_cast<int>(Le(header + 2, 2));
  if (!found || c.version > kKitArchiveMaxVersion) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  const std::size_t headerSize = KitHeaderSize(c.version);
  // The rest of the header is decrypted from key position 4, continuing the phase of the first 4
  // bytes.
  if (!PreadAll(fd, 4, header + 4, headerSize - 4)) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  XorArchiveBytes(header + 4, headerSize - 4, 4, c.key);
  c.headSize = Le(header + 4, 4);
  if (c.version >= 6) {
    c.dataStart = Le(header + 8, 8);
    c.headStart = Le(header + 16, 8);
    c.fileTableOffset = Le(header + 24, 8);
    c.directoryTableOffset = Le(header + 32, 8);
    const uint64_t cp = Le(header + 40, 8);
    // An unknown code page falls back to the default rather than failing the open.
    c.codePage = IsKnownKitCodePage(cp) ? static_cast<uint32_t>(cp) : kKitDefaultCodePage;
  } else {
    c.dataStart = Le(header + 8, 4);
    c.headStart = Le(header + 12, 4);
    c.fileTableOffset = Le(header + 16, 4);
    c.directoryTableOffset = Le(header + 20, 4);
    const uint64_t cp = c.version >= 4 ? Le(header + 24, 4) : kKitDefaultCodePage;
    c.codePage = IsKnownKitCodePage(cp) ? static_cast<uint32_t>(cp) : kKitDefaultCodePage;
  }
  // The head is allocated only once it is known to lie inside the file.
  if (!Inside(c.headStart, c.headSize, c.fileSize)) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  c.head.resize(c.headSize);
  if (!PreadAll(fd, c.headStart, c.head.data(), c.head.size())) {
    CloseArchiveFile(c);
    return std::nullopt;
  }
  // From version 5 the head's key phase starts at 0; before that it is the head's offset in the
  // file.
  XorArchiveBytes(c.head.data(), c.head.size(), c.version >= 5 ? 0 : c.headStart, c.key);
  BuildNameIndex(c);
  return c;
}

// An archive path that cannot be opened as a regular file yields nullopt without any descriptor to
// close.
std::optional<ArchiveContext> OpenArchiveFile(const std::string& diskPath) {
  const int fd = platform::OpenRegularFile(diskPath);
  if (fd < 0) return std::nullopt;
  return OpenArchiveFd(fd);
}

// Also safe to call twice: the descriptor is set to -1 once closed, and the buffers are released
// rather than only emptied.
void CloseArchiveFile(ArchiveContext& context) {
  if (context.fd >= 0) ::close(context.fd);
  context.fd = -1;
  context.head.clear();
  context.head.shrink_to_fit();
  context.nameIndex = {};
  context.indexedDirectories = {};
}

std::optional<uint64_t> FindArchiveDirectory(const ArchiveContext& context, std::string_view path) {
  const std::optional<std::string> converted = ToArchivePath(context, path);
  if (!converted) return std::nullopt;
  bool leading = false;
  const std::vector<std::string_view> parts = SplitComponents(*converted, context.codePage, &leading);
  return WalkFolders(context, parts);
}

// The last part is the file's name and the rest are folders. A path ending in a separator has an
// empty name and finds nothing.
std::optional<KitFileEntry> FindArchiveFile(const ArchiveContext& context, std::string_view path) {
  const std::optional<std::string> converted = ToArchivePath(context, path);
  if (!converted) return std::nullopt;
  bool leading = false;
  std::vector<std::string_view> parts = SplitComponents(*converted, context.codePage, &leading);
  const std::string_view name = parts.back();
  parts.pop_back();
  if (name.empty()) return std::nullopt;
  const std::optional<uint64_t> directory = WalkFolders(context, parts);
  if (!directory) return std::nullopt;
  return FindInDirectory(context, *directory, name, false);
}

// Entries come in table order, up to the capped count, and stop at the first entry that lies
// outside the head.
std::vector<KitFileEntry> ListArchiveDirectory(const ArchiveContext& context, uint64_t directoryAddress) {
  std::vector<KitFileEntry> out;
  const std::optional<DirectoryRecord> d = ReadDirectory(context, directoryAddress);
  if (!d) return out;
  const uint64_t count = std::min(d->count, MaxEntries(context));
  const std::size_t size = KitFileEntrySize(context.version);
  for (uint64_t i = 0; i < count; ++i) {
    const std::optional<KitFileEntry> e = ReadFileEntry(context, d->firstEntry + i * size);
    if (!e) break;
    out.push_back(*e);
  }
  return out;
}

// The name ends at the first all-zero unit (two zero bytes for UTF-16), or at units × 4 bytes. It
// is converted to Shift-JIS; if conversion fails the raw bytes are returned.
std::string ArchiveEntryName(const ArchiveContext& context, const KitFileEntry& entry, bool upperCase) {
  const std::optional<NameRecord> n = ReadName(context, entry.nameAddress);
  if (!n) return {};
  const uint8_t* bytes = upperCase ? n->upper : n->written;
  const std::size_t unit = UnitSize(context.codePage);
  std::size_t length = 0;
  const std::size_t limit = std::size_t{n->units} * 4;
  while (length + unit <= limit) {
    bool zero = true;
    for (std::size_t i = 0; i < unit; ++i) zero = zero && bytes[length + i] == 0;
    if (zero) break;
    length += unit;
  }
  const std::string_view raw(reinterpret_cast<const char*>(bytes), length);
  std::optional<std::string> sjis = CodePageToSjis(raw, context.codePage);
  return sjis ? *sjis : std::string(raw);
}

// Walks depth-first with an explicit stack and visits each entry before its folder's contents, as
// "folder\\name". When visit returns true for a folder, the walk enters it. Each folder record is
// entered at most once.
void WalkArchiveEntries(const ArchiveContext& context,
                        const std::function<bool(const std::string& path, const KitFileEntry& entry)>& visit) {
  struct Frame {
    uint64_t firstEntry = 0;
    uint64_t count = 0;
    uint64_t next = 0;
    std::size_t prefixLength = 0;  // of `path`, the folder's own path and its "\"
  };
  const std::size_t size = KitFileEntrySize(context.version);
  std::unordered_set<uint64_t> seen;
  std::vector<Frame> stack;
  std::string path;
  auto enter = [&](uint64_t directory) {
    if (!seen.insert(directory).second) return;
    const std::optional<DirectoryRecord> d = ReadDirectory(context, directory);
    if (d) stack.push_back({d->firstEntry, std::min(d->count, MaxEntries(context)), 0, path.size()});
  };
  enter(0);
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::optional<KitFileEntry> e =
        f.next < f.count ? ReadFileEntry(context, f.firstEntry + f.next * size) : std::nullopt;
    if (!e) {  // the folder's end, or a damaged table that ends it early
      stack.pop_back();
      continue;
    }
    // The frame is advanced and the path trimmed before enter(). push_back there may move the
    // frames, so `f` is not touched after it.
    ++f.next;
    // Trims the path back to this frame's folder prefix, dropping the previous sibling's name. For
    // "sys\\" that keeps 4 bytes.
    path.resize(f.prefixLength);
    path += ArchiveEntryName(context, *e);
    if (visit(path, *e) && IsKitDirectory(*e)) {
      path += '\\';
      enter(e->dataAddress);
    }
  }
}

void ForEachArchiveEntry(const ArchiveContext& context,
                         const std::function<void(const std::string& path, const KitFileEntry& entry)>& visit) {
  WalkArchiveEntries(context, [&visit](const std::string& path, const KitFileEntry& e) {
    visit(path, e);
    return true;
  });
}

// From version 5 the key phase of an entry's data starts at its unpacked size; before that at its
// absolute offset in the file. A read from position p continues at phase + p.
uint64_t EntryKeyPosition(const ArchiveContext& context, const KitFileEntry& entry) {
  return context.version >= 5 ? entry.dataSize : context.dataStart + entry.dataAddress;
}

bool IsArchiveEntryInside(const ArchiveContext& context, const KitFileEntry& entry) {
  if (IsKitDirectory(entry)) return false;
  const uint64_t start = context.dataStart + entry.dataAddress;
  // Rejects a start that wrapped past 2^64 when dataAddress was added.
  if (start < context.dataStart) return false;
  return Inside(start, IsKitCompressed(entry) ? entry.compressedSize : entry.dataSize, context.fileSize);
}

// Serves stored (uncompressed) entries at any position. Position 30 of a 100-byte version-5 entry
// is decrypted from key phase 130 (130 % 12 = 10), the same bytes a whole-file read would give. A
// position at or past the end yields 0; a compressed entry or a bad read yields -1.
int64_t ReadStoredArchiveBytes(const ArchiveContext& context, const KitFileEntry& entry, uint64_t position,
                               uint8_t* buffer, std::size_t length) {
  if (position >= entry.dataSize) return 0;
  length = static_cast<std::size_t>(std::min<uint64_t>(length, entry.dataSize - position));
  if (IsKitCompressed(entry) || !IsArchiveEntryInside(context, entry)) return -1;
  const uint64_t start = context.dataStart + entry.dataAddress;
  if (!PreadAll(context.fd, start + position, buffer, length)) return -1;
  XorArchiveBytes(buffer, length, EntryKeyPosition(context, entry) + position, context.key);
  return static_cast<int64_t>(length);
}

// On every failure the output is left empty, or is cleared.
bool ReadArchiveEntryData(const ArchiveContext& context, const KitFileEntry& entry, std::vector<uint8_t>* out) {
  out->clear();
  if (!IsArchiveEntryInside(context, entry)) return false;
  if (!IsKitCompressed(entry)) {
    out->resize(entry.dataSize);
    return ReadStoredArchiveBytes(context, entry, 0, out->data(), out->size()) ==
           static_cast<int64_t>(entry.dataSize);
  }
  const uint64_t start = context.dataStart + entry.dataAddress;
  // No token yields more than about 2049 bytes per packed byte: a larger size
  // cannot be right and is refused before anything is allocated for it.
  if (entry.dataSize / 2049 > entry.compressedSize) return false;
  std::vector<uint8_t> packed(entry.compressedSize);
  if (!PreadAll(context.fd, start, packed.data(), packed.size())) return false;
  XorArchiveBytes(packed.data(), packed.size(), EntryKeyPosition(context, entry), context.key);
  // The packed head must agree with the file table before the output is made.
  if (UnpackArchiveData(packed, {}) != static_cast<int64_t>(entry.dataSize)) return false;
  out->resize(entry.dataSize);
  const int64_t got = UnpackArchiveData(packed, *out);
  if (got < 0 || static_cast<uint64_t>(got) != entry.dataSize) {
    out->clear();
    return false;
  }
  return true;
}

// The packed form starts with a 9-byte head: 4 bytes of unpacked size, 4 of packed size and a
// marker byte. With an empty `out` only the unpacked size is answered, and only the length of at
// least 9 bytes is checked. Otherwise the answer is the unpacked size, or -1 when any token would
// read or write outside its buffer or the output is not filled exactly.
int64_t UnpackArchiveData(std::span<const uint8_t> packed, std::span<uint8_t> out) {
  if (packed.size() < 9) return -1;
  const uint64_t unpacked = Le(packed.data(), 4);
  const uint64_t packedSize = Le(packed.data() + 4, 4);
  const uint8_t marker = packed[8];
  if (out.empty()) return static_cast<int64_t>(unpacked);
  if (packedSize < 9 || packedSize > packed.size() || unpacked > out.size()) return -1;
  const uint8_t* ip = packed.data() + 9;
  const uint8_t* const ie = packed.data() + packedSize;
  uint8_t* const start = out.data();
  uint8_t* op = start;
  uint8_t* const oe = start + unpacked;
  while (ip < ie) {
    if (*ip != marker) {
      // A run of literals up to the next marker byte.
      const auto* m = static_cast<const uint8_t*>(std::memchr(ip, marker, static_cast<std::size_t>(ie - ip)));
      const std::size_t n = static_cast<std::size_t>((m ? m : ie) - ip);
      if (n > static_cast<std::size_t>(oe - op)) return -1;
      std::memcpy(op, ip, n);
      op += n;
      ip += n;
      continue;
    }
    if (ie - ip < 2) return -1;
    const unsigned c = ip[1];
    ip += 2;
    // The marker written twice stands for one literal marker byte.
    if (c == marker) {
      if (op >= oe) return -1;
      *op++ = marker;
      continue;
    }
    // The marker's own value is reserved for the escape, so codes above it are shifted down by
    // one. Example with marker 0x10: byte 0x29 gives code 0x28. Its length bits give 5, bit 2 is
    // clear so no extension byte follows, and the length becomes 9. Width 0 means one distance
    // byte; a distance byte of 3 makes the distance 4.
    const unsigned code = c > marker ? c - 1 : c;
    std::size_t length = code >> 3;
    if (code & 4) {
      if (ip >= ie) return -1;
      length |= std::size_t{*ip++} << 5;
    }
    length += 4;
    const unsigned width = code & 3;
    // Width 3 is not a valid encoding; widths 0 to 2 take one to three distance bytes.
    if (width == 3 || ie - ip < static_cast<std::ptrdiff_t>(width + 1)) return -1;
    std::size_t distance = ip[0];
    if (width >= 1) distance |= std::size_t{ip[1]} << 8;
    if (width == 2) distance |= std::size_t{ip[2]} << 16;
    ip += width + 1;
    distance += 1;
    // The source must start inside what has been written. The copy may overlap its own output when
    // the distance is below the length, as in the 9-byte copy from 4 back above, which repeats the
    // last 4 bytes.
    if (distance > static_cast<std::size_t>(op - start) || length > static_cast<std::size_t>(oe - op)) return -1;
    CopyMatchBounded(op, distance, length, oe);
    op += length;
  }
  return op == oe ? static_cast<int64_t>(unpacked) : -1;
}

}  // namespace koru::resources
