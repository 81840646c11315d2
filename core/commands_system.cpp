#include "core/commands_system.h"

#include "presentation/hooks.h"
#include "state/game_state.h"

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

}  // namespace koru::core::commands
