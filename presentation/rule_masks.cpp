// The generated transition masks.
#include <algorithm>
#include <cstring>

#include "platform/kit_soft_image.h"
#include "platform/random.h"
#include "presentation/transitions.h"
#include "state/config_record.h"

namespace koru::presentation {
namespace {

// The low byte of the next random number, so 0 to 255; the noise and block masks draw their greys
// from it.
int RandomByte() { return platform::NextRandom() & 255; }

}  // namespace

// The argument order is x1, y1, x2, value, y2. Corners may come in either order; they are sorted,
// then clipped, with the right and bottom edges exclusive. The rectangle is filled with an opaque
// grey of value & 255, so value 300 gives grey 44.
void FillMaskRect(int x1, int y1, int x2, int value, int y2) {
  platform::SoftImage* m = platform::GetSoftImage(gMaskSoftImage);
  if (!m) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, m->width);
  y2 = std::min(y2, m->height);
  if (x1 >= x2 || y1 >= y2) return;
  // Multiplying by 0x010101 copies the byte into blue, green and red. For example, 128 gives
  // 0xFF808080.
  const uint32_t grey = 0xFF000000u | (static_cast<uint32_t>(value & 255) * 0x010101u);
  for (int y = y1; y < y2; ++y) {
    uint8_t* row = m->pixels.data() + (static_cast<std::size_t>(y) * m->width + x1) * 4;
    for (int x = x1; x < x2; ++x, row += 4) std::memcpy(row, &grey, 4);
  }
}

// Draws only horizontal or vertical lines; a diagonal draws nothing. FillMaskRect treats the
// larger end as exclusive, so the far end of the line is left unpainted.
void DrawMaskLine(int x1, int y1, int x2, int value, int y2) {
  const platform::SoftImage* m = platform::GetSoftImage(gMaskSoftImage);
  if (!m) return;
  if (y1 == y2) {
    if (y1 < 0 || y1 >= m->height) return;
    FillMaskRect(std::min(x1, x2), y1, std::max(x1, x2), value, y1 + 1);
  } else if (x1 == x2) {
    if (x1 < 0 || x1 >= m->width) return;
    FillMaskRect(x1, std::min(y1, y2), x1 + 1, value, std::max(y1, y2));
  }
}

// Reads the blue byte, which every mask writer sets equal to green and red. Answers -1 when there
// is no mask or the point is outside it.
int MaskValueAt(int x, int y) {
  const platform::SoftImage* m = platform::GetSoftImage(gMaskSoftImage);
  if (!m || x < 0 || y < 0 || x >= m->width || y >= m->height) return -1;
  return m->pixels[(static_cast<std::size_t>(y) * m->width + x) * 4];
}

// The mask is rebuilt at screen size and cleared to 0 before the pattern is drawn. An unknown type
// leaves it all 0.
void MakeTransitionMask(int type) {
  const int w = state::gScreenWidth;
  const int h = state::gScreenHeight;
  platform::KitDeleteSoftImage(gMaskSoftImage);
  gMaskSoftImage = platform::KitCreateSoftImageNoAlpha(w, h);
  if (gMaskSoftImage < 0) return;
  FillMaskRect(0, 0, w, 0, h);

  switch (type) {
    case 0:
      // With an even height, row i comes from the top ramp and row h-1-i from the bottom ramp. So
      // each even row y gets y*255/h and each odd row gets (h-1-y)*255/h, and the two ramps
      // interleave. For h=480, row 1 gets 253.
      for (int i = 0; i < h; i += 2) {
        const int v = i * 255 / h;
        FillMaskRect(0, i, w, v, i + 1);
        FillMaskRect(0, h - 1 - i, w, v, h - i);
      }
      break;
    case 1:
      // The same interleaving as type 0, applied to columns.
      for (int i = 0; i < w; i += 2) {
        const int v = i * 255 / w;
        FillMaskRect(i, 0, i + 1, v, h);
        FillMaskRect(w - 1 - i, 0, w - i, v, h);
      }
      break;
    case 2: {
      uint8_t* p = platform::KitGetSoftImagePixels(gMaskSoftImage);
      // Fills each of the w*h pixels through the raw pointer, setting blue, green and red to one
      // random grey. The alpha byte is not touched.
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i, p += 4) {
        p[0] = p[1] = p[2] = static_cast<uint8_t>(RandomByte());
      }
      break;
    }
    case 3:
    case 4:
    case 5: {
      // The blocks are 4, 16 or 64 pixels square. Blocks on the right and bottom edges are clipped
      // by FillMaskRect.
      const int b = type == 3 ? 4 : type == 4 ? 16 : 64;
      for (int y = 0; y < h; y += b) {
        for (int x = 0; x < w; x += b) FillMaskRect(x, y, x + b, RandomByte(), y + b);
      }
      break;
    }
    case 6:
      // The bottom row first, the top row last.
      for (int y = 0; y < h; ++y) FillMaskRect(0, y, w, (h - 1 - y) * 255 / h, y + 1);
      break;
    case 7:
      for (int y = 0; y < h; ++y) FillMaskRect(0, y, w, RandomByte(), y + 1);
      break;
    case 8: {
      // Uses 40-pixel tiles. The tile at column c and row j is drawn at i=c+j with value i*255/n.
      // At 640x480, n is 28, so the tile at (2, 1) gets 3*255/28=27. A tile with c+j of n or more
      // stays 0.
      const int n = (w + h) / 40;
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < h / 40 && i - j >= 0; ++j) {
          FillMaskRect((i - j) * 40, j * 40, (i - j + 1) * 40, i * 255 / n, j * 40 + 40);
        }
      }
      break;
    }
    case 9: {
      // A screen narrower than 255 pixels would give stripes of width 0.
      const int s = std::max(w / 255, 1);
      // At width 640, s is 2, and the stripe at x=320 gets 127.
      for (int x = 0; x < w; x += s) FillMaskRect(x, 0, x + s, x * 255 / w, h);
      break;
    }
    default:
      break;
  }
}

}  // namespace koru::presentation
