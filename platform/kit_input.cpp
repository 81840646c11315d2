#include "platform/kit_input.h"

#include <cstring>

#include "platform/backend.h"

namespace koru::platform {

int KitGetAllKeys(uint8_t keys[256]) {
  std::memcpy(keys, CurrentBackend().Input().keys, 256);
  return 0;
}

int KitIsKeyDown(int key) {
  if (key < 0 || key > 255) return 0;
  return CurrentBackend().Input().keys[key] ? 1 : 0;
}

int KitGetMousePosition(int* x, int* y) {
  const InputSnapshot& in = CurrentBackend().Input();
  if (x) *x = in.mouseX;
  if (y) *y = in.mouseY;
  return 0;
}

int KitGetMouseButtons() { return CurrentBackend().Input().buttons; }

int KitGetWheelTurns(int clear) {
  static int pending = 0;
  pending += CurrentBackend().TakeWheel();
  const int turns = pending;
  if (clear) pending = 0;
  return turns;
}

int KitIsWindowActive() { return CurrentBackend().Input().active ? 1 : 0; }

}  // namespace koru::platform
