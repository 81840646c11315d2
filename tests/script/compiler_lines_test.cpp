// The line compiler: source lines to record bytes.
#include <gtest/gtest.h>

#include "script/compiler_messages.h"
#include "script/container.h"
#include "support/script_errors.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

using script::kMsgBadBlock;
using script::kMsgDuplicateLabel;
using script::kMsgNestTooDeep;
using script::kMsgRecordTooLong;

// Shorthand for a 0xFF operand byte, as in the command tests.
constexpr int FF = 0xFF;
// The always-true condition V0 = V0.
#define ALWAYS 0, 0, 0xF5, 0, 0, 0xFF

// One named source with its full expected code area and string table, the two config modes it
// compiles under, and the report texts it must raise.
struct LineCase {
  const char* name;
  std::string source;
  Bytes code;
  std::vector<std::string> strings;
  // Zero is the default for both modes; rows that test another mode set it explicitly.
  int clickWaitMode = 0;
  int speakerBracketMode = 0;
  std::vector<std::string> reports = {};
};

class CompilerLines : public CompilerTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CompilerLines, CompilesToTheRecords) {
  const LineCase& c = GetParam();
  // gConfig is global, so both modes are set on every row. A row that changed them would otherwise
  // leak its setting into the next.
  state::gConfig.clickWaitMode = c.clickWaitMode;
  state::gConfig.speakerBracketMode = c.speakerBracketMode;
  EXPECT_EQ(Compile(c.source), c.code);
  EXPECT_EQ(Strings(), c.strings);
  std::vector<std::string> reported;
  for (const auto& r : errors_.reports) {
    // The first member of each report must be 2. Only the texts are compared against the row, and
    // in order.
    EXPECT_EQ(r.first, 2);
    reported.push_back(r.second);
  }
  EXPECT_EQ(reported, c.reports);
}

