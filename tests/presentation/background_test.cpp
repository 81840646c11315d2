#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_window.h"
#include "presentation/background.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/set_definitions.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/fake_pictures.h"
#include "support/headless.h"
#include "support/script_errors.h"

namespace koru::presentation {
namespace {

using platform::DrawCall;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

constexpr int kW = 64, kH = 48;
const std::string kMissing = "\x20\x82\xaa\x82\xc8\x82\xa2";  // " がない"

std::vector<int>& Transitions() {
  static std::vector<int> t;
  return t;
}
void RecordTransition(int number) { Transitions().push_back(number); }

uint32_t Px(int x, int y) { return platform::BackBuffer().pixels[static_cast<std::size_t>(y) * kW + x]; }

int32_t& View(int element) { return BgViewSlot(element); }

class BackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshHeadlessKit(kW, kH);
    state::gScreenWidth = kW;
    state::gScreenHeight = kH;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gSkipActive = 0;
    for (int32_t& s : gShakeOffsets) s = 0;
    for (int k = 0; k < 12; ++k) View(k) = 0;
    gVarBankS[SysSlot::OverlayLayer] = 1;
    test::FakePictures::Reset();
    ClearBgZoomBases();
    SetOverlayPicture("OFF", -1);
    platform::KitDeleteGraph(gBgGraph);
    gBgGraph = gBgSoftImage = -1;
    gBgName.clear();
    gBgPartCount = 0;
    resources::gBgSetList.Clear();
    gVariantKeys.Clear();
    Transitions().clear();
    gBackgroundTransition = RecordTransition;
  }
  static void Colour(const std::string& name, uint32_t argb) { test::FakePictures::Get().colours[name] = argb; }
  static int Loads(const std::string& name) { return test::FakePictures::Get().loads[name]; }
  static void Compose() {
    platform::KitClearScreen();
    DrawBackgroundLayer();
  }
};

TEST(ParseRgbHex, DigitsGiveSixteenTimesTheirValue) {
  struct Case {
    const char* text;
    uint32_t rgb;
  } cases[] = {{"08F", 0x0080F0}, {"0G0", 0x00FF00}, {"fff", 0xFFFFFF}, {"F00", 0xF00000},
               {"9A1", 0x90A010}, {"", 0xFFFFFF},     {"1", 0x10FFFF}};
  for (const Case& c : cases) EXPECT_EQ(ParseRgbHex(c.text), c.rgb) << c.text;
}

TEST_F(BackgroundTest, ColourBackgroundsAndOverlays) {
  SetBackground("s08f", 3);  // upper-cased first, so lower-case digits count
  EXPECT_EQ(gBgName, "s08f");
  Compose();
  EXPECT_EQ(Px(0, 0), 0xFF0080F0u);
  EXPECT_EQ(Px(kW - 1, kH - 1), 0xFF0080F0u);
  EXPECT_EQ(Transitions(), std::vector<int>{3});

  SetBackground("S0G0X", -1);  // a fourth character is ignored
  Compose();
  EXPECT_EQ(Px(5, 5), 0xFF00FF00u);

  // The overlay is not upper-cased: "f" is no digit there. A fourth digit is the alpha.
  SetOverlayPicture("S0f0", -1);
  Compose();
  EXPECT_EQ(Px(1, 1), 0xFF00FF00u);
  SetBackground("S000", -1);
  SetOverlayPicture("S00F8", 7);  // blue 240 at alpha 128 over black
  Compose();
  EXPECT_EQ(Px(2, 3), 0xFF000078u);
  gVarBankS[SysSlot::OverlayLayer] = 0;  // another depth: not drawn with the background
  Compose();
  EXPECT_EQ(Px(2, 3), 0xFF000000u);
  DrawOverlayAtLayer(0);
  EXPECT_EQ(Px(2, 3), 0xFF000078u);
  EXPECT_EQ(Transitions(), (std::vector<int>{3, 7}));
}

