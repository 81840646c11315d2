// The backlog screens on the headless kit with fake pictures, over a backlog
// store filled by hand: the list's wrapping and headers, its voice rows, its
// scrolling limits and thumb, and the rewind's pages, its zoom, characters and
// the scene it puts back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/fresh_layers.h"

namespace koru::screens {
namespace {

using presentation::gBacklogLists;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace BgView = presentation::BgView;

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }
std::vector<std::string> Sjis(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const std::string& s : utf8) out.push_back(Sjis(s));
  return out;
}

// A page of the store: text, background, speaker and voices, sprites.
void AddPage(const std::string& text, const std::string& bg = "BG", const std::string& speaker = ",",
             const std::string& sprites = "") {
  gBacklogLists[presentation::kBacklogText].Add(text);
  gBacklogLists[presentation::kBacklogBackground].Add(bg);
  gBacklogLists[presentation::kBacklogVoices].Add(speaker);
  gBacklogLists[presentation::kBacklogSprites].Add(sprites);
}

class BacklogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshLayerKit(640, 480);
    ClearBacklog();
    state::gGameMode = state::kModeScene;
    state::gSubScreen = state::kSubNone;
    state::gConfirmKind = 0;
    state::gMouseButtons = 0;
    state::gWheelSteps = 0;
    presentation::gBgName.clear();
    presentation::SetSpeakerName("", -1);
    presentation::DeleteCharSlot(-1);
    presentation::gLastSpriteCommandPos = 0;
    // A list of 10 rows of 40 pixels, 24-pixel characters, a track 200 long.
    state::ConfigRecord& c = state::gConfig;
    c.backlogTextWidth = 24 * 11;  // 20 bytes a line
    c.backlogTextHeight = 420;
    c.backlogLineHeight = 40;
    c.backlogBarX = 600;
    c.backlogBarY = 20;
    c.backlogButtonX = 0;
    c.backlogUpButtonY = 0;
    c.backlogDownButtonY = 380;
    c.backlogTrackTop = 40;
    c.backlogTrackLength = 200;
    c.backlogVoiceIconX = 10;
    c.backlogTextX = 40;
    c.backlogTextY = 20;
    c.backlogSpacerLines = 0;
    c.charPitch = 24;
    presentation::gTextPitchX = 24;
    for (int k = 0; k < presentation::kBacklogParts; ++k) {
      platform::KitReleaseSoftImage(presentation::gBacklogPartSofts[static_cast<std::size_t>(k)]);
      presentation::gBacklogPartSofts[static_cast<std::size_t>(k)] = platform::KitCreateSoftImage(20, 20);
    }
  }
  static void Wheel(int steps, void (*scroll)()) {
    state::gWheelSteps = steps;
    scroll();
    state::gWheelSteps = 0;
  }

};

// --- Wrapping -------------------------------------------------------------------------

