#include "presentation/message_cells.h"

#include "message_test_support.h"
#include "platform/kit_draw.h"
#include "presentation/effects.h"
#include "presentation/sprites.h"
#include "state/display.h"

namespace koru::test {
namespace {

using namespace presentation;
namespace SysSlot = state::SysSlot;

// What the command cells asked of the other layers, in order.
std::vector<std::string> gActions;
int gVoiceResult = 0;
bool gVoicePlaying = false;
bool gEffectPlaying = false;

CellActionOps RecordingOps() {
  return CellActionOps{
      [](int p, const std::string& n, int t) {
        gActions.push_back("sprite " + std::to_string(p) + " " + n + " " + std::to_string(t));
      },
      [](std::string_view n) {
        gActions.push_back("voice " + std::string(n));
        return gVoiceResult;
      },
      [] { return gVoicePlaying; },
      [] { return gEffectPlaying; },
      [] { gActions.push_back("stop effect"); },
      [](std::string_view n) { gActions.push_back("multi " + std::string(n)); },
      [](const std::string& n, int t) { gActions.push_back("face " + n + " " + std::to_string(t)); },
      [](const std::string& n, int t) { gActions.push_back("bg " + n + " " + std::to_string(t)); },
      [](const std::string& n, int32_t c) { gActions.push_back("name " + n + " " + std::to_string(c)); },
      [](const std::string& n, int s, int f) {
        gActions.push_back("effect " + n + " " + std::to_string(s) + " " + std::to_string(f));
      },
  };
}

class CellDrawTest : public MessagePageTest {
 protected:
  void SetUp() override {
    MessagePageTest::SetUp();
    gActions.clear();
    gVoiceResult = 0;
    gVoicePlaying = gEffectPlaying = false;
    CellOps() = RecordingOps();
    gVoiceWaitTimer = 0;
    gEffectWaitMode = 0;
    for (auto& name : gSpriteNames) name.clear();
    state::gDrawOriginX = state::gDrawOriginY = 0;
    BuildHiraganaGraphs(0);
  }
  // One frame of the drawer at full opacity; the draws it made.
  std::vector<platform::DrawCall> Frame(int alpha = 255) {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawMessageCells(alpha);
    platform::KitRecordDraws(nullptr);
    return log;
  }
  // The glyph draws of a frame (all but the state calls).
  static std::vector<platform::DrawCall> GlyphDraws(const std::vector<platform::DrawCall>& log) {
    std::vector<platform::DrawCall> draws;
    for (const auto& c : log) {
      if (c.op != "KitSetBlendMode" && c.op != "KitSetDrawBrightness") draws.push_back(c);
    }
    return draws;
  }
  // Opacities of the glyph draws of a frame.
  static std::vector<int> Opacities(const std::vector<platform::DrawCall>& log) {
    std::vector<int> out;
    for (const auto& c : log) {
      if (c.op == "KitSetBlendMode") out.push_back(c.args[1]);
    }
    return out;
  }
  // Frames run until the cell `i` is first drawn visible (at most `limit`).
  int FramesUntilVisible(int i, int limit = 500) {
    for (int frame = 1; frame <= limit; ++frame) {
      const auto log = Frame();
      for (std::size_t k = 0; k + 1 < log.size(); ++k) {
        if (log[k].op == "KitSetBlendMode" && log[k].args[1] > 0 && GraphArg(log[k + 1]) == GraphOf(i)) return frame;
      }
    }
    return -1;
  }
  static int GraphArg(const platform::DrawCall& c) {
    if (c.op == "KitDrawGraph") return c.args[2];
    if (c.op == "KitDrawGraphPart") return c.args[6];
    if (c.op == "KitDrawGraphStretched") return c.args[4];
    return -2;
  }
  static int GraphOf(int i) {
    const int kind = gCellKinds[i];
    return kind >= kCellHiraganaFirst ? gHiraganaGraphs[kind - kCellHiraganaFirst] : gCellGraphs[i];
  }
};

TEST_F(CellDrawTest, AtFullSpeedAPageShowsInOneFrame) {
  Lay("亜あ亜");
  EXPECT_EQ(state::gTextState, 1);
  auto log = Frame();
  EXPECT_EQ(Opacities(log), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(state::gTextState, 0);
  // A page cleared at a slower speed starts at 255, which full speed takes away in one frame.
  gMessageSpeed = 100;
  ClearMessagePage();
  gMessageSpeed = 255;
  Lay("亜あ亜");
  EXPECT_EQ(gCellCountdowns[0], 255);
  log = Frame();
  EXPECT_EQ(Opacities(log), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(state::gTextState, 0);
}

TEST_F(CellDrawTest, GlyphsFadeInAtTheTextSpeedAndTakeTheirCellsSpeed) {
  gMessageSpeed = 100;
  ClearMessagePage();
  Lay("亜あ[S 200]亜あ");
  const int slow = 100 / 4 + 8, fast = 200 / 4 + 8;
  ASSERT_EQ(gTextFadeSpeed, slow);
  // Hidden while above 255, fading in from 255, shown at 0.
  auto log = Frame();
  EXPECT_EQ(gCellCountdowns[0], 255 + 53 - slow);
  EXPECT_EQ(Opacities(log)[0], 255 - 255);
  bool switched = false;
  for (int frame = 0; frame < 40; ++frame) {
    Frame();
    if (gCellCountdowns[2] <= 255 && !switched) {
      // The fade speed becomes the new cell's own as that cell starts to appear.
      EXPECT_EQ(gTextFadeSpeed, fast) << frame;
      switched = true;
    } else if (!switched) {
      EXPECT_EQ(gTextFadeSpeed, slow) << frame;
    }
  }
  EXPECT_TRUE(switched);
  EXPECT_EQ(state::gTextState, 0);
  // Window alpha scales every glyph.
  log = Frame(100);
  EXPECT_EQ(Opacities(log), (std::vector<int>{100, 100, 100, 100}));
}

TEST_F(CellDrawTest, TimedWaitHoldsTheTextAndAClickCutsIt) {
  Lay("あ[W 1000]い");
  // 1000 ms at 16 per frame: 63 frames after the text before it was shown.
  EXPECT_EQ(FramesUntilVisible(2), 64);
  ClearMessagePage();
  Lay("あ[W 1000]い");
  Frame();
  Frame();
  HastenNextCommandCell();
  EXPECT_EQ(gCellCountdowns[1], 1);
  EXPECT_EQ(FramesUntilVisible(2), 2);  // fired on the next frame, drawn on the one after
}

TEST_F(CellDrawTest, ClickRevealsTheRestAndDropsActionsNotReached) {
  gMessageSpeed = 100;
  ClearMessagePage();
  Lay("あ[CV a01]い[SPR b,2,3]う[=]え");
  Frame();
  ASSERT_EQ(state::gTextState, 1);
  FinishMessageDisplay();
  for (int i = 0; i < gCellCount; ++i) EXPECT_EQ(gCellCountdowns[i], 0) << i;
  const auto log = Frame();
  EXPECT_EQ(Opacities(log), (std::vector<int>{255, 255, 255, 255}));
  Frame();
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(state::gTextState, 0);
  // With the text all shown, a finish does nothing more; a state of 2 (auto just
  // switched off) is not cut short.
  state::gTextState = 2;
  ClearMessagePage();
  Lay("あ[W 100]い");
  state::gTextState = 2;
  FinishMessageDisplay();
  EXPECT_EQ(gCellCountdowns[1], 100);
}

TEST_F(CellDrawTest, InlineVoiceThatDidNotPlayWaitsASecondInItsPlace) {
  struct Case {
    int voiceResult;
    int skip;
    int frames;  // until the glyph after the wait shows
  } cases[] = {
      {0, 0, 3},   // played and already over: the U cell passes at once
      {1, 0, 65},  // muted: 1000 ms stand in for it (63 frames)
      {-1, 0, 65},
      {1, 1, 3},   // skipping plays no inline voice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.voiceResult);
    ClearMessagePage();
    gActions.clear();
    gVoiceResult = c.voiceResult;
    state::gSkipActive = c.skip;
    Lay("[CV a01][U]あ");
    EXPECT_EQ(FramesUntilVisible(2), c.frames);
    EXPECT_EQ(gActions, c.skip ? std::vector<std::string>{} : std::vector<std::string>{"voice A01"});
    EXPECT_EQ(gVoiceWaitTimer, 0);
  }
}

TEST_F(CellDrawTest, WaitsForVoiceEffectClickAndEffectHold) {
  // "[U CV]" waits while the voice plays, "[U SE]" while the sound effect plays.
  Lay("[U CV]あ");
  gVoicePlaying = true;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(GlyphDraws(Frame()).empty());
  EXPECT_EQ(state::gTextState, 1);
  gVoicePlaying = false;
  EXPECT_EQ(FramesUntilVisible(1), 2);

  ClearMessagePage();
  Lay("[U]あ");
  gEffectPlaying = true;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(GlyphDraws(Frame()).empty());
  gEffectPlaying = false;
  EXPECT_EQ(FramesUntilVisible(1), 2);

  // A click-wait cell waits until the input marks a press.
  ClearMessagePage();
  Lay("あ[=]い");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(gCellClickState, kCellClickWaiting);
  gCellClickState = kCellClickPressed;
  EXPECT_EQ(FramesUntilVisible(2), 2);
  EXPECT_EQ(gCellClickState, kCellClickIdle);

  // A started effect holds the text while it holds the script.
  ClearMessagePage();
  gActions.clear();
  Lay("[MANP star,2]あ");
  gEffectWaitMode = 1;
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(gActions, std::vector<std::string>{"effect STAR 2 0"});
  EXPECT_EQ(gCellCommands[0], kCommandEffectHold);
  gEffectWaitMode = 0;
  EXPECT_EQ(FramesUntilVisible(1), 2);
  EXPECT_EQ(gActions.size(), 1u);
}

TEST_F(CellDrawTest, InlineActionsFireInTextOrder) {
  Lay("[SPR ab,2,0][SE s1][FACE f,3][BG bg1][NAME bob][FLASH 1,2][SEOFF][|]あ");
  EXPECT_EQ(FramesUntilVisible(8), 9);  // one command cell per frame
  EXPECT_EQ(gActions, (std::vector<std::string>{"sprite 2 AB 4", "multi S1", "face F 3", "bg BG1 4", "name BOB -1",
                                               "stop effect"}));
  // A command cell whose action number lies outside the table does nothing.
  ClearMessagePage();
  gActions.clear();
  state::gTextState = 1;
  AddCommandCell(50);
  AddCommandCell(0);
  Frame();
  Frame();
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(state::gTextState, 1);
  Frame();
  EXPECT_EQ(state::gTextState, 0);
}

TEST_F(CellDrawTest, NewPageMarkHidesThePageBeforeIt) {
  gNamePlateState = kNamePlateShown;
  Lay("あい[P]う");
  auto draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(gFirstPendingCell, 3);
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args[1], LineY(0));  // the text after it starts on the top line
}

TEST_F(CellDrawTest, ClickBeforeANewPageMarkShowsOnlyTheLastPage) {
  gMessageSpeed = 100;
  ClearMessagePage();
  gNamePlateState = kNamePlateShown;
  Lay("あい[P]うえ[P]お");
  Frame();
  FinishMessageDisplay();
  EXPECT_EQ(gFirstPendingCell, 6);
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  const auto draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(GraphArg(draws[0]), GraphOf(6));
}

// A page shown again (a load, the rewind backlog, the gallery) appears whole on
// the next frame and its tags do nothing again: no voice, picture or sound, and
// no wait that would hide the rest of it.
TEST_F(CellDrawTest, InstantPageShowsEverythingAndFiresNothing) {
  platform::StringList lines;
  lines.Add(Sjis("あ[cv a01]い[=]う[W 2000]え"));
  lines.Add(Sjis("[SE s01][BG bg02][SPR c1,1][NAME 名][MANP m,1][U]か\\nき[C F00]く"));
  gTextColor = 0x00FF00;
  RenderTextLinesInstant(0x123456, lines);
  EXPECT_EQ(gTextColor, 0x00FF00);  // later text keeps its own colour
  int glyphs = 0;
  for (int i = 0; i < gCellCount; ++i) {
    EXPECT_EQ(gCellCountdowns[i], 0) << i;
    if (gCellKinds[i] != kCellCommand) ++glyphs;
  }
  EXPECT_EQ(glyphs, 7);
  state::gTextState = 1;
  const auto log = Frame();
  EXPECT_EQ(GlyphDraws(log).size(), 7u);
  EXPECT_EQ(Opacities(log), std::vector<int>(7, 255));
  EXPECT_TRUE(gActions.empty());
  EXPECT_EQ(gCellClickState, kCellClickIdle);
  EXPECT_EQ(state::gTextState, 0);
  EXPECT_EQ(gVoiceWaitTimer, 0);
  // "\\n" is a line break: "き" starts the third line at column 0.
  int ki = -1;
  for (int i = 0; i < gCellCount; ++i) {
    if (gCellKinds[i] == 0x82AB - 0x829D) ki = i;  // き is drawn from the hiragana graphs
  }
  ASSERT_GE(ki, 0);
  EXPECT_EQ(gCellLines[ki], 3);
  EXPECT_EQ(gCellX[ki], 0);
  // The restored page's colour tag coloured only what follows it on that page.
  EXPECT_EQ(gCellColors[ki], 0x123456);
  EXPECT_EQ(gCellColors[gCellCount - 1], 0xF00000);
  // Its actions took no numbers from the text that follows.
  Lay("[cv b02]け");
  Frame();
  EXPECT_EQ(gActions, std::vector<std::string>{"voice B02"});
}

TEST_F(CellDrawTest, InstantPageAfterANewPageMarkShowsTheLastPage) {
  platform::StringList lines;
  lines.Add(Sjis("あい[P]うえ"));
  RenderTextLinesInstant(0xFFFFFF, lines);
  state::gTextState = 1;
  const auto draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(GraphArg(draws[0]), GraphOf(gCellCount - 2));
  EXPECT_EQ(GraphArg(draws[1]), GraphOf(gCellCount - 1));
}

TEST_F(CellDrawTest, OverfullPagesCloseUpTheirLines) {
  state::gVarBankS[SysSlot::TextWindow + 2] = 5;  // window x, y
  state::gVarBankS[SysSlot::TextWindow + 3] = 7;
  state::gVarBankS[SysSlot::TextWindow + 4] = 11;  // text offset x, y
  state::gVarBankS[SysSlot::TextWindow + 5] = 13;
  state::gDrawOriginX = 100;
  state::gDrawOriginY = 200;
  Lay("あ\\nい");
  auto draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].args[0], 116);
  EXPECT_EQ(draws[1].args[1], 220 + LineY(1));
  ClearMessagePage();
  Lay("[~る]あ\\nい\\nう\\nえ");  // four lines on a three-line page
  ASSERT_EQ(gTextPageOverflow, 1);
  draws = GlyphDraws(Frame());
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].args[1], 220 + gCellY[0]);  // the ruby keeps its place
  for (int line = 0; line < 4; ++line) EXPECT_EQ(draws[1 + line].args[1], 220 + line * (kLinePitch - 8) + 4);
}

