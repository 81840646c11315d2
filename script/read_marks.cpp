#include "script/read_marks.h"

#include "core/dispatcher.h"
#include "core/game_state.h"
#include "script/slots.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::script {

int32_t MarkLineRead(int slot) {
  const int32_t unreadColour = gVarBankS[SysSlot::TextColours];
  const int32_t readColour = gVarBankG[SettingSlot::ReadTextColour] != 0 ? gVarBankS[SysSlot::TextColours + 1] : unreadColour;
  int32_t& lineRead = gVarBankS[SysSlot::LineAlreadyRead];

  // Only slot 0 owns the base: a CALL2 sub-script in slot 1 would otherwise mark (and later
  // take for read) lines of the main script. A negative base, or a line beyond the array,
  // is never recorded.
  int64_t index = -1;
  if (slot == ScriptSlotId::MainSlot && gScriptReadBase >= 0) {
    index = static_cast<int64_t>(gScriptReadBase) + gSlotLine[slot];
    if (index >= kReadLineFlagBits) index = -1;
  }
  const int bit = static_cast<int>(index);

  if (core::gCtrlSkipActive != 0) {
    // Skipping with Ctrl marks lines but leaves skip and the quick buttons alone.
    lineRead = 0;
    if (index < 0) return unreadColour;
    if (TestReadLineFlag(bit) != 0) return readColour;
    SetReadLineFlag(bit);
    return unreadColour;
  }
  if (index < 0) {
    lineRead = 1;
    return unreadColour;
  }

  int32_t colour = unreadColour;
  const int32_t skipMode = gVarBankG[SettingSlot::SkipMode];
  if (TestReadLineFlag(bit) != 0) {
    colour = readColour;
    lineRead = 1;
    if (skipMode == 1) {
      core::gSkipActive = core::gSkipRequested;
      gVarBankS[SysSlot::SkipActive] = core::gSkipRequested;
    }
  } else {
    lineRead = 0;
    if (skipMode < 2) {
      core::gSkipActive = 0;
      gVarBankS[SysSlot::SkipActive] = 0;
    }
  }
  if (lineRead != gLastLineReadState) {
    core::Ops().trackQuickButtonHover();
    gLastLineReadState = lineRead;
  }
  SetReadLineFlag(bit);
  return colour;
}

}  // namespace koru::script
