// The menu strip of the SDL window, run on SDL's offscreen video driver: the
// window grows by the strip, its clicks choose items and never reach the game.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/backend.h"
#include "platform/kit_text.h"
#include "platform/menu.h"
#include "support/sdl_offscreen.h"

namespace koru::platform {
namespace {

using test::IgnoreDriverAllocations;

class MenuStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    KitClearMenu();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The software renderer: no GL driver is loaded (and none leaks under the sanitizers).
    setenv("SDL_RENDER_DRIVER", "software", 1);
    backend_ = MakeSdlBackend();
    WindowOptions options;
    options.width = 320;
    options.height = 240;
    KitAddMenuItem("", "Save");
    KitAddMenuItem("", "Load");
    KitAddMenuItem("End", "Quit");
    IgnoreDriverAllocations ignore;
    if (!backend_->Open(options)) GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    window_ = SDL_GetWindowFromID(1);
    for (Uint32 id = 1; !window_ && id < 16; ++id) window_ = SDL_GetWindowFromID(id);
  }
  void TearDown() override {
    IgnoreDriverAllocations ignore;
    if (backend_) backend_->Close();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_RENDER_DRIVER");
  }
  void Button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    IgnoreDriverAllocations ignore;
    SDL_PushEvent(&e);
    backend_->Pump();
  }
  void Click(int x, int y) {
    Button(SDL_MOUSEBUTTONDOWN, x, y);
    Button(SDL_MOUSEBUTTONUP, x, y);
  }

  std::unique_ptr<Backend> backend_;
  SDL_Window* window_ = nullptr;
};

TEST_F(MenuStrip, StripAboveTheGameTakesItsClicks) {
  ASSERT_NE(window_, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240 + 24);
  // A press on the first item chooses it and is not a game press.
  Button(SDL_MOUSEBUTTONDOWN, 10, 12);
  EXPECT_EQ(backend_->Input().buttons, 0);
  EXPECT_LT(backend_->Input().mouseY, 0);
  Button(SDL_MOUSEBUTTONUP, 10, 12);
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 1);
  // The game's top row is just below the strip.
  Button(SDL_MOUSEBUTTONDOWN, 10, 24);
  EXPECT_EQ(backend_->Input().buttons, kMouseLeft);
  EXPECT_EQ(backend_->Input().mouseY, 0);
  Button(SDL_MOUSEBUTTONUP, 10, 24);
  EXPECT_EQ(backend_->Input().buttons, 0);
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 0);
}

TEST_F(MenuStrip, SubMenusOpenAndGreyItemsRefuse) {
  ASSERT_NE(window_, nullptr);
  // "End", the third cell of the bar, opens its menu, whose first row lies just below the strip.
  const int x = 4 + (MeasureTextAt("Save", 16) + 20) + (MeasureTextAt("Load", 16) + 20) + 2;
  Click(x, 12);
  Click(x + 4, 24 + 8);
  EXPECT_EQ(KitWasMenuItemChosen("Quit"), 1);
  // The click that chose it closed the menu: the same place is the game's again.
  Button(SDL_MOUSEBUTTONDOWN, x + 4, 24 + 8);
  EXPECT_EQ(backend_->Input().buttons, kMouseLeft);
  Button(SDL_MOUSEBUTTONUP, x + 4, 24 + 8);
  // A greyed-out item is not chosen.
  KitEnableMenuItem("Save", 0);
  Click(10, 12);
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 0);
}

TEST_F(MenuStrip, UserResizeSetsTheScale) {
  ASSERT_NE(window_, nullptr);
  EXPECT_EQ(backend_->Scale(), 1.0);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  e.window.data1 = 480;
  e.window.data2 = 360 + 24;
  SDL_PushEvent(&e);
  backend_->Pump();
  EXPECT_DOUBLE_EQ(backend_->Scale(), 1.5);
  // A size the program sets itself is not a user's resize.
  backend_->SetScale(2.0);
  e.window.data1 = 640;
  SDL_PushEvent(&e);
  backend_->Pump();
  EXPECT_DOUBLE_EQ(backend_->Scale(), 2.0);
}

}  // namespace
}  // namespace koru::platform