TEST_F(BackgroundTest, PicturesAreRemappedAndSharedWithTheCache) {
  test::ScriptErrorCapture errors;
  gVariantKeys.Add("ALICE");
  gFaceVariantLists[0].Clear();
  gFaceVariantLists[0].Add("_A");
  gFaceVariantLists[0].Add("_B");
  gVarBankS[SysSlot::PictureVariants] = 2;
  Colour("ALICE_B01", 0xFF112233);
  SetBackground("alice_a01", -1);
  EXPECT_EQ(Loads("ALICE_B01"), 1);
  EXPECT_EQ(gBgName, "alice_a01");
  Compose();
  EXPECT_EQ(Px(0, 0), 0xFF112233u);

  // The same background again: no new graph, the part cache is kept.
  const int graph = gBgGraph;
  GetBgPartGraph("PART");
  SetBackground("ALICE_A01", -1);
  EXPECT_EQ(gBgGraph, graph);
  EXPECT_EQ(gBgPartCacheNames[0], "PART");
  // Another picture flushes it.
  SetBackground("4X4_OTHER", -1);
  EXPECT_NE(gBgGraph, graph);
  EXPECT_TRUE(gBgPartCacheNames[0].empty());

  // The empty name changes nothing but the recorded name.
  const int soft = gBgSoftImage;
  SetBackground("", 5);
  EXPECT_EQ(gBgSoftImage, soft);
  EXPECT_TRUE(gBgName.empty());
  EXPECT_TRUE(Transitions().empty());

  SetBackground("MISSING_BG", -1);
  EXPECT_EQ(gBgGraph, -1);
  EXPECT_TRUE(errors.Reported("GRA:MISSING_BG" + kMissing));
  errors.Clear();
  Compose();
  EXPECT_TRUE(errors.reports.empty()) << "the missing picture was told at the background's line";
}

// A failed draw of the background is told only for a picture that exists and whose
// graph no longer draws, once, and not while a transition or a replay holds the
// screen: not before any background, not for a colour, a missing picture (told when
// it was set) or graphs the kit lost and the layer forgot until the next background.
struct DrawCase {
  const char* name;
  const char* background;  // "" none
  enum Loss { kNone, kForgotten, kDeleted } loss;
  bool transition, replay;
  int told;  // reports of the failed draw over the frames
};

void PrintTo(const DrawCase& c, std::ostream* os) { *os << c.name; }

