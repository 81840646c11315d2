// The confirmation panel and the name entry on the headless kit, with the
// panel's pictures read from a PNG archive: where the buttons lie, how each
// kind opens, blinks, fades and closes, and what the name entry accepts.
#include "screens/dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_text.h"
#include "platform/kit_text_input.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/font_atlas.h"
#include "presentation/movies.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/resource_fixtures.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/png_archive.h"

namespace koru::screens {
namespace {

using platform::ScriptedEvent;
using state::gVarBankG;
using state::gVarBankS;
using Kind = ScriptedEvent::Kind;

// The panel picture's single colour. The notice test scales its red byte 0x80 by the fade, and the
// rebuilt-graph test reads the colour back unchanged from the back buffer.
constexpr uint32_t kPanelColour = 0xFF806040;
// Sizes of the plain pictures built below. The fixed positions follow from them on a 640 x 480
// screen: (640 - 200) / 2 = 220 and (480 - 100) / 2 = 190.
constexpr int kPanelW = 200, kPanelH = 100, kButtonW = 40, kButtonH = 20;
// Where the 640 x 480 screen puts the panel and its buttons.
constexpr int kPanelX = 220, kPanelY = 190;
// Button places without config offsets. Relative to the panel, yes lies 30 across, no lies 130
// across, and both lie 64 down (220 + 30, 220 + 130, 190 + 64).
constexpr int kYesX = 250, kNoX = 350, kButtonY = 254;

// Tests give this only text that has a Shift-JIS form. The emoji case is typed as raw UTF-8
// through Type instead.
std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// Builds a single-colour picture. The pixel count is taken in size_t before multiplying, so w * h
// is not formed in int.
test::PngPicture Plain(const std::string& name, int w, int h, uint32_t colour) {
  return {name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour)};
}

// The kit's rounded product x * y / 255.
int Mul255(int x, int y) {
  // Adds 128 to round, then divides by 255 through two shifts. For x = 128 and y = 32: t = 4224, t
  // >> 8 = 16, and (16 + 4224) >> 8 = 16.
  const int t = x * y + 128;
  return ((t >> 8) + t) >> 8;
}

// Each test gets a fresh 640 x 480 headless kit and a temporary data folder. The folder holds an
// empty engine archive and a PNG archive with the panel and six button pictures. Every global the
// dialogs read is also reset, because globals persist from one test to the next.
class ConfirmPanelTest : public ::testing::Test {
 protected:
  // The archives must be written before LoadArchiveIndexes reads them, so this order cannot be
  // changed.
  void SetUp() override {
    backend_ = &test::FreshHeadlessKit(640, 480);
    folder_ = std::make_unique<test::TempDataFolder>();
    std::string error;
    // The engine archive has no entries. It is there only so the archive indexes load.
    test::WriteBytes("kr_scr.kru", *resources::BuildEngineArchive("KRE0", {}, true, &error));
    std::vector<test::PngPicture> pictures = {Plain("SYS_PANEL", kPanelW, kPanelH, kPanelColour)};
    const char* buttons[] = {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"};
    // Each button gets a different value from the multiplier, so any two button pictures can be
    // told apart in the back buffer.
    for (int i = 0; i < 6; ++i) pictures.push_back(Plain(buttons[i], kButtonW, kButtonH, 0xFF101010u * (i + 1)));
    ASSERT_NO_FATAL_FAILURE(test::WritePngArchive(pictures));
    // LoadArchiveIndexes is expected to return false here; a true return fails the test.
    ASSERT_FALSE(resources::LoadArchiveIndexes());
    // Redirects the settings store into the temp folder, so the NAME values that NameEntryTest
    // reads start empty in each test.
    platform::SetSettingsFolderForTests((folder_->root / "settings").string());

    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gConfig = state::ConfigRecord{};
    // A pitch of 24 gives the two 12-pixel columns per full-width character that the
    // message-layout test relies on.
    state::gConfig.charPitch = 24;
    state::gConfirmKind = 0;
    state::gTitleMode = 0;
    state::gSubScreen = state::kSubNone;
    state::gGameMode = state::kModeScene;
    state::gQuitRequested = 0;
    state::gSkipActive = 0;
    presentation::gFrameAnim = presentation::FrameAnim{};
    // Zeroing both banks leaves CursorToDefault, PlayState and NamesChanged at 0 unless a test
    // sets them.
    std::fill(std::begin(gVarBankS), std::end(gVarBankS), 0);
    std::fill(std::begin(gVarBankG), std::end(gVarBankG), 0);
    state::gRegistryKey = "KoruTest";
    state::gRegistrySection = "Panel";
    const char* defaults[] = {"澪", "祖父", "港", "灯"};
    // Current and default names start equal in all four slots. The name tests check which of the
    // two a slot falls back to.
    for (int i = 0; i < 4; ++i) state::gNameSlots[i] = state::gDefaultNames[i] = Sjis(defaults[i]);
    gNameEntryIndex = 0;
    gWindowMenuEnabled = 1;
  }

  void TearDown() override {
    // Only the folder is dropped here. The kit and the globals are set again in the next SetUp.
    folder_.reset();
  }

  // Sets only the globals that hover and click handling read. No kit event is queued.
  void Mouse(int x, int y) {
    state::gMouseX = x;
    state::gMouseY = y;
  }
  // Calls the click handler directly with a button mask, which is left by default, bypassing the
  // event queue.
  void Click(int x, int y, int buttons = platform::kMouseLeft) {
    Mouse(x, y);
    HandleConfirmPanelClick(buttons);
  }
  // Input due now reaches the kit, then one frame of the panel is drawn.
  void Frame() {
    // Pumping first delivers events queued at the current present count before the panel updates.
    // Presenting then advances that count, so events queued after this frame arrive on the next
    // one.
    platform::KitPumpMessages();
    platform::KitClearScreen();
    DrawConfirmPanel();
    platform::KitPresentScreen();
  }
  void Type(Kind kind, const std::string& utf8, int a = 0) {
    // Queued as due at the current present count, so it arrives on the next Frame. a carries the
    // event's number, such as the composition cursor (2 in the drawing test).
    backend_->Queue(ScriptedEvent{backend_->PresentCount(), kind, a, 0, utf8});
  }
  void Key(int code) {
    // Both down and up are due on the same pump, so one Frame sees a full key press.
    backend_->Queue(ScriptedEvent{backend_->PresentCount(), Kind::KeyDown, code, 0});
    backend_->Queue(ScriptedEvent{backend_->PresentCount(), Kind::KeyUp, code, 0});
  }
  // Past the opening animation.
  void Open(int kind, const std::string& text = "?") {
    OpenConfirmPanel(text, kind);
    // The opening takes seven frames; the opening test shows the panel idle after the seventh.
    for (int i = 0; i < 7; ++i) Frame();
  }
  // The draws that drew something.
  static std::vector<platform::DrawCall> Drawn(const std::vector<platform::DrawCall>& log) {
    // Keeps calls whose op starts with "KitDraw" (rfind at 0 is a prefix test) and that returned
    // 0. Failed draws are left out.
    std::vector<platform::DrawCall> drawn;
    for (const platform::DrawCall& c : log) {
      if (c.op.rfind("KitDraw", 0) == 0 && c.result == 0) drawn.push_back(c);
    }
    return drawn;
  }
  bool DrewGraphAt(const std::vector<platform::DrawCall>& log, int x, int y) {
    return std::any_of(log.begin(), log.end(), [&](const platform::DrawCall& c) {
      // Matches the exact top-left corner of a successful graph draw.
      return c.op == "KitDrawGraph" && c.args[0] == x && c.args[1] == y && c.result == 0;
    });
  }

  // Points into the kit returned by FreshHeadlessKit; the fixture does not own it.
  platform::HeadlessBackend* backend_ = nullptr;
  std::unique_ptr<test::TempDataFolder> folder_;
};

TEST_F(ConfirmPanelTest, ButtonsLieWhereTheyAreDrawnAndEachIsHitAtItsOwnPlace) {
  // Moves the yes button 12 rows down and the no button 5 columns left. Both the stored places and
  // the drawn places must follow.
  state::gConfig.confirmYesDY = 12;
  state::gConfig.confirmNoDX = -5;
  Open(kConfirmOversave);
  const ConfirmPanelState& p = gConfirmPanel;
  EXPECT_EQ(p.panelX, kPanelX);
  EXPECT_EQ(p.panelY, kPanelY);
  EXPECT_EQ(p.x1, kYesX);
  EXPECT_EQ(p.y1, kButtonY + 12);
  EXPECT_EQ(p.x2, kNoX - 5);
  EXPECT_EQ(p.y2, kButtonY);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  Frame();
  EXPECT_TRUE(DrewGraphAt(log, p.x1, p.y1));
  EXPECT_TRUE(DrewGraphAt(log, p.x2, p.y2));
  // Half-open areas at the drawn places: the yes area starts 12 rows lower than the no area.
  const struct {
    int x, y, hovered;
  } cases[] = {
      {kYesX, kButtonY + 12, 1},      {kYesX + 39, kButtonY + 31, 1}, {kYesX + 40, kButtonY + 12, 0},
      {kYesX, kButtonY + 11, 0},      {kYesX, kButtonY + 32, 0},      {kNoX - 5, kButtonY, 2},
      {kNoX + 34, kButtonY + 19, 2},  {kNoX + 35, kButtonY, 0},       {kNoX - 5, kButtonY + 20, 0},
  };
  // Areas span [x, x + 40) by [y, y + 20). Yes covers 250..289 by 266..285 and no covers 345..384
  // by 254..273, so +40, +32 and +20 fall just outside. Hovered reads 1 for yes and 2 for no.
  for (const auto& c : cases) {
    Mouse(c.x, c.y);
    TrackConfirmPanelHover();
    EXPECT_EQ(gConfirmPanel.hovered, c.hovered) << c.x << "," << c.y;
  }
}

TEST_F(ConfirmPanelTest, OneButtonKindsCentreOrKeepTheirButtonAndHaveNoYesArea) {
  Open(kConfirmOkOnly);
  // The single button of OK-only is centred between the two places: (250 + 350) / 2 = 300.
  EXPECT_EQ(gConfirmPanel.x2, (kYesX + kNoX) / 2);
  Mouse(kYesX + 1, kButtonY + 1);
  TrackConfirmPanelHover();
  EXPECT_EQ(gConfirmPanel.hovered, 0);
  Click(kYesX + 1, kButtonY + 1);
  // The click lands where yes would be and changes nothing; only the OK place closes this kind.
  EXPECT_EQ(state::gConfirmKind, kConfirmOkOnly) << "no yes button to press";
  Click(gConfirmPanel.x2 + 1, kButtonY + 1);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);

