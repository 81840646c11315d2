#include "presentation/text_draw.h"

#include "message_test_support.h"
#include "platform/font_face.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/message_window.h"

namespace koru::test {
namespace {

using namespace presentation;

class TextDrawTest : public MessagePageTest {
 protected:
  void SetUp() override {
    MessagePageTest::SetUp();
    // An atlas whose cells are blank but for a mark at their top-left corner:
    // intensity (glyph number % 200) + 20, edge 255.
    std::fill(gGlyphAtlas.begin(), gGlyphAtlas.end(), 0);
    const int plane = gGlyphCellWidth * gGlyphCellHeight;
    for (int n = 0; n < kGlyphAtlasCells; ++n) {
      uint8_t* cell = gGlyphAtlas.data() + static_cast<std::ptrdiff_t>(n) * gGlyphCellBytes;
      cell[0] = static_cast<uint8_t>(n % 200 + 20);
      cell[plane] = 255;
    }
  }
  int Image(int w, int h, uint32_t fill = 0) {
    const int soft = platform::KitCreateSoftImage(w, h);
    platform::KitFillSoftImage(soft, (fill >> 16) & 0xFF, (fill >> 8) & 0xFF, fill & 0xFF, fill >> 24);
    return soft;
  }
  static uint32_t Pixel(int soft, int x, int y) {
    const platform::SoftImage* s = platform::GetSoftImage(soft);
    const uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * s->width + x) * 4];
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  // Columns of row y holding a glyph mark (alpha 255), with their pixels.
  static std::vector<std::pair<int, uint32_t>> Marks(int soft, int y = 0) {
    const platform::SoftImage* s = platform::GetSoftImage(soft);
    std::vector<std::pair<int, uint32_t>> marks;
    for (int x = 0; x < s->width; ++x) {
      if (Pixel(soft, x, y) >> 24 == 0xFF) marks.emplace_back(x, Pixel(soft, x, y));
    }
    return marks;
  }
  // The pixel a glyph mark of `code` gives in `colour`.
  static uint32_t MarkOf(int code, uint32_t colour) {
    const uint32_t v = static_cast<uint32_t>(GlyphNumber(code) % 200 + 20);
    return 0xFF000000u | ((v * 0x010101u) & colour);
  }
};

TEST_F(TextDrawTest, GlyphPixelsAreOredInTintedWithTheEdgeAsAlpha) {
  // A cell with an inked pixel and an edge-only pixel.
  uint8_t* cell = gGlyphAtlas.data() + static_cast<std::ptrdiff_t>(GlyphNumber('A')) * gGlyphCellBytes;
  const int plane = gGlyphCellWidth * gGlyphCellHeight;
  cell[0] = 0xC4;
  cell[plane] = 0x90;
  cell[1] = 0;
  cell[plane + 1] = 0x21;
  const int soft = Image(4, 4, 0x01000001);
  DrawGlyphIntoSoftImage('A', 0x00FF0F00, 1, soft, 2);
  EXPECT_EQ(Pixel(soft, 1, 2), (0x01000001u | 0x90000000u | (0xC4C4C4u & 0x00FF0F00u)));
  EXPECT_EQ(Pixel(soft, 2, 2), 0x21000001u);  // no ink: the edge alone
  EXPECT_EQ(Pixel(soft, 0, 2), 0x01000001u);
  EXPECT_EQ(Pixel(soft, 1, 1), 0x01000001u);
  // Blanks, control codes and codes outside the atlas draw nothing.
  const int blank = Image(30, 40);
  for (int code : {0x20, 0x1F, 0xA040, 0xF040, 0x8120}) DrawGlyphIntoSoftImage(code, 0xFFFFFF, 0, blank, 0);
  EXPECT_TRUE(Marks(blank).empty());
}

TEST_F(TextDrawTest, GlyphsAreClippedAtEveryEdge) {
  // Full-ink cells: every pixel of the cell lands where it falls inside the image.
  std::fill(gGlyphAtlas.begin(), gGlyphAtlas.end(), 0xFF);
  const int w = gGlyphCellWidth, h = gGlyphCellHeight;
  struct Case {
    int x, y;
  } cases[] = {{-5, -7}, {-w + 1, 0}, {0, -h + 1}, {6, 9}, {-w, 0}, {0, -h}, {10, 0}, {0, 12}, {-1000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const int soft = Image(10, 12);
    DrawGlyphIntoSoftImage(0x889F, 0xFFFFFF, c.x, soft, c.y);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= c.x && x < c.x + w && y >= c.y && y < c.y + h;
        EXPECT_EQ(Pixel(soft, x, y), inside ? 0xFFFFFFFFu : 0u) << x << "," << y;
      }
    }
  }
}

