// The media of the cliff walk: the cliff under the lighthouse as one picture
// three screens tall, for the scroll from the beach up to the lamp, and the
// surf on the rocks as eight JPEG frames the background animation loops.
#include <cstdio>

#include "media_kit.h"

namespace sample_media {
namespace {

constexpr int kTallH = 1440;
constexpr int kWaveW = 320, kWaveH = 240, kWaveFrames = 8;

// From the foot of the cliff (sea and beach at the bottom) up its face to the
// lighthouse and the evening sky at the top.
Canvas CliffTall() {
  Canvas c(kW, kTallH, Hex(0x000000));
  c.Rows(0, 1300, Hex(0x1C2450), Hex(0xF0A870));
  c.Disc(560, 1180, 46, Hex(0xFFD9A0), 2.0);
  c.Glow(560, 1180, 160, Hex(0xFFC080, 90));
  for (int k = 0; k < 40; ++k) c.Disc(20 + (k * 97) % 600, 20 + (k * 53) % 300, 1.2, Hex(0xF0F0FF, 200));
  // The cliff's face, rough on the sea side, with ledges of grass.
  c.Span(
      260, 1300, [](int y) { return 40.0 + 30 * std::sin(y * 0.013) + 12 * std::sin(y * 0.071); },
      [](int y) { return 460.0 + 50 * std::sin(y * 0.009 + 1.0) + 15 * std::sin(y * 0.05); },
      [](int x, int y) {
        const double shade = 0.5 + 0.5 * std::sin(x * 0.05 + y * 0.02) * std::sin(y * 0.11);
        return Mix(Hex(0x5A4A3C), Hex(0x8A7660), shade);
      });
  for (int ledge = 0; ledge < 6; ++ledge) {
    const int y = 380 + ledge * 150;
    c.Rect(120 + ledge * 20, y, 420 - ledge * 15, y + 10, Hex(0x4E7A3A));
  }
  // The path zigzagging up.
  for (int y = 300; y < 1300; ++y) {
    const double x = 260 + 120 * std::sin(y * 0.012);
    c.Rect(static_cast<int>(x) - 6, y, static_cast<int>(x) + 6, y + 1, Hex(0xC8B48C, 200));
  }
  // The lighthouse on the top, its lamp lit.
  c.Rect(230, 110, 290, 270, Hex(0xEDE8DE));
  for (int band = 0; band < 3; ++band) c.Rect(230, 140 + band * 45, 290, 158 + band * 45, Hex(0xB83A32));
  c.Rect(222, 90, 298, 112, Hex(0x2C2C34));
  c.Rect(236, 62, 284, 92, Hex(0xFFE9A0));
  c.Glow(260, 76, 90, Hex(0xFFF0B0, 170));
  c.Rect(226, 50, 294, 64, Hex(0x2C2C34));
  // The sea and the beach at the foot.
  c.Rows(1300, kTallH, Hex(0x2A5A7A), Hex(0x123048));
  c.Span(
      1330, kTallH, [](int) { return 380.0; }, [](int) { return 640.0; },
      [](int, int y) { return Mix(Hex(0xD8C49A), Hex(0xB8A47A), (y - 1330) / 110.0); });
  for (int y = 1310; y < kTallH; y += 14) c.Rect(0, y, 380, y + 2, Hex(0xCFE4F0, 90));
  return c;
}

// Surf on the rocks, frame `n` of eight: the swell rises and falls once and
// the foam runs along the rocks.
Canvas Surf(int n) {
  Canvas c(kWaveW, kWaveH, Hex(0x000000));
  const double t = n / static_cast<double>(kWaveFrames);
  c.Rows(0, 90, Hex(0x38304C), Hex(0xC88A70));
  const double swell = 8 * std::sin(2 * M_PI * t);
  c.Rows(90, kWaveH, Hex(0x2A5674), Hex(0x0E2438));
  for (int y = 96; y < kWaveH; y += 9) {
    const double drift = 40 * std::sin(2 * M_PI * t + y * 0.07);
    for (int x = -40; x < kWaveW; x += 48) {
      c.Rect(static_cast<int>(x + drift), y, static_cast<int>(x + drift) + 22, y + 2, Hex(0x9CC6DA, 110));
    }
  }
  // The rocks and the foam breaking over them.
  c.Span(
      150, kWaveH, [](int y) { return 60.0 - (y - 150) * 0.3; }, [](int y) { return 200.0 + (y - 150) * 0.4; },
      [](int x, int y) { return Mix(Hex(0x2A2622), Hex(0x4A4238), 0.5 + 0.5 * std::sin(x * 0.2 + y * 0.15)); });
  for (int k = 0; k < 14; ++k) {
    const double a = 2 * M_PI * (k / 14.0 + t);
    const double fx = 130 + 80 * std::cos(a), fy = 150 - swell - 10 * std::abs(std::sin(a));
    c.Disc(fx, fy, 6 + 3 * std::sin(a * 2), Hex(0xF4F8FA, 220));
  }
  return c;
}

bool MakePanorama(const fs::path& out) {
  bool ok = WritePicture(out / "pictures" / "CLIFF_TALL.png", CliffTall());
  for (int n = 1; n <= kWaveFrames; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "SURF%d.JPG", n);
    ok &= WriteFile(out / "kr_jpg" / name, EncodeJpeg(Surf(n - 1)));
  }
  return ok;
}

const bool kAdded = AddMediaMaker(MakePanorama);

}  // namespace
}  // namespace sample_media
