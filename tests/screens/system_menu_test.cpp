// The system menu (right-click popup and full-screen top bar) and the window
// menu bar's items and greying, on the headless kit.
#include "screens/system_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "resources/engine_archive.h"
#include "screens/dialogs.h"
#include "screens/quick_button_actions.h"
#include "screens/staff_roll.h"
#include "script/debug_font.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/menu_strip.h"
#include "support/top_bar.h"

namespace koru::screens {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
constexpr int kLeft = platform::kMouseLeft;
constexpr int kRight = platform::kMouseRight;

std::vector<std::string> gCalls;

void RecordScreenMode(int mode) { gCalls.push_back("screen mode " + std::to_string(mode)); }

// What the menu runs in other screens, recorded.
QuickButtonOps RecordingOps() {
  QuickButtonOps ops = DefaultQuickButtonOps();
  ops.playSystemSound = [](int) {};
  ops.openListBacklog = [] { gCalls.push_back("list backlog"); };
  ops.writeQuickSave = [] {
    gCalls.push_back("quick save");
    return 0;
  };
  ops.loadLatestQuickSave = [] { gCalls.push_back("quick load"); };
  ops.openSaveLoadScreen = [](int isSave, int fromMenu) {
    gCalls.push_back("save screen " + std::to_string(isSave) + " " + std::to_string(fromMenu));
  };
  ops.openConfigScreen = [](int arg) { gCalls.push_back("config " + std::to_string(arg)); };
  ops.openConfirmPanel = [](const std::string&, int kind) { gCalls.push_back("confirm " + std::to_string(kind)); };
  ops.loadGraph = [](std::string_view path, int) {
    gCalls.push_back("picture " + std::string(path));
    return -1;
  };
  return ops;
}

class SystemMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshHeadlessKit(640, 480);
    std::memset(gVarBankS, 0, sizeof gVarBankS);
    std::memset(gVarBankG, 0, sizeof gVarBankG);
    gVarBankS[SysSlot::PlayState] = 1;
    gVarBankS[SysSlot::LineAlreadyRead] = 1;
    gVarBankS[SysSlot::MessageWindowShown] = 1;
    state::gConfig = state::ConfigRecord{};
    state::gConfig.quickSavePage = 1;
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gScreenMode = 0;
    state::gWindowScale = 1.0;
    state::gGameMode = state::kModeScene;
    state::gSubScreen = state::kSubNone;
    state::gConfirmKind = 0;
    state::gTitleMode = 0;
    state::gSkipActive = state::gSkipRequested = state::gAutoLevel = 0;
    state::gRightClickOption = 0;
    state::gMouseX = state::gMouseY = state::gRawMouseX = state::gRawMouseY = 0;
    presentation::gFrameAnim = presentation::FrameAnim{};
    presentation::gMovieGraph = -1;
    presentation::gEffectWaitMode = 0;
    presentation::gWindowFade = presentation::WindowFade{};
    gSystemMenuMode = kMenuNone;
    gSystemMenuSoft = gSystemMenuGraph = -1;
    gSystemMenuHover = 0;
    gWindowMenuEnabled = 1;
    QuickOps() = RecordingOps();
    SetScreenModeChanger(RecordScreenMode);
    gCalls.clear();
    TitleScript(true);
  }
  // Whether the script archives hold the game's title script, "stitle".
  static void TitleScript(bool held) {
    resources::gScriptArchiveNames[0].items.clear();
    for (auto* list : {&resources::gScriptArchiveOffsets[0], &resources::gScriptArchiveSizes[0],
                       &resources::gScriptArchiveValues[0]}) {
      list->clear();
    }
    if (held) {
      resources::gScriptArchiveNames[0].items = {"STITLE"};
      for (auto* list : {&resources::gScriptArchiveOffsets[0], &resources::gScriptArchiveSizes[0],
                         &resources::gScriptArchiveValues[0]}) {
        list->assign(1, 0);
      }
    }
    resources::gScriptArchiveCounts[0] = held ? 1 : 0;
  }
  static void Mouse(int x, int y) {
    state::gMouseX = state::gRawMouseX = x;
    state::gMouseY = state::gRawMouseY = y;
    TrackSystemMenuHover();
  }
  static std::string EnabledRows(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += gSystemMenuEnabled[i] != 0 ? '1' : '0';
    return s;
  }
  static bool Enabled(const char* item) {
    for (const platform::MenuItem& m : platform::MenuItems()) {
      if (m.name == item) return m.enabled;
    }
    return false;
  }
  // The window menu's items by letter: Quit, Title, Save, Load, Settings (C), Maximise; "-" greyed.
  static std::string Items(const char* letters = "QTSLCM") {
    std::string s;
    for (const char* l = letters; *l; ++l) {
      const char* item = *l == 'Q' ? kItemQuitGame : *l == 'T' ? kItemBackToTitle : *l == 'S' ? kItemSave
                         : *l == 'L' ? kItemLoad : *l == 'C' ? kItemSettings : kItemMaximise;
      s += Enabled(item) ? *l : '-';
    }
    return s;
  }
};

