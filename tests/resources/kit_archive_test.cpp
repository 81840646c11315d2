/*
 * Tests the kit archive format: the packer and its decoder, which must refuse any token that would
 * leave its buffers; the byte transforms and the twelve-byte repeating XOR key; the name keys used
 * for lookup; and whole archives built by BuildKitArchive and read back through OpenArchiveFd.
 * Archives are built in memory and handed over as memfd descriptors, so nothing is written to
 * disk. The last tests damage archives by cutting them short, changing the magic or version, and
 * flipping bytes, and every call on the result must still return.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <random>

#include "platform/sjis.h"
#include "resources/format_keys.h"
#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;

// Decoding takes two calls: with an empty output the call returns the unpacked size, or a negative
// value on error; a second call into a buffer of that size must return the same size. Any failure
// gives the sentinel bytes DE AD.
Bytes Unpack(const Bytes& packed) {
  const int64_t size = UnpackArchiveData(packed, {});
  if (size < 0) return {0xDE, 0xAD};
  Bytes out(static_cast<std::size_t>(size));
  if (UnpackArchiveData(packed, out) != size) return {0xDE, 0xAD};
  return out;
}

// A compressed entry: the 9-byte head (sizes and marker) and `body`.
Bytes Packed(uint32_t unpacked, uint8_t marker, const Bytes& body) {
  // The head is the unpacked size in bytes 0-3 and the packed size in bytes 4-7, both
  // little-endian, with the 9-byte head counted in the packed size, followed by the marker at byte
  // 8. A 5-byte body therefore gives a packed size of 14.
  Bytes b(9 + body.size());
  const uint32_t packedSize = static_cast<uint32_t>(body.size() + 9);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(unpacked >> (8 * i));
  for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(packedSize >> (8 * i));
  b[8] = marker;
  std::copy(body.begin(), body.end(), b.begin() + 9);
  return b;
}

TEST(KitUnpack, DecodesTheFormatsOwnExample) {
  // Trace: 0x41 and 0x42 are literals, and FF starts a token. Code 0x08 is 1 << 3, a length part
  // of 1, so length 4 + 1 = 5, and with low bits 0 there is one distance byte: 0x01 + 1 = 2.
  // Copying 5 bytes from 2 back after "AB" gives ABABABA.
  const Bytes packed = {7, 0, 0, 0, 14, 0, 0, 0, 0xFF, 0x41, 0x42, 0xFF, 0x08, 0x01};
  EXPECT_EQ(Unpack(packed), (Bytes{0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41}));
}

TEST(KitUnpack, DecodesHandBuiltTokens) {
  struct Case {
    const char* what;
    Bytes packed;
    Bytes expected;
  };
  // 'A', then 'B' x 70000 (a literal and eight matches of 8195 at distance 1, then 4439), then a
  // match of 4 at distance 70001 with a three-byte distance: A B B B.
  Bytes farBody = {'A', 'B'};
  // Each FE FC FF 00 token: FC is (31 << 3) | 4, where the 4 says an extra length byte follows; FF
  // adds 255 << 5, giving 31 + 8160 + 4 = 8195, and 00 sets the distance to 1.
  for (int i = 0; i < 8; ++i) farBody.insert(farBody.end(), {0xFE, 0xFC, 0xFF, 0x00});
  // 4439 = 4 + 4435: length part 4435 = 0x1153 -> code ((0x13 << 3) | 4) = 0x9C, byte 0x8A.
  farBody.insert(farBody.end(), {0xFE, 0x9C, 0x8A, 0x00});
  // Low bits 2 mean a three-byte distance: 70 11 01 read little-endian is 0x011170 = 70000, plus
  // one is 70001, which reaches back to the first byte, "A".
  farBody.insert(farBody.end(), {0xFE, 0x02, 0x70, 0x11, 0x01});
  Bytes farExpected = {'A'};
  farExpected.insert(farExpected.end(), 70000, 'B');
  farExpected.insert(farExpected.end(), {'A', 'B', 'B', 'B'});
  // In each token the code's upper five bits are the length minus 4, bit 2 adds an extra length
  // byte, and bits 0-1 give a distance of 1, 2 or 3 bytes; every distance is stored minus one.
  const std::vector<Case> cases = {
      {"a doubled marker is one marker byte", Packed(3, 0x20, {0x20, 0x20, 0x31, 0x20, 0x20}), {0x20, 0x31, 0x20}},
      {"a code at or above the marker is stored plus one",
       Packed(7, 0x05, {0x41, 0x42, 0x05, 0x09, 0x01}), {0x41, 0x42, 0x41, 0x42, 0x41, 0x42, 0x41}},
      {"length 6 at distance 1 repeats the last byte", Packed(7, 0xFF, {0x33, 0xFF, 0x10, 0x00}), Bytes(7, 0x33)},
      {"an extra length byte: 4 + (1 | 3 << 5) = 101", Packed(102, 0xFE, {'Z', 0xFE, 0x0C, 0x03, 0x00}),
       Bytes(102, 'Z')},
      {"a three-byte distance of 70001", Packed(static_cast<uint32_t>(farExpected.size()), 0xFE, farBody),
       farExpected},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpack(c.packed), c.expected) << c.what;
  // Two-byte distance: 0x0102 + 1 = 259 bytes back.
  Bytes body;
  // Values taken modulo 250 stay below the marker FE, so none of these 259 literals needs
  // doubling.
  for (int i = 0; i < 259; ++i) body.push_back(static_cast<uint8_t>(i % 250));
  // Code 0x01 is length 4 with a two-byte distance; 02 01 read little-endian is 0x0102 = 258, and
  // 258 + 1 = 259 reaches back to the first byte, so bytes 0, 1, 2, 3 are copied.
  body.insert(body.end(), {0xFE, 0x01, 0x02, 0x01});
  Bytes expected(body.begin(), body.begin() + 259);
  expected.insert(expected.end(), {0, 1, 2, 3});
  EXPECT_EQ(Unpack(Packed(static_cast<uint32_t>(expected.size()), 0xFE, body)), expected) << "two-byte distance";
}

TEST(KitUnpack, RefusesWhatWouldLeaveItsBuffers) {
  struct Case {
    const char* what;
    Bytes packed;
  };
  // Each case follows the token rules traced above: for example, after one literal, code 00 with
  // distance 01 + 1 = 2 reaches before the start, code 08 asks for 5 bytes where only 4 remain,
  // and low bits 3 name no distance width.
  const std::vector<Case> cases = {
      {"a match before the output's start", Packed(5, 0xFF, {0x41, 0xFF, 0x00, 0x01})},
      {"a match past the output's end", Packed(5, 0xFF, {0x41, 0xFF, 0x08, 0x00})},
      {"distance width 3", Packed(5, 0xFF, {0x41, 0xFF, 0x03, 0x00, 0x00, 0x00, 0x00})},
      {"literals past the output", Packed(2, 0xFF, {1, 2, 3})},
      {"a body that ends early", Packed(9, 0xFF, {1, 2, 3})},
      {"a marker at the very end", Packed(2, 0xFF, {1, 0xFF})},
      {"a token cut inside its distance", Packed(9, 0xFF, {1, 2, 0xFF, 0x01})},
      {"a packed size past the bytes", {4, 0, 0, 0, 99, 0, 0, 0, 0xFF, 1, 2, 3, 4}},
      {"a head shorter than nine bytes", {4, 0, 0, 0, 9, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(Unpack(c.packed), (Bytes{0xDE, 0xAD})) << c.what;
  Bytes small(3);
  // The output buffer given holds 3 bytes, while the head asks for 5.
  EXPECT_EQ(UnpackArchiveData(Packed(5, 0xFF, {1, 2, 3, 4, 5}), small), -1) << "an output smaller than the head says";
}

TEST(KitUnpack, PackerRoundTripsDataOfEveryShape) {
  // Fixed seeds make the noise the same on every run.
  std::mt19937 rng(11);
  std::vector<Bytes> samples = {{}, {0}, Bytes(100000, 0x7F), Bytes(3, 9)};
  Bytes noise(5000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  samples.push_back(noise);
  Bytes text;
  // One byte in every 97 is raised by one, which breaks the 20-byte period so matches vary in
  // length and distance.
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<uint8_t>("the quick brown fox "[i % 20] + (i % 97 == 0)));
  samples.push_back(text);
  Bytes every;
  // Since 7 is odd, i * 7 modulo 256 runs through all 256 values.
  for (int i = 0; i < 256 * 40; ++i) every.push_back(static_cast<uint8_t>(i * 7));  // no byte unused: marker literals
  samples.push_back(every);
  Bytes farRepeat = noise;
  farRepeat.resize(80000, 1);
  farRepeat.insert(farRepeat.end(), noise.begin(), noise.end());  // a match 80000 back: three-byte distance
  samples.push_back(farRepeat);
  for (const Bytes& data : samples) {
    const Bytes packed = PackArchiveData(data);
    EXPECT_EQ(Unpack(packed), data) << data.size();
  }
}

TEST(KitArchiveKey, TransformsReadTheirStepsInOrder) {
  struct Case {
    uint8_t in;
    const char* spec;
    int out;
  };
  // Steps are "~" to invert, "<n" and ">n" to rotate by n bits, and "^" with two hex digits to
  // XOR. For example, 0x81 rotated left by one wraps its top bit into 0x03, and 0x96 rotated by 4
  // swaps its nibbles into 0x69. A rotation of 8, a missing or non-hex argument, or an unknown
  // step gives -1.
  const std::vector<Case> cases = {
      {0x0F, "~", 0xF0},   {0x81, "<1", 0x03}, {0x01, ">1", 0x80}, {0x5A, "^A5", 0xFF}, {0x12, "", 0x12},
      {0x81, "~<1", 0xFC}, {0x81, "<1~", 0xFC}, {0x10, "^10>3", 0x00}, {0x96, "<4", 0x69},
      {0, "<8", -1},       {0, "<", -1},        {0, "^G0", -1},      {0, "^1", -1},       {0, "x", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyKitKeyTransform(c.in, c.spec), c.out) << c.spec;
  const KitArchiveKey second = SecondArchiveKey();
  for (uint8_t b : second) EXPECT_EQ(b, kKitSecondKeyByte);
  // Only the first twelve key bytes count: "abc" repeats to fill them, so "abcabcabcabc" followed
  // by anything gives the same key.
  EXPECT_NE(MakeArchiveKey("abc"), MakeArchiveKey());
  EXPECT_EQ(MakeArchiveKey("abc"), MakeArchiveKey("abcabcabcabcXYZ"));
}

TEST(KitArchiveKey, XorKeepsTheKeyPhaseOverAnySpan) {
  const KitArchiveKey key = MakeArchiveKey();
  // The starting positions sit around the twelve-byte period, and the lengths around two periods,
  // so spans begin and end at every phase.
  for (uint64_t position : {0ull, 1ull, 11ull, 12ull, 25ull, 1000003ull}) {
    for (std::size_t length : {0u, 1u, 23u, 24u, 25u, 100u}) {
      Bytes b(length, 0x3C);
      XorArchiveBytes(b.data(), b.size(), position, key);
      for (std::size_t i = 0; i < length; ++i) {
        // The key byte is chosen by absolute position modulo 12, not by the offset within the
        // span.
        ASSERT_EQ(b[i], 0x3C ^ key[(position + i) % 12]) << position << " " << length << " " << i;
      }
    }
  }
}

TEST(KitArchiveNames, KeysUseFourByteUnitsAndUpperCaseAsciiOnly) {
  const ArchiveNameKey four = MakeArchiveNameKey("abcd");
  // Names are padded with zeros to whole 4-byte units, leaving room for at least one zero: 4 bytes
  // take 2 units and 3 bytes take 1.
  EXPECT_EQ(four.units, 2);
  EXPECT_EQ(four.upper, (Bytes{'A', 'B', 'C', 'D', 0, 0, 0, 0}));
  // The sum adds up the upper-cased bytes.
  EXPECT_EQ(four.sum, 'A' + 'B' + 'C' + 'D');
  const ArchiveNameKey three = MakeArchiveNameKey("x.y");
  EXPECT_EQ(three.units, 1);
  EXPECT_EQ(three.upper, (Bytes{'X', '.', 'Y', 0}));
  // "ア" is 83 41 and "a" after a lead byte is a trail byte: neither changes.
  const ArchiveNameKey sjis = MakeArchiveNameKey("\x83\x61\x83\x41z");
  EXPECT_EQ(sjis.upper, (Bytes{0x83, 0x61, 0x83, 0x41, 'Z', 0, 0, 0}));
  // Under code page 1200 the name is UTF-16 little-endian: only the ASCII unit is upper-cased, and
  // the other unit stays as it is.
  const ArchiveNameKey utf16 = MakeArchiveNameKey(std::string("a\0\xE4\x30", 4), 1200);
  EXPECT_EQ(utf16.upper, (Bytes{'A', 0, 0xE4, 0x30, 0, 0, 0, 0}));
}

// A small tree: nested folders, Shift-JIS names (one with 5C as a trail
// byte), text that packs well and bytes that do not.
std::vector<KitArchiveFile> SampleFiles() {
  // Sums of random bytes barely pack, so the noise file stays stored even when packing is asked
  // for, while the repeated text packs.
  std::mt19937 rng(5);
  Bytes noise(2000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
  Bytes text;
  for (int i = 0; i < 4000; ++i) text.push_back(static_cast<uint8_t>("voice line "[i % 11]));
  return {
      {"a01.ogg", text, FileTimeFromUnix(1700000000)},
      {"SE\\boom.wav", noise, FileTimeFromUnix(1700000100)},
      {"SE\\deep\\more\\last.bin", Bytes{1, 2, 3}, 0},
      {"\x95\x5C\\\x83\x41.txt", test::Bytes("hyou"), 0},  // 表\ア.txt
      {"empty.dat", {}, 0},
      {"abcd", test::Bytes("four"), 0},
  };
}

int MemoryFd(const Bytes& bytes) {
  const int fd = ::memfd_create("kit", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return fd;
}

// The two sentinels tell a missing entry (BA D0) apart from a failed read (BA D1).
Bytes ReadEntry(const ArchiveContext& c, std::string_view path) {
  const std::optional<KitFileEntry> e = FindArchiveFile(c, path);
  if (!e) return {0xBA, 0xD0};
  Bytes out;
  if (!ReadArchiveEntryData(c, *e, &out)) return {0xBA, 0xD1};
  return out;
}

TEST(KitArchive, EveryVersionKeyAndPackingReadsBackByteExact) {
  const std::vector<KitArchiveFile> files = SampleFiles();
  for (int version = 1; version <= 6; ++version) {
    for (bool compress : {false, true}) {
      for (bool secondKey : {false, true}) {
        for (uint32_t codePage : {932u, 65001u}) {
          // Code page 65001 is tried only from version 4 up.
          if (codePage != 932 && version < 4) continue;
          SCOPED_TRACE(testing::Message() << "version " << version << " compress " << compress << " second key "
                                          << secondKey << " code page " << codePage);
          std::string error;
          const auto archive = BuildKitArchive(files, {version, compress, secondKey, codePage}, &error);
          ASSERT_TRUE(archive) << error;
          std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(*archive));
          ASSERT_TRUE(c);
          EXPECT_EQ(c->version, version);
          EXPECT_EQ(c->codePage, codePage);
          for (const KitArchiveFile& f : files) EXPECT_EQ(ReadEntry(*c, f.path), f.data) << f.path;
          // Case and separators do not matter for ASCII letters.
          EXPECT_EQ(ReadEntry(*c, "A01.OGG"), files[0].data);
          EXPECT_EQ(ReadEntry(*c, "/se/DEEP/More/LAST.bin"), files[2].data);
          const auto boom = FindArchiveFile(*c, "se\\boom.wav");
          ASSERT_TRUE(boom);
          EXPECT_EQ(IsKitCompressed(*boom), false) << "noise is stored";
          const auto voice = FindArchiveFile(*c, "a01.ogg");
          // Version 1 never packs, even when packing is asked for.
          EXPECT_EQ(IsKitCompressed(*voice), compress && version >= 2);
          EXPECT_EQ(voice->lastWriteTime, FileTimeFromUnix(1700000000));
          EXPECT_EQ(ArchiveEntryName(*c, *voice), "a01.ogg");
          // Passing true gives the upper-cased form of the stored name.
          EXPECT_EQ(ArchiveEntryName(*c, *voice, true), "A01.OGG");
          // Folders are not files, and missing folders find nothing.
          EXPECT_FALSE(FindArchiveFile(*c, "SE"));
          EXPECT_FALSE(FindArchiveFile(*c, "SE\\nothing\\boom.wav"));
          EXPECT_FALSE(FindArchiveFile(*c, "SE\\"));
          // A double-byte name matches only with the same bytes.
          EXPECT_FALSE(FindArchiveFile(*c, "\x95\x5C\\\x83\x61.txt"));
          // Stored entries read in pieces from any position.
          if (!IsKitCompressed(*boom)) {
            uint8_t piece[7];
            // 7 bytes are asked for at 1995 of 2000, so only the last 5 come back.
            EXPECT_EQ(ReadStoredArchiveBytes(*c, *boom, 1995, piece, sizeof piece), 5);
            EXPECT_EQ(Bytes(piece, piece + 5), Bytes(files[1].data.begin() + 1995, files[1].data.end()));
          }
          int count = 0;
          ForEachArchiveEntry(*c, [&](const std::string&, const KitFileEntry&) { ++count; });
          // The four folders are SE, SE\deep, SE\deep\more and the double-byte folder.
          EXPECT_EQ(count, 6 + 4) << "six files and four folders";
          CloseArchiveFile(*c);
        }
      }
    }
  }
}

// The key positions by version, checked on the raw file bytes.
TEST(KitArchive, KeysEntriesByFileOffsetBelowVersionFiveAndByDataSizeFromFive) {
  // The data is all zeros and stored unpacked, so each stored byte is exactly the key byte used at
  // that position.
  const std::vector<KitArchiveFile> files = {{"x.bin", Bytes(50, 0x00), 0}};
  for (int version : {1, 4, 5, 6}) {
    std::string error;
    const auto archive = BuildKitArchive(files, {version, false, false, 932}, &error);
    ASSERT_TRUE(archive);
    std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(*archive));
    ASSERT_TRUE(c);
    const KitArchiveKey key = MakeArchiveKey();
    const auto e = FindArchiveFile(*c, "x.bin");
    const uint64_t at = c->dataStart + e->dataAddress;
    for (uint64_t k = 0; k < 50; ++k) {
      // Below version 5 the key phase is the byte's file offset; from version 5 on it is the data
      // size plus the index, here 50 + k.
      const uint64_t position = version >= 5 ? 50 + k : at + k;
      ASSERT_EQ((*archive)[at + k], key[position % 12]) << "version " << version << " byte " << k;
    }
    // The header is keyed by file offset in every version.
    EXPECT_EQ((*archive)[0] ^ key[0], 'D');
    EXPECT_EQ((*archive)[1] ^ key[1], 'X');
    CloseArchiveFile(*c);
  }
}

TEST(KitArchive, RefusesWrongMagicAndLaterVersions) {
  std::string error;
  Bytes archive = *BuildKitArchive(SampleFiles(), {}, &error);
  Bytes wrongMagic = archive;
  // One flipped bit in byte 0 breaks the magic.
  wrongMagic[0] ^= 0x01;
  EXPECT_FALSE(OpenArchiveFd(MemoryFd(wrongMagic)));
  Bytes seven = archive;
  const KitArchiveKey key = MakeArchiveKey();
  // Byte 2 holds the version under the key; writing 7 there makes a version above 6, which is
  // refused.
  seven[2] = static_cast<uint8_t>(7 ^ key[2]);
  EXPECT_FALSE(OpenArchiveFd(MemoryFd(seven)));
  EXPECT_FALSE(OpenArchiveFile("/nonexistent/kr_cv.kru"));
  // The builder refuses an empty path component, the same name twice in different case, and a name
  // used both as a file and as a folder.
  EXPECT_FALSE(BuildKitArchive({{"a\\\\b", {}, 0}}, {}, &error)) << "empty component";
  EXPECT_FALSE(BuildKitArchive({{"A.txt", {}, 0}, {"a.TXT", {}, 0}}, {}, &error)) << "same name twice";
  EXPECT_FALSE(BuildKitArchive({{"a", {}, 0}, {"A\\b", {}, 0}}, {}, &error)) << "file and folder";
}

TEST(KitArchive, DamagedArchivesAtEveryTruncationFailCleanly) {
  std::string error;
  for (int version : {1, 5, 6}) {
    const Bytes archive = *BuildKitArchive(SampleFiles(), {version, true, false, 932}, &error);
    // Every cut length is tried within the first 64 bytes, and every 7th one after that.
    for (std::size_t cut = 0; cut < archive.size(); cut += (cut < 64 ? 1 : 7)) {
      const Bytes part(archive.begin(), archive.begin() + static_cast<std::ptrdiff_t>(cut));
      std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(part));
      if (!c) continue;
      // The head survived the cut: entries whose data was cut off fail to read.
      ForEachArchiveEntry(*c, [&](const std::string& path, const KitFileEntry& e) {
        Bytes data;
        if (!IsKitDirectory(e) && ReadArchiveEntryData(*c, e, &data)) {
          for (const KitArchiveFile& f : SampleFiles()) {
            // Names are compared without regard to case, so the entry found is checked against the
            // file it came from.
            if (platform::SjisEqualsNoCase(f.path, path)) {
              EXPECT_EQ(data, f.data) << path;
            }
          }
        }
      });
      CloseArchiveFile(*c);
    }
  }
}

// No expectations are checked: the test passes when every open, read and lookup on a damaged head
// returns.
TEST(KitArchive, ByteFlipsInTheHeadNeverReadOutsideIt) {
  std::string error;
  const Bytes archive = *BuildKitArchive(SampleFiles(), {6, true, false, 932}, &error);
  std::optional<ArchiveContext> clean = OpenArchiveFd(MemoryFd(archive));
  ASSERT_TRUE(clean);
  const uint64_t headStart = clean->headStart;
  CloseArchiveFile(*clean);
  // Flips start at headStart and run to the end of the archive, so the bytes before the head are
  // never changed.
  for (uint64_t at = headStart; at < archive.size(); ++at) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes damaged = archive;
      damaged[at] ^= flip;
      std::optional<ArchiveContext> c = OpenArchiveFd(MemoryFd(damaged));
      if (!c) continue;
      ForEachArchiveEntry(*c, [&](const std::string& path, const KitFileEntry& e) {
        Bytes data;
        // Entries that claim 1 MiB or more are not read, which keeps each buffer small.
        if (!IsKitDirectory(e) && e.dataSize < (1u << 20)) ReadArchiveEntryData(*c, e, &data);
        FindArchiveFile(*c, path);
      });
      CloseArchiveFile(*c);
    }
  }
}

}  // namespace
}  // namespace koru::resources
