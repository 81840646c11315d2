/*
 * Tests the engine's archive indexes, their script scrambling and the archive writer. Each test
 * opens a TempDataFolder, writes archive files into it, and calls LoadArchiveIndexes, which fills
 * global per-slot tables of presence, names, counts, values and offsets that the tests then read
 * back. The archives come from BuildEngineArchive, or are assembled byte by byte with RawArchive
 * and Record to get damaged layouts. Script entries can then be found by name and read back, and
 * the writer's refusals are checked on their own.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/format_keys.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDataFolder;
using test::WriteBytes;

// A build failure is reported as a test failure with the writer's message, and the test gets empty
// bytes instead of stopping.
Bytes Archive(std::string_view magic, const std::vector<EngineArchiveSource>& entries, bool withValue) {
  std::string error;
  const auto a = BuildEngineArchive(magic, entries, withValue, &error);
  EXPECT_TRUE(a) << error;
  return a ? *a : Bytes{};
}

// Script archives use family digit 0 and carry a value field per record, which the lookup test
// reads back as lineBase; picture archives have no value field.
Bytes ScriptArchive(const std::vector<EngineArchiveSource>& entries) { return Archive("KRE0", entries, true); }
Bytes PictureArchive(const std::vector<EngineArchiveSource>& entries) { return Archive("KRG1", entries, false); }

// A header and raw records, for the damaged cases the writer cannot make.
Bytes RawArchive(std::string_view magic, uint16_t recordSize, uint16_t count, const Bytes& records) {
  // The header is 16 bytes. It holds the magic, then the record size and the count as
  // little-endian 16-bit fields at bytes 4 and 6, then zeros. Records follow from byte 16.
  Bytes b(16 + records.size(), 0);
  std::copy(magic.begin(), magic.end(), b.begin());
  b[4] = static_cast<uint8_t>(recordSize);
  b[5] = static_cast<uint8_t>(recordSize >> 8);
  b[6] = static_cast<uint8_t>(count);
  b[7] = static_cast<uint8_t>(count >> 8);
  std::copy(records.begin(), records.end(), b.begin() + 16);
  return b;
}

// Record size is nameRoom plus 4 bytes per field. With nameRoom 8 and no value that is 8 + 4 + 4 =
// 16, the size the damaged cases put in their headers.
Bytes Record(std::string_view name, std::size_t nameRoom, uint32_t value, uint32_t size, uint32_t offset,
             bool withValue) {
  Bytes r(nameRoom, 0);
  std::copy(name.begin(), name.end(), r.begin());
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  if (withValue) put(value);
  put(size);
  put(offset);
  return r;
}

// Here LoadArchiveIndexes returns true, where every successful load below returns false.
TEST(EngineArchives, MissingFirstScriptArchiveStopsTheLoad) {
  TempDataFolder folder;
  WriteBytes("kr_gra.kru", PictureArchive({{"BG", {1}, 0}}));
  EXPECT_TRUE(LoadArchiveIndexes());
}

TEST(EngineArchives, OnlyTheScriptArchive) {
  TempDataFolder folder;
  WriteBytes("kr_scr.kru", ScriptArchive({{"_start", Bytes(20, 1), 0}, {"sub", Bytes(30, 2), 12}}));
  ASSERT_FALSE(LoadArchiveIndexes());
  EXPECT_EQ(gScriptArchiveCounts[0], 2);
  // Names are stored upper-cased, and script slot 1, which has no file, is left unscrambled.
  EXPECT_EQ(gScriptArchiveNames[0].At(0), "_START");
  EXPECT_EQ(gScriptArchiveValues[0][1], 12u);
  EXPECT_EQ(gScriptArchiveScrambled[0], 1);
  EXPECT_EQ(gScriptArchiveScrambled[1], 0);
  for (int slot = 0; slot < kPictureArchiveSlots; ++slot) {
    EXPECT_EQ(gPictureArchivePresent[slot], 0);
    EXPECT_EQ(gPictureArchiveNames[slot].Count(), 0);
  }
  EXPECT_EQ(gBgmIsWady, 0);
  EXPECT_EQ(gBgmArchive.count, 0);
  for (int32_t v : gAppendArchiveValid) EXPECT_EQ(v, 0);
  // The prefix and path tables are filled even for absent files: index i names number i + 1, and
  // index 0 has no number.
  EXPECT_EQ(gVoiceArchivePrefixes[0], "kr_cv\\");
  EXPECT_EQ(gVoiceArchivePrefixes[9], "kr_cv10\\");
  EXPECT_EQ(gEffectArchivePrefixes[1], "kr_se2\\");
  EXPECT_EQ(gPngArchivePrefixes[4], "kr_pg5\\");
  EXPECT_EQ(gScriptArchivePaths[2], "kr_scr3.kru");
  EXPECT_EQ(gPictureArchivePaths[9], "kr_gra10.kru");
}

TEST(EngineArchives, OggMusicWinsOverWadyButTheWadyIndexStillLoads) {
  TempDataFolder folder;
  WriteBytes("kr_scr.kru", ScriptArchive({}));
  WriteBytes("kr_bgm.kru", Archive("KRB2", {{"M01", Bytes(48, 0), 0}, {"M02", Bytes(48, 1), 0}}, false));
  ASSERT_FALSE(LoadArchiveIndexes());
  // The KRB2 index marks the music as WADY; an ogm file of any content then clears the flag but
  // keeps the index. The lower-case lookup below shows that names match without regard to case.
  EXPECT_EQ(gBgmIsWady, 1);
  EXPECT_EQ(gBgmArchive.count, 2);
  WriteBytes("kr_ogm.kru", Bytes{1});
  ASSERT_FALSE(LoadArchiveIndexes());
  EXPECT_EQ(gBgmIsWady, 0);
  EXPECT_EQ(gBgmArchive.names.IndexOf("m02"), 1);
}

TEST(EngineArchives, HeaderTestsByKindAndSlotGaps) {
  TempDataFolder folder;
  WriteBytes("kr_scr.kru", ScriptArchive({{"A", {1}, 0}}));
  // Script archives need type letter E and family 0; the two refused here leave their slots empty.
  WriteBytes("kr_scr2.kru", Archive("KRN0", {{"B", {1}, 0}}, true));  // not type E
  WriteBytes("kr_scr3.kru", Archive("KRE1", {{"C", {1}, 0}}, true));  // not family 0
  WriteBytes("kr_gra.kru", Archive("KRQ1", {{"ANY", {1}, 0}}, false));  // any type letter
  // A missing kr_gra2 leaves slot 1 absent but does not stop the scan from loading slot 2.
  WriteBytes("kr_gra3.kru", PictureArchive({{"THIRD", {1}, 0}}));       // the second is missing
  // A refused or empty picture archive still counts as present, with no names.
  WriteBytes("kr_gra4.kru", Archive("KRG2", {{"NOPE", {1}, 0}}, false));  // refused, still present
  WriteBytes("kr_gra5.kru", PictureArchive({}));                          // no records
  // Voice and PNG archives count as present from the file alone; kr_cv3 fills voice slot 2.
  WriteBytes("kr_cv3.kru", Bytes{1});
  WriteBytes("kr_pg.kru", Bytes{1});
  ASSERT_FALSE(LoadArchiveIndexes());
  EXPECT_EQ(gScriptArchiveNames[1].Count(), 0);
  EXPECT_EQ(gScriptArchiveNames[2].Count(), 0);
  EXPECT_EQ(gScriptArchiveScrambled[2], 0);
  EXPECT_EQ(gPictureArchiveNames[0].IndexOf("any"), 0);
  EXPECT_EQ(gPictureArchivePresent[1], 0);
  EXPECT_EQ(gPictureArchivePresent[2], 1);
  EXPECT_EQ(gPictureArchiveNames[2].At(0), "THIRD");
  EXPECT_EQ(gPictureArchivePresent[3], 1);
  EXPECT_EQ(gPictureArchiveNames[3].Count(), 0);
  EXPECT_EQ(gPictureArchivePresent[4], 1);
  EXPECT_EQ(gPictureArchiveCounts[4], 0);
  EXPECT_EQ(gVoiceArchivePresent[2], 1);
  EXPECT_EQ(gVoiceArchivePresent[0], 0);
  EXPECT_EQ(gPngArchivePresent[0], 1);
}

TEST(EngineArchives, FileNamesMatchWithoutRegardToCase) {
  TempDataFolder folder;
  WriteBytes("KR_SCR.KRU", ScriptArchive({{"x", {1}, 0}}));
  WriteBytes("Kr_Gra2.Kru", PictureArchive({{"y", {1}, 0}}));
  ASSERT_FALSE(LoadArchiveIndexes());
  EXPECT_EQ(gScriptArchiveCounts[0], 1);
  EXPECT_EQ(gPictureArchivePresent[1], 1);
}

TEST(EngineArchives, DamagedIndexesAreRefusedWithoutReadingPastThem) {
  TempDataFolder folder;
  WriteBytes("kr_scr.kru", ScriptArchive({}));
  const Bytes good = Record("GOOD", 8, 0, 1, 16, false);
  struct Case {
    const char* what;
    Bytes archive;
    std::vector<std::string> kept;
  };
  // Joins a and b: the inner copy returns the end of a, where b is placed.
  auto two = [](const Bytes& a, const Bytes& b) {
    Bytes both(a.size() + b.size());
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), both.begin()));
    return both;
  };
  // The name fills its room: no NUL.
  const Bytes noNul =
      RawArchive("KRG1", 16, 2, two(Record("ABCDEFGH", 8, 0, 1, 16, false), Record("OK", 8, 0, 1, 16, false)));
  // The first entry runs past the file's end.
  const Bytes outside =
      RawArchive("KRG1", 16, 2, two(Record("FAR", 8, 0, 100, 40, false), Record("NEAR", 8, 0, 4, 16, false)));
  // Damage to the header or the sizes drops the whole index, while a bad record drops only itself.
  // In the last case the file is 16 + 32 = 48 bytes, so FAR at 40 + 100 is outside it and NEAR at
  // 16 + 4 is not.
  const std::vector<Case> cases = {
      {"an index shorter than its records", RawArchive("KRG1", 16, 3, good), {}},
      {"a record size too small for its fields", RawArchive("KRG1", 8, 1, Bytes(8, 'A')), {}},
      {"a header cut short", Bytes{'K', 'R', 'G', '1', 16, 0}, {}},
      {"a name without its NUL", noNul, {"OK"}},
      {"an entry outside the file", outside, {"NEAR"}},
  };
  for (const Case& c : cases) {
    WriteBytes("kr_gra.kru", c.archive);
    ASSERT_FALSE(LoadArchiveIndexes()) << c.what;
    EXPECT_EQ(gPictureArchivePresent[0], 1) << c.what;
    // Offsets are kept only for kept names, so both tables stay the same length.
    EXPECT_EQ(gPictureArchiveNames[0].items, c.kept) << c.what;
    EXPECT_EQ(gPictureArchiveOffsets[0].size(), c.kept.size()) << c.what;
  }
}

TEST(EngineArchives, ScriptLookupPrefersTheLaterArchiveAndReadsTheEntry) {
  TempDataFolder folder;
  WriteBytes("kr_scr.kru", ScriptArchive({{"_start", Bytes(20, 1), 0}, {"common", Bytes(18, 2), 7}}));
  WriteBytes("kr_scr3.kru", ScriptArchive({{"COMMON", Bytes(17, 3), 40}}));
  ASSERT_FALSE(LoadArchiveIndexes());
  const auto common = FindScriptArchiveEntry("Common");
  ASSERT_TRUE(common);
  // The match comes from kr_scr3, slot 2, over slot 0, and lineBase is that record's value field
  // of 40.
  EXPECT_EQ(common->slot, 2);
  EXPECT_EQ(common->lineBase, 40u);
  Bytes bytes;
  ASSERT_TRUE(ReadScriptArchiveEntry(*common, &bytes));
  // The read gives back the bytes exactly as they were given to the writer.
  EXPECT_EQ(bytes, Bytes(17, 3));
  const auto start = FindScriptArchiveEntry("_start");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->slot, 0);
  EXPECT_FALSE(FindScriptArchiveEntry("missing"));
  // An entry span outside the file is refused rather than read short.
  EXPECT_FALSE(ReadEngineArchiveBytes("kr_scr.kru", 10, 4000, &bytes));
  // The failed read also empties the buffer, which still held 17 bytes from the read above.
  EXPECT_TRUE(bytes.empty());
}

TEST(ScriptScrambling, MatchesAHandComputedVectorForTheDefaultKey) {
  // The expected bytes hold only for this key, so a build with another key skips the test.
  if (std::string_view(kScriptScrambleKey) != "Halcyon4E7B21") GTEST_SKIP() << "the build sets its own key";
  Bytes entry(30, 0);
  entry[0] = 0x55;  // the header stays plain
  ScrambleScriptBytes(entry);
  // Byte p holds 0 - key[p mod 13]; position 16 takes key character 3 ('c' 0x63), 26 wraps to 'H'.
  const Bytes expected = {0x9D, 0x87, 0x91, 0x92, 0xCC, 0xBB, 0xC9, 0xBE, 0xCE, 0xCF, 0xB8, 0x9F, 0x94, 0x9D};
  EXPECT_EQ(entry[0], 0x55);
  // Only bytes 16 to 29 are compared with the vector, and byte 0 keeps its 0x55.
  EXPECT_EQ(Bytes(entry.begin() + 16, entry.end()), expected);
  DescrambleScriptBytes(entry);
  EXPECT_EQ(entry, [] {
    Bytes plain(30, 0);
    plain[0] = 0x55;
    return plain;
  }());
}

// Entries far longer than the key's runs: every byte still moves by key[p mod length].
TEST(ScriptScrambling, LongEntriesFollowTheKeyByteByByte) {
  // Each pattern byte is i * 37 + 11 mod 256. For p = 20 that is 751 mod 256 = 239, which should
  // scramble to 239 minus the key byte at 20 mod the key length.
  for (const std::size_t size : {std::size_t{16}, std::size_t{17}, std::size_t{1057}, std::size_t{5000}}) {
    Bytes entry(size);
    for (std::size_t i = 0; i < size; ++i) entry[i] = static_cast<uint8_t>(i * 37 + 11);
    const Bytes plain = entry;
    ScrambleScriptBytes(entry);
    for (std::size_t p = 0; p < size; ++p) {
      // Bytes in the plain header take key 0, so the check expects them unchanged.
      const auto key = static_cast<uint8_t>(p < kScriptPlainHeaderSize ? 0 : kScriptScrambleKey[p % kScriptScrambleKeyLength]);
      ASSERT_EQ(entry[p], static_cast<uint8_t>(plain[p] - key)) << size << " at " << p;
    }
    DescrambleScriptBytes(entry);
    EXPECT_EQ(entry, plain) << size;
  }
}

TEST(EngineArchiveWriter, RefusesWhatTheFormatCannotHold) {
  std::string error;
  // Names that differ only by case count as the same name.
  EXPECT_FALSE(BuildEngineArchive("KRE0", {{"a", {}, 0}, {"A", {}, 0}}, true, &error)) << "same name twice";
  EXPECT_FALSE(BuildEngineArchive("KRE0", {{"", {}, 0}}, true, &error)) << "empty name";
  EXPECT_FALSE(BuildEngineArchive("XYZ0", {}, true, &error)) << "bad magic";
  // A 70000-byte name cannot fit the record size, which the header holds in 16 bits (at most
  // 65535).
  EXPECT_FALSE(BuildEngineArchive("KRG1", {{std::string(70000, 'N'), {}, 0}}, false, &error)) << "long name";
}

}  // namespace
}  // namespace koru::resources
