// The sprite layer on the headless kit with fake pictures: set-mode layout (plain,
// compound, effect suffix, variants), free mode, the blocking animations through a
// recording frame runner, and what the drawer draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_window.h"
#include "presentation/frame_runner.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/fake_pictures.h"
#include "support/fresh_layers.h"
#include "support/script_errors.h"

namespace koru::presentation {
namespace {

using platform::DrawCall;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

constexpr int kW = 160, kH = 120;

// What each frame of a blocking animation saw.
struct AnimationFrame {
  int32_t offsetX, offsetY, alpha;
  int32_t mergedOwner;
};
std::vector<AnimationFrame> gFrames;
int gLag = 0;
int RecordFrame() {
  const int p = 0;
  gFrames.push_back({gVarBankS[SysSlot::CharOffsetX + p], gVarBankS[SysSlot::CharOffsetY + p],
                     gVarBankS[SysSlot::CharAlpha + p], gMergedSpriteOwner});
  return gLag;
}
bool NoInputFrame() { return true; }

class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshLayerKit(kW, kH);
    state::gConfig.spriteVerticalMode = 0;
    state::gConfig.spriteBottomOffset = 0;
    state::gLoadInProgress = 0;
    resources::gSpriteSetList.Clear();
    gVariantKeys.Clear();
    gFaceVariantLists[0].Clear();
    DeleteCharSlot(-1);
    state::gForcedSteps = 0;
    gFrames.clear();
    gLag = 0;
    // The layout of the tests: one character at 80, two at 40 and 120, three at 30, 80, 130.
    const int xs[6] = {80, 40, 120, 30, 80, 130};
    for (int i = 0; i < 6; ++i) gVarBankS[SysSlot::CharPosX + i] = xs[i];
    for (int q = 0; q < kSpritePositions; ++q) gVarBankS[SysSlot::CharTargetAlpha + q] = 255;
  }
  static void Show(const std::vector<std::string>& names, int transition = -1) {
    for (std::size_t q = 0; q < names.size(); ++q) gSpriteNames[q] = names[q];
    gSpriteCount = static_cast<int32_t>(names.size());
    ShowSpriteSet(transition);
  }
  // The picture a slot shows, by the sprite cache's name of its base.
  static std::string BaseOf(int slot) {
    const int index = gSpriteCacheIndices[static_cast<std::size_t>(slot)][0];
    return index < 0 ? std::string() : gSpriteCacheNames[static_cast<std::size_t>(index)];
  }
  static std::vector<DrawCall> Draws() {
    std::vector<DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawCharacterSprites();
    platform::KitRecordDraws(nullptr);
    std::vector<DrawCall> draws;
    for (const DrawCall& c : log) {
      if (c.op != "KitSetBlendMode") draws.push_back(c);
    }
    return draws;
  }
  static uint32_t Px(int x, int y) { return platform::BackBuffer().pixels[static_cast<std::size_t>(y) * kW + x]; }

  test::ScriptErrorCapture errors_;
};

TEST(SpriteDrawOrder, ByPatternAndCount) {
  struct Row {
    int count;
    int pattern;
    std::vector<int> order;
  } rows[] = {
      {1, 0, {0}},          {1, 3, {0}},          {2, 0, {0, 1}},       {2, 1, {1, 0}},       {2, 3, {1, 0}},
      {2, 4, {0, 1}},       {3, 0, {0, 2, 1}},    {3, 1, {2, 1, 0}},    {3, 2, {0, 1, 2}},    {3, 3, {2, 1, 0}},
      {4, 0, {0, 3, 1, 2}}, {4, 1, {0, 3, 2, 1}}, {4, 3, {3, 2, 1, 0}}, {4, 4, {0, 1, 2, 3}},
      {5, 0, {0, 4, 1, 3, 2}}, {5, 1, {0, 4, 3, 2, 1}}, {5, 2, {0, 4, 1, 2, 3}}, {5, 3, {4, 3, 2, 1, 0}},
      {5, 4, {0, 1, 2, 3, 4}},
      // A pattern outside 0-4 draws in position order.
      {5, 5, {0, 1, 2, 3, 4}}, {3, -1, {0, 1, 2}},
  };
  for (const Row& row : rows) {
    std::vector<int> order;
    for (int i = 0; i < row.count; ++i) order.push_back(SpriteDrawPosition(row.count, row.pattern, i));
    EXPECT_EQ(order, row.order) << row.count << " characters, pattern " << row.pattern;
  }
}