TEST_F(TextDrawTest, VisibleLengthLeavesTagsOut) {
  struct Case {
    std::string text;
    int length;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {Sjis("あい"), 4},
      {"[C 123]", 0},
      {Sjis("あ[C 0F0]い"), 4},
      {"a[\x81]b]c", 4},  // a trail byte "]" does not close the tag; the two-byte character counts
      {Sjis("あ[い"), 4},
      // Two-byte characters inside a tag count as they do outside it; one-byte ones do not.
      {Sjis("[~かん]漢"), 6},
      {Sjis("[NAME 太郎]こんにちは"), 14},
      {Sjis("[C F00]赤"), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(VisibleTextLength(c.text), c.length) << c.text;
}

TEST_F(TextDrawTest, StringsRunAtTheirPitchUntilTheRightEdge) {
  const int wide = Image(100, 40);
  DrawColouredStringToSoftImage(Sjis("aあb"), 2, 0, 0xFFFFFF, wide, 24);
  EXPECT_EQ(Marks(wide), (std::vector<std::pair<int, uint32_t>>{
                             {2, MarkOf('a', 0xFFFFFF)}, {14, MarkOf(0x82A0, 0xFFFFFF)}, {38, MarkOf('b', 0xFFFFFF)}}));
  // The string ends once the next column would reach the right edge.
  const int narrow = Image(40, 40);
  DrawColouredStringToSoftImage(Sjis("aあb"), 2, 0, 0xFFFFFF, narrow, 24);
  EXPECT_EQ(Marks(narrow).size(), 2u);
  // The plain form draws in the first text colour; tags are drawn as text.
  state::gVarBankS[state::SysSlot::TextColours] = 0xFF00FF00;
  const int plain = Image(200, 40);
  DrawStringToSoftImage("[C]", 0, 0, plain, 10);
  EXPECT_EQ(Marks(plain), (std::vector<std::pair<int, uint32_t>>{
                              {0, MarkOf('[', 0xFF00FF00)}, {5, MarkOf('C', 0xFF00FF00)}, {10, MarkOf(']', 0xFF00FF00)}}));
}

TEST_F(TextDrawTest, CentredStringsTakeColourTagsAndNeverOverflow) {
  const int soft = Image(100, 40);
  DrawCentredTaggedString(Sjis("あ[C F00]い"), 0, 24, soft, 0xFFFFFF);
  // Four visible bytes, 48 pixels: centred at 26; the tag neither draws nor counts.
  EXPECT_EQ(Marks(soft), (std::vector<std::pair<int, uint32_t>>{{26, MarkOf(0x82A0, 0xFFFFFF)},
                                                                {50, MarkOf(0x82A2, 0xF00000)}}));
  const int narrow = Image(40, 40);
  DrawCentredTaggedString(Sjis("あいう"), 0, 24, narrow, 0xFFFFFF);
  EXPECT_TRUE(Marks(narrow).empty());
  // A tag left open runs to the end of the text.
  const int open = Image(100, 40);
  DrawCentredTaggedString("ab[C 0F0", 0, 24, open, 0xFFFFFF);
  EXPECT_EQ(Marks(open).size(), 2u);
}

TEST_F(TextDrawTest, LargeStringsRenderEachGlyphAndStepOverFullWidthBlanks) {
  if (platform::FindFontFile(state::gFontName, false).path.empty()) GTEST_SKIP() << "no Japanese face installed";
  const int soft = Image(200, 60);
  // Size 30 renders at 24 pixels in 36 x 44 planes; the blank takes its two columns.
  DrawLargeStringToSoftImage(Sjis("亜　亜"), 0, 0, soft, 0x00FF00, 30, 24);
  auto inkBetween = [&](int x0, int x1) {
    int ink = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = Pixel(soft, x, y);
        if (p >> 24 == 0) continue;
        ++ink;
        EXPECT_EQ(p & 0xFF00FFu, 0u) << x << "," << y;  // only the colour's green
      }
    }
    return ink;
  };
  EXPECT_GT(inkBetween(0, 36), 20);
  EXPECT_GT(inkBetween(48, 84), 20);
  EXPECT_EQ(inkBetween(84, 200), 0);
  // Codes of 32 and below draw nothing.
  const int blank = Image(60, 60);
  DrawFreeSizeGlyphIntoSoftImage(' ', 0xFFFFFF, 0, 30, blank, 0);
  EXPECT_EQ(Pixel(blank, 20, 20), 0u);
}

