#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/backend.h"
#include "support/scratch_folder.h"

namespace koru::platform {
namespace {

// The SDL backend on SDL's dummy video and audio drivers, and a 64 x 48 window for it.
std::unique_ptr<Backend> DummySdlBackend() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return MakeSdlBackend();
}

WindowOptions SmallWindow() {
  WindowOptions options;
  options.width = 64;
  options.height = 48;
  options.titleUtf8 = "KORU test";
  return options;
}

TEST(SdlBackend, RunsUnderTheDummyDrivers) {
  auto backend = DummySdlBackend();
  ASSERT_TRUE(backend->Open(SmallWindow()));
  std::vector<uint32_t> frame(64 * 48, 0xFF336699u);
  backend->Present(frame.data(), 64, 48);
  EXPECT_TRUE(backend->Pump());
  EXPECT_EQ(backend->TakeWheel(), 0);
  const uint32_t t0 = backend->Milliseconds();
  backend->Sleep(2);
  EXPECT_GE(backend->Milliseconds(), t0 + 1);
  EXPECT_FALSE(backend->IsHeadless());
  // A pointer moved by the engine reads back where it was put.
  backend->WarpMouse(30, 20);
  EXPECT_EQ(backend->Input().mouseX, 30);
  EXPECT_EQ(backend->Input().mouseY, 20);
  backend->Close();
  EXPECT_FALSE(backend->IsOpen());
}

// A click or key tap whose press and release both arrive between two frames
// (xdotool click, a touchpad tap) is seen by the next frame and let go in the one after.
TEST(SdlBackend, QuickTapsAreSeenForOneFrame) {
  auto backend = DummySdlBackend();
  ASSERT_TRUE(backend->Open(SmallWindow()));
  ASSERT_TRUE(backend->Pump());
  auto push = [](Uint32 type, Uint8 button, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP) {
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = 10;
      e.button.y = 10;
    } else {
      e.key.keysym.scancode = key;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  };
  push(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_SCANCODE_UNKNOWN);
  push(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_SCANCODE_UNKNOWN);
  push(SDL_KEYDOWN, 0, SDL_SCANCODE_RETURN);
  push(SDL_KEYUP, 0, SDL_SCANCODE_RETURN);
  ASSERT_TRUE(backend->Pump());
  EXPECT_EQ(backend->Input().buttons, kMouseLeft);
  EXPECT_EQ(backend->Input().keys[28], 0x80);
  ASSERT_TRUE(backend->Pump());
  EXPECT_EQ(backend->Input().buttons, 0);
  EXPECT_EQ(backend->Input().keys[28], 0);
  backend->Close();
}

// The work area is asked before the window opens, to scale a large game down to it.
TEST(SdlBackend, WorkAreaIsKnownBeforeTheWindowOpens) {
  auto backend = DummySdlBackend();
  EXPECT_GT(backend->WorkAreaHeight(), 0);
  ASSERT_TRUE(backend->Open(SmallWindow()));
  EXPECT_GT(backend->WorkAreaHeight(), 0);
  backend->Close();
  EXPECT_FALSE(backend->IsOpen());
  // Closed, the video subsystem went down with the window: the next question brings it up again.
  EXPECT_GT(backend->WorkAreaHeight(), 0);
}

TEST(HeadlessBackend, ScriptedInputArrivesAtItsPresent) {
  HeadlessBackend b;
  ASSERT_TRUE(b.Open(WindowOptions{}));
  b.Queue({0, ScriptedEvent::Kind::KeyDown, 29, 0});
  b.Queue({1, ScriptedEvent::Kind::MouseMove, 10, 20});
  b.Queue({1, ScriptedEvent::Kind::ButtonDown, kMouseLeft, 0});
  b.Queue({2, ScriptedEvent::Kind::Wheel, -2, 0});
  EXPECT_TRUE(b.Pump());
  EXPECT_EQ(b.Input().keys[29], 0x80);
  EXPECT_EQ(b.Input().buttons, 0);
  b.Present(nullptr, 0, 0);
  EXPECT_TRUE(b.Pump());
  EXPECT_EQ(b.Input().mouseX, 10);
  EXPECT_EQ(b.Input().mouseY, 20);
  EXPECT_EQ(b.Input().buttons, kMouseLeft);
  EXPECT_EQ(b.TakeWheel(), 0);
  b.Present(nullptr, 0, 0);
  b.Pump();
  EXPECT_EQ(b.TakeWheel(), -2);
  EXPECT_EQ(b.Milliseconds(), 32u);
  // The engine's pointer moves are recorded and read back until the next scripted move.
  b.WarpMouse(5, 6);
  EXPECT_EQ(b.Input().mouseX, 5);
  EXPECT_EQ(b.Input().mouseY, 6);
  EXPECT_EQ(b.MouseWarps(), (std::vector<std::pair<int, int>>{{5, 6}}));
}

TEST(HeadlessBackend, FramesRoundTripThroughPng) {
  const std::string path = (test::ScratchFolder() / "test.png").string();
  const std::vector<uint32_t> frame = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF123456u, 0xFFFFFFFFu, 0xFF000000u};
  ASSERT_TRUE(WritePng(path, frame.data(), 3, 2));
  std::vector<uint32_t> back;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPng(path, &back, &w, &h));
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(back, frame);
  std::filesystem::remove(path);
  EXPECT_FALSE(ReadPng(path, &back, &w, &h));
}

}  // namespace
}  // namespace koru::platform
