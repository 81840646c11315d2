// The worked examples of the writer's guide's sections, each taken from the guide,
// built with the tools and played headless, checking that the feature does what
// its section says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "presentation/effects.h"
#include "presentation/sprites.h"
#include "presentation/message_layout.h"
#include "presentation/message_cells.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/guide_example.h"
#include "support/menu_strip.h"

namespace koru::test {
namespace {

constexpr uint32_t kRoom = 0xFF302820u;
constexpr uint32_t kRoomLit = 0xFFE0C060u;

TEST_F(GuideExampleTest, ClickMapExampleLeavesTheChosenAreaLit) {
  const std::string heading = "## Click maps (`_MAP`)";
  ScriptsFromGuide(heading, {"_MAP.S", "_start.S"});
  Pictures({{"ROOM", 640, 480, kRoom}, {"ROOM_ON", 640, 480, kRoomLit}});
  ASSERT_NO_FATAL_FAILURE(Build());

  bool clicked = false, checked = false;
  uint32_t mapPixel = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (!clicked && state::gGameMode == state::kModeClickMap) {
      mapPixel = Pixel(500, 200);
      Click(presents, 500, 200);
      clicked = true;
    } else if (clicked && AtPageWait()) {
      // The door's branch ran, and the map stays as the background with the door lit.
      EXPECT_EQ(state::gVarBankV[1], 2);
      EXPECT_EQ(Pixel(500, 200), kRoomLit);
      EXPECT_EQ(Pixel(140, 120), kRoom);
      checked = true;
      Close(presents);
    }
  });
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(checked);
  EXPECT_EQ(mapPixel, kRoom);
}

constexpr uint32_t kLampOne = 0xFFF0E080u;
constexpr uint32_t kLampTwo = 0xFF80A0F0u;

TEST_F(GuideExampleTest, EffectObjectExampleBlinksThreeTimesAndEnds) {
  const std::string heading = "## Effect objects (`_object`, `_manpu`)";
  ScriptsFromGuide(heading, {"_object.S", "_start.S"});
  Pictures({{"LAMP1", 40, 40, kLampOne}, {"LAMP2", 40, 40, kLampTwo}});
  ASSERT_NO_FATAL_FAILURE(Build());

  // The colour at (320, 100) frame by frame, while the effect runs and after.
  std::vector<uint32_t> seen;
  bool ended = false;
  Play([&](uint32_t presents) {
    const uint32_t here = Pixel(320, 100);
    if (seen.empty() || seen.back() != here) seen.push_back(here);
    if (presents > 200 && AtPageWait()) {
      ended = presentation::gEffectSlotStates[0] == presentation::kEffectFree;
      Close(presents);
    }
  });
  EXPECT_TRUE(ended);
  // The screen there: black, then the two pictures in turn three times, then black again.
  const std::vector<uint32_t> expected = {0xFF000000u, kLampOne, kLampTwo, kLampOne, kLampTwo, kLampOne, kLampTwo,
                                          0xFF000000u};
  std::vector<uint32_t> fromFirstLamp(std::find(seen.begin(), seen.end(), kLampOne), seen.end());
  fromFirstLamp.insert(fromFirstLamp.begin(), 0xFF000000u);
  EXPECT_EQ(fromFirstLamp, expected);
}

// The rectangles of a record's text by item: "rects0to31[N]" is item N,
// "rects64to70[N]" item 64 + N, "rect71" item 71 (the forms the example uses).
struct ItemRect {
  int item, left, top, right, bottom;
};
std::vector<ItemRect> ItemRects(const std::string& config) {
  std::vector<ItemRect> rects;
  std::istringstream in(config);
  for (std::string line; std::getline(in, line);) {
    int first = 0, n = 0;
    std::size_t at = 0;
    if (line.rfind("rects0to31[", 0) == 0) {
      at = 11;
    } else if (line.rfind("rects64to70[", 0) == 0) {
      first = 64, at = 12;
    } else if (line.rfind("rect", 0) == 0 && line.size() > 6 && std::isdigit(static_cast<unsigned char>(line[4]))) {
      first = std::atoi(line.c_str() + 4);
      at = std::string::npos;
    } else {
      continue;
    }
    if (at != std::string::npos) n = std::atoi(line.c_str() + at);
    ItemRect r{first + n, 0, 0, 0, 0};
    std::sscanf(line.c_str() + line.find('=') + 1, "%d , %d , %d , %d", &r.left, &r.top, &r.right, &r.bottom);
    rects.push_back(r);
  }
  return rects;
}

TEST_F(GuideExampleTest, ConfigurationExampleSetsTheMusicVolumeAndClosesWithOk) {
  const std::string heading = "## The configuration screen";
  extraConfig_ = Example(heading, "config.txt");
  ScriptFromGuide(heading, "_start.S");
  constexpr uint32_t kPage = 0xFF303030u, kKnob = 0xFFE0E0E0u;
  Pictures({{"SYS_CFG1", 640, 480, kPage}, {"SYS_CFG2", 640, 480, 0xFF806030u}, {"SYS_CFG3", 16, 20, kKnob}});
  ASSERT_NO_FATAL_FAILURE(Build());
  const std::vector<ItemRect> rects = ItemRects(extraConfig_);

  int step = 0;
  std::vector<std::string> strays;
  std::vector<int> knobs;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (step == 0 && state::gSubScreen == state::kSubConfig) {
      // Nothing is drawn outside the example's items (inside the page's border);
      // each slider has its knob.
      for (int y = 4; y < 476; y += 4) {
        for (int x = 0; x < 640; x += 4) {
          const bool inItem = std::any_of(rects.begin(), rects.end(), [&](const ItemRect& r) {
            return x >= r.left && x < r.right + 16 && y >= r.top && y < r.bottom + 20;
          });
          if (!inItem && Pixel(x, y) != kPage) strays.push_back(std::to_string(x) + "," + std::to_string(y));
        }
      }
      for (const ItemRect& r : rects) {
        bool knob = false;
        for (int x = r.left; x < r.right && !knob; ++x) knob = Pixel(x, (r.top + r.bottom) / 2) == kKnob;
        if (knob) knobs.push_back(r.item);
      }
      Click(presents, 300, 150);
      step = 1;
    } else if (step == 1) {
      EXPECT_EQ(state::gVarBankG[state::SettingSlot::Volumes + 1], 127);
      // The music slider's knob stands at its value, the OK button is plain.
      EXPECT_EQ(Pixel(40 + 127 * (520 - 16) / 256 + 8, 150), kKnob);
      EXPECT_EQ(Pixel(520, 420), kPage);
      Click(presents, 520, 420);
      step = 2;
    } else if (step == 2 && AtPageWait()) {
      EXPECT_EQ(state::gSubScreen, state::kSubNone);
      EXPECT_EQ(state::gVarBankG[state::SettingSlot::Volumes + 1], 127);
      step = 3;
      Close(presents);
    }
  });
  EXPECT_EQ(step, 3);
  EXPECT_EQ(strays, std::vector<std::string>{}) << "drawn outside the example's items";
  // The two sliders, music volume and auto speed, and no other item.
  EXPECT_EQ(knobs, (std::vector<int>{24, 71}));
}

