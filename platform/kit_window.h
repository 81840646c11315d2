// The kit's window, screen, clock and present. Settings made before
// KitInitialize take effect when the window opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

int KitSetLogEnabled(int enabled);
bool KitIsLogEnabled();
int KitSetArchiveExtension(const std::string& extension);
const std::string& KitArchiveExtension();
int KitSetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
int KitSetDrawTarget(int target);
int KitSetWindowResizable(int resizable, int stretch);
int KitSetFullscreenDialogs(int allowed);
int KitSetMenuAutoHide(int autoHide);
int KitSetWindowIcon(int resourceId);
int KitSetWindowScale(double x, double y);
double KitGetWindowScale();
int KitSetWindowed(int windowed);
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
// -1 once the window was closed or the program must end, else 0.
int KitPumpMessages();
int KitPresentScreen();
int KitClearScreen();

struct LocalDateTime {
  int year, month, day, hour, minute, second;
};
LocalDateTime KitGetLocalDateTime();

// What the system reports beside the kit.
int GetDisplayRefreshRate();  // 0 when unknown
int GetWorkAreaHeight();
void SleepMilliseconds(uint32_t ms);

// Forgets every setting and closes the window; tests start from a clean kit.
void ResetKitForTests();

}  // namespace koru::platform
