// Scripted effect objects.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void StepEffects();

// Stops effect slot `slot`, or all of them for -1.
void StopEffect(int slot);

}  // namespace koru::presentation