class BackgroundDrawFailure : public BackgroundTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(BackgroundDrawFailure, IsToldOnlyForAPictureWhoseGraphWasLost) {
  const DrawCase& c = GetParam();
  test::ScriptErrorCapture errors;
  Colour("64X48_SKY", 0xFF203040);
  if (*c.background != 0) SetBackground(c.background, -1);
  if (c.loss == DrawCase::kForgotten) gBgGraph = -1;
  if (c.loss == DrawCase::kDeleted) platform::KitDeleteGraph(gBgGraph);
  gTransition.type = c.transition ? 1 : 0;
  gVarBankS[SysSlot::PlayState] = c.replay ? 2 : 0;
  errors.Clear();
  for (int frame = 0; frame < 3; ++frame) Compose();
  int told = 0;
  for (const auto& r : errors.reports) told += r.second.rfind("\x95\x60\x89\xe6\x83\x47\x83\x89\x81\x5b\x3a", 0) == 0;  // "描画エラー:"
  EXPECT_EQ(told, c.told);
  if (c.told != 0) {
    EXPECT_TRUE(errors.Reported(std::string("\x95\x60\x89\xe6\x83\x47\x83\x89\x81\x5b\x3a") + c.background));
  }
  gTransition.type = 0;
  gVarBankS[SysSlot::PlayState] = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BackgroundDrawFailure,
    ::testing::Values(DrawCase{"NoBackgroundYet", "", DrawCase::kNone, false, false, 0},
                      DrawCase{"ColourForgotten", "S000", DrawCase::kForgotten, false, false, 0},
                      DrawCase{"ColourDeleted", "S000", DrawCase::kDeleted, false, false, 0},
                      DrawCase{"MissingPicture", "NO_SUCH_PICTURE", DrawCase::kNone, false, false, 0},
                      DrawCase{"PictureForgotten", "64X48_SKY", DrawCase::kForgotten, false, false, 0},
                      DrawCase{"PictureDrawn", "64X48_SKY", DrawCase::kNone, false, false, 0},
                      DrawCase{"PictureDeleted", "64X48_SKY", DrawCase::kDeleted, false, false, 1},
                      DrawCase{"PictureDeletedUnderATransition", "64X48_SKY", DrawCase::kDeleted, true, false, 0},
                      DrawCase{"PictureDeletedInAReplay", "64X48_SKY", DrawCase::kDeleted, false, true, 0}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(BackgroundTest, CompoundsPasteTheirPartsAndStopAtTheNextName) {
  test::ScriptErrorCapture errors;
  Colour("64X48_BASE", 0xFF101010);
  Colour("2X2_P1", 0xFF0000FF);
  Colour("2X2_P2", 0xFF00FF00);
  resources::gBgSetList.items = {"#OTHER", "4X4_X", "#ROOM", "64X48_BASE", "2X2_P1,3,4", "", "2X2_P2:10,$10", "#NEXT", "2X2_P9"};
  SetBackground("#room", 2);
  EXPECT_EQ(gBgPartCount, 3);  // the empty line keeps its number
  EXPECT_EQ(gBgPartIndices[1], -1);
  Compose();
  EXPECT_EQ(Px(0, 0), 0xFF101010u);
  EXPECT_EQ(Px(3, 4), 0xFF0000FFu);
  EXPECT_EQ(Px(4, 5), 0xFF0000FFu);
  EXPECT_EQ(Px(5, 5), 0xFF101010u);
  EXPECT_EQ(Px(10, 16), 0xFF00FF00u);
  EXPECT_EQ(Loads("2X2_P9"), 0);
  EXPECT_EQ(Transitions(), std::vector<int>{2});

  // Eleven lines after the name: the base and nine parts.
  resources::gBgSetList.items = {"#BIG", "64X48_BASE"};
  for (int i = 1; i <= 10; ++i) resources::gBgSetList.Add("1X1_Q" + std::to_string(i) + "," + std::to_string(i) + ",0");
  SetBackground("#BIG", -1);
  EXPECT_EQ(gBgPartCount, 9);
  EXPECT_EQ(Loads("1X1_Q9"), 1);
  EXPECT_EQ(Loads("1X1_Q10"), 0);

  // A missing part keeps the parts read so far; a missing compound changes nothing.
  resources::gBgSetList.items = {"#BAD", "64X48_BASE", "2X2_P1", "MISSING_PART", "2X2_P3"};
  SetBackground("#BAD", -1);
  EXPECT_EQ(gBgPartCount, 1);
  EXPECT_TRUE(errors.Reported("GRA:MISSING_PART" + kMissing));
  EXPECT_EQ(Loads("2X2_P3"), 0);
  const int graph = gBgGraph;
  SetBackground("#NOWHERE", 4);
  EXPECT_TRUE(errors.Reported("GRA:#NOWHERE" + kMissing));
  EXPECT_EQ(gBgGraph, graph);
  EXPECT_EQ(gBgName, "#NOWHERE");
  EXPECT_EQ(Transitions(), std::vector<int>{2});
}

TEST_F(BackgroundTest, LostPartGraphsAreReloadedOnce) {
  test::ScriptErrorCapture errors;
  Colour("2X2_P1", 0xFF0000FF);
  resources::gBgSetList.items = {"#ROOM", "64X48_BASE", "2X2_P1,1,1"};
  SetBackground("#ROOM", -1);
  const int slot = gBgPartIndices[0];
  platform::KitDeleteGraph(gBgPartCacheGraphs[slot]);
  Compose();
  EXPECT_TRUE(errors.Reported("\x95\x60\x89\xe6\x83\x8a\x83\x67\x83\x89\x83\x43\x3a" "2X2_P1"));  // "描画リトライ:"
  EXPECT_EQ(gBgPartCacheAges[slot], 9);
  EXPECT_EQ(Px(1, 1), 0xFF0000FFu);
}

TEST_F(BackgroundTest, ShakeMovesTheBackgroundAndTheOverlay) {
  Colour("4X4_BG", 0xFFFF0000);
  Colour("2X2_OV", 0xFF00FF00);
  SetBackground("4X4_BG", -1);
  SetOverlayPicture("2X2_OV", -1);
  gShakeOffsets[0] = 10;  // background only
  gShakeOffsets[2] = 3;   // everything
  state::gDrawOriginY = 2;
  Compose();
  EXPECT_EQ(Px(13, 2), 0xFFFF0000u);
  EXPECT_EQ(Px(12, 2), 0xFF000000u);
  EXPECT_EQ(Px(3, 2), 0xFF00FF00u);
  EXPECT_EQ(Px(3, 1), 0xFF000000u);
}

TEST_F(BackgroundTest, ZoomViewRectangleFollowsTheCentreAndZoom) {
  std::vector<DrawCall> log;
  SetBgZoom(2000, 0, 100, 50);
  EXPECT_EQ(View(BgView::State), 1);
  SetBackground("200X100_WIDE", -1);
  EXPECT_EQ(View(BgView::State), 2);
  EXPECT_EQ(View(BgView::SourceWidth), 200);
  ASSERT_NE(gBgZoomSourceGraph, -1);
  platform::KitRecordDraws(&log);
  Compose();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].op, "KitDrawGraphStretched");
  // Point (100, 50) at the centre (32, 24), twice the size.
  EXPECT_EQ(log[0].args, (std::vector<int>{-168, -76, 232, 124, gBgZoomSourceGraph, 0}));

