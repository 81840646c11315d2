// Objects (records in the S bank, the blocking animations, the layer keys) and the face
// picture (anchors, the text shift) on the headless kit with fake pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/frame_runner.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/set_definitions.h"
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
namespace G = state::WindowGeometry;

// Screen size of the headless layer kit that every test here starts from.
constexpr int kW = 320, kH = 240;

// One sample per animation frame of slot gSlot's x, y and opacity, which are fields 1, 2 and 3 of
// its record in the S bank.
struct Seen {
  int32_t x, y, opacity;
};
std::vector<Seen> gSeen;
// Slot that RecordObject samples; the test that changes it sets it back to 0 afterwards.
int gSlot = 0;
// Installed by SetUp as the frame runner's per-frame callback, so a blocking AnimateObject appends
// one Seen for each frame it runs, and gSeen.size() counts those frames.
int RecordObject() {
  gSeen.push_back({ObjectField(gSlot, 1), ObjectField(gSlot, 2), ObjectField(gSlot, 3)});
  return 0;
}
bool NoInputFrame() { return true; }

class ObjectTest : public ::testing::Test {
 protected:
  // Starts each test with a fresh kit, an empty sprite set list, objects and face cleared and no
  // samples, and only then installs RecordObject as the runner.
  void SetUp() override {
    test::FreshLayerKit(kW, kH);
    resources::gSpriteSetList.Clear();
    DeleteObject(-1);
    SetFacePicture("", -1);
    gSeen.clear();
    presentation::SetFrameRunner({RecordObject, NoInputFrame});
  }
  // Recording is switched on only around one DrawObjectsAtLayer call, so the log holds that
  // layer's draws alone. It is turned off with nullptr before the local log is returned.
  static std::vector<DrawCall> DrawsAt(int key) {
    std::vector<DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawObjectsAtLayer(key);
    platform::KitRecordDraws(nullptr);
    return log;
  }

  // Catches script error reports, such as the one for an unknown face entry in FaceTest.
  test::ScriptErrorCapture errors_;
};

TEST_F(ObjectTest, SetAndDeleteKeepTheRecordInTheSBank) {
  ObjectField(4, 7) = 99;
  ObjectField(4, 5) = 3;
  SetObject(4, "8X8_STAR", 10, -20);
  EXPECT_EQ(ObjectField(4, 0), 2);
  // Reads the bank directly: field f of slot n sits at ObjSlots + 8 * n + f, so slot 4's x is at
  // ObjSlots + 33.
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 8 * 4 + 1], 10);
  EXPECT_EQ(ObjectField(4, 2), -20);
  EXPECT_EQ(ObjectField(4, 3), 255);
  EXPECT_EQ(ObjectField(4, 5), 0);
  EXPECT_EQ(ObjectField(4, 7), 99);  // not the object layer's
  EXPECT_EQ(gObjectNames[4], "8X8_STAR");
  EXPECT_NE(gObjectGraphs[4], -1);

  // A missing picture keeps the record and draws nothing; slots beyond 31 are nothing.
  SetObject(5, "MISSING_MOON", 1, 1);
  EXPECT_EQ(ObjectField(5, 0), 2);
  EXPECT_EQ(gObjectGraphs[5], -1);
  SetObject(32, "8X8_STAR", 1, 1);
  // Slot 32 would start at ObjSlots + 256; the 0 there shows that SetObject wrote no state for it.
  EXPECT_EQ(gVarBankS[SysSlot::ObjSlots + 8 * 32], 0);

  DeleteObject(4);
  EXPECT_EQ(ObjectField(4, 0), 0);
  EXPECT_TRUE(gObjectNames[4].empty());
  EXPECT_EQ(gObjectGraphs[4], -1);
  EXPECT_EQ(ObjectField(5, 0), 2);
  // 255 deletes the remaining objects as well, as slot 5, untouched by DeleteObject(4), now shows.
  DeleteObject(255);
  EXPECT_EQ(ObjectField(5, 0), 0);
}

