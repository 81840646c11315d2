// Expressions: the token stream that conditions and statements compile to, its encoder and
// its evaluator. Tokens combine strictly left to right; there is no precedence.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace koru::script {

// Stream bytes. A first byte below Token::SmallConst starts a two-byte variable address,
// high byte first.
namespace Token {
inline constexpr uint8_t SmallConst = 0xEB;  // one unsigned byte follows
inline constexpr uint8_t Const16 = 0xEC;     // int16 follows, little-endian
inline constexpr uint8_t Const32 = 0xED;     // int32 follows, little-endian
inline constexpr uint8_t Add = 0xEE;
inline constexpr uint8_t Subtract = 0xEF;
inline constexpr uint8_t Multiply = 0xF0;
inline constexpr uint8_t Divide = 0xF1;
inline constexpr uint8_t BitAnd = 0xF2;  // not produced by the encoder
inline constexpr uint8_t BitOr = 0xF3;   // not produced by the encoder
inline constexpr uint8_t Remainder = 0xF4;
inline constexpr uint8_t Equal = 0xF5;  // the assignment in a statement
inline constexpr uint8_t NotEqual = 0xF6;
inline constexpr uint8_t Greater = 0xF7;
inline constexpr uint8_t GreaterEqual = 0xF8;
inline constexpr uint8_t Less = 0xF9;
inline constexpr uint8_t LessEqual = 0xFA;
inline constexpr uint8_t And = 0xFB;
inline constexpr uint8_t Or = 0xFC;
inline constexpr uint8_t OpenBracket = 0xFD;
inline constexpr uint8_t CloseBracket = 0xFE;
inline constexpr uint8_t End = 0xFF;
}  // namespace Token

// The condition written where a script leaves one out: V0 = V0.
inline constexpr uint8_t kAlwaysTrueExpression[] = {0x00, 0x00, Token::Equal, 0x00, 0x00, Token::End};

// Encodes `text` and appends the stream (ending with 0xFF) to the compile buffer at
// gCompileCodeLength. Answers the 1-based position of the character at which encoding
// stopped: the first "@", "!" or ")", or the length + 1 at the end of the text.
int CompileExpression(std::string_view text);

// The same encoding into a vector of its own (the compile buffer is left alone).
std::vector<uint8_t> EncodeExpression(std::string_view text, int* stopPosition = nullptr);

// Evaluation modes.
inline constexpr int kStatementMode = 0;
inline constexpr int kConditionMode = 1;

// Evaluates the stream at gOperandCursor in the slot's code and leaves the cursor behind its
// end token. Condition mode answers the truth (1 or 0); statement mode assigns and answers 0.
int EvaluateExpression(int mode, int slot);

// Comparison 1 (and 7) equal, 2 not equal, 3 greater, 4 greater or equal, 5 less, 6 less or
// equal; 0 reports "式がおかしい" and answers 0.
int CompareValues(int32_t left, int32_t right, int comparison);

// Compiles a condition text into the condition slot and evaluates it; gOperandCursor is left
// as it was.
bool EvaluateConditionText(std::string_view text);

}  // namespace koru::script