  // Back to 1000 over 320 ms: 20 frames keeping the centre.
  SetBgZoom(1000, 320, 0, 0);
  EXPECT_EQ(View(BgView::FramesLeft), 20);
  for (int f = 0; f < 20; ++f) Compose();
  EXPECT_EQ(View(BgView::FramesLeft), 0);
  EXPECT_EQ(View(BgView::Zoom), 1000 * 256);
  log.clear();
  Compose();
  EXPECT_EQ(log[0].args, (std::vector<int>{-68, -26, 132, 74, gBgZoomSourceGraph, 0}));

  // While skipping it jumps at once; a running movement first jumps to its target.
  SetBgZoom(3000, 320, 10, 20);
  state::gSkipActive = 1;
  SetBgZoom(1500, 320, 40, 30);
  EXPECT_EQ(View(BgView::FramesLeft), 0);
  EXPECT_EQ(View(BgView::CentreX), 40 * 256);
  EXPECT_EQ(View(BgView::Zoom), 1500 * 256);
  state::gSkipActive = 0;

  // BGZOOM 0 keeps the zoomed view until the next background, shown plainly.
  SetBgZoom(0, 0, 0, 0);
  EXPECT_EQ(View(BgView::State), 3);
  log.clear();
  Compose();
  EXPECT_EQ(log[0].op, "KitDrawGraphStretched");
  SetBackground("4X4_PLAIN", -1);
  EXPECT_EQ(View(BgView::State), 0);
  EXPECT_EQ(gBgZoomSourceSoft, -1);
  log.clear();
  Compose();
  EXPECT_EQ(log[0].op, "KitDrawGraph");
}