constexpr uint32_t kCredits = 0xFF204060u;

// The columns and the topmost row of the pixels that are not `ground`.
struct Ink {
  int left = 640, right = -1, top = 480;
};
Ink InkOver(uint32_t ground, int fromY, int toY, int fromX = 0, int toX = 640) {
  Ink ink;
  for (int y = fromY; y < toY; ++y) {
    for (int x = fromX; x < toX; ++x) {
      if (Pixel(x, y) == ground) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
    }
  }
  return ink;
}

TEST_F(GuideExampleTest, StaffRollExampleRisesCentredAndFadesBackToTheScene) {
  const std::string heading = "## The staff roll";
  ScriptFromGuide(heading, "_start.S");
  Picture("CREDITS", 640, 480, kCredits);
  ASSERT_NO_FATAL_FAILURE(Build());

  maxPresents_ = 4000;
  std::vector<Ink> lines;
  bool sawPicture = false, backInScene = false;
  std::vector<std::string> rollMenu;
  Play([&](uint32_t presents) {
    if (state::gGameMode == state::kModeStaffRoll) {
      if (rollMenu.empty()) rollMenu = MenuItemNames();
      sawPicture = sawPicture || Pixel(2, 2) == kCredits;
      // Every 60 frames, once the picture is in, where the roll's ink is.
      if (Pixel(2, 2) == kCredits && presents % 60 == 0) lines.push_back(InkOver(kCredits, 1, 479));
      return;
    }
    if (!lines.empty() && AtPageWait()) {
      backInScene = Pixel(2, 2) == 0xFF000000u;
      Close(presents);
    }
  });
  EXPECT_TRUE(sawPicture);
  EXPECT_TRUE(backInScene);
  // The roll's one item, greyed: the example has no title script to go to.
  EXPECT_EQ(rollMenu, std::vector<std::string>{std::string("-") + screens::kItemBackToTitle});
  // The lines rise: the topmost ink stands higher a second later, and every line's
  // ink is centred on x 320.
  int risen = 0, centred = 0, inked = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].right < 0) continue;
    ++inked;
    const int middle = (lines[i].left + lines[i].right) / 2;
    centred += middle >= 320 - 8 && middle <= 320 + 8;
    if (i > 0 && lines[i - 1].right >= 0) risen += lines[i].top < lines[i - 1].top;
  }
  EXPECT_GE(inked, 3);
  EXPECT_EQ(centred, inked);
  EXPECT_GE(risen, 2);
}

TEST_F(GuideExampleTest, SelectionTreeExampleReplaysASceneAndComesBackToItsLevel) {
  const std::string heading = "## The selection tree (`seltree`)";
  ScriptsFromGuide(heading, {"seltree.S", "_start.S", "harbour.S"});
  const uint32_t levels[3] = {0xFF401010u, 0xFF104010u, 0xFF101040u};
  const char* names[3] = {"CP01", "CH1", "BR1"};
  for (int level = 0; level < 3; ++level) {
    Picture(names[level], 640, 480, levels[level]);
    Picture(std::string(names[level]) + "_MASK", 200, 40, 0xFF000000u);
    Picture(std::string(names[level]) + "_ONM", 200, 40, 0xFFF0F0F0u);
  }
  Picture("ST_EXIT", 72, 52, 0xFF808080u);
  Picture("ST_EXIT_ONM", 72, 52, 0xFFA0A0A0u);
  ASSERT_NO_FATAL_FAILURE(Build());

  // The level shown, by its background's colour at a place no node covers.
  auto level = [&] {
    for (int k = 0; k < 3; ++k) {
      if (Pixel(400, 300) == levels[k]) return k;
    }
    return -1;
  };
  std::vector<std::string> seen;
  auto see = [&](const std::string& what) {
    if (seen.empty() || seen.back() != what) seen.push_back(what);
  };
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (state::gGameMode == state::kModeSelectionTree) {
      const int shown = level();
      see("tree " + std::to_string(shown));
      // Down to the scene on the first visit, then back up and out.
      const bool returned = std::count(seen.begin(), seen.end(), "replay") != 0;
      if (!returned) {
        Click(presents, 60, 50);
      } else {
        Click(presents, 400, 300, platform::kMouseRight);
      }
      return;
    }
    if (!AtPageWait()) return;
    if (script::gSlotScriptName[script::ScriptSlotId::MainSlot] == "HARBOUR") {
      EXPECT_EQ(state::gVarBankS[state::SysSlot::PlayState], 2);
      see("replay");
      Click(presents, 400, 300);
      return;
    }
    // The line after *SELTREE lets the player save again, as in the game before the tree.
    see(std::string("closed") + (state::gVarBankS[state::SysSlot::MenuLock] == 0 ? "" : ", saving locked") +
        (MenuItemEnabled(screens::kItemSave) ? "" : ", セーブ greyed"));
    Close(presents);
  });
  const std::vector<std::string> expected = {"tree 0", "tree 1", "tree 2", "replay", "tree 2", "tree 1", "tree 0", "closed"};
  EXPECT_EQ(seen, expected);
}

