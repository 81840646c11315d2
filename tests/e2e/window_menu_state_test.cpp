// The window menu's items after a change of display mode or of screen, in the
// sample played headless through the program's own entry: each screen sets its
// items as it opens, and whatever changes under it (W and W again, the screen's
// own size buttons, the window menu's 最大化 and the top bar's ウィンドウ, a scene
// replayed from the gallery and ended by 回想終了) leaves them as that screen set
// them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screens/gallery.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/menu_strip.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

// The title's click map (sample/scripts/_MAP.S): its cards' middle, 設定 and 鑑賞モード.
constexpr int kCardX = 350, kSettingsCardY = 236, kGalleryCardY = 282;
// The gallery's pages (sample/scripts/_view.S): the replay page's button and its
// second scene, which the flags below open.
constexpr int kReplayPageX = 245, kPageButtonY = 450, kSceneX = 320, kSceneY = 118;
constexpr char kGalleryFlags[] = "!E100=1\n!E101=1\n!E102=1\n";

enum class Change { kWAndW, kScreensSizeButtons, kMaximiseAndTopBar, kReplayEnded };

struct StateCase {
  const char* name;
  const char* start;   // lines in front of the sample's _start ("" the title)
  const char* screen;  // the screen in front: "title", "config", "page", "save", "gallery"
  Change change;
};

class WindowMenuState : public SampleChapterTest, public ::testing::WithParamInterface<StateCase> {
 protected:
  void SetUp() override {
    SampleChapterTest::SetUp();
    screens::gWindowMenuEnabled = 0;  // as a program starts
    state::gTitleMode = 0;
  }

  // The middle of configuration item `item`, where the screen shows it now.
  void ClickConfigItem(uint32_t presents, int item) {
    ClickAt(presents, state::gDrawOriginX + (state::gConfigItemLefts[item] + state::gConfigItemRights[item]) / 2,
            state::gDrawOriginY + (state::gConfigItemTops[item] + state::gConfigItemBottoms[item]) / 2);
    busyUntil_ = presents + 14;  // past the input lock a change of mode sets
  }

  // The screen of the case stands in front, settled: true once it does, after
  // the input that opens it.
  bool Reached(uint32_t presents, const std::string& screen) {
    if (!Ready(presents)) return false;
    const bool config = state::gSubScreen == state::kSubConfig;
    if (screen == "title") return AtTitle();
    if (screen == "page") return PageShown();
    if (screen == "config") {
      if (config) return true;
      if (AtTitle()) ClickAt(presents, kCardX, kSettingsCardY);
      if (PageShown()) backend_->QueueMenuChoice(presents, screens::kItemSettings);
      busyUntil_ = presents + 30;
      return false;
    }
    if (screen == "save") {
      if (state::gSubScreen == state::kSubSaveLoad) return true;
      if (PageShown()) backend_->QueueMenuChoice(presents, screens::kItemSave);
      busyUntil_ = presents + 30;
      return false;
    }
    if (screen == "gallery") {
      if (state::gGameMode == state::kModeGallery) {
        if (screens::gViewType == screens::kViewSceneReplay) return true;
        ClickAt(presents, kReplayPageX, kPageButtonY);
        return false;
      }
      if (AtTitle()) ClickAt(presents, kCardX, kGalleryCardY);
      busyUntil_ = presents + 30;
      return false;
    }
    return false;
  }
};

