// The presentation commands compiled from source (or written by hand where the compiler
// writes no such record) and run through the real dispatcher: which end the frame's
// stepping, which force the next record into the same frame, what each leaves in the
// layers and the S bank, and that counts and indexes beyond their tables are ignored
// with a report while the record is still read whole.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/background.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "tests/core/picture_command_support.h"

namespace koru::test {
namespace {

using namespace presentation;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace G = state::WindowGeometry;
namespace Op = script::Op;

constexpr int kW = PresentationCommandTest::kScreenWidth, kH = PresentationCommandTest::kScreenHeight;

// What each composed frame of a blocking animation saw.
std::vector<std::vector<int32_t>> gComposed;
int gWatched[2] = {0, 0};
void RecordCompose() { gComposed.push_back({gVarBankS[gWatched[0]], gVarBankS[gWatched[1]]}); }

TEST_F(PresentationCommandTest, WhichCommandsEndTheFrameAndWhichForceTheNextRecord) {
  struct Row {
    const char* line;
    bool goesOn;  // the next record runs in the same frame
    bool forced;  // ... even when every record ends the frame's stepping (S10)
  } rows[] = {
      {"*SPR MIO,0", true, true},
      {"*SPR MIO", false, false},  // transition 1: a fade blocks
      {"*CLRS 0", true, true},
      {"*SHAKE 0,5,20", false, false},
      {"*WIN_OPEN 0", false, false},
      {"*WIN_CLOSE 0", false, false},
      {"*BRING 1,2", true, false},
      {"*OVR 8X8_O,0", true, true},
      {"*MAKE_MASK 2", true, false},
      {"*TW_SET 1", true, false},
      {"*FACE 8X8_F,0", true, true},
      {"*FACE 8X8_F", false, false},
      {"*OBJ_SET 0,8X8_O,1,2,3", true, true},
      {"*OBJ_DEL 0", true, true},
      {"*OBJ_IN 0,0,0,0,0", true, false},
      {"*OBJ 1,2,3", true, false},
      {"*UPDATE 1", false, false},
      {"*UPDATE", true, true},  // transition 0 forces the step the command would end
      {"*CLS", false, false},
      {"*MFADE 160,8X8_R", false, false},
      {"*MEMCLR", true, false},
      {"*CHG_TW 8X8_W,1,2,3,4,5,6,7,8,9,10", true, false},
      {"*TW_MODE 1", true, false},
      {"*BGZOOM 1000,0,10,10", true, true},
      {"*BGZOOM 1000,160,10,10", true, false},
      {"*SET_SPR X:1,2", true, false},
      {"*IN_SPR 0,0,0,0", false, false},
      {"*OUT_SPR 0,0,0,0", false, false},
      {"*MOV_SPR 0,0,0,0", false, false},
      {"*POS_SPR 0,1,2,3", true, true},
      {"*CHAR 0,8X8_C,1,2", true, true},
      {"*DEL_CHAR 0", true, true},
      {"*TRANS_SPR 0,128", true, true},
      {"*ZOOM_SPR 0,200,0", true, true},
      {"*MANPU TEAR,0", true, false},
      {"*GRA_ENTRY PIC", true, false},
      {"*SCROLL PIC,0,1", true, false},
      {"*BG_ANIM ANIM,0", true, true},
      {"*MASK 8X8_R", true, false},
  };
  for (const Row& row : rows) {
    for (const bool oneStep : {false, true}) {
      SCOPED_TRACE(std::string(row.line) + (oneStep ? " with S10" : ""));
      NextCase();
      Run1(std::string(row.line) + "\n!V1=1\n*CLICK");
      gVarBankS[SysSlot::OneStepPerFrame] = oneStep ? 1 : 0;
      Frame();
      EXPECT_EQ(V(1), (oneStep ? row.forced : row.goesOn) ? 1 : 0);
      EndTransition();
    }
  }
}

TEST_F(PresentationCommandTest, SprFillsTheNamesItIsGiven) {
  // A field that begins with a digit is the transition: these names do not.
  Run1("*SPR MIO,RIN,0\n!V1=1\n*SPR -,,SORA,0\n*CLICK");
  gNamePlateState = kNamePlateShown;
  gSpeakerPlateName = "MIO";
  Frame();
  EXPECT_EQ(gSpriteCount, 3);
  EXPECT_EQ(gSpriteNames[0], "MIO");  // "-" keeps what the position showed
  EXPECT_EQ(gSpriteNames[1], "RIN");  // so does an empty name
  EXPECT_EQ(gSpriteNames[2], "SORA");
  EXPECT_EQ(gSpritePartCounts[0], 1);
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  EXPECT_TRUE(gSpeakerPlateName.empty());
  // The position of the second SPR record, kept with the backlog.
  script::RecordHead head;
  const std::span<const uint8_t> code(script::gSlotCode[0], static_cast<std::size_t>(script::gSlotCodeLength[0]));
  int at = 0, sprites = 0, second = -1;
  for (; script::ReadRecordHead(code, at, head); at = head.Next()) {
    if (head.length > 0 && head.opcode == Op::Spr && ++sprites == 2) second = at;
  }
  EXPECT_EQ(gLastSpriteCommandPos, second);

  // From free mode a set starts on an empty stage.
  NextCase();
  Run1("*CHAR 9,8X8_F,10,10\n*SPR MIO,0\n*CLICK");
  Frame();
  EXPECT_EQ(gSpriteCount, 1);
  EXPECT_EQ(gSpriteCacheIndices[9][0], -1);
}

// Six names are what the compiler accepts; five positions are what the layout and a save
// hold. The sixth is read and left out, and the record after it runs.
TEST_F(PresentationCommandTest, SprWithSixNamesShowsFive) {
  // Six fields are all names (a seventh, the transition, would not be read): fast effects
  // leave the fade out.
  Run1("*SPR A,B,C,D,E,F\n!V1=1\n*CLICK");
  state::gVarBankG[state::SettingSlot::FastEffects] = 1;
  Frame();
  state::gVarBankG[state::SettingSlot::FastEffects] = 0;
  EXPECT_EQ(gSpriteCount, 5);
  EXPECT_EQ(gSpriteNames[4], "E");
  EXPECT_TRUE(gSpriteNames[5].empty());
  EXPECT_TRUE(Reported("SPR name count 6"));
  EXPECT_EQ(V(1), 1);
}

TEST_F(PresentationCommandTest, LayoutCommandsWriteTheirTables) {
  Run1("*BRING 1,2\n*SET_SPR X:100,,300\n*SET_SPR Y:7\n*SET_SPR A:10,20\n*ZOOM_SPR 3,150,77\n*TRANS_SPR 2,100\n"
       "!V1=1\n*CLICK\n*BRING FAST\n*SET_SPR R\n*CLICK");
  gVarBankS[SysSlot::CharPosX + 4] = 44;
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::BringCount], 2);
  // Per cent, as ZOOM_SPR gives it: a quarter more a step.
  EXPECT_EQ(gSpriteZooms[0], 125);
  EXPECT_EQ(gSpriteZooms[1], 150);
  // Three values: the layout of three characters, entries 3 to 5; an empty value keeps its entry.
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 3], 100);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 4], 44);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 5], 300);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosY + 0], 7);
  EXPECT_EQ(gVarBankS[SysSlot::CharTargetAlpha + 0], 10);
  EXPECT_EQ(gVarBankS[SysSlot::CharTargetAlpha + 1], 20);
  EXPECT_EQ(gSpriteZooms[3], 150);  // the second value is passed over
  EXPECT_EQ(gSpriteAlphas[2], 100);
  EXPECT_EQ(V(1), 1);
  state::gScriptWait = state::kWaitNone;
  Frame();
  for (int q = 0; q < kSpritePositions; ++q) EXPECT_EQ(gSpriteZooms[static_cast<std::size_t>(q)], 100);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 0], kW / 2);  // the layout the record gives, again
  EXPECT_EQ(gVarBankS[SysSlot::CharPosY + 0], 0);
}