// The story plays the scene; the tree replays it and comes back at its RETURN, and so
// does the gallery. Each replay's end takes the replay's item off the window menu and
// gives the game back as it was on the screen; the line after *SELTREE lets the player
// save again.
TEST_F(GuideExampleTest, OneSceneExampleIsReplayedFromTheGalleryAndFromTheTree) {
  const std::string heading = "## One scene for the gallery and the selection tree";
  ScriptsFromGuide(heading, {"scenes.S", "_view.S", "seltree.S", "_start.S"});
  const uint32_t levels[3] = {0xFF401010u, 0xFF104010u, 0xFF101040u};
  const char* names[3] = {"CP01", "CH1", "BR1"};
  for (int level = 0; level < 3; ++level) {
    Picture(names[level], 640, 480, levels[level]);
    Picture(std::string(names[level]) + "_MASK", 200, 40, 0xFF000000u);
    Picture(std::string(names[level]) + "_ONM", 200, 40, 0xFFF0F0F0u);
  }
  constexpr uint32_t kPage = 0xFF283040u, kHarbour = 0xFF102040u;
  Pictures({{"ST_EXIT", 72, 52, 0xFF808080u}, {"ST_EXIT_ONM", 72, 52, 0xFFA0A0A0u}, {"GALLERY", 640, 480, kPage}, {"GALLERY_ON", 640, 480, 0xFF80A0C0u},
            {"HARBOUR", 640, 480, kHarbour}, {"HARBOUR_S", 160, 120, 0xFF306090u}});
  ASSERT_NO_FATAL_FAILURE(Build());

  auto level = [&] {
    for (int k = 0; k < 3; ++k) {
      if (Pixel(400, 300) == levels[k]) return k;
    }
    return -1;
  };
  std::vector<std::string> seen;
  auto see = [&](const std::string& what) {
    if (seen.empty() || seen.back() != what) seen.push_back(what);
  };
  bool galleryReplayed = false, treeReplayed = false;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    const int32_t playState = state::gVarBankS[state::SysSlot::PlayState];
    if (state::gGameMode == state::kModeGallery) {
      see(std::string("gallery") + (EndReplayItems() == 0 && playState != 2 ? "" : " with the replay's mark"));
      if (!galleryReplayed) {
        Click(presents, 100, 100);
        galleryReplayed = true;
      } else {
        Click(presents, 400, 300, platform::kMouseRight);
      }
      return;
    }
    if (state::gGameMode == state::kModeSelectionTree) {
      see("tree " + std::to_string(level()) + (EndReplayItems() == 0 && playState != 2 ? "" : " with the replay's mark"));
      if (!treeReplayed) {
        if (level() == 2) treeReplayed = true;
        Click(presents, 60, 50);
      } else {
        Click(presents, 400, 300, platform::kMouseRight);
      }
      return;
    }
    if (!AtPageWait()) return;
    if (script::gSlotScriptName[script::ScriptSlotId::MainSlot] == "SCENES") {
      EXPECT_EQ(Pixel(320, 100), kHarbour);
      see(playState != 2 ? "story" : EndReplayItems() == 2 ? "replay" : "replay without its item");
      Click(presents, 400, 300);
      return;
    }
    if (galleryReplayed) {
      see("page");
      return Close(presents);  // the page behind the gallery
    }
    // Behind the tree, the game is in play again with saving open, as before it.
    see(std::string("page") + (playState == 1 ? "" : ", out of play") +
        (treeReplayed && !MenuItemEnabled(screens::kItemSave) ? ", セーブ greyed" : ""));
    Click(presents, 400, 300);
  });
  const std::vector<std::string> expected = {"story",  "page",   "tree 0", "tree 1",  "tree 2", "replay", "tree 2",
                                             "tree 1", "tree 0", "page",   "gallery", "replay", "gallery", "page"};
  EXPECT_EQ(seen, expected);
}

// The shared scene may end as a scene of the tree alone does, with *SELTREE CONTINUE.
// Replayed from the gallery after the tree was once open, that end is the replay's end:
// the gallery's page is back, out of the replay (no "回想終了", not marked as replaying),
// and closing the gallery goes on behind *VIEWER, not into the tree.
TEST_F(GuideExampleTest, ASharedSceneEndingWithSelTreeContinueGoesBackToTheGallery) {
  const std::string heading = "## One scene for the gallery and the selection tree";
  ScriptsFromGuide(heading, {"_view.S", "seltree.S"});
  Script("scenes", ":harbour\n*BG HARBOUR,0\n夜の港の場面。\n*SELTREE CONTINUE\n");
  Script("_start", "!E100=1\n!E101=1\n!E102=1\n*BG S000,0\n*SELTREE\nツリーを閉じた。\n*VIEWER 1\n"
                   "ギャラリーを閉じた。\n*EXITGAME\n");
  for (const char* name : {"CP01", "CH1", "BR1"}) {
    Picture(name, 640, 480, 0xFF401010u);
    Picture(std::string(name) + "_MASK", 200, 40, 0xFF000000u);
    Picture(std::string(name) + "_ONM", 200, 40, 0xFFF0F0F0u);
  }
  Pictures({{"ST_EXIT", 72, 52, 0xFF808080u}, {"ST_EXIT_ONM", 72, 52, 0xFFA0A0A0u}, {"GALLERY", 640, 480, 0xFF283040u},
            {"GALLERY_ON", 640, 480, 0xFF80A0C0u}, {"HARBOUR", 640, 480, 0xFF102040u},
            {"HARBOUR_S", 160, 120, 0xFF306090u}});
  ASSERT_NO_FATAL_FAILURE(Build());

  std::vector<std::string> seen;
  auto see = [&](const std::string& what) {
    if (seen.empty() || seen.back() != what) seen.push_back(what);
  };
  // What marks the game as in a replay still: S1, the gallery's own mark, the menu's item.
  auto marks = [] {
    std::string m;
    if (state::gVarBankS[state::SysSlot::PlayState] == 2) m += " S1=2";
    if (screens::gViewReplaying != 0) m += " replaying";
    if (EndReplayItems() != 0) m += " 回想終了";
    return m;
  };
  bool replayed = false;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (state::gGameMode == state::kModeSelectionTree) {
      see("tree" + marks());
      return Click(presents, 400, 300, platform::kMouseRight);
    }
    if (state::gGameMode == state::kModeGallery) {
      see("gallery" + marks());
      if (replayed) return Click(presents, 400, 300, platform::kMouseRight);
      replayed = true;
      return Click(presents, 100, 100);
    }
    if (!AtPageWait()) return;
    const std::string line = platform::SjisToUtf8(presentation::gPageLines.items.empty() ? std::string()
                                                                                        : presentation::gPageLines.items[0])
                                 .value_or("?");
    see(line + marks());
    if (line == "ギャラリーを閉じた。") return Close(presents);
    Click(presents, 400, 300);
  });
  const std::vector<std::string> expected = {"tree",    "ツリーを閉じた。", "gallery", "夜の港の場面。 S1=2 replaying 回想終了",
                                             "gallery", "ギャラリーを閉じた。"};
  EXPECT_EQ(seen, expected);
}

