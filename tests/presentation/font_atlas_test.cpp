#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/font_face.h"
#include "platform/kit_soft_image.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "platform/vector_level.h"
#include "presentation/font_atlas.h"
#include "state/registry.h"
#include "support/scratch_folder.h"
#include "tests/support/planted_fifo.h"

namespace koru::presentation {
namespace {

namespace fs = std::filesystem;

std::string Sjis(const char* utf8) { return platform::Utf8ToSjis(utf8).value(); }

// Font settings for a test, and a private working folder for the atlas file.
class FontAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDir_ = fs::current_path();
    dir_ = test::ScratchFolder() / "atlas";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    platform::SetSettingsFolderForTests(dir_.string());
    state::gRegistryKey = "koru_test";
    state::gRegistrySection = "atlas";
    gFontName = Sjis("ＭＳ ゴシック");
    gFontSize = 12;
    gFontBold = gFontAdjust = gFontYAdjust = gFontPrimitive = 0;
    state::gConfig.heartGlyph = 0;
    state::gConfig.heartBitmap = {};
    gGaijiChars.clear();
    std::fill(std::begin(gGaijiGraphs), std::end(gGaijiGraphs), -1);
    gFontAtlasThreads = 0;
    SetGlyphCellSize();
    gGlyphAtlas.clear();
  }
  void TearDown() override {
    fs::current_path(oldDir_);
    fs::remove_all(dir_);
  }
  std::vector<uint8_t> FileBytes() {
    std::ifstream in(kFontAtlasFileName, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  // Intensity (plane 0) or edge (plane 1) value of a cell pixel.
  static int Cell(int code, int plane, int x, int y) {
    const uint8_t* p = GlyphCellPlanes(GlyphNumber(code));
    return p[plane * gGlyphCellWidth * gGlyphCellHeight + y * gGlyphCellWidth + x];
  }
  static int Ink(const uint8_t* plane, int w, int h) {
    return static_cast<int>(std::count_if(plane, plane + w * h, [](uint8_t v) { return v != 0; }));
  }
  static int CellInk(int code, int plane) {
    const uint8_t* p = GlyphCellPlanes(GlyphNumber(code));
    return Ink(p + plane * gGlyphCellWidth * gGlyphCellHeight, gGlyphCellWidth, gGlyphCellHeight);
  }
  static bool CellBorderClear(int code, int plane) {
    const int w = gGlyphCellWidth, h = gGlyphCellHeight;
    for (int x = 0; x < w; ++x) {
      if (Cell(code, plane, x, 0) || Cell(code, plane, x, h - 1)) return false;
    }
    for (int y = 0; y < h; ++y) {
      if (Cell(code, plane, 0, y) || Cell(code, plane, w - 1, y)) return false;
    }
    return true;
  }
  fs::path oldDir_, dir_;
};

TEST(GlyphNumberTest, NumbersTheAtlasRanges) {
  struct Case {
    int code;
    int number;
  } cases[] = {
      {0x20, 0},      {0x41, 33},     {0xDF, 191},    {0x7F, 95},     {0x8140, 192},
      {0x817E, 254},  {0x8180, 256},  {0x81FC, 380},  {0x8240, 381},  {0x9FFC, 6050},
      {0xE040, 6051}, {0xEFFC, 9074}, {0x1F, -1},     {0xE0, -1},     {0x813F, -1},
      {0x81FD, -1},   {0xA040, -1},   {0xF040, -1},   {0xFC40, -1},   {0x10041, -1},
      {-1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphNumber(c.code), c.number) << std::hex << c.code;
  EXPECT_TRUE(IsDrawnAtlasCode(0x20));
  EXPECT_TRUE(IsDrawnAtlasCode(0xA1));
  EXPECT_FALSE(IsDrawnAtlasCode(0x7F));
  EXPECT_FALSE(IsDrawnAtlasCode(0xA0));
  EXPECT_FALSE(IsDrawnAtlasCode(0x817F));
  EXPECT_TRUE(IsDrawnAtlasCode(0x8180));
}

TEST(GlyphBlurTest, OnePixelDotBecomesASoftBlob) {
  constexpr int n = 11;
  uint8_t dot[n * n] = {};
  dot[5 * n + 5] = 255;
  // One thickening pass: centre 2 x 255, sides 255, corners 127, times 512 / 2048.
  uint8_t once[n * n] = {};
  BlurPlane(dot, once, n, n, 512);
  EXPECT_EQ(once[5 * n + 5], 127);
  EXPECT_EQ(once[4 * n + 5], 63);
  EXPECT_EQ(once[5 * n + 6], 63);
  EXPECT_EQ(once[4 * n + 4], 31);
  EXPECT_EQ(once[3 * n + 5], 0);

  uint8_t edge[n * n] = {}, work[n * n] = {};
  BuildEdgePlane(dot, edge, work, n, n);
  const uint8_t centreRow[n] = {0, 1, 13, 48, 99, 124, 99, 48, 13, 1, 0};
  for (int x = 0; x < n; ++x) EXPECT_EQ(edge[5 * n + x], centreRow[x]) << x;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(edge[i], 0);
    EXPECT_EQ(edge[(n - 1) * n + i], 0);
    EXPECT_EQ(edge[i * n], 0);
    EXPECT_EQ(edge[i * n + n - 1], 0);
  }
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      EXPECT_EQ(edge[y * n + x], edge[x * n + y]);
      EXPECT_EQ(edge[y * n + x], edge[(n - 1 - y) * n + (n - 1 - x)]);
    }
  }
}

