/*
 * Zeroes both skip flags, the skip-active system slot, the auto level and the auto wait count
 * together.
 */
#include "screens/replay_start.h"

#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {

void StopSkipAndAutoForReplay() {
  state::gSkipActive = 0;
  state::gSkipRequested = 0;
  state::gVarBankS[state::SysSlot::SkipActive] = 0;
  state::gAutoLevel = 0;
  state::gAutoWaitFrames = 0;
}

}  // namespace koru::screens
