// The battle mini-game.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepBattleMode();
// The wheel in the battle mode: nothing in this game.
void HandleBattleWheel();
void EndBattle();

void HandleBattleClick(int buttons);
void HandleBattleRelease();
void TrackBattleHover();

}  // namespace koru::screens
