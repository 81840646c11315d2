// The engine's own archives ("KR" magic family): compiled scripts, packed
// pictures and WADY music, each a 16-byte header and a table of fixed-size
// index records naming entries by offset and size. The indexes are read once
// at start-up and kept for the whole run; an entry is read by opening the
// archive, reading its bytes and closing the file again. The kit-format
// archives (voices, effects, PNG pictures, Ogg music) are only recorded here:
// which exist, and the folder prefix that reaches them through the file layer.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::resources {

inline constexpr int kScriptArchiveSlots = 3;
inline constexpr int kPictureArchiveSlots = 10;
inline constexpr int kKitArchiveSlots = 10;
inline constexpr std::size_t kEngineArchiveHeaderSize = 16;

// Script archives: "kr_scr.kru", "kr_scr2.kru", "kr_scr3.kru".
inline std::array<std::string, kScriptArchiveSlots> gScriptArchivePaths;
inline std::array<platform::StringList, kScriptArchiveSlots> gScriptArchiveNames;
inline std::array<std::vector<uint32_t>, kScriptArchiveSlots> gScriptArchiveOffsets;
inline std::array<std::vector<uint32_t>, kScriptArchiveSlots> gScriptArchiveSizes;
// Each entry's base in the already-read line bits (the line counts of the scripts before it).
inline std::array<std::vector<uint32_t>, kScriptArchiveSlots> gScriptArchiveValues;
inline std::array<int32_t, kScriptArchiveSlots> gScriptArchiveCounts{};
inline std::array<int32_t, kScriptArchiveSlots> gScriptArchiveScrambled{};

// Picture archives: "kr_gra.kru", "kr_gra2.kru" ... "kr_gra10.kru".
inline std::array<std::string, kPictureArchiveSlots> gPictureArchivePaths;
inline std::array<platform::StringList, kPictureArchiveSlots> gPictureArchiveNames;
inline std::array<std::vector<uint32_t>, kPictureArchiveSlots> gPictureArchiveOffsets;
inline std::array<std::vector<uint32_t>, kPictureArchiveSlots> gPictureArchiveSizes;
inline std::array<int32_t, kPictureArchiveSlots> gPictureArchiveCounts{};
// 1 when the file could be opened, even when its header was refused.
inline std::array<int32_t, kPictureArchiveSlots> gPictureArchivePresent{};

// The WADY music archive "kr_bgm.kru".
struct StreamArchive {
  platform::StringList names;
  std::vector<uint32_t> offsets;
  std::vector<uint32_t> sizes;
  int32_t count = 0;
};
inline std::string gBgmArchivePath;
inline StreamArchive gBgmArchive;
inline std::string gOggArchivePath;
// 1: music comes from the WADY archive; 0: from Ogg files through the kit.
inline int32_t gBgmIsWady = 0;

// Kit-format archives: slot 0 has no number, slot k the number k + 1.
inline std::array<int32_t, kKitArchiveSlots> gVoiceArchivePresent{};
inline std::array<int32_t, kKitArchiveSlots> gPngArchivePresent{};
// "kr_cv\" ... "kr_cv10\", and the same for effects and PNG pictures.
inline std::array<std::string, kKitArchiveSlots> gVoiceArchivePrefixes;
inline std::array<std::string, kKitArchiveSlots> gEffectArchivePrefixes;
inline std::array<std::string, kKitArchiveSlots> gPngArchivePrefixes;

// The engine uses no append archives: all 0 for the whole run.
inline std::array<int32_t, 10> gAppendArchiveValid{};
inline std::array<platform::StringList, 2> gSpareLists;
inline platform::StringList gSourceScriptNames;
inline platform::StringList gSourceScriptPaths;

// Reads every index. True when "kr_scr.kru" cannot be opened (nothing after
// it is loaded); false when done.
bool LoadArchiveIndexes();

// --- One index ------------------------------------------------------------

enum class EngineArchiveKind { Script, Picture, Music };

struct EngineArchiveIndex {
  platform::StringList names;  // upper-cased, in record order
  std::vector<uint32_t> values;  // scripts only
  std::vector<uint32_t> sizes;
  std::vector<uint32_t> offsets;
};

// How an index was read.
enum class IndexResult {
  Loaded,
  HeaderRefused,  // the archive is not of the kind asked for: the index stays empty
  Damaged,        // a short index or a record size too small for its fields: empty
};

// Reads the index of the archive at the stream's start. `fileSize` bounds the
// entries: a record whose name lacks its NUL, or whose entry lies outside the
// file, is left out; the rest of the index stays usable.
IndexResult ReadEngineArchiveIndex(std::FILE* stream, uint64_t fileSize, EngineArchiveKind kind,
                                   EngineArchiveIndex* index);

// Reads `size` bytes at `offset` of the engine archive `path` (a data-folder
// name); false when the file cannot be opened or the span lies outside it.
bool ReadEngineArchiveBytes(const std::string& path, uint32_t offset, uint32_t size, std::vector<uint8_t>* out);

// --- Scripts --------------------------------------------------------------

struct ScriptArchiveEntry {
  int slot = 0;   // the archive: 0 "kr_scr.kru", 1 "kr_scr2.kru", 2 "kr_scr3.kru"
  int index = 0;  // record number in its index
  uint32_t lineBase = 0;  // the entry's base in the already-read line bits
  uint32_t offset = 0;
  uint32_t size = 0;
  bool scrambled = true;
};

// The script `name` (any case), looked for from the third archive down to
// "kr_scr.kru" so that a later archive overrides an earlier one.
std::optional<ScriptArchiveEntry> FindScriptArchiveEntry(std::string_view name);
// The entry's stored bytes (still scrambled when `entry.scrambled`).
bool ReadScriptArchiveEntry(const ScriptArchiveEntry& entry, std::vector<uint8_t>* bytes);

// The script scrambling: every byte from position 16 of an entry is stored as
// plain - key[position mod 13] (the build's kScriptScrambleKey).
inline constexpr std::size_t kScriptPlainHeaderSize = 16;
void ScrambleScriptBytes(std::span<uint8_t> entry);
void DescrambleScriptBytes(std::span<uint8_t> entry);

KORU_FRESH_STATE(EngineArchive, gScriptArchivePaths, gScriptArchiveNames, gScriptArchiveOffsets, gScriptArchiveSizes,
    gScriptArchiveValues, gScriptArchiveCounts, gScriptArchiveScrambled, gPictureArchivePaths, gPictureArchiveNames,
    gPictureArchiveOffsets, gPictureArchiveSizes, gPictureArchiveCounts, gPictureArchivePresent, gBgmArchivePath,
    gBgmArchive, gOggArchivePath, gBgmIsWady, gVoiceArchivePresent, gPngArchivePresent, gVoiceArchivePrefixes,
    gEffectArchivePrefixes, gPngArchivePrefixes, gAppendArchiveValid, gSpareLists, gSourceScriptNames,
    gSourceScriptPaths);

}  // namespace koru::resources