TEST_F(ObjectTest, InFrom200LeftOver160Milliseconds) {
  SetObject(0, "8X8_STAR", 40, 100);
  // Kind 0 brings the object in from x -200 to its own x 40 over 160 ms, which at 16 ms a frame is
  // ten frames. Frame k samples x = -200 + 24k, 24 being the 240 pixels over ten frames, and
  // opacity 255 * (k + 1) / 10 truncated, so frame 2 gives -152 and 76.
  AnimateObject(0, 0, 160, -200, 100);
  std::vector<int32_t> xs, opacities;
  for (const Seen& s : gSeen) {
    xs.push_back(s.x);
    opacities.push_back(s.opacity);
    EXPECT_EQ(s.y, 100);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{-200, -176, -152, -128, -104, -80, -56, -32, -8, 16}));
  EXPECT_EQ(opacities, (std::vector<int32_t>{25, 51, 76, 102, 127, 153, 178, 204, 229, 255}));
  // Once the animation ends, the record is back at its set position and full opacity.
  EXPECT_EQ(ObjectField(0, 1), 40);
  EXPECT_EQ(ObjectField(0, 3), 255);
}

TEST_F(ObjectTest, AnimationsEndWhereTheyWouldEvenWithoutFrames) {
  struct Row {
    const char* what;
    int kind, ms;
    bool skipping;
    int frames;
    int32_t endX, endOpacity;
  } rows[] = {
      {"out", 1, 64, false, 4, 70, 0},
      {"out while skipping, a quarter of the frames", 1, 256, true, 4, 70, 0},
      {"out rounding to no frame while skipping", 1, 50, true, 0, 70, 0},
      {"move", 2, 64, false, 4, 70, 255},
      {"in with no frame", 0, 10, false, 0, 30, 255},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetObject(1, "8X8_STAR", 30, 5);
    // Opacity 200 is neither end value, so each row shows that the end opacity is written rather
    // than kept.
    ObjectField(1, 3) = 200;
    gSlot = 1;
    gSeen.clear();
    // Skipping runs a quarter of the frames: 256 ms is 16 frames, shown as 4, and 50 ms is 3
    // frames, which rounds down to none.
    state::gSkipActive = row.skipping ? 1 : 0;
    // The target (70, 5) is where out and move end; kind 0, in, ends at the object's own x 30
    // instead.
    AnimateObject(row.kind, 1, row.ms, 70, 5);
    // Cleared at once so that skipping does not carry into the next row or test.
    state::gSkipActive = 0;
    EXPECT_EQ(static_cast<int>(gSeen.size()), row.frames);
    EXPECT_EQ(ObjectField(1, 1), row.endX);
    EXPECT_EQ(ObjectField(1, 3), row.endOpacity);
    EXPECT_EQ(ObjectField(1, 0), 2);  // an object faded out keeps its slot
  }
  gSlot = 0;
  gSeen.clear();
  // Slot 40 is past the last slot, so nothing runs and no frame is sampled.
  AnimateObject(0, 40, 160, 0, 0);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(ObjectTest, EachLayerDrawsTheObjectsOfItsKeyAtTheirOpacity) {
  SetObject(0, "8X8_A", 1, 2);
  SetObject(1, "8X8_B", 3, 4);
  SetObject(2, "8X8_C", 5, 6);
  ObjectField(0, 0) = 3;  // over the message window
  ObjectField(2, 0) = 1;  // behind the characters
  ObjectField(1, 3) = 77;
  gShakeOffsets[3] = 2;
  // Key 1 draws slot 2 (state 1) at x 5, key 2 draws slot 1 (state 2) at x 3, and key 3 draws slot
  // 0 (state 3) at x 1; only KitDrawGraph calls are counted.
  for (int key = 1; key <= 3; ++key) {
    const std::vector<DrawCall> log = DrawsAt(key);
    std::vector<std::vector<int>> draws;
    for (const DrawCall& c : log) {
      if (c.op == "KitDrawGraph") draws.push_back({c.args[0], c.args[1]});
    }
    const int expectedX = key == 1 ? 5 : (key == 2 ? 3 : 1);
    ASSERT_EQ(draws.size(), 1u) << key;
    EXPECT_EQ(draws[0][0], expectedX);
    if (key == 2) {
      // The value in gShakeOffsets[3] is added to the key-2 draw's y: 4 + 2.
      EXPECT_EQ(draws[0][1], 4 + 2);
      // The layer's first call carries slot 1's opacity, 77, and its last carries 255, so drawing
      // after the layer is back at full opacity.
      EXPECT_EQ(log.front().args, (std::vector<int>{1, 77}));
      EXPECT_EQ(log.back().args, (std::vector<int>{1, 255}));
    }
  }
  // Reset so that later tests draw unshaken.
  gShakeOffsets[3] = 0;
}

TEST_F(ObjectTest, RestoreMakesTheGraphsOfNamedObjectsAgain) {
  gObjectNames[3] = "8X8_A";
  ObjectField(3, 0) = 2;
  gObjectNames[4] = "8X8_B";  // hidden by its state: its picture is there when a script shows it
  ObjectField(5, 0) = 2;      // no name: nothing to load
  // Graphs are reloaded from names alone: slot 4 has state 0 yet gets one, while slot 5 has state
  // 2 but no name and stays at -1.
  RestoreObjects();
  EXPECT_NE(gObjectGraphs[3], -1);
  EXPECT_NE(gObjectGraphs[4], -1);
  EXPECT_EQ(gObjectGraphs[5], -1);
}

// Sets a window 80 high at y 150 and a 552-wide text area at pitch 24, with the anchors, bases and
// text shift all off.
class FaceTest : public ObjectTest {
 protected:
  void SetUp() override {
    ObjectTest::SetUp();
    state::ConfigRecord& c = state::gConfig;
    c.faceAnchorX = c.faceAnchorY = 0;
    c.faceBaseX = c.faceBaseY = 0;
    c.faceShiftsText = 0;
    c.textAreaWidth = 552;
    c.charPitch = 24;
    gVarBankS[G::WindowY] = 150;
    // The window mode's line length, set by hand in the record: one more than the
    // text area's width over the pitch gives.
    gVarBankS[G::CharsPerLine] = 23;
    // Kept apart from the bank's slot so that removing a face can put the mode's 23 back.
    gModeCharsPerLine = 23;
    gTextWindowHeight = 80;
  }
};

TEST_F(FaceTest, AnchorsPlaceThePictureByTheWindow) {
  // The compound entry #MIO_F is followed by its picture with offset (4, -6) and by a part at (30,
  // 40).
  resources::gSpriteSetList.items = {"#MIO_F", "96X64_FACE,4,-6", "8X8_MOUTH,30,40"};
  struct Row {
    const char* name;
    int anchorH, anchorV, baseX, baseY;
    int x, y;
  } rows[] = {
      {"96X64_FACE", 1, 0, 100, 0, 52, 150 + 80 - 64},
      {"96X64_FACE", 0, 0, 10, -5, 10, 150 + 80 - 5 - 64},
      {"96X64_FACE", 2, 1, 120, 6, 24, 150 + 80 + 6},
      {"#MIO_F", 0, 0, 10, -5, 14, 150 + 80 - 5 - 6 - 64},
      {"#MIO_F", 1, 1, 100, 6, 100 + 4 - 48, 150 + 6 - 6 - 32},
      {"#MIO_F", 2, 2, 120, 6, 120 + 4 - 96, 150 + 80 - 6 - 6},
  };
  // Horizontal anchor 0 puts the left edge at baseX, 1 centres the picture on it, and 2 puts the
  // right edge there: 100 - 96 / 2 = 52 and 120 - 96 = 24 for the plain face, with the compound
  // adding its 4. Vertical anchor 0 puts the bottom at window y + height + baseY: 150 + 80 - 64 =
  // 166 in the first row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name + std::string(" anchors ") + std::to_string(row.anchorH) + std::to_string(row.anchorV));
    state::gConfig.faceAnchorX = row.anchorH;
    state::gConfig.faceAnchorY = row.anchorV;
    state::gConfig.faceBaseX = row.baseX;
    state::gConfig.faceBaseY = row.baseY;
    SetFacePicture(row.name, -1);
    EXPECT_EQ(gFaceX, row.x);
    EXPECT_EQ(gFaceY, row.y);
  }
  // A plain face has no vertical rule for anchor 2: it keeps the last face's y.
  state::gConfig.faceAnchorY = 2;
  SetFacePicture("96X64_FACE", -1);
  // 150 + 80 - 6 - 6 = 218 is the y left by the last compound row.
  EXPECT_EQ(gFaceY, 150 + 80 - 6 - 6);
}

