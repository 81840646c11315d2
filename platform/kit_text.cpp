/*
 * Measures and draws the kit's Shift-JIS text. A single-byte character takes one column and a
 * double-byte one takes two, each column half the pixel size. Drawing places every glyph at the
 * same column offsets that measuring counts, so the two always agree. Glyphs come from a
 * rasteriser per pixel size, opened once and cached. Their coverage levels, 0 to 64, are blended
 * into opaque 0xAARRGGBB pixels.
 */
#include "platform/kit_text.h"

#include <map>
#include <memory>

#include "platform/font_face.h"
#include "platform/fresh_state.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"

namespace koru::platform {
namespace {

// "ＭＳ ゴシック"
constexpr char kGothicFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

int gDefaultFontSize = kKitStartFontSize;
KORU_FRESH_STATE(KitTextLocals, gDefaultFontSize);

// One rasteriser per pixel size, opened on first use; null when no face opens.
FontRasterizer* RasterizerFor(int size) {
  // A null entry is kept when the face fails to open, so a failing size is not retried.
  static std::map<int, std::unique_ptr<FontRasterizer>> rasterizers;
  auto it = rasterizers.find(size);
  if (it == rasterizers.end()) {
    auto r = std::make_unique<FontRasterizer>();
    // The rasteriser takes points at 96 dots per inch; the nearest whole point
    // gives an em of `size` pixels or one off for sizes not divisible by 4.
    const bool ok = r->Open(FindFontFile(kGothicFace, false), false) && r->SetPointSize((size * 72 + 48) / 96);
    it = rasterizers.emplace(size, ok ? std::move(r) : nullptr).first;
  }
  return it->second.get();
}

// Each colour channel is a weighted mean out of 64, and the +32 rounds it. For example, channel 0
// blended with 255 at level 32 gives (8160 + 32) / 64 = 128. The alpha is always set opaque.
uint32_t Blend(uint32_t dst, uint32_t colour, int level) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t d = (dst >> shift) & 0xFF;
    const uint32_t c = (colour >> shift) & 0xFF;
    out |= ((d * static_cast<uint32_t>(64 - level) + c * static_cast<uint32_t>(level) + 32) / 64) << shift;
  }
  return out;
}

}  // namespace

int KitSetDefaultFontSize(int size) {
  if (size < 1 || size > 256) return -1;
  gDefaultFontSize = size;
  return 0;
}

int KitGetDefaultFontSize() { return gDefaultFontSize; }

int MeasureTextAt(std::string_view sjis, int size) {
  int columns = 0;
  for (std::size_t pos = 0; pos < sjis.size();) {
    const std::size_t n = SjisCharLength(sjis, pos);
    columns += n == 2 ? 2 : 1;
    pos += n;
  }
  // Worked example: "Hello" at size 16 is 5 columns, which is 40 pixels.
  return columns * size / 2;
}

int KitMeasureText(std::string_view sjis) { return MeasureTextAt(sjis, gDefaultFontSize); }

int DrawTextToPixels(uint32_t* pixels, int width, int height, int stride, int x, int y, std::string_view sjis,
                     int size, uint32_t colour) {
  FontRasterizer* r = RasterizerFor(size);
  if (!r || !pixels) return -1;
  GlyphBitmap glyph;
  int column = 0;
  for (std::size_t pos = 0; pos < sjis.size();) {
    const std::size_t n = SjisCharLength(sjis, pos);
    const uint16_t code = SjisCharCode(sjis, pos);
    // The pen is placed before the column advances, so each glyph starts at its own column.
    const int penX = x + column * size / 2;
    column += n == 2 ? 2 : 1;
    pos += n;
    // A character without a glyph still takes its columns, which keeps the width equal to
    // MeasureTextAt.
    if (!r->RenderGray65(SjisCodeToCodePoint(code), &glyph)) continue;
    const int left = penX + glyph.originX;
    // Rows are placed from the baseline at y plus the ascent, so (x, y) is the top of the line.
    const int top = y + r->Ascent() - glyph.originY;
    for (int gy = 0; gy < glyph.height; ++gy) {
      const int py = top + gy;
      if (py < 0 || py >= height) continue;
      for (int gx = 0; gx < glyph.width; ++gx) {
        const int px = left + gx;
        if (px < 0 || px >= width) continue;
        const int level = glyph.levels[static_cast<std::size_t>(gy) * glyph.pitch + gx];
        if (level == 0) continue;
        uint32_t& d = pixels[static_cast<std::size_t>(py) * stride + px];
        // Levels above 64 are held at 64.
        d = Blend(d, colour, level > 64 ? 64 : level);
      }
    }
  }
  return 0;
}

int KitDrawText(int x, int y, std::string_view sjis, uint32_t colour) {
  ScreenBuffer& b = BackBuffer();
  return DrawTextToPixels(b.pixels.data(), b.width, b.height, b.width, x, y, sjis, gDefaultFontSize, colour);
}

}  // namespace koru::platform
