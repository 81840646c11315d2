// The sample as a player meets it, played through the program's own entry: the title,
// each of its items and the way back from it, and the story started from it and played
// with the keys, the window menu (the items the menu strip sends) and the right-click
// popup (through the input poll), with its quick and automatic saves, to the staff roll,
// the selection tree and back to the title. Key frames are compared with tests/data/title/.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "presentation/choices.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/menu_strip.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// The title's items, from the top.
enum TitleItem { kStart, kLoad, kSettings, kGallery, kCollection, kDuel, kQuit, kTitleItems };

// The first automatic save (page 9) and the first quick save (page 10).
constexpr char kAutoSaveFile[] = "save/save81.sav";
constexpr char kQuickSaveFile[] = "save/save91.sav";

class Title : public SampleChapterTest {
 public:
  // What the cases of TitleItems play with.
  using SampleChapterTest::AnswerPageWaits;
  using SampleChapterTest::Chose;
  using SampleChapterTest::ClickAt;
  using SampleChapterTest::Ready;

  // The title's map is up, laid out and still.
  bool TitleShown(uint32_t presents) {
    return AtTitle() && presentation::gChoiceItemCount == kTitleItems && Ready(presents) &&
           state::gConfirmKind == 0 && state::gSubScreen == state::kSubNone;
  }
  // What the title stands for: no game in play, so no saving; loading and quitting open.
  void ExpectOutOfAGame() {
    EXPECT_EQ(gVarBankS[SysSlot::PlayState], 0);
    EXPECT_EQ(state::gTitleMode, 1);
    EXPECT_FALSE(MenuItemEnabled(screens::kItemSave));
    EXPECT_TRUE(MenuItemEnabled(screens::kItemLoad));
    EXPECT_TRUE(MenuItemEnabled(screens::kItemQuitGame));
  }
  // A page of a scene waits for the player, shown whole, with no screen over it.
  bool PageShown(uint32_t presents) const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gSubScreen == state::kSubNone && screens::gSystemMenuMode == screens::kMenuNone &&
           state::gConfirmKind == 0 && presentation::gWindowFade.framesLeft == 0 && Ready(presents);
  }
  void Wheel(uint32_t at, int notches) {
    backend_->Queue({at, Kind::Wheel, notches, 0});
    busyUntil_ = at + 3;
  }
  void MenuChoice(uint32_t at, const char* item) {
    backend_->QueueMenuChoice(at, item);
    busyUntil_ = at + 3;
  }
};

// --- Each item of the title, and the way back ---