  Open(kConfirmNameEntry);
  EXPECT_EQ(gConfirmPanel.x2, kNoX) << "the name entry keeps its OK button on the right";
  Mouse(kYesX + 1, kButtonY + 1);
  TrackConfirmPanelHover();
  EXPECT_EQ(gConfirmPanel.hovered, 0);
}

TEST_F(ConfirmPanelTest, OpensOverSevenFramesAndAClickEndsTheOpening) {
  // Opened without Open(), so each of the seven opening frames can be checked.
  OpenConfirmPanel("?", kConfirmExit);
  EXPECT_EQ(gConfirmPanel.animation, kPanelOpening);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  for (int c = 1; c <= 7; ++c) {
    log.clear();
    Frame();
    // Half the drawn height. Frame c stretches the panel about its centre row 240 by c * 100 / 16:
    // 6 rows for c = 1 and 43 for c = 7, spanning rows 197 to 283.
    const int f = c * kPanelH / 16;
    const std::vector<platform::DrawCall> drawn = Drawn(log);
    ASSERT_EQ(drawn.size(), 1u) << "only the panel while it opens (no backdrop picture here)";
    EXPECT_EQ(drawn[0].op, "KitDrawGraphStretched");
    EXPECT_EQ(drawn[0].args, (std::vector<int>{kPanelX, kPanelY + 50 - f, kPanelX + kPanelW, kPanelY + 50 + f,
                                             gConfirmPanel.panelGraph, 1}));
  }
  EXPECT_EQ(gConfirmPanel.animation, kPanelIdle);
  // Hover is tracked only once the panel is open.
  CloseConfirmPanel();
  OpenConfirmPanel("?", kConfirmExit);
  Mouse(kNoX + 1, kButtonY + 1);
  TrackConfirmPanelHover();
  EXPECT_EQ(gConfirmPanel.hovered, 0);
  // A click ends the opening and is handled.
  Click(kNoX + 1, kButtonY + 1);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
}

TEST_F(ConfirmPanelTest, YesBlinksForTwentyThreeFramesThenCloses) {
  Open(kConfirmOversave);
  Click(kYesX + 1, kButtonY + 1);
  ASSERT_EQ(gConfirmPanel.animation, kPanelBlinking);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  std::string shown;
  // Records one character per frame, 'Y' when the yes picture is drawn at its place. The pattern
  // shows 3 shown frames, then runs of 4 hidden and 4 shown.
  for (int frame = 1; frame <= 23; ++frame) {
    log.clear();
    Frame();
    shown += DrewGraphAt(log, kYesX, kButtonY) ? 'Y' : '.';
    // Clicks are ignored while it blinks.
    if (frame == 5) Click(kNoX + 1, kButtonY + 1, platform::kMouseRight);
  }
  EXPECT_EQ(shown, "YYY....YYYY....YYYY....");
  EXPECT_EQ(state::gConfirmKind, kConfirmOversave);
  Frame();
  EXPECT_EQ(state::gConfirmKind, kConfirmNone) << "closed in frame 24";
}

TEST_F(ConfirmPanelTest, YesToQuitEndsTheGame) {
  Open(kConfirmExit);
  Click(kYesX + 1, kButtonY + 1);
  // Quit is requested at the click itself, while the blink has only started.
  EXPECT_EQ(state::gQuitRequested, 1);
  EXPECT_EQ(gConfirmPanel.animation, kPanelBlinking);
}

TEST_F(ConfirmPanelTest, YesToTheTitleBlinksThroughTheTransitionThenCloses) {
  gVarBankS[state::SysSlot::PlayState] = 1;
  Open(kConfirmTitle);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  // The click runs the whole transition before returning. The draws recorded during it include the
  // panel at its corner.
  Click(kYesX + 1, kButtonY + 1);
  // The frames of the transition to the title's background drew the panel, blinking.
  EXPECT_TRUE(DrewGraphAt(log, kPanelX, kPanelY));
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  // Returning to the title clears PlayState, and the background named by the code is loaded.
  EXPECT_EQ(gVarBankS[state::SysSlot::PlayState], 0);
  EXPECT_EQ(presentation::gBgName, "S000");
  EXPECT_EQ(state::gQuitRequested, 0);
}

TEST_F(ConfirmPanelTest, ARightClickCancelsEveryKindAndTheNameIsKept) {
  const std::size_t live = platform::LiveSoftImageCount();
  // Walks every kind from NameEntry to OkOnly by number, so the kinds must be consecutive values.
  for (int kind = kConfirmNameEntry; kind <= kConfirmOkOnly; ++kind) {
    Open(kind);
    // Changing the slot while the panel is open shows that a right click leaves the name as it
    // stands.
    state::gNameSlots[0] = Sjis("渚");
    Click(kYesX + 1, kButtonY + 1, platform::kMouseRight);
    EXPECT_EQ(state::gConfirmKind, kConfirmNone) << kind;
    EXPECT_EQ(state::gQuitRequested, 0) << kind;
    EXPECT_EQ(state::gNameSlots[0], Sjis("渚")) << kind;
  }
  // Equal counts before and after mean each open's pictures were all freed by its cancel.
  EXPECT_EQ(platform::LiveSoftImageCount(), live) << "closing frees every picture";
}

TEST_F(ConfirmPanelTest, NoticeFadesInHoldsAndFadesOut) {
  OpenConfirmPanel(Sjis("保存しました"), kConfirmNotice);
  // A notice starts idle, with no opening animation.
  EXPECT_EQ(gConfirmPanel.animation, kPanelIdle);
  std::vector<int> reds;
  for (int n = 1; n <= 31; ++n) {
    Frame();
    // Pixel (222, 192) is just inside the panel, over a screen cleared each frame.
    const uint32_t pixel = platform::BackBuffer().pixels[static_cast<std::size_t>(kPanelY + 2) * 640 + kPanelX + 2];
    reds.push_back(static_cast<int>((pixel >> 16) & 0xFF));
  }
  for (int n = 1; n <= 31; ++n) {
    // Alpha rises 32 per frame for frames 1..7, holds at 255 for 8..23, then falls 32 per frame
    // for 24..31. Frame 1 gives Mul255(128, 32) = 16.
    const int alpha = n < 8 ? n * 32 : n < 24 ? 255 : 255 - (n - 24) * 32;
    EXPECT_EQ(reds[static_cast<std::size_t>(n - 1)], Mul255(0x80, alpha)) << "frame " << n;
  }
  EXPECT_EQ(state::gConfirmKind, kConfirmNotice);
  Frame();
  EXPECT_EQ(state::gConfirmKind, kConfirmNone) << "a notice lasts 32 frames";

  // A left click in the OK area dismisses it early; one elsewhere does not.
  OpenConfirmPanel("!", kConfirmNotice);
  Frame();
  // (10, 10) is outside the OK area, so the notice stays.
  Click(10, 10);
  EXPECT_EQ(state::gConfirmKind, kConfirmNotice);
  Click(kNoX + 1, kButtonY + 1);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
}

TEST_F(ConfirmPanelTest, ABackdropPictureIsDrawnFirstWhenThereIsOne) {
  // Replaces the archive: a backdrop, the panel, and only the O1 and N1 button pictures.
  std::vector<test::PngPicture> pictures = {Plain("SYS_PANEL", kPanelW, kPanelH, kPanelColour),
                                            Plain("SYS_PANEL_BACK", 640, 480, 0xFF203040),
                                            Plain("SYS_PANEL_O1", kButtonW, kButtonH, 0xFF00FF00),
                                            Plain("SYS_PANEL_N1", kButtonW, kButtonH, 0xFFFF0000)};
  ASSERT_NO_FATAL_FAILURE(test::WritePngArchive(pictures));
  ASSERT_FALSE(resources::LoadArchiveIndexes());
  // Every place the test checks is shifted by this origin.
  state::gDrawOriginX = 10;
  state::gDrawOriginY = 20;
  Open(kConfirmDelete);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  Frame();
  const std::vector<platform::DrawCall> drawn = Drawn(log);
  ASSERT_FALSE(drawn.empty());
  // The first successful draw is the backdrop, at the draw origin.
  EXPECT_EQ(drawn[0].args, (std::vector<int>{10, 20, gConfirmPanel.backGraph, 1}));
  // The yes pictures are missing: the OK picture stands in, at the draw origin's offset.
  const auto& b = platform::BackBuffer();
  // The pixel is one inside the yes place, offset by the origin (10 + 251, 20 + 255). It shows
  // O1's green.
  EXPECT_EQ(b.pixels[static_cast<std::size_t>(20 + kButtonY + 1) * 640 + 10 + kYesX + 1], 0xFF00FF00u);
}

TEST_F(ConfirmPanelTest, TheCursorGoesOntoTheYesButtonWhenTheSettingAsks) {
  state::gDrawOriginX = 4;
  state::gDrawOriginY = 6;
  OpenConfirmPanel("?", kConfirmExit);
  // With the setting at 0, opening moves no cursor.
  EXPECT_TRUE(backend_->MouseWarps().empty());
  CloseConfirmPanel();
  gVarBankG[state::SettingSlot::CursorToDefault] = 1;
  OpenConfirmPanel("?", kConfirmExit);
  ASSERT_EQ(backend_->MouseWarps().size(), 1u);
  // The cursor moves one pixel inside the yes button, plus the draw origin: (4 + 251, 6 + 255).
  EXPECT_EQ(backend_->MouseWarps()[0], std::make_pair(4 + kYesX + 1, 6 + kButtonY + 1));
}

TEST_F(ConfirmPanelTest, OpeningAPanelOverAnotherClosesTheFirst) {
  Open(kConfirmNameEntry);
  // Counts taken with the name entry open. Equal counts after the second open mean the first
  // panel's pictures were freed before the new ones were made.
  const std::size_t softs = platform::LiveSoftImageCount();
  const std::size_t graphs = platform::LiveGraphCount();
  OpenConfirmPanel("?", kConfirmExit);
  EXPECT_EQ(state::gConfirmKind, kConfirmExit);
  EXPECT_EQ(platform::LiveSoftImageCount(), softs);
  EXPECT_EQ(platform::LiveGraphCount(), graphs);
  EXPECT_FALSE(backend_->TextInputOn()) << "the name entry's input went with it";
}

TEST_F(ConfirmPanelTest, NothingOpensDuringAPictureSequenceOrForAFifthName) {
  const std::size_t live = platform::LiveSoftImageCount();
  // A nonzero rate is what marks the sequence as playing here. Open refuses while it is set.
  presentation::gFrameAnim.fps = 30;
  OpenConfirmPanel("?", kConfirmExit);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  presentation::gFrameAnim = presentation::FrameAnim{};
  // Slots run from 0 to 3, so index 4 is refused.
  gNameEntryIndex = 4;
  OpenConfirmPanel("?", kConfirmNameEntry);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  // Refused opens allocate no pictures.
  EXPECT_EQ(platform::LiveSoftImageCount(), live);
}

TEST_F(ConfirmPanelTest, BackToTheTitleWithoutAskingWhenTheTitleKeepsTheGame) {
  // With title mode 2, the title confirm skips the panel and returns at once, doing the same reset
  // as a yes.
  state::gTitleMode = 2;
  gVarBankS[state::SysSlot::PlayState] = 1;
  OpenConfirmPanel("?", kConfirmTitle);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  EXPECT_EQ(gVarBankS[state::SysSlot::PlayState], 0);
  EXPECT_EQ(presentation::gBgName, "S000");
}

TEST_F(ConfirmPanelTest, TheMessageLinesAreCentredAndSpacedByTheLineHeight) {
  // An atlas whose cells are blank but for a mark at their top-left corner,
  // so the marks show where each character was put.
  state::gFontSize = 8;
  presentation::SetGlyphCellSize();
  // Every cell is blank except byte 0, set to 200, and the byte one plane later, set to 255. Only
  // the 255 marks are looked for, in the message picture's alpha bytes.
  presentation::gGlyphAtlas.assign(static_cast<std::size_t>(presentation::kGlyphAtlasCells) * presentation::gGlyphCellBytes, 0);
  const int plane = presentation::gGlyphCellWidth * presentation::gGlyphCellHeight;
  for (int n = 0; n < presentation::kGlyphAtlasCells; ++n) {
    uint8_t* cell = presentation::gGlyphAtlas.data() + static_cast<std::ptrdiff_t>(n) * presentation::gGlyphCellBytes;
    cell[0] = 200;
    cell[plane] = 255;
  }
  state::gConfig.confirmLineHeight = 40;
  auto marksOf = [](const std::string& text) {
    OpenConfirmPanel(text, kConfirmOkOnly);
    std::vector<std::pair<int, int>> marks;
    const platform::SoftImage* image = platform::GetSoftImage(gConfirmPanel.messageSoft);
    // Scans the message picture for alpha 255. The picture may be absent, in which case there are
    // no marks.
    for (int y = 0; image != nullptr && y < image->height; ++y) {
      for (int x = 0; x < image->width; ++x) {
        if (image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4 + 3] == 255) marks.emplace_back(x, y);
      }
    }
    CloseConfirmPanel();
    return marks;
  };
  // Five lines of one full-width character (two columns of 12 at pitch 24), split
  // at line feeds or at the "\n" a script or _sys_mes line writes.
  const std::string line = Sjis("■");
  // Five lines at line height 40. Only the three whose marks fall inside the panel, at y = 8, 40
  // and 72, appear.
  const std::vector<std::pair<int, int>> byLineFeeds = marksOf(line + "\n" + line + "\n" + line + "\n" + line + "\n" + line);
  const std::vector<std::pair<int, int>> asWritten =
      marksOf(line + "\\n" + line + "\\n" + line + "\\n" + line + "\\n" + line);
  // "ソ" ends in the byte of a backslash: "ソn" is no line break.
  const std::vector<std::pair<int, int>> oneLine = marksOf(Sjis("ソn"));
  // Cleared so later tests do not draw with these marked cells.
  presentation::gGlyphAtlas.clear();
  // Line i at y = 40 - 64 + 32i: -24 and 104 lie outside the 100-pixel panel.
  const int x = (kPanelW - 2 * 24 / 2) / 2;
  EXPECT_EQ(byLineFeeds, (std::vector<std::pair<int, int>>{{x, 8}, {x, 40}, {x, 72}}));
  EXPECT_EQ(asWritten, byLineFeeds);
  // One line of three columns at the line height.
  const int x3 = (kPanelW - 3 * 24 / 2) / 2;
  EXPECT_EQ(oneLine, (std::vector<std::pair<int, int>>{{x3, 40}, {x3 + 24, 40}}));
}

