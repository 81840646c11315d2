/*
 * Entry points of the effect runtime; whether an effect holds the script comes only from the
 * shared wait mode.
 */
#include "presentation/effects.h"

namespace koru::presentation {

bool EffectObjectWaits() { return gEffectWaitMode != 0; }

void ResetAllEffectSlots() { StopEffect(-1); }

void StepEffects() {}

void StartEffect(const std::string&, int, int) {}

void StopEffect(int) {}

void DrawEffectLayer(int) {}

void RunEffectsUntilIdle() {}

void BuildEffectGraphs(int) {}

}  // namespace koru::presentation
