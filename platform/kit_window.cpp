/*
 * Holds the kit's window settings, its back buffer and a screen overlay image, and forwards window
 * calls to the current backend once KitInitialize has opened it. Before that, most setters only
 * record values in the options that Open receives. Clearing is deferred: KitClearScreen sets a
 * flag, and the next BackBuffer access fills the buffer with opaque black. BackBufferToCover lets
 * a draw that covers the whole screen skip that fill. KitShutdown and ResetKit tear the kit's
 * objects down in a fixed order.
 */
#include "platform/kit_window.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/backend.h"
#include "platform/blend_rows.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_file.h"
#include "platform/kit_graph.h"
#include "platform/kit_log.h"
#include "platform/kit_rule.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/kit_text.h"
#include "platform/kit_text_input.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "platform/termination.h"

namespace koru::platform {
namespace {

struct KitState {
  WindowOptions options;
  bool initialized = false;
  bool windowed = true;
  int dpi = 0;
  // Stored and handed back by KitGraphRestoreCallback. Nothing in this file calls it.
  GraphRestoreCallback restore = nullptr;
};

KitState& State() {
  static KitState state;
  return state;
}

struct Screen {
  ScreenBuffer buffer;
  bool clearPending = false;
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}
KORU_KIT_STATE(KitWindow, State());
KORU_FRESH_STATE(KitScreen, TheScreen());

ScreenOverlay& Overlay() {
  static ScreenOverlay overlay;
  return overlay;
}
KORU_KIT_STATE(KitScreenOverlay, Overlay());

}  // namespace

ScreenBuffer& BackBuffer() {
  Screen& s = TheScreen();
  if (s.clearPending) {
    FillPixels(s.buffer.pixels.data(), s.buffer.pixels.size(), 0xFF000000u);
    s.clearPending = false;
  }
  return s.buffer;
}

ScreenBuffer& BackBufferToCover(int x, int y, int width, int height) {
  Screen& s = TheScreen();
  // The sums are taken in int64 so x + width cannot overflow. For example, (0, 0, 640, 480) on a
  // 640 by 480 buffer drops the pending clear, because the caller overwrites every pixel.
  if (x <= 0 && y <= 0 && static_cast<int64_t>(x) + width >= s.buffer.width &&
      static_cast<int64_t>(y) + height >= s.buffer.height) {
    s.clearPending = false;
  }
  return BackBuffer();
}

int BackBufferWidth() { return TheScreen().buffer.width; }
int BackBufferHeight() { return TheScreen().buffer.height; }

int KitSetDisplayMode(int width, int height, int bitsPerPixel, int) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return -1;
  // Before initialisation only the options change. After it, the backend must accept the size or
  // nothing changes.
  if (State().initialized && !CurrentBackend().SetBackBufferSize(width, height, bitsPerPixel)) return -1;
  State().options.width = width;
  State().options.height = height;
  ScreenBuffer& b = BackBuffer();
  b.width = width;
  b.height = height;
  // The new buffer starts opaque black. bitsPerPixel goes only to the backend.
  b.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
  return 0;
}

int KitSetDrawTarget(int) { return 0; }

int KitSetWindowResizable(int resizable, int stretch) {
  State().options.resizable = resizable != 0;
  State().options.stretch = stretch != 0;
  if (State().initialized) CurrentBackend().SetResizable(resizable != 0);
  return 0;
}

// Dialogs, the menu auto-hide and the icon resource have no use in our window.
int KitSetFullscreenDialogs(int) { return 0; }
int KitSetMenuAutoHide(int) { return 0; }
int KitSetWindowIcon(int) { return 0; }

int KitSetWindowScale(double x, double) {
  // Only the x scale is used. The negated test also rejects NaN.
  if (!(x > 0.0)) return -1;
  State().options.scale = x;
  if (State().initialized) CurrentBackend().SetScale(x);
  return 0;
}

double KitGetWindowScale() {
  // Before initialisation this reports the requested scale rather than the backend's.
  return State().initialized ? CurrentBackend().Scale() : State().options.scale;
}

int KitSetWindowed(int windowed) {
  if (State().initialized) {
    const int result = CurrentBackend().SetFullScreen(windowed == 0);
    // If the backend refuses, `windowed` keeps its old value and the backend's code is returned.
    if (result != 0) return result;
  }
  State().windowed = windowed != 0;
  return 0;
}

int KitSetWindowStyle(int style) {
  // Only style 2 means borderless. Before initialisation the style is not recorded.
  if (State().initialized) CurrentBackend().SetBorderless(style == 2);
  return 0;
}

int KitSetWindowPosition(int x, int y) {
  if (State().initialized) CurrentBackend().SetWindowPosition(x, y);
  return 0;
}

int KitGetWindowPosition(int* x, int* y) {
  // Before initialisation there is no window, so this answers -1 and leaves x and y untouched.
  if (!State().initialized) return -1;
  const std::pair<int, int> at = CurrentBackend().WindowPosition();
  *x = at.first;
  *y = at.second;
  return 0;
}

int KitShowMouseCursor(int show) {
  if (State().initialized) CurrentBackend().ShowCursor(show != 0);
  return 0;
}

int KitGetDisplayMode(int index, int* width, int* height, int* bitsPerPixel) {
  const std::vector<DisplayModeInfo> modes = CurrentBackend().DisplayModes();
  if (index < 0 || static_cast<std::size_t>(index) >= modes.size()) return -1;
  const DisplayModeInfo& m = modes[static_cast<std::size_t>(index)];
  *width = m.width;
  *height = m.height;
  *bitsPerPixel = m.bitsPerPixel;
  return 0;
}

int KitSetRunWhenInactive(int run) {
  State().options.runWhenInactive = run != 0;
  return 0;
}