TEST_F(GuideExampleTest, NameEntryExampleShowsThePanelKeepsTheNameAndAsksInTwoLines) {
  const std::string heading = "## Name entry and the confirmation panel";
  ScriptsFromGuide(heading, {"_sys_mes.S", "_start.S"});
  constexpr uint32_t kPanel = 0xFF305030u;
  Picture("SYS_PANEL", 400, 160, kPanel);
  for (const char* button : {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"}) {
    Picture(button, 80, 32, 0xFFA0A0A0u);
  }
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (step == 0 && state::gConfirmKind == screens::kConfirmNameEntry &&
        screens::gConfirmPanel.animation == screens::kPanelIdle) {
      // The panel is centred on the screen.
      EXPECT_EQ(Pixel(120 + 10, 160 + 10), kPanel);
      backend_->Queue({presents, Kind::Text, 0, 0, "灯"});
      backend_->Queue({presents + 2, Kind::KeyDown, state::kKeyEnter, 0});
      backend_->Queue({presents + 3, Kind::KeyUp, state::kKeyEnter, 0});
      busyUntil_ = presents + 8;
      step = 1;
    } else if (step == 1 && AtPageWait()) {
      EXPECT_EQ(state::gConfirmKind, 0);
      EXPECT_EQ(platform::SjisToUtf8(state::gNameSlots[0]).value_or(""), "灯");
      // The speaker's plate is shown on the page of ">$0".
      EXPECT_EQ(Pixel(20 + 16 + 110, 330 - 34 + 20), kPlateColour);
      Click(presents, 320, 100);
      step = 2;
    } else if (step == 2 && state::gConfirmKind == screens::kConfirmExit &&
               screens::gConfirmPanel.animation == screens::kPanelIdle) {
      busyUntil_ = presents + 2;  // the frame drawn as the opening ended is still the stretched panel
      step = 3;
    } else if (step == 3) {
      // The quit question of _sys_mes, its two lines one above the other on the panel.
      const Ink first = InkOver(kPanel, 161, 208, 121, 519);
      const Ink second = InkOver(kPanel, 208, 240, 121, 519);
      EXPECT_LT(first.top, 208);
      EXPECT_LT(second.top, 240);
      EXPECT_GT(second.left, first.left) << "the shorter second line is centred under the first";
      step = 4;
      Close(presents);
    }
  });
  EXPECT_EQ(step, 4);
  EXPECT_EQ(platform::SjisToUtf8(state::gConfirmExitText).value_or(""), "今夜はここまでに\\nしますか？");
}

// The rows of the list that hold ink other than the base's and the line's, between
// screen rows y0 and y1, as the first and last such row (-1, -1 when none).
std::pair<int, int> TextRows(int y0, int y1, uint32_t base, uint32_t line) {
  int first = -1, last = -1;
  for (int y = y0; y < y1; ++y) {
    for (int x = 40; x < 580; ++x) {
      const uint32_t p = Pixel(x, y);
      if (p == base || p == line) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  return {first, last};
}

// The run of text rows next to screen row y, going up (step -1) or down (step 1):
// blank rows are passed over, then the rows that hold text, as first and last.
std::pair<int, int> TextRun(int y, int step, uint32_t base, uint32_t line) {
  const auto text = [&](int row) { return TextRows(row, row + 1, base, line).first >= 0; };
  while (y >= 40 && y < 440 && !text(y)) y += step;
  const int end = y;
  while (y >= 40 && y < 440 && text(y)) y += step;
  return step < 0 ? std::make_pair(y + 1, end) : std::make_pair(end, y - 1);
}

// The screen rows that hold the separator's colour, first and last.
std::pair<int, int> LineRows(uint32_t line) {
  int first = -1, last = -1;
  for (int y = 40; y < 440; ++y) {
    if (Pixel(200, y) != line) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

TEST_F(GuideExampleTest, ListBacklogExampleSetsEveryPageApartWithTheLineBetweenPages) {
  const std::string heading = "## The list backlog";
  extraConfig_ = Example(heading, "config.txt");
  ScriptsFromGuide(heading, {"_system.S", "_start.S"});
  constexpr uint32_t kBase = 0xFF102030u, kBar = 0xFF505050u, kExit = 0xFF806040u, kLine = 0xFF40C040u;
  Pictures({{"SYS_BL_BASE", 640, 480, kBase}, {"SYS_BL_BAR", 24, 424, kBar}, {"SYS_BL_CUR", 24, 24, 0xFFD0D0D0u}});
  for (const char* button : {"SYS_BL_UP1", "SYS_BL_UP2", "SYS_BL_DOWN1", "SYS_BL_DOWN2"}) Picture(button, 24, 24, 0xFF909090u);
  Pictures({{"SYS_BL_END1", 72, 32, kExit}, {"SYS_BL_END2", 72, 32, kExit}});
  PictureOf("SYS_BL_LINE", 400, 2, std::vector<uint32_t>(800, kLine));
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0, pages = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (step == 0 && AtPageWait()) {
      if (++pages < 4) {
        Click(presents, 320, 200);
        return;
      }
      backend_->Queue({presents, Kind::KeyDown, state::kKeyBackspace, 0});
      backend_->Queue({presents + 1, Kind::KeyUp, state::kKeyBackspace, 0});
      busyUntil_ = presents + 6;
      step = 1;
    } else if (step == 1 && state::gSubScreen == state::kSubListBacklog) {
      EXPECT_EQ(Pixel(300, 460), kBase);
      EXPECT_EQ(Pixel(610, 200), kBar);
      EXPECT_EQ(Pixel(540, 460), kExit);
      // Rows of 32 pixels from y 40: an empty row before each page.
      // (A row's text reaches a pixel into the next row with its glyphs' edges.)
      const auto row = [&](int r) { return TextRows(40 + 32 * r + 2, 40 + 32 * r + 32, kBase, kLine); };
      for (int r : {1, 2, 4, 6, 7}) EXPECT_GE(row(r).first, 0) << "row " << r << " holds text";
      for (int r : {0, 3, 5}) EXPECT_EQ(row(r).first, -1) << "row " << r << " is empty";
      // The speaker's row and the first page's row, inside the text area.
      const Ink speaker = InkOver(kBase, 72, 104, 0, 600), text = InkOver(kBase, 104, 136, 0, 600);
      EXPECT_GE(speaker.left, 40);
      EXPECT_LT(speaker.right, 580);
      EXPECT_GE(text.left, 40);
      EXPECT_GT(text.right, speaker.right);
      // One line, in the empty row 5, between the narration and the third page.
      EXPECT_EQ(LineRows(kLine), std::make_pair(216, 217));
      EXPECT_EQ(Pixel(40, 216), kLine);
      EXPECT_EQ(Pixel(439, 217), kLine);
      Click(presents, 540, 460);
      step = 2;
    } else if (step == 2) {
      EXPECT_EQ(state::gSubScreen, state::kSubNone);
      EXPECT_TRUE(AtPageWait());
      step = 3;
      Close(presents);
    }
  });
  EXPECT_EQ(step, 3);
}

// Without spacer rows the line's place, 16 pixels into the row above the speaker's,
// falls on that row's text: the line stands between the two pages' text instead.
TEST_F(GuideExampleTest, ListBacklogLineNeverCrossesTheTextOfEitherPage) {
  const std::string heading = "## The list backlog";
  std::string config = Example(heading, "config.txt");
  config.replace(config.find("backlogSpacerLines = 1"), 22, "backlogSpacerLines = 0");
  extraConfig_ = config;
  ScriptsFromGuide(heading, {"_system.S", "_start.S"});
  constexpr uint32_t kBase = 0xFF102030u, kLine = 0xFF40C040u;
  Picture("SYS_BL_BASE", 640, 480, kBase);
  PictureOf("SYS_BL_LINE", 400, 2, std::vector<uint32_t>(800, kLine));
  ASSERT_NO_FATAL_FAILURE(Build());

  int pages = 0;
  bool checked = false;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (state::gSubScreen == state::kSubListBacklog) {
      // Rows 0 to 3: 澪, the first page, the narration, 澪 again; the line before row 3,
      // between the narration's text and the name's, each whole (a row of text is
      // some 29 pixels of ink, glyphs and their edges).
      const std::pair<int, int> line = LineRows(kLine);
      ASSERT_GE(line.first, 0) << "no line drawn";
      const std::pair<int, int> above = TextRun(line.first - 1, -1, kBase, kLine);
      const std::pair<int, int> below = TextRun(line.second + 1, 1, kBase, kLine);
      EXPECT_GE(above.second - above.first, 24) << "the line crosses the narration at " << line.first;
      EXPECT_GE(below.second - below.first, 24) << "the line crosses the speaker's name at " << line.first;
      EXPECT_LT(above.second, line.first);
      EXPECT_GT(below.first, line.second);
      EXPECT_LT(above.first, 40 + 96) << "the narration's row";
      EXPECT_GE(below.first, 40 + 96) << "the name's row";
      // In the middle of the space between them.
      EXPECT_LE(std::abs((line.first - above.second) - (below.first - line.second)), 1)
          << above.second << " " << line.first << " " << line.second << " " << below.first;
      checked = true;
      Close(presents);
      return;
    }
    if (!AtPageWait()) return;
    if (++pages < 4) {
      Click(presents, 320, 200);
      return;
    }
    Key(presents, state::kKeyBackspace);
    busyUntil_ = presents + 6;
  });
  EXPECT_TRUE(checked);
}

