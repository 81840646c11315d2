/*
 * Checks that clearing a message page records it in the backlog and resets the page.
 * BacklogTextEntry turns a page's records into one text entry: it drops tags, line marks and
 * doubled line feeds, and gathers lower-case cv voices. ClearMessagePage adds that text to four
 * parallel lists together with the background, voices and sprites. It records only in a game
 * outside battle mode and only for pages with text, but it always empties the page lines and
 * cells. RenderTextLinesInstant lays out whole lines as cells at once. Literals are written in
 * UTF-8 and converted with Sjis before they reach the code.
 */
#include "presentation/page_clear.h"

#include "message_test_support.h"
#include "platform/kit_soft_image.h"
#include "presentation/background.h"
#include "presentation/sprites.h"

namespace koru::test {
namespace {

using namespace presentation;
namespace SysSlot = state::SysSlot;

// Marks a game as playing so pages are recorded, names the background bg01, and clears sprites,
// speaker and page voices so each list entry is predictable.
class PageClearTest : public MessagePageTest {
 protected:
  void SetUp() override {
    MessagePageTest::SetUp();
    state::gVarBankS[SysSlot::PlayState] = 1;
    gBgName = "bg01";
    gSpriteCount = 0;
    for (auto& name : gSpriteNames) name.clear();
    gPageSpeaker.clear();
    gPageVoices.clear();
  }
  // Converts each line with Sjis, adds it to the page and clears the page, which records one entry
  // per list when recording applies.
  static void Page(std::initializer_list<std::string> utf8Lines) {
    for (const std::string& line : utf8Lines) gPageLines.Add(Sjis(line));
    ClearMessagePage();
  }
  // Returns entry k of a list, counting from the oldest: after 301 pages, entry 0 is p51.
  static const std::string& Entry(int list, int k = 0) { return gBacklogLists[list].At(k); }
};

TEST_F(PageClearTest, TextEntriesLoseTagsMarksAndDoubledLineFeeds) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string text;
    std::string voices;
  } cases[] = {
      {"two records with a voice tag and a wait", {"あ[cv a01]い", "う[W 500]"}, "あい\nう", "a01"},
      {"upper-case voice tag is not a voice", {"あ[CV a01]い"}, "あい", ""},
      {"two tags in a row", {"あ[=][W 300]い"}, "あい", ""},
      {"voices in text order", {"[cv x1]あ[cv y2]", "[cv z3"}, "あ\n", "x1,y2,z3"},
      {"line marks", {"あ\\nい\\Nう"}, "あいう", ""},
      {"empty records are skipped", {"あ", "", "い"}, "あ\nい", ""},
      {"doubled line feeds", {"あ\n\n\nい"}, "あ\nい", ""},
      {"bracket without end stays", {"あ[い"}, "あ[い", ""},
      {"ruby", {"[~かん]漢"}, "漢", ""},
  };
  // Records are stripped and then joined with line feeds, so the record "[cv z3" adds an empty
  // line and gives "あ\n"; only a record that is empty from the start is skipped. A "[" with no "]"
  // stays as text, yet "[cv z3" still yields the voice z3.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::StringList lines;
    for (const std::string& line : c.lines) lines.Add(Sjis(line));
    std::string voices;
    EXPECT_EQ(BacklogTextEntry(lines, voices), Sjis(c.text));
    EXPECT_EQ(voices, c.voices);
  }
  // A trail byte 0x5C followed by "n" is no line mark: ソ is 0x83 0x5C.
  platform::StringList lines;
  lines.Add(Sjis("ソn"));
  std::string voices;
  EXPECT_EQ(BacklogTextEntry(lines, voices), Sjis("ソn"));
  // A "]" that is a trail byte does not end a tag.
  lines.Clear();
  // 0x81 is a lead byte, so "\x81]" is one two-byte character; the second "]" closes the tag,
  // leaving only あ.
  lines.Add("[\x81]]" + Sjis("あ"));
  EXPECT_EQ(BacklogTextEntry(lines, voices), Sjis("あ"));
}