// Positions that set mode leaves on screen are drawn as free slots, at the
// zoom BRING gave them: its reset draws them at their own size, each step a
// quarter larger about their centre.
TEST_F(PresentationCommandTest, BringEnlargesByItsStepsAndItsResetIsTheOwnSize) {
  // SPR reads a name that begins with a digit as its transition: 8 x 8 pictures by compounds.
  resources::gSpriteSetList.items = {"#A", "8X8_A", "#B", "8X8_B"};
  Run1("*SET_SPR R\n*SET_SPR X:20,44\n*SPR #A,#B,0\n*BRING FAST\n*CHAR 7,8X8_C,30,0\n*CLICK\n*BRING FAST,2\n*CLICK");
  // The left edge and the width of each character drawn, in the order drawn.
  const auto drawn = [] {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawCharacterSprites();
    platform::KitRecordDraws(nullptr);
    std::vector<std::pair<int, int>> edges;
    for (const platform::DrawCall& c : log) {
      if (c.op == "KitDrawGraphStretched") edges.emplace_back(c.args[0], c.args[2] - c.args[0]);
      if (c.op == "KitDrawGraph") edges.emplace_back(c.args[0], 8);
    }
    return edges;
  };
  Frame();
  ASSERT_EQ(gSpriteCount, -1);
  using Edges = std::vector<std::pair<int, int>>;
  EXPECT_EQ(drawn(), (Edges{{16, 8}, {40, 8}, {26, 8}}));
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_EQ(drawn(), (Edges{{14, 12}, {40, 8}, {26, 8}}));
}