struct ItemCase {
  const char* name;
  TitleItem item;
  // True once the item's screen is up.
  std::function<bool(Title&, uint32_t)> reached;
  // Called on every present after that until the title is back.
  std::function<void(Title&, uint32_t)> leave;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class TitleItems : public Title, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(TitleItems, ReachItsScreenAndComeBackToTheTitle) {
  const ItemCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  enum { kFirstTitle, kChosen, kLeaving, kBack } stage = kFirstTitle;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kFirstTitle:
                  if (!TitleShown(presents)) return;
                  ExpectOutOfAGame();
                  if (c.item == kStart) ExpectBackBufferMatches("title", "title");
                  Chose(presents, c.item);
                  stage = kChosen;
                  return;
                case kChosen:
                  if (!c.reached(*this, presents)) return;
                  stage = kLeaving;
                  return;
                case kLeaving:
                  if (TitleShown(presents)) {
                    ExpectOutOfAGame();
                    stage = kBack;
                    return Close(presents);
                  }
                  c.leave(*this, presents);
                  return;
                case kBack:
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage << ", script " << script::gSlotScriptName[0] << ", mode "
                       << state::gGameMode << ", sub screen " << state::gSubScreen;
  EXPECT_EQ(stage, kBack);
}

// A right click closes the load screen, the configuration screen and the gallery.
void RightClickWhenReady(Title& t, uint32_t presents) {
  if (t.Ready(presents)) t.ClickAt(presents, 320, 240, platform::kMouseRight);
}

INSTANTIATE_TEST_SUITE_P(
    Sample, TitleItems,
    ::testing::Values(
        // The story runs in a game; the window menu's "タイトルへ戻る", answered yes, comes back.
        ItemCase{"Start", kStart,
                 [](Title& t, uint32_t p) {
                   return t.PageShown(p) && gVarBankS[SysSlot::PlayState] == 1 &&
                          script::gSlotScriptName[0] == "STORY";
                 },
                 [](Title& t, uint32_t p) {
                   if (!t.Ready(p)) return;
                   if (state::gConfirmKind == screens::kConfirmTitle) {
                     if (screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                     t.ClickAt(p, screens::gConfirmPanel.x1 + 20, screens::gConfirmPanel.y1 + 10);
                     return;
                   }
                   if (t.PageShown(p)) t.MenuChoice(p, screens::kItemBackToTitle);
                 }},
        // Closed without loading, the load screen gives the title back.
        ItemCase{"Load", kLoad,
                 [](Title&, uint32_t) { return state::gSubScreen == state::kSubSaveLoad; }, RightClickWhenReady},
        ItemCase{"Settings", kSettings,
                 [](Title&, uint32_t) { return state::gSubScreen == state::kSubConfig; }, RightClickWhenReady},
        ItemCase{"Gallery", kGallery,
                 [](Title&, uint32_t) { return state::gGameMode == state::kModeGallery; },
                 [](Title& t, uint32_t p) {
                   if (state::gGameMode == state::kModeGallery) RightClickWhenReady(t, p);
                 }},
        // The collection's last item ("終わる", on its third list) goes back to the title.
        ItemCase{"Collection", kCollection,
                 [](Title& t, uint32_t p) {
                   return script::gSlotScriptName[0] == "EXTRAS" && state::gGameMode == state::kModeChoice &&
                          t.Ready(p);
                 },
                 [](Title& t, uint32_t p) {
                   const int items = presentation::gChoiceItemCount;
                   if (script::gSlotScriptName[0] == "EXTRAS" && t.Chose(p, items == 3 ? 2 : 4)) return;
                   t.AnswerPageWaits(p);
                 }},
        // The duel's page tells how to play it, then the title comes back.
        ItemCase{"Duel", kDuel,
                 [](Title& t, uint32_t p) {
                   if (script::gSlotScriptName[0] != "DUEL" || !t.PageShown(p)) return false;
                   ExpectBackBufferMatches("title", "duel_page");
                   return true;
                 },
                 [](Title& t, uint32_t p) {
                   // Every page of it stands whole in the window, its lines apart.
                   if (t.PageShown(p)) {
                     EXPECT_EQ(presentation::gTextPageOverflow, 0);
                   }
                   t.AnswerPageWaits(p);
                 }},
        // "いいえ" on the quit panel.
        ItemCase{"QuitAnsweredNo", kQuit,
                 [](Title&, uint32_t) {
                   return state::gConfirmKind == screens::kConfirmExit &&
                          screens::gConfirmPanel.animation == screens::kPanelIdle;
                 },
                 [](Title& t, uint32_t p) {
                   if (state::gConfirmKind == screens::kConfirmExit && t.Ready(p)) {
                     t.ClickAt(p, screens::gConfirmPanel.x2 + 20, screens::gConfirmPanel.y2 + 10);
                   }
                 }}),
    [](const ::testing::TestParamInfo<ItemCase>& info) { return std::string(info.param.name); });

// "はい" on the quit panel ends the program.
TEST_F(Title, QuitAnsweredYesEndsTheProgram) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  bool asked = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (!asked) {
                if (!TitleShown(presents)) return;
                Chose(presents, kQuit);
                asked = true;
                return;
              }
              if (state::gConfirmKind == screens::kConfirmExit && Ready(presents) &&
                  screens::gConfirmPanel.animation == screens::kPanelIdle) {
                ClickAt(presents, screens::gConfirmPanel.x1 + 20, screens::gConfirmPanel.y1 + 10);
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(closed_) << "the program ended by itself";
}

// The staff roll's one way out, the window menu's "タイトルへ戻る", leads to the title at once.
TEST_F(Title, TheStaffRollsWayOutLeadsToTheTitle) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP ending\n"));
  bool chosen = false, back = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (!chosen) {
                if (state::gGameMode != state::kModeStaffRoll || !Ready(presents)) return;
                MenuChoice(presents, screens::kItemBackToTitle);
                chosen = true;
                return;
              }
              if (!TitleShown(presents)) return;
              ExpectOutOfAGame();
              back = true;
              Close(presents);
            }),
            0);
  EXPECT_FALSE(stuck_) << "mode " << state::gGameMode << ", script " << script::gSlotScriptName[0];
  EXPECT_TRUE(back);
}

