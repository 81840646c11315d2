// Blocking animations and waits below the running game (sprite and object
// moves, scrolling, the transition wait) run whole frames themselves. The
// running game hands in how it runs one before the first frame
// (core::InstallFrameRunner).
#pragma once

#include <cstdint>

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

// One refresh of the display in milliseconds (of 60 Hz where the display
// reports no rate), set as the display is measured; 0, as before that, holds
// no present back.
void SetRefreshPeriod(int32_t ms);
// A present that returns before one refresh has passed since its pass began at
// `passStart` did not wait for the display (a software renderer's does not): the
// rest of the refresh is then waited out by the clock, so that no loop runs
// frames faster than the display shows them. A present that waited is left
// alone. Answers the pass's milliseconds as they then stand, at least one
// refresh, counted without the clock's overshoot of the wait.
int32_t WaitOutRefresh(int32_t passStart);

}  // namespace koru::presentation
