// One step of the interpreter: the hold checks, the contract with the dispatcher's stepping
// loop, the line records and waits, and records that are unknown or damaged.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <span>
#include <string>

#include "core/interpreter.h"
#include "core/opcode_table.h"
#include "script/compiler.h"
#include "script/container.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using script::gSlotPosition;
using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

// --- The dispatcher's stepping loop ------------------------------------------------------

TEST_F(InterpreterTest, FrameBreaksRunRecordsPastAYield) {
  // The N stands for the per-pass break count, so the first record itself sets S29; find returns
  // that N, which comes before the N in every VSYNC keyword.
  const char* source = "!S29=N\n*VSYNC\n!V1=1\n*VSYNC\n!V2=1\n*VSYNC\n!V3=1";
  // With 0 breaks the frame stops at the first VSYNC and V1 stays 0; with 2 it gets past that
  // yield and sets V1, but never reaches V2.
  for (int breaks : {0, 2}) {
    SCOPED_TRACE(breaks);
    // The banks are cleared between passes, so a V1 set on the first pass cannot satisfy the
    // second pass's check.
    ClearVariableBanks();
    std::string text(source);
    text.replace(text.find('N'), 1, std::to_string(breaks));
    Run1(text);
    Frame();
    // Every record spends one break, the statement that sets them included.
    EXPECT_EQ(V(1), breaks == 0 ? 0 : 1);
    EXPECT_EQ(V(2), 0);
    // However many breaks S29 was given, the counter is back at zero when the frame ends.
    EXPECT_EQ(gVarBankS[SysSlot::FrameBreaks], 0);
    // No yield is left pending for the next frame either.
    EXPECT_EQ(state::gYieldRequest, 0);
  }
}

TEST_F(InterpreterTest, TheFrameEndsTwelveMillisecondsAfterItsStart) {
  // Static, so the captureless lambda stored as the step hook can count without a capture.
  static int steps = 0;
  // Each step first moves the test clock 1 ms and then runs the real step, so the step count shows
  // where the frame's time limit falls.
  core::Ops().stepScript = [](int slot) {
    ++steps;
    gClockForSteps->AdvanceClock(1);
    return core::StepScript(slot);
  };
  Run1("*LOOP\n{\n!V1=V1+1\n}");
  // Reset here, so only this frame's steps are counted.
  steps = 0;
  Frame();
  EXPECT_EQ(steps, 13);  // the 13th record leaves the clock 13 ms past the start
  // Kept so the next frame can be shown to carry the loop further rather than restarting it.
  const int first = V(1);
  // Above 2 shows the loop body ran several times within a single frame.
  EXPECT_GT(first, 2);
  steps = 0;
  Frame();
  EXPECT_EQ(steps, 13);
  EXPECT_GT(V(1), first);
}

TEST_F(InterpreterTest, OneStepPerFrameStillRunsForcedSteps) {
  // The first frame runs only the S10 statement. The second runs the comment and the V1 statement
  // it forces. V2 waits for the third frame.
  Run1("!S10=1\n;a comment forces the next record\n!V1=1\n!V2=1");
  Frame();
  // The setting is live after the first frame, as the single step that frame took set it.
  EXPECT_EQ(gVarBankS[SysSlot::OneStepPerFrame], 1);
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 0);
  Frame();
  EXPECT_EQ(V(2), 1);
}

TEST_F(InterpreterTest, LoadedGameMarkerLastsUntilARecordCompletes) {
  Run1("!V1=1\n!V2=1");
  state::gLoadJustFinished = 1;
  // A click wait holds the step before any record runs.
  state::gScriptWait = state::kWaitClick;
  // A held step returns true and leaves the loaded-game marker set.
  EXPECT_TRUE(core::StepScript(0));  // held: nothing completed
  EXPECT_EQ(state::gLoadJustFinished, 1);
  state::gScriptWait = state::kWaitNone;
  // Once the wait is cleared, the V1 record completes, the step returns false and the marker drops
  // to 0.
  EXPECT_FALSE(core::StepScript(0));
  EXPECT_EQ(state::gLoadJustFinished, 0);
}

// --- Hold checks -------------------------------------------------------------------------

