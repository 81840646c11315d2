// The full-screen top bar as tests read it: where a label's ink lies in a
// cell, and how much ink the label leaves when drawn whole.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/kit_soft_image.h"
#include "screens/system_menu.h"
#include "script/debug_font.h"

namespace koru::test {

// The bar's grey, and the fill of the hovered cell (0xRRGGBB).
inline constexpr uint32_t kTopBarGrey = 0xC0C0C0;
inline constexpr uint32_t kTopBarHoverFill = 0x3030C0;

// The pixels of a rectangle that differ from its background, and the columns
// they span (left inclusive, right exclusive; both 0 when there are none).
struct Ink {
  int pixels = 0;
  int left = 0;
  int right = 0;
};

// `pixel` answers 0xRRGGBB at (x, y); the rectangle is [x0, x1) x [y0, y1).
inline Ink InkIn(const std::function<uint32_t(int x, int y)>& pixel, int x0, int y0, int x1, int y1,
                 uint32_t background) {
  Ink ink;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if ((pixel(x, y) & 0xFFFFFFu) == background) continue;
      ink.left = ink.pixels == 0 ? x : std::min(ink.left, x);
      ink.right = ink.pixels == 0 ? x + 1 : std::max(ink.right, x + 1);
      ++ink.pixels;
    }
  }
  return ink;
}

// The ink of a label drawn whole with the fixed font, in black on the bar's grey.
inline Ink WholeLabelInk(const char* label) {
  const int soft = platform::KitCreateSoftImageNoAlpha(400, 24);
  platform::KitFillSoftImage(soft, 192, 192, 192, 255);
  script::DrawDebugText(label, 0, 0, soft, 0xFF000000u, 400);
  const platform::SoftImage* image = platform::GetSoftImage(soft);
  const Ink ink = InkIn(
      [&](int x, int y) {
        const uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
      },
      0, 0, image->width, image->height, kTopBarGrey);
  platform::KitDeleteSoftImage(soft);
  return ink;
}

// The background a cell of the open bar is drawn on.
inline uint32_t TopBarCellBackground(int cell) {
  return screens::gSystemMenuHover == cell ? kTopBarHoverFill : kTopBarGrey;
}

}  // namespace koru::test