TEST_F(FaceTest, ACompoundFaceHasOnePartAndAMissingOneNothing) {
  resources::gSpriteSetList.items = {"#MIO_F", "96X64_FACE", "8X8_MOUTH,30,40", "8X8_MORE", "#MISSING_F",
                                     "MISSING_FACE", "8X8_MOUTH"};
  // "#mio_f" finds the #MIO_F entry, and the face takes that entry's name.
  SetFacePicture("#mio_f", -1);
  EXPECT_EQ(gFaceName, "#MIO_F");
  EXPECT_EQ(gFaceState, 2);
  EXPECT_NE(gFacePartGraph, -1);
  // One part, 8X8_MOUTH at (30, 40), is held for the compound face.
  EXPECT_EQ(gFacePartDx, 30);
  EXPECT_EQ(gFacePartDy, 40);
  // Its picture, MISSING_FACE, fails to load, so the compound face is cleared whole: state 0, no
  // name, no part.
  SetFacePicture("#MISSING_F", -1);
  EXPECT_EQ(gFaceState, 0);
  EXPECT_TRUE(gFaceName.empty());
  EXPECT_EQ(gFacePartGraph, -1);
  SetFacePicture("#NOBODY", -1);
  // An entry absent from the list reports a script error naming it.
  EXPECT_TRUE(errors_.Reported("GRA:#NOBODY \x82\xaa\x82\xc8\x82\xa2"));
}