// --- The window menu bar ---

// A strip built anew shows what a refresh of the menu state would: every way
// back to the window leaves it as the game stands.
TEST_F(SystemMenuTest, WindowMenuBarHoldsTheGamesItemsGreyedByState) {
  const struct {
    int s0, s1, title, sub, allowed;
    const char* items;
    bool titleScript = true;
  } cases[] = {
      {0, 1, 0, 0, 1, "QTSLCM"},  // playing
      {1, 1, 0, 0, 1, "QT-LCM"},  {2, 1, 0, 0, 1, "QT--CM"}, {3, 1, 0, 0, 1, "Q-----"},
      {0, 0, 0, 0, 1, "QT-LCM"},  // not playing: never saving
      {1, 0, 0, 0, 1, "QT-LCM"},  {2, 0, 0, 0, 1, "QT--CM"}, {3, 0, 0, 0, 1, "Q-----"},
      {0, 2, 0, 0, 1, "QT-LCM"},  // a replay: never saving
      {0, 1, 1, 0, 1, "Q-SLCM"},  // the title
      {0, 1, 0, state::kSubConfig, 1, "Q-----"},  // quitting open, as the screen opens
      {0, 1, 0, 0, 0, "-TSLCM"},  // no script allowed quitting yet
      {0, 1, 0, 0, 1, "Q-SLCM", false},  // no title to go back to
      {0, 2, 0, 0, 1, "Q--LCM", false},
  };
  for (const auto& c : cases) {
    gVarBankS[SysSlot::MenuLock] = c.s0;
    gVarBankS[SysSlot::PlayState] = c.s1;
    state::gTitleMode = c.title;
    state::gSubScreen = c.sub;
    gWindowMenuEnabled = c.allowed;
    TitleScript(c.titleScript);
    BuildWindowMenuBar(1);
    EXPECT_EQ(Items(), c.items) << "S0 " << c.s0 << " S1 " << c.s1 << " title " << c.title << " sub " << c.sub
                                << " allowed " << c.allowed << " title script " << c.titleScript;
  }
  TitleScript(true);
  // The items, in order; the standard size only when the window is scaled, the
  // end of a replay under "終了" only in one.
  gVarBankS[SysSlot::PlayState] = 2;
  state::gWindowScale = 1.5;
  gWindowMenuEnabled = 1;
  state::gSubScreen = state::kSubNone;
  BuildWindowMenuBar(1);
  std::vector<std::string> names;
  for (const platform::MenuItem& m : platform::MenuItems()) names.push_back(m.parent + "/" + m.name);
  EXPECT_EQ(names, (std::vector<std::string>{std::string("/") + kItemQuitGame, std::string("/") + kItemBackToTitle,
                                             std::string("/") + kItemSave, std::string("/") + kItemLoad,
                                             std::string("/") + kItemSettings, std::string("/") + kItemMaximise,
                                             std::string("/") + kItemStandardSize, std::string("/") + kItemEnd,
                                             std::string(kItemEnd) + "/" + kItemEndReplay}));
  EXPECT_EQ(state::gStandardSizeItemAdded, 1);
  EXPECT_TRUE(Enabled(kItemEndReplay));
  // Emptied only; in the full-screen modes there is none.
  BuildWindowMenuBar(0);
  EXPECT_TRUE(platform::MenuItems().empty());
  EXPECT_EQ(state::gStandardSizeItemAdded, 0);
  state::gScreenMode = 1;
  BuildWindowMenuBar(1);
  EXPECT_TRUE(platform::MenuItems().empty());
}