TEST_F(TextDrawTest, SpeakerNameIsCentredAndSetNarrowerUntilItFitsThePlate) {
  state::gConfig.namePlateCentred = 1;
  state::gConfig.namePlateWidth = 200;
  state::gConfig.charPitch = 24;
  gNamePlateSoft = Image(200, 30);
  // Centred by its glyphs as drawn, a mark a cell here: the marks span 0 to 168 + 1 of
  // a 200 x 30 plate, so they start at (200 - 169) / 2 = 15, on row (30 - 1) / 2 = 14.
  const std::string name = Sjis("あいうえおかきく");  // 16 bytes, 192 pixels at pitch 24
  SetSpeakerName(name, 0x00FF00);
  auto marks = Marks(gNamePlateSoft, 14);
  ASSERT_EQ(marks.size(), 8u);
  EXPECT_EQ(marks[0], (std::pair<int, uint32_t>{15, MarkOf(0x82A0, 0x00FF00)}));
  EXPECT_EQ(marks[7].first, 15 + 7 * 24);
  EXPECT_EQ(gNamePlateState, kNamePlateShown);
  EXPECT_EQ(gSpeakerPlateName, name);
  EXPECT_GE(gNamePlateGraph, 0);
  // Wider than the plate at its pitch (240 pixels): set narrower, 20 pixels apart, the
  // first pitch at which its marks (9 x 20 + 1 = 181 pixels) fit inside the plate
  // with a quarter of the pitch (6) to spare on either side; all ten of them, centred,
  // on the same row.
  SetSpeakerName(Sjis("あいうえおかきくけこ"), 0x00FF00);
  marks = Marks(gNamePlateSoft, 14);
  ASSERT_EQ(marks.size(), 10u);
  EXPECT_EQ(marks[0], (std::pair<int, uint32_t>{9, MarkOf(0x82A0, 0x00FF00)}));
  EXPECT_EQ(marks[9].first, 9 + 9 * 20);
  // Drawn again from a cleared plate; -1 is white; not centred starts at 0.
  state::gConfig.namePlateCentred = 0;
  SetSpeakerName(Sjis("み"), -1);
  EXPECT_EQ(Marks(gNamePlateSoft), (std::vector<std::pair<int, uint32_t>>{{0, MarkOf(0x82DD, 0xFFFFFF)}}));
  // The empty name hides the plate.
  SetSpeakerName("", 0);
  EXPECT_EQ(gNamePlateState, kNamePlateHidden);
  EXPECT_TRUE(gSpeakerPlateName.empty());
  // Without a plate image the name is still taken.
  gNamePlateSoft = -1;
  SetSpeakerName(Sjis("み"), -1);
  EXPECT_EQ(gNamePlateState, kNamePlateShown);
  platform::KitDeleteGraph(gNamePlateGraph);
  gNamePlateGraph = -1;
}

TEST_F(TextDrawTest, HiraganaGraphsFollowTheAtlas) {
  // Mode 0 also empties the message cells.
  gCellSofts[5] = platform::KitCreateSoftImage(1, 1);
  gCellKinds[5] = 7;
  BuildHiraganaGraphs(0);
  EXPECT_EQ(gCellSofts[5], -1);
  EXPECT_EQ(gCellKinds[5], kCellGlyph);
  for (int k = 0; k < kHiraganaCount; ++k) {
    ASSERT_GE(gHiraganaSoftImages[k], 0) << k;
    ASSERT_GE(gHiraganaGraphs[k], 0) << k;
    const uint8_t* px = platform::KitGetSoftImagePixels(gHiraganaSoftImages[k]);
    EXPECT_EQ(px[0], GlyphNumber(0x829F + k) % 200 + 20);
    EXPECT_EQ(px[3], 255);
  }
  EXPECT_EQ(gHiraganaSoftImages[kHiraganaCount], -1);
  // After a device loss only the graphs are made again.
  const int soft = gHiraganaSoftImages[0];
  const int graph = gHiraganaGraphs[0];
  BuildHiraganaGraphs(1);
  EXPECT_EQ(gHiraganaSoftImages[0], soft);
  EXPECT_NE(gHiraganaGraphs[0], graph);
  EXPECT_EQ(platform::GetGraph(graph), nullptr);
  // After the atlas was rebuilt the glyphs show the new face.
  std::fill(gGlyphAtlas.begin(), gGlyphAtlas.end(), 0x33);
  const std::size_t live = platform::LiveSoftImageCount();
  BuildHiraganaGraphs(2);
  EXPECT_EQ(platform::LiveSoftImageCount(), live);
  EXPECT_EQ(platform::KitGetSoftImagePixels(gHiraganaSoftImages[0])[0], 0x33);
  EXPECT_EQ(platform::GetGraph(gHiraganaGraphs[0])->pixels[0] >> 24, 0x33u);
}

}  // namespace
}  // namespace koru::test
