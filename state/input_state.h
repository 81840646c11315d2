// What the input poll read this frame (InputState) and the kit key numbers the
// engine acts on. Written once per frame by the poll (core/input.h), read by
// every screen.
#pragma once

#include <cstdint>

#include "platform/fresh_state.h"

namespace koru::state {

// Kit key numbers the poll acts on.
inline constexpr int kKeyEsc = 1;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyW = 17;
inline constexpr int kKeyR = 19;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyPadEnter = 156;
inline constexpr int kKeyLeftCtrl = 29;
inline constexpr int kKeyRightCtrl = 157;
inline constexpr int kKeyA = 30;
inline constexpr int kKeyS = 31;
inline constexpr int kKeyL = 38;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyPageUp = 201;
inline constexpr int kKeyDown = 208;
inline constexpr int kKeyPageDown = 209;

// InputState, written once per frame by PollInput.
inline int32_t gMouseX = 0;  // game-screen coordinates (client position less the draw origin)
inline int32_t gMouseY = 0;
inline int32_t gRawMouseX = 0;  // client position
inline int32_t gRawMouseY = 0;
// Button bits as the handlers have been told of them (bit 0 left, bit 1 right).
inline int32_t gMouseButtons = 0;
// Wheel notches of this frame, positive away from the user; keys set 2 or -2.
inline int32_t gWheelSteps = 0;
inline int32_t gCtrlHeld = 0;
// Key states as the handlers have been told of them: [gKeyStateIndex] this
// frame, the other the frame before (1 down, 0 up).
inline uint8_t gKeyStates[2][256] = {};
inline int32_t gKeyStateIndex = 0;
// The item "標準サイズ" is on the menu bar.
inline int32_t gStandardSizeItemAdded = 0;

KORU_FRESH_STATE(InputState, gMouseX, gMouseY, gRawMouseX, gRawMouseY, gMouseButtons, gWheelSteps, gCtrlHeld,
    gKeyStates, gKeyStateIndex, gStandardSizeItemAdded);

}  // namespace koru::state