TEST_F(ConfirmPanelTest, GraphsAreMadeAgainAfterTheDeviceWasLost) {
  Open(kConfirmExit);
  platform::KitDeleteAllGraphs();
  // The graphs are rebuilt from what the panel still holds. The next frame then draws the panel's
  // exact colour.
  RebuildConfirmPanelGraphs();
  Frame();
  const auto& b = platform::BackBuffer();
  EXPECT_EQ(b.pixels[static_cast<std::size_t>(kPanelY + 2) * 640 + kPanelX + 2], kPanelColour);
}

// --- The name entry ---

class NameEntryTest : public ConfirmPanelTest {
 protected:
  void OpenEntry(int index) {
    // Set before opening, because opening checks the index.
    gNameEntryIndex = index;
    Open(kConfirmNameEntry, Sjis("名前は？"));
  }
  std::string Stored(int k) {
    // Keys are numbered from 1: slot k - 1 is stored as NAME k, and "(none)" means never written.
    return state::ReadUserString("NAME" + std::to_string(k), "(none)");
  }
  // The field's text now.
  std::string Field() {
    std::string text;
    platform::KitGetTextInputString(gConfirmPanel.textInput, &text);
    return text;
  }
  // The field opens on the current name; Backspace takes it away.
  void EraseField() {
    // Twelve presses are more than the longest current name, so the field is empty before typing.
    for (int i = 0; i < 12; ++i) Key(state::kKeyBackspace);
  }
};

