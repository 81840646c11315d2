// Program entry and the refresh-paced frame loop.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

// The process entry: single-instance guard, settings, kit set-up, start-up, the
// frame loop and shutdown. Answers 0 after a game that ran; 1 when there was
// no game to start, the game is already running (a second instance ends at
// once, before anything else) or an error stopped it, the reason on standard
// error. The shutdown steps run in every case but the second instance.
int RunProgram();

// The name of the single-instance lock that RunProgram takes in the current
// folder: one per data folder ("MNCG_RFLA-" and eight hexadecimal digits made
// from its full path).
std::string InstanceLockName();

// Reads the display's refresh rate into SysSlot::RefreshRate, raises it to at
// least 20 Hz into gRefreshRate and derives gPacingMode; answers 1000 / rate.
int MeasureRefreshRate();

// The pacing mode for a refresh rate already raised to at least 20 Hz.
int PacingModeForRate(int hz);

// One pass of the frame loop: frames, messages, present and pacing. False when
// the window was closed (the loop ends at once, nothing presented).
bool RunLoopPass();

// Runs passes until gQuitRequested is set or the window closes.
void RunFrameLoop();

}  // namespace koru::core
