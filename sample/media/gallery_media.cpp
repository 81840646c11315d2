// The gallery's media: the pages (pictures, scene replays, the music room) with
// their lit twins for the highlights, plates and digits; the pictures the story
// gives after its end (a tall picture of the tower that scrolls, a panorama of
// the cape to zoom, a lantern on the sill, and the light beside it that only an
// end after both ways through the story opens); and
// the character viewer's controls, message window and two characters in two
// coats with two faces each.
#include "media_kit.h"

namespace sample_media {
namespace {

const Rgba kNight = Hex(0x0A0E22);
const Rgba kFrame = Hex(0x3C4670);
const Rgba kLit = Hex(0xFFE6A0);
const Rgba kSkin = Hex(0xF4D6BE);
const Rgba kInk = Hex(0x1E1826);

// The marks drawn on buttons.
Rgba ButtonInk(bool lit) { return lit ? Hex(0xFFF4D0) : Hex(0xA8B0D0); }

// Items of the picture and replay pages: three to a row, 184 x 108 (the thumbnails' size).
constexpr int kThumbW = 184, kThumbH = 108;
constexpr int kItemX[3] = {24, 228, 432};
constexpr int kItemY[2] = {64, 200};

void Frame(Canvas& c, int x, int y, int w, int h, Rgba colour, int width) {
  c.Rect(x, y, x + w, y + width, colour);
  c.Rect(x, y + h - width, x + w, y + h, colour);
  c.Rect(x, y, x + width, y + h, colour);
  c.Rect(x + w - width, y, x + w, y + h, colour);
}

// A button: a rounded plate, lit or not, with a mark drawn on it.
void Button(Canvas& c, int x, int y, int w, int h, bool lit, const std::function<void(Canvas&, int, int)>& mark) {
  const Canvas plate = Panel(w, h, 6, 2, lit ? Hex(0x5A4A28) : Hex(0x1C2240), lit ? kLit : kFrame);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) c.Blend(x + px, y + py, plate.px[static_cast<std::size_t>(py) * w + px]);
  }
  mark(c, x + w / 2, y + h / 2);
}

void Triangle(Canvas& c, int cx, int cy, int size, bool right, Rgba colour) {
  c.Span(
      cy - size, cy + size, [&](int y) { return right ? cx - size / 2.0 : cx + size / 2.0 - (size - std::abs(y - cy)); },
      [&](int y) { return right ? cx - size / 2.0 + (size - std::abs(y - cy)) : cx + size / 2.0; },
      [&](int, int) { return colour; });
}

// The page buttons M1-M4 along the bottom: pictures, replay, music, characters.
void PageButtons(Canvas& c, bool lit) {
  const Rgba ink = ButtonInk(lit);
  const int xs[4] = {20, 175, 330, 485};
  for (int k = 0; k < 4; ++k) {
    Button(c, xs[k], 430, 140, 40, lit, [&](Canvas& d, int cx, int cy) {
      switch (k) {
        case 0:
          Frame(d, cx - 18, cy - 12, 36, 24, ink, 3);
          d.Disc(cx - 6, cy - 3, 4, ink);
          break;
        case 1: Triangle(d, cx, cy, 12, true, ink); break;
        case 2:
          d.Disc(cx - 6, cy + 8, 6, ink);
          d.Rect(cx - 1, cy - 14, cx + 2, cy + 8, ink);
          d.Rect(cx - 1, cy - 14, cx + 12, cy - 10, ink);
          break;
        default:
          d.Disc(cx, cy - 8, 7, ink);
          d.Span(
              cy - 1, cy + 15, [&](int y) { return cx - 6 - (y - cy) * 0.5; }, [&](int y) { return cx + 6 + (y - cy) * 0.5; },
              [&](int, int) { return ink; });
          break;
      }
    });
  }
}

// The exit at the bottom right of every page but the characters'.
void ExitButton(Canvas& c, bool lit) {
  const Rgba ink = ButtonInk(lit);
  Button(c, 540, 380, 80, 32, lit, [&](Canvas& d, int cx, int cy) {
    for (int i = -8; i <= 8; ++i) {
      d.Rect(cx + i - 1, cy + i - 1, cx + i + 2, cy + i + 2, ink);
      d.Rect(cx + i - 1, cy - i - 1, cx + i + 2, cy - i + 2, ink);
    }
  });
}

