// Program entry and the refresh-paced frame loop.
#pragma once

#include <cstdint>
#include <string>

namespace koru::core {

// The process entry: single-instance guard, settings, kit set-up, start-up, the
// frame loop and shutdown. Answers 0 after a game that ran; 1 when there was
// no game to start, the game is already running or an error stopped it, the
// reason on standard error. A second start ends at once, before anything else;
// only while a game never played before makes its first save folder can one
// come as far as that folder, and it then ends there, writing nothing. The
// shutdown steps run in every case but a second start ended at once.
int RunProgram();

// The single-instance lock: this file in the game's save folder, which every
// start of the game meets whatever its environment, and which every start
// that may write the game's saves can make.
inline constexpr char kInstanceLockFile[] = "MNCG_RFLA.lock";
// The lock file of the data folder that RunProgram plays in the current
// folder ("" when the current folder cannot be named).
std::string InstanceLockPath();

// Reads the display's refresh rate into SysSlot::RefreshRate, raises it to at
// least 20 Hz into gRefreshRate and derives gPacingMode; answers 1000 / rate.
// The refresh a present that does not wait is held to is the reported rate's,
// 60 Hz where the display reports none (presentation::SetRefreshPeriod).
int MeasureRefreshRate();

// The pacing mode for a refresh rate already raised to at least 20 Hz.
int PacingModeForRate(int hz);

// One pass of the frame loop: frames, messages, present and pacing. False when
// the window was closed (the loop ends at once, nothing presented).
bool RunLoopPass();

// Runs passes until gQuitRequested is set or the window closes.
void RunFrameLoop();

}  // namespace koru::core
