// The per-frame input poll: the window menu bar, the window size, the mouse
// and the keyboard, each change routed to the one screen that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "state/input_state.h"

namespace koru::core {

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