TEST_F(PresentationCommandTest, SpriteCommandsReachTheLayer) {
  Run1("*CHAR 4,8X8_C,30,0\n*POS_SPR 4,50,10,999\n*DEL_CHAR 7\n*CLICK\n*DEL_CHAR -1\n*CLICK");
  Frame();
  EXPECT_EQ(gSpriteCount, -1);
  EXPECT_EQ(gSpriteNames[4], "8X8_C");
  // POS_SPR places by its first two values; the point CHAR gave stays in the S bank.
  EXPECT_EQ(gSpriteLefts[4], 50 - 4);
  EXPECT_EQ(gSpriteTops[4], 10 + kH - 8);
  EXPECT_EQ(gVarBankS[SysSlot::CharPosX + 4], 30);
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_EQ(gSpriteCount, 0);
  EXPECT_TRUE(gSpriteNames[4].empty());

  // IN_SPR's first offset is the vertical one, its second the horizontal one.
  NextCase();
  gWatched[0] = SysSlot::CharOffsetX;
  gWatched[1] = SysSlot::CharOffsetY;
  gComposed.clear();
  core::Ops().composeFrame = RecordCompose;
  Run1("*SPR MIO,0\n*IN_SPR 0,32,-7,-9\n!V1=1\n*CLICK");
  Frame();
  ASSERT_EQ(gComposed.size(), 3u);  // two frames of the animation, then this frame's own
  EXPECT_EQ(gComposed[0], (std::vector<int32_t>{-9 * 256, -7 * 256}));
  EXPECT_EQ(gVarBankS[SysSlot::CharOffsetX], 0);
  EXPECT_EQ(gVarBankS[SysSlot::CharAlpha], 255 * 256);
  EXPECT_EQ(V(1), 0);  // the animation ended the frame's stepping
}

TEST_F(PresentationCommandTest, ObjectCommandsReachTheLayer) {
  Run1("*OBJ_SET 1,8x8_o,10,20,3\n*OBJ 2,50,60\n*OBJ_SET 0,8X8_P,40,100,1\n*CLICK\n*OBJ_DEL -1\n*CLICK");
  Frame();
  // OBJ_SET: x and y are the third and fourth fields; the layer field is not used.
  EXPECT_EQ(gObjectNames[1], "8X8_O");
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 8], 2);
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 9], 10);
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 10], 20);
  // OBJ on object 2: its record begins at S216, the values go to S217 on.
  EXPECT_EQ(gVarBankS[217], 50);
  EXPECT_EQ(gVarBankS[218], 60);
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_EQ(ObjectField(0, 0), 0);
  EXPECT_EQ(ObjectField(1, 0), 0);

  // OBJ_IN: the time, then x and y; a fourth value is read and not used.
  NextCase();
  gWatched[0] = SysSlot::ObjSlots + 1;
  gWatched[1] = SysSlot::ObjSlots + 3;
  gComposed.clear();
  core::Ops().composeFrame = RecordCompose;
  Run1("*OBJ_SET 0,8X8_P,40,100,1\n*OBJ_IN 0,32,-200,100,999\n!V1=1\n*CLICK");
  Frame();
  ASSERT_GE(gComposed.size(), 2u);
  EXPECT_EQ(gComposed[0], (std::vector<int32_t>{-200, 127}));
  EXPECT_EQ(gComposed[1], (std::vector<int32_t>{-80, 255}));
  EXPECT_EQ(ObjectField(0, 1), 40);
  EXPECT_EQ(ObjectField(0, 2), 100);
}

