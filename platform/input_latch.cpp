/*
 * Applies window key and button events to an InputSnapshot, holding back the release of anything
 * pressed since the last BeginFrame until the next one, so BeginFrame must run before each frame's
 * events.
 */
#include "platform/input_latch.h"

#include <algorithm>
#include <iterator>

#include "platform/backend.h"

namespace koru::platform {

void InputLatch::BeginFrame(InputSnapshot& input) {
  for (int k = 0; k < 256; ++k) {
    // A key tapped during the last frame drops only now, after that frame reported it held.
    if (keysReleaseNext_[static_cast<std::size_t>(k)]) input.keys[k] = 0;
  }
  input.buttons &= ~buttonsReleaseNext_;
  keysPressed_.reset();
  keysReleaseNext_.reset();
  buttonsPressed_ = 0;
  buttonsReleaseNext_ = 0;
}

void InputLatch::KeyDown(InputSnapshot& input, int key) {
  // Key codes wrap to 0–255, so 0x141 lands in slot 0x41.
  const auto k = static_cast<std::size_t>(key & 0xFF);
  input.keys[k] = 0x80;
  keysPressed_.set(k);
  keysReleaseNext_.reset(k);
}

void InputLatch::KeyUp(InputSnapshot& input, int key) {
  const auto k = static_cast<std::size_t>(key & 0xFF);
  if (keysPressed_[k]) {
    keysReleaseNext_.set(k);
  } else {
    input.keys[k] = 0;
  }
}

void InputLatch::ButtonsDown(InputSnapshot& input, int bits) {
  input.buttons |= bits;
  buttonsPressed_ |= bits;
  buttonsReleaseNext_ &= ~bits;
}

void InputLatch::ButtonsUp(InputSnapshot& input, int bits) {
  // With bits 0b11 up and only 0b01 pressed this frame, 0b01 waits for BeginFrame and 0b10 clears
  // now.
  buttonsReleaseNext_ |= bits & buttonsPressed_;
  input.buttons &= ~(bits & ~buttonsPressed_);
}

void InputLatch::ReleaseAll(InputSnapshot& input) {
  std::fill(std::begin(input.keys), std::end(input.keys), 0);
  input.buttons = 0;
  keysPressed_.reset();
  keysReleaseNext_.reset();
  buttonsPressed_ = 0;
  buttonsReleaseNext_ = 0;
}

}  // namespace koru::platform