// The arrows and the two sub-page tabs of the picture page, and the exit.
void SubPageButtons(Canvas& c, bool lit) {
  const Rgba ink = ButtonInk(lit);
  Button(c, 200, 380, 40, 32, lit, [&](Canvas& d, int cx, int cy) { Triangle(d, cx, cy, 9, false, ink); });
  Button(c, 400, 380, 40, 32, lit, [&](Canvas& d, int cx, int cy) { Triangle(d, cx, cy, 9, true, ink); });
  for (int t = 0; t < 2; ++t) {
    Button(c, 260 + 80 * t, 380, 40, 32, lit, [&](Canvas& d, int cx, int cy) {
      for (int n = 0; n <= t; ++n) d.Disc(cx - 5 * t + 10 * n, cy, 3.5, ink);
    });
  }
  ExitButton(c, lit);
}

// A page: the night paper, the item frames (lit in the twin), its buttons.
enum PageKind { kPictures, kReplay, kMusic };
Canvas Page(PageKind kind, bool lit) {
  Canvas c(kW, kH, kNight);
  c.Rows(0, kH, Hex(0x0E1430), Hex(0x04060E));
  for (int y = 0; y < kH; y += 4) c.Rect(0, y, kW, y + 1, Hex(0x000000, 40));
  c.Rect(0, 40, kW, 42, kFrame);
  c.Rect(0, 420, kW, 422, kFrame);
  if (kind == kMusic) {
    for (int k = 0; k < 2; ++k) {
      const int x = 120, y = 90 + 100 * k;
      Button(c, x, y, 400, 80, lit, [&](Canvas& d, int cx, int cy) {
        const Rgba ink = ButtonInk(lit);
        for (int n = 0; n <= k; ++n) {
          d.Disc(cx - 150 + 26 * n, cy + 10, 8, ink);
          d.Rect(cx - 143 + 26 * n, cy - 20, cx - 139 + 26 * n, cy + 10, ink);
        }
        for (int b = 0; b < 24; ++b) {
          const int height = 6 + ((b * 37 + k * 11) % 23);
          d.Rect(cx - 60 + 9 * b, cy - height / 2, cx - 54 + 9 * b, cy + height / 2, Mix(ink, Hex(0x000000), 0.3));
        }
      });
    }
    const Rgba ink = ButtonInk(lit);
    Button(c, 160, 300, 64, 40, lit, [&](Canvas& d, int cx, int cy) { Triangle(d, cx - 6, cy, 9, false, ink); Triangle(d, cx + 6, cy, 9, false, ink); });
    Button(c, 240, 300, 64, 40, lit, [&](Canvas& d, int cx, int cy) { Triangle(d, cx, cy, 11, true, ink); });
    Button(c, 320, 300, 64, 40, lit, [&](Canvas& d, int cx, int cy) {
      d.Rect(cx - 9, cy - 10, cx - 3, cy + 10, ink);
      d.Rect(cx + 3, cy - 10, cx + 9, cy + 10, ink);
    });
    Button(c, 400, 300, 64, 40, lit, [&](Canvas& d, int cx, int cy) { d.Rect(cx - 9, cy - 9, cx + 9, cy + 9, ink); });
    Button(c, 480, 300, 64, 40, lit, [&](Canvas& d, int cx, int cy) { Triangle(d, cx - 6, cy, 9, true, ink); Triangle(d, cx + 6, cy, 9, true, ink); });
    ExitButton(c, lit);
  } else {
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 3; ++col) {
        Frame(c, kItemX[col] - 3, kItemY[row] - 3, kThumbW + 6, kThumbH + 6, lit ? kLit : kFrame, lit ? 3 : 1);
      }
    }
    if (kind == kPictures) {
      SubPageButtons(c, lit);
    } else {
      ExitButton(c, lit);
    }
    // The slash between the seen pictures and all of them (digits at 500 and 570).
    if (kind == kPictures) {
      c.Span(
          10, 34, [](int y) { return 560 - (y - 10) * 0.4; }, [](int y) { return 564 - (y - 10) * 0.4; },
          [](int, int) { return Hex(0xA8B0D0); });
    }
  }
  PageButtons(c, lit);
  return c;
}

// Digits 0-9 stacked, 16 x 24 each, drawn as seven segments.
Canvas Digits() {
  constexpr int w = 16, h = 24;
  // Segments a-g of each digit.
  constexpr const char* kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};
  Canvas c(w, h * 10);
  const Rgba ink = Hex(0xE8D8A0);
  for (int d = 0; d < 10; ++d) {
    const int y0 = d * h;
    for (const char* s = kSegments[d]; *s != '\0'; ++s) {
      switch (*s) {
        case 'a': c.Rect(4, y0 + 2, 12, y0 + 4, ink); break;
        case 'b': c.Rect(12, y0 + 3, 14, y0 + 11, ink); break;
        case 'c': c.Rect(12, y0 + 13, 14, y0 + 21, ink); break;
        case 'd': c.Rect(4, y0 + 20, 12, y0 + 22, ink); break;
        case 'e': c.Rect(2, y0 + 13, 4, y0 + 21, ink); break;
        case 'f': c.Rect(2, y0 + 3, 4, y0 + 11, ink); break;
        default: c.Rect(4, y0 + 11, 12, y0 + 13, ink); break;
      }
    }
  }
  return c;
}

