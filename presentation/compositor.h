// Draws the whole game screen once per frame.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Screen shake offsets of this frame: [0], [1] background only (x, y); [2], [3]
// applied to the background, overlay, objects and sprites.
inline int32_t gShakeOffsets[4] = {};

void ComposeFrame();

}  // namespace koru::presentation
