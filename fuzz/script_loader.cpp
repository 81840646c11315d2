// Feeds arbitrary bytes to the compiled-script loader as an archive entry. A damaged entry
// must be refused without touching the slot; an accepted one is installed, walked record by
// record, and its expressions are evaluated wherever a record says one starts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "script/container.h"
#include "script/expression.h"
#include "script/script_loading.h"
#include "script/slots.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr int slot = script::ScriptSlotId::MainSlot;
  script::gSlotCodeLength[slot] = 7;
  script::gSlotStrings[slot].items = {"before"};

  script::CompiledScript parsed;
  if (!script::ParseCompiledScriptEntry(std::span(data, size), false, parsed)) {
    if (script::gSlotCodeLength[slot] != 7 || script::gSlotStrings[slot].Count() != 1) __builtin_trap();
    return 0;
  }
  script::InstallCompiledScript(std::move(parsed), slot);
  const std::span<const uint8_t> code(script::gSlotCode[slot],
                                      static_cast<std::size_t>(script::gSlotCodeLength[slot]));
  script::RecordHead head;
  int records = 0;
  for (int at = 0; script::ReadRecordHead(code, at, head) && records < 4096; at = head.Next(), ++records) {
    const int op = head.opcode;
    if (op == script::LineOp::Calc || op == script::Op::If || op == script::Op::Loop) {
      script::gOperandCursor = head.offset + 4;
      script::EvaluateExpression(op == script::LineOp::Calc ? script::kStatementMode : script::kConditionMode, slot);
    }
  }
  script::SeekMainScriptToLine(static_cast<int>(size % 64));
  for (int i = 0; i < script::gSlotLabelNames[slot].Count(); ++i) {
    script::JumpToLabel(script::gSlotLabelNames[slot].At(i));
  }
  return 0;
}