// A text line writes opcode 1 with its string index. A page wait (opcode 4) follows, numbered as
// the next line. A trailing backslash or the two-byte yen sign at the end of a line drops that
// wait. Click wait mode 1 writes a no-op (0) in its place. Before a SELECT the wait also becomes
// 0, so the text stays on screen. Block open and close records carry a kind byte: 0 for plain, 1
// for IF, 2 for LOOP. They also carry a 16-bit target offset, which is filled in once the matching
// line is reached.
const LineCase kLineCases[] = {
    {"TwoTextLines", "a\r\nb", Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"a", "b"}},
    {"EmptySource", "", Code({Rec(0, {31})}), {}},
    {"LoneCrAndLfSplitLines", "a\rb\n", Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"a", "b"}},
    {"BackslashKeepsThePage", "a\\\nb", Code({Rec(0, {1, 0, 0}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"a", "b"}},
    {"YenKeepsThePage", "a\x81\x8f\nb", Code({Rec(0, {1, 0, 0}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"a", "b"}},
    // "ソ" ends in the byte 5C: it is not a "\".
    {"SoTrailByteIsNoBackslash", "\x83\x5c\nb",
     Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}), {"\x83\x5c", "b"}},
    {"SoThenBackslash", "\x83\x5c\\\nb", Code({Rec(0, {1, 0, 0}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"\x83\x5c", "b"}},
    {"LoneBackslashIsAPageWait", "\\", Code({Rec(0, {4}), Rec(1, {31})}), {}},
    {"ClickWaitModeOneInsertsNoWait", "a\nb",
     Code({Rec(0, {1, 0, 0}), Rec(1, {0}), Rec(1, {1, 1, 0}), Rec(2, {0}), Rec(2, {31})}), {"a", "b"}, 1},
    // Mode 2: the wait falls on the first empty line after the text, not on the next one.
    {"ClickWaitModeTwoWaitsOnTheEmptyLine", "a\n\n\nb",
     Code({Rec(0, {1, 0, 0}), Rec(1, {0}), Rec(1, {4}), Rec(2, {3}), Rec(3, {1, 1, 0}), Rec(4, {0}), Rec(4, {31})}),
     {"a", "b"}, 2},
    {"TextBeforeSelectStaysOnScreen", "a\n*SELECT\n{\n<x\n}",
     Code({Rec(0, {1, 0, 0}), Rec(1, {0}), Rec(1, {33, FF, FF, 1, 28, 0, 40, 0}), Rec(2, {8, 0, 47, 0}),
           Rec(3, {10, 1, 0, ALWAYS}), Rec(4, {9, 0, 28, 0}), Rec(5, {31})}),
     {"a", "x"}},
    {"EmptyLineBeforeSelectLosesItsRecord", "a\n\n*SELECT\n{\n<x\n}",
     Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {0}), Rec(2, {33, FF, FF, 1, 32, 0, 44, 0}), Rec(3, {8, 0, 51, 0}),
           Rec(4, {10, 1, 0, ALWAYS}), Rec(5, {9, 0, 32, 0}), Rec(6, {31})}),
     {"a", "x"}},
    {"Comments", "  // note\n;c\n/x\n*END ;; x\n*CV a//b",
     Code({Rec(0, {3}), Rec(1, {2, FF, FF}), Rec(2, {2, FF, FF}), Rec(3, {31}), Rec(4, {20, 0, 0}), Rec(5, {31})}),
     {"A"}},
    {"TextCutAtDoubleSemicolon", "abc;;x\n", Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {31})}), {"abc"}},
    // Spaces go first, then tabs: a space after a tab stays and the line is text.
    {"SpaceAfterTabStays", "\t *END", Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {31})}), {" *END"}},
    {"LocalDefineAppliesOnce", "#BLUE 0,0,255\n*CV #BLUE #BLUE",
     Code({Rec(0, {2, 0, 0}), Rec(1, {20, 1, 0}), Rec(2, {31})}), {"#BLUE 0,0,255", "0,0,255#BLUE"}},
    // A name that is already defined is replaced first: the line is no longer a define.
    {"DefineCannotBeRedefined", "#A 1\n#A 2\n*CV #A",
     Code({Rec(0, {2, 0, 0}), Rec(1, {1, 1, 0}), Rec(2, {4}), Rec(2, {20, 2, 0}), Rec(3, {31})}),
     {"#A 1", "1 2", "1"}},
    {"RuleEtcTable", "#RULE_ETC\nabc\tdef ;;x\n;skip\n\nlow//c", Code({}), {"#RULE_ETC", "ABCDEF ", "LOW"}},
    {"RuleSprHidesItsMarker", "#RULE_SPR\nab", Code({}), {"AB"}},
    {"RuleDicKeepsEmptyLines", "#RULE_DIC\na\n\nb", Code({}), {"#RULE_DIC", "A", "", "B"}},
    {"RuleEtc2KeepsCase", "#RULE_ETC2\naB\n#x #y", Code({}), {"#RULE_ETC2", "aB", "#x #y"}},
    {"LaterMarkerTakesTheEnd", "text\n#RULE_ETC\nx", Code({Rec(0, {1, 0, 0})}), {"text", "#RULE_ETC", "X", "@END"}},
    {"BgWithoutSpaceIsASyntaxError", "*BG", Code({Rec(0, {14, 0, 0}), Rec(1, {31})}), {"BG"}, 0, 0, {"Syntax: BG"}},
    {"BgWithTabIsASyntaxError", "*BG\tX", Code({Rec(0, {14, 0, 0}), Rec(1, {31})}), {"BG\tX"}, 0, 0, {"Syntax: BGX"}},
    {"BgKeepIsNotBg", "*BGKEEP a,200", Code({Rec(0, {17, 129, 0, 0}), Rec(1, {31})}), {"A"}},
    {"BgWithoutPictureIsANop", "*BG ,5", Code({Rec(0, {0}), Rec(1, {31})}), {}, 0, 0, {script::kMsgBadParameter}},
    {"FlagSet2", "*FLAGSET2 F,10,1,2,3", Code({Rec(0, {112, 1, 3, 10, 0, 1, 0, 2, 0, 3, 0}), Rec(1, {31})}), {}},
    {"IfWithInlineCommand", "*IF V1=1 @JMP scene01:part2",
     Code({Rec(0, {29, 0, 1, 0xF5, 0xEB, 1, FF}), Rec(0, {26, 0, 0, 0}), Rec(1, {31})}), {"SCENE01:PART2"}},
    {"IfWithInlineStatement", "*IF V1=1 !V2=3",
     Code({Rec(0, {29, 0, 1, 0xF5, 0xEB, 1, FF}), Rec(0, {6, 0, 2, 0xF5, 0xEB, 3, FF}), Rec(1, {31})}), {}},
    // CJMP writes nothing as a command: the empty record becomes a no-op.
    {"IfWithInlineCjmp", "*IF V1=1 @CJMP",
     Code({Rec(0, {29, 0, 1, 0xF5, 0xEB, 1, FF}), Rec(0, {0}), Rec(1, {31})}), {}},
    {"IfBlock", "*IF V1=1\n{\n*END\n}",
     Code({Rec(0, {29, 0, 1, 0xF5, 0xEB, 1, FF}), Rec(1, {8, 1, 28, 0}), Rec(2, {31}), Rec(3, {9, 1, 17, 0}),
           Rec(4, {31})}),
     {}},
    {"LoopBlockClosesToTheLoopRecord", "*LOOP V1<3\n{\n!V1=V1+1\n}",
     Code({Rec(0, {41, 0, 1, 0xF9, 0xEB, 3, FF}), Rec(1, {8, 2, 37, 0}), Rec(2, {6, 0, 1, 0xF5, 0, 1, 0xEE, 0xEB, 1, FF}),
           Rec(3, {9, 2, 0, 0}), Rec(4, {31})}),
     {}},
    {"Speakers", ">$2\n>\x81\x90\x82\x50\n>Name\n>$4",
     Code({Rec(0, {12, 2}), Rec(1, {12, 1}), Rec(2, {13, 0, 0}), Rec(3, {13, 1, 0}), Rec(4, {31})}), {"Name", "$4"}},
    {"SpeakerBracketModeOne", "\x81\x79" "Aki\x81\x7a" "hello", Code({Rec(0, {13, 0, 0}), Rec(1, {31})}), {"Aki"}, 0, 1},
    {"SpeakerBracketModeTwo", "\x81\x79" "Aki\x81\x7a", Code({Rec(0, {13, 0, 0}), Rec(1, {31})}),
     {"\x81\x79" "Aki\x81\x7a"}, 0, 2},
    {"ChoiceItems", "\x81\x9cyes\n<(V1=1)no\n<",
     Code({Rec(0, {10, 0, 0, ALWAYS}), Rec(1, {10, 1, 0, 0, 1, 0xF5, 0xEB, 1, FF}), Rec(2, {10, FF, FF, ALWAYS}),
           Rec(3, {31})}),
     {"yes", "no"}},
    {"LabelsAndDuplicates", ":top\n:TOP\n=", Code({Rec(0, {7, 0}), Rec(1, {7, 0}), Rec(2, {5}), Rec(3, {31})}), {}, 0, 0,
     {std::string(kMsgDuplicateLabel) + "TOP"}},
    {"HeadWithoutBlockClosesAtTheNextLine", "*SELECT V5\n<a",
     Code({Rec(0, {33, 5, 0, 0, 9, 0}), Rec(1, {10, 0, 0, ALWAYS}), Rec(2, {31})}), {"a"}},
    {"IndentedItemIsNotListed", "*SELECT\n{\n <a\n<b\n}",
     Code({Rec(0, {33, FF, FF, 1, 30, 0, 42, 0}), Rec(1, {8, 0, 49, 0}), Rec(2, {10, 0, 0, ALWAYS}),
           Rec(3, {10, 1, 0, ALWAYS}), Rec(4, {9, 0, 18, 0}), Rec(5, {31})}),
     {"a", "b"}},
    {"ClickMapHead", "*CLICKMAP map1", Code({Rec(0, {34, 0, 0, 0, 9, 0}), Rec(1, {31})}), {"MAP1"}},
    {"ClickMapWithoutName", "*CLICKMAP", Code({Rec(0, {34, 0, 0, 0, 9, 0}), Rec(1, {31})}), {""}},
    {"CjmpDefaultsToS6", "*CJMP", Code({Rec(0, {52, 0x0E, 0xCF, 0, 9, 0}), Rec(1, {31})}), {}},
    {"CjmpVariable", "*cjmp v3", Code({Rec(0, {52, 3, 0, 0, 9, 0}), Rec(1, {31})}), {}},
    {"SwitchHead", "*SWITCH", Code({Rec(0, {42, 0, 7, 0}), Rec(1, {31})}), {}},
    // Two slots wait for line 4: the outer item and the SWITCH's closing; both are filled.
    {"EveryPendingSlotIsFilled", "*SELECT\n{\n<a\n*SWITCH\n<b\n}",
     Code({Rec(0, {33, FF, FF, 2, 20, 0, 39, 0, 51, 0}), Rec(1, {8, 0, 58, 0}), Rec(2, {10, 0, 0, ALWAYS}),
           Rec(3, {42, 0, 39, 0}), Rec(4, {10, 1, 0, ALWAYS}), Rec(5, {9, 0, 20, 0}), Rec(6, {31})}),
     {"a", "b"}},
    {"CloseWithoutOpen", "}", Code({Rec(0, {0}), Rec(1, {31})}), {}, 0, 0, {std::string(kMsgBadBlock) + "}"}},
    {"OpenLeftOpen", "{", Code({Rec(0, {8, 0, 0, 0}), Rec(1, {31})}), {}, 0, 0, {std::string(kMsgBadBlock) + "{"}},
    {"CaseVariantsShareAString", "Hello\nHELLO", Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {1, 0, 0}), Rec(2, {4}), Rec(2, {31})}),
     {"Hello"}},
};