// Saving is refused outside a game: the load screen opened from the title shows its
// SAVE button greyed (the rest of the screen as it is), and neither the pointer nor a
// click on it does anything.
TEST_F(Title, TheLoadScreenFromTheTitleShowsItsSaveButtonDisabled) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  enum { kFirstTitle, kOpening, kPointed, kClicked, kClosing, kBack } stage = kFirstTitle;
  int hover = -1, isSave = -1;
  bool saveGrey = false, deleteColoured = false;
  const state::ConfigRect& save = state::gConfig.toSaveRect;
  const auto middleX = [&] { return (save.left + save.right) / 2; };
  const auto middleY = [&] { return (save.top + save.bottom) / 2; };
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kFirstTitle:
                  if (!TitleShown(presents)) return;
                  Chose(presents, kLoad);
                  stage = kOpening;
                  return;
                case kOpening: {
                  if (state::gSubScreen != state::kSubSaveLoad || !Ready(presents)) return;
                  ExpectBackBufferMatches("title", "load_screen");
                  const platform::ScreenBuffer& frame = platform::BackBuffer();
                  // Whether a rectangle of the frame has no colour at all, or some.
                  const auto grey = [&](const state::ConfigRect& r) {
                    for (int y = r.top; y < r.bottom; ++y) {
                      for (int x = r.left; x < r.right; ++x) {
                        const uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
                        if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) return false;
                      }
                    }
                    return true;
                  };
                  saveGrey = grey(save);
                  deleteColoured = !grey(state::gConfig.deleteButtonRect);
                  backend_->Queue({presents, Kind::MouseMove, middleX(), middleY()});
                  busyUntil_ = presents + 3;
                  stage = kPointed;
                  return;
                }
                case kPointed:
                  if (!Ready(presents)) return;
                  hover = screens::gSaveLoadHover;
                  ClickAt(presents, middleX(), middleY());
                  stage = kClicked;
                  return;
                case kClicked:
                  if (!Ready(presents)) return;
                  isSave = screens::gSaveLoadIsSave;
                  ClickAt(presents, 320, 240, platform::kMouseRight);
                  stage = kClosing;
                  return;
                case kClosing:
                  if (!TitleShown(presents)) return;
                  stage = kBack;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  EXPECT_TRUE(saveGrey) << "SAVE looks disabled";
  EXPECT_TRUE(deleteColoured) << "the other buttons keep their look";
  EXPECT_EQ(hover, 0);
  EXPECT_EQ(isSave, 0) << "still the load screen";
}

// --- The gallery's pictures are earned ---

