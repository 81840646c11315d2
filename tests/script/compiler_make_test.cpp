// The make step: compiled files, their layout and when they are written again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "script/compiler.h"
#include "script/container.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

// Sets both the access and the modification time to the given whole second; if the call fails,
// ASSERT_EQ fails the calling test.
void SetTime(const std::filesystem::path& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Reads the whole file through ReadFile and copies its characters into the byte vector that
// ParseCompiledScript takes.
Bytes ReadBytes(const std::filesystem::path& path) {
  const std::string s = ReadFile(path);
  return Bytes(s.begin(), s.end());
}

TEST_F(CompilerTest, CompiledPath) {
  // The extension is replaced by .CMP whatever its case, and the folder part is kept.
  EXPECT_EQ(script::CompiledScriptPath("dir/scene.S"), "dir/scene.CMP");
  EXPECT_EQ(script::CompiledScriptPath("x.s"), "x.CMP");
}

TEST_F(CompilerTest, EmptySourceMakesTheSmallestContainer) {
  AddSource("empty", "");
  ASSERT_EQ(script::MakeCompiledScript("EMPTY", 2), 0);
  EXPECT_EQ(ReadBytes(folder_ / "empty.CMP"), (Bytes{5, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 31, 0}));
}

TEST_F(CompilerTest, TableFileHasOnlyTheFinalByte) {
  AddSource("_view", "#RULE_VIEWER\na,b\nc");
  ASSERT_EQ(script::MakeCompiledScript("_VIEW", 2), 0);
  script::CompiledScript parsed;
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(folder_ / "_view.CMP"), parsed));
  EXPECT_EQ(parsed.code, Bytes{0});
  // Each line is kept as a string with the later ones upper-cased, and the code holds no record at
  // all.
  EXPECT_EQ(parsed.strings, (std::vector<std::string>{"#RULE_VIEWER", "A,B", "C"}));
  EXPECT_EQ(parsed.sourceLineCount, 3);
}

TEST_F(CompilerTest, ContainerHoldsCodeLabelsAndStrings) {
  AddSource("scene", "Hello\r\n:mid\r\n*JMP scene:mid\r\n");
  ASSERT_EQ(script::MakeCompiledScript("scene", 2), 0);
  script::CompiledScript parsed;
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(folder_ / "scene.CMP"), parsed));
  EXPECT_EQ(parsed.sourceLineCount, 3);
  EXPECT_EQ(parsed.code, Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {7, 0}), Rec(2, {26, 0, 1, 0}), Rec(3, {31})}));
  EXPECT_EQ(parsed.labelNames, std::vector<std::string>{"mid"});
  EXPECT_EQ(parsed.labelOffsets, std::vector<uint16_t>{15});
  // The jump target is stored upper-cased as a string, while the label name keeps its case.
  EXPECT_EQ(parsed.strings, (std::vector<std::string>{"Hello", "SCENE:MID"}));
}

TEST_F(CompilerTest, ModesAndTimestamps) {
  const auto source = AddSource("scene", "one");
  const auto compiled = folder_ / "scene.CMP";
  // An unknown script name answers 1.
  EXPECT_EQ(script::MakeCompiledScript("nosuch", 2), 1);

  // Mode 1 with no compiled file compiles and writes it.
  SetTime(source, 1000000);
  ASSERT_EQ(script::MakeCompiledScript("scene", 1), 0);
  ASSERT_TRUE(std::filesystem::exists(compiled));

  // Equal times count as changed.
  SetTime(compiled, 1000000);
  WriteFile(source, "two");
  SetTime(source, 1000000);
  ASSERT_EQ(script::MakeCompiledScript("scene", 1), 0);
  script::CompiledScript parsed;
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(compiled), parsed));
  EXPECT_EQ(parsed.strings, std::vector<std::string>{"two"});

  // A source older than its compiled file is up to date: nothing is written.
  SetTime(compiled, 1000010);
  WriteFile(source, "three");
  SetTime(source, 1000000);
  const Bytes before = ReadBytes(compiled);
  EXPECT_EQ(script::MakeCompiledScript("scene", 1), 1);
  // Mode 0 compares the times as well, so with the source older than the compiled file it also
  // answers 1.
  EXPECT_EQ(script::MakeCompiledScript("scene", 0), 1);
  EXPECT_EQ(ReadBytes(compiled), before);

  // Mode 2 always compiles.
  EXPECT_EQ(script::MakeCompiledScript("SCENE", 2), 0);
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(compiled), parsed));
  EXPECT_EQ(parsed.strings, std::vector<std::string>{"three"});

  // Mode 0 writes the buffers of the last compile under the named script's file.
  AddSource("other", "a\nb\nc\nd");
  // "other" has no compiled file yet, so mode 0 answers 0 here without compiling it.
  ASSERT_EQ(script::MakeCompiledScript("other", 0), 0);
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(folder_ / "other.CMP"), parsed));
  EXPECT_EQ(parsed.strings, std::vector<std::string>{"three"});
  EXPECT_EQ(parsed.sourceLineCount, 4);  // the line count is read from the named source
}

TEST_F(CompilerTest, ScriptWithErrorsIsStillWritten) {
  AddSource("broken", "*NOPE\n}\n*END");
  ASSERT_EQ(script::MakeCompiledScript("broken", 2), 0);
  // Two errors are reported, yet the step answers 0 and the file is still written.
  EXPECT_EQ(errors_.reports.size(), 2u);
  script::CompiledScript parsed;
  ASSERT_TRUE(script::ParseCompiledScript(ReadBytes(folder_ / "broken.CMP"), parsed));
  EXPECT_EQ(parsed.code, Code({Rec(0, {14, 0, 0}), Rec(1, {0}), Rec(2, {31}), Rec(3, {31})}));
}

TEST_F(CompilerTest, UnwritableCompiledFileEndsTheStep) {
  AddSource("scene", "x");
  std::filesystem::create_directory(folder_ / "scene.CMP");  // a folder where the file should go
  // A failed write answers 2, unlike the 1 of an unknown or up-to-date script.
  EXPECT_EQ(script::MakeCompiledScript("scene", 2), 2);
}

}  // namespace
}  // namespace koru::test