TEST_F(NameEntryTest, NamesAreCheckedWhenEnterEndsTheEntry) {
  const struct {
    const char* typed;
    bool accepted;
    const char* name;  // the name then held
  } cases[] = {
      {"", true, "祖父"},          // empty gives the default
      {"渚ちゃん", true, "渚ちゃん"},  // double-byte throughout
      {"Mio", false, "港"},        // any one-byte character refuses
      {"渚a", false, "港"},
      {"ﾐｵ", false, "港"},         // half-width katakana is one byte in Shift-JIS
      {"渚🌊", false, "港"},       // no Shift-JIS form
  };
  // Slot 1 is reset to the same name in each case. Rejected names can then be seen to leave it
  // unchanged.
  for (const auto& c : cases) {
    state::gNameSlots[1] = Sjis("港");
    OpenEntry(1);
    EXPECT_EQ(Field(), Sjis("港")) << "the field opens on the current name";
    EraseField();
    Type(Kind::Text, c.typed);
    Key(state::kKeyEnter);
    Frame();
    if (c.accepted) {
      EXPECT_EQ(state::gConfirmKind, kConfirmNone) << c.typed;
    } else {
      EXPECT_EQ(state::gConfirmKind, kConfirmNameEntry) << c.typed;
      // The entry starts again, on the name as it was.
      Frame();
      Frame();
      EXPECT_EQ(platform::KitGetTextInputState(gConfirmPanel.textInput), 0) << c.typed;
      EXPECT_EQ(Field(), Sjis("港")) << c.typed;
      // Closed so the next case opens a fresh entry.
      CloseConfirmPanel();
    }
    EXPECT_EQ(state::gNameSlots[1], Sjis(c.name)) << c.typed;
  }
}