// Wide rows take the eight-pixel path; every pixel must match the formula.
TEST(GlyphBlurTest, WideRowsFollowTheFormula) {
  constexpr int w = 43, h = 7;
  uint8_t src[w * h];
  uint32_t seed = 12345;
  for (uint8_t& v : src) {
    seed = seed * 1103515245u + 12345u;
    v = static_cast<uint8_t>((seed >> 16) % 3 == 0 ? 255 : (seed >> 8) & 0xFF);
  }
  for (int a : {512, 384, 200}) {
    uint8_t out[w * h] = {};
    BlurPlane(src, out, w, h, a);
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        auto at = [&](int dx, int dy) { return static_cast<int>(src[(y + dy) * w + x + dx]); };
        const int sum = at(-1, -1) / 2 + at(0, -1) + at(1, -1) / 2 + at(-1, 0) + 2 * at(0, 0) + at(1, 0) +
                        at(-1, 1) / 2 + at(0, 1) + at(1, 1) / 2;
        const int expected = a * sum >= 0x80000 ? 255 : (a * sum) >> 11;
        ASSERT_EQ(out[y * w + x], expected) << "a " << a << " at " << x << "," << y;
      }
    }
  }
}

// The edge plane only works around the ink; it must equal four passes over the whole plane.
TEST(GlyphBlurTest, EdgePlaneEqualsFourWholePasses) {
  constexpr int w = 37, h = 29;
  uint32_t seed = 99;
  for (int trial = 0; trial < 20; ++trial) {
    uint8_t ink[w * h] = {};
    const int x0 = trial % 30, y0 = trial % 20, bw = 1 + trial % 7, bh = 1 + trial % 9;
    for (int y = y0; y < std::min(h, y0 + bh); ++y) {
      for (int x = x0; x < std::min(w, x0 + bw); ++x) {
        seed = seed * 1103515245u + 12345u;
        ink[y * w + x] = static_cast<uint8_t>((seed >> 16) & 0xFF);
      }
    }
    uint8_t a[w * h] = {}, b[w * h] = {}, edge[w * h] = {}, work[w * h];
    std::fill(std::begin(work), std::end(work), 0xAB);  // stale scratch must not matter
    BlurPlane(ink, a, w, h, 512);
    BlurPlane(a, b, w, h, 384);
    BlurPlane(b, a, w, h, 384);
    BlurPlane(a, b, w, h, 384);
    BuildEdgePlane(ink, edge, work, w, h);
    ASSERT_TRUE(std::equal(std::begin(b), std::end(b), std::begin(edge))) << trial;
  }
}