// Over a locked item: dark with a lock. Over one partly seen: a ribbon in the corner.
Canvas LockPlate() {
  Canvas c = Panel(kThumbW, kThumbH, 4, 2, Hex(0x05070E, 235), Hex(0x3A3A48));
  const int cx = kThumbW / 2, cy = kThumbH / 2;
  c.Rect(cx - 12, cy - 2, cx + 12, cy + 16, Hex(0x6A6A78));
  c.Disc(cx, cy - 5, 9, Hex(0x6A6A78));
  c.Disc(cx, cy - 5, 5, Hex(0x05070E));
  return c;
}

Canvas PartPlate() {
  Canvas c(kThumbW, kThumbH);
  c.Span(
      0, 36, [](int) { return kThumbW - 36.0; }, [](int y) { return kThumbW - 36.0 + 36 - y; },
      [](int, int) { return Hex(0xC86A3A, 220); });
  return c;
}

// --- The pictures given after the story -------------------------------------------------------

// The lighthouse seen from its foot, 640 x 1440: sky and lamp above, the tower, the rocks.
Canvas Tower() {
  Canvas c(kW, 1440, Hex(0x000000));
  c.Rows(0, 1440, Hex(0x060A20), Hex(0x2A3260));
  Lcg rng{27};
  for (int i = 0; i < 140; ++i) c.Disc(rng.Unit() * kW, rng.Unit() * 500, 0.8 + rng.Unit(), Hex(0xF0F0FF, 200));
  c.Glow(320, 220, 220, Hex(0xFFE6A0, 150));
  c.Rect(280, 180, 360, 260, Hex(0xFFE08A));
  c.Rect(266, 260, 374, 280, Hex(0x2A2230));
  c.Span(
      280, 1300, [](int y) { return 290 - (y - 280) * 0.09; }, [](int y) { return 350 + (y - 280) * 0.09; },
      [](int, int y) { return (y / 120) % 2 ? Hex(0xB8382E) : Hex(0xEDE8DC); });
  for (int y = 420; y < 1200; y += 240) c.Rect(312, y, 328, y + 40, Hex(0x2A3050));
  c.Rect(0, 1300, kW, 1440, Hex(0x14121C));
  for (int i = 0; i < 30; ++i) c.Disc(rng.Unit() * kW, 1310 + rng.Unit() * 120, 20 + rng.Unit() * 30, Hex(0x26222E));
  return c;
}

// The cape at dawn, twice the screen's size (1280 x 960), so that the viewer covers the
// screen with it at every zoom: sea, the sun low on the right, the lighthouse on the left.
Canvas Cape() {
  constexpr int w = 2 * kW, h = 2 * kH, horizon = 600;
  Canvas c(w, h, Hex(0x000000));
  c.Rows(0, horizon, Hex(0x2A1C48), Hex(0xF0A878));
  c.Rows(horizon, h, Hex(0x6A5A80), Hex(0x141428));
  c.Glow(1000, 580, 440, Hex(0xFFE0A0, 180));
  c.Disc(1000, 580, 60, Hex(0xFFF2D0));
  for (int y = horizon + 8; y < h; y += 18) c.Rect(800 + (y % 80), y, 1200 - (y % 60), y + 4, Hex(0xFFE0A0, 120));
  c.Span(
      440, 640, [](int) { return 0.0; }, [](int y) { return 416.0 - (640 - y); }, [](int, int) { return Hex(0x1A1424); });
  c.Span(
      300, 480, [](int y) { return 149 - (y - 300) * 0.08; }, [](int y) { return 181 + (y - 300) * 0.08; },
      [](int, int y) { return (y / 36) % 2 ? Hex(0x9A4A46) : Hex(0xD8D0CC); });
  c.Rect(150, 280, 180, 304, Hex(0x2A2230));
  return c;
}