TEST_F(PageClearTest, PageIsRecordedIntoFourLists) {
  gPageSpeaker = "sp";
  gPageVoices = "v00";  // the page's CV command
  gSpriteCount = 2;
  gSpriteNames[0] = "ch_a";
  gSpriteNames[1] = "ch_b";
  gLastSpriteCommandPos = 77;
  Page({"あ[cv a01]い", "う[W 500]"});
  ASSERT_EQ(gBacklogLists[kBacklogText].Count(), 1);
  EXPECT_EQ(Entry(kBacklogText), Sjis("あい\nう"));
  EXPECT_EQ(Entry(kBacklogBackground), "bg01");
  // The voices entry is the speaker, then the page's CV voice, then the voices from tags, joined
  // by commas; the sprites entry is the names followed by gLastSpriteCommandPos.
  EXPECT_EQ(Entry(kBacklogVoices), "sp,v00,a01");
  EXPECT_EQ(Entry(kBacklogSprites), "ch_a,ch_b,77");
  // Clearing consumes the speaker, the page voice and the lines, so the next page starts empty.
  EXPECT_TRUE(gPageSpeaker.empty());
  EXPECT_TRUE(gPageVoices.empty());
  EXPECT_EQ(gPageLines.Count(), 0);

  // A zoomed background records zoom and centre (8 fraction bits).
  auto& s = state::gVarBankS;
  s[SysSlot::BgState] = 2;
  s[SysSlot::BgState + 1] = 512;
  s[SysSlot::BgState + 7] = 320 * 256;
  s[SysSlot::BgState + 8] = 240 * 256;
  gSpriteCount = 0;
  Page({"え"});
  // State 2 appends slot +1 as the zoom and slots +7 and +8 as the centre: 320 * 256 = 81920 and
  // 240 * 256 = 61440.
  EXPECT_EQ(Entry(kBacklogBackground, 1), "bg01,512,81920,61440");
  EXPECT_EQ(Entry(kBacklogSprites, 1), "");
  // An empty speaker and an empty voice still leave the separator, while no sprites leave no
  // position either.
  EXPECT_EQ(Entry(kBacklogVoices, 1), ",");
}

TEST_F(PageClearTest, PagesOutsideAGameOrWithoutTextAreNotRecorded) {
  // Tags alone strip to empty text, so nothing is recorded.
  Page({"[=][W 10]"});
  state::gVarBankS[SysSlot::PlayState] = 0;
  Page({"あ"});
  state::gVarBankS[SysSlot::PlayState] = 1;
  // Battle mode stops recording even though a game is playing.
  state::gGameMode = state::kModeBattle;
  Page({"い"});
  for (const auto& list : gBacklogLists) EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(gPageLines.Count(), 0);  // emptied all the same
}

TEST_F(PageClearTest, StoreKeepsAtMost300Entries) {
  // Page 301 takes each list past 300, and the oldest 50 entries go, leaving p51 to p301.
  for (int k = 1; k <= 301; ++k) Page({"p" + std::to_string(k)});
  for (const auto& list : gBacklogLists) EXPECT_EQ(list.Count(), 251);
  EXPECT_EQ(Entry(kBacklogText), "p51");
  EXPECT_EQ(Entry(kBacklogText, 250), "p301");
  // Lists of other lengths (as a save file may hold them) are trimmed safely.
  gBacklogLists[kBacklogSprites].Clear();
  // The fiftieth page takes the text list to 301 again, and 50 entries leave every list. The
  // sprite list, which got only these 50, ends empty rather than being trimmed past its start.
  for (int k = 0; k < 50; ++k) Page({"q"});
  EXPECT_EQ(gBacklogLists[kBacklogText].Count(), 251);
  EXPECT_EQ(gBacklogLists[kBacklogSprites].Count(), 0);
}

