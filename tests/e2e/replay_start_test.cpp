// A scene replayed from the selection tree or the gallery starts as a new scene does:
// auto mode and skip, switched on in the game before the screen opened, do not carry
// into it, so its first page waits for the player. Played through the program's own
// entry on the guide's scene shared by the gallery and the tree: auto mode with the A
// key, skip from the right-click popup (the player's settings letting it pass unread
// text and keeping it after choices, so that nothing else stops it on the way).
#include <gtest/gtest.h>

#include <string>

#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

struct ReplayStart {
  const char* name;
  bool fromTree;  // else from the gallery
  bool skip;      // else auto mode
};

void PrintTo(const ReplayStart& c, std::ostream* os) { *os << c.name; }

class ReplayStarts : public GuideExampleTest, public ::testing::WithParamInterface<ReplayStart> {};

// Frames the replay's first page must stand waiting for a click.
constexpr uint32_t kStands = 120;

TEST_P(ReplayStarts, WithAutoAndSkipOff) {
  const ReplayStart& c = GetParam();
  const std::string heading = "## One scene for the gallery and the selection tree";
  ScriptsFromGuide(heading, {"scenes.S", "_view.S", "seltree.S"});
  Script("_start", std::string("*TITLEMODE 0\n*SAVECTRL 0\n!G65=2\n!G55=1\n!E100=1\n!E101=1\n!E102=1\n*BG S000,0\n"
                               "最初のページ。\n") +
                       (c.fromTree ? "*SELTREE\n" : "*VIEWER 1\n") + "おしまい。\n");
  for (const char* name : {"CP01", "CH1", "BR1"}) {
    Picture(name, 640, 480, 0xFF401010u);
    Picture(std::string(name) + "_MASK", 200, 40, 0xFF000000u);
    Picture(std::string(name) + "_ONM", 200, 40, 0xFFF0F0F0u);
  }
  Pictures({{"ST_EXIT", 72, 52, 0xFF808080u}, {"ST_EXIT_ONM", 72, 52, 0xFFA0A0A0u}, {"GALLERY", 640, 480, 0xFF283040u},
            {"GALLERY_ON", 640, 480, 0xFF80A0C0u}, {"HARBOUR", 640, 480, 0xFF102040u},
            {"HARBOUR_S", 160, 120, 0xFF306090u}});
  ASSERT_NO_FATAL_FAILURE(Build());

  enum Stage { kFirstPage, kPopup, kToScreen, kReplay, kDone } stage = kFirstPage;
  const int screenMode = c.fromTree ? state::kModeSelectionTree : state::kModeGallery;
  bool sawScreen = false, onAtScreen = false, stood = false;
  int autoAtPage = -1, skipAtPage = -1;
  uint32_t pageFrom = 0;
  Play([&](uint32_t presents) {
    const bool replaying = state::gVarBankS[state::SysSlot::PlayState] == 2;
    switch (stage) {
      case kFirstPage:
        if (!Ready(presents) || !AtPageWait()) return;
        if (c.skip) {
          Click(presents, 200, 200, platform::kMouseRight);
          stage = kPopup;
        } else {
          Key(presents, state::kKeyA);
          stage = kToScreen;
        }
        return;
      case kPopup:
        // The popup's second row, "スキップ", lit under the pointer, then clicked.
        if (!Ready(presents) || screens::gSystemMenuMode != screens::kMenuPopup) return;
        if (screens::gSystemMenuHover != 2) return MoveTo(presents, 210, 225);
        Click(presents, 210, 225);
        stage = kToScreen;
        return;
      case kToScreen:
        if (state::gGameMode == state::kModeScene && replaying) {
          stage = kReplay;
          return;
        }
        if (state::gGameMode != screenMode || !Ready(presents)) return;
        // Still on when the screen opened, as the player left it.
        if (!sawScreen) {
          sawScreen = true;
          onAtScreen = c.skip ? state::gSkipActive != 0 : state::gAutoLevel != 0;
        }
        // The tree's chapter, branch and scene, one level a click; the gallery's item.
        Click(presents, c.fromTree ? 60 : 100, c.fromTree ? 50 : 100);
        return;
      case kReplay:
        // The replay is over by itself: its page did not wait.
        if (!replaying || state::gGameMode != state::kModeScene) {
          stage = kDone;
          return Close(presents);
        }
        if (!AtPageWait()) return;
        if (autoAtPage < 0) {
          autoAtPage = state::gAutoLevel;
          skipAtPage = state::gSkipActive;
          pageFrom = presents;
          return;
        }
        if (presents < pageFrom + kStands) return;
        stood = true;
        stage = kDone;
        return Close(presents);
      case kDone:
        return;
    }
  });
  EXPECT_EQ(stage, kDone);
  EXPECT_TRUE(onAtScreen) << (c.skip ? "skip" : "auto mode") << " was off before the replay";
  EXPECT_EQ(autoAtPage, 0);
  EXPECT_EQ(skipAtPage, 0);
  EXPECT_TRUE(stood) << "the replay's page went by by itself";
}

INSTANTIATE_TEST_SUITE_P(Replays, ReplayStarts,
                         ::testing::Values(ReplayStart{"TreeAuto", true, false}, ReplayStart{"TreeSkip", true, true},
                                           ReplayStart{"GalleryAuto", false, false},
                                           ReplayStart{"GallerySkip", false, true}),
                         [](const ::testing::TestParamInfo<ReplayStart>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
