// What a player can do to leave a replayed scene, as the guide says it: no load
// ("ロード" greyed, L does nothing, a quick save there to load notwithstanding), and
// "タイトルへ戻る" open, which leaves the replay for the title. Played on the guide's
// selection-tree example through the program's own entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screens/dialogs.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/guide_example.h"
#include "support/menu_strip.h"

namespace koru::test {
namespace {

bool Has(const std::vector<std::string>& items, const std::string& item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

TEST_F(GuideExampleTest, AReplayCannotBeLeftByALoadButByItsEndOrTheTitle) {
  const std::string heading = "## The selection tree (`seltree`)";
  ScriptsFromGuide(heading, {"seltree.S", "_start.S", "harbour.S"});
  Script("stitle", "*BG S000,0\nタイトル。\n*END\n");
  extraConfig_ = "quickSavePage = 2\n";
  for (const char* name : {"CP01", "CH1", "BR1"}) {
    Picture(name, 640, 480, 0xFF303030u);
    Picture(std::string(name) + "_MASK", 200, 40, 0xFF000000u);
    Picture(std::string(name) + "_ONM", 200, 40, 0xFFF0F0F0u);
  }
  Picture("ST_EXIT", 72, 52, 0xFF808080u);
  Picture("ST_EXIT_ONM", 72, 52, 0xFFA0A0A0u);
  ASSERT_NO_FATAL_FAILURE(Build());

  const std::string title(screens::kItemBackToTitle), load(screens::kItemLoad);
  int step = 0;
  uint32_t pressedAt = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (state::gGameMode == state::kModeSelectionTree) {
      Click(presents, 60, 50);
      return;
    }
    const bool inReplay = script::gSlotScriptName[script::ScriptSlotId::MainSlot] == "HARBOUR";
    if (step == 0 && inReplay && AtPageWait()) {
      // A quick save (the first slot of page 2) the L key would load, were loading
      // open, and a variable the load would put back.
      // (A game saves only in play, S1 = 1: the replay's mark is set aside for it.)
      int32_t& playState = state::gVarBankS[state::SysSlot::PlayState];
      ASSERT_EQ(playState, 2);
      playState = 1;
      screens::EnsureSlotPaging();
      const int saved = screens::SaveGame(screens::gSlotsPerPage + 1);
      playState = 2;
      ASSERT_EQ(saved, 0);
      state::gVarBankV[50] = 7;
      EXPECT_EQ(state::gVarBankS[state::SysSlot::PlayState], 2);
      EXPECT_EQ(state::gVarBankS[state::SysSlot::MenuLock], 2);
      const std::vector<std::string> items = MenuItemNames();
      EXPECT_TRUE(Has(items, "-" + load)) << "ロード greyed";
      EXPECT_TRUE(Has(items, title)) << "タイトルへ戻る open";
      Key(presents, state::kKeyL);
      pressedAt = presents;
      busyUntil_ = presents + 30;
      step = 2;
    } else if (step == 2 && presents > pressedAt + 20) {
      // Nothing loaded: the replay's page as it was.
      EXPECT_EQ(state::gVarBankV[50], 7);
      EXPECT_TRUE(inReplay);
      EXPECT_TRUE(AtPageWait());
      EXPECT_EQ(state::gVarBankS[state::SysSlot::PlayState], 2);
      backend_->QueueMenuChoice(presents, title);
      busyUntil_ = presents + 10;
      step = 3;
    } else if (step == 3 && state::gConfirmKind == screens::kConfirmTitle &&
               screens::gConfirmPanel.animation == screens::kPanelIdle) {
      Click(presents, screens::gConfirmPanel.x1 + 10, screens::gConfirmPanel.y1 + 10);
      step = 4;
    } else if (step == 4 && AtPageWait()) {
      if (script::gSlotScriptName[script::ScriptSlotId::MainSlot] != "STITLE") return;
      // The title ended the replay, and its item went with it.
      EXPECT_NE(state::gVarBankS[state::SysSlot::PlayState], 2);
      EXPECT_EQ(EndReplayItems(), 0);
      step = 5;
      Close(presents);
    }
  });
  EXPECT_EQ(step, 5);
}

}  // namespace
}  // namespace koru::test