TEST(SpriteEffectSuffix, FirstAtSignOnACharacterBoundary) {
  struct Row {
    std::string name, shown, effect;
  } rows[] = {
      {"ALICE_A01@TEAR", "ALICE_A01", "TEAR"},
      {"ALICE_A01", "ALICE_A01", ""},
      {"ALICE@", "ALICE@", ""},  // nothing after it
      {"@TEAR", "@TEAR", ""},    // the name begins with it
      {"A@B@C", "A", "B@C"},
      // 0x81 0x40 is one double-byte character whose second byte is 0x40.
      {"A\x81\x40", "A\x81\x40", ""},
      {"A\x81\x40TEAR", "A\x81\x40TEAR", ""},
      {"\x81\x40@TEAR", "\x81\x40", "TEAR"},
      {"A\x81\x40@X", "A\x81\x40", "X"},
  };
  for (const Row& row : rows) {
    std::string name = row.name;
    EXPECT_EQ(SplitEffectSuffix(name), row.effect) << row.name;
    EXPECT_EQ(name, row.shown) << row.name;
  }
}

TEST_F(SpriteTest, PlainPicturesStandOnTheLayoutByTheVerticalMode) {
  struct Row {
    int mode, bottomOffset, baseY, anchor;
    int top0, top1;  // of the 20 x 40 and the 30 x 60 picture
  } rows[] = {
      {0, 0, 0, 0, kH - 40, kH - 60},
      {0, -5, 0, 0, kH - 45, kH - 65},
      {1, 0, 0, 0, 0, 0},
      {2, 0, 100, 50, 100 - 20, 100 - 30},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    state::gConfig.spriteVerticalMode = row.mode;
    state::gConfig.spriteBottomOffset = row.bottomOffset;
    state::gConfig.spriteBaseY = row.baseY;
    state::gConfig.spriteAnchorPercent = row.anchor;
    gVarBankS[SysSlot::CharPosY + 1] = 7;  // a plain picture does not use the layout's y
    gVarBankS[SysSlot::CharTargetAlpha + 1] = 128;
    Show({"20X40_A", "30X60_B"});
    EXPECT_EQ(BaseOf(0), "20X40_A");
    EXPECT_EQ(gSpriteLefts[0], 40 - 10);
    EXPECT_EQ(gSpriteLefts[1], 120 - 15);
    EXPECT_EQ(gSpriteTops[0], row.top0);
    EXPECT_EQ(gSpriteTops[1], row.top1);
    EXPECT_EQ(gSpritePartCounts[0], 1);
    EXPECT_EQ(gVarBankS[SysSlot::CharAlpha + 0], 255 * 256);
    EXPECT_EQ(gVarBankS[SysSlot::CharAlpha + 1], 128 * 256);
  }
}

TEST_F(SpriteTest, CompoundsPlaceTheirBaseAndParts) {
  resources::gSpriteSetList.items = {"#MIO", "20X40_BODY,2,-3", "4X4_EYES,5,6", "MISSING_MOUTH,1,1", "8X8_HAND",
                                     "#OTHER", "4X4_X"};
  gVarBankS[SysSlot::CharPosY + 0] = 4;
  Show({"#mio"});
  EXPECT_EQ(BaseOf(0), "20X40_BODY");
  EXPECT_EQ(gSpriteLefts[0], 80 + 2 - 10);
  EXPECT_EQ(gSpriteTops[0], 4 - 3 + kH - 40);
  ASSERT_EQ(gSpritePartCounts[0], 4);  // base, eyes, the missing mouth, the hand; not the next compound
  const int eyes = gSpriteCacheIndices[0][1];
  ASSERT_GE(eyes, 0);
  EXPECT_EQ(gPartCacheNames[static_cast<std::size_t>(eyes)], "4X4_EYES");
  EXPECT_EQ(gPartCacheOffsetsX[static_cast<std::size_t>(eyes)], 5);
  EXPECT_EQ(gPartCacheOffsetsY[static_cast<std::size_t>(eyes)], 6);
  EXPECT_EQ(gSpriteCacheIndices[0][2], -1);
  EXPECT_GE(gSpriteCacheIndices[0][3], 0);

  // Drawn: the base, then each found part at its offset from the base.
  const std::vector<DrawCall> draws = Draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].args[0], 72);
  EXPECT_EQ(draws[1].args[0], 72 + 5);
  EXPECT_EQ(draws[1].args[1], gSpriteTops[0] + 6);
  EXPECT_EQ(draws[2].args[0], 72);

  // A compound the set does not have is reported and shows nothing.
  errors_.Clear();
  Show({"#NOBODY"});
  EXPECT_TRUE(errors_.Reported("GRA:#NOBODY \x82\xaa\x82\xc8\x82\xa2"));
  EXPECT_EQ(gSpritePartCounts[0], 0);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteTest, VariantKeysChooseThePicture) {
  gVariantKeys.Add("ALICE");
  gFaceVariantLists[0].Add("_A");
  gFaceVariantLists[0].Add("_B");
  struct Row {
    int selection;
    std::string name, shown;
  } rows[] = {
      {2, "alice_a01", "ALICE_B01"},
      {1, "ALICE_B01", "ALICE_A01"},
      {0, "ALICE_A01", "ALICE_A01"},
      {2, "BOB_A01", "BOB_A01"},      // the key does not occur in the name
      {3, "ALICE_A01", "ALICE_A01"},  // beyond the key's variants
      {2, "ALICE_A01@TEAR", "ALICE_B01"},
  };
  for (const Row& row : rows) {
    gVarBankS[SysSlot::PictureVariants] = row.selection;
    Show({row.name});
    EXPECT_EQ(BaseOf(0), row.shown) << row.name << " with variant " << row.selection;
  }
}

