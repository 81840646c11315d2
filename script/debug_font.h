// The fixed 16-pixel font with which the system menu, the save and load screen, the gallery
// and the font chooser draw short texts into soft images.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"

namespace koru::script {

inline constexpr int kDebugFontCell = 16;
// The face's size in points (at 96 dots per inch: 16 pixels, the cell).
inline constexpr int kDebugFontPoints = 12;
inline constexpr int kDebugFontGlyphCount = 9264;
// One coverage byte (0-255) per pixel, 16 x 16 per cell, rows top-down. Empty until
// the first draw; a cell is rendered the first time it is drawn (clearing the
// vector starts over).
inline std::vector<uint8_t> gDebugFontGlyphs;

// The cell of a character code (a byte, or lead * 256 + trail), or -1 when it draws nothing.
int DebugFontGlyphIndex(int code);

// Renders every cell now rather than on first use: single bytes 32-126 and 161-223, double-byte codes with leads
// 0x81-0x9F and 0xE0-0xEF and trails 0x40-0xFC except 0x7F, white on black at 12 points in
// a monospaced Japanese face. False when no face could be opened (the cells stay blank).
bool BuildDebugFont();

// Draws at most width / 8 - 2 bytes of `text` at (x, y), eight pixels per column (two
// columns for a double-byte character). A pixel of coverage c > 0 becomes
// (c * 0x01010101) & colour; others are left alone. Clipped at all four edges.
void DrawDebugText(std::string_view text, int x, int y, int softImage, uint32_t colour, int width);

// Draws `text` at `size` points, character i (double-byte characters counting twice) at
// x + i * size * 2 / 3 rounded, each in a cell of (size + 12) x (size + 20) pixels, with the
// same coverage rule. Clipped at all four edges.
void DrawScaledStringToSoftImage(std::string_view text, int x, int y, int size, int softImage,
                                 uint32_t colour);

KORU_FRESH_STATE(DebugFont, gDebugFontGlyphs);

}  // namespace koru::script
