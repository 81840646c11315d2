// The display modes on the headless kit's fake desktop and on SDL's offscreen
// driver: the full-screen mode chooser over game sizes, desktops, the player's
// own mode and the system's lists; the desktop-size window with its letterbox,
// origin and window scale; full screen with the kit's refusals and the way back
// to a window; the mode remembered as "CFG_SCR"; the W key, a user resize and
// the mouse mapped through the origin.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/display_mode.h"
#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_input.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "platform/settings_store.h"
#include "screens/graphics_restore.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "support/headless.h"
#include "support/scratch_folder.h"
#include "support/sdl_offscreen.h"

namespace koru::core {
namespace {

using platform::DisplayModeInfo;

class DisplayModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder() / "display";
    std::filesystem::remove_all(folder_);
    platform::SetSettingsFolderForTests(folder_.string());
    state::gRegistryKey = "DisplayModeTest";
    state::gRegistrySection = "Test";
    state::gFullScreenWidth = state::gFullScreenHeight = 0;
    state::gWindowSizePolicy = 0;
    state::gGameMode = state::kModeStopped;
    state::gSubScreen = state::kSubNone;
    ResetInputState();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
  }

  // A fresh headless kit with a window at the game size.
  platform::HeadlessBackend& Headless(int w, int h) {
    UseGame(w, h);
    platform::HeadlessBackend& b = test::FreshHeadlessKit(w, h);
    state::gScreenMode = 0;
    state::gWindowScale = 1.0;
    return b;
  }
  static void UseGame(int w, int h) {
    state::gScreenWidth = state::gDisplayWidth = w;
    state::gScreenHeight = state::gDisplayHeight = h;
    state::gDrawOriginX = state::gDrawOriginY = 0;
  }
  static int SavedMode() { return state::ReadUserInt("CFG_SCR", -1); }
  static std::pair<int, int> BackBufferSize() { return {platform::BackBuffer().width, platform::BackBuffer().height}; }

  std::filesystem::path folder_;
};

// --- The full-screen mode chooser ------------------------------------------------------

struct ChooserCase {
  const char* name;
  int gameW, gameH;
  int desktopW, desktopH;
  int fsX, fsY;
  std::vector<DisplayModeInfo> modes;  // empty: the fake desktop's own list
  int w, h;  // 0 x 0: none suits
};

class Chooser : public DisplayModeTest, public ::testing::WithParamInterface<ChooserCase> {};