TEST_P(WindowMenuState, EveryItemStaysAsTheScreenInFrontSetIt) {
  const StateCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(std::string(kGalleryFlags) + c.start));
  enum { kReach, kChanging, kSettle, kDone } phase = kReach;
  int step = 0;
  bool changed = false;  // the mode or the screen did change, and came back
  bool titleOpenInReplay = false;
  std::vector<std::string> before, after;
  maxPresents_ = 4000;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (closed_) return;
              switch (phase) {
                case kReach:
                  if (!Reached(presents, c.screen)) return;
                  before = MenuItemNames();
                  phase = kChanging;
                  return;
                case kChanging:
                  if (!Ready(presents)) return;
                  switch (c.change) {
                    case Change::kWAndW:
                      if (step == 0) {
                        Key(presents, state::kKeyW);
                        step = 1;
                      } else if (step == 1 && state::gScreenMode == 2) {
                        Key(presents, state::kKeyW);
                        step = 2;
                      } else if (step == 2 && state::gScreenMode == 0) {
                        changed = true;
                      }
                      break;
                    case Change::kScreensSizeButtons:
                      // The configuration screen's 最大化 (item 2), then its ウィンドウ (item 0).
                      if (step == 0) {
                        ClickConfigItem(presents, 2);
                        step = 1;
                      } else if (step == 1 && state::gScreenMode == 2) {
                        ClickConfigItem(presents, 0);
                        step = 2;
                      } else if (step == 2 && state::gScreenMode == 0) {
                        changed = true;
                      }
                      break;
                    case Change::kMaximiseAndTopBar:
                      if (step == 0) {
                        backend_->QueueMenuChoice(presents, screens::kItemMaximise);
                        busyUntil_ = presents + 3;
                        step = 1;
                      } else if (step == 1 && state::gScreenMode == 2) {
                        // The pointer at the top edge opens the bar; its sixth cell is ウィンドウ.
                        if (screens::gSystemMenuMode != screens::kMenuTopBar) {
                          Move(presents, state::gDrawOriginX + 300, 5);
                          busyUntil_ = presents + 3;
                          return;
                        }
                        const screens::MenuRect r = screens::TopBarCellRect(6);
                        ClickAt(presents, state::gDrawOriginX + (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                        step = 2;
                      } else if (step == 2 && state::gScreenMode == 0) {
                        Move(presents, 320, 240);  // away from the top edge
                        changed = true;
                      }
                      break;
                    case Change::kReplayEnded:
                      if (step == 0) {
                        ClickAt(presents, kSceneX, kSceneY);
                        step = 1;
                      } else if (step == 1) {
                        // A page of the replay: 回想終了, answered yes.
                        if (state::gConfirmKind != 0) {
                          if (ClickYes(presents)) {
                            busyUntil_ = presents + 3;
                            step = 2;
                          }
                          return;
                        }
                        if (state::gVarBankS[state::SysSlot::PlayState] == 2 && PageShown()) {
                          // A scene replayed from the gallery of the title is no title: its way there is open.
                          titleOpenInReplay = MenuItemEnabled(screens::kItemBackToTitle);
                          backend_->QueueMenuChoice(presents, screens::kItemEndReplay);
                          busyUntil_ = presents + 3;
                        }
                      } else if (step == 2 && state::gGameMode == state::kModeGallery && state::gConfirmKind == 0) {
                        changed = true;
                      }
                      break;
                  }
                  if (changed) {
                    busyUntil_ = presents + 10;
                    phase = kSettle;
                  }
                  return;
                case kSettle:
                  if (!Ready(presents)) return;
                  after = MenuItemNames();
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase << ", step " << step;
  ASSERT_TRUE(changed);
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
  if (c.change == Change::kReplayEnded) {
    EXPECT_TRUE(titleOpenInReplay);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, WindowMenuState,
    ::testing::Values(
        StateCase{"TitleWAndW", "", "title", Change::kWAndW},
        StateCase{"TitleMaximiseAndTopBar", "", "title", Change::kMaximiseAndTopBar},
        StateCase{"ConfigFromTheTitleWAndW", "", "config", Change::kWAndW},
        StateCase{"ConfigFromTheTitleSizeButtons", "", "config", Change::kScreensSizeButtons},
        StateCase{"PageWAndW", "*JMP story\n", "page", Change::kWAndW},
        StateCase{"PageMaximiseAndTopBar", "*JMP story\n", "page", Change::kMaximiseAndTopBar},
        StateCase{"ConfigInAGameSizeButtons", "*JMP story\n", "config", Change::kScreensSizeButtons},
        StateCase{"SaveScreenWAndW", "*JMP story\n", "save", Change::kWAndW},
        StateCase{"GalleryWAndW", "", "gallery", Change::kWAndW},
        StateCase{"GalleryReplayEnded", "", "gallery", Change::kReplayEnded}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
