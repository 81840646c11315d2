#include "script/slots.h"

#include <string>

#include "platform/sjis.h"
#include "script/logs.h"
#include "script/script_loading.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::script {

namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

namespace {

// "ネストエラーでリターンできない", "→"
constexpr const char kMsgCannotReturn[] =
    "\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x82\xc5\x83\x8a\x83\x5e\x81\x5b\x83\x93"
    "\x82\xc5\x82\xab\x82\xc8\x82\xa2";
// "ネストエラーでコールできない"
constexpr const char kMsgCannotCall[] =
    "\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x82\xc5\x83\x52\x81\x5b\x83\x8b"
    "\x82\xc5\x82\xab\x82\xc8\x82\xa2";
constexpr const char kCallArrow[] = "\x81\xa8";

bool ValidSlot(int slot) { return slot >= 0 && slot < kScriptSlotCount; }

void StopScenario() { state::gGameMode = state::kModeStopped; }

}  // namespace

void ReportMissingScript(std::string_view name) {
  state::ReportScriptError(state::kErrorPlay, std::string(kMsgScript) + "(" + std::string(name) + ")" + kMsgMissing);
}

void ReportMissingLabel(std::string_view label) {
  state::ReportScriptError(state::kErrorPlay, std::string(kMsgLabel) + std::string(label));
}

void ResetScriptSlots() {
  for (int s = 0; s < kScriptSlotCount; ++s) {
    gSlotCodeLength[s] = 0;
    gSlotStrings[s].Clear();
    gSlotLabelNames[s].Clear();
    gSlotSourceLines[s].Clear();
    gSlotPosition[s] = 0;
    gSlotScriptName[s].clear();
    gSlotLine[s] = 0;
    for (int32_t& o : gSlotLabelOffsets[s]) o = 0;
  }
  gOperandCursor = 0;
  gScriptReadBase = 0;
  gCallDepth = 0;
  for (std::string& n : gCallStackNames) n.clear();
  for (int32_t& p : gCallReturnPositions) p = 0;
  for (int32_t& d : gCallBlockDepths) d = 0;
  gCallsDropped = false;
  gBlockDepth = 0;
  gSubScriptName.clear();
}

namespace {

enum LoadResult { kLoaded = 0, kMissing = 1, kNoLabel = 2 };

// How a missing script is told: by its name alone (a script the engine loads), or as
// one a command names.
enum class MissingText { kLoaded, kNamed };

// Reads the script, checks for `label` when one is given, and only then fills the slot:
// the position becomes the label's offset (0 without one), slot 0 logs its call chain, and
// the slot takes the upper-cased name.
LoadResult LoadIntoSlot(std::string_view name, int slot, std::string_view label, MissingText told) {
  if (!ValidSlot(slot)) return kMissing;
  const std::string upper = platform::SjisToUpper(name);
  int32_t position = 0;
  switch (LoadCompiledScript(upper, slot, label, &position)) {
    case 0:
      break;
    case 2:
      ReportMissingLabel(label);
      return kNoLabel;
    default:
      if (told == MissingText::kNamed) {
        ReportMissingScript(name);
      } else {
        state::ReportScriptError(state::kErrorPlay, std::string(kMsgScript) + std::string(name) + kMsgMissing);
      }
      return kMissing;
  }
  gSlotPosition[slot] = position;
  if (slot == ScriptSlotId::MainSlot) {
    ++gMainScriptLoads;
    std::string chain;
    for (int level = 0; level < gCallDepth && level < kMaxCallDepth; ++level) {
      chain += gCallStackNames[level];
      chain += kCallArrow;
    }
    chain += name;
    AddLogLine(kLogKindSequence, chain);
  }
  gSlotScriptName[slot] = upper;
  return kLoaded;
}

}  // namespace

int LoadScriptIntoSlot(std::string_view name, int slot) {
  return LoadIntoSlot(name, slot, {}, MissingText::kLoaded) == kLoaded ? 0 : 1;
}

int LoadNamedScriptIntoSlot(std::string_view name, int slot) {
  return LoadIntoSlot(name, slot, {}, MissingText::kNamed) == kLoaded ? 0 : 1;
}