TEST_F(PageClearTest, ClearResetsThePageAndReleasesCells) {
  const std::size_t softImages = platform::LiveSoftImageCount();
  gMessageSpeed = 100;
  // Laying out tags and text gives cells with soft images, inline actions and an override speed
  // for the clear to undo.
  Lay("亜亜[E 3][CV a][P]い[S 50]");
  gCellClickState = kCellClickWaiting;
  gTextPageOverflow = 1;
  ASSERT_GT(platform::LiveSoftImageCount(), softImages);
  ClearMessagePage();
  EXPECT_EQ(platform::LiveSoftImageCount(), softImages);
  EXPECT_EQ(gCellCount, 0);
  EXPECT_EQ(gFirstPendingCell, 0);
  EXPECT_EQ(gInlineActionCount, 0);
  EXPECT_EQ(gTextLine, 0);
  EXPECT_EQ(gTextColumn, 0);
  EXPECT_EQ(gMessageSpeedOverride, 0);
  EXPECT_EQ(gTextAppearEffect, 0);
  EXPECT_EQ(gCellClickState, kCellClickIdle);
  EXPECT_EQ(gTextPageOverflow, 0);
  // With message speed 100 the start delay becomes 255; with speed 255 it becomes 0.
  EXPECT_EQ(gTextStartDelay, 255);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(gCellSofts[i], -1);
    EXPECT_EQ(gCellGraphs[i], -1);
    EXPECT_EQ(gCellKinds[i], 0);
    EXPECT_EQ(gCellCommands[i], 0);
  }
  gMessageSpeed = 255;
  ClearMessagePage();
  EXPECT_EQ(gTextStartDelay, 0);
}

TEST_F(PageClearTest, NamePlateIsKeptOrHidden) {
  struct Case {
    int altStyle;
    int appendFlag;
    int state;
    int after;
    bool nameKept;
  } cases[] = {
      {0, 0, kNamePlateShown, kNamePlateKept, true},
      {0, 1, kNamePlateShown, kNamePlateHidden, false},
      {1, 0, kNamePlateShown, kNamePlateHidden, false},
      {0, 0, kNamePlateHidden, kNamePlateHidden, true},
      {1, 0, kNamePlateKept, kNamePlateKept, true},
  };
  // A shown plate is kept only with alt style 0 and append flag 0; otherwise it is hidden and its
  // name cleared. Hidden and kept plates stay as they are and keep the name.
  for (const Case& c : cases) {
    state::gConfig.namePlateAltStyle = c.altStyle;
    state::gVarBankS[SysSlot::AppendArchives] = c.appendFlag;
    gNamePlateState = c.state;
    gSpeakerPlateName = "name";
    ClearMessagePage();
    EXPECT_EQ(gNamePlateState, c.after) << c.altStyle << c.appendFlag << c.state;
    EXPECT_EQ(gSpeakerPlateName, c.nameKept ? "name" : "");
  }
}

TEST_F(PageClearTest, InstantRenderingLaysOutLinesAtOnce) {
  // Two lines a page: the third line, おか, is not laid out, yet no overflow is flagged.
  state::gVarBankS[SysSlot::TextWindow + 9] = 2;  // two lines per page
  platform::StringList lines;
  for (const char* line : {"あい", "うえ", "おか"}) lines.Add(Sjis(line));
  state::gTextState = 1;
  RenderTextLinesInstant(0x123456, lines);
  ASSERT_EQ(gCellCount, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(gCellCountdowns[i], 0);
    EXPECT_EQ(gCellColors[i], 0x123456);
    EXPECT_EQ(gCellLines[i], 1 + i / 2);
    EXPECT_EQ(gCellX[i], ColumnX(2 * (i % 2)));
  }
  EXPECT_EQ(gTextPageOverflow, 0);
  EXPECT_EQ(state::gTextState, 1);

  // A line ending with a one-byte character or a tag does not advance the line.
  lines.Clear();
  lines.Add(Sjis("あA"));
  lines.Add(Sjis("い[=]"));
  lines.Add(Sjis("う"));
  RenderTextLinesInstant(0xFFFFFF, lines);
  ASSERT_EQ(gCellCount, 5);
  EXPECT_EQ(gCellX[1], ColumnX(2));   // "A" laid out as a half-width glyph
  EXPECT_EQ(gCellX[2], ColumnX(3));
  EXPECT_EQ(gCellKinds[3], kCellCommand);
  EXPECT_EQ(gCellX[4], ColumnX(5));
  EXPECT_EQ(gCellLines[4], 1);
  EXPECT_EQ(state::gTextState, 0);
}

}  // namespace
}  // namespace koru::test
