// The kit's own plain text: a default size and lines drawn in one colour, for
// the start-up message box and the window's menu strip. Glyphs come from the
// installed Japanese gothic face (the stand-in of "ＭＳ ゴシック"), which sets
// every half-width character in half an em and every double-byte one in a
// whole em.
#pragma once

#include <cstdint>
#include <string_view>

namespace koru::platform {

// The em the kit starts with.
inline constexpr int kKitStartFontSize = 16;
// Pixel height of the em of the text drawn next; 1 to 256, else -1 and no change.
int KitSetDefaultFontSize(int size);
int KitGetDefaultFontSize();
// Width in pixels of a Shift-JIS text at the default size.
int KitMeasureText(std::string_view sjis);
// Draws a Shift-JIS text with its top-left at (x, y) in colour 0xRRGGBB into
// the back buffer, clipped to it. 0, or -1 when no face could be opened.
int KitDrawText(int x, int y, std::string_view sjis, uint32_t colour);

// The same into any 0xAARRGGBB buffer (rows top-down, `stride` words a row),
// at `size` pixels; the window layer draws its menu strip with it.
int DrawTextToPixels(uint32_t* pixels, int width, int height, int stride, int x, int y, std::string_view sjis,
                     int size, uint32_t colour);
int MeasureTextAt(std::string_view sjis, int size);

}  // namespace koru::platform
