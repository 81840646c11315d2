/*
 * Tests the expression encoder and evaluator. EncodeExpression turns text into a token byte stream
 * and reports where it stopped, and CompileExpression appends such a stream to the shared compile
 * buffer. EvaluateExpression reads a stream from a slot's code starting at gOperandCursor, and
 * either assigns (statement mode) or returns a verdict (condition mode). The evaluation fixture
 * zeroes both variable banks before each test and places the encoded text in slot 1 behind two
 * padding bytes, so each run also checks that the cursor ends exactly at the slot's code length. A
 * ScriptErrorCapture member collects reported script errors, and tests check them by kind or text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/random.h"
#include "script/compile_buffer.h"
#include "script/expression.h"
#include "script/slots.h"
#include "state/variables.h"
#include "support/script_errors.h"

namespace koru::script {
namespace {

using Bytes = std::vector<uint8_t>;

// Each case pairs source text with the exact bytes expected and with the value written through the
// stop pointer.
TEST(ExpressionEncoder, WritesTheTokenStream) {
  struct Case {
    const char* text;
    Bytes stream;
    // One past the index of the character that ended encoding. "V1 != 3" stops at '!' (index 3)
    // and gives 4, and "V1=1@JMP X" stops at '@' (index 4) and gives 5. Text read to its end gives
    // its length plus one, as "" gives 1.
    int stop;
  } cases[] = {
      {"V1 <> 3", {0x00, 0x01, 0xF6, 0xEB, 0x03, 0xFF}, 8},
      {"V1 != 3", {0x00, 0x01, 0xFF}, 4},
      {"(V1+2)*3", {0x00, 0x01, 0xEE, 0xEB, 0x02, 0xFF}, 6},
      {"B5", {0x27, 0x15, 0xFF}, 3},
      {"G3", {0xD6, 0xDB, 0xFF}, 3},
      {"q10", {0xD7, 0x46, 0xFF}, 4},
      {"Q1900", {0xDE, 0xA8, 0xFF}, 6},
      {"300", {0xEC, 0x2C, 0x01, 0xFF}, 4},
      {"70000", {0xED, 0x70, 0x11, 0x01, 0x00, 0xFF}, 6},
      {"$FF", {0xEB, 0xFF, 0xFF}, 4},
      {"$FFFF", {0xED, 0xFF, 0xFF, 0x00, 0x00, 0xFF}, 6},
      {"$8000", {0xED, 0x00, 0x80, 0x00, 0x00, 0xFF}, 6},
      {"$FFFFFFFF", {0xEC, 0xFF, 0xFF, 0xFF}, 10},
      {"$", {0xEB, 0x00, 0xFF}, 2},
      {"V1 == 2", {0x00, 0x01, 0xF5, 0xF5, 0xEB, 0x02, 0xFF}, 8},
      {"B123456", {0x57, 0x49, 0xEB, 0x06, 0xFF}, 8},
      {"V", {0x00, 0x00, 0xFF}, 2},
      {"-5", {0xEF, 0xEB, 0x05, 0xFF}, 3},
      {"V1[V2]=V3%4/5", {0x00, 0x01, 0xFD, 0x00, 0x02, 0xFE, 0xF5, 0x00, 0x03, 0xF4, 0xEB, 0x04, 0xF1, 0xEB, 0x05, 0xFF}, 14},
      // Letters outside the language are passed over, so this tests the operators alone.
      {"x<=y=<z>=w=>x<y>z&w&&x|y||z",
       {0xFA, 0xFA, 0xF8, 0xF8, 0xF9, 0xF7, 0xFB, 0xFB, 0xFC, 0xFC, 0xFF}, 28},
      {"", {0xFF}, 1},
      {"V1=1 ;; V2", {0x00, 0x01, 0xF5, 0xEB, 0x01, 0xFF}, 6},
      {"V1=1 // V2", {0x00, 0x01, 0xF5, 0xEB, 0x01, 0xFF}, 6},
      {"V1=1@JMP X", {0x00, 0x01, 0xF5, 0xEB, 0x01, 0xFF}, 5},
  };
  for (const Case& c : cases) {
    int stop = 0;
    EXPECT_EQ(EncodeExpression(c.text, &stop), c.stream) << c.text;
    EXPECT_EQ(stop, c.stop) << c.text;
  }
}

// Each out-of-range name is still encoded, as its bare number. It raises one compile-kind report
// naming the variable with its letter upper-cased, so v10000 is reported as V10000.
TEST(ExpressionEncoder, ReportsOutOfRangeVariablesAndUsesTheBareNumber) {
  test::ScriptErrorCapture errors;
  EXPECT_EQ(EncodeExpression("E1000"), (Bytes{0x03, 0xE8, 0xFF}));
  EXPECT_EQ(EncodeExpression("v10000"), (Bytes{0x27, 0x10, 0xFF}));
  EXPECT_EQ(EncodeExpression("Q0"), (Bytes{0x00, 0x00, 0xFF}));
  // Three bad names give exactly three reports, one each and none extra.
  ASSERT_EQ(errors.reports.size(), 3u);
  EXPECT_EQ(errors.reports[0].first, state::kErrorCompile);
  // "変数範囲外 E1000"
  EXPECT_EQ(errors.reports[0].second, "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f E1000");
  EXPECT_EQ(errors.reports[1].second, "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f V10000");
  EXPECT_EQ(errors.reports[2].second, "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f Q0");
}

TEST(ExpressionEncoder, NumbersThatCannotBeAnAddressStayOutOfRange) {
  // A bare number whose high byte would read as a token is written as the highest address
  // that is none, which reads as a range error like the number itself would.
  test::ScriptErrorCapture errors;
  // The assignment after the bad name is still encoded normally, so the range error does not cut
  // the expression short.
  EXPECT_EQ(EncodeExpression("V61000=1"), (Bytes{0xEA, 0xFF, 0xF5, 0xEB, 0x01, 0xFF}));
  EXPECT_EQ(EncodeExpression("B99999"), (Bytes{0xEA, 0xFF, 0xFF}));
}

TEST(ExpressionEncoder, SkipsDoubleByteCharactersWhole) {
  // "Ｖ" is 0x82 0x75; its trail byte must not be read as the letter "U" or anything else,
  // and "\x83\x40" (ァ) has "@" as its trail byte, which must not end the expression.
  EXPECT_EQ(EncodeExpression("\x82\x75V1=\x83\x40 2"), (Bytes{0x00, 0x01, 0xF5, 0xEB, 0x02, 0xFF}));
}

// Compiling appends after whatever the buffer already holds. The 0x42 emitted first stays at index
// 0, and the return value 6 counts only the bytes this call added, so the length becomes 1 + 6 =
// 7.
TEST(ExpressionEncoder, CompileAppendsToTheCompileBuffer) {
  ResetCompileCode();
  EmitCompileByte(0x42);
  EXPECT_EQ(CompileExpression("V1<>3"), 6);
  ASSERT_EQ(gCompileCodeLength, 7);
  EXPECT_EQ(Bytes(gCompileCode.begin(), gCompileCode.begin() + 7), (Bytes{0x42, 0x00, 0x01, 0xF6, 0xEB, 0x03, 0xFF}));
}

// With one byte of room left, a two-byte write stores only the low byte 0x34 at the last index,
// stops the length at kMaxCodeLength and raises the overflow flag. ResetCompileCode clears the
// flag again.
TEST(CompileBuffer, NeverWritesPastItsEnd) {
  ResetCompileCode();
  gCompileCodeLength = kMaxCodeLength - 1;
  EmitCompileU16(0x1234);
  EXPECT_TRUE(gCompileCodeOverflow);
  EXPECT_EQ(gCompileCodeLength, kMaxCodeLength);
  EXPECT_EQ(gCompileCode[kMaxCodeLength - 1], 0x34);
  ResetCompileCode();
  EXPECT_FALSE(gCompileCodeOverflow);
}

class ExpressionEval : public ::testing::Test {
 protected:
  void SetUp() override {
    // The banks are globals, so each test starts from zero rather than from values left by earlier
    // tests.
    std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
    std::memset(state::gVarBankD, 0, sizeof state::gVarBankD);
  }
  // Puts the stream in slot 1 after two bytes of padding and evaluates it there.
  int Run(const char* text, int mode) {
    const Bytes stream = EncodeExpression(text);
    // The padding gives a non-zero start offset, so the results only match if evaluation begins at
    // gOperandCursor and not at the start of the slot.
    gSlotCode[1][0] = 0xAA;
    gSlotCode[1][1] = 0xBB;
    std::copy(stream.begin(), stream.end(), gSlotCode[1] + 2);
    gSlotCodeLength[1] = static_cast<int32_t>(stream.size()) + 2;
    gOperandCursor = 2;
    const int result = EvaluateExpression(mode, 1);
    // Evaluation must consume exactly the encoded bytes, which leaves the cursor at the end of the
    // slot's code.
    EXPECT_EQ(gOperandCursor, gSlotCodeLength[1]) << text;
    return result;
  }
  int Cond(const char* text) { return Run(text, kConditionMode); }
  // Statement mode is expected to return 0 whatever it assigns.
  void Calc(const char* text) { EXPECT_EQ(Run(text, kStatementMode), 0) << text; }
  test::ScriptErrorCapture errors;
};

// Operators apply strictly left to right, with no precedence. With V1 = 4, "V1+2*3" is (4+2)*3 =
// 18, and "0 - 7 / 2" is (0-7)/2 = -3, truncated toward zero. Division or modulo by zero gives 0.
TEST_F(ExpressionEval, ArithmeticRunsLeftToRight) {
  state::gVarBankV[1] = 4;
  struct Case {
    const char* statement;
    int32_t v2;
  } cases[] = {
      {"V2 = V1+2*3", 18},     {"V2 = 5 - 7", -2},         {"V2 = -5", -5},
      {"V2 = V1 * 70000", 280000}, {"V2 = 7 / 2", 3},      {"V2 = 0 - 7 / 2", -3},
      {"V2 = 0 - 7 % 3", -1},  {"V2 = 7 / 0", 0},          {"V2 = 7 % 0", 0},
      {"V2 = V1[V1]", 8},      {"V2 = 300 + 70000", 70300},
  };
  for (const Case& c : cases) {
    // D2 is preset to 12345, so a case that assigned nothing would show up as a mismatch.
    state::gVarBankD[2] = 12345;
    std::string text = c.statement;
    text[0] = 'D';  // D2 keeps all 32 bits
    Calc(text.c_str());
    EXPECT_EQ(state::gVarBankD[2], c.v2) << c.statement;
  }
  EXPECT_TRUE(errors.reports.empty());
}

// INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0 instead of trapping, and subtraction and
// multiplication wrap within 32 bits.
TEST_F(ExpressionEval, OverflowWrapsWithoutTrapping) {
  state::gVarBankD[1] = INT_MIN;
  state::gVarBankD[3] = -1;
  Calc("D2 = D1 / D3");
  EXPECT_EQ(state::gVarBankD[2], INT_MIN);
  Calc("D2 = D1 % D3");
  EXPECT_EQ(state::gVarBankD[2], 0);
  Calc("D2 = D1 - 1");
  EXPECT_EQ(state::gVarBankD[2], INT_MAX);
  Calc("D2 = D1 * D3");
  EXPECT_EQ(state::gVarBankD[2], INT_MIN);
}

TEST_F(ExpressionEval, StatementsAssignAndIncrement) {
  state::gVarBankV[1] = 9;
  Calc("V1 = V1 + 1");
  EXPECT_EQ(state::gVarBankV[1], 10);
  // V1[V2] names the element V(1 + V2).
  state::gVarBankV[2] = 3;
  Calc("V1[V2] = 77");
  EXPECT_EQ(state::gVarBankV[4], 77);
  EXPECT_EQ(state::gVarBankV[1], 10);
  // Without "=" a statement changes nothing.
  Calc("V1 > 3");
  EXPECT_EQ(state::gVarBankV[1], 10);
  EXPECT_TRUE(errors.reports.empty());
  // A statement with neither "=" nor a comparison is reported as a bad expression, while one with
  // a comparison is ignored without a report.
  Calc("V1 + 3");
  EXPECT_EQ(state::gVarBankV[1], 10);
  EXPECT_TRUE(errors.Reported(kMsgBadExpression));
}

// Each row sets V1, V2 and V3 before the condition is judged. With V1 = 2, "V1+2*3 = 12" is
// (2+2)*3 = 12 and so true. "=>" and "=<" are accepted like ">=" and "<=".
TEST_F(ExpressionEval, ConditionsAndClauses) {
  struct Case {
    int v1, v2, v3;
    const char* condition;
    int result;
  } cases[] = {
      {0, 3, 0, "V1 <> 0 && V2 = 3", 0},
      {1, 3, 0, "V1 <> 0 && V2 = 3", 1},
      {1, 0, 0, "V1 = 1 || V2 = 1", 1},
      {0, 1, 0, "V1 = 1 || V2 = 1", 1},
      {0, 0, 0, "V1 = 1 || V2 = 1", 0},
      {0, 1, 0, "V1 = 1 && V2 = 1 || V3 = 1", 1},  // a later verdict replaces an earlier one
      {1, 1, 5, "V1 = 1 && V2 = 1 && V3 = 5", 1},
      {1, 1, 4, "V1 = 1 && V2 = 1 && V3 = 5", 0},
      {2, 0, 0, "V1+2*3 = 12", 1},
      {5, 0, 0, "V1 >= 5", 1},  {5, 0, 0, "V1 > 5", 0},  {5, 0, 0, "V1 <= 4", 0},
      {5, 0, 0, "V1 < 6", 1},   {5, 0, 0, "V1 => 5", 1}, {5, 0, 0, "V1 =< 5", 1},
      {-3, 0, 0, "V1 = -3", 1},  // a leading "-" on the right is 0 - 3
  };
  for (const Case& c : cases) {
    state::gVarBankV[1] = static_cast<int16_t>(c.v1);
    state::gVarBankV[2] = static_cast<int16_t>(c.v2);
    state::gVarBankV[3] = static_cast<int16_t>(c.v3);
    EXPECT_EQ(Cond(c.condition), c.result) << c.condition << " with " << c.v1 << "," << c.v2 << "," << c.v3;
  }
  EXPECT_TRUE(errors.reports.empty());
}

// A condition with no comparison yields 0 and a bad-expression report. CompareValues also returns
// 0 for code 8, even with equal operands.
TEST_F(ExpressionEval, ConditionWithoutComparisonIsFalseAndReported) {
  state::gVarBankV[1] = 1;
  EXPECT_EQ(Cond("V1"), 0);
  EXPECT_TRUE(errors.Reported(kMsgBadExpression));
  EXPECT_EQ(CompareValues(1, 1, 8), 0);
}

// After seeding, each of 50 evaluations of Q3 must fall in 0..2. kAlwaysTrueExpression is then run
// from offset 0, must give 1 and must leave the cursor at 6.
TEST_F(ExpressionEval, RandomFormAndAlwaysTrue) {
  platform::SeedRandom(7);
  for (int i = 0; i < 50; ++i) {
    Calc("D1 = Q3");
    ASSERT_GE(state::gVarBankD[1], 0);
    ASSERT_LT(state::gVarBankD[1], 3);
  }
  std::copy(std::begin(kAlwaysTrueExpression), std::end(kAlwaysTrueExpression), gSlotCode[1]);
  gSlotCodeLength[1] = sizeof kAlwaysTrueExpression;
  gOperandCursor = 0;
  EXPECT_EQ(EvaluateExpression(kConditionMode, 1), 1);
  EXPECT_EQ(gOperandCursor, 6);
}

TEST_F(ExpressionEval, StreamsCutShortOrEndlessStopSafely) {
  // A constant whose bytes run past the code, and a stream with no end token.
  const Bytes cut = {0x00, 0x01, 0xF5, 0xED, 0x01};
  std::copy(cut.begin(), cut.end(), gSlotCode[1]);
  gSlotCodeLength[1] = static_cast<int32_t>(cut.size());
  gOperandCursor = 0;
  EvaluateExpression(kConditionMode, 1);
  // The only promise for a cut stream is that the cursor never passes the slot's code length.
  EXPECT_LE(gOperandCursor, gSlotCodeLength[1]);

  // 300 "+1" pairs: evaluation stops after 256 tokens and judges what it has.
  Bytes longer = {0x00, 0x01, 0xF5, 0xEB, 0x00};
  for (int i = 0; i < 300; ++i) longer.insert(longer.end(), {0xEE, 0xEB, 0x01});
  longer.push_back(0xFF);
  std::copy(longer.begin(), longer.end(), gSlotCode[1]);
  gSlotCodeLength[1] = static_cast<int32_t>(longer.size());
  gOperandCursor = 0;
  state::gVarBankV[1] = 126;  // 3 tokens, then 253 tokens: 126 "+" and 127 "1"s
  EXPECT_EQ(EvaluateExpression(kConditionMode, 1), 1);
  // The cursor stops short of the end, showing the tokens past the limit were never read.
  EXPECT_LT(gOperandCursor, gSlotCodeLength[1]);
}

// EvaluateConditionText places the text in the condition slot, evaluates it there and restores
// gOperandCursor, leaving slot 0's code untouched. Lower-case v10 is read the same as V10.
TEST_F(ExpressionEval, ConditionTextRunsInTheConditionSlotAndKeepsTheCursor) {
  state::gVarBankV[10] = 3;
  gOperandCursor = 1234;
  gSlotCode[0][0] = 0x5A;
  EXPECT_TRUE(EvaluateConditionText("v10 = 3"));
  EXPECT_EQ(gSlotCodeLength[ScriptSlotId::ConditionSlot], 6);
  EXPECT_FALSE(EvaluateConditionText("V10 <> 3"));
  EXPECT_TRUE(EvaluateConditionText("V10 = 3 && V0 = 0"));
  EXPECT_EQ(gOperandCursor, 1234);
  EXPECT_EQ(gSlotCode[0][0], 0x5A);
  EXPECT_FALSE(EvaluateConditionText(""));  // an empty condition has no comparison
}

}  // namespace
}  // namespace koru::script
