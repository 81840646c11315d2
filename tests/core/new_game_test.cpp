// The new-game reset: what a game clears and what it keeps, the slots it fills
// from the record, the standing-character positions and the message speed.
#include "core/new_game.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/config_record.h"
#include "core/system_definitions.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::core {
namespace {

using namespace script;
namespace G = SettingSlot;

class NewGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_ = gConfig;
    defs_ = gSystemDefs;
    width_ = gScreenWidth;
    std::memcpy(kinds_, gConfigItemKinds, sizeof kinds_);
    std::memcpy(options_, gConfigOptionVariables, sizeof options_);
  }
  void TearDown() override {
    gConfig = config_;
    gSystemDefs = defs_;
    gScreenWidth = width_;
    std::memcpy(gConfigItemKinds, kinds_, sizeof kinds_);
    std::memcpy(gConfigOptionVariables, options_, sizeof options_);
  }
  static std::vector<int32_t> Slots(int first, int count) {
    return std::vector<int32_t>(gVarBankS + first, gVarBankS + first + count);
  }

  ConfigRecord config_;
  SystemDefinitions defs_;
  int32_t width_ = 0;
  int32_t kinds_[kConfigItemCount] = {};
  int32_t options_[4] = {};
};

TEST_F(NewGameTest, ClearsTheGameAndKeepsTheGlobalData) {
  gVarBankV[9999] = 5;
  gVarBankB[19999] = 6;
  gVarBankB[20000] = 7;
  gVarBankB[29999] = 8;
  gVarBankF[1249] = 9;
  gVarBankD[999] = 10;
  gVarBankR[0] = 11;
  gVarBankL[9][99] = 12;
  gVarBankS[999] = 13;
  gVarBankE[124] = 0x80;
  gVarBankG[20] = 14;
  gNameSlots[9] = "Scene";
  gNamesChanged = 1;
  presentation::gPageLines.Add("page");
  presentation::gBacklogLists[2].Add("voices");

  ResetGameVariables();
  EXPECT_EQ(gVarBankV[9999], 0);
  EXPECT_EQ(gVarBankB[19999], 0);
  EXPECT_EQ(gVarBankF[1249], 0);
  EXPECT_EQ(gVarBankD[999], 0);
  EXPECT_EQ(gVarBankR[0], 0);
  EXPECT_EQ(gVarBankL[9][99], 0);
  EXPECT_EQ(gVarBankS[999], 0);
  EXPECT_EQ(gVarBankB[20000], 7);
  EXPECT_EQ(gVarBankB[29999], 8);
  EXPECT_EQ(gVarBankE[124], 0x80);
  EXPECT_EQ(gVarBankG[20], 14);
  EXPECT_EQ(gNameSlots[9], "");
  EXPECT_EQ(gVarBankS[SysSlot::NamesChanged], 1);
  EXPECT_EQ(Slots(SysSlot::AppendArchives, 10), std::vector<int32_t>(10, 0));
  EXPECT_EQ(presentation::gPageLines.Count(), 0);
  EXPECT_EQ(presentation::gBacklogLists[2].Count(), 0);
  gVarBankB[20000] = gVarBankB[29999] = 0;
  gVarBankE[124] = 0;
  gVarBankG[20] = 0;
  gNamesChanged = 0;
}

