// The make step command kru-make: what a scenario writer sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "resources/engine_archive.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "script/container.h"
#include "platform/sjis.h"
#include "state/config_description.h"
#include "support/run_tool.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

class MakeCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchFolder("kru-make");
    ASSERT_FALSE(root_.empty());
    fs::create_directory(root_ / "src");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Runs kru-make with an argument vector; its output goes to files, read back.
  ToolResult Run(const std::vector<std::string>& args) { return RunToolCollecting("kru-make", args, root_); }

  // The line bases of the scripts in a script archive.
  static std::vector<uint32_t> LineBases(const fs::path& archive) {
    resources::EngineArchiveIndex index;
    std::FILE* f = std::fopen(archive.c_str(), "rb");
    if (f == nullptr) return {};
    const resources::IndexResult loaded =
        resources::ReadEngineArchiveIndex(f, fs::file_size(archive), resources::EngineArchiveKind::Script, &index);
    std::fclose(f);
    return loaded == resources::IndexResult::Loaded ? index.values : std::vector<uint32_t>{};
  }

  std::string Src(const std::string& file) const { return (root_ / "src" / file).string(); }

  fs::path root_;
};

TEST_F(MakeCommand, BrokenLinesNameTheirFileLineAndMessage) {
  WriteFile(root_ / "src" / "good.S", "fine\n");
  WriteFile(root_ / "src" / "broken.S", "ok\n*FOO bar\n*BG\n}\n");
  ToolResult r = Run({root_ / "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Src("broken.S") + ":2: Syntax: FOO BAR\n" + Src("broken.S") + ":3: Syntax: BG\n" + Src("broken.S") +
                       ":4: ブロック { } がおかしい。}\n"
                       "kru-make: 3 compile errors\n");
  EXPECT_EQ(r.out, "kru-make: no configuration record " + (root_ / "src" / "_CONFIG.KRU").string() +
                       ": compiling with clickWaitMode 0 and speakerBracketMode 0 (give the game's record with "
                       "--config)\n"
                       "kru-make: 2 of 2 scripts compiled, 2 packed into " +
                       (root_ / "src" / "kr_scr.kru").string() + "\n");
  // The compiled files and the archive are written all the same.
  EXPECT_TRUE(fs::exists(root_ / "src" / "broken.CMP"));
  EXPECT_TRUE(fs::exists(root_ / "src" / "kr_scr.kru"));

  // Nothing changed: only the broken script is compiled again, and its errors shown again.
  r = Run({root_ / "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("broken.S:2: Syntax: FOO BAR"), std::string::npos);
  EXPECT_NE(r.out.find("1 of 2 scripts compiled"), std::string::npos);

  // Mended: nothing to report; the unchanged script is up to date.
  WriteFile(root_ / "src" / "broken.S", "ok\n");
  r = Run({root_ / "src"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("1 of 2 scripts compiled"), std::string::npos);
}

// A "{" never closed is reported at its own line, in the compiler's words.
TEST_F(MakeCommand, UnclosedBlockIsReportedWhereItOpens) {
  WriteFile(root_ / "src" / "open.S", "ok\n*IF V1 == 1\n{\ntext\n{\n}\nmore\n");
  const ToolResult r = Run({root_ / "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Src("open.S") + ":3: ブロック { } がおかしい。{\nkru-make: 1 compile error\n");
}

// A source longer than 65535 lines: reported at the first line that does not
// fit, and the scripts after it keep their own read-line bases.
TEST_F(MakeCommand, LinesBeyond65535AreAnError) {
  WriteFile(root_ / "src" / "a.S", "#RULE_ETC\n" + std::string(70000, '\n') + "last\n");
  WriteFile(root_ / "src" / "b.S", "1\n");
  const ToolResult r = Run({root_ / "src"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, Src("a.S") + ":65536: 行数が65535超\nkru-make: 1 compile error\n");
  EXPECT_EQ(LineBases(root_ / "src" / "kr_scr.kru"), (std::vector<uint32_t>{0, 65535}));
}

// Only the archive is synced; a compiled file a crash left cut short or
// missing (its source unchanged) is compiled again when the archive is packed.
TEST_F(MakeCommand, CompiledFilesCutShortOrMissingAreMadeAgain) {
  WriteFile(root_ / "src" / "a.S", "one\ntwo\n");
  WriteFile(root_ / "src" / "b.S", "three\n");
  WriteFile(root_ / "src" / "c.S", "four\n");
  ASSERT_EQ(Run({root_ / "src"}).status, 0);
  const std::string a = ReadFile(root_ / "src" / "a.CMP"), b = ReadFile(root_ / "src" / "b.CMP");
  const std::string archive = ReadFile(root_ / "src" / "kr_scr.kru");
  for (const auto& entry : fs::directory_iterator(root_ / "src")) EXPECT_NE(entry.path().extension(), ".tmp");
  const auto later = fs::last_write_time(root_ / "src" / "a.S") + std::chrono::seconds(5);
  WriteFile(root_ / "src" / "a.CMP", a.substr(0, a.size() / 2));
  fs::last_write_time(root_ / "src" / "a.CMP", later);
  WriteFile(root_ / "src" / "b.CMP", "");
  fs::last_write_time(root_ / "src" / "b.CMP", later);
  fs::remove(root_ / "src" / "c.CMP");
  const ToolResult r = Run({root_ / "src"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("kru-make: 3 of 3 scripts compiled, 3 packed into " + Src("kr_scr.kru") + "\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(ReadFile(root_ / "src" / "a.CMP"), a);
  EXPECT_EQ(ReadFile(root_ / "src" / "b.CMP"), b);
  EXPECT_EQ(ReadFile(root_ / "src" / "kr_scr.kru"), archive);
}

// The archive the command writes, piece by piece behind its index, holds the
// very bytes the packer makes of the compiled files it wrote: packed at the end
// from the changed files, or, with --all, written as each script compiles.
TEST_F(MakeCommand, TheArchiveIsThePackOfTheCompiledFiles) {
  WriteFile(root_ / "src" / "a.S", "one\ntwo\n*BG X,0\n");
  WriteFile(root_ / "src" / "b.S", "*FOO\nthree\n");
  WriteFile(root_ / "src" / "c.S", "");
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "--all" : "changed");
    fs::remove(root_ / "src" / "kr_scr.kru");
    std::vector<std::string> args = {"--line-base", "7", root_ / "src"};
    if (all) args.insert(args.begin(), "--all");
    const ToolResult r = Run(args);
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("kru-make: 3 of 3 scripts compiled, 3 packed into " + Src("kr_scr.kru") + "\n"),
              std::string::npos)
        << r.out;
    std::vector<script::CompiledScriptFile> files;
    for (const char* name : {"a", "b", "c"}) {
      const std::string bytes = ReadFile(root_ / "src" / (std::string(name) + ".CMP"));
      files.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    std::string error;
    const auto packed = script::PackCompiledScripts(files, 7, &error);
    ASSERT_TRUE(packed) << error;
    EXPECT_EQ(ReadFile(root_ / "src" / "kr_scr.kru"), std::string(packed->begin(), packed->end()));
    for (const auto& entry : fs::directory_iterator(root_ / "src")) EXPECT_NE(entry.path().extension(), ".tmp");
  }
}

// A compiled file that cannot be written ends the step: the file is named, no
// script after it is written and no archive is made (nor left half made), also
// when the scripts after it were already compiling side by side.
TEST_F(MakeCommand, ACompiledFileThatCannotBeWrittenEndsTheStep) {
  for (const int scripts : {3, 14}) {
    for (const bool all : {false, true}) {
      SCOPED_TRACE(std::to_string(scripts) + (all ? " --all" : " changed"));
      fs::remove_all(root_ / "src");
      fs::create_directories(root_ / "src");
      // The folder in the way is older than every source, so that b counts as changed.
      fs::create_directory(root_ / "src" / "b.CMP");
      fs::last_write_time(root_ / "src" / "b.CMP", fs::file_time_type::clock::now() - std::chrono::hours(1));
      for (int i = 0; i < scripts; ++i) WriteFile(root_ / "src" / (std::string(1, char('a' + i)) + ".S"), "text\n");
      std::vector<std::string> args = {root_ / "src"};
      if (all) args.insert(args.begin(), "--all");
      const ToolResult r = Run(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, Src("b.CMP") + ": cannot write the compiled file\n");
      EXPECT_TRUE(fs::exists(root_ / "src" / "a.CMP"));
      for (int i = 2; i < scripts; ++i) EXPECT_FALSE(fs::exists(root_ / "src" / (std::string(1, char('a' + i)) + ".CMP")));
      EXPECT_FALSE(fs::exists(root_ / "src" / "kr_scr.kru"));
      for (const auto& entry : fs::directory_iterator(root_ / "src")) EXPECT_NE(entry.path().extension(), ".tmp");
    }
  }
}

// Many scripts compile side by side, yet the command's output is that of one
// compiler taking them in name order: the errors in that order, each compiled
// file as this process's compiler makes it (the "_DEF" defines included), and
// the archive their pack, in both modes.
TEST_F(MakeCommand, ManyScriptsComeOutAsOneCompilerMakesThemInNameOrder) {
  WriteFile(root_ / "src" / "_DEF.S", "; defines\n#WHO\tRIN\n#BG\tHARBOUR\n");
  std::vector<std::string> stems;
  for (int i = 0; i < 23; ++i) stems.push_back("s" + std::to_string(100 + i));
  std::string expectedErrors;
  for (std::size_t i = 0; i < stems.size(); ++i) {
    std::string body = "; script " + stems[i] + "\n";
    for (std::size_t l = 0; l < 40 + 37 * i; ++l) body += (l % 3 == 0 ? "*BG #BG,2\n" : "#WHO line " + std::to_string(l) + "\n");
    if (i % 4 == 1) body += "*FOO" + std::to_string(i) + "\n";
    WriteFile(root_ / "src" / (stems[i] + ".S"), body);
    if (i % 4 == 1) {
      expectedErrors += Src(stems[i] + ".S") + ":" + std::to_string(42 + 37 * i) + ": Syntax: FOO" + std::to_string(i) + "\n";
    }
  }
  expectedErrors += "kru-make: 6 compile errors\n";
  for (const bool all : {true, false}) {
    SCOPED_TRACE(all ? "--all" : "changed");
    for (const auto& entry : fs::directory_iterator(root_ / "src")) {
      if (entry.path().extension() != ".S") fs::remove(entry.path());
    }
    std::vector<std::string> args = {"--line-base", "3", root_ / "src"};
    if (all) args.insert(args.begin(), "--all");
    const ToolResult r = Run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, expectedErrors);

    // The same sources through this process's compiler, one after the other.
    script::ResetCompilerRun();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    std::vector<std::string> names = stems;
    names.push_back("_DEF");
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      return platform::SjisToUpper(a) < platform::SjisToUpper(b);
    });
    for (const std::string& name : names) {
      resources::gSourceScriptNames.Add(platform::SjisToUpper(name));
      resources::gSourceScriptPaths.Add(Src(name + ".S"));
    }
    std::vector<script::CompiledScriptFile> files;
    ScriptErrorCapture errors;
    for (const std::string& name : names) {
      std::vector<uint8_t> bytes;
      std::string path;
      ASSERT_EQ(script::MakeCompiledScriptBytes(name, 2, &bytes, &path), 0);
      EXPECT_EQ(ReadFile(path), std::string(bytes.begin(), bytes.end())) << name;
      files.push_back({name, std::move(bytes)});
    }
    EXPECT_EQ(errors.reports.size(), 6u);
    script::ResetCompilerRun();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    std::string error;
    const auto packed = script::PackCompiledScripts(files, 3, &error);
    ASSERT_TRUE(packed) << error;
    EXPECT_EQ(ReadFile(root_ / "src" / "kr_scr.kru"), std::string(packed->begin(), packed->end()));
  }
}

TEST_F(MakeCommand, ArchiveNumberOutputFolderAndLineBase) {
  WriteFile(root_ / "src" / "a.S", "1\n2\n3\n");
  WriteFile(root_ / "src" / "b.s", "1\n");
  fs::create_directory(root_ / "out");
  const ToolResult r = Run({"--archive", "2", "--line-base", "1000", "-o", root_ / "out", "--all", root_ / "src"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::FILE* f = std::fopen((root_ / "out" / "kr_scr2.kru").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  resources::EngineArchiveIndex index;
  EXPECT_EQ(resources::ReadEngineArchiveIndex(f, fs::file_size(root_ / "out" / "kr_scr2.kru"),
                                              resources::EngineArchiveKind::Script, &index),
            resources::IndexResult::Loaded);
  std::fclose(f);
  EXPECT_EQ(index.names.items, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(index.values, (std::vector<uint32_t>{1000, 1003}));
}

// The record's click-wait switch reaches the compiler.
TEST_F(MakeCommand, ConfigurationRecordSteersTheCompiler) {
  std::vector<uint8_t> record;
  state::DescriptionError error;
  ASSERT_TRUE(state::BuildConfigRecord("clickWaitMode = 1\n", &record, &error)) << error.message;
  WriteFile(root_ / "_CONFIG.KRU", std::string_view(reinterpret_cast<const char*>(record.data()), record.size()));
  WriteFile(root_ / "src" / "t.S", "a\n");
  ASSERT_EQ(Run({"--config", root_ / "_CONFIG.KRU", root_ / "src"}).status, 0);
  const std::string bytes = ReadFile(root_ / "src" / "t.CMP");
  script::CompiledScript parsed;
  ASSERT_TRUE(script::ParseCompiledScript(Bytes(bytes.begin(), bytes.end()), parsed));
  EXPECT_EQ(parsed.code, Code({Rec(0, {1, 0, 0}), Rec(1, {0}), Rec(1, {31})}));
}

TEST_F(MakeCommand, UsageAndFolderErrors) {
  EXPECT_EQ(Run({}).status, 2);
  EXPECT_EQ(Run({"--archive", "4", root_ / "src"}).status, 2);
  EXPECT_EQ(Run({"--line-base", "x", root_ / "src"}).status, 2);
  EXPECT_EQ(Run({"--frobnicate", root_ / "src"}).status, 2);
  EXPECT_EQ(Run({root_ / "missing"}).status, 2);
  EXPECT_EQ(Run({"--config", root_ / "missing.KRU", root_ / "src"}).status, 2);
  // An empty folder gives an empty archive.
  EXPECT_EQ(Run({root_ / "src"}).status, 0);
  EXPECT_TRUE(fs::exists(root_ / "src" / "kr_scr.kru"));
}

}  // namespace
}  // namespace koru::test