// The menu follows where the player stands, not where they came from: a
// replayed scene is no title, whether it was chosen at the title (a gallery) or
// in a game (a tree), so the way back to the title is open in both, as the rest
// of the menu is alike in both; and the staff roll holds the menu as its one
// way out until its fade has ended, as it does before the fade.
TEST_F(SystemMenuTest, ReplaysAndTheStaffRollsFadeFollowTheRestOfTheMenu) {
  const struct {
    const char* name;
    int mode, rollEnding, s0, s1, title;
    std::size_t count;  // items on the strip
    const char* items;
    const char* cells;  // the top bar's, in full screen
  } cases[] = {
      {"the title", state::kModeScene, 0, 1, 0, 1, 6, "Q--LCM", "1001111"},
      {"a replay chosen at the title", state::kModeScene, 0, 2, 2, 1, 8, "QT--CM", "1100111"},
      {"a replay chosen in a game", state::kModeScene, 0, 2, 2, 0, 8, "QT--CM", "1100111"},
      {"the staff roll", state::kModeStaffRoll, 0, 0, 1, 0, 1, "-T----", nullptr},
      {"its fade begun", state::kModeStaffRoll, 1, 0, 1, 0, 1, "-T----", nullptr},
      {"its fade's last frames", state::kModeStaffRoll, kRollEndFrames - 1, 0, 1, 0, 1, "-T----", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state::gGameMode = c.mode;
    gRollEnding = c.rollEnding;
    gVarBankS[SysSlot::MenuLock] = c.s0;
    gVarBankS[SysSlot::PlayState] = c.s1;
    state::gTitleMode = c.title;
    state::gScreenMode = 0;
    BuildWindowMenuBar(1);
    EXPECT_EQ(platform::MenuItems().size(), c.count);
    EXPECT_EQ(Items(), c.items);
    UpdateWindowMenuState(0);
    EXPECT_EQ(Items(), c.items) << "after a refresh";
    if (c.cells == nullptr) continue;
    state::gScreenMode = 1;
    OpenSystemMenu(kMenuTopBar);
    EXPECT_EQ(EnabledRows(7), c.cells);
    CloseSystemMenu();
  }
}

// A refresh never opens what the screen still in front keeps greyed (the hidden
// window keeps its own items), and the configuration screen keeps quitting open
// as it was when the screen opened.
TEST_F(SystemMenuTest, MenuStateFollowsTheTypeTheLockAndTheOpenScreen) {
  const struct {
    int type, s0, sub, title, allowed;
    const char* items;  // quit, title, settings group, save, load
    int forbidden;
  } cases[] = {
      {0, 0, 0, 0, 1, "QTCSL", 0},
      {1, 0, 0, 0, 1, "QTC-L", 1},
      {2, 0, 0, 0, 1, "QTC--", 1},
      {3, 0, 0, 0, 1, "Q----", 1},
      {0, 1, 0, 0, 1, "QTC-L", 1},
      {0, 2, 0, 0, 1, "QTC--", 1},
      {0, 3, 0, 0, 1, "Q----", 1},
      {0, 0, state::kSubWindowHidden, 0, 1, "Q----", 1},  // the hidden window's own items stay
      {0, 0, state::kSubListBacklog, 0, 1, "Q----", 1},
      {0, 0, state::kSubSaveLoad, 0, 1, "QT---", 1},
      {0, 0, state::kSubConfig, 0, 1, "Q----", 1},
      {0, 0, 0, 1, 1, "Q-CSL", 0},
      {0, 0, state::kSubSaveLoad, 1, 1, "Q----", 1},
      {0, 0, 0, 0, 0, "-TCSL", 0},
  };
  state::gWindowScale = 2.0;
  for (const int playState : {1, 2}) {
    // In a replay the end of the replay and its parent are there too.
    gVarBankS[SysSlot::PlayState] = playState;
    state::gSubScreen = 0;
    BuildWindowMenuBar(1);
    for (const auto& c : cases) {
      gVarBankS[SysSlot::MenuLock] = c.s0;
      state::gSubScreen = c.sub;
      state::gTitleMode = c.title;
      gWindowMenuEnabled = c.allowed;
      presentation::gQuickButtonHover = 5;
      UpdateWindowMenuState(c.type);
      std::string items = c.items;
      if (playState != 1) items[3] = '-';  // saving needs a game in play
      if (playState == 2 && c.title == 1) items[1] = 'T';  // a replay is no title, wherever it was chosen
      EXPECT_EQ(Items("QTCSL"), items) << "S1 " << playState << " type " << c.type << " S0 " << c.s0 << " sub "
                                       << c.sub << " title " << c.title << " allowed " << c.allowed;
      // The whole settings group follows the settings item.
      std::vector<const char*> group = {kItemMaximise, kItemStandardSize};
      if (playState == 2) group.insert(group.end(), {kItemEnd, kItemEndReplay});
      for (const char* item : group) EXPECT_EQ(Enabled(item), Enabled(kItemSettings)) << item;
      EXPECT_EQ(gQuickSaveForbidden, c.forbidden);
      EXPECT_EQ(presentation::gQuickButtonHover, 0);
    }
  }
}

// Outside a game "セーブ" stays greyed whatever refreshes the strip, so it cannot
// be chosen there; a script that brings the game into play (or out of it) by
// writing S1 is followed at once, as far as the last refresh allows saving.
TEST_F(SystemMenuTest, SavingFromTheWindowMenuNeedsAGameInPlay) {
  for (const int playState : {0, 2}) {
    gVarBankS[SysSlot::PlayState] = playState;
    BuildWindowMenuBar(1);
    for (int type = 0; type <= 3; ++type) {
      UpdateWindowMenuState(type);
      EXPECT_FALSE(Enabled(kItemSave)) << "S1 " << playState << " type " << type;
      EXPECT_FALSE(platform::ChooseMenuItem(kItemSave));
    }
  }
  UpdateWindowMenuState(0);
  gVarBankS[SysSlot::PlayState] = 1;
  FollowPlayStateInWindowMenu();
  EXPECT_TRUE(Enabled(kItemSave));
  gVarBankS[SysSlot::PlayState] = 0;
  FollowPlayStateInWindowMenu();
  EXPECT_FALSE(Enabled(kItemSave));
  // Saving that the last refresh took away stays away.
  gVarBankS[SysSlot::PlayState] = 1;
  UpdateWindowMenuState(1);
  FollowPlayStateInWindowMenu();
  EXPECT_FALSE(Enabled(kItemSave));
}

// The end of a replay takes its item along, and "終了" that held it: the
// strip keeps no item that would ask to quit.
TEST_F(SystemMenuTest, TheEndOfAReplayTakesItsItemAndItsParent) {
  gVarBankS[SysSlot::PlayState] = 2;
  BuildWindowMenuBar(1);
  EXPECT_EQ(test::EndReplayItems(), 2);
  ShowEndReplayMenuItem(0);
  EXPECT_EQ(test::EndReplayItems(), 0);
  EXPECT_EQ(platform::MenuItems().size(), 6u);
  ShowEndReplayMenuItem(1);
  EXPECT_EQ(test::EndReplayItems(), 2);
  // A replay that ended without removing it (S1 written by the script): the next refresh does.
  gVarBankS[SysSlot::PlayState] = 0;
  UpdateWindowMenuState(0);
  EXPECT_EQ(test::EndReplayItems(), 0);
  EXPECT_EQ(platform::MenuItems().size(), 6u);
  // A way back to the window in a replay brings it back.
  gVarBankS[SysSlot::PlayState] = 2;
  BuildWindowMenuBar(1);
  EXPECT_EQ(test::EndReplayItems(), 2);
}

// --- The popup ---

TEST_F(SystemMenuTest, PopupHasSixOrFourRowsAndStaysOnTheScreen) {
  const struct {
    int page, mouseX, mouseY, x, y, height;
  } cases[] = {
      {1, 100, 50, 100, 50, 122},
      {0, 100, 50, 100, 50, 82},
      {1, 630, 470, 560, 358, 122},  // the bottom-right corner
      {0, 639, 479, 560, 398, 82},
      {1, -7, -3, 0, 0, 122},        // over the letterbox at the top left
  };
  for (const auto& c : cases) {
    state::gConfig.quickSavePage = c.page;
    Mouse(c.mouseX, c.mouseY);
    OpenSystemMenu(kMenuPopup);
    int w = 0, h = 0;
    platform::KitGetSoftImageSize(gSystemMenuSoft, &w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, c.height);
    EXPECT_EQ(gSystemMenuX, c.x) << c.mouseX;
    EXPECT_EQ(gSystemMenuY, c.y) << c.mouseY;
    CloseSystemMenu();
  }
}

TEST_F(SystemMenuTest, PopupRowsAreGreyedByTheLockUnreadTextAndTheTitle) {
  const struct {
    int s0, read, skipMode, title;
    const char* rows;
  } cases[] = {
      {0, 1, 0, 0, "111111"}, {1, 1, 0, 0, "111101"}, {2, 1, 0, 0, "111100"}, {3, 1, 0, 0, "111100"},
      {0, 0, 0, 0, "101111"},  // skipping unread text is not allowed
      {0, 0, 1, 0, "101111"}, {0, 0, 2, 0, "111111"}, {0, 1, 0, 1, "101111"},
  };
  for (const auto& c : cases) {
    gVarBankS[SysSlot::MenuLock] = c.s0;
    gVarBankS[SysSlot::LineAlreadyRead] = c.read;
    gVarBankG[SettingSlot::SkipMode] = c.skipMode;
    state::gTitleMode = c.title;
    OpenSystemMenu(kMenuPopup);
    EXPECT_EQ(EnabledRows(6), c.rows) << c.s0 << c.read << c.skipMode << c.title;
    CloseSystemMenu();
  }
}

TEST_F(SystemMenuTest, PopupRowsAreHitHalfOpenAndOnlyWhenEnabled) {
  state::gConfig.quickSavePage = 0;
  gVarBankS[SysSlot::LineAlreadyRead] = 0;  // row 2 greyed
  Mouse(100, 100);
  OpenSystemMenu(kMenuPopup);
  const struct {
    int x, y, hover;
  } cases[] = {
      {100, 100, 1}, {179, 119, 1}, {180, 110, 0}, {99, 110, 0}, {100, 99, 0},
      {120, 125, 0},  // the greyed row
      {120, 145, 3}, {120, 179, 4},
      {120, 180, 0},  // a four-row popup has no fifth row
      {120, 181, 0},
  };
  for (const auto& c : cases) {
    Mouse(c.x, c.y);
    EXPECT_EQ(gSystemMenuHover, c.hover) << c.x << "," << c.y;
  }
  // The hovered row is drawn marked, the others on the menu's grey.
  Mouse(120, 145);
  platform::KitClearScreen();
  state::gDrawOriginX = 10;
  state::gDrawOriginY = 5;
  DrawSystemMenu();
  const auto& b = platform::BackBuffer();
  auto at = [&](int x, int y) { return b.pixels[static_cast<std::size_t>(5 + y) * 640 + 10 + x]; };
  EXPECT_EQ(at(100, 100), 0xFF000000u) << "the outline";
  EXPECT_EQ(at(102, 142), 0xFF3030FFu) << "row 3 hovered";
  EXPECT_EQ(at(102, 162), 0xFFC0C0C0u);
}

TEST_F(SystemMenuTest, PopupClicksCloseItFirstAndRunTheHoveredRow) {
  // A right click closes it and does nothing else.
  Mouse(100, 100);
  OpenSystemMenu(kMenuPopup);
  Mouse(110, 105);
  EXPECT_TRUE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_TRUE(gCalls.empty());
  // A left click outside every row closes it and goes on to the next handler.
  OpenSystemMenu(kMenuPopup);
  Mouse(300, 300);
  EXPECT_FALSE(HandleSystemMenuClick(kLeft));
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
  EXPECT_EQ(gSystemMenuSoft, -1);
  EXPECT_EQ(gSystemMenuGraph, -1);

  // Row 1 hides the window; the menu was closed before, so the window menu is
  // left as hiding the window set it (only quitting).
  BuildWindowMenuBar(1);
  Mouse(100, 100);
  OpenSystemMenu(kMenuPopup);
  Mouse(110, 105);
  EXPECT_TRUE(HandleSystemMenuClick(kLeft));
  EXPECT_EQ(state::gSubScreen, state::kSubWindowHidden);
  EXPECT_EQ(Items("QTCSL"), "Q----");
  state::gSubScreen = state::kSubNone;

  const struct {
    int y;
    const char* call;
  } rows[] = {{165, "list backlog"}, {185, "quick save"}, {205, "quick load"}};
  for (const auto& r : rows) {
    gCalls.clear();
    Mouse(100, 100);
    OpenSystemMenu(kMenuPopup);
    Mouse(110, r.y);
    EXPECT_TRUE(HandleSystemMenuClick(kLeft));
    ASSERT_FALSE(gCalls.empty());
    EXPECT_EQ(gCalls[0], r.call);
  }
  // A quick save that worked says so with the notice.
  gCalls.clear();
  Mouse(100, 100);
  OpenSystemMenu(kMenuPopup);
  Mouse(110, 185);
  HandleSystemMenuClick(kLeft);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"quick save", "confirm 6"}));
}

