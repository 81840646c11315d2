/*
 * Builds an archive in the format that kit_archive.h reads, as one byte vector, from Shift-JIS
 * paths with their data, and packs entries with the LZ scheme that format unpacks. BuildKitArchive
 * first sorts the paths into a tree of Node objects keyed by upper-case name. It then numbers the
 * entries breadth first, which fixes every file-table and directory-table address before any table
 * is written. Next it lays down the data area, puts the head (names, file table, directory table)
 * after it, and fills the header last in space reserved at the start, scrambling each part with
 * the chosen key. PackArchiveData does not use the tree and is called once per packed entry.
 */
#include "resources/kit_archive_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

#include "platform/sjis.h"

namespace koru::resources {
namespace {

// Writes the low `bytes` bytes of v little-endian over out[at..], where the caller has made room;
// higher bits are dropped, so kKitNone becomes 0xFFFFFFFF in a 4-byte field.
void PutLe(std::vector<uint8_t>& out, std::size_t at, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void AppendLe(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  out.resize(out.size() + bytes);
  PutLe(out, out.size() - bytes, v, bytes);
}

// One path component while the tree is built. Later passes fill the addresses: fileAddress and
// directoryAddress in the breadth-first numbering, nameAddress in the name table, dataAddress and
// compressedSize in the data area.
struct Node {
  std::string name;  // in the archive's code page
  bool directory = false;
  const KitArchiveFile* file = nullptr;
  // Keyed by the upper-case form, so names with the same form collide, and iteration (hence table
  // order) runs in ascending upper-case byte order.
  std::map<std::string, std::unique_ptr<Node>> children;  // by upper-case name
  uint64_t fileAddress = 0;
  uint64_t directoryAddress = 0;
  uint64_t parentDirectory = kKitNone;
  uint64_t nameAddress = 0;
  uint64_t dataAddress = 0;
  uint64_t compressedSize = kKitNone;

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // A deep tree is taken down with a loop, not one nested call per level.
  ~Node() {
    std::vector<std::unique_ptr<Node>> pending;
    auto take = [&pending](Node& n) {
      // Each child is moved out before the clear, so a Node destroyed from `pending` has no
      // children left and no destructor recurses.
      for (auto& [upper, child] : n.children) pending.push_back(std::move(child));
      n.children.clear();
    };
    take(*this);
    while (!pending.empty()) {
      std::unique_ptr<Node> n = std::move(pending.back());
      pending.pop_back();
      take(*n);
    }
  }
};

constexpr int kHashBits = 17;
// Four plus the largest length part a token holds: 31 in the code byte plus 255 * 32 in the
// extension byte, 8191 + 4 = 8195.
constexpr std::size_t kMaxLength = 8195;
// Largest distance, so distance - 1 fits in the three distance bytes.
constexpr std::size_t kWindow = (std::size_t{1} << 24) - 1;
constexpr int kChainDepth = 32;
// Candidates that share only the hash, not four bytes, end the walk early: on
// data that does not pack, nearly every candidate is one, and each costs a
// cache miss (a full walk made 30 MB take minutes).
constexpr int kChainMisses = 4;
// Larger entries (movies) are stored: the match finder needs four bytes of
// table per byte, and such files are compressed formats already.
constexpr std::size_t kMaxPackedEntry = std::size_t{64} << 20;

// Multiplicative hash keeping the top kHashBits bits; the load is in host order, which does not
// matter because hashes only meet within one call.
uint32_t Hash4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return (v * 2654435761u) >> (32 - kHashBits);
}

}  // namespace

// Converts to 100 ns units from 1601; 11644473600 s lie between the epochs, so 0 gives
// 116444736000000000.
uint64_t FileTimeFromUnix(int64_t seconds) {
  return static_cast<uint64_t>(seconds + 11644473600LL) * 10000000ULL;
}

// Output: a 9-byte head (unpacked size, then packed size with the head, 4 bytes each, then the
// marker), then literals and marker-led match tokens, chosen greedily by the longest match along
// hash chains.
std::vector<uint8_t> PackArchiveData(std::span<const uint8_t> data) {
  std::array<std::size_t, 256> counts{};
  for (uint8_t b : data) ++counts[b];
  // The marker is the least frequent byte (the lowest value on ties), so few literals need the
  // doubling escape.
  const auto marker = static_cast<uint8_t>(std::min_element(counts.begin(), counts.end()) - counts.begin());
  std::vector<uint8_t> out(9, 0);
  out.reserve(data.size() / 2 + 16);
  // head holds the newest position per hash; previous links each position to the older one with
  // the same hash.
  std::vector<int32_t> head(std::size_t{1} << kHashBits, -1);
  std::vector<int32_t> previous(data.size(), -1);
  std::size_t inserted = 0;
  // Chains each position before `end` that has four bytes left; the last three positions are never
  // chained, and `inserted` still moves to `end` so they are not retried.
  auto insertUpTo = [&](std::size_t end) {
    for (; inserted < end && inserted + 4 <= data.size(); ++inserted) {
      const uint32_t h = Hash4(data.data() + inserted);
      previous[inserted] = head[h];
      head[h] = static_cast<int32_t>(inserted);
    }
    inserted = std::max(inserted, end);
  };
  std::size_t i = 0;
  while (i < data.size()) {
    // Positions skipped by the last match are chained before the search, never the current one, so
    // a candidate is always behind i.
    insertUpTo(i);
    std::size_t bestLength = 0;
    std::size_t bestDistance = 0;
    const std::size_t limit = std::min(kMaxLength, data.size() - i);
    if (limit >= 4) {
      int32_t candidate = head[Hash4(data.data() + i)];
      int misses = 0;
      for (int depth = 0; candidate >= 0 && depth < kChainDepth; ++depth) {
        const std::size_t d = i - static_cast<std::size_t>(candidate);
        if (d > kWindow) break;
        std::size_t n = 0;
        while (n < limit && data[static_cast<std::size_t>(candidate) + n] == data[i + n]) ++n;
        // Under four matching bytes means a collision or a miss; the kChainMisses-th ends the
        // walk.
        if (n < 4 && ++misses >= kChainMisses) break;
        if (n > bestLength) {
          bestLength = n;
          bestDistance = d;
          if (n == limit) break;
        }
        candidate = previous[static_cast<std::size_t>(candidate)];
      }
    }
    const std::size_t lengthPart = bestLength >= 4 ? bestLength - 4 : 0;
    const int distanceBytes = bestDistance - 1 <= 0xFF ? 1 : bestDistance - 1 <= 0xFFFF ? 2 : 3;
    const std::size_t cost = 2 + (lengthPart >= 32 ? 1 : 0) + static_cast<std::size_t>(distanceBytes);
    // A token costs the marker, the code byte, an extension byte when the length part reaches 32,
    // and one to three distance bytes. A match no longer than its token is sent as literals:
    // length 4 at distance 300 costs 4 and is refused, while at distance 100 it costs 3 and is
    // taken.
    if (bestLength < 4 || cost >= bestLength) {
      out.push_back(data[i]);
      if (data[i] == marker) out.push_back(marker);
      ++i;
      continue;
    }
    // Low five bits of the length part go in bits 3 to 7, bit 2 flags the extension byte, and
    // distance bytes minus one go in bits 0 and 1. Length 40 at distance 1000 gives part 36, code
    // (4 << 3) | 4 | 1 = 37, extension 1, then 999 in two bytes.
    const unsigned code = static_cast<unsigned>(((lengthPart & 0x1F) << 3) | (lengthPart >= 32 ? 4 : 0) |
                                                static_cast<unsigned>(distanceBytes - 1));
    out.push_back(marker);
    // Codes at or above the marker are raised by one, so a marker followed by itself always means
    // a literal; the largest code is 0xFE, so this never wraps.
    out.push_back(static_cast<uint8_t>(code < marker ? code : code + 1));
    if (lengthPart >= 32) out.push_back(static_cast<uint8_t>(lengthPart >> 5));
    AppendLe(out, bestDistance - 1, distanceBytes);
    i += bestLength;
  }
  // Filled last, when the packed size with the head is known.
  PutLe(out, 0, data.size(), 4);
  PutLe(out, 4, out.size(), 4);
  out[8] = marker;
  return out;
}

std::optional<std::vector<uint8_t>> BuildKitArchive(const std::vector<KitArchiveFile>& files,
                                                     const KitArchiveOptions& options, std::string* error) {
  const int v = options.version;
  if (v < 1 || v > kKitArchiveMaxVersion) {
    *error = "version " + std::to_string(v) + " is not 1 to 6";
    return std::nullopt;
  }
  // Versions before 4 have no code-page field, so names are taken as code page 932 there.
  const uint32_t codePage = v >= 4 ? options.codePage : kKitDefaultCodePage;
  // Table words and header offsets are 8 bytes in version 6 and 4 before; wordLimit is the largest
  // value such a field holds.
  const int word = v >= 6 ? 8 : 4;
  const uint64_t wordLimit = v >= 6 ? ~uint64_t{0} : 0xFFFFFFFFu;

  // The folder tree, names compared as the reader compares them.
  Node root;
  root.directory = true;
  for (const KitArchiveFile& f : files) {
    std::vector<std::string> parts;
    std::string current;
    // Split the Shift-JIS path, then convert each component on its own.
    for (std::size_t i = 0; i < f.path.size();) {
      // Splits only at one-byte separators, so a double-byte character whose second byte equals
      // '\' or '/' stays in the name.
      const std::size_t n = platform::SjisCharLength(f.path, i);
      if (n == 1 && (f.path[i] == '\\' || f.path[i] == '/')) {
        parts.push_back(current);
        current.clear();
      } else {
        current.append(f.path, i, n);
      }
      i += n;
    }
    parts.push_back(current);
    Node* dir = &root;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // This also refuses a leading, trailing or doubled separator, which yields an empty
      // component.
      if (parts[k].empty() || parts[k] == "." || parts[k] == "..") {
        *error = f.path + ": empty, \".\" or \"..\" component";
        return std::nullopt;
      }
      const std::optional<std::string> name = SjisToCodePage(parts[k], codePage);
      if (!name) {
        *error = f.path + ": the name cannot be written in code page " + std::to_string(codePage);
        return std::nullopt;
      }
      const ArchiveNameKey key = MakeArchiveNameKey(*name, codePage);
      const std::string upper(key.upper.begin(), key.upper.end());
      const bool last = k + 1 == parts.size();
      auto it = dir->children.find(upper);
      if (it == dir->children.end()) {
        auto node = std::make_unique<Node>();
        node->name = *name;
        node->directory = !last;
        if (last) node->file = &f;
        it = dir->children.emplace(upper, std::move(node)).first;
      } else if (last || !it->second->directory) {
        *error = f.path + ": " + (last && !it->second->directory ? "a second file of this name"
                                                                 : "names both a file and a folder");
        // An existing node may only be a folder passed through: "a" then "a\b" fails at the file
        // "a", and "a\b" then "a" fails on the folder.
        return std::nullopt;
      }
      dir = it->second.get();
    }
  }

