// Blocking animations and waits below the running game (sprite and object
// moves, scrolling, the transition wait) run whole frames themselves. The
// running game hands in how it runs one before the first frame
// (core::InstallFrameRunner).
#pragma once

namespace koru::presentation {

// What a frame answers once the window was closed or a signal asked the
// program to end: the loop that ran it stops, and the program ends after the
// frame it stands in.
inline constexpr int kWindowClosed = -1;

struct FrameRunner {
  // The window's messages, input, sound, compositor and present; answers the
  // lag in frames, or kWindowClosed.
  int (*frameWithInput)();
  // The window's messages, sound, compositor and present, with no input read;
  // false once the window was closed.
  bool (*frameWithoutInput)();
  // The window's messages (the mouse buttons among them) and the sound, with
  // nothing drawn: for loops that draw their own frames. False once the window
  // was closed.
  bool (*pumpMessagesAndSound)() = nullptr;
};
void SetFrameRunner(const FrameRunner& runner);

// One frame through the runner handed in. With none handed in no frame can
// run: the blocking effect is ended instead, so no wait can hang.
int RunFrameWithInput();
bool RunFrameWithoutInput();
// With no runner handed in nothing is pumped and the loop goes on (true).
bool PumpMessagesAndSound();

}  // namespace koru::presentation
