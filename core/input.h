// The per-frame input poll: the window menu bar, the window size, the mouse
// and the keyboard, each change routed to the one screen that owns it.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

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

// True when the frame's input was consumed (the dispatcher then skips its stepping).
//
// A handler that consumes an event ends the poll, but the key and button
// changes of that frame not yet reported are kept back and reported in the next
// frame: a lost Ctrl release would leave skip on, a lost button release a
// slider dragging.
bool PollInput();

// The handlers, each true when it consumed the event.
bool HandleButtonDown(int pressed);
bool HandleButtonUp(int released);
void HandleMouseMove();
bool HandleWheel();
bool HandleKeyDown(int code);
bool HandleKeyUp(int code);

// The handlers the poll calls. They are the ones above by default; tests put
// recorders in their place.
struct InputHandlers {
  bool (*buttonDown)(int pressed);
  bool (*buttonUp)(int released);
  void (*mouseMove)();
  bool (*wheel)();
  bool (*keyDown)(int code);
  bool (*keyUp)(int code);
};
InputHandlers& Handlers();
InputHandlers DefaultInputHandlers();

// Forgets every reported state and puts the engine's handlers back (tests
// start from a clean poll).
void ResetInputState();

}  // namespace koru::core
