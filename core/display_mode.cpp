#include "core/display_mode.h"

#include <cstdlib>
#include <vector>

#include "core/frame_loop.h"
#include "platform/fresh_state.h"
#include "platform/kit_window.h"
#include "screens/graphics_restore.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/registry.h"

namespace koru::core {

namespace {

using state::gScreenHeight;
using state::gScreenWidth;

enum ScreenMode { kWindow = 0, kFullScreen = 1, kDesktopWindow = 2 };

// Full screen widens the game to this aspect whatever the desktop is.
constexpr double kWideAspect = 1920.0 / 1080.0;
constexpr int kMaxDisplayModes = 1000;

// Where the window stood before it covered the desktop: it goes back there.
int gWindowPlaceX = 0;
int gWindowPlaceY = 0;
KORU_FRESH_STATE(DisplayModeLocals, gWindowPlaceX, gWindowPlaceY);

// A graphics mode at 32 bits per pixel, else at 16.
bool SetGraphicsMode(int width, int height) {
  return platform::KitSetDisplayMode(width, height, 32, 60) == 0 ||
         platform::KitSetDisplayMode(width, height, 16, 60) == 0;
}

bool GraphicsModeIsGameSize() {
  const platform::ScreenBuffer& b = platform::BackBuffer();
  return b.width == gScreenWidth && b.height == gScreenHeight;
}

// The display is the game screen itself: no origin, no bars.
void UseGameSize() {
  state::gDisplayWidth = gScreenWidth;
  state::gDisplayHeight = gScreenHeight;
  state::gDrawOriginX = 0;
  state::gDrawOriginY = 0;
}

double GameAspect() { return static_cast<double>(gScreenWidth) / static_cast<double>(gScreenHeight); }

// Aspects differing by less than 0.05 count as the same.
bool AspectsDiffer(double a, double b) { return std::abs(static_cast<int>((a - b) * 100)) >= 5; }

// The game size widened, across or down, to `aspect`.
void WidenTo(double aspect, int* width, int* height) {
  *width = gScreenWidth;
  *height = gScreenHeight;
  const double game = GameAspect();
  if (!AspectsDiffer(aspect, game)) return;
  if (aspect > game) {
    *width = static_cast<int>(gScreenWidth * aspect / game + 0.5);
  } else {
    *height = static_cast<int>(gScreenHeight * game / aspect + 0.5);
  }
}

void Finish(int mode) {
  MeasureRefreshRate();
  state::WriteUserInt("CFG_SCR", mode);
  UpdateLetterboxBars();
}

// The window at the game size settled: its menu bar, every graph, "CFG_SCR" 0.
void SettleInWindow() {
  UseGameSize();
  state::gScreenMode = kWindow;
  screens::BuildWindowMenuBar(1);
  screens::RebuildAllGraphs(1);
  Finish(kWindow);
}

// A window at the game size after a mode could not be entered; answers 1.
int FallBackToWindow() {
  platform::KitSetDisplayMode(gScreenWidth, gScreenHeight, 32, 60);
  platform::KitSetWindowed(1);
  platform::KitSetWindowStyle(0);
  SettleInWindow();
  return 1;
}

int EnterWindow() {
  platform::KitSetWindowStyle(0);
  if (state::gScreenMode == kFullScreen) LeaveFullScreen();
  if (state::gScreenMode == kDesktopWindow) LeaveDesktopWindow();
  SettleInWindow();
  return 0;
}

int EnterDesktopWindow() {
  int desktopWidth = 0, desktopHeight = 0;
  platform::GetDesktopSize(&desktopWidth, &desktopHeight);
  if (desktopWidth <= 0 || desktopHeight <= 0 || gScreenWidth <= 0 || gScreenHeight <= 0) return 1;
  const bool fromFullScreen = state::gScreenMode == kFullScreen;
  if (fromFullScreen) LeaveFullScreen();
  UseGameSize();
  const double desktop = static_cast<double>(desktopWidth) / static_cast<double>(desktopHeight);
  int width = 0, height = 0;
  WidenTo(desktop, &width, &height);
  state::gDisplayWidth = width;
  state::gDisplayHeight = height;
  state::gDrawOriginX = (width - gScreenWidth) / 2;
  state::gDrawOriginY = (height - gScreenHeight) / 2;
  if (!SetGraphicsMode(width, height)) {
    // Full screen was already left: the window it left for is kept.
    if (fromFullScreen) return FallBackToWindow();
    UseGameSize();
    UpdateLetterboxBars();
    return 1;
  }
  platform::KitGetWindowPosition(&gWindowPlaceX, &gWindowPlaceY);
  platform::KitSetWindowStyle(2);
  platform::KitSetWindowPosition(0, 0);
  screens::BuildWindowMenuBar(0);
  platform::KitShowMouseCursor(1);
  state::gScreenMode = kDesktopWindow;
  screens::RebuildAllGraphs(1);
  state::gWindowScale = state::gDrawOriginY != 0 ? static_cast<double>(desktopHeight) / height
                                                 : static_cast<double>(desktopWidth) / width;
  platform::KitSetWindowScale(state::gWindowScale, -1.0);
  Finish(kDesktopWindow);
  return 0;
}

int EnterFullScreen() {
  const bool fromDesktopWindow = state::gScreenMode == kDesktopWindow;
  if (fromDesktopWindow) LeaveDesktopWindow();
  if (!GraphicsModeIsGameSize()) SetGraphicsMode(gScreenWidth, gScreenHeight);
  UseGameSize();
  state::gWindowScale = 1.0;
  platform::KitSetWindowScale(1.0, -1.0);
  int width = 0, height = 0;
  if (!ChooseFullScreenMode(&width, &height)) {
    // The desktop-size window was already left: the window it left for is kept.
    return fromDesktopWindow ? FallBackToWindow() : 1;
  }
  state::gDisplayWidth = width;
  state::gDisplayHeight = height;
  if (platform::KitSetWindowed(0) == 0) {
    if (!SetGraphicsMode(width, height)) return FallBackToWindow();
  } else {
    platform::KitSetWindowed(1);
    int desktopWidth = 0, desktopHeight = 0;
    platform::GetDesktopSize(&desktopWidth, &desktopHeight);
    const bool desktopFits = desktopWidth == width && desktopHeight == height;
    if (!desktopFits && !SetGraphicsMode(width, height)) return FallBackToWindow();
    if (platform::KitSetWindowed(0) != 0) return FallBackToWindow();
  }
  screens::BuildWindowMenuBar(0);
  platform::KitShowMouseCursor(1);
  state::gScreenMode = kFullScreen;
  screens::RebuildAllGraphs(1);
  state::gDrawOriginX = width > gScreenWidth ? (width - gScreenWidth) / 2 : 0;
  state::gDrawOriginY = height > gScreenHeight ? (height - gScreenHeight) / 2 : 0;
  Finish(kFullScreen);
  return 0;
}

}  // namespace

int SetScreenMode(int mode) {
  if (mode == state::gScreenMode) return 0;
  // The top bar is laid out for the mode being left, and a window has none: it
  // opens again where the pointer touches the top edge of a full-screen mode.
  if (mode >= kWindow && mode <= kDesktopWindow && screens::gSystemMenuMode == screens::kMenuTopBar) {
    screens::CloseSystemMenu();
  }
  switch (mode) {
    case kWindow: return EnterWindow();
    case kFullScreen: return EnterFullScreen();
    case kDesktopWindow: return EnterDesktopWindow();
    default: return 1;
  }
}

void ApplySavedScreenMode(int mode) {
  state::gScreenMode = kWindow;
  if (SetScreenMode(mode) == 0 || state::gScreenMode != kWindow) return;
  // The window stays as a framed start has it, its strip built for the game as
  // it now stands; and a mode this display cannot show is not tried at every start.
  screens::BuildWindowMenuBar(1);
  state::WriteUserInt("CFG_SCR", kWindow);
}

void LeaveFullScreen() {
  platform::KitSetWindowStyle(0);
  const int result = platform::KitSetWindowed(1);
  if (result == 0) {
    SetGraphicsMode(gScreenWidth, gScreenHeight);
  } else if (result == -1 || result == -2) {
    SetGraphicsMode(gScreenWidth, gScreenHeight);
    platform::KitSetWindowed(1);
  } else {
    return;
  }
  UseGameSize();
}

void LeaveDesktopWindow() {
  if (state::gScreenMode != kDesktopWindow) return;
  if (!GraphicsModeIsGameSize() && SetGraphicsMode(gScreenWidth, gScreenHeight)) {
    state::gDisplayWidth = gScreenWidth;
    state::gDisplayHeight = gScreenHeight;
  }
  state::gDrawOriginX = 0;
  state::gDrawOriginY = 0;
  state::gLetterboxBars = 0;
  state::gWindowScale = WindowScaleForWorkArea();
  platform::KitSetWindowScale(state::gWindowScale, -1.0);
  platform::KitSetWindowPosition(gWindowPlaceX, gWindowPlaceY);
}

void UpdateLetterboxBars() {
  state::gLetterboxBars = (state::gDrawOriginX != 0 ? 1 : 0) + (state::gDrawOriginY != 0 ? 2 : 0);
}

bool ChooseFullScreenMode(int* width, int* height) {
  if (state::gFullScreenWidth != 0) {
    *width = state::gFullScreenWidth;
    *height = state::gFullScreenHeight;
    return true;
  }
  if (gScreenWidth == 800 && gScreenHeight == 600) {
    *width = 800;
    *height = 600;
    return true;
  }
  if (gScreenWidth <= 0 || gScreenHeight <= 0) return false;
  struct Mode {
    int width, height, bits;
  };
  std::vector<Mode> modes;
  for (int i = 0; i < kMaxDisplayModes; ++i) {
    Mode m{};
    if (platform::KitGetDisplayMode(i, &m.width, &m.height, &m.bits) != 0) break;
    modes.push_back(m);
  }
  int desktopWidth = 0, desktopHeight = 0;
  platform::GetDesktopSize(&desktopWidth, &desktopHeight);
  if (gScreenWidth == 1024 && gScreenHeight == 768 && desktopWidth == 1920 && desktopHeight == 1080) {
    for (auto m = modes.rbegin(); m != modes.rend(); ++m) {
      if (m->height == 768 && m->bits == 32 && (m->width == 1366 || m->width == 1360 || m->width == 1280)) {
        *width = m->width;
        *height = m->height;
        return true;
      }
    }
  }
  int targetWidth = 0, targetHeight = 0;
  WidenTo(kWideAspect, &targetWidth, &targetHeight);
  for (int bits : {32, 16}) {
    for (const Mode& m : modes) {
      if (m.width == targetWidth && m.height == targetHeight && m.bits == bits) {
        *width = m.width;
        *height = m.height;
        return true;
      }
    }
  }
  const Mode* best = nullptr;
  for (const Mode& m : modes) {
    const bool fits = m.width >= targetWidth && m.height >= targetHeight && m.width < 2 * targetWidth &&
                      m.height < 2 * targetHeight;
    if (fits && (best == nullptr || (m.width < best->width && m.height < best->height))) best = &m;
  }
  if (best == nullptr) return false;
  *width = best->width;
  *height = best->height;
  return true;
}

double WindowScaleForWorkArea() {
  if (state::gWindowSizePolicy != 0) return 1.0;
  const int workArea = platform::GetWorkAreaHeight();
  if (workArea > 0 && workArea < gScreenHeight + 64) {
    return static_cast<double>(workArea) / static_cast<double>(gScreenHeight + 64);
  }
  return 1.0;
}

}  // namespace koru::core