// What the gallery's picture page shows: the seen pictures and all of them, and each
// item's state on each of its two sub-pages.
struct PicturePage {
  int seen = -1, total = -1;
  std::vector<int> items;  // sub-page 1's items 1 to 3, then sub-page 2's items 1 and 2
};
PicturePage ThePicturePage() {
  PicturePage p{screens::gViewPictureSeenTotal, screens::gViewPictureTotal, {}};
  constexpr int kItems[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
  for (const auto& [set, item] : kItems) p.items.push_back(screens::gViewItemStates[set][item]);
  return p;
}

// The story played to its end (one way, the roll, the tree left at once) and the gallery
// opened from the title before and after it. A first start, with no save of the
// player's yet, has nothing to show, not a picture of the story's end; the lighthouse
// tonight opens the pictures it showed and the three of its end: the tall tower, the
// cape at dawn (its two views) and the lantern, whose companion stays locked. A player
// who has been to the lighthouse (its flags and pictures given first) and then waits
// for the morning has been both ways: the lantern's companion opens too, and the
// gallery is complete.
struct GalleryCase {
  const char* name;
  const char* before;  // lines in front of the game's start: what earlier play gave
  int way;             // the story's choice: 0 the lighthouse tonight, 1 the morning
  int seenBefore;
  std::vector<int> itemsBefore;
  int seenAfter;
  std::vector<int> itemsAfter;
};
void PrintTo(const GalleryCase& c, std::ostream* os) { *os << c.name; }

class TitleGallery : public Title, public ::testing::WithParamInterface<GalleryCase> {};

TEST_P(TitleGallery, TheStorysEndOpensItsPictures) {
  const GalleryCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(c.before));
  maxPresents_ = 12000;
  enum Stage { kFirstTitle, kFirstGallery, kStory, kTree, kSecondGallery, kDone } stage = kFirstTitle;
  PicturePage first, second;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kFirstTitle:
                  if (!TitleShown(presents)) return;
                  Chose(presents, kGallery);
                  stage = kFirstGallery;
                  return;
                case kFirstGallery:
                case kSecondGallery:
                  if (state::gGameMode == state::kModeGallery) {
                    if (!Ready(presents)) return;
                    (stage == kFirstGallery ? first : second) = ThePicturePage();
                    if (stage == kSecondGallery) {
                      stage = kDone;
                      return Close(presents);
                    }
                    return ClickAt(presents, 320, 240, platform::kMouseRight);
                  }
                  if (!TitleShown(presents) || first.total < 0) return;
                  Chose(presents, kStart);
                  stage = kStory;
                  return;
                case kStory:
                  if (state::gGameMode == state::kModeSelectionTree) {
                    stage = kTree;
                    return;
                  }
                  if (Chose(presents, c.way)) return;
                  AnswerPageWaits(presents);
                  return;
                case kTree:
                  if (!Ready(presents)) return;
                  if (state::gGameMode == state::kModeSelectionTree) return ClickAt(presents, 590, 444);  // exit
                  if (!TitleShown(presents)) return;
                  Chose(presents, kGallery);
                  stage = kSecondGallery;
                  return;
                case kDone:
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage << ", script " << script::gSlotScriptName[0] << ", mode "
                       << state::gGameMode;
  ASSERT_EQ(stage, kDone);
  EXPECT_EQ(first.seen, c.seenBefore);
  EXPECT_EQ(first.total, 8);
  EXPECT_EQ(first.items, c.itemsBefore);
  EXPECT_EQ(second.seen, c.seenAfter);
  EXPECT_EQ(second.total, 8);
  EXPECT_EQ(second.items, c.itemsAfter);
}

using screens::kItemComplete, screens::kItemLocked, screens::kItemPartly;
INSTANTIATE_TEST_SUITE_P(
    Sample, TitleGallery,
    ::testing::Values(
        // The harbour and the lighthouse, the letter, the tower; the cape twice, the lantern.
        GalleryCase{"AFirstStartThenTheLighthouse", "", 0, 0,
                    {kItemLocked, kItemLocked, kItemLocked, kItemLocked, kItemLocked}, 7,
                    {kItemComplete, kItemComplete, kItemComplete, kItemComplete, kItemPartly}},
        GalleryCase{"TheLighthouseThenTheMorning",
                    "!E100=1\n!E101=1\n!E102=1\n*GRA_ENTRY HARBOUR\n*GRA_ENTRY LIGHTHOUSE\n"
                    "*GRA_ENTRY #DESK_LETTER\n*GRA_ENTRY GV_TOWER\n*GRA_ENTRY GV_CAPE\n*GRA_ENTRY GV_LANTERN\n",
                    1, 7, {kItemComplete, kItemComplete, kItemComplete, kItemComplete, kItemPartly}, 8,
                    {kItemComplete, kItemComplete, kItemComplete, kItemComplete, kItemComplete}}),
    [](const ::testing::TestParamInfo<GalleryCase>& info) { return std::string(info.param.name); });