  // Tables in breadth-first order: each folder's entries lie together.
  const std::size_t fileEntrySize = KitFileEntrySize(v);
  const std::size_t dirEntrySize = KitDirectoryEntrySize(v);
  std::vector<Node*> entries{&root};
  std::vector<Node*> directories{&root};
  std::deque<Node*> queue{&root};
  std::map<const Node*, uint64_t> firstEntry;
  while (!queue.empty()) {
    Node* d = queue.front();
    queue.pop_front();
    // A folder's children are appended together right after it is popped, so its first child's
    // address is the current end. Its directoryAddress was set when it was queued, before its
    // children read it as parentDirectory; the root sits at index 0 in both tables, matching the
    // zero defaults.
    firstEntry[d] = entries.size() * fileEntrySize;
    for (auto& [upper, child] : d->children) {
      child->fileAddress = entries.size() * fileEntrySize;
      child->parentDirectory = d->directoryAddress;
      entries.push_back(child.get());
      if (child->directory) {
        child->directoryAddress = directories.size() * dirEntrySize;
        directories.push_back(child.get());
        queue.push_back(child.get());
      }
    }
  }

  // Name table.
  std::vector<uint8_t> names;
  for (Node* n : entries) {
    // Record: unit count and byte sum, 2 bytes each, then the upper-case name padded to units * 4
    // bytes, then the name as written, zero-padded to that size; the empty root name takes 4 + 4 +
    // 4 bytes.
    n->nameAddress = names.size();
    const ArchiveNameKey key = MakeArchiveNameKey(n->name, codePage);
    AppendLe(names, key.units, 2);
    AppendLe(names, key.sum, 2);
    names.insert(names.end(), key.upper.begin(), key.upper.end());
    std::vector<uint8_t> written(key.upper.size(), 0);
    // The padded size (length / 4 + 1 units) exceeds the name length, so the copy fits and ends in
    // a zero byte.
    std::memcpy(written.data(), n->name.data(), n->name.size());
    names.insert(names.end(), written.begin(), written.end());
  }