TEST_F(SpriteTest, ASetDrawsItsPositionsInThePatternsOrder) {
  gVarBankS[SysSlot::CharDrawOrder] = 0;
  Show({"4X4_A", "4X4_B", "4X4_C"});
  std::vector<int> xs;
  for (const DrawCall& c : Draws()) xs.push_back(c.args[0]);
  EXPECT_EQ(xs, (std::vector<int>{30 - 2, 130 - 2, 80 - 2}));  // the middle one last, in front

  // An empty name and a missing picture leave their positions empty; a shorter set
  // does not bring back what a longer one showed.
  Show({"4X4_A", "", "MISSING_C"});
  EXPECT_EQ(Draws().size(), 1u);
  Show({"4X4_A"});
  EXPECT_EQ(gSpritePartCounts[1], 0);
  EXPECT_EQ(gSpriteCacheIndices[2][0], -1);
}

TEST_F(SpriteTest, PositionsBlendTheirAlphaAndAddTheirOffsets) {
  test::FakePictures::Get().colours["4X4_A"] = 0xFFFFFFFF;
  Show({"4X4_A"});
  gVarBankS[SysSlot::CharAlpha] = 128 * 256;
  gVarBankS[SysSlot::CharOffsetX] = 10 * 256;
  gVarBankS[SysSlot::CharOffsetY] = -3 * 256;
  gShakeOffsets[2] = 1;
  platform::KitClearScreen();
  DrawCharacterSprites();
  const int left = 80 - 2 + 10 + 1, top = kH - 4 - 3;
  EXPECT_EQ(Px(left, top) & 0xFF, 128u);
  EXPECT_EQ(Px(left - 1, top) & 0xFF, 0u);
  gShakeOffsets[2] = 0;
}

