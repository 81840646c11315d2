// The media of the choices scene: the choice plates (normal and hovered), the
// cape map of the click map in its plain and its highlighted look, and the
// system sounds of a choice (3 when one is taken, 4 when the hover moves).
#include "media_kit.h"

namespace sample_media {
namespace {

// --- Pictures ------------------------------------------------------------------------------

Canvas Plate() { return Panel(400, 40, 12, 2, Hex(0x101838, 215), Hex(0x96AADC, 235)); }
Canvas HoveredPlate() { return Panel(400, 40, 12, 2, Hex(0x34457E, 235), Hex(0xFFE6A0)); }

// The places of the map and the rectangles the click map makes of them ("_MAP").
struct Place {
  int left, top, right, bottom;
};
constexpr Place kLighthouse{60, 50, 220, 250};
constexpr Place kPier{280, 290, 470, 400};
constexpr Place kHouse{470, 110, 610, 250};

// A hand-drawn map of the cape on old paper: the land with the lighthouse on the
// cliff, the pier reaching into the bay, the house on the hill, a dotted path
// between them. The highlighted look rings each place in lamplight.
Canvas CapeMap(bool highlighted) {
  Canvas c(kW, kH, Hex(0xE6D6AC));
  // Paper darker toward the edges.
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - kW / 2.0) / (kW / 2.0), dy = (y - kH / 2.0) / (kH / 2.0);
      const double edge = std::clamp(dx * dx + dy * dy - 0.45, 0.0, 1.0);
      c.Blend(x, y, Hex(0x8A6A3A, 120 * edge));
    }
  }
  // The sea along the bottom and the right, with lines of waves.
  c.Span(
      0, kH, [](int y) { return y < 260 ? 640.0 - (260 - y) * 0.2 : 260 + (kH - y) * 0.5 - 80 * std::sin(y / 60.0); },
      [](int) { return static_cast<double>(kW); }, [](int, int) { return Hex(0x7E9BB0, 200); });
  c.Rows(420, kH, Hex(0x7E9BB0, 200), Hex(0x6A8AA4, 230));
  for (int y = 300; y < kH; y += 18) {
    for (int x = 300 + (y % 36); x < kW - 10; x += 46) c.Rect(x, y, x + 18, y + 2, Hex(0xF2EAD0, 150));
  }
  // The coast, drawn in along the water's edge.
  for (int y = 262; y < kH; ++y) {
    const double x = 260 + (kH - y) * 0.5 - 80 * std::sin(y / 60.0);
    c.Rect(static_cast<int>(x) - 2, y, static_cast<int>(x) + 1, y + 1, Hex(0x5A4632, 160));
  }
  // The lighthouse: a striped tower with its light.
  c.Glow(140, 95, 55, Hex(0xFFD870, 160));
  c.Span(
      100, 220, [](int y) { return 128 - (y - 100) * 0.12; }, [](int y) { return 152 + (y - 100) * 0.12; },
      [](int, int y) { return (y / 24) % 2 == 0 ? Hex(0xF4F0E4) : Hex(0xB8382E); });
  c.Rect(124, 84, 156, 100, Hex(0xFFE08A));
  c.Rect(120, 78, 160, 84, Hex(0x3A2A2A));
  c.Rect(100, 220, 180, 228, Hex(0x5A4632));
  // The pier: planks on posts.
  c.Rect(300, 330, 450, 350, Hex(0x7A5232));
  for (int x = 304; x < 450; x += 12) c.Rect(x, 330, x + 2, 350, Hex(0x4A3020));
  for (int x = 310; x < 450; x += 36) c.Rect(x, 350, x + 6, 372, Hex(0x3A2418));
  // The house on the hill: walls, roof, a lit window.
  c.Rect(510, 170, 570, 220, Hex(0xE8E0CC));
  c.Span(
      130, 171, [](int y) { return 540 - (y - 130) * 0.95; }, [](int y) { return 540 + (y - 130) * 0.95; },
      [](int, int) { return Hex(0x6A3A2A); });
  c.Rect(526, 186, 542, 202, Hex(0xFFD870));
  c.Rect(550, 196, 562, 220, Hex(0x5A3A28));
  // The path between them, in dots.
  for (int i = 0; i < 40; ++i) {
    const double t = i / 39.0;
    const double x = 190 + t * 330, y = 230 + std::sin(t * 3.1) * 60 - t * 20;
    c.Disc(x, y, 2.2, Hex(0x5A4632, 200));
  }
  for (int y = 240; y < 330; y += 10) c.Disc(370 + (y - 240) * 0.1, y, 2.0, Hex(0x5A4632, 200));
  // The frame.
  c.Rect(0, 0, kW, 6, Hex(0x5A4632));
  c.Rect(0, kH - 6, kW, kH, Hex(0x5A4632));
  c.Rect(0, 0, 6, kH, Hex(0x5A4632));
  c.Rect(kW - 6, 0, kW, kH, Hex(0x5A4632));

  if (highlighted) {
    for (const Place& p : {kLighthouse, kPier, kHouse}) {
      const int w = p.right - p.left, h = p.bottom - p.top;
      c.Glow((p.left + p.right) / 2.0, (p.top + p.bottom) / 2.0, std::max(w, h) * 0.6, Hex(0xFFE6A0, 110));
      for (int y = p.top; y < p.bottom; ++y) {
        for (int x = p.left; x < p.right; ++x) {
          if (OutsideCorner(x - p.left, y - p.top, w, h, 14) > 0) continue;
          const bool rim = OutsideCorner(x - p.left, y - p.top, w, h, 14) > -60 || x < p.left + 3 || y < p.top + 3 ||
                           x >= p.right - 3 || y >= p.bottom - 3;
          if (rim) c.Blend(x, y, Hex(0xC8781E, 230));
        }
      }
    }
  }
  return c;
}

// --- Sounds --------------------------------------------------------------------------------

// A choice taken: two bell-like notes a fifth apart.
koru::platform::Pcm Chime() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.5);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = std::exp(-t * 9) * std::sin(2 * M_PI * NoteHz(3) * t);
    if (t > 0.09) v += std::exp(-(t - 0.09) * 8) * std::sin(2 * M_PI * NoteHz(10) * (t - 0.09));
    pcm.samples[i] = Clip(7000 * v);
  }
  return pcm;
}

// The hover moving to another item: a short soft tick.
koru::platform::Pcm Tick() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.06);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    pcm.samples[i] = Clip(5000 * std::exp(-t * 80) * std::sin(2 * M_PI * 1800 * t));
  }
  return pcm;
}

bool MakeChoices(const fs::path& out) {
  bool ok = true;
  ok &= WritePicture(out / "pictures" / "SYS_SEL.png", Plate());
  ok &= WritePicture(out / "pictures" / "SYS_SEL2.png", HoveredPlate());
  ok &= WritePicture(out / "pictures" / "CAPE_MAP.png", CapeMap(false));
  ok &= WritePicture(out / "pictures" / "CAPE_MAP2.png", CapeMap(true));
  ok &= WriteFile(out / "kr_se" / "SSE03.ogg", koru::platform::EncodeOggVorbis(Chime()));
  ok &= WriteFile(out / "kr_se" / "SSE04.ogg", koru::platform::EncodeOggVorbis(Tick()));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeChoices);

}  // namespace
}  // namespace sample_media
