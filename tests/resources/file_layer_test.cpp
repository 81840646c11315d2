/*
 * Tests the data-file layer, which serves paths under the data folder from a kit archive named
 * after the path's first folder, or else from loose files, matching names without regard to case.
 * Each test creates a TempDataFolder; relative paths given to WriteBytes land where the layer
 * reads. The tests write archives with the writer and then check whole-file reads, stream handles,
 * directory searches and the stream current directory. The layer keeps state between calls, such
 * as opened archives and the stream table, so tests that change the extension or rewrite an
 * archive call ResetFileLayer first.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mman.h>

#include <thread>

#include "platform/kit_file.h"
#include "platform/kit_log.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"
#include "resources/kit_archive.h"
#include "resources/kit_archive_writer.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using test::TempDataFolder;
using test::WriteBytes;

// The options are version, compression, second key and code page, so these archives are packed
// with the first key and code page 932. ASSERT_TRUE returns only from this helper, so a failed
// build leaves the caller running without the file.
void WriteKit(const test::fs::path& path, const std::vector<KitArchiveFile>& files, int version = 6) {
  std::string error;
  const auto archive = BuildKitArchive(files, {version, true, false, 932}, &error);
  ASSERT_TRUE(archive) << error;
  WriteBytes(path, *archive);
}

// A failed read returns two bytes that no test expects, so a single EXPECT_EQ checks both that the
// read worked and that the contents match.
Bytes Read(std::string_view path) {
  const auto bytes = ReadWholeFile(path);
  return bytes ? *bytes : Bytes{0xBA, 0xD0};
}

// The count includes "." and "..", and also the descriptor that opendir itself holds, so only the
// difference between two calls means anything.
int OpenDescriptors() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  while (::readdir(d)) ++n;
  ::closedir(d);
  return n;
}

TEST(FileLayer, ArchiveFirstThenLooseFilesWithoutRegardToCase) {
  TempDataFolder folder;
  WriteKit("KR_CV.KRU", {{"A01.ogg", test::Bytes("from the archive"), 0}, {"sub\\B.ogg", test::Bytes("deep"), 0}});
  // This file has the same name as the archive's A01.ogg in another case; the reads below show the
  // archive entry winning over it.
  WriteBytes("kr_cv/a01.ogg", test::Bytes("loose, hidden by the archive"));
  WriteBytes("kr_cv/a02.ogg", test::Bytes("loose only"));
  // There is no kr_se archive, so this file is read from disk through a path in a different case.
  WriteBytes("Kr_Se/X/Bang.WAV", test::Bytes("no archive for effects"));
  EXPECT_EQ(Read("kr_cv\\a01.ogg"), test::Bytes("from the archive"));
  EXPECT_EQ(Read("KR_CV\\A01.OGG"), test::Bytes("from the archive"));
  // The entry was stored as "sub\\B.ogg" and is found here with forward slashes and other cases.
  EXPECT_EQ(Read("kr_cv/SUB/b.ogg"), test::Bytes("deep"));
  EXPECT_EQ(Read("kr_cv\\A02.ogg"), test::Bytes("loose only"));
  EXPECT_EQ(Read("kr_se\\x\\bang.wav"), test::Bytes("no archive for effects"));
  EXPECT_FALSE(ReadWholeFile("kr_cv\\a03.ogg"));
  EXPECT_FALSE(ReadWholeFile("kr_cv")) << "a folder is not a file";
  // Several lookups went through kr_cv, yet only one archive is open, and failing to find a kr_se
  // archive opened nothing.
  EXPECT_EQ(OpenArchiveCount(), 1) << "the archive stays open, once";
}

TEST(FileLayer, ArchiveExtensionFollowsTheKitSetting) {
  TempDataFolder folder;
  WriteKit("kr_pg.kru", {{"A.png", test::Bytes("kru"), 0}});
  WriteKit("kr_pg.dxa", {{"A.png", test::Bytes("dxa"), 0}});
  // Under the default setting the .kru archive answers, even though a .dxa archive holds the same
  // entry.
  EXPECT_EQ(Read("kr_pg\\a.png"), test::Bytes("kru"));
  for (const std::string& ext : {std::string(), std::string(64, 'X')}) {
    // Dropping the layer's state makes the next read look for an archive again, rather than reuse
    // the one already open.
    ResetFileLayer();
    platform::KitSetArchiveExtension(ext);
    // Both an empty setting and a 64-character setting end up reading the .dxa archive.
    EXPECT_EQ(Read("kr_pg\\a.png"), test::Bytes("dxa")) << "extension of " << ext.size() << " characters";
  }
  ResetFileLayer();
  // A 63-character extension is used as given; no archive has it and there is no loose file, so
  // the read fails.
  platform::KitSetArchiveExtension(std::string(63, 'Y'));
  EXPECT_FALSE(ReadWholeFile("kr_pg\\a.png"));
}

TEST(FileLayer, PathsCannotLeaveTheDataFolder) {
  TempDataFolder folder;
  WriteBytes(folder.root / "secret.txt", test::Bytes("outside"));
  WriteBytes("inside.txt", test::Bytes("inside"));
  // An archive beside the data folder, named like it, must not capture its paths.
  WriteKit(folder.root / "data.KRU", {{"kr_pg\\A.png", test::Bytes("captured"), 0}});
  // An archive at the root, outside the data folder, carries the folder's name; the read below
  // must still come from the loose file.
  WriteKit(folder.root / "KR_PG.KRU", {{"A.png", test::Bytes("captured"), 0}});
  WriteBytes("kr_pg/A.png", test::Bytes("loose"));
  EXPECT_EQ(Read("kr_pg\\A.png"), test::Bytes("loose"));
  const std::string absolute = (folder.root / "secret.txt").string();
  // Each path tries a different way out: a parent step with either separator, parent steps past
  // the top from inside a folder, a host absolute path, a leading separator, a drive letter, and a
  // NUL after a valid name (the string is 12 bytes long, so the NUL and the "x" are kept).
  for (const std::string& path : {std::string("..\\secret.txt"), std::string("../secret.txt"),
                                  std::string("kr_pg\\..\\..\\secret.txt"), absolute, std::string("\\secret.txt"),
                                  std::string("C:\\secret.txt"), std::string("inside.txt\0x", 12)}) {
    EXPECT_FALSE(ReadWholeFile(path)) << path;
    EXPECT_FALSE(ResolveDataPath(path)) << path;
  }
  // Parent steps that stay inside are allowed: kr_pg followed by ".." returns to the top, "."
  // stays there, and inside.txt is found.
  EXPECT_EQ(Read("kr_pg\\..\\.\\inside.txt"), test::Bytes("inside"));
  // 5C as the trail byte of a double-byte character is part of the name.
  WriteBytes("\xE8\xA1\xA8.txt", test::Bytes("hyou"));  // 表.txt on disk in UTF-8
  EXPECT_EQ(Read("\x95\x5C.txt"), test::Bytes("hyou"));
  // The 5C here is a trail byte, so the two dots that follow it belong to the first component and
  // are not a ".." step; only the real backslash splits the path.
  EXPECT_EQ(SplitDataPath("\x95\x5C..\\a"), (std::vector<std::string>{"\x95\x5C..", "a"}));
}

// The same steps run on a stored entry, a packed entry (5000 repeated bytes compress, and WriteKit
// packs) and a loose file. All three must keep the same rules for read, seek and the end flag.
TEST(FileLayer, ReadsSeeksAndTheEndFlag) {
  TempDataFolder folder;
  const Bytes text = test::Bytes("0123456789");
  Bytes packable(5000, 'z');
  packable[4999] = '!';
  WriteKit("kr_se.kru", {{"stored.bin", text, 0}, {"packed.bin", packable, 0}});
  WriteBytes("loose.bin", text);
  for (const char* path : {"kr_se\\stored.bin", "kr_se\\packed.bin", "loose.bin"}) {
    SCOPED_TRACE(path);
    const Bytes& expected = std::string_view(path).find("packed") != std::string_view::npos ? packable : text;
    const int64_t size = static_cast<int64_t>(expected.size());
    const FileStreamHandle h = OpenFileStream(path);
    ASSERT_NE(h, 0u);
    // Every handle that opens carries all the bits of kFileStreamHandleBits.
    EXPECT_EQ(h & kFileStreamHandleBits, kFileStreamHandleBits);
    char buf[8];
    // Reads count items, as fread does: 3 items of 2 bytes are 6 bytes, which leaves the position
    // at 6.
    EXPECT_EQ(ReadFileStream(buf, 2, 3, h), 3);
    EXPECT_EQ(std::string(buf, 6), std::string(expected.begin(), expected.begin() + 6));
    EXPECT_EQ(TellFileStream(h), 6);
    // Origins 0, 1 and 2 mean start, current and end, as the clamping seeks below show; this seek
    // puts the position at size - 2.
    EXPECT_EQ(SeekFileStream(h, -2, 2), 0);
    EXPECT_EQ(ReadFileStream(buf, 1, 8, h), 2) << "cut to the bytes left";
    EXPECT_EQ(buf[1], static_cast<char>(expected.back()));
    EXPECT_EQ(IsFileStreamAtEnd(h), 0) << "not yet: no read was tried at the end";
    // Only this read, tried at the end, returns 0, and it is what raises the end flag.
    EXPECT_EQ(ReadFileStream(buf, 1, 8, h), 0);
    EXPECT_EQ(IsFileStreamAtEnd(h), -1);
    EXPECT_EQ(SeekFileStream(h, 0, 1), 0);
    EXPECT_EQ(IsFileStreamAtEnd(h), 0) << "a seek clears the end flag";
    // An out-of-range seek still returns 0; the position is clamped instead of refused.
    EXPECT_EQ(SeekFileStream(h, 1000000, 0), 0);
    EXPECT_EQ(TellFileStream(h), size) << "past the end lands at the end";
    EXPECT_EQ(SeekFileStream(h, -1000000, 1), 0);
    EXPECT_EQ(TellFileStream(h), 0) << "before the start lands at 0";
    // Origin 3 is none of the three and is refused.
    EXPECT_EQ(SeekFileStream(h, 0, 3), -1);
    EXPECT_EQ(WaitFileStreamIdle(h), 1);
    EXPECT_EQ(CloseFileStream(h), 0);
    EXPECT_EQ(CloseFileStream(h), -1) << "a closed handle holds no stream";
    EXPECT_EQ(ReadFileStream(buf, 1, 1, h), -1);
    EXPECT_EQ(TellFileStream(h), -1);
  }
  EXPECT_EQ(OpenFileStream("missing.bin"), 0u);
  // A value that never came from OpenFileStream is refused with -1.
  EXPECT_EQ(TellFileStream(0x12345), -1);
}

TEST(FileLayer, OneDescriptorServesEveryStreamOfAnArchiveUpToTheTableLimit) {
  TempDataFolder folder;
  WriteKit("kr_cv.kru", {{"v.ogg", test::Bytes("voice"), 0}});
  // This is counted before any stream opens, so the bound below measures only what the streams
  // add.
  const int before = OpenDescriptors();
  std::vector<FileStreamHandle> handles;
  for (int i = 0; i < kMaxFileStreams; ++i) {
    const FileStreamHandle h = OpenFileStream("kr_cv\\v.ogg");
    ASSERT_NE(h, 0u) << i;
    handles.push_back(h);
  }
  // At most one new descriptor serves all the streams, so they share the archive's file instead of
  // opening it each time.
  EXPECT_LE(OpenDescriptors(), before + 1);
  EXPECT_EQ(OpenFileStreamCount(), kMaxFileStreams);
  EXPECT_EQ(OpenFileStream("kr_cv\\v.ogg"), 0u) << "the 32769th stream";
  const std::vector<std::string> log = platform::KitRecentLogLines();
  // Exactly one log line is kept, for the refused open, and its bytes are compared in full.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0],
            "\x93\xAF\x8E\x9E\x82\xC9\x8A\x4A\x82\xAF\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x90\x94\x82\xAA"
            "\x8C\xC0\x8A\x45\x82\xF0\x92\xB4\x82\xA6\x82\xDC\x82\xB5\x82\xBD\n");
  // Closing one stream in the full table makes room for one more open.
  EXPECT_EQ(CloseFileStream(handles[100]), 0);
  const FileStreamHandle again = OpenFileStream("kr_cv\\v.ogg");
  EXPECT_EQ(again, handles[100]) << "the first free entry is taken";
  char buf[5];
  // The newest stream still reads the whole entry from its own position, unaffected by the close
  // and reopen of another slot.
  EXPECT_EQ(ReadFileStream(buf, 1, 5, handles[kMaxFileStreams - 1]), 5);
  EXPECT_EQ(std::string(buf, 5), "voice");
}

TEST(FileLayer, OpensAndReadsFromSeveralThreads) {
  TempDataFolder folder;
  std::vector<KitArchiveFile> files;
  // Twenty 3000-byte files, each filled with its own index, so any mixed-up or short read shows up
  // as a wrong byte.
  for (int i = 0; i < 20; ++i) files.push_back({"f" + std::to_string(i) + ".bin", Bytes(3000, static_cast<uint8_t>(i)), 0});
  WriteKit("kr_se.kru", files);
  // The same files also go into a version 5 archive, so the threads alternate between two archive
  // versions.
  WriteKit("kr_cv.kru", files, 5);
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        // Offsetting by the thread number sends the threads to different files in the same round,
        // while all twenty files still get read.
        const int i = (round + t) % 20;
        const std::string path = std::string(round % 2 ? "kr_se\\" : "kr_cv\\") + "f" + std::to_string(i) + ".bin";
        const auto bytes = ReadWholeFile(path);
        // Failures are counted in an atomic and checked once, after the join.
        if (!bytes || *bytes != Bytes(3000, static_cast<uint8_t>(i))) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  // Every stream that ReadWholeFile opened has been closed again.
  EXPECT_EQ(OpenFileStreamCount(), 0);
}

// Sets the size field of the stored entry `name` in an archive's file table.
// The head is scrambled by position alone, so XOR-ing in the change of value
// works under any key.
Bytes WithEntrySize(const Bytes& archive, std::string_view name, uint64_t size) {
  // The archive is opened from an in-memory file, so its table can be located without writing to
  // disk.
  const int fd = ::memfd_create("kit", MFD_CLOEXEC);
  EXPECT_EQ(::write(fd, archive.data(), archive.size()), static_cast<ssize_t>(archive.size()));
  std::optional<ArchiveContext> c = OpenArchiveFd(fd);
  EXPECT_TRUE(c);
  // If the open fails, the archive comes back unchanged; the EXPECT above has already failed the
  // test.
  if (!c) return archive;
  const std::optional<KitFileEntry> e = FindArchiveFile(*c, name);
  EXPECT_TRUE(e);
  const int word = c->version >= 6 ? 8 : 4;
  // The size field starts 3 words plus 24 bytes into the entry: 48 bytes for version 6, with
  // 8-byte words, and 36 bytes below it, with 4-byte words.
  const uint64_t at = c->headStart + c->fileTableOffset + e->address + 3 * word + 24;
  Bytes out = archive;
  // Each byte of the little-endian field takes the matching byte of the old size XOR the new size.
  // For example, going from 10 to 12 flips 6 in the low byte and leaves the other bytes as they
  // are.
  for (int i = 0; i < word; ++i) out[at + i] ^= static_cast<uint8_t>((e->dataSize ^ size) >> (8 * i));
  CloseArchiveFile(*c);
  return out;
}

// A stored entry whose size runs past the archive's end is damaged: reading it
// fails cleanly instead of sizing a buffer from the claim (for version 6 a
// length error, below it gigabytes of zeros).
TEST(FileLayer, AStoredEntryRunningPastTheFileIsRefused) {
  TempDataFolder folder;
  for (int version : {5, 6}) {
    SCOPED_TRACE(version);
    // Each round rewrites kr_se.kru, so the state is reset to make the layer open the new file
    // rather than keep the last round's archive.
    ResetFileLayer();
    std::string error;
    // Built without packing, so a.bin is stored and the size in the table is the number of bytes
    // read directly.
    const auto archive =
        BuildKitArchive({{"a.bin", test::Bytes("0123456789"), 0}, {"b.bin", test::Bytes("fine"), 0}},
                        {version, false, false, 932}, &error);
    ASSERT_TRUE(archive) << error;
    // Both claims lie far past the archive's end: 2^62 in version 6's 8-byte field, and just under
    // 2^32 in the 4-byte field below it.
    const uint64_t claim = version >= 6 ? (uint64_t{1} << 62) : 0xFFFFFFF0u;
    WriteBytes("kr_se.kru", WithEntrySize(*archive, "a.bin", claim));
    EXPECT_FALSE(ReadWholeFile("kr_se\\a.bin"));
    EXPECT_EQ(OpenFileStream("kr_se\\a.bin"), 0u);
    // The image loader reads through the same layer, and it is refused too.
    EXPECT_EQ(platform::KitLoadSoftImage("kr_se\\a.bin"), -1);
    EXPECT_EQ(Read("kr_se\\b.bin"), test::Bytes("fine")) << "the other entries still read";
    // None of the refused opens left a stream behind.
    EXPECT_EQ(OpenFileStreamCount(), 0);
  }
}

TEST(FileLayer, PatternsMatchTheWayTheKitMatches) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // Case is the same on both sides in every case here. A double-byte character counts as one for
  // "?", "?" needs a character to be present, two stars work like one, and an empty name matches
  // "*".
  const std::vector<Case> cases = {
      {"A.PNG", "*.PNG", true},      {"A.PN", "*.PNG", false},  {"A.PNGX", "*.PNG", false},
      {"A.PNG", "?.PNG", true},      {"AB.PNG", "?.PNG", false}, {"A", "A?", false},
      {"ABC", "*", true},            {"", "*", true},            {"ABC", "A**C", true},
      {"A.B.C", "*.C", false},  // the star stops at the first "."
      {"ABC", "ABC", true},          {"ABC", "ABD", false},      {"\x83\x41.TXT", "?.TXT", true},
      {"\x83\x41.TXT", "\x83\x41*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchArchivePattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST(FileLayer, FindsNamesInArchivesAndOnDisk) {
  TempDataFolder folder;
  WriteKit("kr_pg.kru", {{"b.png", test::Bytes("1"), 0}, {"A.png", test::Bytes("22"), 0}, {"c.txt", {}, 0},
                         {"sub\\d.png", test::Bytes("4444"), 0}});
  // Each result becomes the name, a "/" for folders, ":" and the size, until FindNextInPath stops
  // returning 0. A -1 from the first call means no match and no handle to close.
  auto collect = [](std::string_view pattern) {
    std::vector<std::string> names;
    FindResult r;
    const int h = FindFirstInPath(pattern, &r);
    if (h == -1) return names;
    do {
      names.push_back(r.name + (r.isDirectory ? "/" : "") + ":" + std::to_string(r.size));
    } while (FindNextInPath(h, &r) == 0);
    EXPECT_EQ(CloseFindInPath(h), 0);
    return names;
  };
  // The upper-case pattern matches lower-case names, and c.txt and the sub folder are left out.
  EXPECT_EQ(collect("kr_pg\\*.PNG"), (std::vector<std::string>{"A.png:2", "b.png:1"}));
  // At the archive's top the listing ends with "./" but has no "../"; inside a folder both follow
  // the entries.
  EXPECT_EQ(collect("kr_pg\\*"), (std::vector<std::string>{"A.png:2", "b.png:1", "c.txt:0", "sub/:0", "./:0"}));
  EXPECT_EQ(collect("kr_pg\\SUB\\*"), (std::vector<std::string>{"d.png:4", "./:0", "../:0"}));
  // A folder found neither in the archive nor on disk gives no handle.
  EXPECT_TRUE(collect("kr_pg\\none\\*").empty());
  WriteBytes("loose/One.txt", test::Bytes("1"));
  WriteBytes("loose/two.txt", test::Bytes("22"));
  WriteBytes("loose/three.png", test::Bytes("333"));
  // Loose names also match without regard to case, and no "." entries are listed for them.
  EXPECT_EQ(collect("LOOSE\\*.TXT"), (std::vector<std::string>{"One.txt:1", "two.txt:2"}));
  // A pattern that climbs out of the data folder gets -1; no result is passed in.
  EXPECT_EQ(FindFirstInPath("..\\*", nullptr), -1);
}

TEST(FileLayer, CurrentDirectoryOperations) {
  TempDataFolder folder;
  WriteBytes("sub/x.txt", test::Bytes("x"));
  std::string cwd;
  // The starting directory is kept so the test can restore it at the end.
  EXPECT_EQ(GetStreamCurrentDirectory(&cwd), 0);
  // A relative name moves into sub, and the read below is resolved from there.
  EXPECT_EQ(SetStreamCurrentDirectory("sub"), 0);
  EXPECT_EQ(Read("x.txt"), test::Bytes("x"));
  char small[4];
  // A 4-byte buffer cannot hold the full path, so the bounded copy fails.
  EXPECT_EQ(GetStreamCurrentDirectoryBounded(small, sizeof small), -1);
  std::vector<char> big(cwd.size() + 10);
  EXPECT_EQ(GetStreamCurrentDirectoryBounded(big.data(), big.size()), 0);
  // The new directory is the old one with "/sub" appended, joined with a forward slash.
  EXPECT_EQ(std::string(big.data()), cwd + "/sub");
  EXPECT_EQ(SetStreamCurrentDirectory(cwd), 0);
}

}  // namespace
}  // namespace koru::resources
