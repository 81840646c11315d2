/*
 * Appends bytes to the shared compile buffer, which both functions size to kMaxCodeLength on first
 * use; a byte that does not fit is dropped and sets gCompileCodeOverflow, which only
 * ResetCompileCode clears.
 */
#include "script/compile_buffer.h"

namespace koru::script {

void ResetCompileCode() {
  if (gCompileCode.size() != static_cast<std::size_t>(kMaxCodeLength)) gCompileCode.assign(kMaxCodeLength, 0);
  gCompileCodeLength = 0;
  gCompileCodeOverflow = false;
}

void EmitCompileByte(uint8_t value) {
  if (gCompileCode.size() != static_cast<std::size_t>(kMaxCodeLength)) gCompileCode.assign(kMaxCodeLength, 0);
  // A negative length also counts as overflow, so the write index never leaves the buffer.
  if (gCompileCodeLength < 0 || gCompileCodeLength >= kMaxCodeLength) {
    gCompileCodeOverflow = true;
    return;
  }
  gCompileCode[static_cast<std::size_t>(gCompileCodeLength++)] = value;
}

void EmitCompileU16(uint16_t value) {
  // Low byte first: at length 59999 only the low byte is stored before overflow.
  EmitCompileByte(static_cast<uint8_t>(value));
  EmitCompileByte(static_cast<uint8_t>(value >> 8));
}

void EmitCompileU32(uint32_t value) {
  EmitCompileU16(static_cast<uint16_t>(value));
  EmitCompileU16(static_cast<uint16_t>(value >> 16));
}

}  // namespace koru::script
