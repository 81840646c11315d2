// The sample's ending, played from the story's beginning through the program's own
// entry: the staff roll rises and fades to black, then the selection tree opens; the
// player walks down to a scene (each level saying in its header band what it shows),
// replays it, comes back with CONTINUE, and leaves for the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/menu_strip.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

// Frames of the roll compared, counted from its first frame and from the first of its fade.
constexpr uint32_t kRollMenuChoice = 30;
constexpr uint32_t kRollEarly = 150;
constexpr uint32_t kRollMid = 900;
constexpr uint32_t kRollFading = 128;

// Places on the tree (the sample's "seltree" and its pictures).
constexpr int kAsideX = 40, kAsideY = 450;  // over no node and no button
constexpr int kChapterX = 320, kChapterY = 220;
constexpr int kNextPageX = 372, kNextPageY = 444;
constexpr int kLighthouseBranchX = 320, kLighthouseBranchY = 174;
constexpr int kLighthouseSceneX = 200, kLighthouseSceneY = 225;
constexpr int kLanternSceneX = 440, kLanternSceneY = 225;
constexpr int kMorningBranchX = 320, kMorningBranchY = 274;
constexpr int kMorningSceneX = 200, kMorningSceneY = 225;
constexpr int kExitX = 590, kExitY = 444;

// The header band across the top of the tree's pictures (y 30 to 70, between the two
// studs at its ends), as the frame just presented shows it: the pixels of writing
// there, lighter than the band's own deep blue.
int HeaderBandInk() {
  const platform::ScreenBuffer& b = platform::BackBuffer();
  int ink = 0;
  for (int y = 30; y < 70; ++y) {
    for (int x = 50; x < 590; ++x) {
      const uint32_t p = b.pixels[static_cast<std::size_t>(y) * b.width + x];
      ink += ((p >> 16) & 0xFF) > 150 || ((p >> 8) & 0xFF) > 150 || (p & 0xFF) > 150;
    }
  }
  return ink;
}

int LiveRollLines() {
  int n = 0;
  for (int i = 0; i < screens::kRollSlots; ++i) n += screens::gRollLineImages[i] >= 0;
  return n;
}

class Ending : public SampleChapterTest {
 protected:
  enum Phase { kStory, kRoll, kChapters, kBranches, kSecondPage, kScenes, kReplay, kContinued, kUp, kLeaving, kDone };

  // The pointer goes to (x, y), by default aside where it lights nothing; then the frame
  // is compared.
  bool Compared(uint32_t presents, const std::string& reference, int x = kAsideX, int y = kAsideY) {
    return ComparedWithPointerAt(presents, "ending", reference, x, y);
  }