TEST_F(GuideExampleTest, DefinesExampleReplacesWholeCommandsAndSpeakers) {
  const std::string heading = "### Defines";
  ScriptsFromGuide(heading, {"_DEF.S", "_start.S"});
  constexpr uint32_t kHarbour = 0xFF102040u;
  Picture("HARBOUR", 640, 480, kHarbour);
  ASSERT_NO_FATAL_FAILURE(Build());

  bool checked = false;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    EXPECT_EQ(Pixel(320, 100), kHarbour);
    EXPECT_EQ(Pixel(20 + 16 + 110, 330 - 34 + 20), kPlateColour);
    checked = true;
    Close(presents);
  });
  EXPECT_TRUE(checked);
}

TEST_F(GuideExampleTest, RubyExampleStandsAboveTheStartOfTheWordItReads) {
  ScriptFromGuide("### Tags inside text", "_start.S");
  ASSERT_NO_FATAL_FAILURE(Build());

  std::vector<std::vector<uint32_t>> pages;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    pages.push_back(platform::BackBuffer().pixels);
    if (pages.size() == 2) {
      Close(presents);
      return;
    }
    Click(presents, 320, 200);
  });
  ASSERT_EQ(pages.size(), 2u);
  // The pixels the ruby added: above the first line's text, from the left edge of
  // its first character (the text area starts at 20 + 24), two characters of 10 pixels.
  int left = 640, right = -1, top = 480, bottom = -1;
  for (int y = 330; y < 460; ++y) {
    for (int x = 20; x < 620; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * 640 + x;
      if (pages[0][i] == pages[1][i]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  ASSERT_GE(right, 0) << "no ruby drawn";
  EXPECT_GE(left, 44);
  EXPECT_LT(right, 44 + 10 + 8 + 12);  // the second character's cell: 10 pixels on, 8 + 12 wide
  // The line's own characters begin lower than the ruby.
  int textTop = 480;
  for (int y = 331; y < 459 && textTop == 480; ++y) {
    for (int x = 80; x < 200; ++x) {
      if ((pages[0][static_cast<std::size_t>(y) * 640 + x] | 0xFF000000u) != kWindowColour) {
        textTop = y;
        break;
      }
    }
  }
  EXPECT_LT(top, textTop) << "ruby " << left << ".." << right << " x " << top << ".." << bottom;
}

TEST_F(GuideExampleTest, FaceExampleStandsAtTheRecordsPlace) {
  const std::string heading = "## The face picture";
  extraConfig_ = Example(heading, "config.txt");
  ScriptFromGuide(heading, "_start.S");
  constexpr uint32_t kFace = 0xFFC08060u;
  Picture("MIO_FACE", 96, 96, kFace);
  ASSERT_NO_FATAL_FAILURE(Build());

  bool checked = false;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    // From x 24 to 120 and from y 354 to 450; the window around it.
    EXPECT_EQ(Pixel(25, 360), kFace);
    EXPECT_EQ(Pixel(119, 448), kFace);
    EXPECT_EQ(Pixel(22, 400), kWindowColour);
    EXPECT_EQ(Pixel(60, 452), kWindowColour);
    EXPECT_EQ(Pixel(60, 350), kWindowColour);
    checked = true;
    Close(presents);
  });
  EXPECT_TRUE(checked);
}

// Each channel of `a` within one level of `b`'s.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1) return false;
  }
  return true;
}

TEST_F(GuideExampleTest, RuleWipeExampleWipesFromTheOldSceneToTheNewOne) {
  const std::string heading = "## Rule wipes by name (`*MFADE`)";
  ScriptFromGuide(heading, "_start.S");
  constexpr uint32_t kDay = 0xFFE0D0A0u, kNight = 0xFF101830u;
  Pictures({{"DAY", 640, 480, kDay}, {"NIGHT", 640, 480, kNight}});
  std::vector<uint32_t> rule(640u * 480u);
  for (std::size_t i = 0; i < rule.size(); ++i) rule[i] = i % 640 < 320 ? 0xFF000000u : 0xFFFFFFFFu;
  PictureOf("RULE_LR", 640, 480, rule);
  ASSERT_NO_FATAL_FAILURE(Build());

  bool halfway = false, after = false;
  Play([&](uint32_t presents) {
    if (presentation::gTransition.type != 0) {
      // The wipe's last step leaves a pixel within a level of where it goes.
      halfway = halfway || (Pixel(100, 100) == kNight && Near(Pixel(540, 100), kDay));
      return;
    }
    if (!AtPageWait()) return;
    after = Pixel(100, 100) == kNight && Pixel(540, 100) == kNight;
    Close(presents);
  });
  EXPECT_TRUE(halfway);
  EXPECT_TRUE(after);
}

TEST_F(GuideExampleTest, GameEndExampleQuitsWhenThePlayerSaysYes) {
  const std::string heading = "### How a game ends";
  ScriptsFromGuide(heading, {"_start.S", "stitle.S"});
  Picture("SYS_PANEL", 400, 160, 0xFF305030u);
  for (const char* button : {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"}) {
    Picture(button, 80, 32, 0xFFA0A0A0u);
  }
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0;
  const int status = Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (step == 0 && AtPageWait()) {
      Click(presents, 320, 200);
      step = 1;
    } else if (step == 1 && state::gConfirmKind == screens::kConfirmExit &&
               screens::gConfirmPanel.animation == screens::kPanelIdle) {
      Click(presents, screens::gConfirmPanel.x1 + 10, screens::gConfirmPanel.y1 + 10);
      step = 2;
    }
  });
  EXPECT_EQ(step, 2);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(closed_) << "the program ended by itself";
}