TEST_F(NameEntryTest, TheOkButtonAcceptsAndTheSettingsAreWrittenFromTheEditedName) {
  // Slot 0 changes too, but it comes before the edited slot and is not written.
  state::gNameSlots[0] = Sjis("一");
  OpenEntry(2);
  EraseField();
  Type(Kind::Text, "灯子");
  Frame();
  Click(kNoX + 1, kButtonY + 1);
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  EXPECT_EQ(state::gNameSlots[2], Sjis("灯子"));
  EXPECT_EQ(Stored(1), "(none)") << "names before the edited one are not written";
  EXPECT_EQ(Stored(2), "(none)");
  // Slot 2 is NAME3 and slot 3 is NAME4; NAME4 gets the untouched current name of slot 3.
  EXPECT_EQ(Stored(3), Sjis("灯子"));
  EXPECT_EQ(Stored(4), Sjis("灯"));
  EXPECT_EQ(state::gNamesChanged, 1);
  EXPECT_EQ(gVarBankS[state::SysSlot::NamesChanged], 1);
}

TEST_F(NameEntryTest, EscRestoresTheDefaultAndWritesIt) {
  state::gNameSlots[0] = Sjis("渚");
  state::gNamesChanged = 1;
  OpenEntry(0);
  // The typed text is thrown away by Esc; slot 0 gets its default, not the typed character.
  Type(Kind::Text, "凪");
  Key(state::kKeyEsc);
  Frame();
  EXPECT_EQ(state::gConfirmKind, kConfirmNone);
  EXPECT_EQ(state::gNameSlots[0], Sjis("澪"));
  EXPECT_EQ(Stored(1), Sjis("澪"));
  EXPECT_EQ(state::gNamesChanged, 0);
  EXPECT_EQ(gVarBankS[state::SysSlot::NamesChanged], 0);
  EXPECT_FALSE(backend_->TextInputOn());
}