  void OnPresent(uint32_t presents) {
    switch (phase_) {
      case kStory:
        if (state::gGameMode == state::kModeStaffRoll) {
          rollStart_ = presents;
          phase_ = kRoll;
          return;
        }
        if (Chose(presents, 0)) return;  // to the lighthouse tonight
        AnswerPageWaits(presents);
        return;
      case kRoll:
        // The window menu is the roll's one way out: "セーブ" is not there to open the save screen.
        if (presents == rollStart_ + kRollMenuChoice) {
          rollMenu_ = MenuItemNames();
          backend_->QueueMenuChoice(presents, screens::kItemSave);
        }
        if (presents > rollStart_ + kRollMenuChoice && state::gSubScreen != state::kSubNone) openedOverRoll_ = true;
        if (presents == rollStart_ + kRollEarly) ExpectBackBufferMatches("ending", "roll_early");
        if (presents == rollStart_ + kRollMid) {
          ExpectBackBufferMatches("ending", "roll_mid");
          linesAtMid_ = LiveRollLines();
        }
        if (screens::gRollEnding != 0 && fadeStart_ == 0) fadeStart_ = presents;
        if (fadeStart_ != 0 && presents == fadeStart_ + kRollFading) {
          ExpectBackBufferMatches("ending", "roll_fading");
          fadeMenu_ = MenuItemNames();
        }
        if (state::gGameMode == state::kModeSelectionTree) {
          rollEnd_ = presents;
          phase_ = kChapters;
        }
        return;
      case kChapters:
        if (!Ready(presents) || !Compared(presents, "tree_chapters")) return;
        bandInk_.push_back(HeaderBandInk());
        ClickAt(presents, kChapterX, kChapterY);
        phase_ = kBranches;
        return;
      case kBranches:
        if (!Ready(presents) || !Compared(presents, "tree_branches")) return;
        bandInk_.push_back(HeaderBandInk());
        ClickAt(presents, kNextPageX, kNextPageY);
        phase_ = kSecondPage;
        return;
      case kSecondPage:
        // The pointer on the lit branch lights it; the branch not taken is locked.
        if (!Ready(presents) || !Compared(presents, "tree_branches_page2", kLighthouseBranchX, kLighthouseBranchY)) return;
        bandInk_.push_back(HeaderBandInk());
        ClickAt(presents, kLighthouseBranchX, kLighthouseBranchY);
        phase_ = kScenes;
        return;
      case kScenes:
        if (!Ready(presents) || !Compared(presents, "tree_scenes")) return;
        bandInk_.push_back(HeaderBandInk());
        ClickAt(presents, kLighthouseSceneX, kLighthouseSceneY);
        phase_ = kReplay;
        return;
      case kReplay:
        // The click reaches the tree with the next frame; until the scene runs the tree is still up.
        if (state::gGameMode == state::kModeScene && state::gVarBankS[state::SysSlot::PlayState] == 2) replayed_ = true;
        if (replayed_ && state::gGameMode == state::kModeSelectionTree) {
          phase_ = kContinued;
          return;
        }
        AnswerPageWaits(presents);
        return;
      case kContinued:
        if (!Ready(presents)) return;
        continuedLevel_ = screens::gTree.level;
        continuedPage_ = screens::gTree.page;
        // Back where the scene was chosen: the same level, branch and page, the same frame.
        if (!Compared(presents, "tree_scenes")) return;
        ClickAt(presents, kAsideX, kAsideY, platform::kMouseRight);
        phase_ = kUp;
        return;
      case kUp:
        if (!Ready(presents)) return;
        if (screens::gTree.level > 0) {
          ClickAt(presents, kAsideX, kAsideY, platform::kMouseRight);
          return;
        }
        ClickAt(presents, kExitX, kExitY);
        phase_ = kLeaving;
        return;
      case kLeaving:
        if (state::gGameMode == state::kModeSelectionTree) return;
        // The tree closed: the game is back at its title, out of a game.
        if (AtTitle()) {
          phase_ = kDone;
          Close(presents);
        }
        return;
      case kDone:
        return;
    }
  }

  Phase phase_ = kStory;
  uint32_t rollStart_ = 0, fadeStart_ = 0, rollEnd_ = 0;
  int linesAtMid_ = 0;
  std::vector<std::string> rollMenu_, fadeMenu_;
  bool openedOverRoll_ = false;
  bool replayed_ = false;
  int continuedLevel_ = -1, continuedPage_ = -1;
  std::vector<int> bandInk_;  // of the chapters, both pages of branches, the scenes
};

