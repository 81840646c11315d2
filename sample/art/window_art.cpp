// Draws the sample game's message-window pictures and writes them as PNG files
// (alpha kept) into the folder given; the build packs them into kr_gra.kru.
//
//   SYS_TW.png      the message window: a night-blue panel with a light rim
//   SYS_NP.png      the name plate behind the speaker's name
//   SYS_CLICKW.png  the click-wait icon: four cells of a small bobbing triangle
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kit_picture_load.h"

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

struct Picture {
  int width, height;
  std::vector<uint8_t> bgra;
  Picture(int w, int h) : width(w), height(h), bgra(static_cast<std::size_t>(w) * h * 4, 0) {}
  void Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
    p[3] = c.a;
  }
};

// Distance outside a rounded rectangle's corner arc, in squared pixels past the
// radius; 0 or less is inside.
int OutsideCorner(int x, int y, int w, int h, int radius) {
  const int cx = x < radius ? radius : (x >= w - radius ? w - 1 - radius : x);
  const int cy = y < radius ? radius : (y >= h - radius ? h - 1 - radius : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy - radius * radius;
}

// A rounded panel: `fill` inside a `rim` of `rimWidth` pixels, with a soft
// vertical shade so the window does not look flat.
Picture Panel(int w, int h, int radius, int rimWidth, Rgba fill, Rgba rim) {
  Picture p(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (OutsideCorner(x, y, w, h, radius) > 0) continue;
      const bool onRim = OutsideCorner(x, y, w, h, radius) > -(2 * radius * rimWidth) || x < rimWidth ||
                         y < rimWidth || x >= w - rimWidth || y >= h - rimWidth;
      if (onRim) {
        p.Set(x, y, rim);
      } else {
        const int shade = 24 * y / h;
        p.Set(x, y, {static_cast<uint8_t>(fill.r + shade / 2), static_cast<uint8_t>(fill.g + shade / 2),
                     static_cast<uint8_t>(fill.b + shade), fill.a});
      }
    }
  }
  return p;
}

// Four 16 x 16 cells, each a downward triangle one pixel lower than the last.
Picture ClickStrip() {
  constexpr int kCell = 16, kCells = 4;
  Picture p(kCell * kCells, kCell);
  for (int cell = 0; cell < kCells; ++cell) {
    const int top = 3 + (cell < 2 ? cell : 4 - cell);
    for (int row = 0; row < 8; ++row) {
      for (int x = row; x < 14 - row; ++x) p.Set(cell * kCell + 1 + x, top + row, {250, 230, 160, 255});
    }
  }
  return p;
}

bool Write(const std::string& path, const Picture& p) {
  const std::vector<uint8_t> png = koru::platform::EncodePngBytes(p.bgra, p.width, p.height);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (png.empty() || !out) {
    std::fprintf(stderr, "window_art: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_art OUT_FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = Write(folder + "/SYS_TW.png", Panel(600, 130, 12, 2, {16, 24, 56, 200}, {150, 170, 220, 235})) &&
                  Write(folder + "/SYS_NP.png", Panel(120, 36, 8, 2, {40, 30, 70, 225}, {200, 180, 230, 240})) &&
                  Write(folder + "/SYS_CLICKW.png", ClickStrip());
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}
