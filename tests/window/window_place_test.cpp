// The window under a window manager that frames it (openbox: a title bar and a
// border): W covers the desktop with the game and W brings the window back where
// it stood, however often; the desktop-size window covers the desktop from its top
// left corner; a game started in a mode that covers the desktop gives, at W, the
// framed window where a framed start puts it.
#include <gtest/gtest.h>

#include <vector>

#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "window/real_window.h"

namespace koru::test {
namespace {

class WindowPlace : public RealWindowTest {
 protected:
  // Where the framed window at the game's size stands, settled on the first page
  // of a start in `savedMode`: at once from a framed start, else after W (twice
  // from full screen, which W leaves for the desktop-size window).
  ClientArea FramedWindowOfAStartIn(int savedMode) {
    EXPECT_FALSE(state::LoadSettings());  // the record's settings key, for the values below
    const auto [screenWidth, screenHeight] = screen_->Size();
    state::WriteUserInt("CFG_SCR", savedMode);
    // Full screen at the display's own mode, the one an X server without a screen has.
    state::WriteUserInt("FS_X", screenWidth);
    state::WriteUserInt("FS_Y", screenHeight);
    closed_ = false;
    stillFor_ = 0;
    ClientArea framed;
    EXPECT_EQ(RunInWindow([&](uint32_t) {
                if (!PageShown() || !Settled()) return;
                if (state::gScreenMode != 0) {
                  PressKey(SDL_SCANCODE_W);
                  stillFor_ = 0;
                  return;
                }
                framed = last_;
                Close();
              }),
              0);
    EXPECT_FALSE(stuck_) << "a start in mode " << savedMode;
    return framed;
  }
};

TEST_F(WindowPlace, RoundTripsToTheDesktopWindowPutTheWindowBackWhereItStood) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  constexpr int kRounds = 3;
  ClientArea before;
  std::vector<ClientArea> covering, back;
  bool widening = true;
  EXPECT_EQ(RunInWindow([&](uint32_t) {
              if (!PageShown() || !Settled()) return;
              const int wanted = widening ? 0 : 2;
              if (state::gScreenMode != wanted) return;
              if (widening) {
                if (back.empty() && covering.empty()) before = last_;
                if (!covering.empty()) back.push_back(last_);
                if (static_cast<int>(back.size()) == kRounds) return Close();
              } else {
                covering.push_back(last_);
              }
              PressKey(SDL_SCANCODE_W);
              widening = !widening;
              stillFor_ = 0;
            }),
            0);
  EXPECT_FALSE(stuck_);
  const auto [screenWidth, screenHeight] = screen_->Size();
  EXPECT_GT(before.y, 0) << "the window opened framed, below the top of the screen";
  ASSERT_EQ(back.size(), static_cast<std::size_t>(kRounds));
  for (int i = 0; i < kRounds; ++i) {
    SCOPED_TRACE(::testing::Message() << "round " << i + 1);
    EXPECT_EQ(covering[i], (ClientArea{0, 0, screenWidth, screenHeight}));
    EXPECT_EQ(back[i], before);
  }
}

// Started in full screen or in the desktop-size window, W gives the framed window
// at the place a framed start gives it, its menu strip and all, not lower by
// half the strip as the window that opened for the covering mode stood.
TEST_F(WindowPlace, WFromACoveringStartPutsTheWindowWhereAFramedStartDoes) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  const ClientArea framedStart = FramedWindowOfAStartIn(0);
  ASSERT_GT(framedStart.width, 0);
  EXPECT_EQ(framedStart.height, state::gScreenHeight + 24) << "the game below its menu strip";
  for (const int savedMode : {2, 1}) {
    SCOPED_TRACE(::testing::Message() << "a start in mode " << savedMode);
    EXPECT_EQ(FramedWindowOfAStartIn(savedMode), framedStart);
  }
}

}  // namespace
}  // namespace koru::test
