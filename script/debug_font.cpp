/*
 * Renders the 16-pixel debug font on demand with FreeType and draws short Shift-JIS texts with it
 * into soft images. OpenFace opens the face once per process. CellOf maps a code to its cell in
 * gDebugFontGlyphs through DebugFontGlyphIndex and renders the cell the first time it is asked
 * for, with gCellRendered remembering which cells are done. DrawDebugText blits these cached
 * cells, while DrawScaledStringToSoftImage renders each character afresh, at any size, into a
 * scratch cell. Both paths go through RenderCell and BlitCoverage and share the size last set on
 * the face.
 */
#include "script/debug_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <string>

#include "platform/font_face.h"
#include "platform/fresh_state.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"

namespace koru::script {

namespace {

// The engine's face is "ＭＳ ゴシック"; the font lookup gives the monospaced Japanese
// face that stands in for it.
constexpr const char kFaceSjis[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr int kScreenDpi = 96;

FT_Library gFreeType = nullptr;
FT_Face gFace = nullptr;
bool gFaceTried = false;
int gFacePoints = 0;  // the size set on the face; setting it again costs as much as a glyph
KORU_PROCESS_WIDE(DebugFont, "the machine's fixed-width face, opened once for the process", gFreeType, gFace,
                  gFaceTried, gFacePoints);

// Which cells of gDebugFontGlyphs hold their glyph: a cell is rendered the
// first time it is drawn, so a start renders none.
std::vector<bool> gCellRendered;
KORU_FRESH_STATE(DebugFontLocals, gCellRendered);

FT_Face OpenFace() {
  // gFaceTried is set before anything can fail, so a missing font or a failed FreeType start is
  // not tried again: every later call returns the same null.
  if (gFaceTried) return gFace;
  gFaceTried = true;
  const platform::FontFileRef ref = platform::FindFontFile(kFaceSjis, false);
  if (ref.path.empty() || FT_Init_FreeType(&gFreeType) != 0) return nullptr;
  if (FT_New_Face(gFreeType, ref.path.c_str(), ref.index, &gFace) != 0) gFace = nullptr;
  return gFace;
}

// Renders one character white on black into a cell of coverage bytes, its top at the
// ascent line as a canvas draws text.
void RenderCell(FT_Face face, int code, int points, int cellWidth, int cellHeight, uint8_t* cell) {
  const char32_t cp = code >= 0 && code <= 0xFFFF ? platform::SjisCodeToCodePoint(static_cast<uint16_t>(code)) : 0;
  // Codes outside 16 bits, codes with no code point, and the space all leave the cell as it was.
  if (cp == 0 || cp == U' ') return;
  if (points != gFacePoints) {
    // FreeType takes sizes in 26.6 fixed point, hence points * 64; at 96 dpi, 12 points come to 16
    // pixels. A failed size leaves gFacePoints unchanged, so the next call tries again.
    if (FT_Set_Char_Size(face, 0, points * 64, kScreenDpi, kScreenDpi) != 0) return;
    gFacePoints = points;
  }
  if (FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // The ascender is also 26.6 fixed point, so shifting by 6 gives whole pixels. bitmap_top counts
  // upward from the baseline, so subtracting it from the baseline row gives the bitmap's first row
  // in the cell.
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
        // A mono bitmap packs eight pixels per byte, leftmost in the top bit; column 10, for
        // example, is bit 0x20 of byte 1.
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
      // Multiplying spreads the coverage into all four bytes, and the mask keeps the colour's
      // channels. Coverage 0x80 with colour 0xFF00FF00 gives 0x80008000, which is stored low byte
      // first.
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
  // These are the ranges of DebugFontGlyphIndex minus single bytes 127-160 and trail 0x7F. Those
  // codes still have a cell, but it stays blank.
  if (code <= 0xFF) return (code >= 32 && code <= 126) || (code >= 161 && code <= 223);
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  const bool leadOk = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  return leadOk && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

constexpr std::size_t kCellBytes = kDebugFontCell * kDebugFontCell;

// The cells, blank, when they are not there yet (or were dropped).
void EnsureCells() {
  // If either vector has the wrong size, both are reset, so clearing gDebugFontGlyphs from outside
  // also forgets which cells were rendered.
  if (gDebugFontGlyphs.size() == kDebugFontGlyphCount * kCellBytes && gCellRendered.size() == kDebugFontGlyphCount) {
    return;
  }
  gDebugFontGlyphs.assign(kDebugFontGlyphCount * kCellBytes, 0);
  gCellRendered.assign(kDebugFontGlyphCount, false);
}

// The cell of a code the font draws, rendered if it was not yet; null for the others.
const uint8_t* CellOf(int code) {
  const int index = DebugFontGlyphIndex(code);
  if (index < 0 || index >= kDebugFontGlyphCount) return nullptr;
  EnsureCells();
  uint8_t* cell = &gDebugFontGlyphs[static_cast<std::size_t>(index) * kCellBytes];
  if (!gCellRendered[static_cast<std::size_t>(index)]) {
    // The flag is set before rendering, so a cell that fails to render (no face, or no glyph) is
    // not tried again and stays blank.
    gCellRendered[static_cast<std::size_t>(index)] = true;
    FT_Face face = DrawnByTheFont(code) ? OpenFace() : nullptr;
    if (face) RenderCell(face, code, kDebugFontPoints, kDebugFontCell, kDebugFontCell, cell);
  }
  return cell;
}

}  // namespace

int DebugFontGlyphIndex(int code) {
  if (code < 32) return -1;
  if (code <= 223) return code - 32;
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (trail < 0x40 || trail > 0xFC) return -1;
  // Single bytes take cells 0-191, and each lead has 189 trails (0x40-0xFC). Lead 0x81 with trail
  // 0x40 gives 192 + 24381 + 64 - 24445 = 192. The 0xE0 block begins at 6051, straight after the
  // 31 leads 0x81-0x9F.
  if (lead >= 0x81 && lead <= 0x9F) return 192 + lead * 189 + trail - 24445;
  if (lead >= 0xE0 && lead <= 0xEF) return 192 + lead * 189 + trail - 36541;
  return -1;
}

bool BuildDebugFont() {
  gDebugFontGlyphs.clear();
  EnsureCells();
  if (!OpenFace()) return false;
  // Single bytes 127-160, and trail 0x7F in the loop below, are visited too; they are only marked
  // and stay blank.
  for (int c = 32; c <= 223; ++c) CellOf(c);
  for (int lead : {0x81, 0xE0}) {
    const int lastLead = lead == 0x81 ? 0x9F : 0xEF;
    for (int l = lead; l <= lastLead; ++l) {
      for (int t = 0x40; t <= 0xFC; ++t) CellOf(l * 256 + t);
    }
  }
  return true;
}

void DrawDebugText(std::string_view text, int x, int y, int softImage, uint32_t colour, int width) {
  platform::SoftImage* image = platform::GetSoftImage(softImage);
  if (!image) return;
  // A width of 200 allows 23 bytes. The cut counts bytes, and each byte takes an 8-pixel column,
  // so a double-byte character is 16 pixels wide.
  const int limit = width / 8 - 2;
  if (limit <= 0) return;
  const std::string_view shown = text.substr(0, static_cast<std::size_t>(limit));
  int column = 0;
  for (std::size_t i = 0; i < shown.size();) {
    const std::size_t length = platform::SjisCharLength(shown, i);
    const int code = platform::SjisCharCode(shown, i);
    // A code with no cell draws nothing but still takes up its columns.
    if (const uint8_t* cell = CellOf(code)) {
      BlitCoverage(cell, kDebugFontCell, kDebugFontCell, x + 8 * column, y, *image, colour);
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
    // RenderCell writes only the glyph's own pixels, so the scratch cell has to be cleared for
    // each character.
    std::fill(cell.begin(), cell.end(), 0);
    RenderCell(face, code, size, cellWidth, cellHeight, cell.data());
    // At size 24, column 3 starts 48 pixels right of x. RenderCell leaves the face set to this
    // size, so the next debug cell rendered sets 12 points again.
    const int left = x + static_cast<int>(std::lround(column * size * 2.0 / 3.0));
    BlitCoverage(cell.data(), cellWidth, cellHeight, left, y, *image, colour);
    column += static_cast<int>(length);
    i += length;
  }
}

}  // namespace koru::script
