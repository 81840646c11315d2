// The sample game played through the program's own entry in a real window: SDL on
// the X server that DISPLAY names, as a player's desktop shows it. ./test.sh starts
// an X server without a screen and a small window manager for these tests; with no
// X server they are skipped, saying so. Input goes in as the window's own events
// (SDL's queue), read by the input poll like a player's; what the window shows and
// where it stands are asked of the X server itself.
#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_loop.h"
#include "platform/backend.h"
#include "support/sample_chapter.h"
#include "support/scoped_env.h"
#include "window/x_screen.h"

namespace koru::test {

// The SDL window behind the engine's kit, with a call after every present: the
// test plays from there, as the headless backend's present hook lets it.
class WatchedWindow : public platform::Backend {
 public:
  explicit WatchedWindow(std::function<void(uint32_t presents)> onPresent)
      : window_(platform::MakeSdlBackend()), onPresent_(std::move(onPresent)) {}

  bool Open(const platform::WindowOptions& options) override { return window_->Open(options); }
  void Close() override { window_->Close(); }
  bool IsOpen() const override { return window_->IsOpen(); }
  void SetTitle(const std::string& utf8) override { window_->SetTitle(utf8); }
  void SetScale(double scale) override { window_->SetScale(scale); }
  double Scale() const override { return window_->Scale(); }
  void SetResizable(bool resizable) override { window_->SetResizable(resizable); }
  void Present(const uint32_t* pixels, int width, int height) override {
    window_->Present(pixels, width, height);
    if (onPresent_) onPresent_(++presents_);
  }
  bool Pump() override { return window_->Pump() && !closing_; }
  const platform::InputSnapshot& Input() const override { return window_->Input(); }
  int TakeWheel() override { return window_->TakeWheel(); }
  int RefreshRate() const override { return window_->RefreshRate(); }
  int WorkAreaHeight() const override { return window_->WorkAreaHeight(); }
  uint32_t Milliseconds() override { return window_->Milliseconds(); }
  void Sleep(uint32_t ms) override { window_->Sleep(ms); }
  bool IsHeadless() const override { return false; }
  void WarpMouse(int x, int y) override { window_->WarpMouse(x, y); }
  std::pair<int, int> ShownSize(int x, int y, int width, int height) const override {
    return window_->ShownSize(x, y, width, height);
  }
  void StartTextInput() override { window_->StartTextInput(); }
  void StopTextInput() override { window_->StopTextInput(); }
  void SetTextInputRect(int x, int y, int width, int height) override {
    window_->SetTextInputRect(x, y, width, height);
  }
  std::vector<platform::TextInputEvent> TakeTextInput() override { return window_->TakeTextInput(); }
  bool SetBackBufferSize(int width, int height, int bitsPerPixel) override {
    return window_->SetBackBufferSize(width, height, bitsPerPixel);
  }
  int SetFullScreen(bool on) override { return window_->SetFullScreen(on); }
  void SetBorderless(bool borderless) override { window_->SetBorderless(borderless); }
  void SetWindowPosition(int x, int y) override { window_->SetWindowPosition(x, y); }
  std::pair<int, int> WindowPosition() const override { return window_->WindowPosition(); }
  void ShowCursor(bool shown) override { window_->ShowCursor(shown); }
  std::vector<platform::DisplayModeInfo> DisplayModes() const override { return window_->DisplayModes(); }
  void DesktopSize(int* width, int* height) const override { window_->DesktopSize(width, height); }
  int ScreenDpi() const override { return window_->ScreenDpi(); }

  // The window is closed at the next pump, as by its close button.
  void CloseAtNextPump() { closing_ = true; }

 private:
  std::unique_ptr<platform::Backend> window_;
  std::function<void(uint32_t)> onPresent_;
  uint32_t presents_ = 0;
  bool closing_ = false;
};

class RealWindowTest : public SampleChapterTest {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      GTEST_SKIP() << "no X server: DISPLAY is not set (./test.sh starts one for these tests)";
    }
    SampleChapterTest::SetUp();
    if (IsSkipped()) return;
    screen_ = std::make_unique<XScreen>();
    if (!screen_->Connected()) GTEST_SKIP() << "no X server answers at DISPLAY " << display;
  }

  // Runs the program in a real window, `onPresent` called after every present until
  // the test closes the window (Close()) or `maxPresents_` presents have passed (stuck).
  int RunInWindow(const std::function<void(uint32_t presents)>& onPresent) {
    auto backend = std::make_unique<WatchedWindow>([this, onPresent](uint32_t presents) {
      presents_ = presents;
      if (closed_) return;
      if (presents >= maxPresents_) {
        stuck_ = true;
        Close();
        return;
      }
      onPresent(presents);
    });
    window_ = backend.get();
    // The fixture's helpers ask the headless backend whether input is queued: the
    // window's is taken at once, so they ask one that never has any.
    backend_ = &noQueue_;
    platform::SetBackend(std::move(backend));
    const int result = core::RunProgram();
    window_ = nullptr;
    // What follows runs on the headless backend, as every test starts.
    backend_ = &platform::UseHeadlessBackend();
    return result;
  }

  void Close() {
    closed_ = true;
    if (window_) window_->CloseAtNextPump();
  }

  // A key pressed and let go, as the window's events.
  static void PressKey(SDL_Scancode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = key;
      e.key.windowID = WindowId();
      SDL_PushEvent(&e);
    }
  }

  // The pointer moved to (x, y) of the window's client area.
  static void MovePointer(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
  }

  static SDL_Window* SdlWindow() {
    for (Uint32 id = 1; id < 256; ++id) {
      if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    }
    return nullptr;
  }
  static Uint32 WindowId() {
    SDL_Window* w = SdlWindow();
    return w ? SDL_GetWindowID(w) : 0;
  }
  // The game window's client area as the X server places it now.
  ClientArea ClientAreaNow() const { return screen_->ClientAreaOf(SdlWindow()); }
  // True once the client area has stood still for a few presents: the window
  // manager answers a change in its own time.
  bool Settled() {
    const ClientArea now = ClientAreaNow();
    stillFor_ = now == last_ ? stillFor_ + 1 : 0;
    last_ = now;
    return stillFor_ >= 6;
  }

  std::unique_ptr<XScreen> screen_;
  platform::HeadlessBackend noQueue_;
  WatchedWindow* window_ = nullptr;
  uint32_t presents_ = 0;
  ClientArea last_;  // as Settled() last saw it
  int stillFor_ = 0;

 private:
  // SDL on the X server, with no sound device and no GL driver.
  ScopedEnv video_{"SDL_VIDEODRIVER", "x11"};
  ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
  ScopedEnv renderer_{"SDL_RENDER_DRIVER", "software"};
};

}  // namespace koru::test
