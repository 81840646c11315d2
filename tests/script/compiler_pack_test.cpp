// Compile, pack, load and walk: the make step's output read back by the engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "script/container.h"
#include "script/slots.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

// Runs with the given folder as the working (data) folder, as the engine does.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// Walks every record of a code area: true when the records end exactly at the final 0x00.
::testing::AssertionResult WalksToTheEnd(const uint8_t* code, int codeLength) {
  if (codeLength < 1) return ::testing::AssertionFailure() << "no code";
  const std::span<const uint8_t> area(code, static_cast<std::size_t>(codeLength));
  script::RecordHead head;
  int at = 0;
  int records = 0;
  while (script::ReadRecordHead(area, at, head)) {
    at = head.Next();
    ++records;
  }
  if (at != codeLength - 1 || code[at] != 0) {
    return ::testing::AssertionFailure() << "walk stopped at " << at << " of " << codeLength;
  }
  return ::testing::AssertionSuccess() << records << " records";
}

TEST_F(CompilerTest, CompilePackLoadAndWalk) {
  AddSource("_start", "Hello\n*CALL sub\n*IF V1=1\n{\n*JMP _start:tail\n}\n:tail\nBye\\\n");
  AddSource("sub", "in sub\n!V1=1\n*RETURN\n");
  ASSERT_EQ(script::MakeCompiledScript("_start", 2), 0);
  const Bytes startCode(script::gCompileCode.begin(), script::gCompileCode.begin() + script::gCompileCodeLength);
  ASSERT_EQ(script::MakeCompiledScript("sub", 2), 0);
  const Bytes subCode(script::gCompileCode.begin(), script::gCompileCode.begin() + script::gCompileCodeLength);

  std::vector<script::CompiledScriptFile> files;
  for (const char* name : {"_start", "sub"}) {
    const std::string bytes = ReadFile(folder_ / (std::string(name) + ".CMP"));
    files.push_back({name, Bytes(bytes.begin(), bytes.end())});
  }
  std::string error;
  const auto archive = script::PackCompiledScripts(files, 100, &error);
  ASSERT_TRUE(archive) << error;
  WriteFile(folder_ / script::ScriptArchiveFileName(1),
            std::string_view(reinterpret_cast<const char*>(archive->data()), archive->size()));

  InFolder data(folder_);
  ASSERT_FALSE(resources::LoadArchiveIndexes());
  ASSERT_EQ(resources::gScriptArchiveNames[0].items, (std::vector<std::string>{"_START", "SUB"}));
  EXPECT_EQ(resources::gScriptArchiveValues[0], (std::vector<uint32_t>{100, 108}));  // _start has 8 lines

  // Through the engine's loader: descrambled, and the same code the compiler made.
  ASSERT_EQ(script::LoadScriptIntoSlot("sub", script::ScriptSlotId::MainSlot), 0);
  EXPECT_EQ(script::gScriptReadBase, 108);
  EXPECT_EQ(Bytes(script::gSlotCode[0], script::gSlotCode[0] + script::gSlotCodeLength[0]), subCode);
  EXPECT_TRUE(WalksToTheEnd(script::gSlotCode[0], script::gSlotCodeLength[0]));

  ASSERT_EQ(script::LoadScriptIntoSlot("_Start", script::ScriptSlotId::MainSlot), 0);
  EXPECT_EQ(script::gScriptReadBase, 100);
  EXPECT_EQ(Bytes(script::gSlotCode[0], script::gSlotCode[0] + script::gSlotCodeLength[0]), startCode);
  EXPECT_TRUE(WalksToTheEnd(script::gSlotCode[0], script::gSlotCodeLength[0]));
  EXPECT_EQ(script::gSlotStrings[0].items, (std::vector<std::string>{"Hello", "SUB", "_START:TAIL", "Bye"}));
  EXPECT_EQ(script::gSlotLabelNames[0].items, std::vector<std::string>{"tail"});
  EXPECT_EQ(script::FindSlotLabel(0, "TAIL"), script::gCompileLabelOffsets[0]);
}

TEST_F(CompilerTest, PackRefusesDamagedFiles) {
  std::string error;
  EXPECT_FALSE(script::PackCompiledScripts({{"bad", Bytes{1, 2, 3}}}, 0, &error));
  EXPECT_NE(error.find("bad"), std::string::npos);
  AddSource("a", "x");
  ASSERT_EQ(script::MakeCompiledScript("a", 2), 0);
  const std::string bytes = ReadFile(folder_ / "a.CMP");
  const Bytes b(bytes.begin(), bytes.end());
  EXPECT_FALSE(script::PackCompiledScripts({{"a", b}, {"A", b}}, 0, &error));  // one name twice
  EXPECT_EQ(script::ScriptArchiveFileName(1), "kr_scr.kru");
  EXPECT_EQ(script::ScriptArchiveFileName(3), "kr_scr3.kru");
}

