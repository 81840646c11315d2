#include "screens/battle.h"

namespace koru::screens {

void StepBattleMode() {}
void HandleBattleWheel() {}
void EndBattle() {}

void UpdateAndDrawBattle() {}

}  // namespace koru::screens