TEST_F(Ending, TheStaffRollThenTheSelectionTreeWithAReplayedScene) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP story\n"));
  EXPECT_EQ(Run([this](uint32_t presents) { OnPresent(presents); }), 0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(phase_, kDone);

  // The roll ran its lines behind the script and faded for 256 frames before the tree.
  EXPECT_GE(linesAtMid_, 4);
  ASSERT_NE(fadeStart_, 0u);
  EXPECT_GE(rollEnd_, fadeStart_ + screens::kRollEndFrames);
  EXPECT_EQ(rollMenu_, (std::vector<std::string>{screens::kItemBackToTitle}));
  EXPECT_EQ(fadeMenu_, rollMenu_) << "the roll's one way out while it fades";
  EXPECT_FALSE(openedOverRoll_);
  // The story's flags lit the tree: the letter and the lighthouse, not the morning after.
  for (int flag : {100, 101, 102}) EXPECT_EQ(state::TestGlobalFlag(flag), 1) << flag;
  EXPECT_EQ(state::TestGlobalFlag(103), 0);
  EXPECT_TRUE(replayed_);
  // Every level of the tree says in its header band what it shows.
  ASSERT_EQ(bandInk_.size(), 4u);
  for (std::size_t level = 0; level < bandInk_.size(); ++level) EXPECT_GT(bandInk_[level], 100) << level;
  EXPECT_EQ(continuedLevel_, 2);
  EXPECT_EQ(continuedPage_, 1);
  // Leaving the tree went on behind SELTREE in the ending, back to the title, out of a game.
  EXPECT_TRUE(titleReached_);
  EXPECT_EQ(state::gVarBankS[state::SysSlot::PlayState], 0);
  EXPECT_EQ(state::gTitleMode, 1);
}

// Waiting for the morning is the other way through the story: it lights the tree's morning
// node, which the lighthouse path leaves dark.
TEST_F(Ending, WaitingForTheMorningLightsTheMorningNode) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP story\n"));
  int choices = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (state::gGameMode == state::kModeSelectionTree) return Close(presents);
              if (Chose(presents, 1)) {
                ++choices;
                return;
              }
              AnswerPageWaits(presents);
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(state::gVarBankV[2], 0);  // the lighthouse was not visited
  for (int flag : {100, 101, 103}) EXPECT_EQ(state::TestGlobalFlag(flag), 1) << flag;
  EXPECT_EQ(state::TestGlobalFlag(102), 0);
}