TEST_F(SystemMenuTest, ARightClickWithoutMenuActsByTheSetting) {
  const struct {
    int action, option;
    bool consumed;
    const char* effect;
  } cases[] = {
      {0, 0, true, "popup"},   {1, 0, true, "hidden"}, {2, 0, true, "skip"},
      {3, 0, true, "config 1"}, {3, 1, true, "picture PANIC.BMP"}, {3, 2, true, "auto"},
      {4, 0, true, "picture PANIC.BMP"}, {5, 0, false, ""},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    gVarBankG[SettingSlot::RightClickAction] = c.action;
    state::gRightClickOption = c.option;
    EXPECT_EQ(HandleSystemMenuClick(kRight), c.consumed) << c.action << "/" << c.option;
    std::string effect = gCalls.empty() ? "" : gCalls[0];
    if (gSystemMenuMode == kMenuPopup) effect = "popup";
    if (state::gSubScreen == state::kSubWindowHidden) effect = "hidden";
    if (state::gSkipActive != 0) effect = "skip";
    if (state::gAutoLevel != 0) effect = "auto";
    EXPECT_EQ(effect, c.effect) << c.action << "/" << c.option;
    if (gSystemMenuMode != kMenuNone) CloseSystemMenu();
    state::gSubScreen = state::kSubNone;
    state::gSkipActive = state::gAutoLevel = 0;
    gVarBankS[SysSlot::MessageWindowShown] = 1;
  }
  // No popup under the highest lock, but the click is still taken.
  gVarBankG[SettingSlot::RightClickAction] = 0;
  gVarBankS[SysSlot::MenuLock] = 3;
  EXPECT_TRUE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
  gVarBankS[SysSlot::MenuLock] = 0;
  // Only a right click, in a game, outside the battle and with no screen open.
  EXPECT_FALSE(HandleSystemMenuClick(kLeft));
  gVarBankS[SysSlot::PlayState] = 0;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  gVarBankS[SysSlot::PlayState] = 1;
  state::gGameMode = state::kModeBattle;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  state::gGameMode = state::kModeScene;
  state::gSubScreen = state::kSubListBacklog;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
}