Canvas Lantern() {
  Canvas c(kW, kH, Hex(0x000000));
  c.Rows(0, kH, Hex(0x141020), Hex(0x0A0810));
  c.Rect(120, 60, 520, 330, Hex(0x1C2848));
  Frame(c, 120, 60, 400, 270, Hex(0x3A2A1E), 10);
  c.Rect(315, 60, 325, 330, Hex(0x3A2A1E));
  c.Rect(80, 330, 560, 360, Hex(0x4A3426));
  c.Glow(320, 270, 170, Hex(0xFFD27A, 190));
  c.Rect(296, 220, 344, 310, Hex(0xFFF0C0));
  c.Rect(290, 210, 350, 222, Hex(0x3A2A1E));
  c.Rect(290, 308, 350, 320, Hex(0x3A2A1E));
  return c;
}

Canvas Secret() {
  Canvas c(kW, kH, Hex(0x000000));
  c.Rows(0, kH, Hex(0x101830), Hex(0x304868));
  c.Glow(320, 240, 200, Hex(0xA0C8FF, 160));
  return c;
}

Canvas Thumbnail(const Canvas& big, int sx, int sy, int sw, int sh) {
  Canvas c(kThumbW, kThumbH, Hex(0x000000));
  for (int y = 0; y < kThumbH; ++y) {
    for (int x = 0; x < kThumbW; ++x) {
      const int bx = sx + x * sw / kThumbW, by = sy + y * sh / kThumbH;
      c.Blend(x, y, big.px[static_cast<std::size_t>(by) * big.w + bx]);
    }
  }
  Frame(c, 0, 0, kThumbW, kThumbH, Hex(0x1E1826), 2);
  return c;
}

// --- The character viewer ---------------------------------------------------------------------------

constexpr int kFigureW = 180, kFigureH = 340;

// A figure: hair, a face with eyes and a mouth, and a coat or a sweater.
Canvas Figure(Rgba hair, Rgba cloth, bool sweater, bool surprised, bool longHair) {
  Canvas c(kFigureW, kFigureH);
  const double cx = 90, hy = 80, r = 36;
  c.Disc(cx, hy - 4, r + 10, hair);
  if (longHair) c.Rect(static_cast<int>(cx - r - 10), static_cast<int>(hy), static_cast<int>(cx + r + 10), static_cast<int>(hy + 70), hair);
  c.Rect(81, static_cast<int>(hy + r - 4), 99, static_cast<int>(hy + r + 14), kSkin);
  const int shoulder = static_cast<int>(hy + r + 10);
  c.Span(
      shoulder, kFigureH, [&](int y) { return cx - 40 - (y - shoulder) * (sweater ? 0.06 : 0.16); },
      [&](int y) { return cx + 40 + (y - shoulder) * (sweater ? 0.06 : 0.16); },
      [&](int x, int y) {
        if (sweater && (y / 10) % 2 == 0) return Mix(cloth, Hex(0xFFFFFF), 0.15);
        return Mix(cloth, Hex(0x000000), 0.2 * std::abs(x - cx) / 60.0);
      });
  if (!sweater) {
    for (int y = shoulder + 50; y < kFigureH - 20; y += 40) c.Disc(cx, y, 4, Hex(0xE8D8A0));
  }
  c.Disc(cx, hy, r, kSkin);
  c.Rect(static_cast<int>(cx - r), static_cast<int>(hy - r - 2), static_cast<int>(cx + r), static_cast<int>(hy - 14), hair);
  for (const double ex : {cx - 14, cx + 14}) c.Disc(ex, hy + 2, surprised ? 5 : 3.5, kInk);
  if (surprised) {
    c.Disc(cx, hy + 20, 6, Hex(0x9A3040));
  } else {
    c.Span(
        static_cast<int>(hy + 16), static_cast<int>(hy + 21), [&](int y) { return cx - 10 + (y - hy - 16) * 1.2; },
        [&](int y) { return cx + 10 - (y - hy - 16) * 1.2; }, [](int, int) { return Hex(0x9A3040); });
  }
  return c;
}

Canvas Arrow(bool right, bool lit) {
  Canvas c(28, 40);
  Triangle(c, 14, 20, 12, right, lit ? kLit : Hex(0xA8B0D0));
  return c;
}

Canvas Plate(int w, int h, bool lit) { return Panel(w, h, 6, 2, lit ? Hex(0x5A4A28, 230) : Hex(0x1C2240, 230), lit ? kLit : kFrame); }

Canvas CharPanel() { return Panel(200, 330, 10, 2, Hex(0x0A0E22, 200), kFrame); }