TEST_F(SpriteTest, AnimationFramesAndAlphas) {
  presentation::SetFrameRunner({RecordFrame, NoInputFrame});
  struct Row {
    const char* what;
    int kind, ms, a, b;
    bool skipping;
    int lag;
    std::vector<int32_t> xs, alphas;  // per frame seen: offset x in pixels, alpha
    int32_t endX, endY, endAlpha;
  } rows[] = {
      {"IN from the left, 4 frames", 0, 64, 0, -40, false, 0, {-40, -30, -20, -10}, {63, 127, 191, 255}, 0, 0, 255},
      {"IN while skipping: a quarter of the frames", 0, 256, 0, -40, true, 0, {-40, -30, -20, -10},
       {63, 127, 191, 255}, 0, 0, 255},
      {"OUT to the right", 1, 64, 0, 40, false, 0, {0, 10, 20, 30}, {255, 191, 127, 63}, 40, 0, 0},
      {"MOV with a lag of one frame", 2, 128, 8, 40, false, 1, {0, 10, 20, 30}, {255, 255, 255, 255}, 40, 8, 255},
      {"OUT rounding to no frame while skipping ends faded out", 1, 50, 3, 7, true, 0, {}, {}, 7, 3, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Show({"4X4_A"});
    gFrames.clear();
    gLag = row.lag;
    state::gSkipActive = row.skipping ? 1 : 0;
    AnimateSprite(row.kind, 0, row.ms, row.a, row.b);
    state::gSkipActive = 0;
    std::vector<int32_t> xs, alphas;
    for (const AnimationFrame& f : gFrames) {
      xs.push_back(f.offsetX / 256);
      alphas.push_back(f.alpha / 256);
    }
    EXPECT_EQ(xs, row.xs);
    EXPECT_EQ(alphas, row.alphas);
    EXPECT_EQ(gVarBankS[SysSlot::CharOffsetX], row.endX * 256);
    EXPECT_EQ(gVarBankS[SysSlot::CharOffsetY], row.endY * 256);
    EXPECT_EQ(gVarBankS[SysSlot::CharAlpha], row.endAlpha * 256);
  }
  // The first operand after the time is the vertical offset.
  Show({"4X4_A"});
  gFrames.clear();
  AnimateSprite(0, 0, 32, -16, 0);
  ASSERT_EQ(gFrames.size(), 2u);
  EXPECT_EQ(gFrames[0].offsetY, -16 * 256);
  EXPECT_EQ(gFrames[0].offsetX, 0);
}

TEST_F(SpriteTest, InOver320MillisecondsTakes20Frames) {
  presentation::SetFrameRunner({RecordFrame, NoInputFrame});
  Show({"4X4_A"});
  AnimateSprite(0, 0, 320, 0, -100);
  ASSERT_EQ(gFrames.size(), 20u);
  EXPECT_EQ(gFrames.front().alpha, 12 * 256);
  EXPECT_EQ(gFrames.back().alpha, 255 * 256);
  gFrames.clear();
  state::gVarBankG[state::SettingSlot::FastEffects] = 1;
  AnimateSprite(0, 0, 320, 0, -100);
  state::gVarBankG[state::SettingSlot::FastEffects] = 0;
  EXPECT_EQ(gFrames.size(), 5u);
  // Positions beyond the set's five address nothing.
  gFrames.clear();
  AnimateSprite(0, 5, 320, 0, -100);
  EXPECT_TRUE(gFrames.empty());
}

TEST_F(SpriteTest, AMovingCompoundIsOnePicture) {
  test::FakePictures::Get().colours["8X8_BODY"] = 0xFF0000FF;
  test::FakePictures::Get().colours["2X2_EYES"] = 0xFFFF0000;
  resources::gSpriteSetList.items = {"#MIO", "8X8_BODY", "2X2_EYES,3,4"};
  Show({"#MIO"});
  presentation::SetFrameRunner({[] {
                                  // During the animation the position is drawn once, from the merged picture.
                                  EXPECT_EQ(gMergedSpriteOwner, 1);
                                  const platform::Graph* g = platform::GetGraph(gMergedSpriteGraph);
                                  EXPECT_NE(g, nullptr);
                                  if (g != nullptr) {
                                    EXPECT_EQ(g->pixels[0], 0xFF0000FFu);
                                    // Merged by the raster blend, which divides by 256.
                                    EXPECT_EQ(g->pixels[4 * 8 + 3], 0xFFFE0000u);
                                  }
                                  return 0;
                                },
                                NoInputFrame});
  AnimateSprite(2, 0, 32, 0, 0);
  EXPECT_EQ(gMergedSpriteOwner, 0);
  EXPECT_EQ(gMergedSpriteGraph, -1);
  EXPECT_EQ(Draws().size(), 2u);  // base and part again
}

TEST_F(SpriteTest, FreeSlotsKeepTheSetOnScreenAndZoomAboutTheirCentre) {
  Show({"4X4_A", "4X4_B", "4X4_C"});
  SetCharSlot(3, "20X10_NAME", 100, -80);
  EXPECT_EQ(gSpriteCount, -1);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 3], 100);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosY + 3], -80);
  EXPECT_EQ(gSpriteLefts[3], 90);
  EXPECT_EQ(gSpriteTops[3], -80 + kH - 10);
  std::vector<DrawCall> draws = Draws();
  ASSERT_EQ(draws.size(), 4u);  // the three positions, then slot 3
  EXPECT_EQ(draws[3].args[0], 90);

  gSpriteZooms[3] = 200;
  draws = Draws();
  ASSERT_EQ(draws.back().op, "KitDrawGraphStretched");
  const int cx = 100, cy = -80 + kH - 10 + 5;
  EXPECT_EQ(draws.back().args, (std::vector<int>{cx - 20, cy - 10, cx + 20, cy + 10, draws.back().args[4], 1}));

  // A slot is placed anew without moving its point; a missing picture changes nothing.
  MoveSpriteSlot(3, 60, 0);
  EXPECT_EQ(gSpriteLefts[3], 50);
  EXPECT_EQ(gSpriteTops[3], kH - 10);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 3], 100);
  SetCharSlot(3, "MISSING", 1, 1);
  EXPECT_EQ(gSpriteLefts[3], 50);
  SetCharSlot(40, "4X4_A", 1, 1);
  SetCharSlot(3, "", 1, 1);
  EXPECT_EQ(BaseOf(3), "20X10_NAME");
  DeleteCharSlot(3);
  EXPECT_EQ(Draws().size(), 3u);
  EXPECT_TRUE(gSpriteNames[3].empty());
}