// A main script that runs off its end leaves the program open, showing its last
// scene with the window menu greyed, until the window is closed.
TEST_F(GuideExampleTest, AScriptThatRunsOffItsEndLeavesTheProgramOpen) {
  Script("_start", "*BG HARBOUR,0\n終わり。\n");
  constexpr uint32_t kHarbour = 0xFF102040u;
  Picture("HARBOUR", 640, 480, kHarbour);
  ASSERT_NO_FATAL_FAILURE(Build());

  uint32_t stoppedAt = 0;
  std::string menu;
  uint32_t shown = 0;
  Play([&](uint32_t presents) {
    if (stoppedAt == 0) {
      if (Ready(presents) && AtPageWait()) Click(presents, 320, 200);
      if (state::gGameMode == state::kModeStopped) stoppedAt = presents;
      return;
    }
    if (presents < stoppedAt + 60) return;
    shown = Pixel(320, 100);
    for (const platform::MenuItem& m : platform::MenuItems()) menu += m.enabled ? "+" : "-";
    Close(presents);
  });
  EXPECT_NE(stoppedAt, 0u);
  EXPECT_EQ(shown, kHarbour);
  // The window menu as the game left it: ゲーム終了 (no SAVECTRL yet), セーブ and
  // タイトルへ戻る (the game has no title script) greyed, ロード, 環境設定 and the
  // window size can be chosen.
  EXPECT_EQ(menu, "---+++");
}

// "タイトルへ戻る" starts the game's title script. In a game with one, the window
// menu's item and the top bar's cell are open and ask first; in a game without one
// both stay greyed, and choosing either asks nothing: no wipe to black, nothing
// printed.
class BackToTheTitle : public GuideExampleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(BackToTheTitle, IsOpenOnlyInAGameWithATitleScript) {
  const bool hasTitle = GetParam();
  Script("_start", "*BG HARBOUR,0\nはじめの頁。\n");
  if (hasTitle) Script("stitle", "*TITLEMODE 1\n*BG S000,0\nタイトル。\n");
  constexpr uint32_t kHarbour = 0xFF102040u;
  Picture("HARBOUR", 640, 480, kHarbour);
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0;
  bool windowItem = false, barCell = false, askedFromTheMenu = false, askedFromTheBar = false;
  uint32_t shownAtTheEnd = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    switch (step) {
      case 0:
        if (!PageShown()) return;
        windowItem = MenuItemEnabled(screens::kItemBackToTitle);
        backend_->QueueMenuChoice(presents, screens::kItemBackToTitle);
        busyUntil_ = presents + 10;
        step = 1;
        return;
      case 1:
        askedFromTheMenu = state::gConfirmKind == screens::kConfirmTitle;
        if (askedFromTheMenu) {
          Click(presents, 600, 400, platform::kMouseRight);  // no
          busyUntil_ = presents + 30;
        }
        step = 2;
        return;
      case 2:
        // The top bar: the desktop-size window (W), the pointer at its top edge.
        if (!PageShown()) return;
        Key(presents, state::kKeyW);
        busyUntil_ = presents + 10;
        step = 3;
        return;
      case 3:
        if (state::gScreenMode != 2 || !PageShown()) return;
        MoveTo(presents, state::gDrawOriginX + 300, 5);
        step = 4;
        return;
      case 4: {
        if (screens::gSystemMenuMode != screens::kMenuTopBar) return;
        barCell = screens::gSystemMenuEnabled[1] != 0;
        const screens::MenuRect r = screens::TopBarCellRect(2);
        Click(presents, state::gDrawOriginX + (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        busyUntil_ = presents + 10;
        step = 5;
        return;
      }
      default:
        askedFromTheBar = state::gConfirmKind == screens::kConfirmTitle;
        shownAtTheEnd = Pixel(320, 100);
        Close(presents);
        return;
    }
  });
  EXPECT_EQ(windowItem, hasTitle);
  EXPECT_EQ(barCell, hasTitle);
  EXPECT_EQ(askedFromTheMenu, hasTitle);
  EXPECT_EQ(askedFromTheBar, hasTitle);
  EXPECT_EQ(shownAtTheEnd, hasTitle ? shownAtTheEnd : kHarbour) << "no wipe to black";
}

INSTANTIATE_TEST_SUITE_P(Guide, BackToTheTitle, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithATitleScript" : "WithoutATitleScript");
                         });

TEST_F(GuideExampleTest, GalleryExampleShowsTheSeenPictureAndClosesOnExit) {
  const std::string heading = "## The gallery (`_view`)";
  ScriptsFromGuide(heading, {"_view.S", "_start.S"});
  constexpr uint32_t kPage = 0xFF283040u, kPageLit = 0xFF80A0C0u, kBeach1 = 0xFF2060A0u, kBeach2 = 0xFF60A020u;
  Pictures({{"GALLERY", 640, 480, kPage}, {"GALLERY_ON", 640, 480, kPageLit}, {"BEACH1", 640, 480, kBeach1}, {"BEACH2", 640, 480, kBeach2}});
  ASSERT_NO_FATAL_FAILURE(Build());

  std::vector<std::string> seen;
  int step = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    switch (step) {
      case 0:
        if (!AtPageWait()) return;
        // The story shows the picture it marks seen.
        if (Pixel(320, 100) == kBeach1) seen.push_back("BEACH1 behind the page");
        Click(presents, 320, 200);
        step = 1;
        return;
      case 1:
        if (state::gGameMode != state::kModeGallery) return;
        if (Pixel(300, 300) == kPage) seen.push_back("page");
        MoveTo(presents, 100, 100);
        step = 2;
        return;
      case 2:
        if (Pixel(100, 100) == kPageLit) seen.push_back("item lit");
        Click(presents, 100, 100);
        busyUntil_ += 16;  // the picture grows from the item to the whole screen
        step = 3;
        return;
      case 3:
        if (Pixel(300, 300) == kBeach1) seen.push_back("BEACH1");
        Click(presents, 300, 300);
        step = 4;
        return;
      case 4:
        if (Pixel(300, 300) == kBeach2) seen.push_back("BEACH2");
        if (Pixel(300, 300) == kPage) seen.push_back("page");
        Click(presents, 600, 440);
        step = 5;
        return;
      default:
        if (!AtPageWait()) return;
        if (state::gGameMode == state::kModeScene) seen.push_back("closed");
        Close(presents);
        return;
    }
  });
  const std::vector<std::string> expected = {"BEACH1 behind the page", "page", "item lit", "BEACH1", "page", "closed"};
  EXPECT_EQ(seen, expected);
}