// A player who has been both ways through the story replays the scenes of the tree's
// second page and ends each replay another way: on its own (its SELTREE CONTINUE), by the
// window menu's "回想終了" answered yes, and by "タイトルへ戻る". The first two come back to
// the tree where the scene was chosen, the game as it was there (in play, the tree's
// music) and the menu without the replay's item, also once W has rebuilt the strip; the
// last leads to the title.
TEST_F(Ending, EveryWayBackFromAReplayedSceneOfTheTree) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*TITLEMODE 0\n*SAVECTRL 0\n!E103=1\n!V1=1\n!V2=1\n*JMP ending\n"));
  maxPresents_ = 9000;
  struct Click {
    int x, y;
  };
  // The clicks down to a scene of the second page: from the chapters, or from a scenes
  // level of that page (a right click goes up to its branches first).
  constexpr Click kUp = {kAsideX, kAsideY};
  const std::vector<Click> toLantern = {{kChapterX, kChapterY}, {kNextPageX, kNextPageY},
                                        {kLighthouseBranchX, kLighthouseBranchY}, {kLanternSceneX, kLanternSceneY}};
  const std::vector<Click> toMorning = {kUp, {kMorningBranchX, kMorningBranchY}, {kMorningSceneX, kMorningSceneY}};
  enum Step { kDown, kInScene, kBack, kWidened, kNarrowed, kTitle };
  struct Way {
    const char* name;
    std::vector<Click> clicks;
    const char* item;  // the window menu item chosen on the scene's first page; none: the scene ends itself
  };
  const std::vector<Way> ways = {{"its own end", toLantern, nullptr},
                                 {"回想終了", toMorning, screens::kItemEndReplay},
                                 {"タイトルへ戻る", toMorning, screens::kItemBackToTitle}};
  std::size_t way = 0, click = 0;
  Step step = kDown;
  struct Back {
    int level = -1, page = -1, playState = -1, music = -1, endReplayItems = -1, afterW = -1;
  };
  std::vector<Back> backs;
  int titlePlayState = -1, titleEndReplayItems = -1;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (step == kTitle) {
                if (!AtTitle()) return;
                titlePlayState = state::gVarBankS[state::SysSlot::PlayState];
                titleEndReplayItems = EndReplayItems();
                return Close(presents);
              }
              if (way >= ways.size()) return;
              const Way& w = ways[way];
              switch (step) {
                case kDown:
                  if (state::gGameMode != state::kModeSelectionTree || !Ready(presents)) return;
                  if (w.clicks[click].x == kUp.x && w.clicks[click].y == kUp.y) {
                    ClickAt(presents, kUp.x, kUp.y, platform::kMouseRight);
                    ++click;
                    return;
                  }
                  // The pointer rests on the node before the press, as the tree lights what it is on.
                  if (state::gMouseX != w.clicks[click].x || state::gMouseY != w.clicks[click].y) {
                    backend_->Queue({presents, Kind::MouseMove, w.clicks[click].x, w.clicks[click].y});
                    busyUntil_ = presents + 3;
                    return;
                  }
                  ClickAt(presents, w.clicks[click].x, w.clicks[click].y);
                  if (++click == w.clicks.size()) step = kInScene;
                  return;
                case kInScene:
                  if (state::gGameMode == state::kModeSelectionTree && !Ready(presents)) return;
                  if (state::gGameMode == state::kModeSelectionTree) {
                    backs.push_back({screens::gTree.level, screens::gTree.page, state::gVarBankS[state::SysSlot::PlayState],
                                     state::gVarBankS[state::SysSlot::RequestedBgm], EndReplayItems()});
                    step = kBack;
                    return;
                  }
                  if (state::gConfirmKind != 0) {
                    if (!Ready(presents) || screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                    ClickAt(presents, screens::gConfirmPanel.x1 + 20, screens::gConfirmPanel.y1 + 10);  // yes
                    if (w.item == screens::kItemBackToTitle) step = kTitle;
                    return;
                  }
                  if (state::gVarBankS[state::SysSlot::PlayState] != 2 || state::gScriptWait != state::kWaitPageClick ||
                      state::gTextState != 0 || !Ready(presents)) {
                    return;
                  }
                  if (w.item == nullptr) return AnswerPageWaits(presents);
                  backend_->QueueMenuChoice(presents, w.item);
                  busyUntil_ = presents + 3;
                  return;
                case kBack:
                  // W twice: the desktop-size window and back, the strip built anew.
                  if (!Ready(presents)) return;
                  Key(presents, state::kKeyW);
                  step = kWidened;
                  return;
                case kWidened:
                  if (!Ready(presents) || state::gScreenMode != 2) return;
                  Key(presents, state::kKeyW);
                  step = kNarrowed;
                  return;
                case kNarrowed:
                  if (!Ready(presents) || state::gScreenMode != 0) return;
                  backs.back().afterW = EndReplayItems();
                  ++way;
                  click = 0;
                  step = kDown;
                  return;
                case kTitle: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "way " << way << ", step " << step << ", mode " << state::gGameMode << ", script "
                       << script::gSlotScriptName[0];
  ASSERT_EQ(backs.size(), 2u);
  for (std::size_t i = 0; i < backs.size(); ++i) {
    SCOPED_TRACE(ways[i].name);
    const Back& b = backs[i];
    // The scenes level of the second page, where both scenes were chosen.
    EXPECT_EQ(b.level, 2);
    EXPECT_EQ(b.page, 1);
    EXPECT_EQ(b.playState, 1);
    EXPECT_EQ(b.music, 35);
    EXPECT_EQ(b.endReplayItems, 0);
    EXPECT_EQ(b.afterW, 0);
  }
  EXPECT_TRUE(titleReached_);
  EXPECT_EQ(titlePlayState, 0);
  EXPECT_EQ(titleEndReplayItems, 0);
}

}  // namespace
}  // namespace koru::test
