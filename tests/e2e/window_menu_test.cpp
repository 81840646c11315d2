// The window's menu strip and the full-screen top bar in the sample game,
// played headless through the program's own entry: a saved display mode the
// display cannot show leaves the start in a window with its strip; coming back
// to the window from the desktop-size one shows the strip as the game stands,
// closes the top bar and puts the window back where it stood; the top bar fits
// the game, is drawn at the window's own resolution and offers saving only in
// a game in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "support/menu_strip.h"
#include "support/sample_chapter.h"
#include "support/top_bar.h"

namespace koru::test {
namespace {

// A page outside a game (S1 0, saving not locked), and one in a replay (S1 2),
// each played from the start.
constexpr char kPageOutsideAGame[] = "*SAVECTRL 0\n*BG HARBOUR,0\nゲームの外の頁。\n";
constexpr char kPageInAReplay[] = "*SAVECTRL 0\n!S1=2\n*BG HARBOUR,0\n回想の頁。\n";

class WindowMenuStrip : public SampleChapterTest {
 protected:
  void SetUp() override {
    SampleChapterTest::SetUp();
    screens::gWindowMenuEnabled = 0;  // as a program starts
  }

  // Plays to the first page, widens the window with W and touches the top edge;
  // from the present that shows the top bar on, `withBar` gets every present
  // until it answers true.
  void PlayWithTopBar(const std::function<bool(uint32_t presents)>& withBar) {
    bool widened = false, opened = false;
    EXPECT_EQ(Run([&](uint32_t presents) {
                if (closed_) return;
                if (!opened) {
                  if (backend_->HasQueuedEvents()) return;
                  if (state::gScreenMode != 2) {
                    if (widened || !PageShown()) return;
                    Key(presents, state::kKeyW);
                    widened = true;
                    return;
                  }
                  if (screens::gSystemMenuMode != screens::kMenuTopBar) {
                    if (PageShown()) Move(presents, state::gDrawOriginX + 300, 5);
                    return;
                  }
                  opened = true;
                }
                if (withBar(presents)) Close(presents);
              }),
              0);
    EXPECT_FALSE(stuck_);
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

// Outside a game the top bar greys its save cell as the window menu greys
// "セーブ", and a click there opens no save screen; loading stays open.
TEST_F(WindowMenuStrip, OutsideAGameTheTopBarOffersNoSaving) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kPageOutsideAGame));
  int playState = -1, saveCell = -1, loadCell = -1;
  bool saveScreen = false;
  uint32_t until = 0;
  PlayWithTopBar([&](uint32_t presents) {
    if (until == 0) {
      playState = state::gVarBankS[state::SysSlot::PlayState];
      saveCell = screens::gSystemMenuEnabled[2];
      loadCell = screens::gSystemMenuEnabled[3];
      const screens::MenuRect r = screens::TopBarCellRect(3);
      Click(presents, state::gDrawOriginX + (r.left + r.right) / 2, (r.top + r.bottom) / 2);
      until = presents + 10;
      return false;
    }
    saveScreen = saveScreen || state::gSubScreen == state::kSubSaveLoad;
    return presents >= until;
  });
  EXPECT_EQ(playState, 0);
  EXPECT_EQ(saveCell, 0);
  EXPECT_EQ(loadCell, 1);
  EXPECT_FALSE(saveScreen);
}

// A 640-pixel game in the desktop-size window of a 1920 x 1080 desktop, in a
// replay, so that all seven cells have labels: every cell lies within the game's
// width with its label whole, and the window shows the bar at its own
// resolution, not enlarged with the game.
TEST_F(WindowMenuStrip, TheTopBarFitsTheGameAndIsDrawnAtTheWindowsResolution) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kPageInAReplay));
  if (script::gDebugFontGlyphs.empty() && !script::BuildDebugFont()) GTEST_SKIP() << "no face for the fixed font";
  bool checked = false;
  PlayWithTopBar([&](uint32_t) {
    checked = true;
    EXPECT_EQ(state::gScreenWidth, 640);
    EXPECT_GT(state::gWindowScale, 2.0);
    const platform::ScreenBuffer& frame = platform::BackBuffer();
    const auto framePixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x]; };
    const platform::ScreenOverlay& o = platform::KitScreenOverlay();
    const double across = o.width > 0 ? static_cast<double>(o.pixelWidth) / o.width : 0;
    const double down = o.height > 0 ? static_cast<double>(o.pixelHeight) / o.height : 0;
    const auto overlayPixel = [&](int x, int y) { return o.pixels[static_cast<std::size_t>(y) * o.pixelWidth + x]; };
    int barBottom = 0;
    for (int cell = 1; cell <= screens::kTopBarCells; ++cell) {
      SCOPED_TRACE(::testing::Message() << "cell " << cell);
      const screens::MenuRect r = screens::TopBarCellRect(cell);
      barBottom = std::max(barBottom, r.bottom);
      EXPECT_GE(r.left, 0);
      EXPECT_LE(r.right, state::gScreenWidth);
      if (r.left < 0 || r.right > state::gScreenWidth) continue;
      const Ink whole = WholeLabelInk(screens::gTopBarLabels[cell - 1]);
      const Ink drawn = InkIn(framePixel, state::gDrawOriginX + r.left, r.top, state::gDrawOriginX + r.right, r.bottom,
                              TopBarCellBackground(cell));
      EXPECT_EQ(drawn.pixels, whole.pixels) << "the label whole in its cell";
      if (o.pixels.empty()) continue;
      const auto sx = [&](int x) { return static_cast<int>(std::lround(x * across)); };
      const auto sy = [&](int y) { return static_cast<int>(std::lround(y * down)); };
      const Ink large = InkIn(overlayPixel, sx(r.left), sy(r.top), sx(r.right), sy(r.bottom), TopBarCellBackground(cell));
      EXPECT_NEAR(large.right - large.left, (drawn.right - drawn.left) * state::gWindowScale,
                  2 * state::gWindowScale + 2)
          << "the label at the window's own size, whole in its cell";
    }
    EXPECT_FALSE(o.pixels.empty()) << "the bar is drawn at the window's own resolution";
    EXPECT_TRUE(o.drawn) << "with the frame that drew the bar";
    EXPECT_EQ(o.x, state::gDrawOriginX);
    EXPECT_EQ(o.y, 0);
    EXPECT_EQ(o.width, state::gScreenWidth);
    EXPECT_EQ(o.height, barBottom);
    // As many pixels as the window shows the bar over: the scale, give or take the
    // pixel where the window's edges round.
    int shownWidth = 0, shownHeight = 0;
    platform::KitGetShownSize(o.x, o.y, o.width, o.height, &shownWidth, &shownHeight);
    EXPECT_EQ(o.pixelWidth, shownWidth);
    EXPECT_EQ(o.pixelHeight, shownHeight);
    EXPECT_NEAR(o.pixelWidth, o.width * state::gWindowScale, 1.0);
    EXPECT_NEAR(o.pixelHeight, o.height * state::gWindowScale, 1.0);
    return true;
  });
  EXPECT_TRUE(checked);
}