// A labelled plate: a small mark stands for the word.
Canvas MarkedPlate(int w, int h, bool lit, int mark) {
  Canvas c = Plate(w, h, lit);
  const Rgba ink = ButtonInk(lit);
  const int cx = w / 2, cy = h / 2;
  switch (mark) {
    case 0:  // hide: an eye with a bar
      c.Disc(cx, cy, 8, ink);
      c.Disc(cx, cy, 4, Hex(0x1C2240));
      c.Rect(cx - 14, cy - 1, cx + 14, cy + 2, ink);
      break;
    case 1:  // back: an arrow to the left
      Triangle(c, cx - 8, cy, 8, false, ink);
      c.Rect(cx - 4, cy - 3, cx + 16, cy + 3, ink);
      break;
    default:  // the message window: three lines
      for (int i = 0; i < 3; ++i) c.Rect(cx - 30, cy - 8 + 7 * i, cx + 30 - 12 * i, cy - 5 + 7 * i, ink);
      break;
  }
  return c;
}

bool MakeGallery(const fs::path& out) {
  const fs::path pictures = out / "pictures";
  bool ok = true;
  ok &= WritePicture(pictures / "GV_PAGE_CG.png", Page(kPictures, false));
  ok &= WritePicture(pictures / "GV_PAGE_CG_ON.png", Page(kPictures, true));
  ok &= WritePicture(pictures / "GV_PAGE_RP.png", Page(kReplay, false));
  ok &= WritePicture(pictures / "GV_PAGE_RP_ON.png", Page(kReplay, true));
  ok &= WritePicture(pictures / "GV_PAGE_MU.png", Page(kMusic, false));
  ok &= WritePicture(pictures / "GV_PAGE_MU_ON.png", Page(kMusic, true));
  ok &= WritePicture(pictures / "GV_DIGITS.png", Digits());
  ok &= WritePicture(pictures / "GV_LOCK.png", LockPlate());
  ok &= WritePicture(pictures / "GV_PART.png", PartPlate());

  const Canvas tower = Tower(), cape = Cape(), lantern = Lantern();
  ok &= WritePicture(pictures / "GV_TOWER.png", tower);
  ok &= WritePicture(pictures / "GV_CAPE.png", cape);
  ok &= WritePicture(pictures / "GV_LANTERN.png", lantern);
  ok &= WritePicture(pictures / "GV_SECRET.png", Secret());
  ok &= WritePicture(pictures / "GV_TH_TOWER.png", Thumbnail(tower, 0, 100, kW, 376));
  ok &= WritePicture(pictures / "GV_TH_CAPE.png", Thumbnail(cape, 0, 0, cape.w, cape.h));
  ok &= WritePicture(pictures / "GV_TH_LANTERN.png", Thumbnail(lantern, 0, 0, kW, kH));

  for (const bool lit : {false, true}) {
    const std::string on = lit ? "_on" : "";
    ok &= WritePicture(pictures / ("charview_left" + on + ".png"), Arrow(false, lit));
    ok &= WritePicture(pictures / ("charview_right" + on + ".png"), Arrow(true, lit));
    ok &= WritePicture(pictures / ("charview_item" + on + ".png"), Plate(116, 40, lit));
    ok &= WritePicture(pictures / ("charview_hide" + on + ".png"), MarkedPlate(80, 32, lit, 0));
    ok &= WritePicture(pictures / ("charview_back" + on + ".png"), MarkedPlate(80, 32, lit, 1));
  }
  ok &= WritePicture(pictures / "charview_panel.png", CharPanel());
  ok &= WritePicture(pictures / "charview_text.png", MarkedPlate(180, 32, false, 2));
  ok &= WritePicture(pictures / "charview_text_on.png", MarkedPlate(180, 32, true, 2));
  ok &= WritePicture(pictures / "charview_text_onm.png", Panel(180, 32, 6, 3, Hex(0x3A3A50, 230), kLit));
  ok &= WritePicture(pictures / "charview_TW.png", Panel(600, 130, 12, 3, Hex(0x0C1024, 200), Hex(0xC8B48A)));

  // Mio and the keeper of the light: coat (A) or sweater (B), smiling (1) or surprised (2).
  for (const char body : {'A', 'B'}) {
    for (const char face : {'1', '2'}) {
      const std::string suffix = std::string(1, body) + face + ".png";
      ok &= WritePicture(pictures / ("GV_MIO_" + suffix),
                         Figure(Hex(0x2A1E2E), body == 'A' ? Hex(0x3A5A8A) : Hex(0xB86A58), body == 'B', face == '2', true));
      ok &= WritePicture(pictures / ("GV_KEEPER_" + suffix),
                         Figure(Hex(0xC8C4C0), body == 'A' ? Hex(0x2E3A30) : Hex(0x6A5A48), body == 'B', face == '2', false));
    }
  }
  return ok;
}

const bool kAdded = AddMediaMaker(MakeGallery);

}  // namespace
}  // namespace sample_media