// The SSE2 and AVX2 forms (where the processor has AVX2) at widths below,
// between and above their steps: every pixel as the formula gives it.
TEST(GlyphBlurTest, EveryVectorFormFollowsTheFormula) {
  uint32_t seed = 4321;
  for (int level : {1, 2}) {
    if (level == 2 && !platform::ProcessorHasAvx2()) continue;
    platform::UseVectorLevel(level);
    for (int w : {5, 9, 12, 17, 18, 33, 43}) {
      const int h = 9;
      std::vector<uint8_t> src(static_cast<std::size_t>(w * h));
      for (uint8_t& v : src) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<uint8_t>((seed >> 16) % 4 == 0 ? 255 : (seed >> 8) & 0xFF);
      }
      for (int a : {512, 384}) {
        std::vector<uint8_t> out(src.size(), 0);
        BlurPlane(src.data(), out.data(), w, h, a);
        for (int y = 1; y < h - 1; ++y) {
          for (int x = 1; x < w - 1; ++x) {
            auto at = [&](int dx, int dy) { return static_cast<int>(src[(y + dy) * w + x + dx]); };
            const int sum = at(-1, -1) / 2 + at(0, -1) + at(1, -1) / 2 + at(-1, 0) + 2 * at(0, 0) + at(1, 0) +
                            at(-1, 1) / 2 + at(0, 1) + at(1, 1) / 2;
            ASSERT_EQ(out[y * w + x], std::min(255, (a * sum) >> 11)) << level << " w " << w << " at " << x << "," << y;
          }
        }
        EXPECT_EQ(out[0], 0);
        EXPECT_EQ(out[w - 1], 0);
      }
    }
  }
  platform::UseVectorLevel(-1);
}

TEST(GlyphBlurTest, SaturatesAtFull) {
  constexpr int n = 5;
  uint8_t full[n * n], out[n * n] = {};
  std::fill(std::begin(full), std::end(full), 255);
  BlurPlane(full, out, n, n, 384);
  EXPECT_EQ(out[2 * n + 2], 255);
  EXPECT_EQ(out[0], 0);
}

TEST(GlyphBlurTest, TinyPlanesAreLeftAlone) {
  uint8_t a[4] = {255, 255, 255, 255}, b[4] = {}, w[4] = {};
  BuildEdgePlane(a, b, w, 2, 2);
  EXPECT_EQ(std::count(b, b + 4, 0), 4);
}

TEST_F(FontAtlasTest, CellSizeFollowsFontSize) {
  gFontSize = 20;
  SetGlyphCellSize();
  EXPECT_EQ(gGlyphCellWidth, 32);
  EXPECT_EQ(gGlyphCellHeight, 42);
  EXPECT_EQ(gGlyphCellBytes, 32 * 42 * 2);
}

TEST_F(FontAtlasTest, GlyphCellsHoldLevelsAndASoftEdge) {
  gFontSize = 24;
  SetGlyphCellSize();
  for (int code : {0x82A0, 0x8B43, 0x41, 0xB1, 0x8140, 0x20, 0xA0}) RenderGlyph(code, 0);
  for (int code : {0x82A0, 0x8B43, 0x41, 0xB1}) {  // あ 気 A ｱ
    EXPECT_GT(CellInk(code, 0), 20) << std::hex << code;
    EXPECT_GT(CellInk(code, 1), CellInk(code, 0)) << std::hex << code;
    EXPECT_TRUE(CellBorderClear(code, 1)) << std::hex << code;
    for (int y = 0; y < gGlyphCellHeight; ++y) {
      for (int x = 0; x < gGlyphCellWidth; ++x) {
        const int v = Cell(code, 0, x, y);
        ASSERT_TRUE(v == 255 || v % 4 == 0) << v;
        // Wherever there is ink off the border there is edge under it.
        const bool border = x == 0 || y == 0 || x == gGlyphCellWidth - 1 || y == gGlyphCellHeight - 1;
        if (v && !border) {
          ASSERT_GT(Cell(code, 1, x, y), 0);
        }
      }
    }
  }
  for (int code : {0x8140, 0x20, 0xA0}) {
    EXPECT_EQ(CellInk(code, 0), 0) << std::hex << code;
    EXPECT_EQ(CellInk(code, 1), 0) << std::hex << code;
  }
}

// Thin outlines the hinter would snap to nothing (the half-width "_" of the IPA
// faces at most sizes) still leave ink; only the blank has none.
TEST_F(FontAtlasTest, EveryPrintableOneByteCharacterLeavesInk) {
  for (const char* face : {"ＭＳ 明朝", "ＭＳ ゴシック"}) {
    for (int size : {12, 16, 20, 22, 24, 28, 32}) {
      gFontName = Sjis(face);
      gFontSize = size;
      SetGlyphCellSize();
      for (int code = 0x20; code <= 0x7E; ++code) {
        RenderGlyph(code, 0);
        if (code == 0x20) {
          EXPECT_EQ(CellInk(code, 0), 0) << size;
        } else {
          EXPECT_GT(CellInk(code, 0), 0) << face << " " << size << " '" << static_cast<char>(code) << "'";
        }
      }
    }
  }
}

