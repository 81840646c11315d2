// Effect objects: definitions compiled to code, the runtime tick by tick, what
// the compositor's effect step draws, and the wiring through the real
// dispatcher (MANPU, the hold of the script, a click, a stop and its chain).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/effects.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "state/display.h"
#include "support/png_archive.h"
#include "support/script_errors.h"
#include "tests/resources/resource_fixtures.h"
#include "support/scratch_saves.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using namespace presentation;

// "漫符エラー:"
constexpr char kEffectError[] = "\x96\x9f\x95\x84\x83\x47\x83\x89\x81\x5b:";

PngPicture Solid(const std::string& name, int w, int h, uint32_t colour) {
  return PngPicture{name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour)};
}

// 256 x 128 in 64 x 64 cells, cell k (row by row) of grey 20 (k + 1).
PngPicture Sheet() {
  PngPicture p{"SHEET", 256, 128, std::vector<uint32_t>(256 * 128)};
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 256; ++x) {
      const uint32_t g = 20u * static_cast<uint32_t>((y / 64) * 4 + x / 64 + 1);
      p.pixels[static_cast<std::size_t>(y) * 256 + x] = 0xFF000000u | g << 16 | g << 8 | g;
    }
  }
  return p;
}

// The "_object" entry the dispatcher tests start from.
constexpr const char* kDefinitions =
    "#RULE_ETC\n"
    ":SPARK\nTYPE:ABS\nGRA:A,B\nX100,Y100\n[0,P1,P2,]\n"
    ":$SPARK\nTYPE:ABS\nGRA:C\nP1,H\n"
    ":HOLD\nTYPE:DEVOTE,ABS\nGRA:A\nP1,W5,H\n"
    ":WAITCLICK\nTYPE:CLICK,ABS\nGRA:A\nP1,W200,W200,W200,H\n"
    ":NEVER\nTYPE:CLICK,ABS\nGRA:A\n[0,?0+1,]\n"
    ":EMPTYHOLD\nTYPE:DEVOTE\nP1\n"
    ":ONCE\nTYPE:ABS\nGRA:A\nCHAIN:AFTER\nP1,E\n"
    ":AFTER\nTYPE:ABS\nGRA:B\n[0,P1,]\n"
    ":STAY\nTYPE:ABS\nGRA:A\nP1,H\n"
    ":AGAIN\nTYPE:ABS\nGRA:A\nP1,E\n"
    ":MORE\nTYPE:CONT\nX+10,P1,H\n";

class EffectTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    UseGameSizedKit();
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    ForgetEffects();
    core::InterpOps().effectObjectWaits = EffectObjectWaits;
    WritePngArchive({Solid("A", 16, 16, 0xFFFF0000u), Solid("B", 16, 16, 0xFF00FF00u), Solid("C", 8, 8, 0xFF0000FFu),
                     Solid("FRONT", 40, 20, 0xFFFFFFFFu), Solid("BACKSIDE", 40, 20, 0xFF808080u), Sheet()});
    // The archive indexes are read with the scripts.
    Definitions("*END\n");
  }

  // The effect tables as a fresh start finds them; handles of an earlier kit are
  // forgotten, not deleted.
  static void ForgetEffects() {
    gEffectFrameSoftImages = gEffectFrameGraphs = platform::NoHandleRows<kEffectSlots, kEffectFrameCount>();
    ResetAllEffectSlots();
    gShake = Shake{};
  }

  static platform::StringList Lines(const std::string& text) {
    platform::StringList lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      lines.Add(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }

  // The section `body` compiled into `slot` as the definition "T".
  static void Compile(const std::string& body, int slot = 0) {
    gEffectSlotNames[slot] = "T";
    CompileEffect(Lines(":T\n" + body), "T", slot, 0);
  }

  static std::vector<int> Code(int slot = 0) {
    return std::vector<int>(gEffectCode[slot], gEffectCode[slot] + gEffectCodeLengths[slot]);
  }

  // The frame shown after each of `ticks` ticks (0 once the slot is free).
  static std::vector<int> Frames(int ticks, int slot = 0) {
    std::vector<int> frames;
    for (int t = 0; t < ticks; ++t) {
      StepEffects();
      frames.push_back(gEffectSlotStates[slot] == kEffectFree ? 0 : gEffectFrames[slot]);
    }
    return frames;
  }

  // One frame as the program runs it: the queued input, the frame, the present.
  void Step() {
    platform::KitPumpMessages();
    Frame();
    platform::KitPresentScreen();
    ++state::gFrameCounter;
  }

  void Definitions(const std::string& script) { Scripts({{"_start", script}, {"_object", kDefinitions}}); }

  static int Graph(int slot, int frame) { return gEffectFrameGraphs[slot][frame - 1]; }

  std::vector<platform::DrawCall> DrawLayer(int layer) {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawEffectLayer(layer);
    platform::KitRecordDraws(nullptr);
    std::vector<platform::DrawCall> draws;
    for (const platform::DrawCall& call : log) {
      if (call.op != "KitSetBlendMode") draws.push_back(call);
    }
    return draws;
  }

};

// --- Compiling -----------------------------------------------------------------

struct CodeCase {
  const char* name;
  const char* line;
  std::vector<int> code;  // with the end byte the compile appends
  bool reported;
};

