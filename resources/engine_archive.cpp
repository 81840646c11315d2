/*
 * Reads the engine archives' indexes from the data folder into the global tables declared in the
 * header, reads entry bytes back by offset and size, and scrambles or descrambles script entries.
 * LoadArchiveIndexes drives start-up: it names each slot, opens it through the file layer's
 * OpenDataFile and parses its header and fixed-size records with ReadEngineArchiveIndex, which
 * upper-cases the names so that FindScriptArchiveEntry can look them up in any case. A found
 * script entry's offset and size go to ReadEngineArchiveBytes, which opens the archive again for
 * each read and closes it afterwards.
 */
#include "resources/engine_archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/sjis.h"
#include "platform/vector_level.h"
#include "resources/file_layer.h"
#include "resources/format_keys.h"

#if defined(KORU_X86)
#include <emmintrin.h>
#endif

namespace koru::resources {
namespace {


// 0 when fstat fails, so a nonempty index then counts as Damaged because the file seems shorter
// than its header.
uint64_t StreamSize(std::FILE* f) {
  struct stat st {};
  if (::fstat(::fileno(f), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// Slot 0 has no number, slot k the number k + 1: Numbered("kr_scr", 1) gives "kr_scr2.kru".
std::string Numbered(const char* stem, int slot) {
  return slot == 0 ? std::string(stem) + ".kru" : std::string(stem) + std::to_string(slot + 1) + ".kru";
}

// Reads the index of the data-folder archive `path`: nullopt when the file
// cannot be opened; `index` is empty unless the index was loaded.
std::optional<IndexResult> LoadIndex(const std::string& path, EngineArchiveKind kind, EngineArchiveIndex* index) {
  *index = EngineArchiveIndex{};
  std::FILE* f = OpenDataFile(path);
  if (!f) return std::nullopt;
  // The result is passed on even when it is not Loaded: only a file that cannot be opened gives
  // nullopt, so callers can tell a missing archive from a refused one.
  const IndexResult result = ReadEngineArchiveIndex(f, StreamSize(f), kind, index);
  // Leaves no partly filled index behind for a refused or damaged archive.
  if (result != IndexResult::Loaded) *index = EngineArchiveIndex{};
  std::fclose(f);
  return result;
}

}  // namespace

IndexResult ReadEngineArchiveIndex(std::FILE* stream, uint64_t fileSize, EngineArchiveKind kind,
                                   EngineArchiveIndex* index) {
  *index = EngineArchiveIndex{};
  uint8_t header[kEngineArchiveHeaderSize];
  if (std::fread(header, 1, sizeof header, stream) != sizeof header) return IndexResult::Damaged;
  // Scripts need all four magic bytes; pictures below check "KR" and the fourth byte only, so any
  // third byte passes; music gets no magic check at all.
  if (kind == EngineArchiveKind::Script && std::memcmp(header, "KRE0", 4) != 0) return IndexResult::HeaderRefused;
  if (kind == EngineArchiveKind::Picture && (header[0] != 'K' || header[1] != 'R' || header[3] != '1')) {
    return IndexResult::HeaderRefused;
  }
  // Both counts are 16-bit little-endian, so an index holds at most 65535 records of at most 65535
  // bytes each.
  const std::size_t recordSize = platform::LoadLe16(header + 4);
  const std::size_t count = platform::LoadLe16(header + 6);
  // An empty archive loads even when its record size is too small for the fields.
  if (count == 0) return IndexResult::Loaded;
  // The trailing fields: line base (scripts only), size and offset.
  const std::size_t fields = kind == EngineArchiveKind::Script ? 12 : 8;
  // At least one byte must be left in front of the fields for the name's NUL.
  if (recordSize < fields + 1) return IndexResult::Damaged;
  const uint64_t tableBytes = uint64_t{recordSize} * count;
  // The table must fit between the header and the end of the file; checking the header size first
  // keeps the subtraction from wrapping.
  if (fileSize < kEngineArchiveHeaderSize || tableBytes > fileSize - kEngineArchiveHeaderSize) {
    return IndexResult::Damaged;
  }
  std::vector<uint8_t> table(tableBytes);
  if (std::fread(table.data(), 1, table.size(), stream) != table.size()) return IndexResult::Damaged;
  for (std::size_t i = 0; i < count; ++i) {
    // Each record is the NUL-ended name at its start and the fields at its end: with a record size
    // of 32 in a script archive, the name has bytes 0..19, the line base 20..23, the size 24..27
    // and the offset 28..31.
    const uint8_t* r = table.data() + i * recordSize;
    const std::size_t nameRoom = recordSize - fields;
    // The NUL is looked for only in the name's room, so a name never overlaps the fields.
    const void* nul = std::memchr(r, 0, nameRoom);
    if (!nul) continue;  // a name without its NUL would run into the fields
    const uint8_t* end = r + recordSize;
    const uint32_t size = platform::LoadLe32(end - 8);
    const uint32_t offset = platform::LoadLe32(end - 4);
    // Offsets count from the start of the file, so offset + size must stay within it; the sum is
    // taken in 64 bits so it cannot wrap.
    if (uint64_t{offset} + size > fileSize) continue;  // the entry lies outside the file
    const std::string_view name(reinterpret_cast<const char*>(r), static_cast<const uint8_t*>(nul) - r);
    index->names.Add(platform::SjisToUpper(name));
    // Names, values, sizes and offsets are pushed together, so one index reaches the same record
    // in each of them.
    if (kind == EngineArchiveKind::Script) index->values.push_back(platform::LoadLe32(end - 12));
    index->sizes.push_back(size);
    index->offsets.push_back(offset);
  }
  return IndexResult::Loaded;
}

// Every slot is reset before it is read, so calling this again drops whatever an earlier call
// loaded.
bool LoadArchiveIndexes() {
  // 1. Script archives; the first one must exist.
  for (int slot = 0; slot < kScriptArchiveSlots; ++slot) {
    gScriptArchivePaths[slot] = Numbered("kr_scr", slot);
    gScriptArchiveNames[slot].Clear();
    gScriptArchiveOffsets[slot].clear();
    gScriptArchiveSizes[slot].clear();
    gScriptArchiveValues[slot].clear();
    gScriptArchiveCounts[slot] = 0;
    gScriptArchiveScrambled[slot] = 0;
    EngineArchiveIndex index;
    const std::optional<IndexResult> result = LoadIndex(gScriptArchivePaths[slot], EngineArchiveKind::Script, &index);
    if (!result) {
      // Returns at once: script slots 1 and 2 and every later archive kind keep whatever they
      // held.
      if (slot == 0) return true;
      continue;
    }
    if (*result != IndexResult::Loaded) continue;
    // Set only for a loaded index, and then always, so every entry found in these archives is read
    // as scrambled.
    gScriptArchiveScrambled[slot] = 1;
    gScriptArchiveCounts[slot] = index.names.Count();
    gScriptArchiveNames[slot] = std::move(index.names);
    gScriptArchiveValues[slot] = std::move(index.values);
    gScriptArchiveSizes[slot] = std::move(index.sizes);
    gScriptArchiveOffsets[slot] = std::move(index.offsets);
  }
  // 2. Picture archives: any slot may be missing.
  for (int slot = 0; slot < kPictureArchiveSlots; ++slot) {
    gPictureArchivePaths[slot] = Numbered("kr_gra", slot);
    EngineArchiveIndex index;
    // Present means the file opened, whatever its header, which is why has_value is taken rather
    // than the result itself.
    gPictureArchivePresent[slot] =
        LoadIndex(gPictureArchivePaths[slot], EngineArchiveKind::Picture, &index).has_value() ? 1 : 0;
    // A refused or damaged index is empty, so the count is 0 and the name list holds nothing.
    gPictureArchiveCounts[slot] = index.names.Count();
    gPictureArchiveNames[slot] = std::move(index.names);
    gPictureArchiveSizes[slot] = std::move(index.sizes);
    gPictureArchiveOffsets[slot] = std::move(index.offsets);
  }
  // 3. WADY music.
  gBgmArchivePath = "kr_bgm.kru";
  gBgmArchive = StreamArchive{};
  gBgmIsWady = 0;
  {
    EngineArchiveIndex index;
    // As with pictures, an archive that opens counts as WADY even when its index was damaged.
    if (LoadIndex(gBgmArchivePath, EngineArchiveKind::Music, &index)) gBgmIsWady = 1;
    gBgmArchive.count = index.names.Count();
    gBgmArchive.names = std::move(index.names);
    gBgmArchive.sizes = std::move(index.sizes);
    gBgmArchive.offsets = std::move(index.offsets);
  }
  // 4. Ogg music wins when both exist.
  gOggArchivePath = "kr_ogm.kru";
  // Only checked for existence; the Ogg archive itself is read through the kit.
  if (std::FILE* f = OpenDataFile(gOggArchivePath)) {
    std::fclose(f);
    gBgmIsWady = 0;
  }
  // 5. Kit-format archives: presence and folder prefixes.
  for (int slot = 0; slot < kKitArchiveSlots; ++slot) {
    const std::string voice = Numbered("kr_cv", slot);
    const std::string effect = Numbered("kr_se", slot);
    const std::string png = Numbered("kr_pg", slot);
    gVoiceArchivePresent[slot] = DataFileExists(voice) ? 1 : 0;
    gPngArchivePresent[slot] = DataFileExists(png) ? 1 : 0;
    // Drops the ".kru" and adds a backslash: "kr_cv2.kru" becomes "kr_cv2\".
    auto prefix = [](const std::string& file) { return file.substr(0, file.size() - 4) + "\\"; };
    gVoiceArchivePrefixes[slot] = prefix(voice);
    gEffectArchivePrefixes[slot] = prefix(effect);
    gPngArchivePrefixes[slot] = prefix(png);
  }
  // Append archives are never opened, so no slot is ever marked valid.
  gAppendArchiveValid.fill(0);
  // 6. The lists the script compiler's source lookup fills later.
  for (platform::StringList& l : gSpareLists) l.Clear();
  gSourceScriptNames.Clear();
  gSourceScriptPaths.Clear();
  return false;
}

// Returns false with `out` empty on every failure, so a caller never sees part of an entry.
bool ReadEngineArchiveBytes(const std::string& path, uint32_t offset, uint32_t size, std::vector<uint8_t>* out) {
  out->clear();
  std::FILE* f = OpenDataFile(path);
  if (!f) return false;
  // The span is checked against the file's current size before any byte is read; a failing fstat
  // gives size 0, which fails any nonempty span.
  bool ok = uint64_t{offset} + size <= StreamSize(f) && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
  if (ok) {
    out->resize(size);
    ok = std::fread(out->data(), 1, size, f) == size;
  }
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}

// The three slots are searched last to first, so an entry in "kr_scr3.kru" hides one of the same
// name in the earlier archives.
std::optional<ScriptArchiveEntry> FindScriptArchiveEntry(std::string_view name) {
  const std::string upper = platform::SjisToUpper(name);
  for (int slot = kScriptArchiveSlots - 1; slot >= 0; --slot) {
    const int i = gScriptArchiveNames[slot].IndexOf(upper);
    if (i < 0) continue;
    ScriptArchiveEntry e;
    e.slot = slot;
    e.index = i;
    // The index from the name list reaches the parallel vectors because all four were filled
    // record by record together.
    e.lineBase = gScriptArchiveValues[slot][i];
    e.offset = gScriptArchiveOffsets[slot][i];
    e.size = gScriptArchiveSizes[slot][i];
    e.scrambled = gScriptArchiveScrambled[slot] != 0;
    return e;
  }
  return std::nullopt;
}

// The bytes come as stored; descrambling is left to the caller.
bool ReadScriptArchiveEntry(const ScriptArchiveEntry& entry, std::vector<uint8_t>* bytes) {
  return ReadEngineArchiveBytes(gScriptArchivePaths[entry.slot], entry.offset, entry.size, bytes);
}

namespace {

// The key written out many times over, so that a long run of bytes finds its
// key bytes in one stretch, sixteen at a time.
constexpr std::size_t kKeyRunLength = kScriptScrambleKeyLength * 80;
// Holds one key length more than kKeyRunLength, so a run of up to kKeyRunLength bytes starting at
// any key position below the key length stays inside the array.
constexpr auto kRepeatedKey = [] {
  std::array<uint8_t, kKeyRunLength + kScriptScrambleKeyLength> key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    key[i] = static_cast<uint8_t>(kScriptScrambleKey[i % kScriptScrambleKeyLength]);
  }
  return key;
}();

// Byte p moves by key byte p % length, down (`sign` -1) or up (+1).
void MoveByKey(std::span<uint8_t> entry, int sign) {
  // Byte 16 uses key byte 16 mod the key length, so the key position keeps pace with the entry
  // position instead of starting at 0.
  std::size_t k = kScriptPlainHeaderSize % kScriptScrambleKeyLength;
  for (std::size_t p = kScriptPlainHeaderSize; p < entry.size();) {
    // Works in runs no longer than the repeated key so that every run reads its key bytes in a
    // line.
    const std::size_t n = std::min(entry.size() - p, kKeyRunLength);
    uint8_t* bytes = entry.data() + p;
    const uint8_t* key = kRepeatedKey.data() + k;
    std::size_t j = 0;
#if defined(KORU_X86)
    // Sixteen bytes at a time with wrapping 8-bit add or subtract; the byte loop below finishes
    // the rest of the run, and on builds without KORU_X86 it does the whole run.
    for (; j + 16 <= n; j += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + j));
      const __m128i by = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + j));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + j), sign < 0 ? _mm_sub_epi8(v, by) : _mm_add_epi8(v, by));
    }
#endif
    // Arithmetic wraps mod 256, so adding undoes subtracting exactly: 0x05 scrambled with key byte
    // 0x10 becomes 0xF5 and goes back to 0x05.
    for (; j < n; ++j) bytes[j] = static_cast<uint8_t>(sign < 0 ? bytes[j] - key[j] : bytes[j] + key[j]);
    p += n;
    // Carries the key position into the next run so that the key stays aligned across run
    // boundaries.
    k = (k + n) % kScriptScrambleKeyLength;
  }
}

}  // namespace

// Subtracting the key scrambles; DescrambleScriptBytes adds it back. Entries of 16 bytes or fewer
// are left as they are.
void ScrambleScriptBytes(std::span<uint8_t> entry) { MoveByKey(entry, -1); }

void DescrambleScriptBytes(std::span<uint8_t> entry) { MoveByKey(entry, +1); }

}  // namespace koru::resources
