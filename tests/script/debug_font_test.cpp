#include <gtest/gtest.h>

#include "platform/kit_soft_image.h"
#include "script/debug_font.h"

namespace koru::script {
namespace {

class DebugFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build installs a monospaced Japanese face (IPAGothic).
    ASSERT_TRUE(BuildDebugFont());
    image = platform::KitCreateSoftImage(96, 24);
    platform::KitFillSoftImage(image, 1, 2, 3, 4);
  }
  uint32_t Pixel(int x, int y) {
    const platform::SoftImage* s = platform::GetSoftImage(image);
    const uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * s->width + x) * 4];
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  // Pixels changed from the fill within columns [x0, x1).
  int Changed(int x0, int x1) {
    int n = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) != 0x04010203u;
    }
    return n;
  }
  int CellInk(int code) {
    const int index = DebugFontGlyphIndex(code);
    int ink = 0;
    for (int i = 0; i < kDebugFontCell * kDebugFontCell; ++i) {
      ink += gDebugFontGlyphs[static_cast<std::size_t>(index) * 256 + i] != 0;
    }
    return ink;
  }

  int image = -1;
};

TEST(DebugFontIndex, MapsCodesToCells) {
  struct Case {
    int code, index;
  } cases[] = {{31, -1},      {32, 0},        {'A', 33},       {223, 191},     {224, -1},
               {0x813F, -1},  {0x8140, 192},  {0x81FC, 380},   {0x8240, 381},  {0x9FFC, 6050},
               {0xA040, -1},  {0xE03F, -1},   {0xE040, 6051},  {0xEFFC, 9074}, {0xF040, -1},
               {0x88FD, -1}};
  for (const Case& c : cases) EXPECT_EQ(DebugFontGlyphIndex(c.code), c.index) << std::hex << c.code;
}

TEST_F(DebugFontTest, CellsHoldTheDrawnCharactersOnly) {
  EXPECT_GT(CellInk('A'), 10);
  EXPECT_GT(CellInk(0xB1), 10);    // half-width katakana
  EXPECT_GT(CellInk(0x88A0), 10);  // 亜
  EXPECT_EQ(CellInk(0x7F), 0);
  EXPECT_EQ(CellInk(' '), 0);
  EXPECT_EQ(CellInk(0x887F), 0);
}

TEST_F(DebugFontTest, DrawsAtMostWidthOverEightLessTwoBytes) {
  DrawDebugText("MMMMMMMMMMMM", 0, 0, image, 0xFFFFFFFF, 80);
  EXPECT_GT(Changed(56, 64), 0);  // the eighth byte
  EXPECT_EQ(Changed(64, 96), 0);  // nothing from the ninth on
  // A width below 24 leaves room for no byte: nothing is drawn at all.
  for (const int width : {23, 15, 0, -40}) {
    platform::KitFillSoftImage(image, 1, 2, 3, 4);
    DrawDebugText("MMMM", 0, 0, image, 0xFFFFFFFF, width);
    EXPECT_EQ(Changed(0, 96), 0) << width;
  }
  DrawDebugText("MMMM", 0, 0, image, 0xFFFFFFFF, 24);  // and 24 draws the first byte only
  EXPECT_GT(Changed(0, 8), 0);
  EXPECT_EQ(Changed(8, 96), 0);
}

TEST_F(DebugFontTest, CoverageIsMaskedByTheColour) {
  DrawDebugText("\x88\xa0", 8, 4, image, 0xFF00FF00, 200);  // 亜 takes two columns
  bool fullInk = false;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 96; ++x) {
      const uint32_t p = Pixel(x, y);
      if (p == 0x04010203u) continue;
      EXPECT_EQ(p & 0x00FF00FFu, 0u);
      EXPECT_EQ(p >> 24, (p >> 8) & 0xFF);
      fullInk |= p == 0xFF00FF00u;
    }
  }
  EXPECT_TRUE(fullInk);
  EXPECT_EQ(Changed(0, 8), 0);
  EXPECT_EQ(Changed(24, 96), 0);
}