// Each instance is named after LineCase::name, so every name in kLineCases must be unique and
// usable as a test name.
INSTANTIATE_TEST_SUITE_P(Table, CompilerLines, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Opcodes of the records of a code area, in order.
std::vector<int> Opcodes(const Bytes& code) {
  std::vector<int> out;
  script::RecordHead head;
  // The walk starts at offset 0 and steps by head.Next(). It stops as soon as ReadRecordHead
  // cannot read another head, which happens at the closing zero byte.
  for (int at = 0; script::ReadRecordHead(code, at, head); at = head.Next()) out.push_back(head.opcode);
  return out;
}

TEST_F(CompilerTest, TenthNestedBlockIsRefused) {
  std::string source;
  // Only nine blocks can be open at once. The tenth "{" is reported and written as a no-op, so the
  // first nine "}" close real blocks and the last one finds none open.
  for (int i = 0; i < 10; ++i) source += "{\n";
  for (int i = 0; i < 10; ++i) source += "}\n";
  const Bytes code = Compile(source);
  std::vector<int> expected(9, script::LineOp::BlockOpen);
  expected.push_back(script::LineOp::Nop);
  for (int i = 0; i < 9; ++i) expected.push_back(script::LineOp::BlockClose);
  expected.push_back(script::LineOp::Nop);  // the tenth "}" has nothing left to close
  expected.push_back(script::Op::End);
  EXPECT_EQ(Opcodes(code), expected);
  ASSERT_EQ(errors_.reports.size(), 2u);
  EXPECT_EQ(errors_.reports[0].second, std::string(kMsgNestTooDeep) + "{");
  EXPECT_EQ(errors_.reports[1].second, std::string(kMsgBadBlock) + "}");
}

TEST_F(CompilerTest, GlobalDefinesComeFromDefAndApplyOnce) {
  // Only lines that start with "#" and carry a value, separated by a space or a tab, become global
  // defines. "ignored #RED 1" is not one, and neither is "#NOPE" with no value.
  AddSource("_DEF", "ignored #RED 1\n#RED 255,0,0\n#GREEN\t0,255,0\n#NOPE\nplain x");
  // After a text line the line is compiled again behind the inserted wait: still one replacement.
  const Bytes code = Compile("t\n*CV #RED#RED#GREEN");
  EXPECT_EQ(code, Code({Rec(0, {1, 0, 0}), Rec(1, {4}), Rec(1, {20, 1, 0}), Rec(2, {31})}));
  // Each define name is replaced once per line. The first #RED becomes 255,0,0, the second stays
  // as written, and #GREEN becomes 0,255,0.
  EXPECT_EQ(Strings(), (std::vector<std::string>{"t", "255,0,0#RED0,255,0"}));
  EXPECT_EQ(script::gDefNames.items, (std::vector<std::string>{"#RED", "#GREEN"}));
}

TEST_F(CompilerTest, MissingDefStillCompilesTheFirstScript) {
  // With no _DEF source present, the script still compiles to its own END record and the appended
  // one.
  EXPECT_EQ(Compile("*END"), Code({Rec(0, {31}), Rec(1, {31})}));
  // The test requires 1 when the named script source does not exist.
  EXPECT_EQ(script::CompileScriptSource("nosuch"), 1);
}

// A script that leaves a LOOP kind at depth 0 must not hand it to the next one.
TEST_F(CompilerTest, BlockTablesStartEmptyForEachScript) {
  Compile("*LOOP\n{\n}", "A");
  // Script B gets kind 0 even though script A left a LOOP kind behind. The open's target, 14, is
  // just past the 7-byte close record, where END starts.
  EXPECT_EQ(Compile("{\n}", "B"), Code({Rec(0, {8, 0, 14, 0}), Rec(1, {9, 0, 7, 0}), Rec(2, {31})}));
}

TEST_F(CompilerTest, LabelOffsetsAndNames) {
  Compile("*END\n:first\n:last");
  EXPECT_EQ(script::gCompileLabelNames.items, (std::vector<std::string>{"first", "last"}));
  EXPECT_EQ(script::gCompileLabelOffsets[0], 9);
  EXPECT_EQ(script::gCompileLabelOffsets[1], 14);  // the END record appended after the last line
}

TEST_F(CompilerTest, NoLabelBeyondTheTable) {
  std::string source;
  // This writes 257 labels, L0 through L256, one more than the 256-entry table can hold.
  for (int i = 0; i <= 256; ++i) source += ":L" + std::to_string(i) + "\n";
  const Bytes code = Compile(source);
  EXPECT_EQ(script::gCompileLabelNames.Count(), 256);
  ASSERT_EQ(errors_.reports.size(), 1u);
  EXPECT_EQ(errors_.reports[0].second, std::string(script::kMsgTooManyLabels) + "L256");
  const std::vector<int> ops = Opcodes(code);
  // That is 257 line records plus the appended END record. Only the last label is turned into a
  // no-op.
  ASSERT_EQ(ops.size(), 258u);
  EXPECT_EQ(ops[255], script::LineOp::Label);
  EXPECT_EQ(ops[256], script::LineOp::Nop);
}

std::string LongSum(int terms) {
  // Builds "V1=1" followed by terms-1 copies of "+1", long enough to overflow one record when
  // terms is 100.
  std::string s = "V1=1";
  for (int i = 1; i < terms; ++i) s += "+1";
  return s;
}

// A record longer than its length byte is replaced, and every later record stays readable.
TEST_F(CompilerTest, TooLongRecordsAreReplacedHarmlessly) {
  // The statement line becomes a no-op record. The IF and the choice item keep their opcodes, but
  // their long condition is replaced by the short 0,0,F6,0,0,FF. Their block targets still
  // resolve, and the "=" and END records after them are still read correctly.
  const Bytes code = Compile("!" + LongSum(100) + "\n*IF " + LongSum(100) + "\n{\n}\n<(" + LongSum(100) + ")x\n=");
  EXPECT_EQ(code, Code({Rec(0, {0}), Rec(1, {29, 0, 0, 0xF6, 0, 0, FF}), Rec(2, {8, 1, 28, 0}), Rec(3, {9, 1, 21, 0}),
                        Rec(4, {10, 0, 0, 0, 0, 0xF6, 0, 0, FF}), Rec(5, {5}), Rec(6, {31})}));
  // One report for each of the three over-long lines.
  EXPECT_EQ(errors_.reports.size(), 3u);
  EXPECT_TRUE(errors_.Reported(kMsgRecordTooLong));
}

TEST_F(CompilerTest, FlagSet2HoldsAtMost125Values) {
  std::string fits = "*FLAGSET2 V,1";
  for (int i = 0; i < 125; ++i) fits += ",2";
  const Bytes code = Compile(fits + "\n" + fits + ",2");
  script::RecordHead head;
  ASSERT_TRUE(script::ReadRecordHead(code, 0, head));
  // The body is 5 bytes (opcode, kind, count and the first 16-bit field) plus 125 two-byte values,
  // exactly 255. The next value would need 257.
  EXPECT_EQ(head.length, 255);
  ASSERT_TRUE(script::ReadRecordHead(code, head.Next(), head));
  // The line that does not fit becomes a one-byte no-op instead of a truncated record.
  EXPECT_EQ(head.length, 1);
  EXPECT_EQ(head.opcode, script::LineOp::Nop);
  EXPECT_TRUE(errors_.Reported(kMsgRecordTooLong));
}

// Over-full tables and buffers are reported, never written past.
TEST_F(CompilerTest, LimitsAreReportedNotOverrun) {
  std::string items = "*SELECT\n{\n";
  for (int i = 0; i < 130; ++i) items += "<i\n";
  items += "}\n";
  // Some of the 130 item targets cannot be recorded, and the SELECT record with all its slots no
  // longer fits in one record.
  const Bytes code = Compile(items);
  EXPECT_TRUE(errors_.Reported(script::kMsgTooManyTargets));
  EXPECT_TRUE(errors_.Reported(kMsgRecordTooLong));
  // The head becomes a condition that never holds: its block is passed over.
  EXPECT_EQ(Opcodes(code).front(), script::Op::If);
  // No target is left pending after the compile, so nothing is patched later into bytes that were
  // dropped.
  EXPECT_EQ(script::gPendingTargetCount, 0);

  // Clear the reports from the first compile so the next checks see only the second one.
  errors_.Clear();
  // Cut short for size: the script ends with END, and a block left open ends there too.
  std::string huge = "*SELECT\n{\n<a\n{\n";
  // 16000 "=" records of 4 bytes each would need 64000 bytes, more than the code area may hold.
  for (int i = 0; i < 16000; ++i) huge += "=\n";
  huge += "}\n<b\n}\n";
  const Bytes big = Compile(huge, "BIG");
  EXPECT_TRUE(errors_.Reported(script::kMsgCodeTooLarge));
  EXPECT_LE(big.size(), 60000u);
  EXPECT_EQ(big.back(), 0);
  const std::vector<int> ops = Opcodes(big);
  EXPECT_EQ(ops.back(), script::Op::End);
  // The last 5 bytes are the 4-byte END record and the closing zero, so END starts here.
  const int endOffset = static_cast<int>(big.size()) - 5;
  // Reads a little-endian 16-bit value at the given byte offset.
  auto u16 = [&big](int at) { return big[static_cast<std::size_t>(at)] | (big[static_cast<std::size_t>(at) + 1] << 8); };
  // SELECT: FFFF, two items (the second one cut), then the closing slot; both blocks' ends.
  EXPECT_EQ(big[6], 2);
  EXPECT_EQ(u16(9), endOffset);
  EXPECT_EQ(u16(11), endOffset);
  EXPECT_EQ(u16(18), endOffset);  // the outer "{"
  EXPECT_EQ(u16(37), endOffset);  // the inner "{"
}

TEST_F(CompilerTest, SplitSourceLines) {
  using V = std::vector<std::string>;
  // An empty source gives no lines at all.
  EXPECT_EQ(script::SplitSourceLines(""), V{});
  // A CR LF pair is one break, and a final break adds no empty line.
  EXPECT_EQ(script::SplitSourceLines("a\r\n\r\nb\r\n"), (V{"a", "", "b"}));
  // A LF followed by a CR is two breaks, which produces an empty line between them.
  EXPECT_EQ(script::SplitSourceLines("a\n\rb"), (V{"a", "", "b"}));
  // The embedded NUL ends the source, so "c" and "d" are never split out.
  EXPECT_EQ(script::SplitSourceLines(std::string("a\nb\0c\nd", 7)), (V{"a", "b"}));
}

}  // namespace
}  // namespace koru::test