struct WrapCase {
  const char* name;
  const char* text;  // UTF-8
  int bytesPerLine;
  std::vector<std::string> lines;
};
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class Wrap : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, CutsWholeCharactersKinsokuAndLineFeeds) {
  EXPECT_EQ(WrapBacklogText(Sjis(GetParam().text), GetParam().bytesPerLine), Sjis(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Wrap,
    ::testing::Values(
        WrapCase{"DoubleByteAtTheWidth", "あいうえお", 6, {"あいう", "えお"}},
        WrapCase{"OddWidthNeverSplitsACharacter", "あいうえお", 5, {"あい", "うえ", "お"}},
        WrapCase{"MixedWidths", "aあbいcう", 4, {"aあb", "いc", "う"}},
        WrapCase{"KinsokuJoinsTheLineBefore", "あいう。えお", 6, {"あいう。", "えお"}},
        WrapCase{"SmallKanaJoinsTheLineBefore", "あいうっえ", 6, {"あいうっ", "え"}},
        WrapCase{"LineFeedEndsALine", "あい\nうえおかきく", 20, {"あい", "うえおかきく"}},
        WrapCase{"LineFeedInsideTheCut", "あいうえおか\nき", 8, {"あいうえ", "おか", "き"}},
        WrapCase{"EmptyLineKept", "ab\n\ncd", 20, {"ab", "", "cd"}},
        WrapCase{"WidthOfOneTakesACharacter", "あbい", 1, {"あ", "b", "い"}},
        WrapCase{"NoWidthTakesACharacter", "あb", 0, {"あ", "b"}},
        WrapCase{"NegativeWidthTakesACharacter", "ab", -8, {"a", "b"}},
        WrapCase{"Empty", "", 10, {}}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// The list's lines: tags removed (a trail byte "[" is text, a "[" without "]"
// stays), a header from the speaker entry only, never from a page line.
TEST_F(BacklogTest, ListLinesHaveHeadersOutOfBandAndNoTags) {
  AddPage(Sjis("あ[C FFF]い[~かな]う"), "BG", Sjis("澪,V1,V2"));
  AddPage(Sjis("ーー"), "BG", ",");                  // 0x81 0x5B: its trail byte is "["
  AddPage(Sjis(">ねこ,V9"), "BG", "");               // a page line like a header
  AddPage(Sjis("あ[途中"), "BG", Sjis("祖父"));
  const std::vector<BacklogLine> lines = BuildBacklogLines(20, 1);
  std::vector<std::string> texts;
  std::vector<bool> headers;
  for (const BacklogLine& line : lines) {
    texts.push_back(line.text + (line.header ? "|" + line.voices : ""));
    headers.push_back(line.header);
  }
  EXPECT_EQ(texts, Sjis(std::vector<std::string>{"", "澪|V1,V2", "あいう", "", "ーー", "", ">ねこ,V9", "", "祖父|",
                                                 "あ[途中"}));
  EXPECT_EQ(headers, (std::vector<bool>{false, true, false, false, false, false, false, false, true, false}));
}

// --- The list screen ----------------------------------------------------------------------

// A header's voices go to its row and the rows below it, as far as the rows reach.
TEST_F(BacklogTest, VoiceIconsOnTheHeaderRowAndTheRowsBelow) {
  for (int i = 0; i < 3; ++i) AddPage("p" + std::to_string(i), "BG", "");
  AddPage("last", "BG", "Mio,VA,VB,VC");
  OpenListBacklog();
  ASSERT_EQ(gListBacklog.rows, 10);
  // Three one-line pages, then the header and its line: 5 lines, all shown from row 0.
  ASSERT_EQ(gListBacklog.lines.size(), 5u);
  EXPECT_EQ(gListBacklog.rowVoices[3], "VA");
  EXPECT_EQ(gListBacklog.rowVoices[4], "VB");
  EXPECT_EQ(gListBacklog.rowVoices[5], "VC");
  EXPECT_TRUE(gListBacklog.rowVoices[2].empty());

  // The pointer on row 4's icon; a click plays that row's voice.
  state::gMouseX = 12;
  state::gMouseY = state::gConfig.backlogTextY + 40 * 4 + 3;
  TrackListBacklogHover();
  EXPECT_EQ(gListBacklog.hover, 14);
  state::gMouseY = state::gConfig.backlogTextY + 40 * 7 + 3;  // a row without a voice
  TrackListBacklogHover();
  EXPECT_EQ(gListBacklog.hover, 0);

  // Scrolled so that the header is the last row: the voices below it are dropped.
  CloseListBacklog();
  gBacklogLists[presentation::kBacklogText].items.back() = "last\nmore\nlines\nhere\nand\nmore\nstill";
  OpenListBacklog();
  ASSERT_EQ(gListBacklog.lines.size(), 11u);  // the header at line 3
  Wheel(1, ScrollListBacklog);                 // first line 0: the header at row 3
  EXPECT_EQ(gListBacklog.rowVoices[3], "VA");
  gListBacklog.rows = 4;  // a shorter list: rows 0 to 3, the header on the last
  gListBacklog.position = 8;
  RenderListBacklog();
  EXPECT_EQ(gListBacklog.rowVoices[3], "VA");
  for (int r = 4; r < kListBacklogMaxRows; ++r) {
    EXPECT_TRUE(gListBacklog.rowVoices[static_cast<std::size_t>(r)].empty()) << r;
  }
}

// The wheel and the held buttons stop at the top (position line count + 1) and the
// bottom (1); the thumb follows the first line shown.
TEST_F(BacklogTest, ScrollingStopsAtBothEnds) {
  for (int i = 0; i < 25; ++i) AddPage("line" + std::to_string(i), "BG", "");
  OpenListBacklog();
  ASSERT_EQ(gListBacklog.lines.size(), 25u);
  EXPECT_EQ(gListBacklog.position, 1);
  EXPECT_EQ(gListBacklog.thumbOffset, 160);  // the bottom: first line 15 of 15
  Wheel(-1, ScrollListBacklog);
  EXPECT_EQ(gListBacklog.position, 1);

  // Holding the up button: a line a frame until the top.
  gListBacklog.hover = 1;
  state::gMouseButtons = platform::kMouseLeft;
  for (int frame = 0; frame < 40; ++frame) RepeatBacklogScrollButton();
  EXPECT_EQ(gListBacklog.position, 26);
  EXPECT_EQ(gListBacklog.thumbOffset, 0);
  Wheel(1, ScrollListBacklog);
  EXPECT_EQ(gListBacklog.position, 26);
  // Released, the button does nothing.
  state::gMouseButtons = 0;
  gListBacklog.hover = 2;
  RepeatBacklogScrollButton();
  EXPECT_EQ(gListBacklog.position, 26);
  state::gMouseButtons = platform::kMouseLeft;
  RepeatBacklogScrollButton();
  EXPECT_EQ(gListBacklog.position, 25);

  // A click on the track jumps; dragging follows the pointer.
  gListBacklog.hover = 3;
  state::gMouseX = state::gConfig.backlogBarX + 5;
  state::gMouseY = state::gConfig.backlogBarY + state::gConfig.backlogTrackTop + 10;  // track point 0
  HandleListBacklogClick(platform::kMouseLeft);
  EXPECT_TRUE(gListBacklog.dragging);
  EXPECT_EQ(gListBacklog.position, 17);  // 16 x 200 / 200 + 1
  state::gMouseY += 200;
  TrackListBacklogHover();
  EXPECT_EQ(gListBacklog.position, 1);
  EndBacklogScrollDrag();
  EXPECT_FALSE(gListBacklog.dragging);
}

// With fewer lines than rows the thumb stays at the top of the track and dragging
// changes nothing; a layout without a track, pitch or line height divides by nothing.
TEST_F(BacklogTest, ShortListsAndEmptyLayouts) {
  AddPage("one", "BG", "");
  AddPage("two", "BG", "");
  OpenListBacklog();
  EXPECT_EQ(gListBacklog.thumbOffset, 0);
  gListBacklog.hover = 3;
  state::gMouseY = state::gConfig.backlogBarY + state::gConfig.backlogTrackTop + 10;
  HandleListBacklogClick(platform::kMouseLeft);
  state::gMouseY += 150;
  TrackListBacklogHover();
  EXPECT_EQ(gListBacklog.position, 1);
  CloseListBacklog();

  state::gConfig.backlogTrackLength = 0;
  state::gConfig.backlogLineHeight = 0;
  presentation::gTextPitchX = 0;
  OpenListBacklog();
  EXPECT_EQ(state::gConfig.backlogLineHeight, kBacklogDefaultLineHeight);
  EXPECT_EQ(gListBacklog.lines.size(), 6u);  // a character a line
  gListBacklog.hover = 3;
  HandleListBacklogClick(platform::kMouseLeft);
  TrackListBacklogHover();
  EXPECT_EQ(gListBacklog.position, 1);
}

// Opening and closing: the sub-screen, the pictures, and nothing over another screen.
TEST_F(BacklogTest, ListOpensOnlyOverTheScene) {
  AddPage("one", "BG", "");
  gVarBankS[SysSlot::MenuLock] = 3;
  OpenListBacklog();
  EXPECT_FALSE(gListBacklog.open);
  gVarBankS[SysSlot::MenuLock] = 0;
  state::gSubScreen = state::kSubConfig;
  OpenListBacklog();
  EXPECT_FALSE(gListBacklog.open);
  state::gSubScreen = state::kSubNone;

  state::gSystemDefs.backlogFillColour[3] = 128;
  OpenListBacklog();
  ASSERT_TRUE(gListBacklog.open);
  EXPECT_EQ(state::gSubScreen, state::kSubListBacklog);
  EXPECT_GE(gListBacklog.backgroundGraph, 0);
  EXPECT_GE(gListBacklog.textGraph, 0);
  OpenRewindBacklog();  // not over the list
  EXPECT_FALSE(gRewindBacklog.open);
  state::gSkipActive = 1;
  HandleListBacklogClick(platform::kMouseRight);
  EXPECT_FALSE(gListBacklog.open);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(state::gSkipActive, 0);
  EXPECT_EQ(gListBacklog.backgroundSoft, -1);
  // The window's parts stay.
  EXPECT_NE(platform::KitGetSoftImagePixels(presentation::gBacklogPartSofts[0]), nullptr);
}

// --- The rewind screen --------------------------------------------------------------------

// Older pages with the wheel up to the first stored one; newer with a click, and
// past the newest the scene again.
TEST_F(BacklogTest, RewindStepsThroughThePagesAndBack) {
  presentation::SetBackground("SCENE", -1);
  AddPage("page one", "BG1", "Mio,");
  AddPage("page two", "BG2", ",");
  AddPage("page three", "BG3", ",");
  OpenRewindBacklog();
  ASSERT_TRUE(gRewindBacklog.open);
  EXPECT_EQ(state::gSubScreen, state::kSubRewindBacklog);
  EXPECT_EQ(presentation::gBgName, "BG3");
  Wheel(1, ScrollRewindBacklog);
  EXPECT_EQ(presentation::gBgName, "BG2");
  Wheel(1, ScrollRewindBacklog);
  EXPECT_EQ(presentation::gBgName, "BG1");
  EXPECT_EQ(presentation::gSpeakerPlateName, "Mio");
  Wheel(1, ScrollRewindBacklog);  // no older page
  EXPECT_EQ(gRewindBacklog.position, 3);
  EXPECT_EQ(presentation::gBgName, "BG1");
  HandleRewindBacklogClick(platform::kMouseLeft);
  EXPECT_EQ(presentation::gBgName, "BG2");
  HandleRewindBacklogClick(platform::kMouseLeft);
  EXPECT_EQ(presentation::gBgName, "BG3");
  EXPECT_TRUE(gRewindBacklog.open);
  HandleRewindBacklogClick(platform::kMouseLeft);  // past the newest
  EXPECT_FALSE(gRewindBacklog.open);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(presentation::gBgName, "SCENE");
  EXPECT_TRUE(presentation::gSpeakerPlateName.empty());
}

TEST_F(BacklogTest, RewindWithAnEmptyBacklogClosesAtTheFirstStep) {
  presentation::SetBackground("SCENE", -1);
  OpenRewindBacklog();
  ASSERT_TRUE(gRewindBacklog.open);
  EXPECT_EQ(presentation::gBgName, "SCENE");
  Wheel(-1, ScrollRewindBacklog);
  EXPECT_FALSE(gRewindBacklog.open);
  // Only the scene's own modes open it.
  state::gGameMode = state::kModeGallery;
  OpenRewindBacklog();
  EXPECT_FALSE(gRewindBacklog.open);
}

// A stored page's zoom shows as the view; the scene's own view comes back.
TEST_F(BacklogTest, RewindShowsAStoredZoomAndRestoresTheScenes) {
  presentation::SetBackground("SCENE", -1);
  AddPage("zoomed", "BG1,512,100,200", ",");
  AddPage("plain", "BG2", ",");
  OpenRewindBacklog();
  EXPECT_EQ(presentation::BgViewSlot(BgView::State), 0);
  Wheel(1, ScrollRewindBacklog);
  EXPECT_EQ(presentation::BgViewSlot(BgView::Zoom), 512);
  EXPECT_EQ(presentation::BgViewSlot(BgView::CentreX), 100);
  EXPECT_EQ(presentation::BgViewSlot(BgView::CentreY), 200);
  EXPECT_NE(presentation::BgViewSlot(BgView::State), 0);
  CloseRewindBacklog();
  EXPECT_EQ(presentation::BgViewSlot(BgView::Zoom), 0);
  EXPECT_EQ(presentation::BgViewSlot(BgView::CentreX), 0);
  EXPECT_EQ(presentation::gBgName, "SCENE");
}

// At most five characters from a page's entry, the number its sprite command's
// position; the scene's characters, set or free, come back as they stood.
TEST_F(BacklogTest, RewindShowsFiveCharactersAndPutsTheSceneBack) {
  using namespace presentation;
  gSpriteNames[0] = "MIO";
  gSpriteNames[1] = "RIN";
  gSpriteCount = 2;
  ShowSpriteSet(-1);
  gLastSpriteCommandPos = 40;
  gVarBankS[SysSlot::CharOffsetX + 1] = 7 * 256;  // moved by the script
  AddPage("crowd", "BG", ",", "A,B,C,D,E,F,G,77");
  OpenRewindBacklog();
  EXPECT_EQ(gSpriteCount, 5);
  EXPECT_EQ(gSpriteNames[4], "E");
  EXPECT_EQ(gLastSpriteCommandPos, 77);
  CloseRewindBacklog();
  EXPECT_EQ(gSpriteCount, 2);
  EXPECT_EQ(gSpriteNames[0], "MIO");
  EXPECT_EQ(gSpriteNames[1], "RIN");
  EXPECT_TRUE(gSpriteNames[2].empty());
  EXPECT_EQ(gLastSpriteCommandPos, 40);
  EXPECT_EQ(gVarBankS[SysSlot::CharOffsetX + 1], 7 * 256);

  DeleteCharSlot(-1);
  SetCharSlot(7, "LAMP", 300, 200);
  ASSERT_EQ(gSpriteCount, -1);
  OpenRewindBacklog();
  EXPECT_EQ(gSpriteCount, 5);
  EXPECT_EQ(gSpritePartCounts[7], 0);  // the free picture is not over the stored page
  CloseRewindBacklog();
  EXPECT_EQ(gSpriteCount, -1);
  EXPECT_EQ(gSpriteNames[7], "LAMP");
  EXPECT_GT(gSpritePartCounts[7], 0);
  EXPECT_EQ(gSpriteCentresX[7], 300);
}

}  // namespace
}  // namespace koru::screens
