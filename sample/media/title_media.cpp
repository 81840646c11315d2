// The title screen's pictures: the lighthouse on its cliff at the left edge, its beam
// sweeping over a dark sea, the game's name in the sky; and the same picture with the
// title's seven plates, plain and lit, for the click map "TITLE" ("_MAP") that the
// title script ("stitle") shows.
#include <array>
#include <cstdlib>
#include <string_view>

#include "labeller.h"
#include "media_kit.h"

namespace sample_media {
namespace {

Canvas Title() {
  Canvas c(kW, kH, Hex(0x000000));
  const int horizon = 360;
  c.Rows(0, horizon, Hex(0x050818), Hex(0x1C2850));
  Lcg rng{19470101u};
  for (int i = 0; i < 70; ++i) {
    const int x = static_cast<int>(rng.Next() % kW);
    const int y = static_cast<int>(rng.Next() % (horizon - 40));
    const double bright = 90 + 110 * rng.Unit();
    const int size = 1 + (i % 9 == 0);
    c.Rect(x, y, x + size, y + size, Rgba{bright, bright, bright * 0.9 + 25, 255});
  }
  c.Rows(horizon, kH, Hex(0x101C40), Hex(0x02040C));
  for (int y = horizon + 5; y < kH; y += 8) {
    Lcg waves{static_cast<uint32_t>(y) * 7u};
    for (int k = 0; k < 4; ++k) {
      const int x = static_cast<int>(waves.Next() % kW);
      c.Rect(x, y, x + 24 + static_cast<int>(waves.Next() % 48), y + 1, Hex(0x5A6CA0, 50));
    }
  }
  // The cliff and the white tower with its lit lantern.
  c.Span(
      250, kH, [](int) { return 0.0; }, [](int y) { return 40 + (y - 250) * 0.5; },
      [](int, int) { return Hex(0x04060E); });
  c.Span(
      150, 252, [](int y) { return 22 - (y - 150) * 0.06; }, [](int y) { return 42 + (y - 150) * 0.06; },
      [](int, int) { return Hex(0xDCD8CC); });
  for (int y = 170; y < 252; y += 28) c.Rect(16, y, 48, y + 10, Hex(0xA83A30));
  c.Rect(18, 134, 46, 150, Hex(0xFFE9A0));
  c.Rect(14, 128, 50, 134, Hex(0x202030));
  c.Glow(32, 142, 56, Hex(0xFFE9A0, 160));
  // The beam, fading as it crosses the screen.
  c.Span(
      112, 172, [](int y) { return 46 + std::abs(y - 142) * 6.0; }, [](int) { return static_cast<double>(kW); },
      [](int x, int) { return Hex(0xFFF2C0, 70 * (1 - x / 720.0)); });
  // The game's name, with a faint shadow so that it stands off the beam.
  Labeller name(44);
  const Box sky{80, 28, kW - 20, 84};
  name.Centre(c, {sky.left + 2, sky.top + 2, sky.right + 2, sky.bottom + 2}, "灯台の手紙", Hex(0x000000, 160));
  name.Centre(c, sky, "灯台の手紙", Hex(0xFFF2D0));
  Labeller sub(16);
  sub.Centre(c, {sky.left, sky.bottom + 4, sky.right, sky.bottom + 24}, "KORU サンプルゲーム", Hex(0xB8C4E0));
  return c;
}

// The plates, from the top, and the rectangles the click map makes of them ("_MAP").
constexpr std::array<std::string_view, 7> kItems = {"はじめから", "ロード", "設定", "鑑賞モード", "小品集", "決闘",
                                                     "終わる"};
constexpr int kPlateLeft = 250, kPlateRight = 450, kPlateTop = 126, kPlateHeight = 36, kPlatePitch = 46;

// The title with its plates; lit, each plate in lamplight, as the pointer shows them.
Canvas TitleMap(bool lit) {
  Canvas c = Title();
  Labeller text(20);
  const Canvas plate = lit ? Panel(kPlateRight - kPlateLeft, kPlateHeight, 10, 2, Hex(0x34457E, 235), Hex(0xFFE6A0))
                           : Panel(kPlateRight - kPlateLeft, kPlateHeight, 10, 2, Hex(0x101838, 215), Hex(0x96AADC, 235));
  for (std::size_t i = 0; i < kItems.size(); ++i) {
    const int top = kPlateTop + static_cast<int>(i) * kPlatePitch;
    Stamp(c, plate, kPlateLeft, top);
    text.Centre(c, {kPlateLeft, top, kPlateRight, top + kPlateHeight}, kItems[i], lit ? Hex(0xFFFFFF) : Hex(0xD8E0F0));
  }
  return c;
}

bool MakeTitle(const fs::path& out) {
  bool ok = WritePicture(out / "pictures" / "TITLE.png", Title());
  ok &= WritePicture(out / "pictures" / "TITLE_MAP.png", TitleMap(false));
  ok &= WritePicture(out / "pictures" / "TITLE_MAP2.png", TitleMap(true));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeTitle);

}  // namespace
}  // namespace sample_media
