#include "screens/battle.h"

namespace koru::screens {

void StepBattleMode() {}
void EndBattle() {}

}  // namespace koru::screens
