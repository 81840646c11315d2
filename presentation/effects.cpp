#include "presentation/effects.h"

namespace koru::presentation {

void StepEffects() {}

void StartEffect(const std::string&, int, int) {}

void StopEffect(int) {}

void DrawEffectLayer(int) {}

void RunEffectsUntilIdle() {}

}  // namespace koru::presentation