TEST_F(SystemMenuTest, ARightClickEndsSkipOrAutoFirstAndNothingIsTakenUnderAPanel) {
  state::gSkipActive = 1;
  gVarBankS[SysSlot::SkipActive] = 1;
  EXPECT_TRUE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(state::gSkipActive, 0);
  EXPECT_EQ(gVarBankS[SysSlot::SkipActive], 0);
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
  state::gAutoLevel = 3;
  EXPECT_TRUE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(state::gAutoLevel, 0);
  EXPECT_EQ(gSystemMenuMode, kMenuNone);

  state::gConfirmKind = kConfirmExit;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  state::gConfirmKind = 0;
  presentation::gFrameAnim.fps = 12;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  presentation::gFrameAnim.fps = 0;
  presentation::gEffectWaitMode = 1;
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
}

// --- The top bar ---

TEST_F(SystemMenuTest, TopBarOpensAtTheTopEdgeInFullScreenOnly) {
  Mouse(200, 10);
  EXPECT_EQ(gSystemMenuMode, kMenuNone) << "a window has its own menu bar";
  state::gScreenMode = 1;
  Mouse(200, 30);
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
  Mouse(200, 23);
  ASSERT_EQ(gSystemMenuMode, kMenuTopBar);
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(gSystemMenuSoft, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 24);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  state::gDrawOriginX = 80;
  state::gDrawOriginY = 60;
  DrawSystemMenu();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().args, (std::vector<int>{80, 0, gSystemMenuGraph, 0})) << "at the top of the display";
  state::gDrawOriginY = 0;
  state::gRawMouseY = 24;
  TrackSystemMenuHover();
  EXPECT_EQ(gSystemMenuMode, kMenuNone);
}