TEST_F(FaceTest, AFaceThatShiftsTheTextNarrowsTheLines) {
  state::gConfig.faceShiftsText = 1;
  SetFacePicture("96X64_FACE", -1);
  // The indent is the face's width, 96, and a line then holds (552 - 96) / 24 - 1 = 18 characters.
  EXPECT_EQ(gFaceTextIndent, 96);
  EXPECT_EQ(gVarBankS[G::CharsPerLine], (552 - 96) / 24 - 1);
  // Removing the face gives the lines the length the window mode set, without a transition.
  SetFacePicture("", 1);
  EXPECT_EQ(gFaceState, 0);
  EXPECT_EQ(gFaceTextIndent, 0);
  EXPECT_EQ(gVarBankS[G::CharsPerLine], 23);
  EXPECT_EQ(gTransition.type, 0);
  // A face wider than the text leaves one character a line; no pitch leaves the lines alone.
  SetFacePicture("600X10_WIDE", -1);
  // 552 - 600 is negative, and the line length is held at 1 rather than falling below it.
  EXPECT_EQ(gVarBankS[G::CharsPerLine], 1);
  state::gConfig.charPitch = 0;
  gVarBankS[G::CharsPerLine] = 23;
  SetFacePicture("96X64_FACE", -1);
  // With pitch 0 the stored 23 stays, although the indent is still taken from the face's width.
  EXPECT_EQ(gVarBankS[G::CharsPerLine], 23);
  EXPECT_EQ(gFaceTextIndent, 96);
}

TEST_F(FaceTest, APlainFaceThatIsMissingKeepsItsState) {
  // The second argument, 1, starts transition type 1 and leaves the face in state 1; EndTransition
  // finishes it before the next change.
  SetFacePicture("96X64_FACE", 1);
  EXPECT_EQ(gFaceState, 1);
  EXPECT_EQ(gTransition.type, 1);
  EndTransition();
  SetFacePicture("MISSING_FACE", -1);
  EXPECT_EQ(gFaceState, 1);
  EXPECT_EQ(gFaceGraph, -1);
  // The missing plain picture keeps its name with no graph, unlike the compound face, which was
  // cleared.
  EXPECT_EQ(gFaceName, "MISSING_FACE");
}

}  // namespace
}  // namespace koru::presentation
