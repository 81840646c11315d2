// The new-game reset: what a game clears and what it keeps, the slots it fills
// from the record, the standing-character positions and the message speed.
#include <gtest/gtest.h>

#include <cstring>

#include "core/new_game.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core {
namespace {

using namespace state;
namespace G = state::SettingSlot;

// Each test leaves the global banks it filled by hand back at zero before it ends, since later
// tests in the process find the same banks.
class NewGameTest : public ::testing::Test {
 protected:
  // Copies `count` consecutive S slots from `first`, so a whole run of them can be compared in one
  // EXPECT_EQ; nothing checks that first + count stays inside gVarBankS.
  static std::vector<int32_t> Slots(int first, int count) {
    return std::vector<int32_t>(state::gVarBankS + first, state::gVarBankS + first + count);
  }
};

// ResetGameVariables clears V, B below 20000, F, D, R, L, S, the name slots, the page lines and
// the backlog lists, while B 20000 to 29999, E and G keep their values.
TEST_F(NewGameTest, ClearsTheGameAndKeepsTheGlobalData) {
  state::gVarBankV[9999] = 5;
  state::gVarBankB[19999] = 6;
  state::gVarBankB[20000] = 7;
  state::gVarBankB[29999] = 8;
  state::gVarBankF[1249] = 9;
  state::gVarBankD[999] = 10;
  state::gVarBankR[0] = 11;
  state::gVarBankL[9][99] = 12;
  state::gVarBankS[999] = 13;
  state::gVarBankE[124] = 0x80;
  state::gVarBankG[20] = 14;
  state::gNameSlots[9] = "Scene";
  state::gNamesChanged = 1;
  presentation::gPageLines.Add("page");
  presentation::gBacklogLists[2].Add("voices");

  ResetGameVariables();
  EXPECT_EQ(state::gVarBankV[9999], 0);
  EXPECT_EQ(state::gVarBankB[19999], 0);
  EXPECT_EQ(state::gVarBankF[1249], 0);
  EXPECT_EQ(state::gVarBankD[999], 0);
  EXPECT_EQ(state::gVarBankR[0], 0);
  EXPECT_EQ(state::gVarBankL[9][99], 0);
  EXPECT_EQ(state::gVarBankS[999], 0);
  EXPECT_EQ(state::gVarBankB[20000], 7);
  EXPECT_EQ(state::gVarBankB[29999], 8);
  EXPECT_EQ(state::gVarBankE[124], 0x80);
  EXPECT_EQ(state::gVarBankG[20], 14);
  EXPECT_EQ(state::gNameSlots[9], "");
  // The S bank is cleared, yet this slot reads 1: the reset writes gNamesChanged back into it
  // after clearing.
  EXPECT_EQ(state::gVarBankS[SysSlot::NamesChanged], 1);
  EXPECT_EQ(Slots(SysSlot::AppendArchives, 10), std::vector<int32_t>(10, 0));
  EXPECT_EQ(presentation::gPageLines.Count(), 0);
  EXPECT_EQ(presentation::gBacklogLists[2].Count(), 0);
  // ResetGameVariables leaves these values as they are, so they are zeroed here.
  state::gVarBankB[20000] = state::gVarBankB[29999] = 0;
  state::gVarBankE[124] = 0;
  state::gVarBankG[20] = 0;
  state::gNamesChanged = 0;
}

// With every record colour at 0, the eight colour slots take the built-in pattern; once colour 0
// is set, each slot takes its record colour with 0xFF in the top byte, e.g. 0x102030 becomes
// 0xFF102030 and 0 becomes 0xFF000000.
TEST_F(NewGameTest, TextColoursAndWindowGeometryFromTheRecord) {
  for (int32_t& c : state::gConfig.textColours) c = 0;
  ResetGameVariables();
  EXPECT_EQ(Slots(SysSlot::TextColours, 8),
            (std::vector<int32_t>{-1, static_cast<int32_t>(0xFFC0C0C0), -1, static_cast<int32_t>(0xFFFFFF00), -1,
                                  static_cast<int32_t>(0xFFFFFF00), -1, static_cast<int32_t>(0xFFFFFF00)}));

  state::gConfig.textColours[0] = 0x102030;
  state::gConfig.textColours[7] = 0x00FF00;
  state::gConfig.windowX = 1, state::gConfig.windowY = 2, state::gConfig.textOffsetX = 3, state::gConfig.textOffsetY = 4;
  state::gConfig.textAreaWidth = 5, state::gConfig.textAreaHeight = 6, state::gConfig.charsPerLine = 7, state::gConfig.linesPerPage = 8;
  state::gConfig.charPitch = 9, state::gConfig.linePitch = 10, state::gConfig.namePlateX = 11, state::gConfig.namePlateY = 12;
  // A stray S value shows that the second reset clears S again before it fills the slots from the
  // record.
  state::gVarBankS[7] = 99;
  ResetGameVariables();
  EXPECT_EQ(static_cast<uint32_t>(state::gVarBankS[SysSlot::TextColours]), 0xFF102030u);
  EXPECT_EQ(static_cast<uint32_t>(state::gVarBankS[SysSlot::TextColours + 1]), 0xFF000000u);  // no built-ins once S30 is set
  EXPECT_EQ(static_cast<uint32_t>(state::gVarBankS[SysSlot::TextColours + 7]), 0xFF00FF00u);
  EXPECT_EQ(state::gVarBankS[7], 0);
  // S184 to S195 take the twelve geometry fields in the order they are set above, windowX first
  // and namePlateY last.
  EXPECT_EQ(Slots(184, 12), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// A variable number of 0 means no option: nothing is written (V0 stays).
TEST_F(NewGameTest, OptionVariablesMirrorTheirSettings) {
  state::gConfigOptionVariables[0] = 0;
  state::gConfigOptionVariables[1] = 5;
  state::gConfigOptionVariables[2] = 0;
  // A variable number at kVarBaseD or above names a D variable, so entry 3 writes D3 and not V.
  state::gConfigOptionVariables[3] = state::kVarBaseD + 3;
  for (int g = 0; g < 4; ++g) state::gVarBankG[G::LinkedOptions + g] = 20 + g;
  ResetGameVariables();
  EXPECT_EQ(state::gVarBankV[0], 0);
  // Entry 1 names V5 and gets LinkedOptions + 1, which holds 21; entry 2 names 0, so 22 is written
  // nowhere.
  EXPECT_EQ(state::gVarBankV[5], 21);
  EXPECT_EQ(state::gVarBankD[3], 23);
  for (int g = 0; g < 4; ++g) state::gVarBankG[G::LinkedOptions + g] = 0;
  state::gVarBankV[5] = 0;
  state::gVarBankD[3] = 0;
}

TEST_F(NewGameTest, SpritePositions) {
  state::gConfig.spritePosPercent = 0;
  state::gScreenWidth = 1024;
  ResetSpritePositions();
  // At width 1024, slots 3 to 5 sit at 512 - 320, 512 and 512 + 320.
  EXPECT_EQ(Slots(SysSlot::CharPosX + 3, 3), (std::vector<int32_t>{192, 512, 832}));
  EXPECT_EQ(Slots(SysSlot::CharPosX + 10, 5), (std::vector<int32_t>{12, 262, 512, 762, 1012}));

  state::gScreenWidth = 800;
  // The Y slots are reset to 0 and the five target alphas to 255, whatever they held before.
  state::gVarBankS[SysSlot::CharPosY + 14] = 3;
  state::gVarBankS[SysSlot::CharTargetAlpha] = 0;
  ResetSpritePositions();
  EXPECT_EQ(Slots(SysSlot::CharPosX, 15), (std::vector<int32_t>{400, 250, 550, 150, 400, 650, 150, 300, 500, 650, 100,
                                                                  250, 400, 550, 700}));
  EXPECT_EQ(Slots(SysSlot::CharPosY, 15), std::vector<int32_t>(15, 0));
  EXPECT_EQ(Slots(SysSlot::CharTargetAlpha, 5), std::vector<int32_t>(5, 255));

  // Slot 0 is the centre, width / 2 in integers: 641 / 2 gives 320.
  state::gScreenWidth = 641;  // the centre is truncated
  ResetSpritePositions();
  EXPECT_EQ(state::gVarBankS[SysSlot::CharPosX], 320);

  // A non-zero switch takes the record's values as they are (percentages were converted at load).
  state::gConfig.spritePosPercent = 2;
  for (int i = 0; i < 15; ++i) state::gConfig.spritePositions[i] = 7 * i;
  ResetSpritePositions();
  // Entry 14 is 7 * 14 = 98 and lands in the slot unchanged.
  EXPECT_EQ(state::gVarBankS[SysSlot::CharPosX + 14], 98);
}

TEST_F(NewGameTest, MessageSpeed) {
  int32_t& speed = presentation::gMessageSpeed;
  // With item kind 81 at 0, speed 70 gives 180, and the fast-text switch forces 255.
  state::gConfigItemKinds[81] = 0;
  state::gVarBankG[G::TextSpeed] = 70;
  state::gVarBankG[G::FastText] = 0;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 180);
  state::gVarBankG[G::FastText] = 1;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 255);

  // With kind 1 and an empty table, the setting itself becomes the speed.
  state::gConfigItemKinds[81] = 1;
  state::gSystemDefs.textSpeedCount = 0;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 70);

  state::gSystemDefs.textSpeedCount = 3;
  state::gSystemDefs.textSpeedValues[0] = 10;
  state::gSystemDefs.textSpeedValues[1] = 20;
  state::gSystemDefs.textSpeedValues[2] = 30;
  // With a table, the setting picks an entry, clamped to the ends: 1 gives 20, while 3 and 100
  // give the last entry, 30, and -1 gives the first, 10.
  for (const auto& [setting, expected] : {std::pair{1, 20}, {2, 30}, {3, 30}, {100, 30}, {-1, 10}}) {
    state::gVarBankG[G::TextSpeed] = setting;
    ApplyTextSpeed();
    EXPECT_EQ(speed, expected) << "G58 " << setting;
  }
  state::gVarBankG[G::TextSpeed] = state::gVarBankG[G::FastText] = 0;
}

}  // namespace
}  // namespace koru::core
