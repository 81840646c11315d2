// Where the game screen lies in the graphics mode now set: every layer adds the
// origin when drawing, the input poll subtracts it from the mouse.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::state {

// Offset of the game screen inside the graphics mode (letterbox).
inline int32_t gDrawOriginX = 0;
inline int32_t gDrawOriginY = 0;

// Size of the graphics mode now set (the game size in a window).
inline int32_t gDisplayWidth = 640;
inline int32_t gDisplayHeight = 480;
// Bit 0: bars at the sides, bit 1: bars at top and bottom.
inline int32_t gLetterboxBars = 0;

KORU_FRESH_STATE(Display, gDrawOriginX, gDrawOriginY, gDisplayWidth, gDisplayHeight, gLetterboxBars);

}  // namespace koru::state
