#include "script/read_marks.h"

#include "script/slots.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::script {

namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

int32_t MarkLineRead(int slot, bool* readStateChanged) {
  if (readStateChanged != nullptr) *readStateChanged = false;
  const int32_t unreadColour = state::gVarBankS[SysSlot::TextColours];
  const int32_t readColour = state::gVarBankG[SettingSlot::ReadTextColour] != 0 ? state::gVarBankS[SysSlot::TextColours + 1] : unreadColour;
  int32_t& lineRead = state::gVarBankS[SysSlot::LineAlreadyRead];

  // Only slot 0 owns the base: a CALL2 sub-script in slot 1 would otherwise mark (and later
  // take for read) lines of the main script. A negative base, or a line beyond the array,
  // is never recorded.
  const bool subScript = slot != ScriptSlotId::MainSlot;
  int64_t index = -1;
  if (slot == ScriptSlotId::MainSlot && gScriptReadBase >= 0) {
    index = static_cast<int64_t>(gScriptReadBase) + gSlotLine[slot];
    if (index >= state::kReadLineFlagBits) index = -1;
  }
  const int bit = static_cast<int>(index);

  if (state::gCtrlSkipActive != 0) {
    // Skipping with Ctrl marks lines but leaves skip and the quick buttons alone.
    lineRead = 0;
    if (index < 0) return unreadColour;
    if (state::TestReadLineFlag(bit) != 0) return readColour;
    state::SetReadLineFlag(bit);
    return unreadColour;
  }
  if (index < 0 && !subScript) {
    lineRead = 1;
    return unreadColour;
  }

  int32_t colour = unreadColour;
  const int32_t skipMode = state::gVarBankG[SettingSlot::SkipMode];
  // A sub-script's lines are never marked, so they can never have been read:
  // skip that passes read text only stops at them as at any unread line.
  if (!subScript && state::TestReadLineFlag(bit) != 0) {
    colour = readColour;
    lineRead = 1;
    if (skipMode == 1) {
      state::gSkipActive = state::gSkipRequested;
      state::gVarBankS[SysSlot::SkipActive] = state::gSkipRequested;
    }
  } else {
    lineRead = 0;
    if (skipMode < 2) {
      state::gSkipActive = 0;
      state::gVarBankS[SysSlot::SkipActive] = 0;
    }
  }
  if (lineRead != gLastLineReadState) {
    if (readStateChanged != nullptr) *readStateChanged = true;
    gLastLineReadState = lineRead;
  }
  if (!subScript) state::SetReadLineFlag(bit);
  return colour;
}

}  // namespace koru::script
