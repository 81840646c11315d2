// The screen shake that the compositor applies to the scene's layers.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::presentation {

// Screen shake offsets of this frame: [0], [1] background only (x, y); [2], [3]
// applied to the background, overlay, objects and sprites.
inline int32_t gShakeOffsets[4] = {};

// The screen shake: mode 0 off, 1 horizontal, 2 vertical, 3 both at random,
// 4 the background alone at random without decay; `remaining` falls by one
// every third frame and the offset decays with remaining / divisor.
struct Shake {
  int32_t mode = 0;
  int32_t amplitude = 0;
  int32_t remaining = 0;
  int32_t frameCounter = 0;
  int32_t divisor = 0;
};
inline Shake gShake;

// One step of the shake, first step of the scene drawing: this frame's offsets,
// the decay and the end of the shake (which ends a blocking effect).
void UpdateScreenShake();

KORU_FRESH_STATE(ScreenShake, gShakeOffsets, gShake);

}  // namespace koru::presentation