TEST_F(SystemMenuTest, TopBarLabelsAreWholeAndTheLastOnlyInAReplay) {
  if (script::gDebugFontGlyphs.empty() && !script::BuildDebugFont()) GTEST_SKIP() << "no face for the fixed font";
  state::gScreenMode = 1;
  state::gScreenWidth = 1000;
  // Black pixels in columns [x0, x1) of the bar.
  auto inked = [](int x0, int x1) {
    const platform::SoftImage* bar = platform::GetSoftImage(gSystemMenuSoft);
    int count = 0;
    for (int y = 0; y < bar->height; ++y) {
      for (int x = x0; x < x1; ++x) count += (bar->pixels[(static_cast<std::size_t>(y) * bar->width + x) * 4] == 0);
    }
    return count;
  };
  OpenSystemMenu(kMenuTopBar);
  // The fifth character of every five-character label ("了" of "ゲーム終了", "ヘ" of "タイトルヘ").
  for (int cell : {0, 1, 5}) EXPECT_GT(inked(cell * 120 + 16 + 64, cell * 120 + 16 + 80), 0) << cell;
  EXPECT_EQ(inked(720, 840), 0) << "no end-of-replay cell outside a replay";
  CloseSystemMenu();
  gVarBankS[SysSlot::PlayState] = 2;
  OpenSystemMenu(kMenuTopBar);
  EXPECT_GT(inked(720 + 16 + 64, 720 + 16 + 80), 0);
}

