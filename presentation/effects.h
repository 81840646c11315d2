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

// 0 none; non-zero while an effect object holds the script; 2 waits for a click.
inline int32_t gEffectWaitMode = 0;

// On a click while an effect waits for one: steps the effects until none waits.
void RunEffectsUntilIdle();

}  // namespace koru::presentation
