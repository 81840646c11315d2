#include "presentation/message_layout.h"

#include "message_test_support.h"
#include "platform/kit_soft_image.h"

namespace koru::test {
namespace {

using namespace presentation;
namespace SysSlot = state::SysSlot;

using Place = std::pair<int, int>;  // line (1-based as the cells keep it), x

std::vector<Place> Places(int from, int to) {
  std::vector<Place> places;
  for (int i = from; i < to && i < gCellCount; ++i) places.emplace_back(gCellLines[i], gCellX[i]);
  return places;
}

class LayoutTest : public MessagePageTest {};

TEST_F(LayoutTest, LineBreaksPushOutAndHanging) {
  struct Case {
    const char* name;
    std::string text;
    int indent;
    int cell;            // the cell to look at
    Place place;         // where it lands
    int cellsOnLineOne;  // how many cells the first line holds
  } cases[] = {
      // The 20th character is followed by 。 and more text: both go to the next line.
      {"push-out", Repeat("あ", 19) + "い。う", 0, 19, {2, 0}, 19},
      // A closing 。 that ends the text hangs at column 40.
      {"hanging", Repeat("あ", 20) + "。", 0, 20, {1, ColumnX(40)}, 21},
      // Any other 21st character wraps.
      {"wrap", Repeat("あ", 21), 0, 20, {2, 0}, 20},
      // With only 。 after it the 20th character stays.
      {"no push-out at the end", Repeat("あ", 19) + "い。", 0, 19, {1, ColumnX(38)}, 21},
      // Indentation: a text starts at column 2, wrapped lines too.
      {"indent", Repeat("あ", 20), 1, 19, {2, ColumnX(2)}, 19},
      {"indent first", "あ", 1, 0, {1, ColumnX(2)}, 1},
      {"opening bracket", "「あ」", 1, 0, {1, 0}, 3},
      {"opening bracket 2", "『あ", 1, 0, {1, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMessagePage();
    state::gConfig.indentMode = c.indent;
    Lay(c.text);
    ASSERT_GT(gCellCount, c.cell);
    EXPECT_EQ(Places(c.cell, c.cell + 1)[0], c.place);
    EXPECT_EQ(std::count(gCellLines.begin(), gCellLines.begin() + gCellCount, 1), c.cellsOnLineOne);
  }
}

TEST_F(LayoutTest, ExplicitBreaksAndTextEnds) {
  // A text ending with a tag leaves the column where it was; one ending with a
  // character starts the next text on a new line.
  Lay("あい[=]");
  EXPECT_EQ(gTextLine, 0);
  Lay("う");
  EXPECT_EQ(Places(3, 4), (std::vector<Place>{{1, ColumnX(4)}}));
  EXPECT_EQ(gTextLine, 1);
  EXPECT_EQ(state::gVarBankS[SysSlot::TextWindow + 1], LineY(1));
  EXPECT_EQ(state::gVarBankS[SysSlot::TextWindow], 0);
  Lay("え");
  EXPECT_EQ(Places(4, 5), (std::vector<Place>{{2, 0}}));
  // "\n" and "\N" break the line; a "\" before anything else is a character.
  ClearMessagePage();
  Lay("あ\\nい\\Nう\\x");
  EXPECT_EQ(Places(0, 5), (std::vector<Place>{{1, 0}, {2, 0}, {3, 0}, {3, ColumnX(2)}, {3, ColumnX(3)}}));
  EXPECT_EQ(gTextPageOverflow, 1);
  // A text ending in a line-break mark also continues where it stopped.
  ClearMessagePage();
  Lay("あ\\n");
  EXPECT_EQ(gTextLine, 1);
  Lay("い");
  EXPECT_EQ(Places(1, 2), (std::vector<Place>{{2, 0}}));
}

TEST_F(LayoutTest, BrokenBracketsAndLoneLeadBytes) {
  // "[" without "]" skips itself and the whole character after it.
  Lay("あ[いう");
  EXPECT_EQ(Places(0, 9), (std::vector<Place>{{1, 0}, {1, ColumnX(2)}}));
  EXPECT_EQ(gCellKinds[1], 0x82A4 - 0x829D);
  ClearMessagePage();
  Lay("あ[");
  EXPECT_EQ(gCellCount, 1);
  EXPECT_EQ(gTextLine, 0);
  // A lead byte at the very end is one byte: nothing past it is read.
  ClearMessagePage();
  LayBytes(Sjis("あ") + "\x82");
  EXPECT_EQ(gCellCount, 2);
  ClearMessagePage();
  LayBytes(Sjis("あ") + "[\x82");
  EXPECT_EQ(gCellCount, 1);
  // A trail byte that equals "]" does not close a tag.
  EXPECT_EQ(FindTagEnd("[\x81]x]", 0), 4u);
  EXPECT_EQ(FindTagEnd("[]]", 0), 2u);
  EXPECT_EQ(FindTagEnd("[]", 0), std::string::npos);
  EXPECT_EQ(FindTagEnd("[", 0), std::string::npos);
}

TEST_F(LayoutTest, TimedWaitIsCutWhileCtrlOrRightButtonIsHeld) {
  struct Case {
    platform::ScriptedEvent::Kind kind;
    int value;
    int countdown;
  } cases[] = {
      {platform::ScriptedEvent::Kind::KeyDown, 29, 125},
      {platform::ScriptedEvent::Kind::KeyDown, 157, 125},
      {platform::ScriptedEvent::Kind::ButtonDown, platform::kMouseRight, 125},
      {platform::ScriptedEvent::Kind::ButtonDown, platform::kMouseLeft, 500},
      {platform::ScriptedEvent::Kind::KeyDown, 30, 500},
  };
  for (const Case& c : cases) {
    FreshHeadlessKit().Queue({0, c.kind, c.value, 0});
    platform::CurrentBackend().Pump();
    ClearMessagePage();
    Lay("[W 500]");
    EXPECT_EQ(Cells(), (std::vector<CellRow>{{kCellCommand, 0, 0, 0, kCommandTimedWait, c.countdown}}))
        << c.value;
  }
}

TEST_F(LayoutTest, InlineTagsBecomeCommandCellsAndActions) {
  Lay("[CV a01][se s1][MANP e,3][BG bg1,0][FACE f,2][SPR ab,2,0][FLASH 1,2][SHAKE 3,4][NAME bob]"
      "[U][U CV][U SE][SEOFF][=][|][U XX][ZZZ 1][]");
  const int expectedCommands[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 100, 101, 102, 103, 105, 108};
  ASSERT_EQ(gCellCount, static_cast<int>(std::size(expectedCommands)));
  for (int i = 0; i < gCellCount; ++i) {
    EXPECT_EQ(gCellKinds[i], kCellCommand);
    EXPECT_EQ(gCellCommands[i], expectedCommands[i]);
    EXPECT_EQ(gCellCountdowns[i], 1);
  }
  struct Action {
    int kind;
    std::string text;
    int arg1;
    int arg2;
  } expected[] = {
      {kActionVoice, "A01", 0, 0},      {kActionSoundEffect, "S1", 0, 0}, {kActionEffect, "E", 3, 0},
      {kActionBackground, "BG1", 4, 0}, {kActionFace, "F", 2, 0},         {kActionSprite, "AB", 2, 4},
      {kActionFlash, "", 1, 2},         {kActionShake, "", 3, 4},         {kActionName, "BOB", 0, 0},
  };
  ASSERT_EQ(gInlineActionCount, 9);
  for (int n = 1; n <= 9; ++n) {
    EXPECT_EQ(gInlineActionKinds[n], expected[n - 1].kind) << n;
    EXPECT_EQ(gInlineActionTexts[n], expected[n - 1].text) << n;
    EXPECT_EQ(gInlineActionArgs[n], expected[n - 1].arg1) << n;
    EXPECT_EQ(gInlineActionArgs2[n], expected[n - 1].arg2) << n;
  }
}

TEST_F(LayoutTest, ActionsAndSpritePositionsAreBounded) {
  Lay(Repeat("[SE x]", 25));
  EXPECT_EQ(gInlineActionCount, kMaxInlineActions);
  EXPECT_EQ(gCellCount, kMaxInlineActions);
  ClearMessagePage();
  Lay("[SPR a,40,1][SPR a,-1,1][SPR a,39,1]");
  ASSERT_EQ(gCellCount, 1);
  EXPECT_EQ(gInlineActionArgs[1], 39);
}

TEST_F(LayoutTest, NewPageTagRestartsAtTheTop) {
  Lay("あい\\nう[P]え[S 9]");
  EXPECT_EQ(Places(0, 5), (std::vector<Place>{{1, 0}, {1, ColumnX(2)}, {2, 0}, {0, 0}, {1, 0}}));
  EXPECT_EQ(gCellCommands[3], kCommandNewPage);
  EXPECT_EQ(gMessageSpeedOverride, 9);
}

TEST_F(LayoutTest, ColourTagsAreReadUpperCased) {
  Lay("[c 0f8]あ[C]い[C 12]う");
  ASSERT_EQ(gCellCount, 3);
  EXPECT_EQ(gCellColors[0], 0x00F080);
  EXPECT_EQ(gCellColors[1], 0xFFFFFF);
  EXPECT_EQ(gCellColors[2], 0x1020FF);
  EXPECT_EQ(gTextColor, 0x1020FF);  // it outlives the page
  ClearMessagePage();
  EXPECT_EQ(gTextColor, 0x1020FF);
}

TEST_F(LayoutTest, RubyCellsStandTenPixelsApartOverTheKanji) {
  Lay("あ[~ふりがな]漢字");
  ASSERT_EQ(gCellCount, 7);
  const int rubyY = 0 * kLinePitch - 7 + 12;
  for (int k = 0; k < 4; ++k) {
    const int i = 1 + k;
    EXPECT_EQ(gCellX[i], ColumnX(2) + 10 * k) << k;
    EXPECT_EQ(gCellY[i], rubyY);
    EXPECT_EQ(gCellLines[i], 0);
    EXPECT_EQ(gCellSizes[i], 8);
    EXPECT_EQ(gCellColors[i], static_cast<int32_t>(0xFF102030));
    EXPECT_EQ(gCellSpeeds[i], 10);
  }
  EXPECT_EQ(gCellX[5], ColumnX(2));
  EXPECT_EQ(gCellX[6], ColumnX(4));
  // Blanks are skipped but keep their place; at a line start with indentation
  // the ruby starts at column 2.
  ClearMessagePage();
  state::gConfig.indentMode = 1;
  Lay("[~ふ り　る]亜");
  ASSERT_EQ(gCellCount, 4);
  EXPECT_EQ(gCellX[0], ColumnX(2));
  EXPECT_EQ(gCellX[1], ColumnX(2) + 15);
  EXPECT_EQ(gCellX[2], ColumnX(2) + 35);
  EXPECT_EQ(gCellX[3], ColumnX(2));
}

TEST_F(LayoutTest, SizeModesMakeFreeSizeCells) {
  struct Case {
    int mode;
    int size;
    int y;
    int nextColumn;
  } cases[] = {
      {1, 13, 12 - 5, 3},
      {2, 16, 12 - 12, 4},
      {3, 24, 12 - 20, 6},
  };
  for (const Case& c : cases) {
    ClearMessagePage();
    Lay("[F " + std::to_string(c.mode) + "]亜[F 0]亜");
    ASSERT_EQ(gCellCount, 2) << c.mode;
    EXPECT_EQ(gCellSizes[0], c.size);
    EXPECT_EQ(gCellY[0], c.y);
    EXPECT_EQ(gCellLines[0], 0);
    EXPECT_EQ(gCellX[1], ColumnX(c.nextColumn));
    int w = 0, h = 0;
    platform::KitGetSoftImageSize(gCellSofts[0], &w, &h);
    EXPECT_EQ(w, c.size + 12);
    EXPECT_EQ(h, c.size + 20);
  }
  ClearMessagePage();
  Lay("[F 7]亜[F 0]亜");  // an unknown size makes no cell but takes its columns
  EXPECT_EQ(Places(0, 2), (std::vector<Place>{{1, ColumnX(2)}}));
}

TEST_F(LayoutTest, GlyphCellsTakeTheirKindAndAtlasPicture) {
  gMessageSpeed = 100;
  ClearMessagePage();
  ASSERT_EQ(gTextStartDelay, 255);
  // 亜 from the atlas, あ from the shared hiragana, a tab and a code outside the
  // atlas make no cell, but the latter still delays the text after it.
  LayBytes(Sjis("亜あ") + "\t\xF0\x40" + Sjis("ア") + "\xA0");
  const int step = (255 - 100) / 3 + 2;
  ASSERT_EQ(gCellCount, 4);
  EXPECT_EQ(gCellKinds[0], kCellGlyph);
  EXPECT_EQ(gCellKinds[1], 0x82A0 - 0x829D);
  EXPECT_EQ(gCellSofts[1], -1);
  EXPECT_EQ(gCellCountdowns[0], 255 + step);
  EXPECT_EQ(gCellCountdowns[1], 255 + 2 * step);
  EXPECT_EQ(gCellCountdowns[2], 255 + 4 * step);
  EXPECT_EQ(gCellSpeeds[0], 100 / 4 + 8);
  EXPECT_EQ(gTextFadeSpeed, 100 / 4 + 8);
  EXPECT_EQ(gCellX[2], ColumnX(7));  // the tab and the outside code still took their columns
  // The picture: intensity in the colour bytes, the edge as alpha.
  const int number = GlyphNumber(0x889F);
  const uint8_t* px = platform::KitGetSoftImagePixels(gCellSofts[0]);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[0], number % 251 + 1);
  EXPECT_EQ(px[1], number % 251 + 1);
  EXPECT_EQ(px[2], number % 251 + 1);
  EXPECT_EQ(px[3], 0x80);
  EXPECT_GE(gCellGraphs[0], 0);
  // A half-width code above 0x9F has a (possibly empty) atlas cell.
  EXPECT_EQ(gCellKinds[3], kCellGlyph);
  EXPECT_GE(gCellSofts[3], 0);
}

TEST_F(LayoutTest, SpeedComesFromSkipOverrideOrSetting) {
  gMessageSpeed = 100;
  ClearMessagePage();
  Lay("亜[S 200]亜");
  EXPECT_EQ(gCellCountdowns[0], 255 + 53);
  EXPECT_EQ(gCellCountdowns[1], 255 + 53 + 20);
  EXPECT_EQ(gCellSpeeds[1], 200 / 4 + 8);
  EXPECT_EQ(gTextFadeSpeed, gCellSpeeds[0]);  // the drawer starts with cell 0's speed
  state::gSkipActive = 1;
  ClearMessagePage();
  EXPECT_EQ(gTextStartDelay, 0);
  Lay("亜亜");
  EXPECT_EQ(gCellCountdowns[1], 0);
  EXPECT_EQ(gCellSpeeds[1], 255);
}

// The speed tag's number is held to the text speed's range 0-255: numbers
// that wrap to either end of 32 bits must not overflow the cells' timing.
TEST_F(LayoutTest, SpeedTagNumbersAreHeldToTheSpeedRange) {
  gMessageSpeed = 100;
  const struct {
    const char* tag;
    int override;
  } cases[] = {
      {"[S 300]", 255}, {"[S 6666666666666666661]", 255}, {"[S -2147483648]", 0}, {"[S -5]", 0}, {"[S 254]", 254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    ClearMessagePage();
    Lay(std::string("亜") + c.tag + "亜亜");
    EXPECT_EQ(gMessageSpeedOverride, c.override);
    for (int i = 0; i < gCellCount; ++i) {
      EXPECT_GE(gCellCountdowns[i], 0) << i;
      EXPECT_LE(gCellCountdowns[i], 255 + 3 * 89) << i;
      EXPECT_GE(gCellSpeeds[i], 8) << i;
      EXPECT_LE(gCellSpeeds[i], 255) << i;
    }
  }
}

TEST_F(LayoutTest, PageHoldsAtMost2000Cells) {
  const std::size_t softImages = platform::LiveSoftImageCount();
  Lay(Repeat("亜", 2001) + "[=]");
  EXPECT_EQ(gCellCount, kMaxMessageCells);
  EXPECT_EQ(gCellKinds[kMaxMessageCells - 1], kCellGlyph);
  ClearMessagePage();
  EXPECT_EQ(platform::LiveSoftImageCount(), softImages);
}

TEST_F(LayoutTest, AutoModeWaitAndClickWaitLength) {
  EXPECT_EQ(SetAutoModeWait(10), 10);
  EXPECT_EQ(state::gAutoWaitFrames, 0);
  state::gAutoLevel = 2;
  Lay("あい");  // 4 bytes + 1
  EXPECT_EQ(state::gAutoWaitFrames, (5 / 15 + 5) * 3);
  state::gConfig.clickWaitMode = 1;
  state::gAutoWaitFrames = 0;
  Lay("あいう");
  EXPECT_EQ(gCharsSinceWait, 7);
  EXPECT_EQ(state::gAutoWaitFrames, 0);
  // A forced auto level applies when auto mode is off.
  state::gConfig.clickWaitMode = 0;
  state::gAutoLevel = 0;
  state::gVarBankS[SysSlot::ForcedAuto] = 3;
  Lay(Repeat("あ", 15));  // 31 bytes
  EXPECT_EQ(state::gAutoLevel, 3);
  EXPECT_EQ(state::gAutoWaitFrames, (31 / 15 + 5) * 4);
}

TEST_F(LayoutTest, PageStateAroundANewText) {
  gNamePlateState = kNamePlateKept;
  gSpeakerPlateName = "x";
  Lay("あ");
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  EXPECT_EQ(gSpeakerPlateName, "");
  EXPECT_EQ(state::gTextState, 1);
  EXPECT_EQ(state::gVarBankS[SysSlot::MessageWindowShown], 1);  // speed 255
  EXPECT_EQ(gPageLines.Count(), 1);
  EXPECT_TRUE(gPendingMessage.empty());
  // A call without a new text lays out nothing more.
  LayoutPendingMessage();
  EXPECT_EQ(gCellCount, 1);
  // While a system screen is shown nothing happens.
  state::gSubScreen = state::kSubConfig;
  Lay("い");
  EXPECT_EQ(gCellCount, 1);
  EXPECT_FALSE(gPendingMessage.empty());
  // An empty page ends the text state.
  state::gSubScreen = state::kSubNone;
  gPendingMessage.clear();
  gPageLines.Clear();
  LayoutPendingMessage();
  EXPECT_EQ(state::gTextState, 0);
}

TEST_F(LayoutTest, PlayerNamesAreSubstitutedOnce) {
  state::gNameSlots[0] = Sjis("$0＄１");
  state::gNameSlots[1] = "B";
  state::gNameSlots[3] = "D";
  EXPECT_EQ(SubstitutePlayerNames(Sjis("＄０と$1と$2$3$4＄０")), Sjis("$0＄１とBとD$4$0＄１"));
  // A trail byte is never the start of a marker.
  EXPECT_EQ(SubstitutePlayerNames("\x81$0"), std::string("\x81$") + "0");
}

TEST(KinsokuTest, Classes) {
  struct Case {
    const char* utf8;
    int kinsoku;
  } cases[] = {
      {"々", 1}, {"ァ", 1}, {"ッ", 1}, {"ヶ", 1}, {"ぁ", 1}, {"っ", 1}, {"ゎ", 1}, {"、", 2}, {"。", 2},
      {"」", 2}, {"』", 2}, {"・", 3}, {"？", 3}, {"！", 3}, {"ー", 3}, {"～", 3}, {"…", 3}, {"】", 3},
      {"あ", 0}, {"「", 0}, {"亜", 0}, {"ア", 0},
  };
  for (const Case& c : cases) {
    const std::string s = Sjis(c.utf8);
    EXPECT_EQ(GetKinsokuClass(platform::SjisCharCode(s, 0)), c.kinsoku) << c.utf8;
  }
  EXPECT_EQ(GetKinsokuClass(0x815C), 3);  // ―
  EXPECT_EQ(GetKinsokuClass(0x817C), 3);  // －
  EXPECT_EQ(GetKinsokuClass('a'), 0);
}

TEST(PreWrapTest, BreaksBeforeACharacterThatMayStartALine) {
  struct Case {
    const char* name;
    std::string text;
    int indent;
    std::string wrapped;
  } cases[] = {
      {"plain", Repeat("あ", 25), 0, Repeat("あ", 20) + "\\n" + Repeat("あ", 5)},
      {"kinsoku", Repeat("あ", 19) + "い。う", 0, Repeat("あ", 19) + "\\nい。う"},
      {"indent", Repeat("あ", 21), 1, Repeat("あ", 19) + "\\n" + Repeat("あ", 2)},
      {"tags count nothing", "[~" + Repeat("あ", 30) + "]" + Repeat("あ", 20), 0,
       "[~" + Repeat("あ", 30) + "]" + Repeat("あ", 20)},
      {"never inside a tag", Repeat("あ", 19) + "[~いい]い。", 0, Repeat("あ", 19) + "[~いい]\\nい。"},
      {"two lines", Repeat("あ", 45), 0, Repeat("あ", 20) + "\\n" + Repeat("あ", 20) + "\\n" + Repeat("あ", 5)},
      // The search for a break stays inside the current line and must end.
      {"no place to break", "あ" + Repeat("ー", 40), 0, "あ" + Repeat("ー", 40)},
      {"broken bracket", Repeat("あ", 20) + "[い", 0, Repeat("あ", 20) + "[い"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreWrapText(Sjis(c.text), 20, c.indent), Sjis(c.wrapped)) << c.name;
  }
  // Degenerate geometry still ends, one character per line.
  EXPECT_EQ(PreWrapText(Sjis("あいう"), 0, 0), Sjis("あ\\nい\\nう"));
}

TEST_F(LayoutTest, PreWrappedTextIsLaidOutAndEnds) {
  state::gConfig.preWrapText = 1;
  Lay("あ" + Repeat("ー", 40));
  EXPECT_EQ(gCellCount, 41);
  ClearMessagePage();
  Lay(Repeat("あ", 19) + "い。う");
  EXPECT_EQ(Places(19, 22), (std::vector<Place>{{2, 0}, {2, ColumnX(2)}, {2, ColumnX(4)}}));
}

}  // namespace
}  // namespace koru::test
