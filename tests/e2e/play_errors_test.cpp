// What the engine finds wrong while a game plays reaches the writer: each report
// on standard error as one line naming the script and its source line, once for
// each message and line however often the line runs; the definitions a game may
// leave out (this one has none) are not reported. Played through the program's own
// entry on the guide's first game.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit_graph.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

class PlayErrorsTest : public GuideExampleTest {
 protected:
  PlayErrorsTest() { quiet_ = false; }  // its games are wrong on purpose

  // The lines the played game printed on standard error.
  std::vector<std::string> PlayToThePage() {
    testing::internal::CaptureStderr();
    bool reached = false;
    Play([&](uint32_t presents) {
      if (!Ready(presents) || !AtPageWait()) return;
      reached = true;
      Close(presents);
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(reached);
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

int Count(const std::vector<std::string>& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

TEST_F(PlayErrorsTest, EachErrorOfAPlayedScriptIsPrintedOnceWithItsScriptAndLine) {
  Script("_start",
         "*BG S000,0\n"
         "*JMP NOWHERE\n"
         "*GO NOLABEL\n"
         "*CALL AWAY:NOLABEL\n"
         "*BG NOPICTURE,0\n"
         "*SE NOSOUND\n"
         "*ANIM NOFRAMES\n"
         "!V1=Q1900\n"
         ":again\n"
         "!V2=V2+1\n"
         "*GO MISSING\n"
         "*IF V2<20 @GO again\n"
         "*CALL AWAY\n"
         "はい。\n"
         "*END\n");
  Script("away", "*GO ELSEWHERE\n*RETURN\n");
  ASSERT_NO_FATAL_FAILURE(Build());

  const std::vector<std::string> lines = PlayToThePage();
  EXPECT_EQ(state::gVarBankV[2], 20) << "the loop ran";
  const std::string expected[] = {
      "koru: _START line 2: スクリプト(NOWHERE)がない",
      "koru: _START line 3: ラベル:NOLABEL",
      "koru: _START line 4: ラベル:NOLABEL",
      "koru: _START line 5: GRA:NOPICTURE がない",
      "koru: _START line 6: SE: NOSOUND がない",
      "koru: _START line 7: ANIM:NOFRAMES がない",
      "koru: _START line 8: 変数範囲外エラー",
      // Twenty times round the loop, one line.
      "koru: _START line 11: ラベル:MISSING",
      // A called script names itself.
      "koru: AWAY line 1: ラベル:ELSEWHERE",
  };
  for (const std::string& line : expected) EXPECT_EQ(Count(lines, line), 1) << line;
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_EQ(lines.size(), std::size(expected)) << all;
}

// A game that ends as the guide says prints nothing; an end that lost the call it
// would go back to, and a background whose picture no longer draws, are printed
// once, with the line that holds the mistake.
struct EndCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> scripts;
  bool loseTheBackground;  // the kit loses the background's graph at the first page
  std::vector<std::string> printed;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class PlayedEnds : public PlayErrorsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlayedEnds, PrintOnlyTheMistakes) {
  const EndCase& c = GetParam();
  for (const auto& [name, source] : c.scripts) Script(name, source);
  Picture("HARBOUR", 640, 480, 0xFF102040u);
  ASSERT_NO_FATAL_FAILURE(Build());

  testing::internal::CaptureStderr();
  bool lost = false;
  bool stopped = false;
  Play([&](uint32_t presents) {
    if (state::gGameMode == state::kModeStopped) {
      stopped = true;
      Close(presents);
      return;
    }
    if (!Ready(presents) || !AtPageWait()) return;
    if (c.loseTheBackground && !lost) {
      platform::KitDeleteGraph(presentation::gBgGraph);
      lost = true;
      busyUntil_ = presents + 30;  // frames drawn without it
      return;
    }
    Click(presents, 320, 200);
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(stopped);
  std::string expected;
  for (const std::string& line : c.printed) expected += line + "\n";
  EXPECT_EQ(err, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Guide, PlayedEnds,
    ::testing::Values(
        EndCase{"EndsAfterACallAndAJump",
                {{"_start", "*BG HARBOUR,0\nはい。\n*CALL away\n*JMP last\n"},
                 {"away", "*RETURN\n"},
                 {"last", "おわり。\n*END\n"}},
                false,
                {}},
        EndCase{"ReturnAfterAJumpOutOfACall",
                {{"_start", "*BG S000,0\n*CALL away\n"}, {"away", "*JMP other\n"}, {"other", "はい。\n*RETURN\n"}},
                false,
                {"koru: OTHER line 2: ネストエラーでリターンできない"}},
        EndCase{"ABackgroundThatNoLongerDraws",
                {{"_start", "*BG HARBOUR,0\nはい。\nつぎ。\n"}},
                true,
                {"koru: _START line 1: 描画エラー:HARBOUR"}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
