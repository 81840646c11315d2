// The window, input, clock and presentation behind the kit operations. Two
// implementations exist: SDL2 for play and a headless one (virtual clock,
// scripted input, frames captured to PNG) for tests and benchmarks. Nothing
// above platform/ knows which one runs.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input_latch.h"

namespace koru::platform {

struct WindowOptions {
  int width = 640;              // back-buffer size
  int height = 480;
  std::string titleUtf8;
  bool resizable = true;        // the user may drag the window's size
  bool stretch = true;          // the back buffer is stretched to the client area
  double scale = 1.0;           // window size factor
  bool runWhenInactive = true;
};

// Input as the kit reports it: the 256-entry key numbering of the kit (Esc 1,
// Enter 28, Ctrl 29/157, Shift 42/54, Space 57, arrows 200/203/205/208, ...).
struct InputSnapshot {
  uint8_t keys[256] = {};
  int mouseX = 0;  // back-buffer pixels
  int mouseY = 0;
  int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  bool active = true;
};

enum MouseButtonBits { kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 4 };

// A display mode the system offers for full screen.
struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
};

// What the window reports while text input is on (Backend::StartTextInput), in
// the order it happened.
struct TextInputEvent {
  enum class Kind { Text, Composition, Key };
  Kind kind = Kind::Text;
  // Text: characters typed or committed by the input method. Composition: the
  // input method's text still being composed (empty when it ends). UTF-8.
  std::string utf8;
  // Composition: the cursor inside it, in characters. Key: a key pressed (or
  // repeated while held), as the kit numbers keys.
  int value = 0;
};

// A date and time of the local clock.
struct LocalDateTime {
  int year, month, day, hour, minute, second;
};

// Where the back buffer's pixel edge `v` falls in a window that shows its
// `bufferSize` pixels over `windowSize`: at the nearest window pixel.
inline int ShownEdge(int v, int bufferSize, int windowSize) {
  return bufferSize > 0 ? static_cast<int>(std::lround(1.0 * v * windowSize / bufferSize)) : v;
}
// The window pixels that `length` back-buffer pixels from `from` are shown over.
inline int ShownSpan(int from, int length, int bufferSize, int windowSize) {
  return ShownEdge(from + length, bufferSize, windowSize) - ShownEdge(from, bufferSize, windowSize);
}

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool Open(const WindowOptions& options) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual void SetScale(double scale) = 0;
  // The window size factor now in effect: the last one set, or the one the
  // user made by resizing the window (client width / back-buffer width).
  virtual double Scale() const = 0;
  virtual void SetResizable(bool resizable) = 0;
  // Shows the back buffer (BGRA words, rows top-down), waiting for vertical sync where there is one.
  virtual void Present(const uint32_t* pixels, int width, int height) = 0;
  // Handles pending window events; false once the window was closed.
  virtual bool Pump() = 0;
  virtual const InputSnapshot& Input() const = 0;
  // Wheel notches turned since the last call (positive away from the user).
  virtual int TakeWheel() = 0;
  virtual int RefreshRate() const = 0;  // Hz as the display reports it; 0 when unknown
  virtual int WorkAreaHeight() const = 0;
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual bool IsHeadless() const = 0;
  // Moves the pointer to a back-buffer position (the client area's scale and
  // the menu strip taken into account); the next input reads it there.
  virtual void WarpMouse(int x, int y) = 0;
  // The window pixels, across and down, that the back-buffer rectangle (x, y,
  // width, height) is shown over: what a picture drawn for that rectangle at
  // the window's own resolution must measure to be shown unstretched.
  virtual std::pair<int, int> ShownSize(int x, int y, int width, int height) const = 0;
  // Text input: between Start and Stop the window collects TextInputEvents
  // (and an input method may compose); Stop drops what was not taken.
  virtual void StartTextInput() = 0;
  virtual void StopTextInput() = 0;
  // Where the text is typed, in back-buffer pixels, so that an input method
  // puts its candidate list beside it.
  virtual void SetTextInputRect(int x, int y, int width, int height) = 0;
  // The events collected since the last call.
  virtual std::vector<TextInputEvent> TakeTextInput() = 0;

  // The graphics mode: the back buffer's size and depth. In full screen the
  // display takes that mode. False when it cannot be set.
  virtual bool SetBackBufferSize(int width, int height, int bitsPerPixel) = 0;
  // Exclusive full screen on or off: 0 done, negative refused.
  virtual int SetFullScreen(bool on) = 0;
  // A window without frame or title bar.
  virtual void SetBorderless(bool borderless) = 0;
  // Moves the window's top left corner to a point of the desktop.
  virtual void SetWindowPosition(int x, int y) = 0;
  // Where the window's top left corner is on the desktop now.
  virtual std::pair<int, int> WindowPosition() const = 0;
  virtual void ShowCursor(bool shown) = 0;
  // The primary display's full-screen modes, in the system's order.
  virtual std::vector<DisplayModeInfo> DisplayModes() const = 0;
  // The primary display's size in pixels.
  virtual void DesktopSize(int* width, int* height) const = 0;
  // Horizontal pixels per inch of the primary display; 0 when unknown.
  virtual int ScreenDpi() const = 0;

  // True, with the time, when this backend keeps a clock of its own in place of the system's.
  virtual bool FixedLocalTime(LocalDateTime* out) const {
    (void)out;
    return false;
  }
};

