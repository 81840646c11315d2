// The run-time library's random generator, which scripts and masks rely on
// reproducing: state = state * 22695477 + 1, result (state >> 16) & 0x7FFF.
#pragma once

#include <cstdint>

namespace koru::platform {

// Sets the state and draws one value at once, as the engine's seeding does.
void SeedRandom(uint32_t seed);
// Next value, 0 to 32767.
int NextRandom();
uint32_t RandomState();
void SetRandomState(uint32_t state);

}  // namespace koru::platform
