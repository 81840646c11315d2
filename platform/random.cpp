/*
 * Keeps one shared 32-bit state for the generator; saving and restoring it replays a sequence
 * exactly.
 */
#include "platform/random.h"

#include "platform/fresh_state.h"

namespace koru::platform {
namespace {
uint32_t gState = 1;
KORU_FRESH_STATE(RandomLocals, gState);
}

void SeedRandom(uint32_t seed) {
  gState = seed;
  NextRandom();
}

int NextRandom() {
  gState = gState * 22695477u + 1u;
  return static_cast<int>((gState >> 16) & 0x7FFF);
}

uint32_t RandomState() { return gState; }
void SetRandomState(uint32_t state) { gState = state; }

}  // namespace koru::platform