TEST_F(GuideExampleTest, StandingCharactersExampleStandsEachPictureWhereItsPointSays) {
  const std::string heading = "### Standing characters";
  ScriptFromGuide(heading, "_start.S");
  constexpr uint32_t kMio = 0xFF6080C0u, kGull = 0xFFE0E0D0u, kBuoy = 0xFFC04020u;
  Pictures({{"MIO", 120, 300, kMio}, {"GULL", 80, 60, kGull}, {"BUOY", 100, 150, kBuoy}});
  ASSERT_NO_FATAL_FAILURE(Build());

  // Mio stands in the middle, from x 260 to 379, on the screen's bottom edge.
  const auto mioStands = [] { return Pixel(320, 200) == kMio && Pixel(259, 200) == 0xFF000000u && Pixel(380, 200) == 0xFF000000u; };
  int page = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    ++page;
    // The pictures' own pixels, inside their borders, where the guide places them,
    // and the scene's black just outside.
    const Ink gull = InkOver(0xFF000000u, 0, 330, 0, 240);
    const Ink buoy = InkOver(0xFF000000u, 0, 330, 400, 640);
    if (page == 1) {
      // The *CHAR kept the character *SPR stood.
      EXPECT_TRUE(mioStands());
      EXPECT_EQ(InkOver(0xFF000000u, 0, 330, 250, 390).top, 180);
      EXPECT_EQ(gull.left, 120);
      EXPECT_EQ(Pixel(160, 250), kGull);
      EXPECT_EQ(buoy.right, -1) << "no buoy yet";
    } else if (page == 2) {
      // After *CLRS 0 only the free pictures.
      EXPECT_EQ(Pixel(320, 200), 0xFF000000u) << "Mio cleared";
      EXPECT_EQ(gull.left, 120);
      EXPECT_EQ(gull.right, 199);
      EXPECT_EQ(gull.top, 220);
      EXPECT_EQ(Pixel(160, 250), kGull);
      EXPECT_EQ(Pixel(160, 279), 0xFFC0C0D0u) << "the gull's bottom border";
      EXPECT_EQ(Pixel(160, 280), 0xFF000000u);
      EXPECT_EQ(buoy.left, 430);
      EXPECT_EQ(buoy.right, 529);
      EXPECT_EQ(buoy.top, 170);
      EXPECT_EQ(Pixel(480, 250), kBuoy);
      EXPECT_EQ(Pixel(480, 319), 0xFFC0C0D0u) << "the buoy's bottom border";
      EXPECT_EQ(Pixel(480, 320), 0xFF000000u);
    } else {
      // *SPR from the free pictures cleared them first.
      EXPECT_TRUE(mioStands());
      EXPECT_EQ(gull.right, -1) << "the gull cleared";
      EXPECT_EQ(buoy.right, -1) << "the buoy cleared";
      Close(presents);
      return;
    }
    Click(presents, 320, 100);
  });
  EXPECT_EQ(page, 3);
}

TEST_F(GuideExampleTest, SaveScreenExamplePlacesEveryPartWhereTheGuideSays) {
  const std::string heading = "## The save and load screen";
  extraConfig_ = Example(heading, "config.txt");
  ScriptFromGuide(heading, "_start.S");
  constexpr uint32_t kHarbour = 0xFF102040u, kScreen = 0xFF303840u, kLit = 0xFF806040u, kFrame = 0xFF202020u,
                     kMark = 0xFFF0C000u;
  Pictures({{"HARBOUR", 640, 480, kHarbour},
            {"SYS_SV1", 640, 480, kScreen},
            {"SYS_SV2", 640, 480, kLit},
            {"SYS_SV3", 296, 100, kFrame},
            {"SYS_SV4", 296, 100, kFrame},
            {"SYS_SV_LATEST", 20, 20, kMark}});
  Pictures({{"SYS_SEL", 200, 40, 0xFF404060u}, {"SYS_SEL2", 200, 40, 0xFF6060A0u}});
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0;
  Ink date, time, title, secondLine;
  uint32_t thumbnail = 0, mark = 0, beside = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    switch (step) {
      case 0:
        if (!AtPageWait()) return;
        backend_->QueueMenuChoice(presents, screens::kItemSave);
        busyUntil_ = presents + 4;
        step = 1;
        return;
      case 1:
        if (state::gSubScreen != state::kSubSaveLoad) return;
        Click(presents, 200, 120);
        step = 2;
        return;
      case 2:
        if (screens::gSlotExists[0] == 0) return;
        MoveTo(presents, 600, 300);  // off the panels, so the frame is the plain one
        step = 3;
        return;
      case 3:
        // The panel's parts, from its corner at (20, 80).
        thumbnail = Pixel(24 + 60, 85 + 10);
        beside = Pixel(24 + 121, 85 + 10);
        date = InkOver(kFrame, 80 + 6, 80 + 26, 150, 290);
        time = InkOver(kFrame, 80 + 28, 80 + 48, 150, 316);
        title = InkOver(kFrame, 80 + 54, 80 + 74, 150, 316);
        secondLine = InkOver(kFrame, 80 + 74, 80 + 94, 150, 316);
        mark = Pixel(292 + 10, 84 + 10);
        Click(presents, 600, 300, platform::kMouseRight);
        step = 4;
        return;
      default:
        // On through the pages to the choice, whose opening makes the automatic save.
        if (state::gGameMode == state::kModeChoice) {
          step = 5;
          Close(presents);
        } else if (AtPageWait()) {
          Click(presents, 320, 200);
        }
        return;
    }
  });
  EXPECT_EQ(step, 5);
  // The thumbnail: the harbour as it was, inside the panel's first 124 pixels.
  EXPECT_EQ(thumbnail, kHarbour);
  EXPECT_EQ(beside, kFrame);
  // The date from x 152, its ten characters stepping 100 pixels and the last one's
  // ink a few more; the time's eight below it; the title's lines from y 134; the
  // marker at (292, 84).
  EXPECT_GE(date.left, 152);
  EXPECT_GE(date.right, 152 + 90);
  EXPECT_LT(date.right, 152 + 100 + 4);
  EXPECT_GE(date.top, 86);
  EXPECT_GE(time.left, 152);
  EXPECT_LT(time.right, 152 + 80 + 4);
  EXPECT_GE(time.top, 108);
  EXPECT_GE(title.left, 152);
  EXPECT_GE(title.top, 134);
  EXPECT_GE(secondLine.left, 152);
  EXPECT_GE(secondLine.top, 154);
  EXPECT_LT(secondLine.top, 174) << "the title's second line, after its \\N";
  EXPECT_EQ(mark, kMark);
  // The choice made the automatic save on page 5's first slot.
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "save" / "save01.sav"));
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "save" / "save25.sav"));
}