TEST_F(PresentationCommandTest, WindowAndPictureCommandsReachTheirOwners) {
  FakePictures::Get().loads.clear();
  Run1("*FACE 8x8_f,0\n*TW_SET 1\n*OVR S0F0,0\n*CHG_TW 8x8_w,1,2,3,4,5,6,7,8,9,10\n*MEMCLR\n*CLICK");
  LoadPictureCached("8X8_X");
  Frame();
  EXPECT_EQ(gFaceName, "8X8_F");
  EXPECT_EQ(gFaceState, 1);
  EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 1);
  EXPECT_EQ(gOverlayPictureName, "S0F0");
  EXPECT_EQ(gCustomWindowPictureName, "8X8_W");
  const int32_t expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const int slots[] = {G::WindowX, G::WindowY,  G::TextOffsetX, G::TextOffsetY, G::TextAreaWidth, G::TextAreaHeight,
                       G::NamePlateX, G::NamePlateY, G::ClickIconX, G::ClickIconY};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(gVarBankS[slots[i]], expected[i]) << "S" << slots[i];
  EXPECT_EQ(gVarBankS[SysSlot::WindowStyle], 2);
  // MEMCLR emptied the picture cache; the graphics rebuild after it loaded the
  // face alone again, and the face still shows.
  EXPECT_EQ(gPictureCacheCount, 1);
  EXPECT_EQ(gPictureCacheNames[0], "8X8_F");
  EXPECT_NE(platform::GetGraph(gFaceGraph), nullptr);
  SetTextWindowMode(0);
}

TEST_F(PresentationCommandTest, ShakeTakesTheLowBytesAndHalvesWhileSkipping) {
  struct Row {
    const char* line;
    bool skipping;
    int mode, amplitude, frames;
  } rows[] = {
      {"*SHAKE 0,5,200", false, 1, 5, 20},
      {"*SHAKE 2,300,0", false, 3, 300 & 0xFF, 8},
      {"*SHAKE 1,0,0", true, 2, 10, 4},
      {"*SHAKE 0,1,5", false, 1, 1, 2},  // 5 / 10 is no frame: at least 2
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    NextCase();
    Run1(std::string(row.line) + "\n*CLICK");
    state::gSkipActive = row.skipping ? 1 : 0;
    core::StepScript(0);
    state::gSkipActive = 0;
    EXPECT_EQ(gShake.mode, row.mode);
    EXPECT_EQ(gShake.amplitude, row.amplitude);
    EXPECT_EQ(gShake.remaining, row.frames);
    EXPECT_EQ(gShake.divisor, row.frames);
    EXPECT_EQ(state::gBlockingEffect, state::kEffectEffect);
  }
}

TEST_F(PresentationCommandTest, MaskFadeWhileSkippingDoesNothing) {
  Run1("*MFADE 160,8X8_R\n!V1=1\n*CLICK");
  state::gSkipActive = 1;
  Frame();
  state::gSkipActive = 0;
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(gTransition.type, 0);
}

// --- Records written by hand ---------------------------------------------------------------

TEST_F(PresentationCommandTest, ObjectModeKeepsItsModeOrClearsEveryObject) {
  HandRecords({{Op::ObjMode, 1}});
  gVarBankS[SysSlot::OneStepPerFrame] = 1;
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::ObjMode], 1);
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);  // forced on to the CLICK

  NextCase();
  SetObject(3, "8X8_O", 1, 2);
  gVarBankS[SysSlot::ObjSlots + 8 * 31 + 7] = 9;
  gVarBankS[SysSlot::ObjMode] = 2;
  HandRecords({{Op::ObjMode, 4}});
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::ObjMode], 0);
  EXPECT_TRUE(gObjectNames[3].empty());
  EXPECT_EQ(gObjectGraphs[3], -1);
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 8 * 31 + 7], 0);
}