struct HoldCase {
  const char* name;
  int effectWaitMode;  // S12
  // Kind of effect placed in gBlockingEffect, 0 for none.
  int blockingEffect;
  int scriptWait;
  int gameMode;
  // Whether the recorded effect object reports that it is still waiting.
  bool effectObjectWaits;
  // Expected outcome: when held, V1 stays 0, the step returns true and the position stays on
  // record 0.
  bool held;
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

// Combines the interpreter fixture with the table parameter.
class Hold : public InterpreterTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Hold, StepsOrHolds) {
  const HoldCase& c = GetParam();
  Run1("!V1=1");
  gVarBankS[SysSlot::EffectWaitMode] = c.effectWaitMode;
  state::gBlockingEffect = c.blockingEffect;
  state::gScriptWait = c.scriptWait;
  state::gGameMode = c.gameMode;
  gRecord.effectWaits = c.effectObjectWaits;
  // The answer is checked only for held cases; a free step's return value is not constrained here.
  const bool answer = core::StepScript(0);
  EXPECT_EQ(V(1), c.held ? 0 : 1);
  if (c.held) {
    EXPECT_TRUE(answer);
    EXPECT_EQ(gSlotPosition[0], 0);
  }
}

// The table pins the rules. A script wait holds except in staff-roll mode. Mode 1 holds for
// effects and transitions but lets sprite transitions pass. Mode 2 ignores effects altogether.
INSTANTIATE_TEST_SUITE_P(
    Table, Hold,
    ::testing::Values(HoldCase{"Free", 0, 0, 0, state::kModeScene, false, false},
                      HoldCase{"ScriptWait", 0, 0, state::kWaitPageClick, state::kModeScene, false, true},
                      HoldCase{"StaffRollIgnoresTheWait", 0, 0, state::kWaitClick, state::kModeStaffRoll, false, false},
                      HoldCase{"EffectObjectWaits", 0, 0, 0, state::kModeScene, true, true},
                      HoldCase{"BlockingEffect", 0, state::kEffectTransition, 0, state::kModeScene, false, true},
                      HoldCase{"Mode1HoldsForEffects", 1, state::kEffectEffect, 0, state::kModeScene, false, true},
                      HoldCase{"Mode1HoldsForTransitions", 1, state::kEffectTransition, 0, state::kModeScene, false, true},
                      HoldCase{"Mode1PassesSpriteTransitions", 1, state::kEffectSpriteTransition, 0, state::kModeScene,
                               false, false},
                      HoldCase{"Mode1WithoutEffectSteps", 1, 0, 0, state::kModeScene, false, false},
                      HoldCase{"Mode2IgnoresEffects", 2, state::kEffectEffect, 0, state::kModeScene, false, false}),
    [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// --- Line records ------------------------------------------------------------------------

TEST_F(InterpreterTest, TextLinesReachTheLayoutWithTheirReadColour) {
  gVarBankS[SysSlot::TextColours] = 0x111111;
  gVarBankS[SysSlot::TextColours + 1] = 0x222222;
  gVarBankG[SettingSlot::ReadTextColour] = 1;
  // The speaker line $0 takes its name from name slot 0.
  state::gNameSlots[0] = "Mio";
  // The loop runs twice. V1 goes 0 to 1 and the IF jumps back to top; on the second pass V1 is 2
  // and the script falls through.
  Run1(":top\n>$0\nHello\n>Grandpa\nThere\n!V1=V1+1\n*IF V1<2 @GO top");
  // The first frame stops at the page wait behind Hello, so only that line and its speaker have
  // reached the layout.
  Frame();
  EXPECT_EQ(gRecord.speakers, std::vector<std::string>{"Mio"});
  EXPECT_EQ(gRecord.texts, std::vector<std::string>{"Hello"});
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);  // the wait the compiler put behind the line
  Play();
  EXPECT_EQ(gRecord.texts, (std::vector<std::string>{"Hello", "There", "Hello", "There"}));
  EXPECT_EQ(gRecord.speakers, (std::vector<std::string>{"Mio", "Grandpa", "Mio", "Grandpa"}));
  // Speaker, text, speaker, text: unread the first time, read the second.
  EXPECT_EQ(gRecord.colours, (std::vector<int32_t>{0x111111, 0x111111, 0x111111, 0x111111, 0x222222, 0x222222,
                                                   0x222222, 0x222222}));
  // S809 is left at 1 by the last line shown, which was read before.
  EXPECT_EQ(gVarBankS[SysSlot::LineAlreadyRead], 1);
}

TEST_F(InterpreterTest, SkippingForcesTheRecordAfterAText) {
  gVarBankG[SettingSlot::SkipMode] = 2;
  state::gSkipActive = 1;
  // With skip mode 2 active, each text is skipped whether read or not.
  Run1("One\nTwo\nThree");
  Frame();
  EXPECT_EQ(gRecord.texts.size(), 1u);
  Frame();  // skip ends the page wait and the next page shows in the same frame
  EXPECT_EQ(gRecord.texts.size(), 2u);
  // The second page leaves its own page wait set, so only one extra page shows per frame.
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
}

TEST_F(InterpreterTest, StaffRollTakesTheTextLines) {
  Run1("Cast\n\nStaff");
  state::gGameMode = state::kModeStaffRoll;
  // Each record returns true: the text line, its page wait, the empty line and the last line.
  EXPECT_TRUE(core::StepScript(0));
  EXPECT_TRUE(core::StepScript(0));  // the page wait behind the text
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
  EXPECT_TRUE(core::StepScript(0));  // the empty line, a line of the roll, even while a wait is set
  EXPECT_TRUE(core::StepScript(0));
  // The empty line reaches the roll as an empty string, and nothing goes to the text layout.
  EXPECT_EQ(gRecord.staffRoll, (std::vector<std::string>{"Cast", "", "Staff"}));
  EXPECT_TRUE(gRecord.texts.empty());
}

struct WaitCase {
  const char* name;
  const char* line;
  bool skipping;
  // Whether the recorded voice channel reports that it is playing.
  bool voice;
  int zoom;         // S152
  int wait;         // gScriptWait after the record
  int sleep;        // gSleepMilliseconds after it
  // Expected return value of StepScript for the record.
  bool answer;
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class Wait : public InterpreterTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Wait, SetsItsWait) {
  const WaitCase& c = GetParam();
  Run1(c.line);
  state::gSkipActive = c.skipping ? 1 : 0;
  gRecord.voicePlaying = c.voice;
  // The zoom value goes into the slot the field names S152. A nonzero value such as 5 lets the
  // zoom wait be chosen.
  gVarBankS[SysSlot::BgState + 2] = c.zoom;
  EXPECT_EQ(core::StepScript(0), c.answer);
  EXPECT_EQ(state::gScriptWait, c.wait);
  EXPECT_EQ(state::gSleepMilliseconds, c.sleep);
}

// While skipping, a sleep keeps 0 ms and an UNTIL sets no wait and returns false. UNTIL with no
// target picks the zoom wait over the sound wait when a zoom is set. A silent voice sets no wait.
INSTANTIATE_TEST_SUITE_P(
    Table, Wait,
    ::testing::Values(WaitCase{"ClickLine", "=", false, false, 0, state::kWaitClick, 0, true},
                      WaitCase{"PageWaitLine", "\\", false, false, 0, state::kWaitPageClick, 0, true},
                      WaitCase{"Click", "*CLICK", false, false, 0, state::kWaitClick, 0, true},
                      WaitCase{"Sleep", "*SLEEP 100", false, false, 0, 0, 100, true},
                      WaitCase{"SleepSkipped", "*SLEEP 100", true, false, 0, 0, 0, true},
                      WaitCase{"UntilVoice", "*UNTIL CV", false, true, 0, state::kWaitVoiceEnd, 0, true},
                      WaitCase{"UntilVoiceSilent", "*UNTIL CV", false, false, 0, 0, 0, true},
                      WaitCase{"UntilAllSounds", "*UNTIL", false, true, 0, state::kWaitVoiceAndSoundEffectEnd, 0, true},
                      WaitCase{"UntilAllZoomLast", "*UNTIL", false, true, 5, state::kWaitBgZoomEnd, 0, true},
                      WaitCase{"UntilZoom", "*UNTIL BGZ", false, false, 5, state::kWaitBgZoomEnd, 0, true},
                      WaitCase{"UntilWhileSkipping", "*UNTIL CV", true, true, 0, 0, 0, false},
                      WaitCase{"Vsync", "*VSYNC", false, false, 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// Fast effects alone would not shorten this sleep, because S-slot FullEffectsWhenSkipping is set.
// The requested 80 ms stays as it is.
TEST_F(InterpreterTest, SleepKeepsItsLengthWhenEffectsStayFull) {
  Run1("*SLEEP 80");
  gVarBankG[SettingSlot::FastEffects] = 1;
  gVarBankS[SysSlot::FullEffectsWhenSkipping] = 1;
  EXPECT_TRUE(core::StepScript(0));
  EXPECT_EQ(state::gSleepMilliseconds, 80);
}

// STOP clears both the skip flag and its S-slot copy, and it ends the frame before the V1
// statement.
TEST_F(InterpreterTest, StopEndsSkip) {
  Run1("*STOP\n!V1=1");
  state::gSkipActive = 1;
  gVarBankS[SysSlot::SkipActive] = 1;
  Frame();
  EXPECT_EQ(state::gSkipActive, 0);
  EXPECT_EQ(gVarBankS[SysSlot::SkipActive], 0);
  EXPECT_EQ(V(1), 0);  // STOP ended the frame's stepping
}

// --- The opcode table --------------------------------------------------------------------

// One line per command keyword, with the operand forms that change a record's length.
constexpr const char* kEveryCommand =
    "*BG pic,5\n*GRA pic\n*BGKEEP pic,300\n*SPR a,,b,30\n*SPR -\n*CLRS 2\n*CLRB\n*CV voice01\n*SE se01\n"
    "*SELOOP loop,2\n*SEOFF\n*SEOFF 3\n*XFADE 1\n*MUSIC 3\n*JMP nosuch\n*CHAIN nosuch\n*CALL nosuch\n"
    "*GO nowhere\n*IF V1=1\n*ELSE\n*END\n*RETURN\n*STOP\n*SHAKE 1,20,30\n*WIN_OPEN 100\n*WIN_CLOSE 100\n"
    "*SLEEP 10\n*UNTIL CV\n*GAMEINIT\n*LOOP\n*LOOP V1<3\n*BRING FAST,1,2\n*BRING\n*TITLE Scene\n"
    "*SAVECTRL 1\n*MASK rule\n*MAP map1\n*DBG_MODE 1\n*GAMECLR\n*EXITGAME\n*LOAD 3\n*SETNAME prompt,1\n"
    "*CONFIG\n*VIEWER 2\n*OVR pic,3\n*WATCH ON\n*WATCH OFF\n*WATCH 1,V2\n*OBJ_SET 1,pic,10,20,2\n"
    "*OBJ_DEL 1\n*OBJ_DEL -1\n*OBJ_IN 1,2,3,4,5\n*OBJ_OUT 1,2,3,4,5\n*OBJ_MOV 1,2,3,4,5\n*ANIM op\n"
    "*MAINTENANCE 1\n*BREAK\n*MAKE_MASK 2\n*TW_SET 1\n*WEB http://example.com/\n*WEB\n*FACE f1,2\n*FACE\n"
    "*VSYNC\n*OBJ V1,V2,V3\n*OBJ V1,V2,V3,V4,V5,V6\n*SPECIAL 3\n*SCROLL pic,1,2\n*ROLLMODE 1,2,3,4\n"
    "*ROLLMODE 0\n*GRA_ENTRY cg01\n*GAME\n*UPDATE 5\n*UPDATE\n*IN_SPR 1,2,3,4\n*OUT_SPR 1,2,3,4\n"
    "*MOV_SPR 1,2,3,4\n*CLICK\n*CLS\n*POS_SPR 1,2,3,4\n*MFADE 100,rule\n*CHAR 1,pic,2,3\n*DEL_CHAR 1\n"
    "*MEMCLR\n*MULTI se\n*CHG_TW win,1,2,3,4,5,6,7,8,9,10\n*TW_MODE 1\n*TRANS_SPR 1,128\n"
    "*ZOOM_SPR 1,256,0\n*DICT 5\n*SAVE_THMB th\n*LPSEFO 100,1\n*BGZOOM 1,2,3,4\n*LPSEFI se,100,1\n"
    "*LPSEXF se,100\n*READFLAG 1,0,10\n*SEENFLAG 1,a,b\n*SET_SPR R\n*SET_SPR X,1,2,3\n*SET_SPR A,1\n"
    "*SET_SPR 5\n*BG_ANIM !anim,3\n*BG_ANIM anim\n*BGCV OFF\n*EXIT_KAISO\n*CALL2 sub\n*MANPU fx,1\n"
    "*OBJECT fx,2\n*SELTREE mode\n*FLAGSET F,1,5,1\n*FLAGSET2 V,10,1,2,3\n*FLAGSET2 S,10\n*FULLOPEN\n"
    "*TITLEMODE 2\n*SYNC 100,T,pic,1,2\n*SYNC 100,B,pic,3\n*SYNC 100,S,se\n*SYNC 100,M,fx,1\n"
    "*SYNC 100,F,face\n*SYNC 100,W\n*SYNC 0\n*SYNC 100,Q\n*SELECT\n*SELECT V3\n*CJMP\n*SWITCH\n"
    "*CLICKMAP map\n{\n<a\n<(V1=2)b\n<()c\n}\nText\n>name\n>$1\n;comment\n=\n!V1=V2+300\n:label\n";

// Every command line is compiled into slot 1 and walked record by record. Each record must have a
// handler, and its operands must fit its opcode's layout.
TEST_F(InterpreterTest, EveryCompiledRecordFitsItsOpcodesLayout) {
  Scripts({{"every", kEveryCommand}});
  ASSERT_EQ(script::LoadScriptIntoSlot("every", 1), 0);
  const std::span<const uint8_t> code(script::gSlotCode[1], static_cast<std::size_t>(script::gSlotCodeLength[1]));
  std::set<int> seen;
  script::RecordHead head;
  // head.Next() gives the offset of the following record; the walk ends when ReadRecordHead can
  // read no further head.
  for (int at = 0; script::ReadRecordHead(code, at, head); at = head.Next()) {
    // Zero-length records carry no opcode to check.
    if (head.length == 0) continue;
    SCOPED_TRACE("line " + std::to_string(head.sourceLine + 1) + ", opcode " + std::to_string(head.opcode));
    EXPECT_NE(core::OpcodeTableEntry(head.opcode).handler, nullptr);
    // Operand bytes begin one byte past the record head and run up to the next record.
    const int operands = head.offset + script::kRecordHeadSize + 1;
    EXPECT_TRUE(core::OperandsFitLayout(head.opcode, code.data() + operands, head.Next() - operands));
    seen.insert(head.opcode);
  }
  // Every keyword's record and the choice-block heads were compiled and checked.
  script::BuildKeywordTable();
  // The loop leaves out the table's last entry, and the next line skips keywords whose opcode is
  // negative.
  for (int i = 0; i + 1 < script::gCommandKeywords.Count(); ++i) {
    const int opcode = script::CommandKeywordOpcode(i);
    if (opcode < 0) continue;
    EXPECT_TRUE(seen.count(opcode)) << script::gCommandKeywords.At(i);
  }
  // These four block heads are checked directly by opcode, apart from the keyword walk.
  for (int head : {script::Op::Select, script::Op::ClickMap, script::Op::Switch, script::Op::Cjmp}) {
    EXPECT_TRUE(seen.count(head)) << head;
  }
}

// None of these five commands has a handler. Each step must return false and land exactly on the
// next record's head, and the sixth record then sets V1.
TEST_F(InterpreterTest, CommandsWithoutAHandlerPassOverTheirOperands) {
  Run1("*SPR -,-,-,0\n*GRA_ENTRY pic\n*SYNC 100,T,pic,1,2\n*FLAGSET2 V,10,1,2,3\n*WATCH 1,V2\n!V1=1");
  for (int i = 0; i < 5; ++i) {
    const int before = gSlotPosition[0];
    script::RecordHead head;
    const std::span<const uint8_t> code(script::gSlotCode[0], static_cast<std::size_t>(script::gSlotCodeLength[0]));
    ASSERT_TRUE(script::ReadRecordHead(code, before, head));
    EXPECT_FALSE(core::StepScript(0));
    EXPECT_EQ(gSlotPosition[0], head.Next());
  }
  core::StepScript(0);
  EXPECT_EQ(V(1), 1);
  // Passing over them raises no error report.
  EXPECT_TRUE(errors_.reports.empty());
}

// --- Damaged code -------------------------------------------------------------------------

// The offset of the first record with `opcode` in slot 0.
int FindOpcode(uint8_t opcode) {
  // Scans slot 0 with the same record walk as the layout test.
  const std::span<const uint8_t> code(script::gSlotCode[0], static_cast<std::size_t>(script::gSlotCodeLength[0]));
  script::RecordHead head;
  for (int at = 0; script::ReadRecordHead(code, at, head); at = head.Next()) {
    if (head.length > 0 && head.opcode == opcode) return at;
  }
  // Returns -1 when no record carries the opcode.
  return -1;
}

TEST_F(InterpreterTest, UnknownOpcodeIsSkippedWithAReport) {
  Run1("!V1=1\n!V2=2");
  // Byte 3 becomes the unknown opcode 98. That record is skipped, so V1 stays 0, but the next
  // statement still runs, and the report must name 98.
  script::gSlotCode[0][3] = 98;
  Play();
  EXPECT_EQ(V(1), 0);
  EXPECT_EQ(V(2), 2);
  ASSERT_FALSE(errors_.reports.empty());
  EXPECT_NE(errors_.reports[0].second.find("98"), std::string::npos);
}

TEST_F(InterpreterTest, DamagedRecordsAreSkippedWithoutSlipping) {
  Run1("!V1=1\n*SPR a,b\n!V2=2\n*SWITCH\n{\n<(V1=0)\n!V3=3\n}\n!V4=4");
  // The statement loses its end token, the sprite list claims nine names.
  const int calc = FindOpcode(script::LineOp::Calc);
  // The byte at calc + 2 is taken as the operand length, so calc + 3 + length - 1 addresses the
  // last operand byte.
  const int length = script::gSlotCode[0][calc + 2];
  script::gSlotCode[0][calc + 3 + length - 1] = 0xEE;
  // Byte 5 of the SPR record is raised to 9, beyond the two names it holds.
  script::gSlotCode[0][FindOpcode(script::Op::Spr) + 5] = 9;
  Play();
  EXPECT_EQ(V(1), 0);
  // V2 and V4 still run after the damaged records, so skipping them did not shift the walk off a
  // record boundary.
  EXPECT_EQ(V(2), 2);
  EXPECT_EQ(V(4), 4);
  int damaged = 0;
  // rfind with position 0 is a prefix test, so only reports that start with "Damaged record" are
  // counted.
  for (const auto& report : errors_.reports) damaged += report.second.rfind("Damaged record", 0) == 0;
  EXPECT_EQ(damaged, 2);
  // The SWITCH block is still closed, leaving the block depth at 0.
  EXPECT_EQ(script::gBlockDepth, 0);
}

TEST_F(InterpreterTest, AChoiceItemOutsideTheCodeIsHidden) {
  Run1("*SELECT\n{\n<a\n!V1=1\n<b\n!V1=2\n}");
  const int head = FindOpcode(script::Op::Select);
  // These two bytes form the first item's offset. Pushed far past the code, that item is left out,
  // and only "b" is offered.
  script::gSlotCode[0][head + 7] = 0xF0;  // the first item's offset, far beyond the code
  script::gSlotCode[0][head + 8] = 0xFF;
  Frame();
  EXPECT_EQ(gRecord.choices, 1);
  EXPECT_EQ(script::gChoiceCounts[1], 1);
  EXPECT_EQ(script::gChoiceTexts[1][0], "b");
}

TEST_F(InterpreterTest, PositionOutsideTheRecordsStopsTheScenario) {
  Run1("!V1=1");
  // The positions are negative, on the last byte, past the end and very large; none starts a whole
  // record.
  for (int position : {-4, script::gSlotCodeLength[0] - 1, script::gSlotCodeLength[0] + 100, 59999}) {
    SCOPED_TRACE(position);
    // The mode is reset on each pass because the previous pass left it stopped.
    state::gGameMode = state::kModeScene;
    gSlotPosition[0] = position;
    EXPECT_TRUE(core::StepScript(0));
    EXPECT_EQ(state::gGameMode, state::kModeStopped);
  }
  // No pass ran the V1 record.
  EXPECT_EQ(V(1), 0);
}

TEST_F(InterpreterTest, APositionOutsideASubScriptEndsIt) {
  Scripts({{"_start", "!V1=1"}, {"sub", "!V2=2"}});
  Start();
  ASSERT_EQ(script::LoadScriptIntoSlot("sub", 1), 0);
  // 5000 lies past the sub-script's code, and S-slot Call2Active makes the frame step slot 1.
  gSlotPosition[1] = 5000;
  gVarBankS[SysSlot::Call2Active] = 1;
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::Call2Active], 0);
  // Unlike a bad position in the main script, this one ends only the sub-script. The scenario
  // stays in scene mode.
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  Frame();
  // The next frame resumes the main script. The sub-script's V2 statement never runs.
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 0);
}

}  // namespace
}  // namespace koru::test
