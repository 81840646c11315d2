#include "core/commands_system.h"

#include "presentation/hooks.h"
#include "screens/dialogs.h"
#include "screens/system_menu.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core::commands {

int Dictionary(StepRecord& r) {
  presentation::RunDictCommand(ReadOperandU16(r));
  return 0;
}

int Special(StepRecord& r) {
  presentation::RunSpecialCommand(ReadOperandU8(r));
  state::gYieldRequest = 1;
  return 0;
}

int SaveControl(StepRecord& r) {
  screens::gWindowMenuEnabled = 1;
  state::gVarBankS[state::SysSlot::MenuLock] = ReadOperandU8(r);
  screens::UpdateWindowMenuState(0);
  return 0;
}

int SetName(StepRecord& r) {
  const std::string& prompt = ReadOperandOptionalString(r);
  screens::gNameEntryIndex = ReadOperandU8(r);
  screens::OpenConfirmPanel(prompt.empty() ? state::gConfirmChangeNameText : prompt, screens::kConfirmNameEntry);
  return 1;
}

}  // namespace koru::core::commands
