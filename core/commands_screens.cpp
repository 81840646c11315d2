#include "core/commands_screens.h"

#include <string>

#include "screens/battle.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "sound/channels.h"

namespace koru::core::commands {

int Battle(StepRecord& r) {
  const std::string opponent = ReadOperandOptionalString(r);
  if (screens::gSystemMenuMode == screens::kMenuPopup) screens::CloseSystemMenu();
  screens::StartBattle(opponent);
  return 1;
}

int RollMode(StepRecord& r) {
  sound::StopVoice();
  if (ReadOperandU8(r) == 0) {
    SkipOperands(r);
    screens::EndStaffRoll();
    return 0;
  }
  const int centreX = ReadOperandI16(r);
  const int intervalMs = ReadOperandI16(r);
  const int lineHeight = ReadOperandU8(r);
  screens::StartStaffRoll(centreX, intervalMs, lineHeight);
  return 0;
}

int SelectionTree(StepRecord& r) {
  const std::string text = ReadOperandOptionalString(r);
  // The tree remembers the main script's position as its way back; behind this
  // record, or closing the tree (or a CONTINUE) would open it again at once.
  if (r.slot == script::ScriptSlotId::MainSlot) {
    script::gSlotPosition[r.slot] = r.end;
    r.keepPosition = true;
  }
  screens::OpenSelectionTree(text);
  return 1;
}

}  // namespace koru::core::commands
