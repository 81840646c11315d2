#include "presentation/effects.h"

namespace koru::presentation {

void StepEffects() {}

void StopEffect(int) {}

}  // namespace koru::presentation