// --- The story from the title, with the keys and both menus ---

TEST_F(Title, TheStoryFromTheTitleWithTheKeysAndMenusAndBackToTheTitle) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  maxPresents_ = 12000;
  enum Stage {
    kAtTitle, kStory, kPopup, kHidden, kSpaceHidden, kLoadScreen, kListBacklog, kRewind, kQuickLoad, kRoll, kTree, kDone
  };
  Stage stage = kAtTitle;
  int step = 0;
  bool quickSaved = false, autoSaved = false, popupHid = false, spaceHid = false, quickLoaded = false;
  std::vector<int> opened;  // the screens the steps opened, once for each frame they were up
  std::string quickTitle, autoTitle;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kAtTitle: {
                  if (!TitleShown(presents)) return;
                  // The plate under the pointer lights up; then it is clicked.
                  const int x = (presentation::gAreaLeft[kStart] + presentation::gAreaRight[kStart]) / 2;
                  const int y = (presentation::gAreaTop[kStart] + presentation::gAreaBottom[kStart]) / 2;
                  if (state::gMouseX != x || state::gMouseY != y) {
                    backend_->Queue({presents, Kind::MouseMove, x, y});
                    busyUntil_ = presents + 30;
                    return;
                  }
                  ExpectBackBufferMatches("title", "start_lit");
                  Chose(presents, kStart);
                  stage = kStory;
                  return;
                }
                case kStory: {
                  if (state::gGameMode == state::kModeStaffRoll) {
                    stage = kRoll;
                    return;
                  }
                  if (state::gGameMode == state::kModeChoice && Ready(presents)) {
                    // The story's choice: an automatic save as it opened, under the story's title.
                    autoSaved = std::filesystem::exists(kAutoSaveFile);
                    autoTitle = SavedTitle(kAutoSaveFile);
                    Chose(presents, 0);  // to the lighthouse tonight
                    return;
                  }
                  if (!PageShown(presents)) return;
                  // In a game: every item of the window menu open.
                  EXPECT_EQ(gVarBankS[SysSlot::PlayState], 1) << "step " << step;
                  EXPECT_EQ(gVarBankS[SysSlot::MenuLock], 0) << "step " << step;
                  switch (step++) {
                    case 0:
                      EXPECT_TRUE(MenuItemEnabled(screens::kItemSave));
                      EXPECT_TRUE(MenuItemEnabled(screens::kItemQuitGame));
                      Key(presents, state::kKeyPageDown);
                      break;
                    case 1:  // the wheel toward the player
                      Wheel(presents, -1);
                      return;
                    case 2:  // S saves at once; the page stays
                      Key(presents, state::kKeyS);
                      break;
                    case 3:
                      quickSaved = std::filesystem::exists(kQuickSaveFile);
                      quickTitle = SavedTitle(kQuickSaveFile);
                      Key(presents, state::kKeyEnter);
                      break;
                    case 4:  // the right-click popup; its first row hides the window
                      Click(presents, 200, 200, platform::kMouseRight);
                      stage = kPopup;
                      break;
                    case 5:  // the window menu's "ロード", closed without loading
                      MenuChoice(presents, screens::kItemLoad);
                      stage = kLoadScreen;
                      return;
                    case 6:  // Backspace: the list backlog
                      Key(presents, state::kKeyBackspace);
                      stage = kListBacklog;
                      break;
                    case 7:  // the wheel away from the player: the rewind backlog
                      Wheel(presents, 1);
                      stage = kRewind;
                      return;
                    case 8:  // Space hides the window, a second Space brings it back
                      Key(presents, state::kKeySpace);
                      stage = kSpaceHidden;
                      break;
                    case 9:  // L loads the quick save: back on the page it was made on
                      Key(presents, state::kKeyL);
                      stage = kQuickLoad;
                      break;
                    default:  // Enter, a click and Down by turns
                      if (step % 3 == 0) {
                        Key(presents, state::kKeyEnter);
                      } else if (step % 3 == 1) {
                        ClickAt(presents, 300, 200);
                      } else {
                        Key(presents, state::kKeyDown);
                      }
                      break;
                  }
                  busyUntil_ = std::max(busyUntil_, presents + 4);
                  return;
                }
                case kPopup:
                  if (backend_->HasQueuedEvents() || presents < busyUntil_) return;
                  if (state::gSubScreen == state::kSubWindowHidden) {
                    if (presentation::gWindowFade.framesLeft != 0) return;
                    popupHid = true;
                    ClickAt(presents, 320, 240);
                    stage = kHidden;
                    return;
                  }
                  if (screens::gSystemMenuMode != screens::kMenuPopup) {
                    ADD_FAILURE() << "a right click in the story opened no popup";
                    stage = kHidden;
                    return;
                  }
                  if (screens::gSystemMenuHover == 0) {
                    backend_->Queue({presents, Kind::MouseMove, 210, 205});
                    busyUntil_ = presents + 3;
                    return;
                  }
                  ClickAt(presents, 210, 205);
                  return;
                case kHidden:
                  if (PageShown(presents)) stage = kStory;
                  return;
                case kSpaceHidden:
                  if (!Ready(presents) || state::gSubScreen != state::kSubWindowHidden) return;
                  if (presentation::gWindowFade.framesLeft != 0) return;
                  spaceHid = true;
                  Key(presents, state::kKeySpace);
                  busyUntil_ = presents + 4;
                  stage = kHidden;
                  return;
                case kLoadScreen:
                case kListBacklog:
                case kRewind: {
                  // The screen the step opened: a right click closes the load screen and the list
                  // backlog; the wheel toward the player steps the rewind backlog forward again
                  // and closes it at the newest page.
                  if (!Ready(presents)) return;
                  const int screen = stage == kLoadScreen    ? state::kSubSaveLoad
                                     : stage == kListBacklog ? state::kSubListBacklog
                                                             : state::kSubRewindBacklog;
                  if (state::gSubScreen == screen) {
                    opened.push_back(screen);
                    if (stage == kRewind) return Wheel(presents, -1);
                    return ClickAt(presents, 320, 240, platform::kMouseRight);
                  }
                  if (PageShown(presents)) stage = kStory;
                  return;
                }
                case kQuickLoad:
                  if (state::gLoadJustFinished != 0) quickLoaded = true;
                  if (PageShown(presents)) stage = kStory;
                  return;
                case kRoll:
                  if (state::gGameMode == state::kModeSelectionTree) stage = kTree;
                  return;
                case kTree:
                  if (!Ready(presents)) return;
                  if (state::gGameMode == state::kModeSelectionTree) {
                    ClickAt(presents, 590, 444);  // the tree's exit, on its first level
                    return;
                  }
                  if (!TitleShown(presents)) return;
                  ExpectOutOfAGame();
                  ExpectBackBufferMatches("title", "title");
                  stage = kDone;
                  return Close(presents);
                case kDone:
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage << ", step " << step << ", script " << script::gSlotScriptName[0]
                       << ", mode " << state::gGameMode << ", sub screen " << state::gSubScreen << ", wait "
                       << state::gScriptWait;
  EXPECT_EQ(stage, kDone);
  EXPECT_GE(step, 12);
  EXPECT_TRUE(quickSaved);
  EXPECT_EQ(quickTitle, "灯台の手紙");
  EXPECT_TRUE(autoSaved);
  EXPECT_EQ(autoTitle, "灯台の手紙");
  EXPECT_TRUE(popupHid);
  EXPECT_TRUE(spaceHid);
  for (int screen : {state::kSubSaveLoad, state::kSubListBacklog, state::kSubRewindBacklog}) {
    EXPECT_NE(std::find(opened.begin(), opened.end(), screen), opened.end()) << "screen " << screen;
  }
  EXPECT_TRUE(quickLoaded);
  // The way through lit the lighthouse's node.
  EXPECT_EQ(state::TestGlobalFlag(102), 1);
}

}  // namespace
}  // namespace koru::test