TEST_F(SystemMenuTest, TopBarCellsAreTheSevenInsideTheScreen) {
  state::gScreenMode = 1;
  state::gScreenWidth = 1000;
  state::gDrawOriginX = 20;
  Mouse(300, 5);
  ASSERT_EQ(gSystemMenuMode, kMenuTopBar);
  const struct {
    int rawX, hover;
  } cases[] = {
      {20 + 16, 1},  {20 + 260, 3}, {20 + 10, 3},   // before the first label: unchanged
      {20 + 839, 7}, {20 + 845, 7},                 // past the seventh cell: unchanged
      {20 + 600, 6}, {20 + 1100, 6},                // past the screen: unchanged
  };
  for (const auto& c : cases) {
    Mouse(c.rawX, 5);
    EXPECT_EQ(gSystemMenuHover, c.hover) << c.rawX;
  }
  CloseSystemMenu();
  // Past a 640-pixel screen.
  state::gScreenWidth = 640;
  state::gDrawOriginX = 0;
  const MenuRect save = TopBarCellRect(3);
  Mouse((save.left + save.right) / 2, 5);
  Mouse((save.left + save.right) / 2, 5);
  ASSERT_EQ(gSystemMenuHover, 3);
  Mouse(730, 5);
  EXPECT_EQ(gSystemMenuHover, 3);
}

// The save cell follows the window menu's "セーブ": only a game in play saves.
TEST_F(SystemMenuTest, TopBarCellsAreGreyedByTheLockTheScreenTheTitleAndThePlay) {
  state::gScreenMode = 1;
  const struct {
    int s0, sub, title, play;
    const char* cells;
    bool titleScript = true;
  } cases[] = {
      {0, 0, 0, 1, "1111111"},
      {0, 0, 0, 1, "1011111", false},  // a game without a title script
      {3, 0, 0, 1, "1000011", false},
      {1, 0, 0, 1, "1101111"},
      {2, 0, 0, 1, "1100111"},
      {3, 0, 0, 1, "1100011"},
      {0, state::kSubSaveLoad, 0, 1, "1100000"},
      {0, state::kSubConfig, 1, 1, "1000000"},
      {0, 0, 1, 0, "1001111"},  // the title: no game in play
      {0, 0, 0, 2, "1101111"},  // a replay
      {2, 0, 0, 0, "1100111"},
  };
  for (const auto& c : cases) {
    gVarBankS[SysSlot::MenuLock] = c.s0;
    gVarBankS[SysSlot::PlayState] = c.play;
    state::gSubScreen = c.sub;
    state::gTitleMode = c.title;
    TitleScript(c.titleScript);
    OpenSystemMenu(kMenuTopBar);
    EXPECT_EQ(EnabledRows(7), c.cells) << c.s0 << " " << c.sub << " " << c.title << " " << c.play << " "
                                       << c.titleScript;
    CloseSystemMenu();
  }
}