TEST_F(NewGameTest, TextColoursAndWindowGeometryFromTheRecord) {
  for (int32_t& c : gConfig.textColours) c = 0;
  ResetGameVariables();
  EXPECT_EQ(Slots(SysSlot::TextColours, 8),
            (std::vector<int32_t>{-1, static_cast<int32_t>(0xFFC0C0C0), -1, static_cast<int32_t>(0xFFFFFF00), -1,
                                  static_cast<int32_t>(0xFFFFFF00), -1, static_cast<int32_t>(0xFFFFFF00)}));

  gConfig.textColours[0] = 0x102030;
  gConfig.textColours[7] = 0x00FF00;
  gConfig.windowX = 1, gConfig.windowY = 2, gConfig.textOffsetX = 3, gConfig.textOffsetY = 4;
  gConfig.textAreaWidth = 5, gConfig.textAreaHeight = 6, gConfig.charsPerLine = 7, gConfig.linesPerPage = 8;
  gConfig.charPitch = 9, gConfig.linePitch = 10, gConfig.namePlateX = 11, gConfig.namePlateY = 12;
  gVarBankS[7] = 99;
  ResetGameVariables();
  EXPECT_EQ(static_cast<uint32_t>(gVarBankS[SysSlot::TextColours]), 0xFF102030u);
  EXPECT_EQ(static_cast<uint32_t>(gVarBankS[SysSlot::TextColours + 1]), 0xFF000000u);  // no built-ins once S30 is set
  EXPECT_EQ(static_cast<uint32_t>(gVarBankS[SysSlot::TextColours + 7]), 0xFF00FF00u);
  EXPECT_EQ(gVarBankS[7], 0);
  EXPECT_EQ(Slots(184, 12), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// A variable number of 0 means no option: nothing is written (V0 stays).
TEST_F(NewGameTest, OptionVariablesMirrorTheirSettings) {
  gConfigOptionVariables[0] = 0;
  gConfigOptionVariables[1] = 5;
  gConfigOptionVariables[2] = 0;
  gConfigOptionVariables[3] = kVarBaseD + 3;
  for (int g = 0; g < 4; ++g) gVarBankG[G::LinkedOptions + g] = 20 + g;
  ResetGameVariables();
  EXPECT_EQ(gVarBankV[0], 0);
  EXPECT_EQ(gVarBankV[5], 21);
  EXPECT_EQ(gVarBankD[3], 23);
  for (int g = 0; g < 4; ++g) gVarBankG[G::LinkedOptions + g] = 0;
  gVarBankV[5] = 0;
  gVarBankD[3] = 0;
}

TEST_F(NewGameTest, SpritePositions) {
  gConfig.spritePosPercent = 0;
  gScreenWidth = 1024;
  ResetSpritePositions();
  EXPECT_EQ(Slots(SysSlot::CharPosX + 3, 3), (std::vector<int32_t>{192, 512, 832}));
  EXPECT_EQ(Slots(SysSlot::CharPosX + 10, 5), (std::vector<int32_t>{12, 262, 512, 762, 1012}));

  gScreenWidth = 800;
  gVarBankS[SysSlot::CharPosY + 14] = 3;
  gVarBankS[SysSlot::CharTargetAlpha] = 0;
  ResetSpritePositions();
  EXPECT_EQ(Slots(SysSlot::CharPosX, 15), (std::vector<int32_t>{400, 250, 550, 150, 400, 650, 150, 300, 500, 650, 100,
                                                                  250, 400, 550, 700}));
  EXPECT_EQ(Slots(SysSlot::CharPosY, 15), std::vector<int32_t>(15, 0));
  EXPECT_EQ(Slots(SysSlot::CharTargetAlpha, 5), std::vector<int32_t>(5, 255));

  gScreenWidth = 641;  // the centre is truncated
  ResetSpritePositions();
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX], 320);

  // A non-zero switch takes the record's values as they are (percentages were converted at load).
  gConfig.spritePosPercent = 2;
  for (int i = 0; i < 15; ++i) gConfig.spritePositions[i] = 7 * i;
  ResetSpritePositions();
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 14], 98);
}

TEST_F(NewGameTest, MessageSpeed) {
  int32_t& speed = presentation::gMessageSpeed;
  gConfigItemKinds[81] = 0;
  gVarBankG[G::TextSpeed] = 70;
  gVarBankG[G::FastText] = 0;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 180);
  gVarBankG[G::FastText] = 1;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 255);

  gConfigItemKinds[81] = 1;
  gSystemDefs.textSpeedCount = 0;
  ApplyTextSpeed();
  EXPECT_EQ(speed, 70);

  gSystemDefs.textSpeedCount = 3;
  gSystemDefs.textSpeedValues[0] = 10;
  gSystemDefs.textSpeedValues[1] = 20;
  gSystemDefs.textSpeedValues[2] = 30;
  for (const auto& [setting, expected] : {std::pair{1, 20}, {2, 30}, {3, 30}, {100, 30}, {-1, 10}}) {
    gVarBankG[G::TextSpeed] = setting;
    ApplyTextSpeed();
    EXPECT_EQ(speed, expected) << "G58 " << setting;
  }
  gVarBankG[G::TextSpeed] = gVarBankG[G::FastText] = 0;
}

}  // namespace
}  // namespace koru::core
