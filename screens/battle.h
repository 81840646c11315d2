// The battle mini-game.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepBattleMode();
// The wheel in the battle mode: nothing in this game.
void HandleBattleWheel();
void EndBattle();

}  // namespace koru::screens
