// The compiler's code buffer, shared by the line compiler, the make step and the condition
// texts compiled during play. Appends never write past its 60000 bytes: what does not fit
// is dropped and gCompileCodeOverflow is set, so the compiler can report the script.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/fresh_state.h"
#include "script/container.h"

namespace koru::script {

inline std::vector<uint8_t> gCompileCode;  // kMaxCodeLength bytes once allocated
inline int32_t gCompileCodeLength = 0;
inline bool gCompileCodeOverflow = false;

// Allocates the buffer on first use, empties it and clears the overflow flag.
void ResetCompileCode();
void EmitCompileByte(uint8_t value);
void EmitCompileU16(uint16_t value);  // little-endian
void EmitCompileU32(uint32_t value);  // little-endian

KORU_FRESH_STATE(CompileBuffer, gCompileCode, gCompileCodeLength, gCompileCodeOverflow);

}  // namespace koru::script
