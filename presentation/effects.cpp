#include "presentation/effects.h"

namespace koru::presentation {

void StepEffects() {}

void StopEffect(int) {}

void DrawEffectLayer(int) {}

void RunEffectsUntilIdle() {}

}  // namespace koru::presentation