int FindSlotLabel(int slot, std::string_view label) {
  if (!ValidSlot(slot)) return -1;
  const int index = gSlotLabelNames[slot].IndexOf(label);
  if (index < 0 || index >= kMaxLabels) return -1;
  return gSlotLabelOffsets[slot][index];
}

std::string ScriptErrorPlace() {
  const int slot = state::gVarBankS[SysSlot::Call2Active] == 1 ? ScriptSlotId::SubSlot : ScriptSlotId::MainSlot;
  if (gSlotScriptName[slot].empty()) return {};
  return gSlotScriptName[slot] + " line " + std::to_string(gSlotLine[slot] + 1);
}

int StartScript(std::string_view text, int push) {
  const std::string upper = platform::SjisToUpper(text);
  state::gVarBankS[SysSlot::Negative] = 0;
  state::gVarBankS[SysSlot::ColourTone] = 0;
  state::gVarBankS[SysSlot::ForcedAuto] = 0;

  const std::size_t colon = upper.find(':');
  const std::string name = upper.substr(0, colon);
  const std::string label = colon == std::string::npos ? std::string() : upper.substr(colon + 1);

  if (push == 1) {
    // The table has ten levels; a call beyond them is refused rather than written past it.
    if (gCallDepth < 0 || gCallDepth >= kMaxCallDepth) {
      state::ReportScriptError(state::kErrorPlay, std::string(kMsgCannotCall) + name);
      return 1;
    }
    gCallStackNames[gCallDepth] = gSlotScriptName[ScriptSlotId::MainSlot];
    gCallReturnPositions[gCallDepth] = gSlotPosition[ScriptSlotId::MainSlot];
    ++gCallDepth;
    gCallBlockDepths[gCallDepth] = gBlockDepth;
    state::gVarBankS[SysSlot::CallDepth] = gCallDepth;
  } else {
    gBlockDepth = 0;
    gCallDepth = 0;
  }

  // A label the script does not have refuses the start like a missing script: slot 0 keeps
  // the running script.
  const LoadResult loaded = LoadIntoSlot(name, ScriptSlotId::MainSlot, label, MissingText::kNamed);
  if (loaded != kLoaded) {
    if (push == 1) {
      --gCallDepth;
      state::gVarBankS[SysSlot::CallDepth] = gCallDepth;
    }
    return 1;
  }
  if (push == 0) gCallsDropped = false;
  state::gScriptWait = state::kWaitNone;
  return 0;
}

int JumpToLabel(std::string_view label) {
  const int offset = FindSlotLabel(ScriptSlotId::MainSlot, label);
  if (offset < 0) {
    ReportMissingLabel(label);
    return 1;
  }
  gSlotPosition[ScriptSlotId::MainSlot] = offset;
  return 0;
}

void SeekMainScriptToLine(int line) {
  constexpr int slot = ScriptSlotId::MainSlot;
  const int length = std::min<int>(std::max<int>(gSlotCodeLength[slot], 0), kMaxCodeLength);
  gSlotPosition[slot] = FindRecordForLine(std::span<const uint8_t>(gSlotCode[slot], static_cast<std::size_t>(length)), line);
}

int ReturnFromCall() {
  if (gCallDepth <= 0 || gCallDepth > kMaxCallDepth) {
    // The main script's end is where the game stops, and no mistake.
    if (gCallDepth != 0 || gCallsDropped) state::ReportScriptError(state::kErrorPlay, kMsgCannotReturn);
    StopScenario();
    return 1;
  }
  gBlockDepth = gCallBlockDepths[gCallDepth];
  --gCallDepth;
  state::gVarBankS[SysSlot::CallDepth] = gCallDepth;
  if (LoadScriptIntoSlot(gCallStackNames[gCallDepth], ScriptSlotId::MainSlot) != 0) {
    // The slot still holds the callee; running it at the caller's position would run
    // nonsense, so the scenario stops.
    StopScenario();
    return 1;
  }
  gSlotPosition[ScriptSlotId::MainSlot] = gCallReturnPositions[gCallDepth];
  return 0;
}

}  // namespace koru::script
