// The window, input, clock and presentation behind the kit operations. Two
// implementations exist: SDL2 for play and a headless one (virtual clock,
// scripted input, frames captured to PNG) for tests and benchmarks. Nothing
// above platform/ knows which one runs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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
};

// The backend the kit uses; made on first use from KORU_BACKEND ("sdl" by
// default, "headless" for no display).
Backend& CurrentBackend();
void SetBackend(std::unique_ptr<Backend> backend);

std::unique_ptr<Backend> MakeSdlBackend();

// --- Headless backend: tests and benchmarks drive it directly. ---
struct ScriptedEvent {
  enum class Kind { KeyDown, KeyUp, MouseMove, ButtonDown, ButtonUp, Wheel, Close, Focus };
  uint32_t atPresent = 0;  // applied at the first pump after this many presents
  Kind kind = Kind::MouseMove;
  int a = 0;  // key number, button bits, wheel notches, x, or focus (0/1)
  int b = 0;  // y for MouseMove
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
  void Sleep(uint32_t ms) override;
  bool IsHeadless() const override { return true; }
  void WarpMouse(int x, int y) override;

  // Test controls.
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
  uint32_t SleptMilliseconds() const { return slept_; }
  const std::vector<uint32_t>& SleepLog() const { return sleepLog_; }
  const WindowOptions& Options() const { return options_; }
  // The last presented frame (BGRA words) and its size.
  const std::vector<uint32_t>& LastFrame() const { return lastFrame_; }
  int LastFrameWidth() const { return lastWidth_; }
  int LastFrameHeight() const { return lastHeight_; }

 private:
  void ApplyDueEvents();

  WindowOptions options_;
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
  struct MenuChoice {
    uint32_t atPresent;
    std::string item;
  };
  std::vector<MenuChoice> menuChoices_;
  std::function<void(uint32_t)> presentHook_;
  std::vector<uint32_t> lastFrame_;
  int lastWidth_ = 0;
  int lastHeight_ = 0;
};

// Makes a fresh headless backend current and answers it.
HeadlessBackend& UseHeadlessBackend();

// Writes BGRA words as an RGBA PNG (alpha forced opaque); false on failure.
bool WritePng(const std::string& path, const uint32_t* pixels, int width, int height);
// Reads a PNG into BGRA words; false on failure.
bool ReadPng(const std::string& path, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace koru::platform