// The archive written as the compiled files come holds the packer's bytes; a
// stream given up (a damaged file, or the end reached before every script came)
// leaves the archive that was there and no temporary beside it.
TEST_F(CompilerTest, StreamedArchiveHoldsThePackersBytes) {
  AddSource("_start", "Hello\n*CALL sub\n:tail\nBye\\\n");
  AddSource("sub", "in sub\n!V1=1\n*RETURN\n");
  AddSource("x", "");
  std::vector<script::CompiledScriptFile> files;
  for (const char* name : {"_start", "sub", "x"}) {
    ASSERT_EQ(script::MakeCompiledScript(name, 2), 0);
    const std::string bytes = ReadFile(folder_ / (std::string(name) + ".CMP"));
    files.push_back({name, Bytes(bytes.begin(), bytes.end())});
  }
  std::string error;
  const auto packed = script::PackCompiledScripts(files, 40, &error);
  ASSERT_TRUE(packed) << error;
  const std::filesystem::path archive = folder_ / "kr_scr.kru";
  auto noTemporaries = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      if (entry.path().extension() == ".tmp") return false;
    }
    return true;
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.name);
    return out;
  };

  script::ScriptArchiveStream stream;
  ASSERT_TRUE(stream.Open(archive.string(), names(), 40, 0644));
  for (const auto& f : files) {
    EXPECT_FALSE(stream.Complete());
    ASSERT_TRUE(stream.Add(f.bytes));
  }
  ASSERT_TRUE(stream.Commit());
  EXPECT_EQ(ReadFile(archive), std::string(packed->begin(), packed->end()));
  const std::string start = ReadFile(folder_ / "_start.CMP");
  EXPECT_EQ(files[0].bytes, Bytes(start.begin(), start.end())) << "the compiled file given is left as it was";
  EXPECT_TRUE(noTemporaries());

  const std::string before = ReadFile(archive);
  // Given up at a damaged file.
  ASSERT_TRUE(stream.Open(archive.string(), names(), 0, 0644));
  ASSERT_TRUE(stream.Add(files[0].bytes));
  EXPECT_FALSE(stream.Add(Bytes{1, 2, 3}));
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_FALSE(stream.Commit());
  EXPECT_TRUE(noTemporaries());
  // Ended before every script came; then left to its end unfinished.
  ASSERT_TRUE(stream.Open(archive.string(), names(), 0, 0644));
  ASSERT_TRUE(stream.Add(files[0].bytes));
  EXPECT_FALSE(stream.Commit());
  EXPECT_TRUE(noTemporaries());
  {
    script::ScriptArchiveStream left;
    ASSERT_TRUE(left.Open(archive.string(), names(), 0, 0644));
    ASSERT_TRUE(left.Add(files[0].bytes));
  }
  EXPECT_TRUE(noTemporaries());
  EXPECT_EQ(ReadFile(archive), before);
  // Names that cannot make an archive open nothing.
  EXPECT_FALSE(stream.Open(archive.string(), {"a", "A"}, 0, 0644));
  EXPECT_TRUE(noTemporaries());
}

// The sample game as the build made it: every script loads through the engine and walks.
TEST(SampleGame, ScriptsLoadAndWalk) {
  const std::filesystem::path data = std::filesystem::path(KORU_BINARY_DIR) / "sample" / "data";
  ASSERT_TRUE(std::filesystem::exists(data / "kr_scr.kru"));
  ASSERT_TRUE(std::filesystem::exists(data / "_CONFIG.KRU"));
  InFolder in(data);
  ASSERT_FALSE(resources::LoadArchiveIndexes());
  for (const char* name : {"_start", "stitle", "story", "letter", "lighthouse"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(script::LoadScriptIntoSlot(name, script::ScriptSlotId::MainSlot), 0);
    EXPECT_TRUE(WalksToTheEnd(script::gSlotCode[0], script::gSlotCodeLength[0]));
    EXPECT_FALSE(script::gSlotStrings[0].items.empty());
  }
  ASSERT_EQ(script::LoadScriptIntoSlot("story", script::ScriptSlotId::MainSlot), 0);
  EXPECT_GE(script::FindSlotLabel(0, "ending"), 0);
  EXPECT_GE(script::gSlotStrings[0].IndexOf("LETTER"), 0);      // *CALL letter
  EXPECT_GE(script::gSlotStrings[0].IndexOf("LIGHTHOUSE"), 0);  // *IF ... @JMP lighthouse
}

}  // namespace
}  // namespace koru::test
