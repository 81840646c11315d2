#include "script/debug_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <optional>
#include <string>

#include "platform/kit_soft_image.h"
#include "platform/sjis.h"

namespace koru::script {

namespace {

// The engine's face is "ＭＳ ゴシック"; any monospaced Japanese face with the same cell
// stands in for it where that one is missing.
constexpr const char* kFacePattern = "MS Gothic,monospace:lang=ja:spacing=mono";
constexpr int kFontPoints = 12;
constexpr int kScreenDpi = 96;

FT_Library gFreeType = nullptr;
FT_Face gFace = nullptr;
bool gFaceTried = false;

FT_Face OpenFace() {
  if (gFaceTried) return gFace;
  gFaceTried = true;
  if (FT_Init_FreeType(&gFreeType) != 0) return nullptr;
  // A configuration of our own, released once the face is found: fontconfig is needed only
  // for this one match.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return nullptr;
  if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFacePattern))) {
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(gFreeType, reinterpret_cast<const char*>(file), index, &gFace) != 0) gFace = nullptr;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return gFace;
}

// The Unicode code point of one Shift-JIS character, or nothing when it has none.
std::optional<char32_t> CodePoint(int code) {
  std::string sjis;
  if (code > 0xFF) sjis.push_back(static_cast<char>(code >> 8));
  sjis.push_back(static_cast<char>(code & 0xFF));
  const std::optional<std::string> utf8 = platform::SjisToUtf8(sjis);
  if (!utf8 || utf8->empty()) return std::nullopt;
  const auto* u = reinterpret_cast<const unsigned char*>(utf8->data());
  const std::size_t n = utf8->size();
  if (u[0] < 0x80) return u[0];
  if ((u[0] & 0xE0) == 0xC0 && n >= 2) return ((u[0] & 0x1F) << 6) | (u[1] & 0x3F);
  if ((u[0] & 0xF0) == 0xE0 && n >= 3) return ((u[0] & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  if ((u[0] & 0xF8) == 0xF0 && n >= 4) {
    return ((u[0] & 0x07) << 18) | ((u[1] & 0x3F) << 12) | ((u[2] & 0x3F) << 6) | (u[3] & 0x3F);
  }
  return std::nullopt;
}

// Renders one character white on black into a cell of coverage bytes, its top at the
// ascent line as a canvas draws text.
void RenderCell(FT_Face face, int code, int points, int cellWidth, int cellHeight, uint8_t* cell) {
  const std::optional<char32_t> cp = CodePoint(code);
  if (!cp || *cp == U' ') return;
  if (FT_Set_Char_Size(face, 0, points * 64, kScreenDpi, kScreenDpi) != 0) return;
  if (FT_Load_Char(face, *cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  const int baseline = static_cast<int>(face->size->metrics.ascender >> 6);
  const int left = slot->bitmap_left;
  const int top = baseline - slot->bitmap_top;
  for (int row = 0; row < static_cast<int>(bm.rows); ++row) {
    const int y = top + row;
    if (y < 0 || y >= cellHeight) continue;
    const unsigned char* src = bm.buffer + row * bm.pitch;
    for (int col = 0; col < static_cast<int>(bm.width); ++col) {
      const int x = left + col;
      if (x < 0 || x >= cellWidth) continue;
      uint8_t c = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        c = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
      } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        c = src[col];
      }
      cell[y * cellWidth + x] = c;
    }
  }
}

// Puts a cell of coverage bytes into a soft image, clipped to it.
void BlitCoverage(const uint8_t* cell, int cellWidth, int cellHeight, int x, int y,
                  platform::SoftImage& image, uint32_t colour) {
  for (int row = 0; row < cellHeight; ++row) {
    const int dy = y + row;
    if (dy < 0 || dy >= image.height) continue;
    for (int col = 0; col < cellWidth; ++col) {
      const int dx = x + col;
      if (dx < 0 || dx >= image.width) continue;
      const uint32_t c = cell[row * cellWidth + col];
      if (c == 0) continue;
      const uint32_t value = (c * 0x01010101u) & colour;
      uint8_t* p = &image.pixels[(static_cast<std::size_t>(dy) * image.width + dx) * 4];
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value >> 16);
      p[3] = static_cast<uint8_t>(value >> 24);
    }
  }
}

bool DrawnByTheFont(int code) {
  if (code <= 0xFF) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

}  // namespace

int DebugFontGlyphIndex(int code) {
  if (code < 32) return -1;
  if (code <= 223) return code - 32;
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (trail < 0x40 || trail > 0xFC) return -1;
  if (lead >= 0x81 && lead <= 0x9F) return 192 + lead * 189 + trail - 24445;
  if (lead >= 0xE0 && lead <= 0xEF) return 192 + lead * 189 + trail - 36541;
  return -1;
}

bool BuildDebugFont() {
  gDebugFontGlyphs.assign(static_cast<std::size_t>(kDebugFontGlyphCount) * kDebugFontCell * kDebugFontCell, 0);
  FT_Face face = OpenFace();
  if (!face) return false;
  auto build = [&](int code) {
    if (!DrawnByTheFont(code)) return;
    const int index = DebugFontGlyphIndex(code);
    if (index < 0 || index >= kDebugFontGlyphCount) return;
    RenderCell(face, code, kFontPoints, kDebugFontCell, kDebugFontCell,
               &gDebugFontGlyphs[static_cast<std::size_t>(index) * kDebugFontCell * kDebugFontCell]);
  };
  for (int c = 32; c <= 223; ++c) build(c);
  for (int lead : {0x81, 0xE0}) {
    const int lastLead = lead == 0x81 ? 0x9F : 0xEF;
    for (int l = lead; l <= lastLead; ++l) {
      for (int t = 0x40; t <= 0xFC; ++t) build(l * 256 + t);
    }
  }
  return true;
}

void DrawDebugText(std::string_view text, int x, int y, int softImage, uint32_t colour, int width) {
  platform::SoftImage* image = platform::GetSoftImage(softImage);
  if (!image || gDebugFontGlyphs.empty()) return;
  const int limit = width / 8 - 2;
  if (limit <= 0) return;
  const std::string_view shown = text.substr(0, static_cast<std::size_t>(limit));
  int column = 0;
  for (std::size_t i = 0; i < shown.size();) {
    const std::size_t length = platform::SjisCharLength(shown, i);
    const int code = platform::SjisCharCode(shown, i);
    const int index = DebugFontGlyphIndex(code);
    if (index >= 0 && index < kDebugFontGlyphCount) {
      BlitCoverage(&gDebugFontGlyphs[static_cast<std::size_t>(index) * kDebugFontCell * kDebugFontCell],
                   kDebugFontCell, kDebugFontCell, x + 8 * column, y, *image, colour);
    }
    column += static_cast<int>(length);
    i += length;
  }
}

void DrawScaledStringToSoftImage(std::string_view text, int x, int y, int size, int softImage,
                                 uint32_t colour) {
  platform::SoftImage* image = platform::GetSoftImage(softImage);
  FT_Face face = OpenFace();
  if (!image || !face || size <= 0) return;
  const int cellWidth = size + 12;
  const int cellHeight = size + 20;
  std::vector<uint8_t> cell(static_cast<std::size_t>(cellWidth) * cellHeight);
  int column = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = platform::SjisCharLength(text, i);
    const int code = platform::SjisCharCode(text, i);
    std::fill(cell.begin(), cell.end(), 0);
    RenderCell(face, code, size, cellWidth, cellHeight, cell.data());
    const int left = x + static_cast<int>(std::lround(column * size * 2.0 / 3.0));
    BlitCoverage(cell.data(), cellWidth, cellHeight, left, y, *image, colour);
    column += static_cast<int>(length);
    i += length;
  }
}

}  // namespace koru::script