// Leaving the desktop-size window, by W or by resizing it by hand, puts the
// window back where it stood before it covered the desktop.
TEST_F(WindowMenuStrip, LeavingTheDesktopWindowPutsTheWindowBackWhereItWas) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  enum { kFirstPage, kWidened, kBackByKey, kWidenedAgain, kBackByResize, kDone } phase = kFirstPage;
  std::pair<int, int> before{-1, -1}, covering{-1, -1}, byKey{-1, -1}, byResize{-1, -1};
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (closed_ || backend_->HasQueuedEvents()) return;
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  before = backend_->WindowPosition();
                  Key(presents, state::kKeyW);
                  phase = kWidened;
                  return;
                case kWidened:
                  if (state::gScreenMode != 2) return;
                  covering = backend_->WindowPosition();
                  Key(presents, state::kKeyW);
                  phase = kBackByKey;
                  return;
                case kBackByKey:
                  if (state::gScreenMode != 0) return;
                  byKey = backend_->WindowPosition();
                  Key(presents, state::kKeyW);
                  phase = kWidenedAgain;
                  return;
                case kWidenedAgain:
                  if (state::gScreenMode != 2) return;
                  backend_->SimulateUserResize(1.5);
                  phase = kBackByResize;
                  return;
                case kBackByResize:
                  if (state::gScreenMode != 0) return;
                  byResize = backend_->WindowPosition();
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  EXPECT_NE(before, std::make_pair(0, 0)) << "the window opened centred on the desktop";
  EXPECT_EQ(covering, std::make_pair(0, 0));
  EXPECT_EQ(byKey, before);
  EXPECT_EQ(byResize, before);
}

