// The interpreter's opcode table: for every opcode the layout of its operands and the
// command that executes it, and the bounded operand reader the commands use.
//
// A record is checked against its opcode's layout before it runs, so a command reads only
// operands that lie inside its record. A command without a handler of its own consumes its
// operands exactly and does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

// The record being executed and how its command leaves the slot.
struct StepRecord {
  int slot = 0;     // the slot being stepped
  int start = 0;    // offset of the record's first byte
  int end = 0;      // offset of the record after it
  uint8_t opcode = 0;
  // Where the slot continues: -1 behind the operands read (gOperandCursor), else an offset.
  int jump = -1;
  // The command has placed the slot itself (a script was started or a caller restored).
  bool keepPosition = false;
};

// A command: reads its operands through the reader below and answers 1 to end this frame's
// stepping, 0 to let the dispatcher go on.
using OpcodeHandler = int (*)(StepRecord& record);

// Operand bytes of a record whose layout depends on its contents: the operand count the
// layout gives for `operands` (at most `available` bytes), or -1 when it does not fit.
using OperandMeasure = int (*)(const uint8_t* operands, int available);

inline constexpr int kVariableOperands = -1;  // measured by the entry's function
inline constexpr int kAnyOperands = -2;       // the rest of the record, whatever it holds

struct OpcodeEntry {
  OpcodeHandler handler = nullptr;  // null: an opcode that is never produced
  int operandBytes = 0;             // fixed count, kVariableOperands or kAnyOperands
  OperandMeasure measure = nullptr;
};

// The entry of an opcode (every byte value has one).
const OpcodeEntry& OpcodeTableEntry(uint8_t opcode);

// True when `operandBytes` bytes at `operands` are exactly what the opcode's layout gives.
bool OperandsFitLayout(uint8_t opcode, const uint8_t* operands, int operandBytes);

// The no-op of a command without a handler yet: passes over its operands.
int SkipOperands(StepRecord& record);

// Operand reads at gOperandCursor in the code of the record's slot. Nothing is read past
// the record: a read beyond it answers 0 and leaves the cursor at the record's end.
uint8_t ReadOperandU8(const StepRecord& record);
uint16_t ReadOperandU16(const StepRecord& record);
int16_t ReadOperandI16(const StepRecord& record);
int32_t ReadOperandI32(const StepRecord& record);
// A u16 string reference: the text, empty for 0xFFFF or an index beyond the string table.
const std::string& ReadOperandString(const StepRecord& record);
// An i16 string reference where a negative value means the empty text.
const std::string& ReadOperandOptionalString(const StepRecord& record);

// The token-aware length of an expression stream (its end token included), or -1 when no
// end token lies within `available` bytes.
int MeasureExpression(const uint8_t* stream, int available);

}  // namespace koru::core