TEST_P(Chooser, PicksTheFirstRuleThatApplies) {
  const ChooserCase& c = GetParam();
  platform::HeadlessBackend& b = Headless(c.gameW, c.gameH);
  b.SetDesktop(c.desktopW, c.desktopH);
  if (!c.modes.empty()) b.SetDisplayModes(c.modes);
  state::gFullScreenWidth = c.fsX;
  state::gFullScreenHeight = c.fsY;
  int w = 0, h = 0;
  const bool found = ChooseFullScreenMode(&w, &h);
  EXPECT_EQ(found, c.w != 0);
  if (found) {
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

const std::vector<DisplayModeInfo> kNoExactWide = {
    {1920, 1080, 32}, {1280, 720, 32}, {1024, 768, 32}, {960, 540, 32}, {854, 480, 16}, {800, 600, 32}};

INSTANTIATE_TEST_SUITE_P(
    Games, Chooser,
    ::testing::Values(
        // 640 x 480 widened to 16:9 is 853 x 480; with no such mode the smallest
        // at least that large and below 1706 x 960 (of any depth) is taken.
        ChooserCase{"Small4by3NoExactMode", 640, 480, 1920, 1080, 0, 0, kNoExactWide, 854, 480},
        ChooserCase{"Small4by3OnlyHugeModes", 640, 480, 1920, 1080, 0, 0, {{640, 480, 32}, {3840, 2160, 32}}, 0, 0},
        ChooserCase{"Wide720Exact", 1280, 720, 1920, 1080, 0, 0, {}, 1280, 720},
        ChooserCase{"ExactAt16BitsOnly", 1280, 720, 1920, 1080, 0, 0, {{1920, 1080, 32}, {1280, 720, 16}}, 1280, 720},
        // 1024 x 768 on a 1920 x 1080 desktop: the last 32-bit mode 768 high of
        // 1366, 1360 or 1280 the system lists.
        ChooserCase{"XgaOnFullHd", 1024, 768, 1920, 1080, 0, 0, {}, 1366, 768},
        ChooserCase{"XgaOnFullHdLastListed", 1024, 768, 1920, 1080, 0, 0,
                    {{1366, 768, 32}, {1280, 768, 32}, {1360, 768, 16}, {1920, 1080, 32}}, 1280, 768},
        // On another desktop the wide rule: 1365 x 768, the smallest above it.
        ChooserCase{"XgaOnOtherDesktop", 1024, 768, 1600, 900, 0, 0, {}, 1366, 768},
        ChooserCase{"PlayersOwnMode", 640, 480, 1920, 1080, 1600, 900, {}, 1600, 900},
        ChooserCase{"Svga", 800, 600, 1920, 1080, 0, 0, {{1920, 1080, 32}}, 800, 600}),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return std::string(info.param.name); });

// --- The desktop-size window ------------------------------------------------------------

struct DesktopCase {
  const char* name;
  int gameW, gameH;
  int desktopW, desktopH;
  int displayW, displayH;
  int originX, originY;
  int bars;
  double scale;
};

class DesktopWindow : public DisplayModeTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DesktopWindow, WidensTheGameToTheDesktopAndBack) {
  const DesktopCase& c = GetParam();
  platform::HeadlessBackend& b = Headless(c.gameW, c.gameH);
  b.SetDesktop(c.desktopW, c.desktopH);
  screens::BuildWindowMenuBar(1);
  const int32_t probe = screens::gProbeGraph;
  EXPECT_EQ(SetScreenMode(2), 0);
  EXPECT_EQ(state::gScreenMode, 2);
  EXPECT_EQ(BackBufferSize(), std::make_pair(c.displayW, c.displayH));
  EXPECT_EQ(state::gDisplayWidth, c.displayW);
  EXPECT_EQ(state::gDisplayHeight, c.displayH);
  EXPECT_EQ(state::gDrawOriginX, c.originX);
  EXPECT_EQ(state::gDrawOriginY, c.originY);
  EXPECT_EQ(state::gLetterboxBars, c.bars);
  EXPECT_NEAR(state::gWindowScale, c.scale, 1e-9);
  EXPECT_NEAR(platform::KitGetWindowScale(), c.scale, 1e-9);
  EXPECT_TRUE(b.IsBorderless());
  EXPECT_EQ(b.WindowPosition(), std::make_pair(0, 0));
  EXPECT_TRUE(platform::MenuItems().empty());  // no menu bar over the desktop
  EXPECT_NE(screens::gProbeGraph, probe);  // every graph was made again
  EXPECT_EQ(SavedMode(), 2);

