// The battle mini-game.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepBattleMode();
// The wheel in the battle mode: nothing in this game.
void HandleBattleWheel();
void EndBattle();

// Runs and draws the duel, once per frame in the battle mode.
void UpdateAndDrawBattle();

void HandleBattleClick(int buttons);
void HandleBattleRelease();
void TrackBattleHover();
// A graph of every battle picture, made again (after the graphs were lost).
void RebuildBattleGraphs();

}  // namespace koru::screens
