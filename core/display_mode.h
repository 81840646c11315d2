// How the fixed game screen is shown: 0 a normal window, 1 exclusive full
// screen in a display mode chosen to suit the game, 2 a borderless window the
// size of the desktop. In the last two the game screen is centred with black
// bars (letterbox) and every draw and the mouse are shifted by the draw origin
// (state/display.h). The mode is remembered as "CFG_SCR" and applied again at
// the next start.
//
// The desktop-size window of the original also hid the system's task bar;
// Linux desktops have no such bar to hide, so the window only covers the
// desktop.
#pragma once

namespace koru::core {

// 0 done (or the mode was already in force: nothing happens, not even a
// registry write), 1 failed. Every change closes the full-screen top bar,
// rebuilds all graphs and measures the refresh rate again.
int SetScreenMode(int mode);

// Start-up: the mode saved as "CFG_SCR", applied from the window. One that
// cannot be applied leaves the window as a first start has it, with its menu
// strip, and "CFG_SCR" 0.
void ApplySavedScreenMode(int mode);

// Back from the desktop-size window to a window at the game size, where the
// window stood before it covered the desktop; the screen mode is left to the
// caller.
void LeaveDesktopWindow();
// Back from full screen to a window at the game size.
void LeaveFullScreen();

// The letterbox bits from the draw origin: 1 side bars, 2 bars at top and bottom.
void UpdateLetterboxBars();

// The display mode for full screen, from the first rule that applies: the
// player's "FS_X" x "FS_Y"; 800 x 600 for an 800 x 600 game; for a 1024 x 768
// game on a 1920 x 1080 desktop a 32-bit mode 768 high and 1366, 1360 or 1280
// wide (the last the system lists); else the game size widened to 16:9, taken
// exactly at 32 bits, else at 16, else the smallest mode at least that large
// and under twice it in both directions. False when none suits.
bool ChooseFullScreenMode(int* width, int* height);

// The window scale a window at the game size starts with: 1.0, or smaller
// when the record lets the window follow the desktop and the work area is too
// low for the game screen and its frame.
double WindowScaleForWorkArea();

}  // namespace koru::core
