// The scenario writer's commands as a writer meets them: help, output formats
// chosen by name, and archives that hold only what the engine can use.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/sound_decode.h"
#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "sound/wady.h"
#include "support/run_tool.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

class WriterTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchFolder("writer-tools");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { fs::remove_all(dir_); }

  ToolResult Run(const std::string& tool, const std::vector<std::string>& args) {
    return RunToolCollecting(tool, args, dir_);
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(WriterTools, EveryToolAnswersHelpWithItsUsage) {
  for (const char* tool : {"kru-make", "kru-pack", "kru-record", "kru-wady", "kru-commands"}) {
    for (const char* flag : {"--help", "-h"}) {
      const ToolResult r = Run(tool, {flag});
      EXPECT_EQ(r.status, 0) << tool << " " << flag;
      EXPECT_NE(r.out.find("usage"), std::string::npos) << tool << " " << flag << ": " << r.out;
      EXPECT_EQ(r.err, "") << tool;
    }
  }
}

// The output's name chooses its format, for encode as for tone; a name the tool
// cannot write is refused and nothing is written.
TEST_F(WriterTools, KruWadyWritesTheFormatItsOutputIsNamedFor) {
  ASSERT_EQ(Run("kru-wady", {"tone", P("in.wav"), "--seconds", "1", "--rate", "8000"}).status, 0);
  ASSERT_EQ(Run("kru-wady", {"encode", P("in.wav"), P("out.ogg")}).status, 0);
  ASSERT_EQ(Run("kru-wady", {"encode", P("in.wav"), P("out.WAV")}).status, 0);
  ASSERT_EQ(Run("kru-wady", {"encode", P("in.wav"), P("out.wady"), "--loop-ms", "100"}).status, 0);
  const auto bytes = [this](const char* name) {
    const std::string text = ReadFile(dir_ / name);
    return std::vector<uint8_t>(text.begin(), text.end());
  };
  const std::vector<uint8_t> ogg = bytes("out.ogg");
  ASSERT_GE(ogg.size(), 4u);
  EXPECT_EQ(std::string(ogg.begin(), ogg.begin() + 4), "OggS");
  const auto decoded = platform::DecodeSound(ogg);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Frames(), 8000);
  const std::vector<uint8_t> wav = bytes("out.WAV");
  ASSERT_GE(wav.size(), 4u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_TRUE(sound::ReadWadyHeader(bytes("out.wady").data()));
  for (const char* name : {"out.mp3", "out", "out.wady.txt"}) {
    const ToolResult r = Run("kru-wady", {"encode", P("in.wav"), P(name)});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("name it .wady, .wav or .ogg"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  }
}

// Music entries must be WADY pieces under the names the engine looks up.
TEST_F(WriterTools, KruPackMusicTakesOnlyWadyPiecesUnderMusicNames) {
  ASSERT_EQ(Run("kru-wady", {"tone", P("piece.wady"), "--seconds", "1", "--rate", "8000"}).status, 0);
  ASSERT_EQ(Run("kru-wady", {"tone", P("piece.ogg"), "--seconds", "1", "--rate", "8000"}).status, 0);
  WriteFile(dir_ / "picture.png", "\x89PNG\r\n\x1a\n not really");
  const std::string wady = P("piece.wady");

  ToolResult r = Run("kru-pack", {"music", P("bgm.kru"), "M01=" + wady, "m02=" + wady, "M100=" + wady});
  ASSERT_EQ(r.status, 0) << r.err;
  resources::EngineArchiveIndex index;
  std::FILE* f = std::fopen(P("bgm.kru").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(resources::ReadEngineArchiveIndex(f, fs::file_size(dir_ / "bgm.kru"), resources::EngineArchiveKind::Music,
                                              &index),
            resources::IndexResult::Loaded);
  std::fclose(f);
  EXPECT_EQ(index.names.items, (std::vector<std::string>{"M01", "M02", "M100"}));

  const struct {
    std::string arg;
    const char* complaint;
  } refused[] = {
      {"M1=" + wady, "not one the engine looks up"},
      {"M001=" + wady, "not one the engine looks up"},
      {"M00=" + wady, "not one the engine looks up"},
      {"TITLE=" + wady, "not one the engine looks up"},
      {wady, "not one the engine looks up"},  // named "piece" after the file
      {"M03=" + P("picture.png"), "not a WADY piece"},
      {"M04=" + P("piece.ogg"), "not a WADY piece"},
  };
  for (const auto& c : refused) {
    fs::remove(dir_ / "bad.kru");
    r = Run("kru-pack", {"music", P("bad.kru"), "M05=" + wady, c.arg});
    EXPECT_EQ(r.status, 1) << c.arg;
    EXPECT_NE(r.err.find(c.complaint), std::string::npos) << c.arg << ": " << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "bad.kru")) << c.arg;
  }
}

// A background reads a name of four or five characters that begins with S as a
// colour: a picture packed under such a name can never be a background, and the
// packer says so for each one, by its name; it packs it all the same. Other
// archives' entries and other names pass without a word.
TEST_F(WriterTools, KruPackWarnsOfPicturesABackgroundWouldReadAsAColour) {
  const struct {
    const char* file;
    bool colour;
  } names[] = {{"SEA1", true},     {"sky2", true},   {"SUN5", true},    {"SEA12", true}, {"S000", true},
               {"SEA", false},     {"SEASIDE", false}, {"BEACH1", false}, {"AS12", false}, {"S", false}};
  fs::create_directories(dir_ / "pictures");
  fs::create_directories(dir_ / "kr_pg");
  fs::create_directories(dir_ / "kr_se");
  const uint32_t pixels[4] = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
  for (const auto& n : names) {
    for (const char* folder : {"pictures", "kr_pg"}) {
      ASSERT_TRUE(platform::WritePng(P(std::string(folder) + "/" + n.file + ".png"), pixels, 2, 2)) << n.file;
    }
    WriteFile(dir_ / "kr_se" / (std::string(n.file) + ".ogg"), "not a sound the packer reads");
  }
  const auto warned = [](const std::string& err, const std::string& name) {
    return err.find("kru-pack: warning: " + name + ":") != std::string::npos;
  };
  for (const std::vector<std::string>& args : {std::vector<std::string>{"pictures", P("kr_gra.kru"), P("pictures")},
                                               std::vector<std::string>{"kit", P("kr_pg.kru"), P("kr_pg")}}) {
    const ToolResult r = Run("kru-pack", args);
    EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
    for (const auto& n : names) {
      std::string upper = n.file;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      EXPECT_EQ(warned(r.err, upper), n.colour) << args[0] << " " << n.file << ": " << r.err;
    }
    const ToolResult listed = Run("kru-pack", {"list", args[1]});
    EXPECT_NE(listed.out.find("SEA1"), std::string::npos) << "packed all the same: " << listed.out;
  }
  const ToolResult sounds = Run("kru-pack", {"kit", P("kr_se.kru"), P("kr_se")});
  EXPECT_EQ(sounds.status, 0) << sounds.err;
  EXPECT_EQ(sounds.err, "") << "a sound is no background";
}

// Without a record the make step says with which switches it compiles.
TEST_F(WriterTools, KruMakeNamesTheSwitchesItCompilesWithWhenThereIsNoRecord) {
  fs::create_directories(dir_ / "src");
  WriteFile(dir_ / "src" / "_start.S", "Hello\n");
  ToolResult r = Run("kru-make", {P("src")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("no configuration record"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("clickWaitMode 0 and speakerBracketMode 0"), std::string::npos) << r.out;
}

// A variable beyond its bank is the make step's to catch, as the guide says: the
// file and line and the variable as written, and status 1.
TEST_F(WriterTools, KruMakeCatchesAVariableOutOfRange) {
  fs::create_directories(dir_ / "src");
  WriteFile(dir_ / "src" / "_start.S", "*BG S000,0\n!V10000=1\n");
  const ToolResult r = Run("kru-make", {P("src")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("_start.S:2: 変数範囲外 V10000"), std::string::npos) << r.err;
}

// Every keyword of the compiler has its entry in the guide's command reference:
// kru-commands refuses to make one while a keyword has no note, and the
// reference names each keyword.
TEST_F(WriterTools, EveryKeywordHasAnEntryInTheCommandReference) {
  const ToolResult r = Run("kru-commands", {});
  ASSERT_EQ(r.status, 0) << r.err;
  script::BuildKeywordTable();
  ASSERT_GT(script::gCommandKeywords.Count(), 1);
  for (int i = 0; i + 1 < script::gCommandKeywords.Count(); ++i) {  // the last one ends the table
    std::string keyword = script::gCommandKeywords.At(i);
    if (keyword.back() == ' ') keyword.pop_back();
    EXPECT_NE(r.out.find("| `*" + keyword + "` |"), std::string::npos) << keyword;
  }
}

// The guide holds the reference as kru-commands makes it now: a keyword added,
// removed or wired into the engine shows here until the guide is made again
// (kru-commands --update docs/writing-a-game.md).
TEST_F(WriterTools, TheGuideHoldsTheCurrentCommandReference) {
  const fs::path guide = fs::path(KORU_SOURCE_DIR) / "docs" / "writing-a-game.md";
  const ToolResult r = Run("kru-commands", {"--check", guide.string()});
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace koru::test