TEST_F(CellDrawTest, AppearEffectsByCountdown) {
  // The atlas cell is 20 x 30 (font size 8); the glyph's box starts at (0, 12).
  const int w = gGlyphCellWidth, h = gGlyphCellHeight;
  ASSERT_EQ(w, 20);
  ASSERT_EQ(h, 30);
  struct Case {
    int effect;
    int c;  // drawn countdown
    std::string op;
    std::vector<int> box;  // the arguments before the graph
  } cases[] = {
      {0, 0, "KitDrawGraph", {0, 12}},
      {1, 102, "KitDrawGraphPart", {0, 12 + 12, 0, 0, 20, 18}},
      {1, 0, "KitDrawGraphPart", {0, 12, 0, 0, 20, 30}},
      {2, 51, "KitDrawGraphPart", {0, 12, 4, 0, 16, 30}},
      {3, 0, "KitDrawGraphStretched", {0, 12, 20, 42}},
      {3, 153, "KitDrawGraphStretched", {10 - 4, 27 - 6, 10 + 4, 27 + 6}},
      {4, 255, "KitDrawGraphStretched", {10 - 20, 27 - 30, 10 + 20, 27 + 30}},
      {5, 100, "KitDrawGraphStretched", {10 - 17, 27 - 26, 10 + 17, 27 + 26}},
      {6, 10, "KitDrawGraphStretched", {10 - 11, 27 - 16, 10 + 11, 27 + 16}},
      {7, 0, "", {}},
      {9, 100, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effect) + " at " + std::to_string(c.c));
    ClearMessagePage();
    Lay("[E " + std::to_string(c.effect) + "]亜");
    gTextFadeSpeed = 1000;
    gCellCountdowns[0] = c.c == 0 ? 0 : c.c + 1000;
    const auto log = Frame();
    const auto draws = GlyphDraws(log);
    ASSERT_EQ(Opacities(log), std::vector<int>{255 * (255 - c.c) / 255});
    if (c.op.empty()) {
      EXPECT_TRUE(draws.empty());
      continue;
    }
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].op, c.op);
    std::vector<int> box(draws[0].args.begin(), draws[0].args.begin() + static_cast<std::ptrdiff_t>(c.box.size()));
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(draws[0].args[c.box.size()], gCellGraphs[0]);
  }
  // A cell without an effect of its own takes the default, and draws in its colour.
  ClearMessagePage();
  state::gVarBankS[SysSlot::CharAppearEffect] = 3;
  Lay("[C 84F]亜");
  const auto log = Frame();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].op, "KitSetDrawBrightness");
  EXPECT_EQ(log[0].args, (std::vector<int>{0x80, 0x40, 0xF0}));
  EXPECT_EQ(GlyphDraws(log)[0].op, "KitDrawGraphStretched");
  EXPECT_EQ(log.back().args, (std::vector<int>{255, 255, 255}));
}

}  // namespace
}  // namespace koru::test