// The backend the kit uses; made on first use from KORU_BACKEND ("sdl" by
// default, "headless" for no display).
Backend& CurrentBackend();
void SetBackend(std::unique_ptr<Backend> backend);

std::unique_ptr<Backend> MakeSdlBackend();

// --- Headless backend: tests and benchmarks drive it directly. ---
struct ScriptedEvent {
  // Text and Composition reach the engine only while text input is on, as a
  // window sends them only then; so does a KeyDown's key as a text-input key.
  enum class Kind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel, Close, Focus, Text, Composition };
  uint32_t atPresent = 0;  // applied at the first pump after this many presents
  Kind kind = Kind::MouseMove;
  int a = 0;  // key number, button bits, wheel notches, x, focus (0/1), or the composition's cursor
  int b = 0;  // y for MouseMove
  std::string text = {};  // UTF-8 for Text and Composition
};

class HeadlessBackend : public Backend {
 public:
  bool Open(const WindowOptions& options) override;
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }
  void SetTitle(const std::string& utf8) override { options_.titleUtf8 = utf8; }
  void SetScale(double scale) override { options_.scale = scale; }
  double Scale() const override { return options_.scale; }
  void SetResizable(bool resizable) override { options_.resizable = resizable; }
  void Present(const uint32_t* pixels, int width, int height) override;
  bool Pump() override;
  const InputSnapshot& Input() const override { return input_; }
  int TakeWheel() override;
  int RefreshRate() const override { return refreshRate_; }
  int WorkAreaHeight() const override { return workAreaHeight_; }
  uint32_t Milliseconds() override { return now_; }
  // The local time stands still (by default at 2024/04/01 10:00:00), so that what
  // shows a date, such as a save's header, draws the same every run.
  bool FixedLocalTime(LocalDateTime* out) const override {
    *out = localTime_;
    return true;
  }
  void SetLocalTime(const LocalDateTime& t) { localTime_ = t; }
  void Sleep(uint32_t ms) override;
  bool IsHeadless() const override { return true; }
  void WarpMouse(int x, int y) override;
  // As a window of the back buffer's size times the scale shows it.
  std::pair<int, int> ShownSize(int x, int y, int width, int height) const override;
  void StartTextInput() override { textInputOn_ = true; }
  void StopTextInput() override;
  void SetTextInputRect(int x, int y, int width, int height) override { textRect_ = {x, y, width, height}; }
  std::vector<TextInputEvent> TakeTextInput() override;
  bool SetBackBufferSize(int width, int height, int bitsPerPixel) override;
  int SetFullScreen(bool on) override;
  void SetBorderless(bool borderless) override { borderless_ = borderless; }
  void SetWindowPosition(int x, int y) override { position_ = {x, y}; }
  // The window opens centred on the fake desktop, as the system's does.
  std::pair<int, int> WindowPosition() const override { return position_; }
  void ShowCursor(bool shown) override { cursorShown_ = shown; }
  std::vector<DisplayModeInfo> DisplayModes() const override { return modes_; }
  void DesktopSize(int* width, int* height) const override {
    *width = desktopWidth_;
    *height = desktopHeight_;
  }
  int ScreenDpi() const override { return dpi_; }

  // Test controls.
  // A fake desktop: 1920 x 1080 at 96 dots per inch with the common modes,
  // until a test says otherwise.
  void SetDesktop(int width, int height) {
    desktopWidth_ = width;
    desktopHeight_ = height;
  }
  void SetDisplayModes(std::vector<DisplayModeInfo> modes) { modes_ = std::move(modes); }
  void SetScreenDpi(int dpi) { dpi_ = dpi; }
  // Graphics modes of this size that cannot be set; a depth of 0 refuses
  // every depth.
  void RefuseGraphicsMode(int width, int height, int bitsPerPixel) {
    refusedModes_.push_back({width, height, bitsPerPixel});
  }
  // The next `count` requests for full screen are refused.
  void RefuseFullScreen(int count) { fullScreenRefusals_ = count; }
  bool IsFullScreen() const { return fullScreen_; }
  bool IsBorderless() const { return borderless_; }
  bool CursorShown() const { return cursorShown_; }
  // The graphics mode last set: width, height, depth.
  const DisplayModeInfo& BackBufferMode() const { return backBuffer_; }
  void SetRefreshRate(int hz) { refreshRate_ = hz; }
  void SetWorkAreaHeight(int h) { workAreaHeight_ = h; }
  void SetPresentCost(uint32_t ms) { presentCost_ = ms; }
  void AdvanceClock(uint32_t ms) { now_ += ms; }
  // Called after every present with the number of presents so far; a test
  // that plays a game watches the frames and queues its input from here.
  void SetPresentHook(std::function<void(uint32_t presents)> hook) { presentHook_ = std::move(hook); }
  // As if the user had dragged the window to this size factor.
  void SimulateUserResize(double scale) { options_.scale = scale; }
  void Queue(const ScriptedEvent& e) { events_.push_back(e); }
  // True while scripted events wait to be applied.
  bool HasQueuedEvents() const { return !events_.empty(); }
  // The user chooses the menu item `item` (Shift-JIS) at the first pump after
  // `atPresent` presents (after that pump's scripted events).
  void QueueMenuChoice(uint32_t atPresent, std::string item);
  uint32_t PresentCount() const { return presents_; }
  // Every pointer move the engine asked for, in back-buffer pixels.
  const std::vector<std::pair<int, int>>& MouseWarps() const { return warps_; }
  bool TextInputOn() const { return textInputOn_; }
  // The last rectangle set by SetTextInputRect: x, y, width, height.
  const std::array<int, 4>& TextInputRect() const { return textRect_; }
  uint32_t SleptMilliseconds() const { return slept_; }
  const std::vector<uint32_t>& SleepLog() const { return sleepLog_; }
  const WindowOptions& Options() const { return options_; }
  // Presented frames are copied (LastFrame) only once asked for: the copy is a
  // whole screen of memory a player that never reads it need not touch.
  void KeepPresentedFrames() { keepFrames_ = true; }
  // The last presented frame (BGRA words) and its size; empty unless frames are kept.
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }
  int LastFrameWidth() const { return lastWidth_; }
  int LastFrameHeight() const { return lastHeight_; }

 private:
  void ApplyDueEvents();

  WindowOptions options_;
  LocalDateTime localTime_ = {2024, 4, 1, 10, 0, 0};
  bool open_ = false;
  bool closed_ = false;
  InputSnapshot input_;
  InputLatch latch_;
  int wheel_ = 0;
  int refreshRate_ = 60;
  int workAreaHeight_ = 1040;
  uint32_t now_ = 0;
  uint32_t presentCost_ = 16;
  uint32_t presents_ = 0;
  uint32_t slept_ = 0;
  std::vector<uint32_t> sleepLog_;
  std::vector<ScriptedEvent> events_;
  std::vector<std::pair<int, int>> warps_;
  bool textInputOn_ = false;
  std::vector<TextInputEvent> text_;
  std::array<int, 4> textRect_ = {};
  struct MenuChoice {
    uint32_t atPresent;
    std::string item;
  };
  std::vector<MenuChoice> menuChoices_;
  std::function<void(uint32_t)> presentHook_;
  bool keepFrames_ = false;
  std::vector<uint32_t> lastFrame_;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
  int desktopWidth_ = 1920;
  int desktopHeight_ = 1080;
  int dpi_ = 96;
  std::vector<DisplayModeInfo> modes_ = {{640, 480, 32},   {800, 600, 32},   {1024, 768, 32}, {1280, 720, 32},
                                         {1280, 1024, 32}, {1366, 768, 32},  {1600, 900, 32}, {1920, 1080, 32}};
  std::vector<DisplayModeInfo> refusedModes_;
  int fullScreenRefusals_ = 0;
  bool fullScreen_ = false;
  bool borderless_ = false;
  bool cursorShown_ = true;
  std::pair<int, int> position_ = {0, 0};
  DisplayModeInfo backBuffer_;
};

// Makes a fresh headless backend current and answers it.
HeadlessBackend& UseHeadlessBackend();

// Writes BGRA words as an RGBA PNG (alpha forced opaque); false on failure.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads a PNG into BGRA words; false on failure.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace koru::platform
