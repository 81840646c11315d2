// 全画面 on the configuration screen, in the sample played headless through the
// program's own entry, opened from the title. Where no display mode suits the
// game the player is told so on the panel with its OK, as other refused actions
// are, and the window and the screen stay as they were, the screen's choice on
// ウィンドウ; OK closes the panel over the screen. Where a mode suits, the game
// goes full screen and nothing is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/dialogs.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

// The title's click map (sample/scripts/_MAP.S): its cards' middle and 設定.
constexpr int kCardX = 350, kSettingsCardY = 236;
constexpr int kFullScreenItem = 1;

struct ModesCase {
  const char* name;
  std::vector<platform::DisplayModeInfo> modes;
  bool suits;
};

class FullScreenChoice : public SampleChapterTest, public ::testing::WithParamInterface<ModesCase> {};

TEST_P(FullScreenChoice, IsTakenOrToldAsRefused) {
  const ModesCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  backend_->SetDisplayModes(c.modes);
  enum { kTitle, kConfig, kChosen, kTold, kDone } phase = kTitle;
  int modeAfter = -1, panelAfter = -1, panelAfterOk = -1, subAfterOk = -1;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (!Ready(presents)) return;
              switch (phase) {
                case kTitle:
                  if (!AtTitle()) return;
                  ClickAt(presents, kCardX, kSettingsCardY);
                  busyUntil_ = presents + 30;
                  phase = kConfig;
                  return;
                case kConfig: {
                  if (state::gSubScreen != state::kSubConfig) return;
                  const int i = kFullScreenItem;
                  ClickAt(presents, (state::gConfigItemLefts[i] + state::gConfigItemRights[i]) / 2,
                          (state::gConfigItemTops[i] + state::gConfigItemBottoms[i]) / 2);
                  busyUntil_ = presents + 30;
                  phase = kChosen;
                  return;
                }
                case kChosen:
                  modeAfter = state::gScreenMode;
                  panelAfter = state::gConfirmKind;
                  if (panelAfter != screens::kConfirmOkOnly || screens::gConfirmPanel.animation != screens::kPanelIdle) {
                    phase = kDone;
                    return Close(presents);
                  }
                  ClickAt(presents, screens::gConfirmPanel.x2 + 4, screens::gConfirmPanel.y2 + 4);
                  busyUntil_ = presents + 30;
                  phase = kTold;
                  return;
                case kTold:
                  panelAfterOk = state::gConfirmKind;
                  subAfterOk = state::gSubScreen;
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  if (c.suits) {
    EXPECT_EQ(modeAfter, 1) << "full screen";
    EXPECT_EQ(panelAfter, 0) << "nothing told";
    return;
  }
  EXPECT_EQ(modeAfter, 0) << "the window stays";
  EXPECT_EQ(panelAfter, screens::kConfirmOkOnly) << "the refusal told on the panel with its OK";
  EXPECT_EQ(panelAfterOk, 0) << "OK closes the panel";
  EXPECT_EQ(subAfterOk, state::kSubConfig) << "over the configuration screen, which stays";
}

INSTANTIATE_TEST_SUITE_P(Sample, FullScreenChoice,
                         ::testing::Values(ModesCase{"NoModeSuits", {{3840, 2160, 32}}, false},
                                           ModesCase{"AModeSuits", {{853, 480, 32}, {1920, 1080, 32}}, true}),
                         [](const ::testing::TestParamInfo<ModesCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
