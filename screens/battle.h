// The battle mini-game.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepBattleMode();
void EndBattle();

}  // namespace koru::screens