// At every size a record may give the game, each of the seven cells lies in
// the bar within the game's width, and each label is whole inside its own cell
// (hovered or not) at the fixed font's size; the bar closes below its last row.
TEST_F(SystemMenuTest, TopBarCellsHoldTheirWholeLabelsWithinTheGamesWidthAtEverySize) {
  if (script::gDebugFontGlyphs.empty() && !script::BuildDebugFont()) GTEST_SKIP() << "no face for the fixed font";
  state::gScreenMode = 2;
  gVarBankS[SysSlot::PlayState] = 2;  // a replay: the seventh cell has its label
  const struct {
    int width, height;
  } sizes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {600, 800}, {320, 240}, {100, 200}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.width << " x " << size.height);
    state::gScreenWidth = size.width;
    state::gScreenHeight = size.height;
    Mouse(5, 5);
    ASSERT_EQ(gSystemMenuMode, kMenuTopBar);
    int w = 0, h = 0;
    platform::KitGetSoftImageSize(gSystemMenuSoft, &w, &h);
    EXPECT_EQ(w, size.width);
    int bottom = 0;
    for (int cell = 1; cell <= kTopBarCells; ++cell) {
      SCOPED_TRACE(::testing::Message() << "cell " << cell);
      const MenuRect r = TopBarCellRect(cell);
      bottom = std::max(bottom, r.bottom);
      ASSERT_TRUE(r.left >= 0 && r.right <= size.width && r.top >= 0 && r.bottom <= h && r.left < r.right);
      const test::Ink whole = test::WholeLabelInk(gTopBarLabels[cell - 1]);
      // Hovered through the pointer, and not (a greyed cell, the save cell in a replay, never is).
      for (bool hovered : {false, true}) {
        if (hovered && gSystemMenuEnabled[cell - 1] == 0) continue;
        Mouse(hovered ? (r.left + r.right) / 2 : 0, hovered ? (r.top + r.bottom) / 2 : 0);
        ASSERT_EQ(gSystemMenuHover == cell, hovered);
        const platform::SoftImage* bar = platform::GetSoftImage(gSystemMenuSoft);
        const auto pixel = [&](int x, int y) {
          const uint8_t* p = &bar->pixels[(static_cast<std::size_t>(y) * bar->width + x) * 4];
          return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        };
        EXPECT_EQ(test::InkIn(pixel, r.left, r.top, r.right, r.bottom, test::TopBarCellBackground(cell)).pixels,
                  whole.pixels)
            << (hovered ? "hovered" : "not hovered");
      }
    }
    EXPECT_EQ(h, bottom);
    Mouse(5, bottom - 1);
    EXPECT_EQ(gSystemMenuMode, kMenuTopBar);
    Mouse(5, bottom);
    EXPECT_EQ(gSystemMenuMode, kMenuNone);
  }
}

TEST_F(SystemMenuTest, TopBarCellsRunWhatTheyName) {
  state::gScreenMode = 1;
  state::gScreenWidth = 1000;
  const struct {
    int cell, playState;
    const char* call;  // or the panel opened
    int panel;
  } cases[] = {
      {1, 1, "", kConfirmExit},        {2, 1, "", kConfirmTitle},       {3, 1, "save screen 1 0", 0},
      {4, 1, "save screen 0 0", 0},    {5, 1, "config 0", 0},           {6, 1, "screen mode 0", 0},
      {7, 1, "", 0},                   {7, 2, "", kConfirmEndReplay},
  };
  for (const auto& c : cases) {
    gCalls.clear();
    gVarBankS[SysSlot::PlayState] = c.playState;
    Mouse(16 + (c.cell - 1) * 120, 5);  // opens the bar
    Mouse(16 + (c.cell - 1) * 120, 5);
    ASSERT_EQ(gSystemMenuHover, c.cell);
    EXPECT_TRUE(HandleSystemMenuClick(kLeft));
    EXPECT_EQ(gSystemMenuMode, kMenuNone) << c.cell;
    EXPECT_EQ(gCalls.empty() ? "" : gCalls[0], c.call) << c.cell;
    EXPECT_EQ(state::gConfirmKind, c.panel) << c.cell;
    CloseConfirmPanel();
  }
  // A right click, or none of the cells, leaves the bar to the next handler.
  Mouse(300, 5);
  EXPECT_FALSE(HandleSystemMenuClick(kRight));
  EXPECT_EQ(gSystemMenuMode, kMenuTopBar);
  state::gSubScreen = state::kSubConfig;
  CloseSystemMenu();
  OpenSystemMenu(kMenuTopBar);
  Mouse(300, 5);  // the load cell, greyed
  EXPECT_EQ(gSystemMenuHover, 0);
  EXPECT_FALSE(HandleSystemMenuClick(kLeft));
  EXPECT_EQ(gSystemMenuMode, kMenuTopBar);
}

}  // namespace
}  // namespace koru::screens
