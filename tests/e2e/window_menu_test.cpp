// The window's menu strip in the sample game, played headless through the
// program's own entry: a saved display mode the display cannot show leaves the
// start in a window with its strip, and coming back to the window from the
// desktop-size one shows the strip as the game stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/menu.h"
#include "presentation/choices.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "support/menu_strip.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class WindowMenuStrip : public SampleChapterTest {
 protected:
  void SetUp() override {
    SampleChapterTest::SetUp();
    screens::gWindowMenuEnabled = 0;  // as a program starts
  }
};

struct SavedModeCase {
  const char* name;
  int savedMode;
  void (*display)(platform::HeadlessBackend& b);
};

class SavedScreenMode : public WindowMenuStrip, public ::testing::WithParamInterface<SavedModeCase> {};

// The start opens the window while the saved mode is in force, and applies it
// afterwards; when that fails the window gets its strip after all, and the mode
// is not tried again at the next start.
TEST_P(SavedScreenMode, ThatTheDisplayCannotShowLeavesAWindowWithItsStrip) {
  const SavedModeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP story\n"));
  ASSERT_FALSE(state::LoadSettings());  // the record's settings key, for the value below
  state::WriteUserInt("CFG_SCR", c.savedMode);
  c.display(*backend_);
  int mode = -1;
  std::size_t items = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              mode = state::gScreenMode;
              items = platform::MenuItems().size();
              Close(presents);
            }),
            0);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(items, 6u);
  EXPECT_EQ(state::ReadUserInt("CFG_SCR", -1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SavedScreenMode,
    ::testing::Values(
        SavedModeCase{"FullScreenWithoutASuitableMode", 1,
                      [](platform::HeadlessBackend& b) { b.SetDisplayModes({{3840, 2160, 32}}); }},
        SavedModeCase{"DesktopWindowRefused", 2,
                      [](platform::HeadlessBackend& b) { b.RefuseGraphicsMode(853, 480, 0); }}),
    [](const ::testing::TestParamInfo<SavedModeCase>& info) { return std::string(info.param.name); });

// The cliff walk: W widens the window at the choice, the choice is taken there,
// and W brings the window back on the next page. The strip is then what a
// refresh of the menu state makes of the game as it stands, not greyed through.
TEST_F(WindowMenuStrip, BackFromTheDesktopWindowTheStripFollowsTheGame) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP panorama\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  bool widened = false, chose = false;
  std::vector<std::string> back, refreshed;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (backend_->HasQueuedEvents() || closed_) return;
              if (state::gGameMode == state::kModeChoice && state::gBlockingEffect == state::kEffectNone && !chose) {
                if (state::gScreenMode != 2) {
                  if (!widened) Key(presents, state::kKeyW);
                  widened = true;
                  return;
                }
                chose = true;
                const int x = state::gDrawOriginX + (presentation::gAreaLeft[1] + presentation::gAreaRight[1]) / 2;
                const int y = state::gDrawOriginY + (presentation::gAreaTop[1] + presentation::gAreaBottom[1]) / 2;
                return Click(presents, x, y);
              }
              if (!chose) return AnswerPageWaits(presents);
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              if (state::gScreenMode == 2) return Key(presents, state::kKeyW);
              back = MenuItemNames();
              screens::UpdateWindowMenuState(0);  // as a screen closing refreshes it
              refreshed = MenuItemNames();
              Close(presents);
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_TRUE(chose);
  EXPECT_EQ(back, refreshed);
  EXPECT_NE(std::find(back.begin(), back.end(), screens::kItemLoad), back.end());
}

}  // namespace
}  // namespace koru::test
