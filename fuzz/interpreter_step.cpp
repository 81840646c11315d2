// Feeds arbitrary bytes to the interpreter as the code of the main script and steps it a
// few thousand times: unknown opcodes, damaged records, wild jumps and choice tables must
// be skipped or refused without a read or a write outside the tables.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/interpreter.h"
#include "script/container.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr int slot = script::ScriptSlotId::MainSlot;
  script::ResetScriptSlots();
  script::ResetInterpreterState();
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);

  const std::size_t length = std::min<std::size_t>(size, script::kMaxCodeLength - 1);
  if (length > 0) std::memcpy(script::gSlotCode[slot], data, length);
  script::gSlotCode[slot][length] = 0;
  script::gSlotCodeLength[slot] = static_cast<int32_t>(length + 1);
  script::gSlotStrings[slot].items = {"A", "_START:L", "CANCEL", "L", "NOSUCH"};
  script::gSlotLabelNames[slot].items = {"L", "M"};
  script::gSlotLabelOffsets[slot][0] = static_cast<int32_t>(length / 2);
  script::gSlotLabelOffsets[slot][1] = static_cast<int32_t>(length + 7);
  script::gSlotScriptName[slot] = "_START";
  script::gScriptReadBase = static_cast<int32_t>(size % 3) - 1;

  state::gGameMode = state::kModeScene;
  for (int step = 0; step < 4000; ++step) {
    // Waits and effects would hold the script; a fuzzed script keeps running instead.
    state::gScriptWait = state::kWaitNone;
    state::gBlockingEffect = state::kEffectNone;
    state::gVarBankS[state::SysSlot::EffectWaitMode] = 0;
    core::StepScript(slot);
  }
  state::gForcedSteps = state::gYieldRequest = state::gSleepMilliseconds = 0;
  state::gSkipActive = 0;
  return 0;
}