  EXPECT_EQ(SetScreenMode(0), 0);
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_EQ(BackBufferSize(), std::make_pair(c.gameW, c.gameH));
  EXPECT_EQ(state::gDrawOriginX, 0);
  EXPECT_EQ(state::gDrawOriginY, 0);
  EXPECT_EQ(state::gLetterboxBars, 0);
  EXPECT_EQ(state::gWindowScale, 1.0);
  EXPECT_FALSE(b.IsBorderless());
  EXPECT_FALSE(platform::MenuItems().empty());
  EXPECT_EQ(SavedMode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Games, DesktopWindow,
    ::testing::Values(
        // 800 x 600 on 1920 x 1080: a 1067 x 600 mode (1067.17), side bars of 133, scale 1.799...
        DesktopCase{"SvgaOnFullHd", 800, 600, 1920, 1080, 1067, 600, 133, 0, 1, 1920.0 / 1067},
        DesktopCase{"WideOnFullHd", 1280, 720, 1920, 1080, 1280, 720, 0, 0, 0, 1.5},
        // A desktop narrower than the game: bars at top and bottom, scaled by height.
        DesktopCase{"VgaOnSxga", 640, 480, 1280, 1024, 640, 512, 0, 16, 2, 2.0},
        DesktopCase{"WideOnXga", 800, 450, 1024, 768, 800, 600, 0, 75, 2, 1.28}),
    [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

// When the widened mode cannot be set the window stays, with the game's origin
// and size, and nothing is written.
TEST_F(DisplayModeTest, ARefusedDesktopModeLeavesTheWindow) {
  platform::HeadlessBackend& b = Headless(800, 600);
  b.RefuseGraphicsMode(1067, 600, 0);
  EXPECT_EQ(SetScreenMode(2), 1);
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_EQ(state::gDisplayWidth, 800);
  EXPECT_EQ(state::gDrawOriginX, 0);
  EXPECT_EQ(state::gLetterboxBars, 0);
  EXPECT_EQ(BackBufferSize(), std::make_pair(800, 600));
  EXPECT_FALSE(b.IsBorderless());
  EXPECT_EQ(SavedMode(), -1);
  // At 16 bits it can be set.
  platform::HeadlessBackend& again = Headless(800, 600);
  again.RefuseGraphicsMode(1067, 600, 32);
  EXPECT_EQ(SetScreenMode(2), 0);
  EXPECT_EQ(again.BackBufferMode().bitsPerPixel, 16);
}

// --- Full screen -----------------------------------------------------------------------

TEST_F(DisplayModeTest, FullScreenAtTheChosenModeAndBack) {
  platform::HeadlessBackend& b = Headless(1024, 768);
  EXPECT_EQ(SetScreenMode(1), 0);
  EXPECT_TRUE(b.IsFullScreen());
  EXPECT_EQ(BackBufferSize(), std::make_pair(1366, 768));
  EXPECT_EQ(state::gDrawOriginX, 171);
  EXPECT_EQ(state::gDrawOriginY, 0);
  EXPECT_EQ(state::gLetterboxBars, 1);
  EXPECT_EQ(state::gWindowScale, 1.0);
  EXPECT_EQ(SavedMode(), 1);
  // The same mode again does nothing, not even a registry write.
  state::WriteUserInt("CFG_SCR", 7);
  EXPECT_EQ(SetScreenMode(1), 0);
  EXPECT_EQ(SavedMode(), 7);
  EXPECT_EQ(SetScreenMode(0), 0);
  EXPECT_FALSE(b.IsFullScreen());
  EXPECT_EQ(BackBufferSize(), std::make_pair(1024, 768));
  EXPECT_EQ(state::gLetterboxBars, 0);
  EXPECT_EQ(SavedMode(), 0);
}

// The player's own mode sets the bars from it; from the desktop-size window
// full screen passes through the game size.
TEST_F(DisplayModeTest, ThePlayersModeAndTheWayFromTheDesktopWindow) {
  platform::HeadlessBackend& b = Headless(640, 480);
  state::gFullScreenWidth = 1600;
  state::gFullScreenHeight = 900;
  ASSERT_EQ(SetScreenMode(2), 0);
  EXPECT_EQ(SetScreenMode(1), 0);
  EXPECT_TRUE(b.IsFullScreen());
  EXPECT_EQ(BackBufferSize(), std::make_pair(1600, 900));
  EXPECT_EQ(state::gDrawOriginX, 480);
  EXPECT_EQ(state::gDrawOriginY, 210);
  EXPECT_EQ(state::gLetterboxBars, 3);
  EXPECT_EQ(state::gWindowScale, 1.0);
  EXPECT_EQ(SetScreenMode(2), 0);
  EXPECT_FALSE(b.IsFullScreen());
  EXPECT_EQ(BackBufferSize(), std::make_pair(853, 480));
  EXPECT_EQ(state::gLetterboxBars, 1);
}

struct RefusalCase {
  const char* name;
  int fullScreenRefusals;
  bool refuseDisplayMode;  // both depths of 1366 x 768
  int result;
  int mode;
};

class Refusals : public DisplayModeTest, public ::testing::WithParamInterface<RefusalCase> {};

// A first refusal of full screen is tried once more from a window at the mode's
// size; a second one, or a mode that cannot be set, falls back to a window at the
// game size with "CFG_SCR" 0.
TEST_P(Refusals, FallBackToAWindowAtTheGameSize) {
  const RefusalCase& c = GetParam();
  platform::HeadlessBackend& b = Headless(1024, 768);
  b.RefuseFullScreen(c.fullScreenRefusals);
  if (c.refuseDisplayMode) b.RefuseGraphicsMode(1366, 768, 0);
  EXPECT_EQ(SetScreenMode(1), c.result);
  EXPECT_EQ(state::gScreenMode, c.mode);
  EXPECT_EQ(b.IsFullScreen(), c.mode == 1);
  EXPECT_EQ(SavedMode(), c.mode);
  if (c.mode == 0) {
    EXPECT_EQ(BackBufferSize(), std::make_pair(1024, 768));
    EXPECT_EQ(state::gDisplayWidth, 1024);
    EXPECT_EQ(state::gLetterboxBars, 0);
    EXPECT_FALSE(platform::MenuItems().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Kit, Refusals,
                         ::testing::Values(RefusalCase{"RefusedOnce", 1, false, 0, 1},
                                           RefusalCase{"RefusedTwice", 2, false, 1, 0},
                                           RefusalCase{"ModeRefused", 0, true, 1, 0},
                                           RefusalCase{"RefusedOnceThenModeRefused", 1, true, 1, 0}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayModeTest, NoSuitableModeChangesNothing) {
  platform::HeadlessBackend& b = Headless(640, 480);
  b.SetDisplayModes({{3840, 2160, 32}});
  EXPECT_EQ(SetScreenMode(1), 1);
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_FALSE(b.IsFullScreen());
  EXPECT_EQ(SavedMode(), -1);
  EXPECT_EQ(SetScreenMode(5), 1);  // no such mode
  EXPECT_EQ(state::gScreenMode, 0);
}

// --- Input -------------------------------------------------------------------------------

TEST_F(DisplayModeTest, TheWKeyTheMouseAndAUserResize) {
  platform::HeadlessBackend& b = Headless(800, 600);
  EXPECT_TRUE(HandleKeyDown(state::kKeyW));
  ASSERT_EQ(state::gScreenMode, 2);
  // The mouse in the widened mode lands on the game screen through the origin.
  b.Queue({b.PresentCount(), platform::ScriptedEvent::Kind::MouseMove, 133 + 70, 90});
  platform::KitPumpMessages();
  PollInput();
  EXPECT_EQ(state::gMouseX, 70);
  EXPECT_EQ(state::gMouseY, 90);
  EXPECT_EQ(state::gRawMouseX, 203);
  // The player drags the window's size: it is a plain window again, and stays one.
  b.SimulateUserResize(1.2);
  PollInput();
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_EQ(state::gDrawOriginX, 0);
  EXPECT_EQ(state::gWindowScale, 1.0);
  EXPECT_EQ(platform::KitGetWindowScale(), 1.0);
  EXPECT_EQ(SavedMode(), 0);
  PollInput();
  EXPECT_EQ(state::gWindowScale, 1.0);
  // W goes to the desktop-size window and back.
  EXPECT_TRUE(HandleKeyDown(state::kKeyW));
  EXPECT_EQ(state::gScreenMode, 2);
  EXPECT_TRUE(HandleKeyDown(state::kKeyW));
  EXPECT_EQ(state::gScreenMode, 0);
}

// Leaving the desktop-size window for a work area too low for the game and
// its frame scales the window down, as a first start does.
TEST_F(DisplayModeTest, LeavingTheDesktopWindowFitsTheWorkArea) {
  platform::HeadlessBackend& b = Headless(640, 480);
  b.SetWorkAreaHeight(500);
  ASSERT_EQ(SetScreenMode(2), 0);
  EXPECT_EQ(SetScreenMode(0), 0);
  EXPECT_DOUBLE_EQ(state::gWindowScale, 500.0 / 544.0);
  EXPECT_DOUBLE_EQ(platform::KitGetWindowScale(), 500.0 / 544.0);
}

// The system's pixel density as the window opened; 0 (unknown) reads as 96.
TEST_F(DisplayModeTest, ScreenDensity) {
  for (const auto& [reported, read] : {std::pair{96, 96}, {0, 96}, {144, 144}}) {
    platform::ResetKit();
    platform::HeadlessBackend& b = platform::UseHeadlessBackend();
    EXPECT_EQ(platform::GetScreenDpi(), 96);  // before the window opens
    b.SetScreenDpi(reported);
    platform::KitInitialize();
    EXPECT_EQ(platform::GetScreenDpi(), read);
  }
}

// --- SDL ----------------------------------------------------------------------------------

// A frame shown and the window's events taken, as the frame loop does.
void PresentAndPoll() {
  core::ComposeFrame();
  platform::KitPresentScreen();
  platform::KitPumpMessages();
  PollInput();
}

// An SDL window on `driver` for a game of w x h, as the program opens it; false
// when the driver cannot make one.
bool OpenSdlWindow(const char* driver, int w, int h) {
  setenv("SDL_VIDEODRIVER", driver, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::ResetKit();
  platform::SetBackend(platform::MakeSdlBackend());
  state::gScreenWidth = state::gDisplayWidth = w;
  state::gScreenHeight = state::gDisplayHeight = h;
  state::gDrawOriginX = state::gDrawOriginY = 0;
  state::gScreenMode = 0;
  state::gWindowScale = 1.0;
  platform::KitSetDisplayMode(w, h, 32, 60);
  return platform::KitInitialize() == 0;
}

SDL_Window* OnlyWindow() {
  for (Uint32 id = 1; id < 256; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  }
  return nullptr;
}

// The three modes on SDL's offscreen driver (a 1024 x 768 desktop with no list
// of modes): the desktop-size window is a borderless window covering it, full
// screen at the player's mode is SDL's full screen, and the window comes back.
TEST_F(DisplayModeTest, TheThreeModesOnSdl) {
  test::IgnoreDriverAllocations ignore;
  if (!OpenSdlWindow("offscreen", 800, 450)) GTEST_SKIP() << "no SDL offscreen video driver";
  SDL_Window* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(platform::GetScreenDpi(), 96);
  int w = 0, h = 0;
  platform::GetDesktopSize(&w, &h);
  ASSERT_EQ(std::make_pair(w, h), std::make_pair(1024, 768));

  ASSERT_EQ(SetScreenMode(2), 0);
  EXPECT_EQ(BackBufferSize(), std::make_pair(800, 600));
  EXPECT_EQ(state::gDrawOriginY, 75);
  SDL_GetWindowSize(window, &w, &h);
  // (The offscreen driver draws no frame, so it keeps no borderless flag either.)
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1024, 768));
  // A present and a pump in the mode: the window's own size is no user resize.
  PresentAndPoll();
  EXPECT_EQ(state::gScreenMode, 2);

  // The offscreen driver lists no mode: full screen only at the player's own.
  EXPECT_EQ(SetScreenMode(1), 1);
  EXPECT_EQ(state::gScreenMode, 0);  // the desktop window was already left
  state::gFullScreenWidth = 1024;
  state::gFullScreenHeight = 768;
  ASSERT_EQ(SetScreenMode(1), 0);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(BackBufferSize(), std::make_pair(1024, 768));
  EXPECT_EQ(state::gDrawOriginX, 112);
  EXPECT_EQ(state::gDrawOriginY, 159);
  PresentAndPoll();
  EXPECT_EQ(state::gScreenMode, 1);

  ASSERT_EQ(SetScreenMode(0), 0);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  platform::KitPresentScreen();  // the window's menu bar comes back above the game
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(800, 450 + 24));
  EXPECT_EQ(BackBufferSize(), std::make_pair(800, 450));
  platform::KitShutdown();
}

// SDL's dummy driver lists one mode, 1024 x 768. Asked for another, SDL would
// take the closest it has and stretch the game over it: a full-screen mode the
// display does not have falls back to a window at the game size instead, with
// its menu strip and "CFG_SCR" 0; the mode it has is taken.
TEST_F(DisplayModeTest, AModeTheDisplayLacksFallsBackToAWindowOnSdl) {
  test::IgnoreDriverAllocations ignore;
  if (!OpenSdlWindow("dummy", 640, 480)) GTEST_SKIP() << "no SDL dummy video driver";
  SDL_Window* window = OnlyWindow();
  ASSERT_NE(window, nullptr);
  auto displayMode = [] {
    SDL_DisplayMode m{};
    SDL_GetCurrentDisplayMode(0, &m);
    return std::make_pair(m.w, m.h);
  };

  state::gFullScreenWidth = 800;
  state::gFullScreenHeight = 600;
  EXPECT_EQ(SetScreenMode(1), 1);
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(BackBufferSize(), std::make_pair(640, 480));
  EXPECT_EQ(state::gDrawOriginX, 0);
  EXPECT_EQ(state::gLetterboxBars, 0);
  EXPECT_FALSE(platform::MenuItems().empty());
  EXPECT_EQ(SavedMode(), 0);

  state::gFullScreenWidth = 1024;
  state::gFullScreenHeight = 768;
  ASSERT_EQ(SetScreenMode(1), 0);
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(displayMode(), std::make_pair(1024, 768));
  EXPECT_EQ(BackBufferSize(), std::make_pair(1024, 768));
  EXPECT_EQ(state::gDrawOriginX, 192);
  EXPECT_EQ(state::gDrawOriginY, 144);
  EXPECT_EQ(SavedMode(), 1);
  ASSERT_EQ(SetScreenMode(0), 0);
  EXPECT_EQ(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN, 0u);
  EXPECT_EQ(BackBufferSize(), std::make_pair(640, 480));
  platform::KitShutdown();
}

}  // namespace
}  // namespace koru::core
