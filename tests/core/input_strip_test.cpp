// The menu strip of the SDL window, run on SDL's offscreen video driver: the
// window grows by the strip, its clicks choose items and never reach the game;
// the kit's overlay is drawn at the window's own pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_text.h"
#include "platform/kit_window.h"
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

// The kit's overlay is drawn, on a frame that drew it, over its rectangle of
// the enlarged game picture at the window's own pixels: a pattern of
// single-pixel columns comes through whole, which nothing enlarged from the
// back buffer could show. On a frame that did not draw it, or taken away, the
// game picture shows there.
TEST_F(MenuStrip, TheOverlayIsShownAtTheWindowsOwnPixels) {
  ASSERT_NE(window_, nullptr);
  SDL_Renderer* renderer = SDL_GetRenderer(window_);
  ASSERT_NE(renderer, nullptr);
  backend_->SetScale(2.0);
  const std::vector<uint32_t> game(320 * 240, 0xFF808080u);
  const int soft = KitCreateSoftImageNoAlpha(640, 48);
  uint8_t* px = KitGetSoftImagePixels(soft);
  ASSERT_NE(px, nullptr);
  for (int i = 0; i < 640 * 48; ++i) {
    const uint8_t v = (i % 640) % 2 == 0 ? 0xFF : 0x00;
    px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = v;
    px[i * 4 + 3] = 0xFF;
  }
  ASSERT_EQ(KitSetScreenOverlay(soft, 0, 0, 320, 24), 0);
  KitDeleteSoftImage(soft);
  // The strip above the game, the overlay over the game's top 24 rows, at twice their size.
  const SDL_Rect area{0, 24, 640, 48};
  std::vector<uint32_t> shown(640 * 48);
  auto read = [&] {
    IgnoreDriverAllocations ignore;
    backend_->Present(game.data(), 320, 240);
    return SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640 * 4) == 0;
  };
  const auto gameShown = [&] {
    int wrong = 0;
    for (uint32_t p : shown) wrong += (p & 0xFFFFFFu) != 0x808080u;
    return wrong;
  };
  ASSERT_TRUE(read()) << SDL_GetError();
  EXPECT_EQ(gameShown(), 0) << "not drawn this frame";
  KitDrawScreenOverlay();
  ASSERT_TRUE(read()) << SDL_GetError();
  int wrong = 0;
  for (int i = 0; i < 640 * 48; ++i) wrong += (shown[i] & 0xFFFFFFu) != ((i % 640) % 2 == 0 ? 0xFFFFFFu : 0u);
  EXPECT_EQ(wrong, 0);
  KitSetScreenOverlay(-1, 0, 0, 0, 0);
  KitDrawScreenOverlay();
  ASSERT_TRUE(read()) << SDL_GetError();
  EXPECT_EQ(gameShown(), 0) << "taken away";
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
