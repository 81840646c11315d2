// Background and rule-picture commands compiled from source and run through the dispatcher:
// what reaches the background layer and the transitions, and how each ends the frame.
#include <gtest/gtest.h>

#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "tests/core/picture_command_support.h"

namespace koru::test {
namespace {

using namespace presentation;
using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

constexpr int kW = PresentationCommandTest::kScreenWidth, kH = PresentationCommandTest::kScreenHeight;

uint32_t Px(int x, int y) { return platform::BackBuffer().pixels[static_cast<std::size_t>(y) * kW + x]; }

class PictureCommandTest : public PresentationCommandTest {};

TEST_F(PictureCommandTest, WithoutTransitionTheNextRecordRunsInTheSameFrame) {
  Run1("*BG S08F,0\n!V1=1\n*BG s0f0,0\n!V2=1\n*CLICK");
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(V(2), 1);
  EXPECT_EQ(gBgName, "S0F0");  // the compiler upper-cases the name
  EXPECT_EQ(gTransition.type, 0);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  EXPECT_EQ(Px(0, 0), 0xFF00F000u);
  EXPECT_EQ(Px(kW - 1, kH - 1), 0xFF00F000u);
}

TEST_F(PictureCommandTest, TransitionsEndTheFrameAndHoldTheScriptUntilTheyEnd) {
  struct Case {
    const char* line;
    int type;        // the transition that runs
    int frames;      // frames it lasts after the one that started it (which draws its first step)
  } cases[] = {
      {"*BG 4X4_PIC", 1, 7},         // no operand: a fast fade, 255 down by 32
      {"*GRA 4X4_PIC,2", 2, 15},     // medium fade, by 16
      {"*BGKEEP 4X4_PIC,3", 3, 63},  // slow fade, by 4
      {"*BG 4X4_PIC,500", 127, 29},  // 500 ms: byte 132, a cross-fade of 500 ms down by 17
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    NextCase();
    Run1(std::string("*BG S000,0\n") + c.line + "\n!V1=1\n*CLICK");
    Frame();
    EXPECT_EQ(V(1), 0);
    EXPECT_EQ(gBgName, "4X4_PIC");
    EXPECT_EQ(gTransition.type, c.type);
    EXPECT_EQ(state::gBlockingEffect, state::kEffectTransition);
    int frames = 0;
    while (gTransition.type != 0 && frames < 200) {
      EXPECT_EQ(V(1), 0);
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    Frame();
    EXPECT_EQ(V(1), 1);
  }
}

TEST_F(PictureCommandTest, FastEffectsTurnTransitionsIntoAFrameEnd) {
  struct Case {
    int fastEffects;
    int fullEffects;
    int type;  // the transition that runs
  } cases[] = {{1, 0, 0}, {1, 1, 6}, {0, 0, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "G62 " << c.fastEffects << ", S3 " << c.fullEffects);
    NextCase();
    Run1("*MASK 64X48_RULE\n*BG 4X4_PIC,6\n!V1=1\n*CLICK");
    gVarBankG[SettingSlot::FastEffects] = c.fastEffects;
    gVarBankS[SysSlot::FullEffectsWhenSkipping] = c.fullEffects;
    Frame();
    EXPECT_EQ(gBgName, "4X4_PIC");
    EXPECT_EQ(gTransition.type, c.type);
    EXPECT_EQ(V(1), 0);  // the frame ended with the change, transition or not
    if (c.type == 0) {
      Frame();
      EXPECT_EQ(V(1), 1);
    }
    gVarBankG[SettingSlot::FastEffects] = 0;
    gVarBankS[SysSlot::FullEffectsWhenSkipping] = 0;
  }
}

TEST_F(PictureCommandTest, BgRemovesTheCharactersAndBgKeepKeepsThem) {
  Run1("*BGKEEP S111,0\n!V1=1\n*BG S222,0\n!V2=1\n*CLICK");
  gSpriteCount = 3;
  gNamePlateState = kNamePlateKept;
  gSpeakerPlateName = "MIO";
  state::gScriptWait = state::kWaitNone;
  core::StepScript(0);
  EXPECT_EQ(gSpriteCount, 3);
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  EXPECT_TRUE(gSpeakerPlateName.empty());
  Frame();
  EXPECT_EQ(gSpriteCount, 0);
  EXPECT_EQ(V(2), 1);  // clearing the characters without a transition lets the script go on
  EXPECT_EQ(gBgName, "S222");
}

TEST_F(PictureCommandTest, CompoundBackgroundsAndRulePictures) {
  FakePictures::Get().colours["64X48_BASE"] = 0xFF101010;
  FakePictures::Get().colours["2X2_LAMP"] = 0xFFFFC000;
  resources::gBgSetList.items = {"#ROOM", "64X48_BASE", "2X2_LAMP,5,6"};
  Run1("*MASK 64x48_rule\n*BG #room,9\n!V1=1\n*MASK\n*CLICK");
  Frame();
  EXPECT_EQ(gMaskPictureName, "64X48_RULE");
  EXPECT_GE(gRuleGraph, 0);
  EXPECT_EQ(gBgName, "#ROOM");
  EXPECT_EQ(gBgPartCount, 1);
  EXPECT_EQ(gTransition.type, 9);
  while (gTransition.type != 0) Frame();
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(Px(0, 0), 0xFF101010u);
  EXPECT_EQ(Px(5, 6), 0xFFFFC000u);
  // MASK without a name lets the rule picture go.
  EXPECT_TRUE(gMaskPictureName.empty());
  EXPECT_EQ(gRuleGraph, -1);
  EXPECT_EQ(gRuleSoftImage, -1);
}

TEST_F(PictureCommandTest, StaffRollTakesThePictureForItself) {
  Run1("*BG S123,0\n!V1=1");
  state::gGameMode = state::kModeStaffRoll;
  EXPECT_TRUE(core::StepScript(0));
  state::gGameMode = state::kModeScene;
  EXPECT_TRUE(gBgName.empty());
  EXPECT_EQ(gTransition.type, 0);
}

}  // namespace
}  // namespace koru::test