  // Data area, right after the header.
  const uint64_t dataStart = KitHeaderSize(v);
  const KitArchiveKey key = options.secondKey ? SecondArchiveKey() : MakeArchiveKey();
  // The header area is reserved as zeros and filled at the end, once the offsets are known.
  std::vector<uint8_t> out(dataStart, 0);
  for (Node* n : entries) {
    if (n->directory) continue;
    const std::vector<uint8_t>& data = n->file->data;
    if (data.size() > wordLimit) {
      *error = n->file->path + ": too large for version " + std::to_string(v);
      return std::nullopt;
    }
    std::vector<uint8_t> stored;
    // Packing needs version 2, the first whose file entry has a compressed size. The packed form
    // is kept only when strictly smaller; otherwise compressedSize stays kKitNone and the data is
    // stored.
    if (options.compress && v >= 2 && !data.empty() && data.size() <= kMaxPackedEntry) {
      stored = PackArchiveData(data);
      if (stored.size() < data.size()) {
        n->compressedSize = stored.size();
      } else {
        stored.clear();
      }
    }
    if (n->compressedSize == kKitNone) stored = data;
    // Counted from dataStart. From version 5 a packed entry is still keyed by its unpacked size,
    // data.size().
    n->dataAddress = out.size() - dataStart;
    // Versions below 5 key every byte by its file offset, later ones by the entry's size.
    XorArchiveBytes(stored.data(), stored.size(), v >= 5 ? data.size() : out.size(), key);
    out.insert(out.end(), stored.begin(), stored.end());
  }

