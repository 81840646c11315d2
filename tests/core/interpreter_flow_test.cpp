// The interpreter's control flow on scripts compiled from source: conditions, loops, choice
// heads, jumps and calls, run through the dispatcher on the headless kit.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/interpreter.h"
#include "presentation/choices.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using script::gBlockDepth;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// "スクリプト(NOSUCH)がない", "ラベル:NOWHERE", "ブロックネストエラー。停止します。"
const std::string kMissingScript = "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67(NOSUCH)\x82\xaa\x82\xc8\x82\xa2";
const std::string kMissingLabel = "\x83\x89\x83\x78\x83\x8b:NOWHERE";
const std::string kBlockNest =
    "\x83\x75\x83\x8d\x83\x62\x83\x4e\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x81\x42"
    "\x92\xe2\x8e\x7e\x82\xb5\x82\xdc\x82\xb7\x81\x42";
// "ネストエラーでリターンできない"
const std::string kCannotReturn =
    "\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x82\xc5\x83\x8a\x83\x5e\x81\x5b\x83\x93"
    "\x82\xc5\x82\xab\x82\xc8\x82\xa2";

struct FlowCase {
  const char* name;
  const char* source;
  int v2, v3, v4;  // what the script leaves in V2, V3 and V4
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class Flow : public InterpreterTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(Flow, LeavesTheVariables) {
  const FlowCase& c = GetParam();
  Run1(c.source);
  Play();
  EXPECT_EQ(V(2), c.v2);
  EXPECT_EQ(V(3), c.v3);
  EXPECT_EQ(V(4), c.v4);
  EXPECT_EQ(gBlockDepth, 0);
  EXPECT_EQ(gVarBankS[SysSlot::BlockDepth], 0);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);  // the END at call depth 0
}