TEST_F(BackgroundTest, ZoomViewKeepsItsBasesAndClipsPastes) {
  Colour("40X30_BASE", 0xFF202020);
  Colour("8X8_PART", 0xFF0000FF);
  resources::gBgSetList.items = {"#A", "40X30_BASE", "8X8_PART,36,26", "#B", "40X30_BASE", "#C", "20X10_SMALL", "8X8_PART,-4,-4"};
  SetBgZoom(1000, 0, 20, 15);
  SetBackground("#A", -1);  // opens the view: the source is the base with its part pasted in
  EXPECT_EQ(View(BgView::State), 2);
  EXPECT_EQ(gZoomBaseNames[0], "40X30_BASE");
  int loadsBefore = Loads("40X30_BASE");
  SetBackground("#B", 6);  // same base: no decode
  EXPECT_EQ(Loads("40X30_BASE"), loadsBefore);
  EXPECT_EQ(Transitions(), std::vector<int>{6});
  SetBackground("#C", -1);  // another size: the source is replaced, the part clipped at its corner
  EXPECT_EQ(gZoomBaseNames[0], "20X10_SMALL");
  EXPECT_EQ(gZoomBaseNames[1], "40X30_BASE");
  EXPECT_EQ(View(BgView::SourceWidth), 20);
  EXPECT_EQ(View(BgView::SourceHeight), 10);
  SetBackground("#A", -1);  // back to the first base: found in the list, not loaded
  EXPECT_EQ(Loads("40X30_BASE"), loadsBefore);
  EXPECT_EQ(gZoomBaseNames[0], "40X30_BASE");
  EXPECT_EQ(View(BgView::SourceWidth), 40);
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(gBgZoomSourceSoft, &w, &h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  const uint8_t* p = platform::KitGetSoftImagePixels(gBgZoomSourceSoft);
  EXPECT_EQ(p[(29 * 40 + 39) * 4], 0xFE);  // the part's corner pixel, blue 255 blended by 256ths
  EXPECT_EQ(p[(25 * 40 + 35) * 4], 0x20);

  // A colour leaves the zoom view.
  SetBackground("S00F", -1);
  EXPECT_EQ(View(BgView::State), 0);
  EXPECT_EQ(gZoomBaseSoftImages[0], -1);
}

// The zoom view holds its picture five times over (the picture and the plain
// background's graph, its own copy, the base it keeps and its graph): a
// picture of more than a fifth of the picture budget is shown as the plain
// background, with a report, and the view is left, whether it would open the
// view, come as a background in it (alone or as a compound's base) or end a
// scroll. One of a fifth opens it.
TEST_F(BackgroundTest, APictureTooLargeForTheZoomViewIsShownPlainly) {
  const std::string big = "4096X3277_BIG";  // a fifth of 256 MiB and a row more
  const std::string report = big + " (4096 x 3277) passes the 256 MiB budget in the zoom view: shown without zoom";
  resources::gBgSetList.items = {"#ON_BIG", big, "8X8_PART,1,1"};
  auto expectPlain = [&](const char* how) {
    SCOPED_TRACE(how);
    EXPECT_EQ(View(BgView::State), 0);
    EXPECT_EQ(gBgZoomSourceSoft, -1);
    EXPECT_EQ(gBgZoomSourceGraph, -1);
    EXPECT_EQ(gZoomBaseSoftImages[0], -1);
    std::vector<DrawCall> log;
    platform::KitRecordDraws(&log);
    Compose();
    platform::KitRecordDraws(nullptr);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].op, "KitDrawGraph");
    EXPECT_EQ(log[0].args[2], gBgGraph);
  };
  {
    test::ScriptErrorCapture errors;
    SetBgZoom(2000, 0, 10, 10);
    SetBackground(big, -1);
    EXPECT_TRUE(errors.Reported(report));
    expectPlain("opening the view");
  }
  for (const std::string& name : {big, std::string("#ON_BIG")}) {
    test::ScriptErrorCapture errors;
    SetBgZoom(2000, 0, 10, 10);
    SetBackground("40X30_SMALL", -1);
    ASSERT_EQ(View(BgView::State), 2);
    SetBackground(name, -1);
    EXPECT_TRUE(errors.Reported(report)) << name << ": " << (errors.reports.empty() ? std::string("none") : errors.reports[0].second);
    expectPlain(name.c_str());
  }
  {
    test::ScriptErrorCapture errors;
    int w = 0, h = 0;
    const int picture = LoadPictureCached(big, &w, &h);
    ShowBackgroundView(big, picture, 0, 100);
    EXPECT_TRUE(errors.Reported(report));
    EXPECT_EQ(gBgName, big);
    EXPECT_EQ(gBgSoftImage, -1);
    EXPECT_EQ(View(BgView::State), 0);
    EXPECT_EQ(gBgZoomSourceSoft, -1);
  }
  SetBgZoom(2000, 0, 10, 10);
  SetBackground("4096X3276_FIFTH", -1);
  EXPECT_EQ(View(BgView::State), 2);
  EXPECT_NE(gBgZoomSourceGraph, -1);
}

TEST_F(BackgroundTest, OverlayRemovalAndMissingPictures) {
  Colour("2X2_OV", 0xFF00FF00);
  SetOverlayPicture("2X2_OV", 5);
  const int graph = gOverlayGraph;
  ASSERT_NE(graph, -1);
  SetOverlayPicture("MISSING_OV", 9);  // keeps the previous overlay, no transition
  EXPECT_EQ(gOverlayGraph, graph);
  EXPECT_EQ(gOverlayPictureName, "MISSING_OV");
  SetOverlayPicture("OFF", -1);
  EXPECT_EQ(gOverlayGraph, -1);
  EXPECT_EQ(Transitions(), (std::vector<int>{5, -1}));  // -1: no transition
}

}  // namespace
}  // namespace koru::presentation
