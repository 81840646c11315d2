/*
 * Tests the packer tool end to end: each test writes input files into a temporary folder and runs
 * the packer through RunPacker with command-line arguments. It then checks the exit status, the
 * printed output and what the engine reads back. Kit archives are read back through the file layer
 * and script archives through the script-archive lookups. Packed pictures are read back by
 * extracting them to PNG and decoding that. Status 0 is success, 1 a reported input error and 2 a
 * bad command line, and a failing run must leave an existing archive byte for byte as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/backend.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/file_layer.h"
#include "resources/resource_fixtures.h"

namespace koru::resources {
namespace {

using Bytes = std::vector<uint8_t>;
using test::RunPacker;
using test::TempDataFolder;
using test::WriteBytes;
namespace fs = test::fs;

// A compiled script container: header with body size and source line count, then the body.
Bytes CompiledScript(uint16_t lines, std::string_view body) {
  // Sixteen-byte header: the body size little-endian in bytes 0 to 3, its low byte again in byte
  // 4, and the line count little-endian in bytes 12 and 13, with the body from offset 16; a
  // 10-byte body of 12 lines starts 0A 00 00 00 0A and has 0C 00 at 12.
  Bytes b(16 + body.size(), 0);
  const uint32_t size = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(size >> (8 * i));
  b[4] = static_cast<uint8_t>(size);
  b[12] = static_cast<uint8_t>(lines);
  b[13] = static_cast<uint8_t>(lines >> 8);
  std::copy(body.begin(), body.end(), b.begin() + 16);
  return b;
}

// A folder tree in the shapes the games use: nested folders, upper and lower case, empty and packable files.
std::map<std::string, Bytes> WriteTree(const fs::path& root) {
  std::map<std::string, Bytes> files;
  Bytes voice(30000);
  // The squared index shifted right by three and cut to a byte gives a varied pattern, unlike the
  // single-byte fill of b.wav, so the tree holds both kinds of data.
  for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = static_cast<uint8_t>((i * i) >> 3);
  files["A01.ogg"] = voice;
  files["sub/Deep/b.wav"] = Bytes(7000, 0x11);
  files["sub/c.txt"] = test::Bytes("see");
  // A zero-length file must survive packing and read back as an empty vector.
  files["sub/empty.bin"] = {};
  // The returned map is the expected content each later read is compared against.
  for (const auto& [path, bytes] : files) WriteBytes(root / path, bytes);
  return files;
}

TEST(KruPack, KitArchivesOfEveryWrittenVersionReadBackThroughTheStreamLayer) {
  TempDataFolder folder;
  const fs::path tree = folder.root / "tree";
  const std::map<std::string, Bytes> files = WriteTree(tree);
  // Each written version is crossed with all four combinations of --store and --second-key, twelve
  // runs in all, each overwriting kr_cv.kru.
  for (const char* version : {"1", "5", "6"}) {
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, {"--store"}, {"--second-key"}, {"--store", "--second-key"}}) {
      std::vector<std::string> args = {"kit", "kr_cv.kru", tree.string(), "--version", version};
      args.insert(args.end(), options.begin(), options.end());
      const test::ToolRun run = RunPacker(args);
      ASSERT_EQ(run.status, 0) << run.output;
      // The file layer is reset after each run so the reads that follow open the archive just
      // written.
      ResetFileLayer();
      for (const auto& [path, bytes] : files) {
        // Entries are asked for by the archive's base name and a backslash path, so sub/Deep/b.wav
        // becomes kr_cv\sub\Deep\b.wav.
        std::string inside = "kr_cv\\" + path;
        std::replace(inside.begin(), inside.end(), '/', '\\');
        const auto got = ReadWholeFile(inside);
        ASSERT_TRUE(got) << inside << " version " << version;
        EXPECT_EQ(*got, bytes) << inside << " version " << version;
      }
    }
  }
  // No loose copy exists: everything above came from the archive.
  EXPECT_FALSE(fs::exists("kr_cv"));
  const test::ToolRun list = RunPacker({"list", "kr_cv.kru"});
  EXPECT_EQ(list.status, 0);
  // list prints each entry as its backslash path, a tab and its size, with the folder's upper and
  // lower case kept.
  EXPECT_NE(list.output.find("sub\\Deep\\b.wav\t7000"), std::string::npos) << list.output;
}

TEST(KruPack, ScriptArchivesCarryLineBasesAndScrambledEntries) {
  TempDataFolder folder;
  const Bytes start = CompiledScript(12, "start body");
  const Bytes sub = CompiledScript(30, "sub");
  WriteBytes(folder.root / "_start.CMP", start);
  WriteBytes(folder.root / "sub.CMP", sub);
  WriteBytes(folder.root / "other.CMP", CompiledScript(5, "x"));
  const test::ToolRun run =
      RunPacker({"scripts", "kr_scr.kru", "--first-base", "100", (folder.root / "_start.CMP").string(),
                 "Renamed=" + (folder.root / "sub.CMP").string(), (folder.root / "other.CMP").string()});
  ASSERT_EQ(run.status, 0) << run.output;
  // The script lookups below need the new archive's index loaded; the test requires a false result
  // here.
  ASSERT_FALSE(LoadArchiveIndexes());
  // Asking in upper, lower or mixed case finds each entry, and the Renamed= prefix replaced sub's
  // own file name.
  const auto s = FindScriptArchiveEntry("_START");
  const auto r = FindScriptArchiveEntry("renamed");
  const auto o = FindScriptArchiveEntry("OTHER");
  ASSERT_TRUE(s && r && o);
  // Line bases accumulate in argument order: 100 given for the first, 100 + 12 = 112 after
  // _start's 12 lines, 112 + 30 = 142 after sub's 30.
  EXPECT_EQ(s->lineBase, 100u);
  EXPECT_EQ(r->lineBase, 112u);
  EXPECT_EQ(o->lineBase, 142u);
  Bytes bytes;
  ASSERT_TRUE(ReadScriptArchiveEntry(*r, &bytes));
  // The entry is stored scrambled; DescrambleScriptBytes turns it back into the compiled
  // container.
  EXPECT_NE(bytes, sub) << "stored scrambled";
  DescrambleScriptBytes(bytes);
  EXPECT_EQ(bytes, sub);
  // Extracting gives the compiled files back.
  const test::ToolRun extract = RunPacker({"extract", "kr_scr.kru", (folder.root / "out").string()});
  ASSERT_EQ(extract.status, 0) << extract.output;
  EXPECT_EQ(test::ReadBytes(folder.root / "out" / "_START.CMP"), start);
}

TEST(KruPack, BadInputIsReportedByFileAndReasonAndLeavesTheOldArchive) {
  TempDataFolder folder;
  // An existing archive whose bytes each failing run below must leave untouched.
  WriteBytes("kr_gra.kru", test::Bytes("old archive"));
  WriteBytes(folder.root / "good.png", test::EncodePng(test::MakePixels(2, 2, [](int, int) { return 0xFF00FF00u; }), 2, 2));
  WriteBytes(folder.root / "bad.png", test::Bytes("not a png at all"));
  WriteBytes(folder.root / "short.CMP", test::Bytes("too short"));
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // Each expected message names the offending file, or the clashing entry, with its reason; A and
  // a clash, so entry names compare without regard to case.
  const std::vector<Case> cases = {
      {{"pictures", "kr_gra.kru", (folder.root / "good.png").string(), (folder.root / "bad.png").string()},
       "bad.png: not a picture the engine can read"},
      {{"pictures", "kr_gra.kru", (folder.root / "missing.png").string()}, "missing.png: No such file"},
      {{"scripts", "kr_gra.kru", (folder.root / "short.CMP").string()}, "short.CMP: not a compiled script"},
      {{"pictures", "kr_gra.kru", "A=" + (folder.root / "good.png").string(),
        "a=" + (folder.root / "good.png").string()},
       "a second entry of this name"},
      {{"kit", "kr_gra.kru", (folder.root / "nowhere").string()}, "nowhere: not a folder"},
  };
  for (const Case& c : cases) {
    const test::ToolRun run = RunPacker(c.args);
    EXPECT_EQ(run.status, 1) << c.expected;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    EXPECT_EQ(test::ReadBytes("kr_gra.kru"), test::Bytes("old archive")) << c.expected;
  }
  // Status 2 covers an unknown command and an unsupported --version, apart from status 1 for bad
  // input.
  EXPECT_EQ(RunPacker({"frobnicate", "x", "y"}).status, 2);
  EXPECT_EQ(RunPacker({"kit", "x.kru", folder.root.string(), "--version", "9"}).status, 2);
  // No temporary file is left behind.
  for (const fs::directory_entry& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().filename(), "kr_gra.kru");
}

TEST(KruPack, ExtractKeepsEntryNamesInsideTheOutputFolder) {
  TempDataFolder folder;
  std::string error;
  // Two names try to climb out of the output folder, one with each kind of slash, beside an
  // ordinary entry.
  const auto archive = BuildEngineArchive(
      "KRB2", {{"../escape", test::Bytes("x"), 0}, {"..\\escape", test::Bytes("y"), 0}, {"M01", test::Bytes("z"), 0}},
      false, &error);
  ASSERT_TRUE(archive) << error;
  WriteBytes("kr_bgm.kru", *archive);
  const test::ToolRun run = RunPacker({"extract", "kr_bgm.kru", (folder.root / "out").string()});
  // Extraction reports the bad names with status 1 yet still writes M01, and nothing lands beside
  // out under either case.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cannot be a file name"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(folder.root / "escape"));
  EXPECT_FALSE(fs::exists(folder.root / "ESCAPE"));
  EXPECT_EQ(test::ReadBytes(folder.root / "out" / "M01"), test::Bytes("z"));
}

TEST(KruPack, OnePictureWithEachStageAndTokenOption) {
  TempDataFolder folder;
  // Each pixel word holds x*y in its low bits under full alpha, at most 29 * 19 = 551.
  const Bytes px = test::MakePixels(30, 20, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * y); });
  WriteBytes(folder.root / "p.png", test::EncodePng(px, 30, 20));
  // Five stage choices crossed with five token options give 25 runs, each checked by a full round
  // trip.
  for (const char* stages : {"auto", "none", "runs", "delta", "both"}) {
    for (const char* tokens : {"all", "no-runs", "no-short", "no-middle", "no-long"}) {
      const test::ToolRun run =
          RunPacker({"picture", (folder.root / "p.png").string(), "p.kpp", "--stages", stages, "--tokens", tokens});
      ASSERT_EQ(run.status, 0) << run.output;
      std::string error;
      // The bare .kpp output becomes entry P of a picture archive, written with an empty script
      // archive before LoadArchiveIndexes runs.
      WriteBytes("kr_gra.kru", *BuildEngineArchive("KRG1", {{"P", test::ReadBytes("p.kpp"), 0}}, false, &error));
      WriteBytes("kr_scr.kru", *BuildEngineArchive("KRE0", {}, true, &error));
      ASSERT_FALSE(LoadArchiveIndexes());
      const test::ToolRun extract = RunPacker({"extract", "kr_gra.kru", (folder.root / "x").string()});
      ASSERT_EQ(extract.status, 0) << extract.output;
      std::vector<uint32_t> words;
      int w = 0;
      int h = 0;
      ASSERT_TRUE(platform::ReadPng((folder.root / "x" / "P.png").string(), &words, &w, &h));
      // Both sides hold four bytes per pixel, so memcmp over px.size() bytes compares every
      // decoded word with its source.
      EXPECT_EQ(std::memcmp(words.data(), px.data(), px.size()), 0) << stages << " " << tokens;
    }
  }
}

}  // namespace
}  // namespace koru::resources
