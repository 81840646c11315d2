// The sample game, as its build made it, on a 640 x 480 headless screen: its text
// lines appear glyph by glyph in the message window under the speaker's name
// plate, with an inline colour and a ruby; a click shows the rest of the page,
// the next one clears it into the backlog store. Frames mid-line and at the page
// end are compared with reference pictures in tests/data/message_window/
// (KORU_UPDATE_REFERENCES=1 writes them anew).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/new_game.h"
#include "core/startup.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/text_draw.h"
#include "resources/engine_archive.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/display.h"
#include "tests/support/sample_game.h"

namespace koru::test {
namespace {

using namespace presentation;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
using state::gVarBankG;
using state::gVarBankS;

const std::filesystem::path kReferences = std::filesystem::path(KORU_SOURCE_DIR) / "tests" / "data" / "message_window";

class SampleMessageWindow : public SampleGameTest {
 protected:
  void SetUp() override {
    SampleGameTest::SetUp();
    if (IsSkipped()) return;
    // A 640 x 480 screen: a fresh kit whose clock still moves on with the records.
    backend_ = &FreshHeadlessKit(640, 480);
    gClockForSteps = backend_;
    core::Ops().stepScript = StepScriptOnTheClock;
    state::gScreenWidth = state::gDisplayWidth = 640;
    state::gScreenHeight = state::gDisplayHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    core::gClickWaitFrame = core::gClickWaitTicks = 0;
    gWindowFade = WindowFade{};
    core::InterpOps() = core::DefaultInterpreterOps();

    // The start-up's share: window parts, the gothic face at the record's size, the
    // hiragana, a new game.
    state::ApplySettingDefaults();  // a first start: no settings stored yet
    LoadSystemParts();
    state::gFontName = platform::Utf8ToSjis("ＭＳ ゴシック").value();
    state::gFontSize = state::gConfig.fontSizeBase;
    LoadOrBuildFontAtlas();
    BuildHiraganaGraphs(0);
    core::ResetGameVariables();
    gVarBankS[SysSlot::PlayState] = 1;
    gTextColor = 0xFFFFFF;
    gTextSizeMode = 0;
    Start("story");
  }
  void RunToPageWait() {
    for (int f = 0; f < 300 && state::gScriptWait != state::kWaitPageClick; ++f) Frame();
    ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  }
  // The left button pressed for one frame and let go in the next, through the
  // input poll: a press while the text still appears shows it whole, a press on
  // a page shown whole clears it and lets the script go on.
  void Press() {
    backend_->Queue({0, platform::ScriptedEvent::Kind::ButtonDown, platform::kMouseLeft});
    backend_->Pump();
    Frame();
  }
  void Release() {
    backend_->Queue({0, platform::ScriptedEvent::Kind::ButtonUp, platform::kMouseLeft});
    backend_->Pump();
    Frame();
  }
  void Click() {
    Press();
    Release();
  }

  // The frame now on the back buffer against its reference picture (colours only).
  static void ExpectFrame(const std::string& name) {
    const platform::ScreenBuffer& screen = platform::BackBuffer();
    const std::filesystem::path path = kReferences / (name + ".png");
    if (std::getenv("KORU_UPDATE_REFERENCES") != nullptr) {
      std::filesystem::create_directories(kReferences);
      ASSERT_TRUE(platform::WritePng(path.string(), screen.pixels.data(), screen.width, screen.height));
    }
    std::vector<uint32_t> reference;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::ReadPng(path.string(), &reference, &w, &h)) << path;
    ASSERT_EQ(w, screen.width);
    ASSERT_EQ(h, screen.height);
    int differing = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
      differing += (reference[i] & 0xFFFFFFu) != (screen.pixels[i] & 0xFFFFFFu);
    }
    EXPECT_EQ(differing, 0) << name << ": pixels differ from " << path;
  }
  // Glyph cells of the page that are fully shown.
  static int ShownGlyphs() {
    int shown = 0;
    for (int i = gFirstPendingCell; i < gCellCount; ++i) {
      shown += gCellKinds[i] != kCellCommand && gCellLines[i] != 0 && gCellCountdowns[i] == 0;
    }
    return shown;
  }

};

TEST_F(SampleMessageWindow, TextAppearsGlyphByGlyphAndClicksFinishAndClearThePage) {
  // The first two pages, no speaker: each click shows the rest, the next clears it.
  for (int page = 0; page < 2; ++page) {
    RunToPageWait();
    EXPECT_EQ(gNamePlateState, kNamePlateHidden);
    Click();
    EXPECT_EQ(state::gTextState, 0);
    EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
    // The third page, laid out by the click that clears the second, appears at a speed
    // of its own (the story's start, a new game, took the player's).
    if (page == 1) gMessageSpeed = 100;
    Click();
  }
  // The third page: "#MIO" names the speaker; the line has a coloured word and a ruby.
  RunToPageWait();
  ASSERT_EQ(gSpeakerPlateName, state::gNameSlots[0]);
  ASSERT_EQ(gNamePlateState, kNamePlateShown);
  const std::string line = gPageLines.items.back();
  EXPECT_NE(line.find("[~"), std::string::npos);
  EXPECT_NE(line.find("[C "), std::string::npos);
  int glyphs = 0;
  for (int i = 0; i < gCellCount; ++i) glyphs += gCellKinds[i] != kCellCommand && gCellLines[i] != 0;
  for (int f = 0; f < 12; ++f) Frame();
  const int midway = ShownGlyphs();
  EXPECT_GT(midway, 2);
  EXPECT_LT(midway, glyphs);
  EXPECT_EQ(state::gTextState, 1);
  ExpectFrame("mid_line");

  // A click shows the rest at once; the click-wait icon appears with the whole page.
  Press();
  EXPECT_EQ(ShownGlyphs(), glyphs);
  EXPECT_EQ(state::gTextState, 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
  ExpectFrame("page_end");
  Release();

  // The next click clears the page into the backlog store.
  const int pages = gBacklogLists[kBacklogText].Count();
  Press();
  EXPECT_EQ(gCellCount, 0);
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  ASSERT_EQ(gBacklogLists[kBacklogText].Count(), pages + 1);
  EXPECT_EQ(gBacklogLists[kBacklogText].items.back(),
            platform::Utf8ToSjis("今日、その祖父から手紙が届いた。").value());
  EXPECT_EQ(gBacklogLists[kBacklogVoices].items.back(), state::gNameSlots[0] + ",");
  // The plate stays for the next page until its text arrives.
  EXPECT_EQ(gNamePlateState, kNamePlateKept);
}

}  // namespace
}  // namespace koru::test
