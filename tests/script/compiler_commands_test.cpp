// Command lines: keyword matching and the operand layout of every keyword.
#include <gtest/gtest.h>

#include "script/compiler.h"
#include "script/compiler_messages.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

// Shorthand for a 0xFF operand byte. Two of them in a row are the 16-bit value FFFF, which the
// rows expect for an empty string slot or a 16-bit -1.
constexpr int FF = 0xFF;

struct CommandCase {
  const char* line;
  Bytes body;  // opcode and operands of the one record of line 0
  // Rows whose command takes no name leave this empty, and the test then requires an empty string
  // table.
  std::vector<std::string> strings = {};
};

// Runs EncodesTheOperands once for each kCommandCases row, using CompilerTest's Compile, Strings
// and error capture.
class CompilerCommands : public CompilerTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CompilerCommands, EncodesTheOperands) {
  const CommandCase& c = GetParam();
  Bytes expected{0, 0, static_cast<uint8_t>(c.body.size())};
  expected.insert(expected.end(), c.body.begin(), c.body.end());
  const Bytes end = Rec(1, {31});
  expected.insert(expected.end(), end.begin(), end.end());
  // The code area closes with a single zero byte after the last record.
  expected.push_back(0);
  EXPECT_EQ(Compile(c.line), expected) << c.line;
  // Name operands are stored upper-cased with spaces dropped, so "a01, x" becomes "A01,X". WEB
  // keeps case, so "Example.com/A b" becomes "Example.com/Ab".
  EXPECT_EQ(Strings(), c.strings) << c.line;
  // Every row is valid input, so any report at all fails the row.
  EXPECT_TRUE(errors_.reports.empty()) << c.line;
}