TEST_F(FontAtlasTest, YAdjustMovesOutlinesUp) {
  gFontSize = 24;
  SetGlyphCellSize();
  auto firstInkRow = [](int code) {
    for (int y = 0; y < gGlyphCellHeight; ++y) {
      for (int x = 0; x < gGlyphCellWidth; ++x) {
        if (Cell(code, 0, x, y)) return y;
      }
    }
    return -1;
  };
  RenderGlyph(0x8B43, 0);
  const int plain = firstInkRow(0x8B43);
  gFontYAdjust = 3;
  RenderGlyph(0x8B43, 0);
  EXPECT_EQ(firstInkRow(0x8B43), std::max(0, plain - 3));
}

TEST_F(FontAtlasTest, MeiryoMovesGlyphsUpAndCanvasTextIsHarder) {
  gFontSize = 24;
  SetGlyphCellSize();
  auto firstInkRow = [](int code) {
    for (int y = 0; y < gGlyphCellHeight; ++y) {
      for (int x = 0; x < gGlyphCellWidth; ++x) {
        if (Cell(code, 0, x, y)) return y;
      }
    }
    return -1;
  };
  RenderGlyph(0x815B, 0);  // ー sits low enough to move up whole
  const int plain = firstInkRow(0x815B);
  ASSERT_GE(plain, 8);
  gFontName = Sjis("メイリオ");  // the same stand-in face, corrected by a third of the size
  RenderGlyph(0x815B, 0);
  EXPECT_EQ(firstInkRow(0x815B), plain - 8);

  // Canvas text: drawn from the cell's top-left at row 4, grey levels stepped up hard.
  gFontName = Sjis("ＭＳ ゴシック");
  gFontPrimitive = 1;
  RenderGlyph(0x82A0, 0);
  EXPECT_GT(CellInk(0x82A0, 0), 20);
  EXPECT_GE(firstInkRow(0x82A0), 4);
  for (int y = 0; y < gGlyphCellHeight; ++y) {
    for (int x = 0; x < gGlyphCellWidth; ++x) {
      const int v = Cell(0x82A0, 0, x, y);
      ASSERT_TRUE(v == 255 || v % 16 == 0) << v;
    }
  }
}

TEST_F(FontAtlasTest, FreeSizeBlankDoesNotRepeatThePreviousGlyph) {
  RenderGlyph(0x82A0, 30);
  ASSERT_EQ(gFreeSizeGlyphWidth, 42);
  ASSERT_EQ(gFreeSizeGlyphHeight, 50);
  EXPECT_GT(Ink(gFreeSizeGlyphBuffer.data(), 42, 50), 20);
  RenderGlyph(0x8140, 30);
  EXPECT_EQ(std::count(gFreeSizeGlyphBuffer.begin(), gFreeSizeGlyphBuffer.end(), 0),
            static_cast<long>(gFreeSizeGlyphBuffer.size()));
}

TEST_F(FontAtlasTest, FreeSizeBuffersGrowWithTheRequest) {
  // Planes of (250 + 12) x (250 + 20) bytes are far larger than 64 KB.
  RenderGlyph(0x82A0, 250);
  EXPECT_EQ(gFreeSizeGlyphBuffer.size(), 262u * 270u * 2u);
  RenderGlyph(0x82A0, 10);
  EXPECT_EQ(gFreeSizeGlyphBuffer.size(), 22u * 30u * 2u);
  EXPECT_GT(Ink(gFreeSizeGlyphBuffer.data(), 22, 30), 5);
  RenderGlyph(0x82A0, -3);  // refused, the buffer stays
  EXPECT_EQ(gFreeSizeGlyphBuffer.size(), 22u * 30u * 2u);
}