int KitSetWindowTitle(const std::string& title) {
  // A title that is not valid Shift-JIS is passed on as its raw bytes.
  State().options.titleUtf8 = SjisToUtf8(title).value_or(title);
  if (State().initialized) CurrentBackend().SetTitle(State().options.titleUtf8);
  return 0;
}

int KitSetGraphRestoreCallback(GraphRestoreCallback callback) {
  State().restore = callback;
  return 0;
}

GraphRestoreCallback KitGraphRestoreCallback() { return State().restore; }

int KitInitialize() {
  KitState& s = State();
  if (s.initialized) return 0;
  // A kit whose display mode was never set gets a buffer of the default option size.
  if (BackBuffer().pixels.empty()) KitSetDisplayMode(s.options.width, s.options.height, 32, 60);
  if (!CurrentBackend().Open(s.options)) {
    // On failure the backend is closed and `initialized` stays false, so a later call starts from
    // scratch.
    CurrentBackend().Close();
    return -1;
  }
  s.initialized = true;
  // Asked once, here on the main thread: glyphs are made on other threads.
  s.dpi = CurrentBackend().ScreenDpi();
  return 0;
}

int KitShutdown() {
  // Every kit object goes now, in order, while all it reaches still stands:
  // the static tables that hold them are destroyed at exit in no order that
  // would let a movie's graph still reach its sound.
  KitDeleteEveryGraph();
  KitDeleteEverySoftImage();
  KitDeleteAllTextInputs();
  KitDeleteEverySound();
  KitEndSoundOutput();
  // The sound output ends before the backend closes. Unlike ResetKit, this leaves the back buffer
  // and options as they are.
  if (State().initialized) CurrentBackend().Close();
  State().initialized = false;
  return 0;
}

bool KitIsInitialized() { return State().initialized; }

uint32_t KitGetMilliseconds() { return CurrentBackend().Milliseconds(); }

int32_t MillisecondsSince(int32_t since) {
  // Unsigned subtraction wraps, so the difference stays right across the 32-bit rollover. For
  // example, now 5 and since -5 give 10.
  return static_cast<int32_t>(KitGetMilliseconds() - static_cast<uint32_t>(since));
}

int KitPumpMessages() {
  // A termination signal ends the loop as a closed window does.
  if (TerminationRequested()) return -1;
  return CurrentBackend().Pump() ? 0 : -1;
}

int KitPresentScreen() {
  const ScreenBuffer& b = BackBuffer();
  CurrentBackend().Present(b.pixels.data(), b.width, b.height);
  // The overlay shows only in frames where KitDrawScreenOverlay was called again after the last
  // present.
  Overlay().drawn = false;
  return 0;
}

int KitClearScreen() {
  TheScreen().clearPending = true;
  return 0;
}

LocalDateTime KitGetLocalDateTime() {
  LocalDateTime fixed{};
  // A fixed time from the backend takes precedence over the system clock.
  if (CurrentBackend().FixedLocalTime(&fixed)) return fixed;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int GetDisplayRefreshRate() { return CurrentBackend().RefreshRate(); }
int GetWorkAreaHeight() { return CurrentBackend().WorkAreaHeight(); }
void GetDesktopSize(int* width, int* height) { CurrentBackend().DesktopSize(width, height); }
// Before initialisation the dpi is 0, so 96 is assumed.
int GetScreenDpi() { return State().dpi > 0 ? State().dpi : 96; }
void SleepMilliseconds(uint32_t ms) { CurrentBackend().Sleep(ms); }

void KitGetShownSize(int x, int y, int width, int height, int* pixelWidth, int* pixelHeight) {
  const auto [w, h] = CurrentBackend().ShownSize(x, y, width, height);
  *pixelWidth = w;
  *pixelHeight = h;
}

int KitSetScreenOverlay(int soft, int x, int y, int width, int height) {
  ScreenOverlay& o = Overlay();
  // The revision rises on every call, including removals and failures, so readers can tell the
  // overlay changed.
  const uint32_t revision = o.revision + 1;
  // The overlay is cleared before validation, so a failed call leaves no overlay.
  o = ScreenOverlay{};
  o.revision = revision;
  if (soft == -1) return 0;
  const SoftImage* image = GetSoftImage(soft);
  if (!image || image->width <= 0 || image->height <= 0 || width <= 0 || height <= 0) return -1;
  o.pixels.resize(static_cast<std::size_t>(image->width) * image->height);
  // The pixels are copied at 4 bytes each, so later changes to the soft image do not show. width
  // and height give the shown size, apart from the pixel size.
  std::memcpy(o.pixels.data(), image->pixels.data(), o.pixels.size() * 4);
  o.pixelWidth = image->width;
  o.pixelHeight = image->height;
  o.x = x;
  o.y = y;
  o.width = width;
  o.height = height;
  return 0;
}

void KitDrawScreenOverlay() { Overlay().drawn = true; }

const ScreenOverlay& KitScreenOverlay() { return Overlay(); }

void ResetKit() {
  // The shutdown releases every object first, so the resets below only renumber empty tables and
  // restore defaults.
  KitShutdown();
  // The shutdown released every object; the tables number new ones afresh.
  ResetGraphs();
  ResetSoftImages();
  ResetKitSound();
  State() = KitState{};
  KitSetLogEnabled(0);
  KitSetArchiveExtension(kDefaultArchiveExtension);
  BackBuffer() = ScreenBuffer{};
  ResetDrawState();
  ResetDrawRule();
  KitClearMenu();
  // Passing -1 clears the overlay and advances its revision.
  KitSetScreenOverlay(-1, 0, 0, 0, 0);
  KitDeleteAllTextInputs();
  KitSetDefaultFontSize(kKitStartFontSize);
}

}  // namespace koru::platform