// A text running over any edge is drawn exactly as the same text in a larger
// picture, cut at the edge: the part inside is whole, nothing is written outside.
TEST_F(DebugFontTest, ClipsAtEveryEdge) {
  constexpr int kMargin = 64;
  const int large = platform::KitCreateSoftImage(96 + 2 * kMargin, 24 + 2 * kMargin);
  const struct {
    bool scaled;
    int x, y;
  } cases[] = {{false, -12, -9}, {false, 90, 20}, {false, -20, 10}, {false, 40, -8},
               {true, -20, -30}, {true, 80, 10},  {true, 60, -20},  {true, -30, 0}};
  for (const auto& c : cases) {
    platform::KitFillSoftImage(image, 1, 2, 3, 4);
    platform::KitFillSoftImage(large, 1, 2, 3, 4);
    auto draw = [&c](int target, int x, int y) {
      if (c.scaled) {
        DrawScaledStringToSoftImage("\x88\xa0MM", x, y, 32, target, 0xFFFFFFFF);
      } else {
        DrawDebugText("MMMMMMMMMMMMMMMM", x, y, target, 0xFFFFFFFF, 400);
      }
    };
    draw(image, c.x, c.y);
    draw(large, c.x + kMargin, c.y + kMargin);
    EXPECT_GT(Changed(0, 96), 0) << c.x << "," << c.y;
    const platform::SoftImage* big = platform::GetSoftImage(large);
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 96; ++x) {
        const uint8_t* p = &big->pixels[(static_cast<std::size_t>(y + kMargin) * big->width + x + kMargin) * 4];
        const uint32_t expected = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        ASSERT_EQ(Pixel(x, y), expected) << c.scaled << " at " << c.x << "," << c.y << ": pixel " << x << "," << y;
      }
    }
  }
  platform::KitDeleteSoftImage(large);
  DrawDebugText("A", 0, 0, -1, 0xFFFFFFFF, 80);  // a bad handle is ignored
}

TEST_F(DebugFontTest, ScaledStringAdvancesTwoThirdsOfTheSizePerByte) {
  // At 12 points the characters start 8 pixels apart: "I" at 0, the space at 8, "I" at 16.
  DrawScaledStringToSoftImage("I I", 0, 0, 12, image, 0xFFFFFFFF);
  EXPECT_GT(Changed(0, 8), 0);
  EXPECT_EQ(Changed(8, 16), 0);
  EXPECT_GT(Changed(16, 24), 0);
}

TEST_F(DebugFontTest, CellsDrawnBeforeAnyBuildAreRenderedAsTheBuildRendersThem) {
  const std::vector<uint8_t> built = gDebugFontGlyphs;
  gDebugFontGlyphs.clear();
  // A scaled draw first leaves the face at another size; the cells still come out at 12 points.
  DrawScaledStringToSoftImage("A", 0, 0, 20, image, 0xFFFFFFFF);
  DrawDebugText("A\x88\xa0", 0, 0, image, 0xFFFFFFFF, 200);
  ASSERT_EQ(gDebugFontGlyphs.size(), built.size());
  auto cell = [](const std::vector<uint8_t>& glyphs, int code) {
    const auto from = glyphs.begin() + static_cast<std::ptrdiff_t>(DebugFontGlyphIndex(code)) * 256;
    return std::vector<uint8_t>(from, from + 256);
  };
  EXPECT_EQ(cell(gDebugFontGlyphs, 'A'), cell(built, 'A'));
  EXPECT_EQ(cell(gDebugFontGlyphs, 0x88A0), cell(built, 0x88A0));
  EXPECT_GT(CellInk('A'), 10);
  EXPECT_EQ(CellInk('B'), 0);  // not drawn yet, so not rendered
  DrawDebugText("B", 0, 0, image, 0xFFFFFFFF, 200);
  EXPECT_EQ(cell(gDebugFontGlyphs, 'B'), cell(built, 'B'));
  // A build after the lazy draws gives the same cells as a build before them.
  BuildDebugFont();
  EXPECT_TRUE(gDebugFontGlyphs == built);
}

}  // namespace
}  // namespace koru::script
