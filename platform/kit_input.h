// Keyboard and mouse as the kit reports them.
#pragma once

#include <cstdint>

namespace koru::platform {

// Fills 256 bytes, non-zero for each key held (the kit's key numbering).
int KitGetAllKeys(uint8_t keys[256]);
int KitIsKeyDown(int key);
int KitGetMousePosition(int* x, int* y);
// Moves the pointer to (x, y) in back-buffer pixels (a game-screen position plus
// the draw origin).
int KitSetMousePosition(int x, int y);
int KitGetMouseButtons();
// Wheel notches since the last call; `clear` 1 forgets them once read.
int KitGetWheelTurns(int clear);
int KitIsWindowActive();
// Waits until a key or mouse button goes down (one already held does not
// count), the window is closed or a termination signal comes; -1 for the last
// two, else 0. Without a display it answers 0 at once.
int KitWaitForKey();

}  // namespace koru::platform
