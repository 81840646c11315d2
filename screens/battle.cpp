#include "screens/battle.h"

namespace koru::screens {

void StepBattleMode() {}
void HandleBattleWheel() {}
void EndBattle() {}

void UpdateAndDrawBattle() {}

void HandleBattleClick(int) {}
void HandleBattleRelease() {}
void TrackBattleHover() {}

void RebuildBattleGraphs() {}

}  // namespace koru::screens
