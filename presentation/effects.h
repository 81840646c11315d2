// Scripted effect objects.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline constexpr int kEffectSlots = 5;
// Per slot: the definition running, and the last one started without "CONT"
// (run again first when a saved game is loaded).
inline std::string gEffectNames[kEffectSlots];
inline std::string gEffectBaseNames[kEffectSlots];
// 0 none, 1 the script waits until the effects are done, 2 until a click: non-zero holds the script.
inline int32_t gEffectWaitMode = 0;

// True while an effect object holds the script (the effect wait mode is set).
bool EffectObjectWaits();
// Every effect slot back to its empty state; no chain is started.
void ResetAllEffectSlots();
void StepEffects();

// Starts the effect definition `name` in `slot` (the empty name removes it).
void StartEffect(const std::string& name, int slot, int flags);

// Stops effect slot `slot`, or all of them for -1.
void StopEffect(int slot);

// Draws the effect slots of `layer`: 0 behind, 1 in front of the characters.
void DrawEffectLayer(int layer);

// On a click while an effect waits for one: steps the effects until none waits.
void RunEffectsUntilIdle();

// Graphs of every loaded picture of effect slot `slot`, or of every running
// slot for -1 (also after the graphs were lost).
void BuildEffectGraphs(int slot);

}  // namespace koru::presentation
