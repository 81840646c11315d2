// The kit's window, screen, clock and present. Settings made before
// KitInitialize take effect when the window opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace koru::platform {

// The back buffer all drawing goes to; it keeps its last frame after a present.
struct ScreenBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB words (bytes B, G, R, A), rows top-down
};
// The back buffer. KitClearScreen only marks it to be cleared: the clear is
// done at the next use, unless that use is an opaque draw over the whole
// buffer (BackBufferToCover), which would overwrite it anyway.
ScreenBuffer& BackBuffer();
// The back buffer for a draw that writes every pixel of the rectangle with
// opaque pixels: a pending clear is dropped when the rectangle is the whole
// buffer, and done first otherwise.
ScreenBuffer& BackBufferToCover(int x, int y, int width, int height);
// The buffer's size, without doing a pending clear.
int BackBufferWidth();
int BackBufferHeight();

// The graphics mode: the back buffer's size (and, in full screen, the
// display's mode). 0 done, -1 when it cannot be set (the mode stays).
int KitSetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
int KitSetDrawTarget(int target);
int KitSetWindowResizable(int resizable, int stretch);
int KitSetFullscreenDialogs(int allowed);
int KitSetMenuAutoHide(int autoHide);
int KitSetWindowIcon(int resourceId);
int KitSetWindowScale(double x, double y);
double KitGetWindowScale();
// 1 a window, 0 exclusive full screen: 0 done, negative refused.
int KitSetWindowed(int windowed);
// 0 a normal window, 2 a window without frame or title bar.
int KitSetWindowStyle(int style);
int KitSetWindowPosition(int x, int y);
// Where the window's top left corner is on the desktop: 0, or -1 (and nothing
// written) before the window opens.
int KitGetWindowPosition(int* x, int* y);
int KitShowMouseCursor(int show);
// Full-screen display mode `index` (from 0) of the primary display: 0, or -1
// past the last.
int KitGetDisplayMode(int index, int* width, int* height, int* bitsPerPixel);
int KitSetRunWhenInactive(int run);
// `title` is Shift-JIS as the configuration record holds it.
int KitSetWindowTitle(const std::string& title);
using GraphRestoreCallback = void (*)();
int KitSetGraphRestoreCallback(GraphRestoreCallback callback);
GraphRestoreCallback KitGraphRestoreCallback();

// 0 on success, -1 when the window cannot be made.
int KitInitialize();
int KitShutdown();
bool KitIsInitialized();

uint32_t KitGetMilliseconds();
// Milliseconds from `since` (an earlier KitGetMilliseconds value, kept in 32
// bits) until now, right across the wrap of the counter every 49.7 days.
int32_t MillisecondsSince(int32_t since);
// -1 once the window was closed or the program must end, else 0.
int KitPumpMessages();
int KitPresentScreen();
int KitClearScreen();

// The system's local time, or the backend's own clock where it keeps one (headless).
LocalDateTime KitGetLocalDateTime();

// What the system reports beside the kit.
int GetDisplayRefreshRate();  // 0 when unknown
int GetWorkAreaHeight();
// The primary display's size in pixels.
void GetDesktopSize(int* width, int* height);
// Horizontal pixels per inch of the display as the window opened; 96 when the
// system does not say (and before the window opens).
int GetScreenDpi();
void SleepMilliseconds(uint32_t ms);

// A picture the window lays over the game picture at the window's own
// resolution, so that what the engine draws there is not enlarged with the
// game: it covers the back-buffer rectangle (x, y, width, height), stretched
// only as far as the window's pixels there differ from its own size. The
// window layer draws it after the game picture, on the presents of frames that
// drew what it stands for (KitDrawScreenOverlay).
struct ScreenOverlay {
  std::vector<uint32_t> pixels;  // 0xAARRGGBB words, rows top-down, drawn opaque; empty: no overlay
  int pixelWidth = 0;
  int pixelHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
  uint32_t revision = 0;  // changes with every change, so a drawn copy knows when to take it again
  bool drawn = false;     // shown with the next present, which uses it up
};
// The window pixels, across and down, that the back-buffer rectangle is shown
// over: the size of an overlay drawn for it at the window's own resolution.
void KitGetShownSize(int x, int y, int width, int height, int* pixelWidth, int* pixelHeight);
// Lays soft image `soft` over the rectangle; -1 takes the overlay away. 0, or
// -1 for a bad handle or an empty rectangle (the overlay is then taken away).
int KitSetScreenOverlay(int soft, int x, int y, int width, int height);
// The overlay is shown with this frame's present.
void KitDrawScreenOverlay();
const ScreenOverlay& KitScreenOverlay();

// Closes the window, deletes every kit object and forgets every setting, except
// which backend draws: the kit as a fresh process finds it.
void ResetKit();

}  // namespace koru::platform