TEST_F(FontAtlasTest, GaijiPictureReplacesACodeWithoutOutline) {
  const int soft = platform::KitCreateSoftImage(8, 8);
  platform::KitFillSoftImage(soft, 0, 0, 200, 255);  // blue 200
  gGaijiChars = std::string("\x85\x40\x82\xA0", 4);  // a code with no glyph, then あ
  gGaijiGraphs[0] = soft;
  gGaijiGraphs[1] = soft;
  RenderGlyph(0x8540, 0);
  RenderGlyph(0x82A0, 0);
  for (int code : {0x8540, 0x82A0}) {
    // The box (cell width - 8) x (cell height - 10) at column 0, row 4.
    EXPECT_EQ(CellInk(code, 0), (gGlyphCellWidth - 8) * (gGlyphCellHeight - 10)) << std::hex << code;
    EXPECT_EQ(Cell(code, 0, 0, 4), 255);
    EXPECT_EQ(Cell(code, 0, gGlyphCellWidth - 9, gGlyphCellHeight - 7), 255);
    EXPECT_EQ(Cell(code, 0, 0, 3), 0);
  }
  platform::KitDeleteSoftImage(soft);
}

TEST_F(FontAtlasTest, HeartPictureReplacesTheDiamond) {
  gFontSize = 24;
  SetGlyphCellSize();
  // A picture dark on its left half: the resampled cell is dark there too.
  platform::Bitmap24& heart = state::gConfig.heartBitmap;
  heart.width = heart.height = 64;
  heart.pixels.assign(64 * 64 * 3, 0);
  for (int y = 0; y < 64; ++y) {
    for (int x = 32; x < 64; ++x) heart.pixels[(y * 64 + x) * 3] = 200;
  }
  state::gConfig.heartGlyph = 1;
  RenderGlyph(0x819F, 0);
  int leftInk = 0, rightInk = 0, firstRow = -1;
  for (int y = 0; y < gGlyphCellHeight; ++y) {
    for (int x = 0; x < gGlyphCellWidth; ++x) {
      if (!Cell(0x819F, 0, x, y)) continue;
      if (firstRow < 0) firstRow = y;
      (x < gGlyphCellWidth / 2 - 2 ? leftInk : rightInk)++;
    }
  }
  EXPECT_EQ(firstRow, 4);
  EXPECT_GT(rightInk, 50);
  EXPECT_LT(leftInk, rightInk / 4);
  }

TEST_F(FontAtlasTest, FileIsWrittenAndReusedOnlyWhenItMatches) {
  LoadOrBuildFontAtlas();
  // The file is written when asked, after the first frame, not by the build.
  EXPECT_FALSE(fs::exists(kFontAtlasFileName));
  const std::vector<uint8_t> built = gGlyphAtlas;
  SaveBuiltFontAtlas();
  EXPECT_TRUE(gGlyphAtlas.IsReadFromFile());
  EXPECT_TRUE(gGlyphAtlas == built);
  const std::size_t atlasBytes = static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes;
  std::vector<uint8_t> file = FileBytes();
  ASSERT_EQ(file.size(), kFontAtlasHeaderBytes + atlasBytes);
  EXPECT_EQ(file[0], gGlyphCellWidth);
  EXPECT_EQ(file[1], gGlyphCellHeight);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[2])), gFontName);
  EXPECT_TRUE(std::equal(gGlyphAtlas.begin(), gGlyphAtlas.end(), file.begin() + kFontAtlasHeaderBytes));
  EXPECT_FALSE(fs::exists(std::string(kFontAtlasFileName) + ".tmp"));
  // The build records the font settings for the next start.
  EXPECT_EQ(state::ReadUserString("FONT_NAME", ""), gFontName);
  EXPECT_EQ(state::ReadUserInt("FONT_ADJ", 0), 0);

  // A second start with the same face and size reads the file as it is.
  const std::size_t marked = kFontAtlasHeaderBytes + static_cast<std::size_t>(GlyphNumber(0x82A0)) * gGlyphCellBytes;
  file[marked] = 77;
  std::ofstream(kFontAtlasFileName, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  gGlyphAtlas.clear();
  LoadOrBuildFontAtlas();
  EXPECT_EQ(gGlyphAtlas[marked - kFontAtlasHeaderBytes], 77);
  EXPECT_EQ(FileBytes(), file);

  // One pixel more of size: other cells, a rebuild, and a file for the new size.
  gFontAdjust = 1;
  gFontSize = 13;
  LoadOrBuildFontAtlas();
  SaveBuiltFontAtlas();
  file = FileBytes();
  EXPECT_EQ(state::ReadUserInt("FONT_ADJ", -1), 1);
  EXPECT_EQ(file[0], 25);
  EXPECT_EQ(file[1], 35);
  EXPECT_EQ(file.size(), kFontAtlasHeaderBytes + static_cast<std::size_t>(kGlyphAtlasCells) * 25 * 35 * 2);
}

