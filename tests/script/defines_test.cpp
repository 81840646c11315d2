// Defines applied in one scan of a line must give what applying them one after
// the other gives: each define, in order ("_DEF"'s, then the script's own as
// they come), replaces the first whole-character occurrence of its name in the
// line as the defines before it left it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/sjis.h"
#include "script/compiler.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

using DefineList = std::vector<std::pair<std::string, std::string>>;

std::string ApplyOneByOne(std::string line, const DefineList& defines) {
  for (const auto& [name, value] : defines) {
    if (name.empty()) continue;
    const std::size_t at = platform::SjisFind(line, name);
    if (at != std::string::npos) line.replace(at, name.size(), value);
  }
  return line;
}

// The define of a "#NAME value" line, as the compiler reads it.
std::pair<std::string, std::string> DefineOf(std::string line) {
  const std::size_t space = line.find(' ');
  if (space != std::string::npos) line[space] = '\t';
  const std::size_t tab = line.find('\t');
  return {line.substr(0, tab), line.substr(tab + 1)};
}

class Defines : public CompilerTest {};

TEST_F(Defines, EveryLineReadsAsTheDefinesAppliedOneByOne) {
  // Pieces of names and values: names share beginnings, a value may hold a name
  // (before or after its own), and a lone lead byte hides the "#" after it.
  const std::vector<std::string> pieces = {"#", "a", "b", "#a", "\x82\xa0", "\xa0", "\x82", "7"};
  std::mt19937 rng(17);
  auto text = [&](int most) {
    std::string s;
    for (int n = static_cast<int>(rng() % static_cast<unsigned>(most + 1)); n > 0; --n) s += pieces[rng() % pieces.size()];
    return s;
  };
  auto name = [&] {
    std::string s = "#";
    for (int n = static_cast<int>(rng() % 3); n > 0; --n) s += pieces[1 + rng() % 4];
    return s;
  };
  for (int round = 0; round < 20; ++round) {
    script::ResetCompilerRun();
    DefineList globals;
    std::string def = "first line is not read\n";
    for (int i = 0; i < 6 + round; ++i) {
      globals.emplace_back(name(), text(4));
      def += globals.back().first + " " + globals.back().second + "\n";
    }
    AddSource("_DEF", def);

    DefineList defines = globals;
    std::string source;
    std::vector<std::string> expected;
    for (int i = 0; i < 60; ++i) {
      std::string line;
      if (i % 7 == 3) {
        // The script's own define: the line itself goes through the defines before it.
        line = "#L" + std::to_string(i) + " " + text(3);
        const std::string applied = ApplyOneByOne(line, defines);
        expected.push_back(applied);
        if (!applied.empty() && applied[0] == '#') defines.push_back(DefineOf(applied));
      } else {
        line = "x" + std::to_string(i) + ":" + text(12);
        expected.push_back(ApplyOneByOne(line, defines));
      }
      source += line + "\n";
    }
    Compile(source);
    ASSERT_EQ(Strings(), expected) << "round " << round;
  }
}

TEST(SourceLines, CountingGivesTheNumberOfSplitLines) {
  std::mt19937 rng(3);
  std::vector<std::string> texts = {"", "a", "\r", "\n", "\r\n", "\n\r", "a\r\n\r\nb\r\n", "a\n\rb", "\r\r\n\n",
                                    std::string("a\nb\0c\nd", 7)};
  const char bytes[] = {'a', '\r', '\n', '\0'};
  // Short texts and long ones, whose ends fall anywhere in and across blocks of 64 bytes.
  for (int i = 0; i < 400; ++i) {
    std::string t;
    for (int n = static_cast<int>(rng() % (i < 200 ? 12 : 300)); n > 0; --n) t += bytes[rng() % (i % 2 ? 3 : 4)];
    texts.push_back(t);
  }
  texts.push_back(std::string(63, 'a') + "\r\n" + std::string(62, 'b') + "\r\n\n");
  for (const std::string& t : texts) {
    EXPECT_EQ(script::CountSourceLines(t), static_cast<int>(script::SplitSourceLines(t).size())) << testing::PrintToString(t);
  }
}

}  // namespace
}  // namespace koru::test