TEST_F(NameEntryTest, TheInputAndTheCompositionAreDrawnInThePanel) {
  OpenEntry(0);
  EXPECT_TRUE(backend_->TextInputOn());
  Type(Kind::Text, "渚");
  Type(Kind::Composition, "なぎ", 2);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  Frame();
  // The cursor bars of the input (after the current name and the character typed) and
  // of the composition. The text is the size of the prompt's characters (the pitch)
  // where twelve of them fit the panel clear of its button; this panel is too small
  // for twelve at any size, and takes the smallest, 12.
  const int size = 12;
  auto box = [&](int x, int y) {
    return std::any_of(log.begin(), log.end(), [&](const platform::DrawCall& c) {
      return c.op == "KitDrawBox" && c.args[0] == x && c.args[1] == y && c.args[3] == y + size;
    });
  };
  // The input bar sits after two characters, the current name and the typed one: x = 220 + 80 +
  // 24, y = 190 + 75 - 20.
  EXPECT_TRUE(box(kPanelX + 80 + 2 * size, kPanelY + kPanelH * 3 / 4 - 20));
  // The composition bar sits after its two characters at cursor 2: x = 250 + 24, y = 190 + 100 -
  // 30.
  EXPECT_TRUE(box(kPanelX + 30 + 2 * size, kPanelY + kPanelH - 30));
  // The input method's candidate list goes beside the composition.
  EXPECT_EQ(backend_->TextInputRect()[0], kPanelX + 30);
  EXPECT_EQ(backend_->TextInputRect()[1], kPanelY + kPanelH - 30);
  EXPECT_EQ(platform::KitGetDefaultFontSize(), platform::kKitStartFontSize) << "the kit's own size is left as it was";
}

}  // namespace
}  // namespace koru::screens