// The guide's list of what the tools cannot catch: each mistake builds without a
// word from kru-make (the fixture's Build checks its status and its silence), plays
// as the list says, and is told on standard error as the list says: once, naming
// the script and the line, or not at all.
// The effect objects of the game, as `_object.S`; empty, the game has none.
constexpr char kEffects[] = "#RULE_ETC\n:WINK\nE\n:SPACED\nP1, W10\nE\n";

struct Mistake {
  const char* name;
  const char* start;
  // What the played game shows: the texts of the pages it waited on, the first
  // free sprite's name, the colour of the first page's first glyph, the cells of the
  // first page on the ruby's line, and whether the game sat in a choice at the end.
  std::vector<std::string> pages;
  std::string sprite = {};
  int32_t colour = 0xFFFFFF;
  int freeSizeCells = 0;
  bool stuckInChoice = false;
  // What it printed on standard error.
  std::vector<std::string> printed = {};
  const char* effects = kEffects;
};

class ToolsCannotCatch : public GuideExampleTest, public ::testing::WithParamInterface<Mistake> {
 protected:
  ToolsCannotCatch() { quiet_ = false; }  // checked against the list instead
};

TEST_P(ToolsCannotCatch, BuildsSilentlyAndPlaysAsTheGuideSays) {
  const Mistake& m = GetParam();
  Script("_start", m.start);
  Script("other", "ほかの一。\n:HERE\nほかの二。\n*RETURN\n");
  if (*m.effects != '\0') Script("_object", m.effects);
  Picture("AYA", 100, 200, 0xFFFF0000u);
  ASSERT_NO_FATAL_FAILURE(Build());

  std::vector<std::string> pages;
  std::string sprite;
  int32_t colour = -1;
  int freeSizeCells = -1;
  uint32_t choiceSince = 0;
  // The page on screen, and on the first one what it shows.
  auto see = [&](const std::string& prefix) {
    std::string page = prefix;
    for (const std::string& line : presentation::gPageLines.items) page += platform::SjisToUtf8(line).value_or("?");
    if (pages.empty()) {
      sprite = presentation::gSpriteNames[0];
      colour = presentation::gCellColors[0] & 0xFFFFFF;
      freeSizeCells = 0;
      for (int c = 0; c < presentation::gCellCount; ++c) freeSizeCells += presentation::gCellLines[c] == 0;
    }
    pages.push_back(page);
  };
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (state::gGameMode == state::kModeChoice) {
      // A choice with nothing in it takes no click.
      if (choiceSince == 0) {
        choiceSince = presents;
        see("choice over ");
      }
      if (presents < choiceSince + 60) {
        Click(presents, 320, 200);
      } else {
        Close(presents);
      }
      return;
    }
    if (state::gGameMode == state::kModeStopped) {
      Close(presents);
      return;
    }
    if (!AtPageWait()) return;
    see("");
    Click(presents, 320, 200);
  });
  EXPECT_EQ(pages, m.pages);
  EXPECT_EQ(sprite, m.sprite);
  EXPECT_EQ(colour, m.colour);
  EXPECT_EQ(freeSizeCells, m.freeSizeCells);
  EXPECT_EQ(choiceSince != 0, m.stuckInChoice);
  EXPECT_EQ(printed_, m.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Guide, ToolsCannotCatch,
    ::testing::Values(
        Mistake{.name = "GoToAMissingLabel",
                .start = "*BG S000,0\nはじめ。\n*GO NOPE\nつぎ。\n",
                .pages = {"はじめ。", "つぎ。"},
                .printed = {"koru: _START line 3: ラベル:NOPE"}},
        Mistake{.name = "CallToAMissingLabel",
                .start = "*BG S000,0\nはじめ。\n*CALL other:NOPE\nもどった。\n",
                .pages = {"はじめ。", "もどった。"},
                .printed = {"koru: _START line 3: ラベル:NOPE"}},
        Mistake{.name = "JumpToAMissingLabel",
                .start = "*BG S000,0\nはじめ。\n*JMP other:NOPE\nもどった。\n",
                .pages = {"はじめ。", "もどった。"},
                .printed = {"koru: _START line 3: ラベル:NOPE"}},
        Mistake{.name = "JumpToAMissingScript",
                .start = "*BG S000,0\nはじめ。\n*JMP NOWHERE\nもどった。\n",
                .pages = {"はじめ。", "もどった。"},
                .printed = {"koru: _START line 3: スクリプト(NOWHERE)がない"}},
        Mistake{.name = "ChoiceWithoutItsBlock",
                .start = "*BG S000,0\nはじめ。\n*SELECT\n<港へ\nみなと。\n<灯台へ\nとうだい。\n",
                .pages = {"choice over はじめ。"},
                .stuckInChoice = true},
        Mistake{.name = "BlankForAComma",
                .start = "*BG S000,0\n*SPR AYA 1\nはじめ。\n",
                .pages = {"はじめ。"},
                .sprite = "AYA1",
                .printed = {"koru: _START line 2: GRA:AYA1 がない"}},
        Mistake{.name = "ColourWithSixDigits",
                .start = "*BG S000,0\n[C FF8800]いろ。\n",
                .pages = {"[C FF8800]いろ。"},
                .colour = 0xF0F080},
        Mistake{.name = "RubyWithoutItsEnd", .start = "*BG S000,0\n[~かな漢字。\n", .pages = {"[~かな漢字。"}},
        Mistake{.name = "SleepWithoutANumber",
                .start = "*BG S000,0\nはじめ。\n*SLEEP abc\nつぎ。\n",
                .pages = {"はじめ。", "つぎ。"}},
        Mistake{.name = "EffectNotDefined",
                .start = "*BG S000,0\n*MANPU NOPE,0\nはじめ。\n",
                .pages = {"はじめ。"},
                .printed = {"koru: _START line 2: 漫符:NOPE がない"}},
        Mistake{.name = "EffectWithABlankAfterAComma",
                .start = "*BG S000,0\n*MANPU SPACED,0\nはじめ。\n",
                .pages = {"はじめ。"},
                .printed = {"koru: _START line 2: 漫符エラー:P1, W10"}},
        Mistake{.name = "EffectsWithoutTheirDefinitions",
                .start = "*BG S000,0\n*MANPU WINK,0\nはじめ。\n",
                .pages = {"はじめ。"},
                .printed = {"koru: _START line 2: スクリプト_manpuがない"},
                .effects = ""},
        Mistake{.name = "GalleryWithoutItsDefinition",
                .start = "*BG S000,0\n*VIEWER 1\nはじめ。\n",
                .pages = {"はじめ。"},
                .printed = {"koru: _START line 2: スクリプト_viewがない"}},
        Mistake{.name = "RandomNumberBoundTooHigh",
                .start = "*BG S000,0\n!V1=Q1900\nはじめ。\n",
                .pages = {"はじめ。"},
                .printed = {"koru: _START line 2: 変数範囲外エラー"}}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
