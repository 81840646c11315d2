// Labels drawn into the sample's pictures with the engine's own glyph rasteriser, in
// the face the game's text uses, so that a picture's words look like the game's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "media_kit.h"
#include "platform/font_face.h"
#include "platform/sjis.h"

namespace sample_media {

struct Box {
  int left, top, right, bottom;
};

inline std::vector<char32_t> CodePoints(std::string_view utf8) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

// Text in the game's gothic face at a pixel size: full-width characters take
// the size, the others half of it.
class Labeller {
 public:
  explicit Labeller(int pixels) : pixels_(pixels) {
    const std::string face = koru::platform::Utf8ToSjis("ＭＳ ゴシック").value_or("");
    const koru::platform::FontFileRef ref = koru::platform::FindFontFile(face, false);
    open_ = !ref.path.empty() && raster_.Open(ref, false) && raster_.SetPointSize(pixels * 72 / 96);
  }

  int Width(std::string_view utf8) const {
    int w = 0;
    for (char32_t cp : CodePoints(utf8)) w += cp < 0x80 ? pixels_ / 2 : pixels_;
    return w;
  }

  void Draw(Canvas& c, int x, int y, std::string_view utf8, const Rgba& colour) {
    if (!open_) return;
    const int baseline = y + raster_.Ascent();
    for (char32_t cp : CodePoints(utf8)) {
      koru::platform::GlyphBitmap g;
      if (raster_.RenderGray65(cp, &g)) {
        for (int row = 0; row < g.height; ++row) {
          for (int col = 0; col < g.width; ++col) {
            const int level = g.levels[static_cast<std::size_t>(row * g.pitch + col)];
            if (level > 0) c.Blend(x + g.originX + col, baseline - g.originY + row, colour, level / 64.0);
          }
        }
      }
      x += cp < 0x80 ? pixels_ / 2 : pixels_;
    }
  }

  // Centred in a box.
  void Centre(Canvas& c, const Box& b, std::string_view utf8, const Rgba& colour) {
    Draw(c, (b.left + b.right - Width(utf8)) / 2, (b.top + b.bottom - pixels_) / 2, utf8, colour);
  }

 private:
  koru::platform::FontRasterizer raster_;
  int pixels_;
  bool open_ = false;
};

}  // namespace sample_media
