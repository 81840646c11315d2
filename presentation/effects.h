// Scripted effect objects.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

void StepEffects();

// Stops effect slot `slot`, or all of them for -1.
void StopEffect(int slot);

// Draws the effect slots of `layer`: 0 behind, 1 in front of the characters.
void DrawEffectLayer(int layer);

}  // namespace koru::presentation
