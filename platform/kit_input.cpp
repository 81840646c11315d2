/*
 * Answers key, mouse and window queries from the backend's current input snapshot. It waits for a
 * new press by pumping messages and comparing snapshots. Wheel notches taken from the backend
 * build up in a count that a caller clears.
 */
#include "platform/kit_input.h"

#include <cstring>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_window.h"

namespace koru::platform {

int KitGetAllKeys(uint8_t keys[256]) {
  std::memcpy(keys, CurrentBackend().Input().keys, 256);
  return 0;
}

int KitIsKeyDown(int key) {
  // Keys outside 0..255 read as not held instead of indexing past the 256 entries.
  if (key < 0 || key > 255) return 0;
  return CurrentBackend().Input().keys[key] ? 1 : 0;
}

int KitGetMousePosition(int* x, int* y) {
  const InputSnapshot& in = CurrentBackend().Input();
  if (x) *x = in.mouseX;
  if (y) *y = in.mouseY;
  return 0;
}

int KitSetMousePosition(int x, int y) {
  CurrentBackend().WarpMouse(x, y);
  return 0;
}

int KitGetMouseButtons() { return CurrentBackend().Input().buttons; }

namespace {
int gWheelTurns = 0;  // taken from the backend, not yet cleared by a reader
KORU_FRESH_STATE(KitInput, gWheelTurns);
}  // namespace

int KitGetWheelTurns(int clear) {
  // Notches are added before reading, so a read with clear 0 keeps them: 2 notches then 3 more
  // read as 2, then 5.
  gWheelTurns += CurrentBackend().TakeWheel();
  const int turns = gWheelTurns;
  if (clear) gWheelTurns = 0;
  return turns;
}

int KitIsWindowActive() { return CurrentBackend().Input().active ? 1 : 0; }

int KitWaitForKey() {
  Backend& backend = CurrentBackend();
  if (backend.IsHeadless()) return 0;
  InputSnapshot before = backend.Input();
  for (;;) {
    // A termination signal ends the wait as the window's close does.
    if (KitPumpMessages() == -1) return -1;
    const InputSnapshot& now = backend.Input();
    // Only a change from up to down counts, because `before` masks off held buttons and moves on
    // each pass. A release followed by a press is therefore caught.
    if ((now.buttons & ~before.buttons) != 0) return 0;
    for (int k = 0; k < 256; ++k) {
      if (now.keys[k] && !before.keys[k]) return 0;
    }
    before = now;
    backend.Sleep(10);
  }
}

}  // namespace koru::platform
