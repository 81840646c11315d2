// The scenario writer's commands as a writer meets them: help, output formats
// chosen by name, and archives that hold only what the engine can use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound_decode.h"
#include "resources/engine_archive.h"
#include "sound/wady.h"
#include "support/run_tool.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class WriterTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("koru-writer-tools-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result Run(const std::string& tool, const std::vector<std::string>& args) {
    Result r;
    r.status = RunToolWithOutput(tool, args, (dir_ / "out.txt").string(), (dir_ / "err.txt").string());
    r.out = Read(dir_ / "out.txt");
    r.err = Read(dir_ / "err.txt");
    return r;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(WriterTools, EveryToolAnswersHelpWithItsUsage) {
  for (const char* tool : {"kru-make", "kru-pack", "kru-record", "kru-wady", "kru-commands"}) {
    for (const char* flag : {"--help", "-h"}) {
      const Result r = Run(tool, {flag});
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
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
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
    const Result r = Run("kru-wady", {"encode", P("in.wav"), P(name)});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.err.find("name it .wady, .wav or .ogg"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
  }
}

// Music entries must be WADY pieces under the names the engine looks up.
TEST_F(WriterTools, KruPackMusicTakesOnlyWadyPiecesUnderMusicNames) {
  ASSERT_EQ(Run("kru-wady", {"tone", P("piece.wady"), "--seconds", "1", "--rate", "8000"}).status, 0);
  ASSERT_EQ(Run("kru-wady", {"tone", P("piece.ogg"), "--seconds", "1", "--rate", "8000"}).status, 0);
  std::ofstream(dir_ / "picture.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not really";
  const std::string wady = P("piece.wady");

  Result r = Run("kru-pack", {"music", P("bgm.kru"), "M01=" + wady, "m02=" + wady, "M100=" + wady});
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

// Without a record the make step says with which switches it compiles.
TEST_F(WriterTools, KruMakeNamesTheSwitchesItCompilesWithWhenThereIsNoRecord) {
  fs::create_directories(dir_ / "src");
  std::ofstream(dir_ / "src" / "_start.S") << "Hello\n";
  Result r = Run("kru-make", {P("src")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("no configuration record"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("clickWaitMode 0 and speakerBracketMode 0"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace koru::test
