// Window events turned into the held state the kit reports once a frame. Held
// state alone loses a press and release that both arrive between two frames (a
// quick click, a touchpad tap, a key tapped): the latch reports such a press
// as held for the frame it arrived in and lets it go in the next.
#pragma once

#include <bitset>

namespace koru::platform {

struct InputSnapshot;

class InputLatch {
 public:
  // The start of a frame's events: releases held back from the last frame take effect.
  void BeginFrame(InputSnapshot& input);
  void KeyDown(InputSnapshot& input, int key);
  void KeyUp(InputSnapshot& input, int key);
  void ButtonsDown(InputSnapshot& input, int bits);
  void ButtonsUp(InputSnapshot& input, int bits);
  // Everything let go at once (the window lost the focus).
  void ReleaseAll(InputSnapshot& input);

 private:
  std::bitset<256> keysPressed_;
  std::bitset<256> keysReleaseNext_;
  int buttonsPressed_ = 0;
  int buttonsReleaseNext_ = 0;
};

}  // namespace koru::platform