  // File and directory tables.
  std::vector<uint8_t> fileTable(entries.size() * fileEntrySize, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Node* n = entries[i];
    const std::size_t at = i * fileEntrySize;
    // Layout in words w: name address, then attributes (0x10 folder, 0x20 file), then three equal
    // 8-byte times at 2w, then at 2w + 24 the data or directory address, unpacked size and (from
    // version 2) compressed size. The root has no file, so its time and size are 0.
    const uint64_t time = n->file ? n->file->fileTime : 0;
    PutLe(fileTable, at, n->nameAddress, word);
    PutLe(fileTable, at + word, n->directory ? kKitDirectoryAttribute : 0x20, word);
    const std::size_t times = v >= 6 ? 16 : 8;
    PutLe(fileTable, at + times, time, 8);
    PutLe(fileTable, at + times + 8, time, 8);
    PutLe(fileTable, at + times + 16, time, 8);
    const std::size_t rest = v >= 6 ? 40 : 32;
    PutLe(fileTable, at + rest, n->directory ? n->directoryAddress : n->dataAddress, word);
    PutLe(fileTable, at + rest + word, n->file ? n->file->data.size() : 0, word);
    if (v >= 2) PutLe(fileTable, at + rest + 2 * word, n->directory ? kKitNone : n->compressedSize, word);
  }
  std::vector<uint8_t> dirTable(directories.size() * dirEntrySize, 0);
  // Each entry: its own file-table address, the parent's directory address (kKitNone for the
  // root), the child count, then the first child's file-table address.
  for (std::size_t i = 0; i < directories.size(); ++i) {
    const Node* d = directories[i];
    const std::size_t at = i * dirEntrySize;
    PutLe(dirTable, at, d->fileAddress, word);
    PutLe(dirTable, at + word, d == &root ? kKitNone : d->parentDirectory, word);
    PutLe(dirTable, at + 2 * word, d->children.size(), word);
    PutLe(dirTable, at + 3 * word, firstEntry[d], word);
  }

  // Table offsets are relative to the head, which begins right after the data.
  std::vector<uint8_t> head = names;
  const uint64_t fileTableOffset = head.size();
  head.insert(head.end(), fileTable.begin(), fileTable.end());
  const uint64_t dirTableOffset = head.size();
  head.insert(head.end(), dirTable.begin(), dirTable.end());
  const uint64_t headStart = out.size();
  // The head size is a 4-byte header field in every version, so it stays within 32 bits even in
  // version 6.
  if (headStart > wordLimit || head.size() > 0xFFFFFFFFu) {
    *error = "the archive is too large for version " + std::to_string(v);
    return std::nullopt;
  }
  // The key position is the head's file offset before version 5, and 0 from version 5 on.
  XorArchiveBytes(head.data(), head.size(), v >= 5 ? 0 : headStart, key);
  out.insert(out.end(), head.begin(), head.end());

  // Header.
  out[0] = 'D';
  out[1] = 'X';
  PutLe(out, 2, static_cast<uint64_t>(v), 2);
  PutLe(out, 4, head.size(), 4);
  if (v >= 6) {
    PutLe(out, 8, dataStart, 8);
    PutLe(out, 16, headStart, 8);
    PutLe(out, 24, fileTableOffset, 8);
    PutLe(out, 32, dirTableOffset, 8);
    PutLe(out, 40, codePage, 8);
  } else {
    PutLe(out, 8, dataStart, 4);
    PutLe(out, 12, headStart, 4);
    PutLe(out, 16, fileTableOffset, 4);
    PutLe(out, 20, dirTableOffset, 4);
    if (v >= 4) PutLe(out, 24, codePage, 4);
  }
  // The whole header, magic included, is scrambled from key position 0, after every field is in
  // place.
  XorArchiveBytes(out.data(), dataStart, 0, key);
  return out;
}

}  // namespace koru::resources
