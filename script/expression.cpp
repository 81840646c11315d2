/*
 * Turns expression text into a token stream and evaluates such streams. Encode upper-cases the
 * text, cuts it at a comment, and writes constants, variable addresses and operator tokens,
 * closing with Token::End; CompileExpression sends that stream to the compile buffer.
 * EvaluateExpression reads a stream from a slot's code at gOperandCursor, strictly left to right
 * with no precedence. It either tests a condition or, in statement mode, assigns to the first
 * address. EvaluateConditionText chains the two through the condition slot.
 */
#include "script/expression.h"

#include <algorithm>
#include <string>

#include "platform/sjis.h"
#include "script/compile_buffer.h"
#include "script/logs.h"
#include "script/slots.h"
#include "state/variables.h"

namespace koru::script {

namespace {

// "変数範囲外 ", followed in the report by the bank letter and the number as written.
constexpr const char kMsgVariableRangePrefix[] = "\x95\xcf\x90\x94\x94\xcd\x88\xcd\x8a\x4f ";

// The highest address whose high byte is not a token byte; numbers that cannot be written
// as an address are written as this one, which is out of range wherever it is read.
constexpr int kHighestEncodableAddress = (Token::SmallConst << 8) - 1;

// A variable letter and the numbers it accepts; an accepted number is stored at base + number.
struct Bank {
  char letter;
  int first;  // lowest accepted number
  int last;   // highest accepted number
  int base;
};

constexpr Bank kBanks[] = {
    {'V', 0, 9999, state::kVarBaseV},   {'B', 0, 29999, state::kVarBaseB}, {'F', 0, 9999, state::kVarBaseF},
    {'E', 0, 999, state::kVarBaseE},    {'D', 0, 999, state::kVarBaseD},   {'R', 0, 999, state::kVarBaseR},
    {'S', 0, 999, state::kVarBaseS},    {'L', 0, 99, state::kVarBaseL},    {'G', 0, 99, state::kVarBaseG},
    {'Q', 1, 1900, state::kVarBaseConstant},
};

const Bank* FindBank(char c) {
  for (const Bank& b : kBanks) {
    if (b.letter == c) return &b;
  }
  return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each value takes the smallest form that holds it: 0-255 in two bytes, signed 16-bit in three,
// anything else in five, low byte first. 300 becomes Const16 0x2C 0x01, and $FFFFFFFF reads as -1
// and becomes Const16 0xFF 0xFF.
void EmitConstant(std::vector<uint8_t>& out, uint32_t bits) {
  const int32_t v = static_cast<int32_t>(bits);
  if (v >= 0 && v <= 255) {
    out.push_back(Token::SmallConst);
    out.push_back(static_cast<uint8_t>(v));
  } else if (v >= -32768 && v <= 32767) {
    out.push_back(Token::Const16);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(bits >> 8));
  } else {
    out.push_back(Token::Const32);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
}

// The one- and two-character operators; a two-character form is looked for first.
struct OperatorForm {
  std::string_view text;
  uint8_t token;
};
// The two-character forms come first so that <= is not read as < followed by =.
constexpr OperatorForm kOperators[] = {
    {"<=", Token::LessEqual},    {"<>", Token::NotEqual}, {"=<", Token::LessEqual},
    {"=>", Token::GreaterEqual}, {">=", Token::GreaterEqual}, {"&&", Token::And},
    {"||", Token::Or},           {"+", Token::Add},        {"-", Token::Subtract},
    {"*", Token::Multiply},      {"/", Token::Divide},     {"%", Token::Remainder},
    {"=", Token::Equal},         {"<", Token::Less},       {">", Token::Greater},
    {"&", Token::And},           {"|", Token::Or},         {"[", Token::OpenBracket},
    {"]", Token::CloseBracket},
};
// The characters an operator can begin with: anything else is passed over
// without trying the forms.
constexpr std::string_view kOperatorStarts = "<=>&|+-*/%[]";

int Encode(std::string_view source, std::vector<uint8_t>& out) {
  std::string text = platform::SjisToUpper(source);
  // The text is cut at the first of either marker, and nothing after it is encoded.
  for (std::string_view cut : {";;", "//"}) {
    const std::size_t at = platform::SjisFind(text, cut);
    if (at != std::string::npos) text.resize(at);
  }
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = text[i];
    // These characters end the expression, and the returned position tells the caller where it
    // stopped.
    if (c == '@' || c == '!' || c == ')') break;
    if (c == '$') {
      ++i;
      uint32_t value = 0;
      while (i < n && HexValue(text[i]) >= 0) value = value * 16 + static_cast<uint32_t>(HexValue(text[i++]));
      EmitConstant(out, value);
      continue;
    }
    if (IsDigit(c)) {
      uint32_t value = 0;
      while (i < n && IsDigit(text[i])) value = value * 10 + static_cast<uint32_t>(text[i++] - '0');
      EmitConstant(out, value);
      continue;
    }
    if (const Bank* bank = FindBank(c)) {
      ++i;
      int number = 0;
      int digits = 0;
      // At most five digits belong to the variable: B123456 reads as B12345, and the 6 is then
      // encoded as a separate constant.
      while (i < n && digits < 5 && IsDigit(text[i])) {
        number = number * 10 + (text[i++] - '0');
        ++digits;
      }
      int address = bank->base + number;
      // An out-of-range number is reported, and the bare number is written as the address, so Q0
      // becomes address 0.
      if (number < bank->first || number > bank->last) {
        ReportCompileError(std::string(kMsgVariableRangePrefix) + bank->letter + std::to_string(number));
        address = number;
      }
      // The clamp keeps the high byte below Token::SmallConst, which is how the evaluator tells an
      // address from every other token.
      if (address > kHighestEncodableAddress) address = kHighestEncodableAddress;
      out.push_back(static_cast<uint8_t>(address >> 8));
      out.push_back(static_cast<uint8_t>(address));
      continue;
    }
    bool matched = false;
    if (kOperatorStarts.find(c) != std::string_view::npos) {
      for (const OperatorForm& op : kOperators) {
        if (std::string_view(text).substr(i, op.text.size()) == op.text) {
          out.push_back(op.token);
          i += op.text.size();
          matched = true;
          break;
        }
      }
    }
    if (matched) continue;
    // Blanks, "(" and every character outside the language are passed over whole.
    i += platform::SjisCharLength(text, i);
  }
  out.push_back(Token::End);
  // The result is one past the index where encoding stopped, counted in the cut, upper-cased text;
  // at a terminator that is the terminator's index plus 1.
  return static_cast<int>(i) + 1;
}

enum Comparison { kCompareNone = 0, kCompareAssign = 7 };

// Add, subtract and multiply work on unsigned values so that overflow wraps. Dividing, or taking a
// remainder, by 0 gives 0, and an operator not listed leaves the accumulator as it was.
int32_t Apply(int32_t acc, uint8_t op, int32_t operand) {
  const uint32_t a = static_cast<uint32_t>(acc);
  const uint32_t b = static_cast<uint32_t>(operand);
  switch (op) {
    case Token::Add:
      return static_cast<int32_t>(a + b);
    case Token::Subtract:
      return static_cast<int32_t>(a - b);
    case Token::Multiply:
      return static_cast<int32_t>(a * b);
    case Token::Divide:
      if (operand == 0) return 0;
      if (operand == -1) return static_cast<int32_t>(0u - a);  // INT_MIN / -1 wraps
      return acc / operand;
    case Token::Remainder:
      if (operand == 0 || operand == -1) return 0;
      return acc % operand;
    case Token::BitAnd:
      return static_cast<int32_t>(a & b);
    case Token::BitOr:
      return static_cast<int32_t>(a | b);
    default:
      return acc;
  }
}

}  // namespace

std::vector<uint8_t> EncodeExpression(std::string_view text, int* stopPosition) {
  std::vector<uint8_t> out;
  const int stop = Encode(text, out);
  if (stopPosition) *stopPosition = stop;
  return out;
}

int CompileExpression(std::string_view text) {
  std::vector<uint8_t> stream;
  stream.reserve(64);
  const int stop = Encode(text, stream);
  for (uint8_t b : stream) EmitCompileByte(b);
  return stop;
}

// Comparison codes are 1 equal, 2 not equal, 3 greater, 4 greater or equal, 5 less and 6 less or
// equal. 7 is a statement's assignment and compares as equal when it reaches here. 0 means no
// comparison was written and is reported as an error.
int CompareValues(int32_t left, int32_t right, int comparison) {
  switch (comparison) {
    case 0:
      state::ReportScriptError(state::kErrorPlay, kMsgBadExpression);
      return 0;
    case 1:
    case 7:
      return left == right;
    case 2:
      return left != right;
    case 3:
      return left > right;
    case 4:
      return left >= right;
    case 5:
      return left < right;
    case 6:
      return left <= right;
    default:
      return 0;
  }
}

int EvaluateExpression(int mode, int slot) {
  // A slot number outside the slots gives 0 without reading anything.
  if (slot < 0 || slot >= kScriptSlotCount) return 0;
  const uint8_t* code = gSlotCode[slot];
  // Nothing is read past the code in use: a stream cut short ends there.
  const int end = std::min<int>(std::max<int>(gSlotCodeLength[slot], 0), kMaxCodeLength);
  // The stream is read from the shared cursor, and the cursor is written back at the end so the
  // caller continues after the tokens used.
  int cursor = gOperandCursor;
  auto next = [&](int32_t& byte) {
    if (cursor < 0 || cursor >= end) return false;
    byte = code[cursor++];
    return true;
  };

  // In a statement the left accumulator first holds the target address (-1: none yet).
  int32_t left = mode == kConditionMode ? 0 : -1;
  int32_t right = 0;
  uint8_t pending = 0;
  int comparison = kCompareNone;
  int verdict = -1;  // -1 none, 1 true, 0 false

  // At most 256 tokens are read. An operand with no operator before it is added, so the first
  // operand lands on the starting 0.
  for (int round = 0; round < 256; ++round) {
    if (pending == 0) pending = Token::Add;
    int32_t token = 0;
    if (!next(token)) break;
    int32_t operand = 0;
    // Token values below SmallConst are the high byte of an address, and the low byte follows.
    if (token < Token::SmallConst) {
      int32_t low = 0;
      if (!next(low)) break;
      const int address = (token << 8) | low;
      if (mode == kStatementMode && left == -1) {
        left = address;  // the statement's target; nothing is computed
        pending = 0;
        continue;
      }
      operand = state::ReadVariableOrRandom(address);
    } else if (token == Token::SmallConst) {
      if (!next(operand)) break;
    } else if (token == Token::Const16 || token == Token::Const32) {
      const int width = token == Token::Const16 ? 2 : 4;
      uint32_t bits = 0;
      bool complete = true;
      for (int k = 0; k < width; ++k) {
        int32_t b = 0;
        if (!next(b)) {
          complete = false;
          break;
        }
        bits |= static_cast<uint32_t>(b) << (8 * k);
      }
      if (!complete) break;
      operand = width == 2 ? static_cast<int16_t>(bits) : static_cast<int32_t>(bits);
    } else if (token <= Token::Remainder) {
      pending = static_cast<uint8_t>(token);
      continue;
    } else if (token <= Token::LessEqual) {
      comparison = token - Token::Equal + 1;
      if (comparison == 1 && mode == kStatementMode) comparison = kCompareAssign;
      continue;
    } else if (token == Token::And || token == Token::Or) {
      const int holds = CompareValues(left, right, comparison);
      if (token == Token::And && !holds) verdict = 0;
      if (token == Token::Or && holds) verdict = 1;
      left = 0;
      right = 0;
      comparison = kCompareNone;
      pending = 0;
      continue;
    } else if (token == Token::OpenBracket || token == Token::CloseBracket) {
      // Brackets do not group; they only drop a pending operator. So 2*[3+4] adds 3 and then 4 to
      // 2, giving 9.
      pending = 0;
      continue;
    } else {
      break;  // the end token
    }
    // Once a comparison has been seen, operands go to the right side. 1+2*3 builds up as (1+2)*3 =
    // 9 on whichever side it lands.
    if (comparison != kCompareNone) {
      right = Apply(right, pending, operand);
    } else {
      left = Apply(left, pending, operand);
    }
    pending = 0;
  }
  gOperandCursor = cursor;

  // For V5=V5+1, the first address becomes the target, = becomes the assignment, and V5+1 builds
  // up on the right before being written to V5.
  if (mode == kStatementMode && comparison == kCompareAssign) {
    state::WriteVariable(left, right);
    return 0;
  }
  if (verdict == 1) return 1;
  if (verdict == 0) return 0;
  return CompareValues(left, right, comparison);
}

bool EvaluateConditionText(std::string_view text) {
  // The text goes through the compile buffer into the condition slot, so it is read by the same
  // evaluator as compiled code. The slot's previous code is overwritten.
  ResetCompileCode();
  CompileExpression(text);
  const int length = gCompileCodeLength;
  constexpr int slot = ScriptSlotId::ConditionSlot;
  std::copy(gCompileCode.begin(), gCompileCode.begin() + length, gSlotCode[slot]);
  gSlotCodeLength[slot] = length;
  gSlotPosition[slot] = 0;
  // The cursor is saved and put back because EvaluateExpression leaves it past the tokens it read.
  const int32_t savedCursor = gOperandCursor;
  gOperandCursor = 0;
  const int result = EvaluateExpression(kConditionMode, slot);
  gOperandCursor = savedCursor;
  return result != 0;
}

}  // namespace koru::script