// Hiding the message window (Space) greys what it does not allow; a strip built
// anew on the way back from the desktop-size window keeps it greyed, so that its
// "ロード" cannot open over the hidden window; a click shows the window and the
// items again.
TEST_F(WindowMenuStrip, BackFromTheDesktopWindowOverTheHiddenWindowTheStripStaysGreyed) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});  // away from the top edge, where the top bar would open
  enum { kFirstPage, kHidden, kWidened, kBack, kLoadChosen, kShown, kDone } phase = kFirstPage;
  std::vector<std::string> hidden, back, shown;
  int subAfterLoad = -1;
  uint32_t until = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (closed_ || backend_->HasQueuedEvents()) return;
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  Key(presents, state::kKeySpace);
                  phase = kHidden;
                  return;
                case kHidden:
                  if (state::gSubScreen != state::kSubWindowHidden || presentation::gWindowFade.framesLeft != 0) return;
                  hidden = MenuItemNames();
                  Key(presents, state::kKeyW);
                  phase = kWidened;
                  return;
                case kWidened:
                  if (state::gScreenMode != 2) return;
                  Key(presents, state::kKeyW);
                  phase = kBack;
                  return;
                case kBack:
                  if (state::gScreenMode != 0) return;
                  back = MenuItemNames();
                  backend_->QueueMenuChoice(presents, screens::kItemLoad);
                  until = presents + 6;
                  phase = kLoadChosen;
                  return;
                case kLoadChosen:
                  if (presents < until) return;
                  subAfterLoad = state::gSubScreen;
                  Click(presents, 320, 240);
                  phase = kShown;
                  return;
                case kShown:
                  if (!PageShown()) return;
                  shown = MenuItemNames();
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  const std::vector<std::string> greyed = {screens::kItemQuitGame,
                                           std::string("-") + screens::kItemBackToTitle,
                                           std::string("-") + screens::kItemSave,
                                           std::string("-") + screens::kItemLoad,
                                           std::string("-") + screens::kItemSettings,
                                           std::string("-") + screens::kItemMaximise};
  EXPECT_EQ(hidden, greyed);
  EXPECT_EQ(back, hidden);
  EXPECT_EQ(subAfterLoad, state::kSubWindowHidden);
  EXPECT_EQ(shown, (std::vector<std::string>{screens::kItemQuitGame, screens::kItemBackToTitle, screens::kItemSave,
                                             screens::kItemLoad, screens::kItemSettings, screens::kItemMaximise}));
}

// W with the pointer at the top edge of the desktop-size window, the top bar
// open: the window comes back without the bar, its strip as the game stands.
TEST_F(WindowMenuStrip, TheTopBarClosesWhenTheWindowComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  bool pressed = false, overlayGone = false;
  int menuBack = -1;
  std::vector<std::string> back, refreshed;
  PlayWithTopBar([&](uint32_t presents) {
    if (!pressed) {
      Key(presents, state::kKeyW);
      pressed = true;
      return false;
    }
    if (state::gScreenMode != 0) return false;
    menuBack = screens::gSystemMenuMode;
    overlayGone = platform::KitScreenOverlay().pixels.empty();
    back = MenuItemNames();
    screens::UpdateWindowMenuState(0);  // as a screen closing refreshes it
    refreshed = MenuItemNames();
    return true;
  });
  EXPECT_EQ(menuBack, screens::kMenuNone);
  EXPECT_EQ(back, refreshed);
  EXPECT_TRUE(overlayGone);
}

}  // namespace
}  // namespace koru::test
