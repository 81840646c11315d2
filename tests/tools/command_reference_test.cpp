// The writer's guide's command reference against the compiler's keyword table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "script/compiler.h"
#include "support/run_tool.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every keyword of the compiler has its entry: kru-commands refuses to make a
// reference while one has no note, and the reference names each keyword.
TEST(CommandReference, EveryKeywordHasAnEntry) {
  const fs::path out = fs::temp_directory_path() / ("koru-commands-" + std::to_string(::getpid()) + ".md");
  const fs::path err = out.string() + ".err";
  ASSERT_EQ(RunToolWithOutput("kru-commands", {}, out.string(), err.string()), 0) << Read(err);
  const std::string reference = Read(out);
  script::BuildKeywordTable();
  ASSERT_GT(script::gCommandKeywords.Count(), 1);
  for (int i = 0; i + 1 < script::gCommandKeywords.Count(); ++i) {  // the last one ends the table
    std::string keyword = script::gCommandKeywords.At(i);
    if (keyword.back() == ' ') keyword.pop_back();
    EXPECT_NE(reference.find("| `*" + keyword + "` |"), std::string::npos) << keyword;
  }
  fs::remove(out);
  fs::remove(err);
}

// The guide holds the reference as kru-commands makes it now: a keyword added,
// removed or wired into the engine shows here until the guide is made again
// (kru-commands --update docs/writing-a-game.md).
TEST(CommandReference, TheGuideHoldsTheCurrentReference) {
  const fs::path guide = fs::path(KORU_SOURCE_DIR) / "docs" / "writing-a-game.md";
  const fs::path err = fs::temp_directory_path() / ("koru-commands-check-" + std::to_string(::getpid()));
  EXPECT_EQ(RunToolWithOutput("kru-commands", {"--check", guide.string()}, "", err.string()), 0) << Read(err);
  fs::remove(err);
}

}  // namespace
}  // namespace koru::test