TEST_F(PresentationCommandTest, ObjectParametersStayInsideTheObjectRecords) {
  state::gVarBankV[5] = 77;
  HandRecords({{Op::ObjParams, 2, 5, 0, 0xFF, 0xFF}, {Op::ObjParams, 3, 5, 0, 5, 0}, {Op::ObjParams, 255, 5, 0, 5, 0}});
  Frame();
  EXPECT_EQ(gVarBankS[440], 1);
  EXPECT_EQ(gVarBankS[441], 77);
  EXPECT_EQ(gVarBankS[442], -1);  // a missing operand reads -1
  EXPECT_EQ(gVarBankS[460], 0);
  EXPECT_TRUE(Reported("Object parameter record 3 out of range"));
  EXPECT_TRUE(Reported("Object parameter record 255 out of range"));
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
}

TEST_F(PresentationCommandTest, CountsAndIndexesBeyondTheirTablesAreLeftOut) {
  // SPR with seven names, BRING with nine steps, SET_SPR X with nine values (entries 36 on), SET_SPR A with seven,
  // OBJ with nine values, TRANS_SPR and ZOOM_SPR on slots 200 and 255.
  std::vector<uint8_t> bring = {Op::Bring, 1, 9};
  for (int i = 0; i < 9; ++i) bring.push_back(1);
  std::vector<uint8_t> placesX = {Op::SetSpr, 0, 9};
  std::vector<uint8_t> placesA = {Op::SetSpr, 2, 7};
  for (int i = 0; i < 9; ++i) placesX.insert(placesX.end(), {5, 0});
  for (int i = 0; i < 7; ++i) placesA.insert(placesA.end(), {static_cast<uint8_t>(i + 1), 0});
  std::vector<uint8_t> obj = {Op::Obj, 9};
  for (int i = 0; i < 9; ++i) {
    const int constant = 55100 + 3 + i;  // the number 3 + i as an operand
    obj.insert(obj.end(), {static_cast<uint8_t>(constant & 0xFF), static_cast<uint8_t>(constant >> 8)});
  }
  std::vector<uint8_t> sprites = {Op::Spr, 0, 7};
  for (int i = 0; i < 7; ++i) sprites.insert(sprites.end(), {0, 0});
  HandRecords({sprites, bring, placesX, placesA, obj, {Op::TransSpr, 200, 5}, {Op::ZoomSpr, 255, 100, 0, 0, 0}},
              {"8X8_A"});
  Frame();
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);  // every record was read whole
  for (int q = 0; q < kSpritePositions; ++q) EXPECT_EQ(gSpriteZooms[static_cast<std::size_t>(q)], 125);
  EXPECT_EQ(gVarBankS[SysSlot::BringCount], 9);
  for (int i = 0; i < 15; ++i) EXPECT_NE(gVarBankS[SysSlot::CharPosX + i], 5) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(gVarBankS[SysSlot::CharTargetAlpha + i], i + 1);
  EXPECT_EQ(gVarBankS[SysSlot::CharTargetAlpha + 5], 0);
  // OBJ: object 3 takes values for fields 1 to 7; the eighth value is left out.
  for (int field = 1; field < 8; ++field) EXPECT_EQ(ObjectField(3, field), 3 + field) << field;
  EXPECT_EQ(ObjectField(4, 0), 0);
  EXPECT_EQ(gSpriteCount, 5);
  EXPECT_EQ(gSpriteNames[0], "8X8_A");
  for (const char* what : {"BRING count 9", "SET_SPR count 9", "SET_SPR count 7", "OBJ value count 9",
                           "TRANS_SPR slot 200", "ZOOM_SPR slot 255", "SPR name count 7"}) {
    EXPECT_TRUE(Reported(what)) << what;
  }
}

TEST_F(PresentationCommandTest, ObjFromAVariableBeyondTheObjectsIsLeftOut) {
  Run1("!V10=40\n*OBJ V10,5,6\n!V10=-1\n*OBJ V10,5,6\n!V1=1\n*CLICK");
  Frame();
  EXPECT_TRUE(Reported("OBJ object 40 out of range"));
  EXPECT_TRUE(Reported("OBJ object -1 out of range"));
  for (int s = SysSlot::ObjSlots; s < 1000; ++s) EXPECT_NE(gVarBankS[s], 5) << s;
  EXPECT_EQ(V(1), 1);
}

}  // namespace
}  // namespace koru::test
