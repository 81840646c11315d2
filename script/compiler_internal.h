// What the line compiler and the command compiler share: bounded writes into the
// compile buffer, the record head being filled, the string table helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koru::script::compiler_detail {

// Every write goes through these: past the room for records nothing is written
// and the record in progress is dropped when it is finished.
void EmitByte(uint8_t value);
void EmitU16(uint16_t value);
void EmitI32(int32_t value);
// Writes `value` at an earlier position (a reserved slot); positions outside
// the written code are ignored.
void PatchU16(int32_t position, uint16_t value);
void PatchByte(int32_t position, uint8_t value);

// Appends the expression stream of `text` (through the engine's expression encoder).
void EmitExpression(std::string_view text);
// The condition written where none is given: V0 = V0.
void EmitAlwaysTrue();

// Starts a record: source line, a length byte to fill, the opcode follows.
void BeginRecord(int32_t sourceLine);
// Fills the length byte of the record in progress. A record with no opcode
// becomes the no-op record, one too long for its length byte (or one that ran
// out of room) is replaced by a no-op with a report; true when it was kept.
bool FinishRecord();
// Offset of the first byte (the source line) of the record in progress.
int32_t RecordStart();
// Offset of the opcode of the record in progress.
int32_t RecordOpcodeStart();

// String table: the index of the text, added when no entry equals it ignoring
// case. `AddStringAsWritten` keeps the letter case; `AppendString` adds a new
// entry without looking.
uint16_t AddStringAsWritten(std::string_view text);
uint16_t AppendString(std::string_view text);
// L(x) of the command table: the text as written, an empty one gets its own entry.
void EmitStringAsWritten(std::string_view text);

void Report(std::string_view message);

// The configuration record's switches that steer the compiler.
int ClickWaitMode();
int SpeakerBracketMode();

// Removes every occurrence of the one-byte characters in `chars`.
std::string RemoveChars(std::string_view text, std::string_view chars);
// Cuts the text from the first ";;" on, then from the first "//" on, searching from `from`.
std::string CutComments(std::string_view text, std::size_t from = 0);
void CutCommentsInPlace(std::string& text, std::size_t from = 0);

}  // namespace koru::script::compiler_detail