// The atlas file is the data folder's, where other hands may plant names: a
// link where the old writer put its temporary must not be written through,
// and the atlas must not end up as that link; a FIFO in the file's place must
// not hang the start, and is replaced by a rebuilt atlas.
TEST_F(FontAtlasTest, PlantedLinksAndFifosNeitherRedirectNorHangTheAtlasFile) {
  std::ofstream("victim") << "precious";
  fs::create_symlink(dir_ / "victim", std::string(kFontAtlasFileName) + ".tmp");
  LoadOrBuildFontAtlas();
  SaveBuiltFontAtlas();
  std::ifstream victim("victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "precious");
  EXPECT_FALSE(fs::is_symlink(kFontAtlasFileName));
  EXPECT_EQ(FileBytes().size(), kFontAtlasHeaderBytes + gGlyphAtlas.size());

  fs::remove(kFontAtlasFileName);
  gGlyphAtlas.clear();
  test::PlantedFifo fifo(kFontAtlasFileName);
  ASSERT_TRUE(fifo.made());
  LoadOrBuildFontAtlas();
  EXPECT_FALSE(fifo.hung());
  SaveBuiltFontAtlas();
  EXPECT_TRUE(fs::is_regular_file(kFontAtlasFileName)) << "rebuilt in its place";
  EXPECT_EQ(FileBytes().size(), kFontAtlasHeaderBytes + gGlyphAtlas.size());
}

TEST_F(FontAtlasTest, ReuseTestComparesFaceSizeAndLength) {
  const std::string longFace(130, 'F');
  gFontName = longFace;
  SetGlyphCellSize();
  gGlyphAtlas.assign(static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes, 5);
  // Write a file by hand: header and cells filled with 9.
  std::vector<uint8_t> file(kFontAtlasHeaderBytes + gGlyphAtlas.size(), 9);
  file[0] = static_cast<uint8_t>(gGlyphCellWidth);
  file[1] = static_cast<uint8_t>(gGlyphCellHeight);
  std::memcpy(&file[2], longFace.data(), kFontAtlasFaceBytes);
  auto write = [&](std::size_t bytes) {
    std::ofstream(kFontAtlasFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(bytes));
  };
  write(file.size());
  // Only the first 120 bytes of the face name count.
  gFontName = std::string(120, 'F') + "other";
  EXPECT_TRUE(LoadFontAtlasFile());
  EXPECT_EQ(gGlyphAtlas[0], 9);

  gGlyphAtlas.assign(gGlyphAtlas.size(), 5);
  gFontName = std::string(119, 'F');
  EXPECT_FALSE(LoadFontAtlasFile());
  gFontName = longFace;
  gGlyphCellHeight += 1;
  EXPECT_FALSE(LoadFontAtlasFile());
  gGlyphCellHeight -= 1;
  // A file that misses its last byte is not used: the atlas is rebuilt instead.
  write(file.size() - 1);
  EXPECT_FALSE(LoadFontAtlasFile());
  EXPECT_EQ(gGlyphAtlas[0], 5);
  write(file.size());
  EXPECT_TRUE(LoadFontAtlasFile());
  fs::remove(kFontAtlasFileName);
  EXPECT_FALSE(LoadFontAtlasFile());
}

// The file is read where it stands: a link or a FIFO planted under its name is
// not followed or waited on, and the atlas is built instead.
TEST_F(FontAtlasTest, ALinkOrFifoInTheFilesPlaceIsNotRead) {
  gGlyphAtlas.assign(static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes, 3);
  std::vector<uint8_t> file(kFontAtlasHeaderBytes + gGlyphAtlas.size(), 9);
  std::fill_n(file.begin(), kFontAtlasHeaderBytes, 0);
  file[0] = static_cast<uint8_t>(gGlyphCellWidth);
  file[1] = static_cast<uint8_t>(gGlyphCellHeight);
  std::memcpy(&file[2], gFontName.data(), gFontName.size());
  std::ofstream("elsewhere.KRU", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  fs::create_symlink("elsewhere.KRU", kFontAtlasFileName);
  EXPECT_FALSE(LoadFontAtlasFile());
  EXPECT_EQ(gGlyphAtlas[0], 3);
  fs::remove(kFontAtlasFileName);
  ASSERT_EQ(::mkfifo(kFontAtlasFileName, 0600), 0);
  EXPECT_FALSE(LoadFontAtlasFile());
  fs::remove(kFontAtlasFileName);
  fs::rename("elsewhere.KRU", kFontAtlasFileName);
  ASSERT_TRUE(LoadFontAtlasFile());
  EXPECT_TRUE(gGlyphAtlas.IsReadFromFile());
  EXPECT_EQ(GlyphCellPlanes(GlyphNumber(0x82A0))[0], 9);
}

// Cells are read from the file as they are asked for; one the file no longer
// holds (cut short since) reads as blank, never past the file's end.
TEST_F(FontAtlasTest, CellsOfTheFileAreReadWhenAskedFor) {
  const std::size_t bytes = static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes;
  std::vector<uint8_t> file(kFontAtlasHeaderBytes + bytes);
  for (std::size_t i = 0; i < bytes; ++i) file[kFontAtlasHeaderBytes + i] = static_cast<uint8_t>(i / gGlyphCellBytes + 1);
  file[0] = static_cast<uint8_t>(gGlyphCellWidth);
  file[1] = static_cast<uint8_t>(gGlyphCellHeight);
  std::memcpy(&file[2], gFontName.data(), gFontName.size());
  std::ofstream(kFontAtlasFileName, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  ASSERT_TRUE(LoadFontAtlasFile());
  EXPECT_EQ(GlyphCellPlanes(5)[0], 6);
  EXPECT_EQ(GlyphCellPlanes(5)[gGlyphCellBytes - 1], 6);
  EXPECT_EQ(GlyphCellPlanes(kGlyphAtlasCells), nullptr);
  fs::resize_file(kFontAtlasFileName, kFontAtlasHeaderBytes + 10 * static_cast<std::size_t>(gGlyphCellBytes));
  EXPECT_EQ(GlyphCellPlanes(5)[0], 6);  // read before the cut
  EXPECT_EQ(GlyphCellPlanes(9)[0], 10);
  const uint8_t* cut = GlyphCellPlanes(200);
  EXPECT_TRUE(std::all_of(cut, cut + gGlyphCellBytes, [](uint8_t v) { return v == 0; }));
  // The whole atlas asked for at once is read whole, the cut part blank, and is then the program's own.
  EXPECT_EQ(gGlyphAtlas[0], 0);
  EXPECT_FALSE(gGlyphAtlas.IsReadFromFile());
}

TEST_F(FontAtlasTest, ParallelBuildGivesTheSameCells) {
  gFontAtlasThreads = 1;
  BuildFontAtlas();
  const std::vector<uint8_t> single = gGlyphAtlas;
  gFontAtlasThreads = 4;
  BuildFontAtlas();
  EXPECT_TRUE(single == gGlyphAtlas);
  // Cells the build does not draw stay empty; drawn ones got glyphs.
  EXPECT_EQ(CellInk(0x7F, 1), 0);
  EXPECT_EQ(CellInk(0x817F, 0), 0);
  EXPECT_GT(CellInk(0x82A0, 0), 0);
  EXPECT_GT(CellInk(0xB1, 0), 0);
  EXPECT_EQ(CellInk(0xA0, 0), 0);
}

TEST(FontFaceTest, DefaultFacesResolveToIpaFonts) {
  // The files may be reached through the system's alternatives links.
  const std::string mincho = fs::canonical(platform::FindFontFile(Sjis("ＭＳ 明朝"), false).path);
  const std::string gothic = fs::canonical(platform::FindFontFile(Sjis("ＭＳ ゴシック"), false).path);
  EXPECT_NE(mincho.find("ipam.ttf"), std::string::npos) << mincho;
  EXPECT_NE(gothic.find("ipag.ttf"), std::string::npos) << gothic;
  EXPECT_FALSE(platform::FindFontFile(Sjis("存在しない書体"), false).path.empty());
  EXPECT_EQ(platform::SjisCodeToCodePoint(0x82A0), U'あ');
  EXPECT_EQ(platform::SjisCodeToCodePoint(0xB1), U'ｱ');
  EXPECT_EQ(platform::SjisCodeToCodePoint(0x8540), 0u);
  const auto faces = platform::ChooserFaceNames(platform::ListInstalledJapaneseFaces(), "en");
  EXPECT_NE(std::find(faces.begin(), faces.end(), std::string("IPAGothic")), faces.end());
}

}  // namespace
}  // namespace koru::presentation