INSTANTIATE_TEST_SUITE_P(
    Table, Flow,
    ::testing::Values(
        // A false IF skips its one record, and the ELSE after it skips its body too.
        FlowCase{"IfFalseSingleRecord", "!V1=0\n*IF V1=1 !V2=1\n*ELSE\n!V3=1\n!V4=1", 0, 0, 1},
        FlowCase{"IfTrueSingleRecord", "!V1=1\n*IF V1=1 !V2=1\n*ELSE\n!V3=1\n!V4=1", 1, 0, 1},
        FlowCase{"IfFalseBlockThenElseBlock", "!V1=0\n*IF V1=1\n{\n!V2=1\n}\n*ELSE\n{\n!V3=1\n}\n!V4=1", 0, 1, 1},
        FlowCase{"IfTrueBlockSkipsElseBlock", "!V1=1\n*IF V1=1\n{\n!V2=1\n}\n*ELSE\n{\n!V3=1\n}\n!V4=1", 1, 0, 1},
        FlowCase{"ElseSingleRecordAfterSkippedBlock", "*IF V1=1\n{\n!V2=1\n}\n*ELSE\n!V3=1\n!V4=1", 0, 1, 1},
        FlowCase{"NestedBlocks", "!V1=1\n*IF V1=1\n{\n*IF V1=2\n{\n!V2=1\n}\n*ELSE\n{\n!V3=1\n}\n}\n!V4=1", 0, 1, 1},
        FlowCase{"InlineJumpTaken", "!V1=1\n*IF V1=1 @GO there\n!V2=1\n:there\n!V3=1", 0, 1, 0},
        FlowCase{"LoopFalseAtFirstTest", "!V1=5\n*LOOP V1<3\n{\n!V1=V1+1\n!V2=V2+1\n}\n!V4=1", 0, 0, 1},
        FlowCase{"LoopRunsUntilFalse", "*LOOP V2<3\n{\n!V2=V2+1\n*IF V2=2 !V3=V3+10\n}\n!V4=1", 3, 10, 1},
        FlowCase{"SwitchTakesFirstHoldingItem",
                 "!V1=2\n*SWITCH\n{\n<(V1=1)\n!V2=10\n<(V1=2)\n!V2=20\n<(V1>1)\n!V2=30\n}\n!V4=1", 20, 0, 1},
        FlowCase{"SwitchWithoutConditionsGoesToTheClose", "*SWITCH\n{\n<()a\n!V2=1\n<()b\n!V3=1\n}\n!V4=1", 0, 0,
                 1},
        FlowCase{"SwitchNoneHolds", "*SWITCH\n{\n<(V1=1)\n!V2=1\n}\n!V4=1", 0, 0, 1},
        FlowCase{"GoWithinTheScript", "*GO there\n!V2=1\n:there\n!V3=1\n!V4=1", 0, 1, 1},
        // A missing label or script is reported and the next record runs.
        FlowCase{"GoMissingLabel", "*GO nowhere\n!V2=1", 1, 0, 0},
        FlowCase{"JmpMissingScript", "*JMP nosuch\n!V2=1", 1, 0, 0},
        FlowCase{"CallMissingScript", "*CALL nosuch\n!V2=1\n!V3=S800", 1, 0, 0},
        // A label jump into the same script.
        FlowCase{"JmpToOwnLabel", "*JMP _start:there\n!V2=1\n:there\n!V3=1", 0, 1, 0}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, MissingTargetsAreReported) {
  Run1("*GO nowhere\n*JMP nosuch\n*CALL nosuch\n*JMP _start:nowhere\n!V1=1");
  Play();
  EXPECT_EQ(V(1), 1);
  EXPECT_TRUE(errors_.Reported(kMissingLabel));
  EXPECT_TRUE(errors_.Reported(kMissingScript));
  EXPECT_EQ(errors_.reports.size(), 4u) << "one report for each of the four lines";
  EXPECT_EQ(script::gCallDepth, 0);
  EXPECT_EQ(script::gSlotScriptName[0], "_START");
}

// The main script's end, by its last line, *END or *RETURN with no call open, is the
// game's stop and no mistake; an end reached after a *JMP or *CHAIN left a called
// script has lost the call it would go back to, and is told.
struct EndCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> scripts;
  bool told;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MainScriptEnd : public InterpreterTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(MainScriptEnd, StopsAndTellsOnlyALostCall) {
  const EndCase& c = GetParam();
  Scripts(c.scripts);
  Start();
  Play();
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_EQ(V(1), 1) << "the last script ran to its end";
  EXPECT_EQ(errors_.Reported(kCannotReturn), c.told);
  EXPECT_EQ(errors_.reports.size(), c.told ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainScriptEnd,
    ::testing::Values(
        EndCase{"RunsOffItsEnd", {{"_start", "!V1=1"}}, false},
        EndCase{"End", {{"_start", "!V1=1\n*END\n!V1=2"}}, false},
        EndCase{"ReturnWithNoCallOpen", {{"_start", "!V1=1\n*RETURN\n!V1=2"}}, false},
        EndCase{"EndAfterACallCameBack", {{"_start", "*CALL sub\n!V1=V1+1\n*END"}, {"sub", "*RETURN"}}, false},
        EndCase{"ReturnInAScriptJumpedTo", {{"_start", "*JMP other"}, {"other", "!V1=1\n*RETURN"}}, false},
        EndCase{"ReturnAfterAJumpOutOfACall",
                {{"_start", "*CALL sub\n!V1=9"}, {"sub", "*JMP other"}, {"other", "!V1=1\n*RETURN"}}, true},
        EndCase{"EndOfAScriptChainedOutOfACall",
                {{"_start", "*CALL sub\n!V1=9"}, {"sub", "*CHAIN other"}, {"other", "!V1=1"}}, true},
        EndCase{"EndAfterTheLostCallJumpedOnAtTheTop",
                {{"_start", "*CALL sub\n!V1=9"}, {"sub", "*JMP other"}, {"other", "*JMP last"}, {"last", "!V1=1"}},
                false},
        EndCase{"ReturnOfACallMadeAfterTheLostCall",
                {{"_start", "*CALL sub\n!V1=9"}, {"sub", "*JMP other"}, {"other", "*CALL inner\n!V1=1\n*RETURN"},
                 {"inner", "*RETURN"}},
                true}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, CallAndReturnRestoreTheCallersBlocks) {
  Scripts({{"_start", "*IF V0=0\n{\n*CALL sub:mid\n!V2=S800+1\n}\n!V3=1"},
           {"sub", "!V9=1\n:mid\n*IF V0=0\n{\n!V1=S801\n*RETURN\n}"}});
  Start();
  Play();
  EXPECT_EQ(V(9), 0);  // the call starts at the label
  EXPECT_EQ(V(1), 2);  // the callee's block stacks on the caller's
  EXPECT_EQ(V(2), 1);  // back at depth 0, behind the CALL
  EXPECT_EQ(V(3), 1);
  EXPECT_EQ(gBlockDepth, 0);
  EXPECT_EQ(script::gCallDepth, 0);
}

TEST_F(InterpreterTest, ChainStartsAnotherScriptWithoutAReturn) {
  Scripts({{"_start", "!V1=1\n*CHAIN next\n!V1=99"}, {"next", "!V2=V1+1"}});
  Start();
  Play();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 2);
  EXPECT_EQ(script::gSlotScriptName[0], "NEXT");
}

TEST_F(InterpreterTest, BlocksBeyondTenLevelsStopTheScenario) {
  std::string outer;
  for (int i = 0; i < 9; ++i) outer += "*IF V0=0\n{\n";
  outer += "*CALL sub\n";
  Scripts({{"_start", outer}, {"sub", "*IF V0=0\n{\n!V1=S801\n*IF V0=0\n{\n!V2=1\n}\n}"}});
  Start();
  Play();
  EXPECT_EQ(V(1), 10);
  EXPECT_EQ(V(2), 0);
  EXPECT_EQ(gBlockDepth, 10);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_TRUE(errors_.Reported(kBlockNest));
}

TEST_F(InterpreterTest, BlockCloseAtDepthZeroStops) {
  // A "}" that the compiler could not match is a no-op; one reached by a jump out of its
  // block finds depth 0.
  Run1("*GO inside\n*IF V0=0\n{\n:inside\n!V1=1\n}\n!V2=1");
  Play();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 0);
  EXPECT_EQ(gBlockDepth, 0);
  EXPECT_EQ(state::gGameMode, state::kModeStopped);
  EXPECT_TRUE(errors_.Reported(kBlockNest));
}

// --- Choices ---------------------------------------------------------------------------

constexpr const char* kChoice =
    "*SELECT\n{\n<Yes\n!V2=1\n<cancel\n!V2=2\n<(V9=1)Hidden\n!V2=3\n<No\n!V2=4\n}\n!V3=V2+10";

TEST_F(InterpreterTest, SelectShowsTheVisibleItemsAndTakesCancelAside) {
  Run1(kChoice);
  Frame();
  ASSERT_EQ(gRecord.choices, 1);
  EXPECT_EQ(state::gGameMode, state::kModeChoice);
  EXPECT_EQ(gBlockDepth, 1);
  EXPECT_EQ(gVarBankS[SysSlot::BlockDepth], 1);
  EXPECT_EQ(script::gChoiceCounts[1], 2);
  EXPECT_EQ(script::gChoiceTexts[1][0], "Yes");
  EXPECT_EQ(script::gChoiceTexts[1][1], "No");
  EXPECT_EQ((std::vector<int>(script::gAreaEnabled, script::gAreaEnabled + 4)), (std::vector<int>{1, 0, 0, 1}));
  EXPECT_NE(presentation::gChoiceCancelTarget, 0);
  EXPECT_EQ(state::gYieldRequest, 0);  // spent by the dispatcher

  // The choice code takes "No": its body runs to the next item, which leaves the block.
  script::gSlotPosition[0] = script::gChoiceTargets[1][1];
  state::gGameMode = state::kModeScene;
  Play();
  EXPECT_EQ(V(2), 4);
  EXPECT_EQ(V(3), 14);
  EXPECT_EQ(gBlockDepth, 0);

  // The cancel item's body is a target like the others.
  script::gSlotPosition[0] = presentation::gChoiceCancelTarget;
  script::gBlockDepth = 1;
  state::gGameMode = state::kModeScene;
  Play();
  EXPECT_EQ(V(2), 2);
}

struct PreChoiceCase {
  const char* name;
  const char* head;
  int v5;
  int v2;          // the body that ran (0: none)
  bool shown;      // the choice was shown instead
};

void PrintTo(const PreChoiceCase& c, std::ostream* os) { *os << c.name; }

class PreChoice : public InterpreterTest, public ::testing::WithParamInterface<PreChoiceCase> {};

TEST_P(PreChoice, ContinuesAtTheItemOrTheClose) {
  const PreChoiceCase& c = GetParam();
  Run1(std::string("!V5=") + std::to_string(c.v5) + "\n" + c.head +
       "\n{\n<a\n!V2=1\n*BREAK\n!V2=9\n<b\n!V2=2\n<c\n!V2=3\n}\n!V3=1");
  Play();
  EXPECT_EQ(gRecord.choices, c.shown ? 1 : 0);
  EXPECT_EQ(V(2), c.v2);
  if (!c.shown) {
    EXPECT_EQ(V(3), 1);
    EXPECT_EQ(gBlockDepth, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PreChoice,
    ::testing::Values(PreChoiceCase{"SelectZeroAsks", "*SELECT V5", 0, 0, true},
                      PreChoiceCase{"SelectOneBased", "*SELECT V5", 2, 2, false},
                      PreChoiceCase{"SelectFirstBreaks", "*SELECT V5", 1, 1, false},
                      PreChoiceCase{"SelectBeyondTheItems", "*SELECT V5", 4, 0, false},
                      PreChoiceCase{"SelectNegativeAsks", "*SELECT V5", -1, 0, true},
                      // A random pre-choice below 0 reads 0 rather than dividing by it.
                      PreChoiceCase{"SelectRandomOfNothing", "*SELECT 0", 0, 0, true},
                      PreChoiceCase{"CjmpZeroBased", "*CJMP V5", 2, 3, false},
                      PreChoiceCase{"CjmpFirst", "*CJMP V5", 0, 1, false},
                      PreChoiceCase{"CjmpMinusOne", "*CJMP V5", -1, 0, false},
                      PreChoiceCase{"CjmpBeyondTheItems", "*CJMP V5", 3, 0, false}),
    [](const ::testing::TestParamInfo<PreChoiceCase>& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, ClickMapIsOpenedByName) {
  Run1("*CLICKMAP town\n{\n<a\n!V2=1\n}");
  Frame();
  EXPECT_EQ(gRecord.clickMaps, std::vector<std::string>{"TOWN"});
  EXPECT_EQ(gRecord.choices, 0);
  EXPECT_EQ(script::gChoiceCounts[1], 1);
}

TEST_F(InterpreterTest, MoreItemsThanTheAreaTableAreLeftOut) {
  std::string source = "*SELECT\n{\n";
  for (int i = 0; i < 40; ++i) source += "<item" + std::to_string(i) + "\n!V2=" + std::to_string(i + 1) + "\n";
  source += "}";
  Run1(source);
  Frame();
  ASSERT_EQ(gRecord.choices, 1);
  EXPECT_EQ(script::gChoiceCounts[1], script::kMaxChoiceItems);
  EXPECT_EQ(script::gChoiceTexts[1][29], "item29");
  EXPECT_FALSE(errors_.reports.empty());

  // A pre-choice value still reaches the items beyond the shown ones.
  errors_.Clear();
  gRecord = {};
  ResetSceneState();
  script::gBlockDepth = 0;
  Run1("!V5=35\n" + std::string("*SELECT V5") + source.substr(std::string("*SELECT").size()));
  Play();
  EXPECT_EQ(gRecord.choices, 0);
  EXPECT_EQ(V(2), 35);
}

// --- Calls to a sub-script --------------------------------------------------------------

TEST_F(InterpreterTest, Call2RunsTheSubScriptAndReturnsInTheSameFrame) {
  Scripts({{"_start", "*CALL2 sub:go\n!V2=V1+1\n="}, {"sub", "!V1=99\n:go\n!V1=5\n*RETURN"}});
  Start();
  Frame();
  EXPECT_EQ(V(1), 5);
  EXPECT_EQ(V(2), 6);
  EXPECT_EQ(gVarBankS[SysSlot::Call2Active], 0);
  EXPECT_TRUE(script::gSubScriptName.empty());
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);  // slot 0 reached its "=" line
  EXPECT_EQ(script::gSlotScriptName[1], "SUB");
}

TEST_F(InterpreterTest, Call2MissingScriptOrLabelIsRefused) {
  Scripts({{"_start", "*CALL2 nosuch\n!V1=1\n*CALL2 sub:nowhere\n!V2=1"}, {"sub", "!V3=1"}});
  Start();
  Play();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(V(3), 0);
  EXPECT_TRUE(errors_.Reported(kMissingScript));
  EXPECT_TRUE(errors_.Reported(kMissingLabel));
  EXPECT_EQ(errors_.reports.size(), 2u) << "one report for each of the two lines";
  EXPECT_EQ(gVarBankS[SysSlot::Call2Active], 0);
}

TEST_F(InterpreterTest, JumpFromASubScriptActsOnTheMainScript) {
  Scripts({{"_start", "*CALL2 sub\n!V1=1"}, {"sub", "*JMP other"}, {"other", "!V2=1"}});
  Start();
  Play();
  EXPECT_EQ(V(1), 0);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(gVarBankS[SysSlot::Call2Active], 0);
  EXPECT_EQ(script::gSlotScriptName[0], "OTHER");
}

TEST_F(InterpreterTest, ReplayEndsReturnToTheView) {
  Scripts({{"_start", "*CALL scene\n!V1=1"},
           {"scene", "!V2=1\n*RETURN"},
           {"kaiso", "*EXIT_KAISO\n!V3=1"},
           {"jump", "*JMP _start\n!V4=1"}});
  gVarBankS[SysSlot::PlayState] = 2;
  Start();
  Frame();  // the RETURN of the replayed scene goes back to the view, not to the caller
  EXPECT_EQ(gRecord.replayReturns, 1);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(V(1), 0);
  Start("jump");
  Frame();
  EXPECT_EQ(gRecord.replayReturns, 2);
  EXPECT_EQ(V(4), 0);
  Start("kaiso");
  Frame();
  EXPECT_EQ(gRecord.replayReturns, 3);
  EXPECT_EQ(V(3), 0);

  // Out of a replay EXIT_KAISO does nothing.
  gVarBankS[SysSlot::PlayState] = 1;
  Start("kaiso");
  Play();
  EXPECT_EQ(gRecord.replayReturns, 3);
  EXPECT_EQ(V(3), 1);
}

}  // namespace
}  // namespace koru::test
