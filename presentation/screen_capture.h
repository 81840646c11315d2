// A copy of the game screen as the last frame drew it (save thumbnails, the
// rewind backlog).
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::presentation {

// The soft image of the last screen capture (-1 none).
inline int32_t gScreenCapture = -1;

// Replaces gScreenCapture by a copy of the game-screen rectangle of the back
// buffer; answers the kit copy's result.
int CaptureScreenToSoftImage();

KORU_FRESH_STATE(ScreenCapture, gScreenCapture);

}  // namespace koru::presentation