// Values wider than a byte are little-endian: 300 is 0x2C,1, 1000 is 0xE8,3 and READFLAG's 70000
// is 0x70,0x11,1,0. Name operands are 16-bit string-table indices. Transition fields pass through
// TransitionByte, so 200 becomes 129. Defaults appear where a field is left out: SEOFF writes 255,
// SCROLL writes 1 and ROLLMODE writes 40. Some keywords share an opcode: JMP/CHAIN (26, flag 0/1),
// OBJ_IN/OUT/MOV (61, sub-op 0..2) and OBJECT/MANPU. OBJ stops counting at the first empty field,
// so "V1,V2,V3,,V5" has count 3.
const CommandCase kCommandCases[] = {
    {"*BG pic,200", {16, 129, 0, 0}, {"PIC"}},
    {"*bg pic", {16, 1, 0, 0}, {"PIC"}},
    {"*GRA pic,128", {16, 128, 0, 0}, {"PIC"}},
    {"*BG pic,129", {16, 128, 0, 0}, {"PIC"}},
    {"*BG pic,500", {16, 132, 0, 0}, {"PIC"}},
    {"*BG pic,12800", {16, 255, 0, 0}, {"PIC"}},
    {"*BGKEEP pic,5", {17, 5, 0, 0}, {"PIC"}},
    {"*SPR A,,B,30", {18, 30, 3, 0, 0, FF, FF, 1, 0}, {"A", "B"}},
    {"*SPR", {18, 1, 0}},
    {"*CLRS 500", {19, 132}},
    {"*CLRB", {19, 1}},
    {"*CV a01, x", {20, 0, 0}, {"A01,X"}},
    {"*SE s1,2", {21, 0, 0}, {"S1"}},
    {"*SELOOP s1,3", {22, 0, 0, 3}, {"S1"}},
    {"*SEOFF", {23, 255}},
    {"*SEOFF 2", {23, 2}},
    {"*XFADE ", {24}},
    {"*MUSIC 300", {25, 0x2C, 1}},
    {"*JMP scene01:part2", {26, 0, 0, 0}, {"SCENE01:PART2"}},
    {"*CHAIN next", {26, 1, 0, 0}, {"NEXT"}},
    {"*CALL sub", {27, 0, 0}, {"SUB"}},
    {"*CALL2 sub", {108, 0, 0}, {"SUB"}},
    {"*GO lab", {28, 0, 0}, {"LAB"}},
    {"*ELSE", {30}},
    {"*END", {31}},
    {"*RETURN", {31}},
    {"*STOP", {32}},
    {"*SHAKE 3,300,2", {35, 3, 0x2C, 1, 2, 0}},
    {"*WIN_OPEN 10", {36, 10, 0}},
    {"*WIN_CLOSE", {37, 0, 0}},
    {"*SLEEP 1000", {38, 0xE8, 3}},
    {"*UNTIL CV", {39, 1}},
    {"*UNTIL se", {39, 2}},
    {"*UNTIL BGZ", {39, 3}},
    {"*UNTIL X", {39, 0}},
    {"*GAMEINIT", {40}},
    {"*LOOP", {41, 0, 0, 0xF5, 0, 0, FF}},
    {"*BRING FAST,1,2", {43, 0, 2, 1, 2}},
    {"*BRING 5,SLOW", {43, 2, 1, 5}},
    {"*TITLE Hello World", {44, 0, 0}, {"HELLOWORLD"}},
    {"*TITLEMODE 1", {115, 1}},
    {"*SAVECTRL 1", {45, 1}},
    {"*MASK m", {46, 0, 0}, {"M"}},
    {"*MAP forest", {47, 0, 0}, {"FOREST"}},
    {"*DBG_MODE 1", {48, 1}},
    {"*GAMECLR", {49}},
    {"*EXITGAME", {50}},
    {"*LOAD 3", {51, 3}},
    {"*SETNAME name,2", {53, 0, 0, 2}, {"NAME"}},
    {"*CONFIG", {54}},
    {"*VIEWER 2", {55, 2}},
    {"*OVR ov,129", {56, 128, 0, 0}, {"OV"}},
    {"*WATCH ON", {57, 255}},
    {"*WATCH OFF", {57, 254}},
    {"*WATCH 2,V7", {57, 2, 7, 0}},
    {"*OBJ_SET 1,pic,10,20,3", {59, 1, 0, 0, 10, 0, 20, 0, 3}, {"PIC"}},
    {"*OBJ_DEL -1", {60, 255}},
    {"*OBJ_DEL 4", {60, 4}},
    {"*OBJ_IN 1,2,3,4,5", {61, 0, 1, 2, 0, 3, 0, 4, 0, 5, 0}},
    {"*OBJ_OUT 1", {61, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"*OBJ_MOV 1,-1", {61, 2, 1, FF, FF, 0, 0, 0, 0, 0, 0}},
    {"*OBJ V1,V2,V3,V4,V5,V6", {73, 6, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0}},
    {"*OBJ V1,V2,V3,,V5", {73, 3, 1, 0, 2, 0, 3, 0}},
    {"*OBJECT m,2", {109, 0, 0, 2}, {"M"}},
    {"*MANPU m,2", {109, 0, 0, 2}, {"M"}},
    {"*ANIM a,b", {65, 0, 0}, {"A"}},
    {"*MAINTENANCE 1", {66, 1}},
    {"*BREAK", {67}},
    {"*MAKE_MASK 2", {68, 2}},
    {"*TW_SET 1", {69, 1}},
    {"*WEB Example.com/A b", {70, 0, 0}, {"Example.com/Ab"}},
    {"*WEB ", {70, FF, FF}},
    {"*FACE f1,30", {71, 30, 0, 0}, {"F1"}},
    {"*FACE f1,x", {71, 1, 0, 0}, {"F1"}},
    {"*FACE", {71, 1, FF, FF}},
    {"*VSYNC", {72}},
    {"*SPECIAL 2", {74, 2}},
    {"*SCROLL pic,2,5", {75, 0, 0, 2, 5}, {"PIC"}},
    {"*SCROLL pic,2", {75, 0, 0, 2, 1}, {"PIC"}},
    {"*ROLLMODE 1,2,3", {76, 1, 2, 0, 3, 0, 40}},
    {"*ROLLMODE 1,2,3,7", {76, 1, 2, 0, 3, 0, 7}},
    {"*GRA_ENTRY g1", {77, 0, 0}, {"G1"}},
    {"*GAME", {78}},
    {"*UPDATE", {79, 0}},
    {"*UPDATE 200", {79, 129}},
    {"*IN_SPR 1,2,3,4", {80, 1, 2, 0, 3, 0, 4, 0}},
    {"*OUT_SPR 1,2,3,4", {81, 1, 2, 0, 3, 0, 4, 0}},
    {"*MOV_SPR 1,2,3,4", {82, 1, 2, 0, 3, 0, 4, 0}},
    {"*POS_SPR 1,2,3,4", {85, 1, 2, 0, 3, 0, 4, 0}},
    {"*CLICK", {83}},
    {"*CLS", {84}},
    {"*MFADE 100,m", {86, 100, 0, 0, 0}, {"M"}},
    {"*CHAR 1,c,2,3", {87, 1, 0, 0, 2, 0, 3, 0}, {"C"}},
    {"*DEL_CHAR -5", {88, 255}},
    {"*MEMCLR", {89}},
    {"*MULTI m,x", {90, 0, 0}, {"M"}},
    {"*CHG_TW w,1,2,3,4,5,6,7,8,9,10", {91, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0}, {"W"}},
    {"*TW_MODE 2", {92, 2}},
    {"*TRANS_SPR 1,2", {93, 1, 2}},
    {"*ZOOM_SPR 1,2,3", {94, 1, 2, 0, 3, 0}},
    {"*DICT 7", {95, 7, 0}},
    {"*SAVE_THMB t", {96, 0, 0}, {"T"}},
    {"*LPSEFO 1000,2", {97, 0xE8, 3, 2}},
    {"*BGZOOM 1,2,3,4", {99, 1, 0, 2, 0, 3, 0, 4, 0}},
    {"*LPSEFI s,10,2", {100, 0, 0, 10, 0, 2}, {"S"}},
    {"*LPSEXF s,10", {101, 0, 0, 10, 0}, {"S"}},
    {"*READFLAG 1,70000,-1", {102, 1, 0x70, 0x11, 1, 0, FF, FF, FF, FF}},
    {"*SEENFLAG 1,a,b", {103, 1, 0, 0, 1, 0}, {"A", "B"}},
    {"*SET_SPR R,1,2", {104, 3}},
    {"*SET_SPR A,1,,3", {104, 2, 3, 1, 0, FF, 0x7F, 3, 0}},
    {"*SET_SPR 5,6", {104, 0, 2, 5, 0, 6, 0}},
    {"*SET_SPR X", {104, 0, 0}},
    {"*BG_ANIM !anim,200", {105, 0, 0, 129, 0}, {"ANIM"}},
    {"*BG_ANIM anim", {105, 0, 0, 1, 1}, {"ANIM"}},
    {"*BGCV v1", {106, 0, 0}, {"V1"}},
    {"*EXIT_KAISO", {107}},
    {"*SELTREE t", {110, 0, 0}, {"T"}},
    {"*FLAGSET E,1,2,3", {111, 0, 1, 0, 2, 0, 3, 0}},
    {"*FLAGSET S,1", {111, 3, 1, 0, 0, 0, 0, 0}},
    {"*FLAGSET2 F,10,1,2,3", {112, 1, 3, 10, 0, 1, 0, 2, 0, 3, 0}},
    {"*FULLOPEN", {113}},
    {"*SYNC 100,T,tx,1,2", {116, 100, 0, 1, 0, 0, 1, 0, 2, 0}, {"TX"}},
    {"*SYNC 5,B,b,3", {116, 5, 0, 2, 0, 0, 3, 0}, {"B"}},
    {"*SYNC 5,S,s", {116, 5, 0, 3, 0, 0}, {"S"}},
    {"*SYNC 5,M,m,4", {116, 5, 0, 4, 0, 0, 4, 0}, {"M"}},
    {"*SYNC 5,F,f", {116, 5, 0, 5, 0, 0}, {"F"}},
    {"*SYNC 5,W", {116, 5, 0, 6}},
    {"*SYNC 5,Z", {116, 5, 0, 0}},
    {"*SYNC 0,T,x", {116, 0, 0, 0}},
    {"*SYNC 5", {116, 5, 0, 0}},
    {"@END", {31}},
};

// Each row becomes its own numbered instance of EncodesTheOperands.
INSTANTIATE_TEST_SUITE_P(Table, CompilerCommands, ::testing::ValuesIn(kCommandCases));

TEST_F(CompilerTest, KeywordTableOrderAndEnd) {
  script::BuildKeywordTable();
  const auto& k = script::gCommandKeywords.items;
  // The table holds exactly 100 entries. Some keep a trailing space, such as "BG ", so the keyword
  // matches only when a space follows.
  ASSERT_EQ(k.size(), 100u);
  EXPECT_EQ(k.front(), "BG ");
  EXPECT_EQ(k[37], "CJMP");
  EXPECT_EQ(k[98], "SYNC");
  EXPECT_EQ(k.back(), "EOC");
  // The opcode each keyword writes; CJMP and "EOC" write none.
  struct Case {
    const char* keyword;
    int opcode;
  } cases[] = {{"BG ", 16},       {"GRA ", 16},    {"CHAIN ", 26},   {"RETURN", 31},
               {"OBJ_MOV ", 61},  {"BGZOOM", 99},  {"OBJECT", 109},  {"SYNC", 116},
               {"TITLEMODE ", 115}, {"CJMP", -1},  {"EOC", -1}};
  for (const Case& c : cases) {
    // IndexOf finds the keyword's slot and CommandKeywordOpcode maps that slot to an opcode. BG
    // and GRA both give 16, and CJMP and EOC give -1.
    EXPECT_EQ(script::CommandKeywordOpcode(script::gCommandKeywords.IndexOf(c.keyword)), c.opcode) << c.keyword;
  }
  // The index that IndexOf returns for a missing keyword is -1. That index must also give -1, not
  // fail.
  EXPECT_EQ(script::CommandKeywordOpcode(-1), -1);
  // FreeKeywordTable empties the table, so Count drops to 0 until something builds it again.
  script::FreeKeywordTable();
  EXPECT_EQ(script::gCommandKeywords.Count(), 0);
  // Compiling builds it again.
  Compile("*END");
  EXPECT_EQ(script::gCommandKeywords.Count(), 100);
}

TEST_F(CompilerTest, UnknownKeywordsAndTrailingSpaces) {
  // "EOC" ends the table and is no keyword; XFADE needs its space.
  const Bytes code = Compile("*FOO bar\n*EOC\n*XFADE");
  EXPECT_EQ(code, Code({Rec(0, {14, 0, 0}), Rec(1, {14, 1, 0}), Rec(2, {14, 2, 0}), Rec(3, {31})}));
  // The stored string keeps the text after "*" as written, including case and spaces. This differs
  // from command operands, which are upper-cased.
  EXPECT_EQ(Strings(), (std::vector<std::string>{"FOO bar", "EOC", "XFADE"}));
  ASSERT_EQ(errors_.reports.size(), 3u);
  // The report text, however, is upper-cased: "FOO bar" is reported as "Syntax: FOO BAR".
  EXPECT_EQ(errors_.reports[0].second, "Syntax: FOO BAR");
}

// A number that is not one in SCROLL's third field is reported; the compile goes on.
TEST_F(CompilerTest, ScrollConversionErrorGoesOn) {
  // "abc" falls back to SCROLL's default of 1. "-3" is a valid number and is stored as its low
  // byte, 253.
  const Bytes code = Compile("*SCROLL pic,2,abc\n*SCROLL pic,2,-3");
  EXPECT_EQ(code, Code({Rec(0, {75, 0, 0, 2, 1}), Rec(1, {75, 0, 0, 2, 253}), Rec(2, {31})}));
  // Only "abc" is reported; a negative value raises no error.
  ASSERT_EQ(errors_.reports.size(), 1u);
  EXPECT_EQ(errors_.reports[0].second, script::kMsgBadParameter);
}

TEST(CompilerOperands, TransitionByte) {
  // Up to 128 a value is kept as it is. Above that the byte is value/100+127: 129 gives 128, 500
  // gives 132 and 12800 gives 255. Larger values and negative values give 255.
  const std::pair<int, int> cases[] = {{0, 0},     {1, 1},     {128, 128}, {129, 128}, {200, 129}, {500, 132},
                                       {12700, 254}, {12800, 255}, {99999, 255}, {-1, 255}};
  for (const auto& [value, byte] : cases) EXPECT_EQ(script::TransitionByte(value), byte) << value;
}

TEST(CompilerOperands, EncodeVariableOperand) {
  const std::pair<const char*, int> cases[] = {
      {"", 0xFFFF},   {"5", 55105},   {"0", 55100},   {"V12", 12},    {"B5", 10005},  {"F1", 40001},
      {"E2", 50002},  {"D3", 51003},  {"R4", 52004},  {"S6", 53006},  {"L7", 54007},  {"G8", 55008},
      {"V", 0xFFFF},  {"X1", 0xFFFF}, {"v1", 0xFFFF}, {"V12x", 12},   {"99999", 24027}, {"Q5", 0xFFFF},
  };
  for (const auto& [text, address] : cases) EXPECT_EQ(script::EncodeVariableOperand(text), address) << text;
}

}  // namespace
}  // namespace koru::test