class EffectCode : public EffectTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(EffectCode, CompilesToTheBytes) {
  const CodeCase& c = GetParam();
  Compile(c.line);
  EXPECT_EQ(Code(), c.code);
  EXPECT_EQ(errors_.Reported(std::string(kEffectError) + c.line), c.reported);
  EXPECT_EQ(errors_.reports.size(), c.reported ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectCode,
    ::testing::Values(
        CodeCase{"FramesAndWaits", "P1,W10,P2,W10,E", {1, 1, 16, 10, 1, 2, 16, 10, 0, 0}, false},
        CodeCase{"RelativeWord", "X+5", {5, 5, 0, 0}, false},
        CodeCase{"NegativeWord", "X-300", {5, 0xD4, 0xFE, 0}, false},
        CodeCase{"TableSource", "X>3", {6, 3, 0}, false},
        CodeCase{"RegisterSource", "F?2", {12, 12, 0}, false},
        CodeCase{"HexadecimalAfterEquals", "Y=$10", {7, 0x10, 0, 0}, false},
        CodeCase{"Defaults", "M,T,W,P", {22, 0xE8, 0x03, 17, 2, 16, 0, 1, 0, 0}, false},
        CodeCase{"AByteKeepsItsLowByte", "P300", {1, 44, 0}, false},
        CodeCase{"Turns", "RX+3,RY>1,R?0", {38, 3, 36, 1, 15, 10, 0}, false},
        CodeCase{"Registers", "?3=-2,?4>1,?5+1", {30, 3, 0xFE, 0xFF, 32, 4, 1, 31, 5, 1, 0, 0}, false},
        CodeCase{"Clone", "#2:1,,-5,>3,?4", {33, 2, 1, 0, 0x00, 0x7D, 0xFB, 0xFF, 0x1B, 0x79, 0x26, 0x79, 0x00, 0x7D, 0},
                 false},
        CodeCase{"Loops", "[3,P1,],{2,P2,}", {18, 3, 0, 1, 1, 19, 3, 0, 20, 2, 0, 1, 2, 21, 11, 0, 0}, false},
        CodeCase{"ANumberAloneIsAFrame", "5", {1, 5, 0}, false},
        CodeCase{"OneByteCommands", "H,~,U1,Q1,S2,D-1", {25, 26, 27, 1, 28, 1, 29, 2, 40, 0xFF, 0xFF, 0}, false},
        CodeCase{"SingleFormsTakeTheNumber", "W+5,T>3", {16, 5, 17, 3, 0}, false},
        CodeCase{"UnknownLetter", "Z", {0, 0}, true}, CodeCase{"OperandNotANumber", "PAB", {1, 0, 0}, true},
        CodeCase{"NumberThatDoesNotConvert", "X=1Q", {4, 0, 0, 0}, true},
        CodeCase{"NumberBeyond32Bits", "X99999999999", {4, 0, 0, 0}, true},
        CodeCase{"SourceDigitMissing", "X>Q", {4, 0, 0, 0}, true},
        CodeCase{"RegisterDigitMissing", "?A5", {30, 0, 5, 0, 0}, true},
        CodeCase{"CloneDigitMissing", "#X:1",
                 {33, 0, 1, 0, 0x00, 0x7D, 0x00, 0x7D, 0x00, 0x7D, 0x00, 0x7D, 0x00, 0x7D, 0}, true},
        CodeCase{"LoopEndWithoutStart", "]", {19, 0, 0, 0}, true}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, ALoopEndDoesNotJumpIntoAnEarlierProgram) {
  Compile("P1,P1,P1,[2,P2,]");
  ASSERT_EQ(gEffectLoopStarts[0], 9);
  Compile("P3,]");
  EXPECT_EQ(Code(), (std::vector<int>{1, 3, 19, 0, 0, 0}));
  EXPECT_TRUE(errors_.Reported(std::string(kEffectError) + "P3,]"));
}

TEST_F(EffectTest, TheCodeStopsAtItsLimitWithRoomForTheEndByte) {
  gEffectCode[1][0] = 0xAB;  // the next slot's code follows this one's in memory
  std::string line;
  for (int i = 0; i < 332; ++i) line += "X5,";
  // 996 bytes of X, then P1 to 998: an X no longer fits, nor anything after it.
  Compile(line + "P1,X7,P2");
  ASSERT_EQ(gEffectCodeLengths[0], 999);
  EXPECT_EQ(gEffectCode[0][996], 1);
  EXPECT_EQ(gEffectCode[0][997], 1);
  EXPECT_EQ(gEffectCode[0][998], 0);
  EXPECT_EQ(gEffectCode[1][0], 0xAB);

  Compile(line + "X1,P2");
  EXPECT_EQ(gEffectCodeLengths[0], kEffectCodeSize);
  EXPECT_EQ(gEffectCode[0][kEffectCodeSize - 1], 0);
  EXPECT_EQ(gEffectCode[1][0], 0xAB);
}

TEST_F(EffectTest, TableLines) {
  Compile("TABLE2R:1,2,3,4\nTABLE3S:5,6,7\nTABLER:1,2,3\nTABLE4:9");
  auto table = [](int n) {
    return std::vector<int>(gEffectTables[0][n], gEffectTables[0][n] + gEffectTableLengths[0][n]);
  };
  EXPECT_EQ(table(2), (std::vector<int>{1, 2, 3, 4, 3, 2}));
  EXPECT_EQ(gEffectTableLoopBacks[0][2], 0);
  EXPECT_EQ(table(3), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(gEffectTableLoopBacks[0][3], 2);
  EXPECT_EQ(table(0), (std::vector<int>{1, 2, 3, 2}));
  EXPECT_EQ(table(4), (std::vector<int>{9}));
  EXPECT_TRUE(errors_.reports.empty());

  // A letter in place of the digit is reported and fills table 0; 200 values at most.
  std::string values;
  for (int i = 0; i < 250; ++i) values += "," + std::to_string(i);
  Compile("TABLEX:7\nTABLE5R" + values);
  EXPECT_TRUE(errors_.Reported(std::string(kEffectError) + "TABLEX:7"));
  EXPECT_EQ(table(0), (std::vector<int>{7}));
  EXPECT_EQ(gEffectTableLengths[0][5], kEffectTableSize);
  EXPECT_EQ(gEffectTables[0][5][199], 199);
}

TEST_F(EffectTest, PictureLinesNameCountAndCutTheirPictures) {
  Compile("TYPE:OFF_MEM\nGRA_C:ASE,12");
  EXPECT_EQ(gEffectFrameCounts[0], 12);
  EXPECT_EQ(gEffectFrameNames[0][0], "ASE01");
  EXPECT_EQ(gEffectFrameNames[0][11], "ASE12");
  EXPECT_EQ(gEffectFrameSoftImages[0][0], -1);  // loaded when shown
  Compile("TYPE:OFF_MEM\nGRA_C:ASE,5");
  EXPECT_EQ(gEffectFrameNames[0][0], "ASE1");
  EXPECT_EQ(gEffectFrameNames[0][4], "ASE5");
  Compile("TYPE:OFF_MEM\nGRA_C:ASE,100");
  EXPECT_EQ(gEffectFrameNames[0][99], "ASE100");
  EXPECT_EQ(gEffectFrameNames[0][0], "ASE001");

  // A sheet of 256 x 128 in 4 x 2 gives eight 64 x 64 pictures, picture 5 from (0, 64).
  Compile("TYPE:ABS\nGRA_S:SHEET,4,2");
  ASSERT_EQ(gEffectFrameCounts[0], 8);
  EXPECT_EQ(gEffectSlotStates[0], kEffectRunning);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(gEffectFrameWidths[0][k], 64);
    EXPECT_EQ(gEffectFrameHeights[0][k], 64);
    EXPECT_GE(gEffectFrameGraphs[0][k], 0);
    const uint8_t* px = platform::KitGetSoftImagePixels(gEffectFrameSoftImages[0][k]);
    EXPECT_EQ(px[0], 20 * (k + 1)) << k;  // cell k's grey: (0, 64) is cell 4
  }
  // Counts of 0 or below load nothing and change nothing; a grid beyond 255
  // pictures stops at 255.
  Compile("GRA_S:SHEET,0,2\nGRA_S:SHEET,-4,-2\nGRA_S:MISSING,2,2");
  EXPECT_EQ(gEffectFrameCounts[0], 8);
  Compile("TYPE:ABS\nGRA_S:SHEET,256,128");
  EXPECT_EQ(gEffectFrameCounts[0], kEffectFrameCount);
  EXPECT_EQ(gEffectFrameWidths[0][254], 1);
}

// A picture named many times is loaded once: its pictures share one soft image
// and one graph (a rebuild keeps it so), which go with the last of them.
TEST_F(EffectTest, APictureNamedManyTimesIsLoadedOnce) {
  const std::size_t softs = platform::LiveSoftImageCount(), graphs = platform::LiveGraphCount();
  std::string names = "A";
  for (int k = 1; k < kEffectFrameCount; ++k) names += ",A";
  Compile("TYPE:ABS\nGRA:" + names + "\nP1,H");
  ASSERT_EQ(gEffectFrameCounts[0], kEffectFrameCount);
  EXPECT_EQ(platform::LiveSoftImageCount(), softs + 1);
  EXPECT_EQ(platform::LiveGraphCount(), graphs + 1);
  BuildEffectGraphs(0);
  EXPECT_EQ(platform::LiveGraphCount(), graphs + 1);
  for (int k = 0; k < kEffectFrameCount; ++k) {
    EXPECT_EQ(gEffectFrameSoftImages[0][k], gEffectFrameSoftImages[0][0]) << k;
    EXPECT_EQ(gEffectFrameGraphs[0][k], gEffectFrameGraphs[0][0]) << k;
    EXPECT_EQ(gEffectFrameWidths[0][k], 16) << k;
  }
  ASSERT_NE(platform::GetGraph(gEffectFrameGraphs[0][0]), nullptr);

  // A later line that takes some of the pictures keeps the one the rest share.
  Compile("GRA:B,C");
  EXPECT_EQ(platform::LiveSoftImageCount(), softs + 3);
  ASSERT_NE(platform::GetGraph(gEffectFrameGraphs[0][2]), nullptr);
  EXPECT_EQ(platform::GetGraph(gEffectFrameGraphs[0][2])->width, 16);
  EXPECT_EQ(gEffectFrameWidths[0][1], 8);
  ResetAllEffectSlots();
  EXPECT_EQ(platform::LiveSoftImageCount(), softs);
  EXPECT_EQ(platform::LiveGraphCount(), graphs);
}

// What one definition's pictures may hold, with their graphs, has the one
// budget: a 600-byte picture file claiming 8192 x 4096 pixels (128 MiB, the
// largest picture the loader takes: twice with its graph, the whole budget)
// does not fit beside another and is left out and reported; the pictures
// beside it load.
TEST_F(EffectTest, APictureBeyondTheBudgetIsLeftOutAndReported) {
  WritePngArchive({Solid("A", 16, 16, 0xFFFF0000u), Solid("B", 16, 16, 0xFF00FF00u)},
                  {{"HUGE.png", JpegClaiming(8192, 4096, false)}});
  Definitions("*END\n");
  ScriptErrorCapture errors;
  const std::size_t softs = platform::LiveSoftImageCount();
  Compile("TYPE:ABS\nGRA:A,HUGE,B,HUGE\nP1,H");
  ASSERT_EQ(gEffectFrameCounts[0], 4);
  EXPECT_GE(gEffectFrameSoftImages[0][0], 0);
  EXPECT_EQ(gEffectFrameSoftImages[0][1], -1);
  EXPECT_GE(gEffectFrameSoftImages[0][2], 0);
  EXPECT_EQ(gEffectFrameSoftImages[0][3], -1);
  EXPECT_EQ(platform::LiveSoftImageCount(), softs + 2);
  EXPECT_TRUE(errors.Reported("Effect pictures beyond 256 MiB, left out: HUGE"));
}

TEST_F(EffectTest, TypeKeywordsPlaceAndHoldTheEffect) {
  const auto lefts = gSpriteLefts, tops = gSpriteTops, halves = gSpriteHalfWidths, counts = gSpritePartCounts;
  const auto indices = gSpriteCacheIndices;
  const auto widths = gSpriteCacheWidths;
  const auto partX = gPartCacheOffsetsX, partY = gPartCacheOffsetsY, partW = gPartCacheWidths, partH = gPartCacheHeights;
  struct Restore {
    std::function<void()> f;
    ~Restore() { f(); }
  } restore{[&] {
    gSpriteLefts = lefts;
    gSpriteTops = tops;
    gSpriteHalfWidths = halves;
    gSpritePartCounts = counts;
    gSpriteCacheIndices = indices;
    gSpriteCacheWidths = widths;
    gPartCacheOffsetsX = partX;
    gPartCacheOffsetsY = partY;
    gPartCacheWidths = partW;
    gPartCacheHeights = partH;
  }};
  // Position 2 shows a base picture 100 wide at (300, 50) with a first part 20 x 10
  // at (30, 40) from its corner.
  gSpriteLefts[2] = 300;
  gSpriteTops[2] = 50;
  gSpriteHalfWidths[2] = 50;
  gSpritePartCounts[2] = 2;
  gSpriteCacheIndices[2][0] = 0;
  gSpriteCacheIndices[2][1] = 3;
  gSpriteCacheWidths[0] = 100;
  gPartCacheOffsetsX[3] = 30;
  gPartCacheOffsetsY[3] = 40;
  gPartCacheWidths[3] = 20;
  gPartCacheHeights[3] = 10;
  Compile("TYPE:TOP\nGRA:A", 2);
  EXPECT_EQ(gEffectBaseXs[2], 350);
  EXPECT_EQ(gEffectBaseYs[2], 50);
  Compile("TYPE:FACE,BACK\nGRA:A", 2);
  EXPECT_EQ(gEffectBaseXs[2], 340);
  EXPECT_EQ(gEffectBaseYs[2], 95);
  EXPECT_EQ(gEffectLayers[2], 0);
  gSpritePartCounts[2] = 1;  // no part: as TOP
  Compile("TYPE:FACE\nGRA:A", 2);
  EXPECT_EQ(gEffectBaseXs[2], 350);
  EXPECT_EQ(gEffectLayers[2], 1);  // the reset before the pictures
  Compile("TYPE:ABS,ABS2\nGRA:A", 2);
  EXPECT_EQ(gEffectBaseXs[2], 0);
  EXPECT_EQ(gEffectAbsolute2[2], 1);

  state::gYieldRequest = 0;
  Compile("TYPE:DEVOTE,ABS\nGRA:A\nP1,H");
  EXPECT_EQ(gEffectWaitMode, kEffectWaitDevote);
  EXPECT_EQ(state::gYieldRequest, 1);
  Compile("TYPE:CLICK\nGRA:A");
  EXPECT_EQ(gEffectWaitMode, kEffectWaitClick);
  EXPECT_EQ(gEffectBaseNames[0], "T");

  // CONT keeps the pictures and values and runs on; the base name stays.
  gEffectBaseNames[0] = "EARLIER";
  gEffectXs[0] = 40;
  const int graph = Graph(0, 1);
  Compile("TYPE:CONT\nX+1");
  EXPECT_EQ(gEffectXs[0], 40);
  EXPECT_EQ(Graph(0, 1), graph);
  EXPECT_EQ(gEffectSlotStates[0], kEffectRunning);
  EXPECT_EQ(gEffectBaseNames[0], "EARLIER");
}

TEST_F(EffectTest, AHoldWithNothingToRunReleasesTheScript) {
  Compile("TYPE:DEVOTE\nP1");
  EXPECT_EQ(gEffectSlotStates[0], kEffectFree);
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
}

// --- Running -------------------------------------------------------------------

struct TickCase {
  const char* name;
  const char* body;
  std::vector<int> frames;  // after each tick; 0 once the slot is free
};

class EffectTicks : public EffectTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(EffectTicks, ShowTheFrames) {
  const TickCase& c = GetParam();
  Compile(std::string("TYPE:ABS\nGRA:A,B,C\n") + c.body);
  EXPECT_EQ(Frames(static_cast<int>(c.frames.size())), c.frames);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectTicks,
    ::testing::Values(
        TickCase{"TwoTicksAFrame", "P1,P2,P3,E", {1, 1, 2, 2, 3, 3, 0}},
        TickCase{"WaitZeroIsTheTicksPerFrame", "P1,W0,P2", {1, 1, 1, 1, 2, 2, 0}},
        TickCase{"WaitCountsTicks", "P1,W3,P2", {1, 1, 1, 1, 1, 2}},
        TickCase{"TicksPerFrame", "T1,P1,P2,T3,P3", {1, 2, 3, 3, 3, 0}},
        TickCase{"ThreePasses", "[3,P1,P2,],P3", {1, 1, 2, 2, 1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 0}},
        TickCase{"ForeverEndsTheTickAtEachPass", "[0,P1,P2,]", {1, 1, 2, 2, 2, 1, 1, 2, 2, 2, 1, 1}},
        TickCase{"InnerInOuter", "[2,{2,P1,},P2,]", {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 0}},
        TickCase{"TableLoops", "TABLE0:1,2,3\n[-1,P>0,]", {1, 1, 2, 2, 3, 3, 1, 1}},
        TickCase{"TableStays", "TABLE0S:1,2,3\n[-1,P>0,]", {1, 1, 2, 2, 3, 3, 3, 3, 3}},
        TickCase{"TableThereAndBack", "TABLE1R:1,2,3\n[-1,P>1,]", {1, 1, 2, 2, 3, 3, 2, 2, 1, 1, 2, 2}},
        TickCase{"EmptyTableAnswersZero", "P3,P>6,P2", {3, 3, 0, 0, 2}},
        TickCase{"Registers", "?1=7,?1+2,P?1,?2>0,P?2", {9, 9, 0, 0}},
        TickCase{"RelativeFrames", "P3,P-1,P+2", {3, 3, 2, 2, 4, 4}},
        TickCase{"HaltKeepsThePicture", "P2,H,P3", {2, 2, 2, 2, 2}}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return std::string(info.param.name); });

struct ValueCase {
  const char* name;
  const char* body;
  int ticks;
  std::function<int32_t()> value;
  int32_t expected;
};

class EffectValues : public EffectTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(EffectValues, AfterTheTicks) {
  const ValueCase& c = GetParam();
  Compile(std::string("TYPE:ABS\nGRA:A,B,C\n") + c.body);
  for (int t = 0; t < c.ticks; ++t) StepEffects();
  EXPECT_EQ(c.value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectValues,
    ::testing::Values(
        ValueCase{"FramesStayAtZeroOrAbove", "P1,P-5", 3, [] { return gEffectFrames[0]; }, 0},
        ValueCase{"AFrameFromASourceStaysWithinThePictures", "?0=999,P?0", 1, [] { return gEffectFrames[0]; }, 255},
        ValueCase{"OpacityClampsAtZero", "F5,F-10,P1", 1, [] { return gEffectAlphas[0]; }, 0},
        ValueCase{"OpacityClampsAt255", "F250,F+10,P1", 1, [] { return gEffectAlphas[0]; }, 255},
        ValueCase{"OpacityFromASourceClamps", "?0=900,F?0,P1", 1, [] { return gEffectAlphas[0]; }, 255},
        ValueCase{"AngleWraps", "R250,R+10,P1", 1, [] { return gEffectRegR[0]; }, 4},
        ValueCase{"TurnAboutTheVerticalAxisWraps", "RY250,RY+10,P1", 1, [] { return gEffectRegRY[0]; }, 4},
        ValueCase{"TurnAboutTheHorizontalAxisWraps", "RX5,RX-10,P1", 1, [] { return gEffectRegRX[0]; }, 251},
        ValueCase{"ZoomAdds", "M+500,P1", 1, [] { return gEffectZooms[0]; }, 1500},
        ValueCase{"Distance", "D500,P1", 1, [] { return gEffectRegD[0]; }, 500},
        ValueCase{"Layer", "U0,P1", 1, [] { return gEffectLayers[0]; }, 0},
        ValueCase{"TenCommandsATick", "[-1,X+1,]", 1, [] { return gEffectXs[0]; }, 5},
        ValueCase{"TenCommandsEveryTick", "[-1,X+1,]", 3, [] { return gEffectXs[0]; }, 15},
        ValueCase{"PositionFromATable", "TABLE4:-7,8\nX>4,Y>4,P1", 1, [] { return gEffectYs[0]; }, 8},
        ValueCase{"ShakeOn", "Q1,P1", 1, [] { return gShake.mode * 100 + gShake.amplitude; }, 405},
        ValueCase{"ShakeOff", "Q1,Q0,P1", 1, [] { return gShake.mode; }, 0}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

struct CloneCase {
  const char* name;
  const char* body;
  int clone;
  std::array<int32_t, 6> fields;  // frame, x, y, opacity, zoom, angle
};
void PrintTo(const CloneCase& c, std::ostream* os) { *os << c.name; }

class EffectClones : public EffectTest, public ::testing::WithParamInterface<CloneCase> {};

TEST_P(EffectClones, TakeTheirSixFields) {
  const CloneCase& c = GetParam();
  Compile(std::string("TYPE:ABS\nGRA:A,B,C\n") + c.body);
  StepEffects();
  const int k = c.clone;
  const std::array<int32_t, 6> fields = {gEffectCloneFrames[0][k], gEffectCloneXs[0][k],     gEffectCloneYs[0][k],
                                         gEffectCloneAlphas[0][k], gEffectCloneZooms[0][k], gEffectCloneAngles[0][k]};
  EXPECT_EQ(fields, c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectClones,
    ::testing::Values(
        CloneCase{"EveryFieldAsGiven", "#3:2,10,-20,128,2000,64\nP1", 3, {2, 10, -20, 128, 2000, 64}},
        CloneCase{"EmptyFieldsKeepTheirValues", "#0:1,5,6,7,8,9\n#0:,,,,1500,\nP1", 0, {1, 5, 6, 7, 1500, 9}},
        CloneCase{"AResetCloneBeforeItIsSet", "#1:3\nP1", 2, {0, 0, 0, 255, 1000, 0}},
        CloneCase{"FromATableAndARegister", "TABLE1:44\n?6=9\n#0:1,5,6\n#0:,>1,?6\nP1", 0, {1, 44, 9, 255, 1000, 0}},
        CloneCase{"BeyondTheValuesIsZero", "#4:30001,-30001,31020,31009\nP1", 4, {0, 0, 0, 0, 1000, 0}}),
    [](const ::testing::TestParamInfo<CloneCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, AFrameThatOverranRunsTheLaggedTicksToo) {
  Compile("TYPE:ABS\nGRA:A,B,C\nT1,P1,P2,P3");
  state::gLagFrames = 2;
  StepEffects();
  EXPECT_EQ(gEffectFrames[0], 3);
  state::gLagFrames = 0;
}

TEST_F(EffectTest, HostileCodeReadsAsTheEnd) {
  Compile("TYPE:ABS\nGRA:A\nP1,[0,X+1,]");
  // Sources name tables 0-9 and registers 10-19 only; other bytes read 0.
  gEffectRegisters[0][9] = 77;
  const uint8_t code[] = {kEffectX + 2, 19, kEffectY + 2, 20, kEffectRegister + 2, 12, 255, kEffectClone, 10};
  std::memcpy(gEffectCode[0], code, sizeof code);
  gEffectCodeLengths[0] = sizeof code;
  gEffectPcs[0] = 0;
  EXPECT_EQ(RunEffectCommand(0), 0);
  EXPECT_EQ(gEffectXs[0], 77);
  EXPECT_EQ(RunEffectCommand(0), 0);
  EXPECT_EQ(gEffectYs[0], 0);
  EXPECT_EQ(RunEffectCommand(0), 0);  // register 12 of ten: nothing
  EXPECT_EQ(RunEffectCommand(0), 0);  // clone 10 of ten: nothing, its operands skipped
  EXPECT_EQ(gEffectPcs[0], 7 + 14);
  // Past the code (here, and after a jump far away) the slot ends.
  EXPECT_EQ(RunEffectCommand(0), 3);
  EXPECT_EQ(gEffectSlotStates[0], kEffectFree);

  Compile("TYPE:ABS\nGRA:A\nP1");
  gEffectPcs[0] = -32768;
  EXPECT_EQ(RunEffectCommand(0), 3);
  EXPECT_EQ(gEffectSlotStates[0], kEffectFree);
}

TEST_F(EffectTest, SoundsByNumberWithinTheList) {
  Compile("TYPE:ABS\nSE:NO_SUCH_CHIME,,NEVER_PLAYED\nGRA:A\nS1,S2,S3,S11,S0,P1");
  StepEffects();
  int reports = 0;
  for (const auto& [kind, text] : errors_.reports) reports += text.find("NO_SUCH_CHIME") != std::string::npos;
  EXPECT_EQ(reports, 1);
  for (const auto& [kind, text] : errors_.reports) EXPECT_EQ(text.find("NEVER_PLAYED"), std::string::npos);
}

// --- Drawing -------------------------------------------------------------------

TEST_F(EffectTest, PlainZoomedAndTurnedPicturesAndClones) {
  state::gDrawOriginX = 10;
  state::gDrawOriginY = 20;
  Compile("TYPE:ABS\nGRA:A,C\nX100,Y50,P2");
  StepEffects();
  auto draws = DrawLayer(1);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].op, "KitDrawGraph");
  EXPECT_EQ(draws[0].args, (std::vector<int>{106, 66, Graph(0, 2), 1}));
  EXPECT_TRUE(DrawLayer(0).empty());

  // A clone with zoom 2000 and angle 64: twice as large, a quarter turn, about
  // its centre; a plain clone by its centre; the picture zoomed and faded.
  Compile("TYPE:ABS\nGRA:A,C\n#0:1,30,40,200,2000,64\n#1:2,5,6\nX100,Y50,M1500,F128,P1");
  StepEffects();
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  DrawEffectLayer(1);
  platform::KitRecordDraws(nullptr);
  const int a = Graph(0, 1), c = Graph(0, 2);
  std::vector<std::pair<std::string, std::vector<int>>> calls;
  for (const auto& call : log) calls.emplace_back(call.op, call.args);
  const std::vector<std::pair<std::string, std::vector<int>>> expected = {
      {"KitSetBlendMode", {1, 200}},
      {"KitDrawGraphRotated", {40, 60, 8, 8, 2000000, 1570796, a, 1, 0}},
      {"KitSetBlendMode", {1, 255}},
      {"KitDrawGraph", {11, 22, c, 1}},
      {"KitSetBlendMode", {1, 128}},
      {"KitDrawGraphRotated", {110, 70, 8, 8, 1500000, 0, a, 1, 0}},
      {"KitSetBlendMode", {1, 255}}};
  EXPECT_EQ(calls, expected);

  // With ABS2 clones are placed by their top-left corner on the screen.
  Compile("TYPE:ABS2\nGRA:A\n#0:1,30,40,255,2000,64\nH");
  gEffectBaseXs[0] = 300;
  StepEffects();
  draws = DrawLayer(1);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].op, "KitDrawGraph");
  EXPECT_EQ(draws[0].args, (std::vector<int>{40, 60, Graph(0, 1), 1}));
}

struct TurnCase {
  const char* name;
  const char* pictures;
  const char* turns;
  const char* graph;  // the picture drawn
  std::vector<int> corners;
};

class EffectTurns : public EffectTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(EffectTurns, DrawFourCorners) {
  const TurnCase& t = GetParam();
  Compile(std::string("TYPE:ABS\nGRA:") + t.pictures + "\nX100,Y50," + t.turns + ",P1");
  StepEffects();
  const auto draws = DrawLayer(1);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].op, "KitDrawGraphQuad");
  std::vector<int> expected = t.corners;
  expected.push_back(Graph(0, std::string(t.graph) == "FRONT" ? 1 : 2));
  expected.push_back(1);
  EXPECT_EQ(draws[0].args, expected);
}

// FRONT is 40 x 20 about (100, 50): corners (80, 40), (120, 40), (120, 60), (80, 60).
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectTurns,
    ::testing::Values(
        // Half a turn about the vertical axis shows the back, mirrored into reading direction.
        TurnCase{"BackOfAHalfTurn", "FRONT,BACKSIDE", "RY128", "BACKSIDE", {80, 40, 120, 40, 120, 60, 80, 60}},
        // Without a back the front is drawn mirrored.
        TurnCase{"MirroredWithoutABack", "FRONT", "RY128", "FRONT", {120, 40, 80, 40, 80, 60, 120, 60}},
        TurnCase{"UpsideDownShowsTheBack", "FRONT,BACKSIDE", "RX128", "BACKSIDE", {80, 40, 120, 40, 120, 60, 80, 60}},
        TurnCase{"BothWaysTurnsTheFrontBack", "FRONT,BACKSIDE", "RX128,RY128", "FRONT", {80, 40, 120, 40, 120, 60, 80, 60}},
        // A distance of 0 or less reads as 1000.
        TurnCase{"DistanceZero", "FRONT,BACKSIDE", "D0,RY128", "BACKSIDE", {80, 40, 120, 40, 120, 60, 80, 60}},
        TurnCase{"DistanceNegative", "FRONT,BACKSIDE", "D-5,RY128", "BACKSIDE", {80, 40, 120, 40, 120, 60, 80, 60}},
        // An eighth of a turn seen from 100 away: the near (left) edge grows.
        TurnCase{"Perspective", "FRONT", "D100,RY32", "FRONT", {83, 38, 112, 41, 112, 58, 83, 61}}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(EffectTest, PicturesOnDemandAreLoadedWhenShownAndReleasedAfter) {
  Compile("TYPE:OFF_MEM,ABS\nGRA:A,B\nP1,P2");
  EXPECT_EQ(gEffectFrameSoftImages[0][0], -1);
  StepEffects();
  DrawEffectLayer(1);
  EXPECT_GE(gEffectFrameGraphs[0][0], 0);
  EXPECT_EQ(gEffectFrameSoftImages[0][1], -1);
  StepEffects();
  StepEffects();
  ASSERT_EQ(gEffectFrames[0], 2);
  const std::size_t live = platform::LiveSoftImageCount();
  DrawEffectLayer(1);
  EXPECT_EQ(gEffectFrameSoftImages[0][0], -1);
  EXPECT_EQ(gEffectFrameGraphs[0][0], -1);
  EXPECT_GE(gEffectFrameGraphs[0][1], 0);
  EXPECT_EQ(platform::LiveSoftImageCount(), live);
}

// A turn in depth that shows the back keeps both sides loaded while it turns:
// neither is read again frame after frame; when the turn ends the back goes.
TEST_F(EffectTest, PicturesOnDemandKeepBothSidesWhileATurnShowsThem) {
  Compile("TYPE:OFF_MEM,ABS\nGRA:FRONT,BACKSIDE\nX100,Y50,RY128,P1,H");
  StepEffects();
  DrawEffectLayer(1);
  const int front = gEffectFrameSoftImages[0][0], back = gEffectFrameSoftImages[0][1];
  ASSERT_GE(front, 0);
  ASSERT_GE(back, 0);
  const std::size_t live = platform::LiveSoftImageCount();
  for (int frame = 0; frame < 3; ++frame) {
    const auto draws = DrawLayer(1);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[8], Graph(0, 2));  // the back shows
    EXPECT_EQ(gEffectFrameSoftImages[0][0], front);
    EXPECT_EQ(gEffectFrameSoftImages[0][1], back);
  }
  EXPECT_EQ(platform::LiveSoftImageCount(), live);
  gEffectRegRY[0] = 0;
  DrawEffectLayer(1);
  EXPECT_EQ(gEffectFrameSoftImages[0][0], front);
  EXPECT_EQ(gEffectFrameSoftImages[0][1], -1);
}

TEST_F(EffectTest, GraphsAreBuiltAgainFromTheSoftImages) {
  Compile("TYPE:ABS\nGRA:A,B", 3);
  platform::KitDeleteAllGraphs();
  BuildEffectGraphs(-1);
  ASSERT_NE(platform::GetGraph(Graph(3, 1)), nullptr);
  ASSERT_NE(platform::GetGraph(Graph(3, 2)), nullptr);
  EXPECT_EQ(platform::GetGraph(Graph(3, 2))->width, 16);
}

// --- Through the dispatcher ----------------------------------------------------

TEST_F(EffectTest, ManpuStartsAnEffectThatRunsWithTheFrames) {
  Definitions("*MANPU spark,1\n*MANPU SPARK,7\n!V1=1\n*CLICK\n");
  Start();
  Frame();
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(platform::SjisToUpper(gEffectSlotNames[1]), "SPARK");
  EXPECT_EQ(gEffectSlotStates[1], kEffectRunning);
  std::vector<int> frames;
  for (int f = 0; f < 6; ++f) {
    frames.push_back(gEffectFrames[1]);
    Frame();
  }
  // The first tick ran in the frame of the command; a forever loop's end ends its tick.
  EXPECT_EQ(frames, (std::vector<int>{1, 1, 2, 2, 2, 1}));
  for (int slot : {0, 2, 3, 4}) EXPECT_EQ(gEffectSlotStates[slot], kEffectFree) << slot;
}

// A standing character's name may carry an effect after an at sign: SPR starts it on the
// character's position, and a name without one takes it away.
TEST_F(EffectTest, SpriteNamesAttachTheirEffectsToTheirPositions) {
  struct Case {
    const char* script;
    std::vector<std::string> effects;  // of each position shown
  };
  const Case cases[] = {
      {"*SPR A@STAY,0\n", {"STAY"}},
      {"*SPR A,A@SPARK,0\n", {"", "SPARK"}},
      {"*SPR A@STAY,A@SPARK,0\n*SPR A,-,0\n", {"", "SPARK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ResetAllEffectSlots();
    Definitions(std::string(c.script) + "*CLICK\n");
    Start();
    state::gScriptWait = state::kWaitNone;
    Frame();
    ASSERT_EQ(state::gScriptWait, state::kWaitClick);
    for (int q = 0; q < gSpriteCount; ++q) {
      EXPECT_EQ(gEffectNames[q], c.effects[static_cast<std::size_t>(q)]) << q;
      EXPECT_EQ(gEffectSlotStates[q] != kEffectFree, !c.effects[static_cast<std::size_t>(q)].empty()) << q;
      EXPECT_EQ(gSpritePartCounts[q], 1) << q;  // the picture without its suffix
    }
    EXPECT_EQ(gSpriteCount, static_cast<int32_t>(c.effects.size()));
  }
}

// A load shows the saved characters again without starting their names' effects: the
// effects come back as the save holds them, so one that had ended stays ended.
TEST_F(EffectTest, ALoadLeavesTheEffectsToTheSave) {
  struct Case {
    const char* effect;
    bool ended;  // before the save
  };
  ScratchSaves saves(folder_);
  for (const Case& c : {Case{"AGAIN", true}, Case{"STAY", false}}) {
    SCOPED_TRACE(c.effect);
    ResetAllEffectSlots();
    Definitions(std::string("*SPR A@") + c.effect + ",0\n*CLICK\n*SPR B,0\n*CLICK\n");
    Start();
    state::gScriptWait = state::kWaitNone;
    for (int f = 0; f < 4; ++f) Frame();  // AGAIN shows its picture and ends; STAY halts
    ASSERT_EQ(gEffectSlotStates[0], c.ended ? kEffectFree : kEffectHalted);
    ScratchSaves::SaveChangeAndLoad([&] {
      state::gScriptWait = state::kWaitNone;
      Frame();
      ASSERT_EQ(gSpriteNames[0], "B");
      ASSERT_EQ(gEffectSlotStates[0], kEffectFree);
    });
    EXPECT_EQ(gSpriteNames[0], std::string("A@") + c.effect);
    EXPECT_EQ(gSpritePartCounts[0], 1);
    EXPECT_EQ(gEffectSlotStates[0] != kEffectFree, !c.ended);
    EXPECT_EQ(gEffectNames[0], c.ended ? "" : c.effect);
  }
}

TEST_F(EffectTest, SkippingRunsTheShortSectionWhenThereIsOne) {
  state::gSkipActive = 1;
  StartEffect("SPARK", 0, 0);
  state::gSkipActive = 0;
  EXPECT_EQ(gEffectFrameCounts[0], 1);
  EXPECT_EQ(gEffectFrameWidths[0][0], 8);
  EXPECT_EQ(gEffectNames[0], "SPARK");
}

TEST_F(EffectTest, ADevotedEffectHoldsTheScriptUntilItHalts) {
  Definitions("*MANPU HOLD,0\n!V1=1\n");
  Start();
  int frames = 0;
  while (V(1) == 0 && frames < 50) {
    Frame();
    ++frames;
  }
  // P1 for 2 ticks, W5 for 5, then H; the script runs on in the frame after.
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(gEffectSlotStates[0], kEffectHalted);
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
}

TEST_F(EffectTest, AClickRunsAClickEffectToItsHaltWithinItsBound) {
  Definitions("*MANPU WAITCLICK,0\n!V1=1\n");
  Start();
  Step();
  Step();
  ASSERT_EQ(gEffectWaitMode, kEffectWaitClick);
  using Kind = platform::ScriptedEvent::Kind;
  backend_->Queue({backend_->PresentCount(), Kind::MouseMove, 50, 50});
  backend_->Queue({backend_->PresentCount(), Kind::ButtonDown, platform::kMouseLeft, 0});
  backend_->Queue({backend_->PresentCount() + 1, Kind::ButtonUp, platform::kMouseLeft, 0});
  Step();
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
  EXPECT_EQ(gEffectSlotStates[0], kEffectHalted);
  Step();
  EXPECT_EQ(V(1), 1);

  // One that never halts is run for 1000 frames of effect time, and holds on.
  ResetAllEffectSlots();
  StartEffect("NEVER", 2, 0);
  ASSERT_EQ(gEffectWaitMode, kEffectWaitClick);
  RunEffectsUntilIdle();
  EXPECT_EQ(gEffectRegisters[2][0], 1000);
  EXPECT_EQ(gEffectWaitMode, kEffectWaitClick);
}

TEST_F(EffectTest, StartingAndStopping) {
  // The name loaded already does nothing, also after a halt.
  StartEffect("STAY", 0, 0);
  Frames(4);
  ASSERT_EQ(gEffectSlotStates[0], kEffectHalted);
  gEffectXs[0] = 33;
  StartEffect("STAY", 0, 0);
  EXPECT_EQ(gEffectXs[0], 33);
  EXPECT_EQ(gEffectSlotStates[0], kEffectHalted);
  // CONT carries on from where the slot is.
  StartEffect("MORE", 0, 0);
  Frames(1);
  EXPECT_EQ(gEffectXs[0], 43);
  EXPECT_EQ(gEffectBaseNames[0], "STAY");
  EXPECT_EQ(gEffectNames[0], "MORE");

  // After its end the slot is empty and the same definition starts again.
  StartEffect("AGAIN", 1, 0);
  EXPECT_EQ(Frames(3, 1), (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(gEffectSlotNames[1], "");
  StartEffect("AGAIN", 1, 0);
  EXPECT_EQ(gEffectSlotStates[1], kEffectRunning);

  // An end starts the chain in the slot.
  StartEffect("ONCE", 2, 0);
  Frames(3, 2);
  EXPECT_EQ(gEffectNames[2], "AFTER");
  EXPECT_EQ(gEffectSlotStates[2], kEffectRunning);
  EXPECT_EQ(gEffectFrameWidths[2][0], 16);

  // A missing section leaves the slot as it was, its name loaded.
  StartEffect("NOWHERE", 3, 0);
  EXPECT_EQ(gEffectSlotStates[3], kEffectFree);
  EXPECT_EQ(gEffectSlotNames[3], "NOWHERE");

  // Slots outside 0-4 are refused.
  StartEffect("AGAIN", 5, 0);
  StartEffect("AGAIN", -1, 0);

  // Stopping everything starts no chain.
  StartEffect("ONCE", 4, 0);
  StopEffect(-1);
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    EXPECT_EQ(gEffectSlotStates[slot], kEffectFree) << slot;
    EXPECT_EQ(gEffectSlotNames[slot], "") << slot;
    EXPECT_EQ(gEffectNames[slot], "") << slot;
    EXPECT_EQ(gEffectFrameGraphs[slot], platform::NoHandles<kEffectFrameCount>()) << slot;
  }
}

TEST_F(EffectTest, TheEmptyNameStopsALoadedSlotAndItsHold) {
  StartEffect("HOLD", 0, 0);
  ASSERT_EQ(gEffectWaitMode, kEffectWaitDevote);
  StartEffect("", 0, 0);
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
  EXPECT_EQ(gEffectSlotStates[0], kEffectFree);
  // Run at once (as a load does), a held effect runs to its halt.
  StartEffect("HOLD", 0, 1);
  EXPECT_EQ(gEffectSlotStates[0], kEffectHalted);
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
}

TEST_F(EffectTest, ResettingAllSlotsStartsNoChainAndReleasesTheHold) {
  StartEffect("ONCE", 0, 0);
  StartEffect("HOLD", 1, 0);
  ResetAllEffectSlots();
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    EXPECT_EQ(gEffectSlotStates[slot], kEffectFree);
    EXPECT_EQ(gEffectSlotNames[slot], "");
    EXPECT_EQ(gEffectBaseNames[slot], "");
    EXPECT_EQ(gEffectFrameGraphs[slot], platform::NoHandles<kEffectFrameCount>()) << slot;
  }
  EXPECT_EQ(gEffectWaitMode, kEffectWaitNone);
}

}  // namespace
}  // namespace koru::test