TEST_F(SpriteTest, FreeModeDropsPositionsThatAreNotOnScreen) {
  Show({"4X4_A", "4X4_B", "4X4_C"});
  Show({"4X4_D", "4X4_E"});                      // position 2 keeps its name, unseen
  gVarBankS[SysSlot::CharAlpha + 1] = 0;       // as an OUT animation leaves it
  SetCharSlot(7, "4X4_F", 10, 10);
  EXPECT_EQ(gSpriteNames[0], "4X4_D");
  EXPECT_TRUE(gSpriteNames[1].empty());
  EXPECT_TRUE(gSpriteNames[2].empty());
  EXPECT_EQ(Draws().size(), 2u);
}

TEST_F(SpriteTest, RestoreCharSlotsSetsEveryNamedSlotAtItsSavedPoint) {
  gSpriteNames[2] = "4X4_A";
  gSpriteNames[31] = "4X4_B";
  gVarBankS[SysSlot::CharPosX + 2] = 20;
  gVarBankS[SysSlot::CharPosY + 2] = 5;
  // Slot 31's x is S101, which setting slot 1 would zero: the points are read first.
  gVarBankS[SysSlot::CharPosX + 31] = 70;
  gVarBankS[SysSlot::CharPosY + 31] = 6;
  gSpriteNames[1] = "4X4_C";
  gSpriteCount = -1;
  gSpriteCacheIndices[5][0] = 3;  // left over: an unnamed slot shows nothing
  RestoreCharSlots();
  EXPECT_EQ(gSpriteCount, -1);
  EXPECT_EQ(gSpriteLefts[2], 18);
  EXPECT_EQ(gSpriteLefts[31], 68);
  EXPECT_EQ(gSpriteTops[31], 6 + kH - 4);
  EXPECT_EQ(gSpriteCacheIndices[5][0], -1);
  EXPECT_EQ(Draws().size(), 3u);
}

TEST_F(SpriteTest, ClearingEmptiesTheCachesAndEveryPosition) {
  Show({"4X4_A", "4X4_B"});
  ClearAllSprites(0);
  EXPECT_EQ(gSpriteCount, 0);
  EXPECT_EQ(state::gForcedSteps, 1);  // transition 0: the interpreter runs on
  EXPECT_TRUE(gSpriteCacheNames[0].empty());
  EXPECT_EQ(gSpriteCacheIndices[0][0], -1);
  EXPECT_EQ(gSpriteNames[1], "4X4_B");  // "-" in the next SPR still finds it
  SetCharSlot(9, "4X4_C", 1, 1);
  EXPECT_EQ(Draws().size(), 1u);
  // Back to set mode from free mode: everything goes first.
  gSpriteCount = -1;
  ShowSpriteSet(-1);
  EXPECT_EQ(gSpriteCount, 0);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(SpriteTest, ALostPartIsMadeAgainOnceAndALostBaseSkipsTheParts) {
  resources::gSpriteSetList.items = {"#MIO", "8X8_BODY", "2X2_EYES,3,4"};
  Show({"#MIO"});
  const auto part = static_cast<std::size_t>(gSpriteCacheIndices[0][1]);
  platform::KitDeleteGraph(gPartCacheGraphs[part]);
  std::vector<DrawCall> draws = Draws();
  ASSERT_EQ(draws.size(), 3u);  // base, the failed part, the part again
  EXPECT_EQ(draws[1].result, -1);
  EXPECT_EQ(draws[2].result, 0);
  EXPECT_TRUE(errors_.Reported("\x95\x60\x89\xe6\x83\x8a\x83\x67\x83\x89\x83\x43\x3a" "2X2_EYES"));
  EXPECT_EQ(gPartCacheAges[part], 9);

  // A part drawn off the screen is not lost.
  errors_.Clear();
  gVarBankS[SysSlot::CharOffsetX] = 1000 * 256;
  EXPECT_EQ(Draws().size(), 2u);
  EXPECT_TRUE(errors_.reports.empty());
  gVarBankS[SysSlot::CharOffsetX] = 0;

  platform::KitDeleteGraph(gSpriteCacheGraphs[static_cast<std::size_t>(gSpriteCacheIndices[0][0])]);
  EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(SpriteTest, ASetShownWithATransitionBlocksAsASpriteTransition) {
  Show({"4X4_A"}, 1);
  EXPECT_EQ(gTransition.type, 1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectSpriteTransition);
  EndTransition();
}

}  // namespace
}  // namespace koru::presentation
