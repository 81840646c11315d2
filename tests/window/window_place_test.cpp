// The window under a window manager that frames it (openbox: a title bar and a
// border): W covers the desktop with the game and W brings the window back where
// it stood, however often; the desktop-size window covers the desktop from its top
// left corner.
#include <gtest/gtest.h>

#include <vector>

#include "state/game_state.h"
#include "window/real_window.h"

namespace koru::test {
namespace {

class WindowPlace : public RealWindowTest {};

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

}  // namespace
}  // namespace koru::test
