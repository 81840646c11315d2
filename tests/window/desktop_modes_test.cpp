// The sample in the modes that cover the screen, in a real window: the top bar of
// the desktop-size window is shown at the window's own pixels, as the overlay the
// engine drew for that scale, not enlarged from the game picture; and a game whose
// player left it in a mode that covers the screen starts covering it, the game
// picture in the middle, and W brings a framed window at the game's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/display_mode.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "screens/system_menu.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "window/real_window.h"

namespace koru::test {
namespace {

// Two colours (0xRRGGBB) alike in every channel, as a picture enlarged by
// interpolation shows its own pixel.
bool Alike(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
  }
  return true;
}

class DesktopModes : public RealWindowTest {};

// In a replay, so that all seven cells have labels. The screen shows the overlay's
// own pixels one for one over the bar's place, and each label there is as wide as
// the game's label times the window's scale.
TEST_F(DesktopModes, TheTopBarIsShownAtTheWindowsOwnPixels) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*SAVECTRL 0\n!S1=2\n*BG HARBOUR,0\n回想の頁。\n"));
  enum { kPage, kWide, kBar, kDone } phase = kPage;
  std::vector<uint32_t> shown, drawn;
  int overlayWidth = 0, overlayHeight = 0, barLeft = 0;
  double scale = 0;
  uint32_t barFrom = 0;
  EXPECT_EQ(RunInWindow([&](uint32_t presents) {
              switch (phase) {
                case kPage:
                  if (!PageShown() || !Settled()) return;
                  PressKey(SDL_SCANCODE_W);
                  phase = kWide;
                  return;
                case kWide:
                  if (state::gScreenMode != 2 || !Settled()) return;
                  // The pointer at the top edge, over the game's middle.
                  MovePointer(last_.width / 2, 4);
                  phase = kBar;
                  return;
                case kBar: {
                  if (screens::gSystemMenuMode != screens::kMenuTopBar) return;
                  if (barFrom == 0) barFrom = presents;
                  if (presents < barFrom + 2) return;
                  const platform::ScreenOverlay& o = platform::KitScreenOverlay();
                  scale = state::gWindowScale;
                  overlayWidth = o.pixelWidth;
                  overlayHeight = o.pixelHeight;
                  drawn.assign(o.pixels.begin(), o.pixels.end());
                  for (uint32_t& p : drawn) p &= 0xFFFFFFu;
                  barLeft = static_cast<int>(std::lround(o.x * static_cast<double>(last_.width) /
                                                         state::gDisplayWidth));
                  shown = screen_->Pixels(last_.x + barLeft, last_.y, overlayWidth, overlayHeight);
                  phase = kDone;
                  return Close();
                }
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  ASSERT_EQ(phase, kDone);
  EXPECT_GT(scale, 2.0);
  ASSERT_GT(overlayWidth, 0);
  EXPECT_NEAR(overlayWidth, state::gScreenWidth * scale, 1.0);
  ASSERT_EQ(shown.size(), drawn.size());
  int differing = 0;
  for (std::size_t i = 0; i < shown.size(); ++i) differing += shown[i] != drawn[i];
  EXPECT_EQ(differing, 0) << "of " << shown.size() << " pixels, at " << barLeft << " on the screen";
  // The labels drawn at the window's size: the bar's ink spans most of its cells at
  // the scale, not the game picture's 16-pixel text enlarged.
  int inkRows = 0;
  for (int y = 0; y < overlayHeight; ++y) {
    bool ink = false;
    for (int x = 0; x < overlayWidth; ++x) ink = ink || (shown[static_cast<std::size_t>(y) * overlayWidth + x] & 0xFF) < 0x80;
    inkRows += ink;
  }
  EXPECT_GE(inkRows, static_cast<int>(12 * scale)) << "labels as tall as the scaled face's";
}

struct SavedModeCase {
  const char* name;
  int savedMode;
};

class CoveringStart : public DesktopModes, public ::testing::WithParamInterface<SavedModeCase> {};

// The saved mode is applied as the game starts: the window covers the screen from
// its corner with the game picture in its middle; W (twice from full screen, which
// it leaves for the desktop-size window) gives a framed window at the game's size
// below the window manager's title bar, its menu strip above the game, and W again
// covers the screen once more.
TEST_P(CoveringStart, StartsCoveringTheScreenAndWGivesAFramedWindow) {
  const SavedModeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  ASSERT_FALSE(state::LoadSettings());  // the record's settings key, for the values below
  const auto [screenWidth, screenHeight] = screen_->Size();
  state::WriteUserInt("CFG_SCR", c.savedMode);
  // Full screen at the display's own mode, the one an X server without a screen has.
  state::WriteUserInt("FS_X", screenWidth);
  state::WriteUserInt("FS_Y", screenHeight);
  enum { kCovering, kWindow, kCoveringAgain, kDone } phase = kCovering;
  ClientArea covering, window, coveringAgain;
  int startMode = -1;
  std::size_t stripItems = 0;
  uint32_t middleShown = 0, middleDrawn = 1;
  EXPECT_EQ(RunInWindow([&](uint32_t) {
              if (!PageShown() || !Settled()) return;
              switch (phase) {
                case kCovering: {
                  startMode = state::gScreenMode;
                  covering = last_;
                  const platform::ScreenBuffer& b = platform::BackBuffer();
                  middleDrawn = b.pixels[static_cast<std::size_t>(b.height / 2) * b.width + b.width / 2] & 0xFFFFFFu;
                  const std::vector<uint32_t> middle = screen_->Pixels(screenWidth / 2, screenHeight / 2, 1, 1);
                  middleShown = middle.empty() ? 0 : middle[0];
                  PressKey(SDL_SCANCODE_W);
                  stillFor_ = 0;
                  phase = kWindow;
                  return;
                }
                case kWindow:
                  // From full screen W gives the desktop-size window first.
                  if (state::gScreenMode != 0) {
                    PressKey(SDL_SCANCODE_W);
                    stillFor_ = 0;
                    return;
                  }
                  window = last_;
                  stripItems = platform::MenuItems().size();
                  PressKey(SDL_SCANCODE_W);
                  stillFor_ = 0;
                  phase = kCoveringAgain;
                  return;
                case kCoveringAgain:
                  if (state::gScreenMode != 2) return;
                  coveringAgain = last_;
                  phase = kDone;
                  return Close();
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  EXPECT_EQ(startMode, c.savedMode);
  const ClientArea wholeScreen{0, 0, screenWidth, screenHeight};
  EXPECT_EQ(covering, wholeScreen);
  EXPECT_TRUE(Alike(middleShown, middleDrawn))
      << std::hex << middleShown << " shown, " << middleDrawn << " drawn: the game picture's middle in the screen's middle";
  EXPECT_EQ(window.width, state::gScreenWidth);
  EXPECT_EQ(window.height, state::gScreenHeight + 24) << "the game below its menu strip";
  EXPECT_GT(window.y, 0) << "below the window manager's title bar";
  EXPECT_GE(window.x, 0);
  EXPECT_LE(window.x + window.width, screenWidth);
  EXPECT_LE(window.y + window.height, screenHeight);
  EXPECT_GT(stripItems, 0u);
  EXPECT_EQ(coveringAgain, wholeScreen);
}

INSTANTIATE_TEST_SUITE_P(Sample, CoveringStart,
                         ::testing::Values(SavedModeCase{"FullScreen", 1}, SavedModeCase{"DesktopWindow", 2}),
                         [](const ::testing::TestParamInfo<SavedModeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace koru::test
