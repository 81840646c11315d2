// The confirmation panel's pictures: the panel itself in the message window's
// colours, a veil that dims the game behind it, and the yes (a ring), no (a
// cross) and OK (a tick) buttons, each plain and hovered.
#include "media_kit.h"

namespace sample_media {
namespace {

constexpr int kButtonW = 96, kButtonH = 32;

Canvas PanelPicture() { return Panel(400, 200, 14, 2, Hex(0x101838, 235), Hex(0x96AADC)); }

Canvas Veil() { return Canvas(kW, kH, Hex(0x000000, 110)); }

// A stroke of round dabs from (x0, y0) to (x1, y1).
void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double width, const Rgba& colour) {
  const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour, 0.6);
  }
}

enum class Mark { Ring, Cross, Tick };

Canvas Button(Mark mark, bool hovered) {
  const Rgba fill = hovered ? Hex(0x3C5AA0, 245) : Hex(0x1E2C5C, 235);
  const Rgba rim = hovered ? Hex(0xFAE6A0) : Hex(0x96AADC);
  Canvas c = Panel(kButtonW, kButtonH, 8, 2, fill, rim);
  const Rgba ink = hovered ? Hex(0xFFFFFF) : Hex(0xDCE4F4);
  const double cx = kButtonW / 2.0, cy = kButtonH / 2.0;
  switch (mark) {
    case Mark::Ring:
      c.Disc(cx, cy, 10, ink);
      c.Disc(cx, cy, 7, fill);
      break;
    case Mark::Cross:
      Stroke(c, cx - 8, cy - 8, cx + 8, cy + 8, 3.5, ink);
      Stroke(c, cx - 8, cy + 8, cx + 8, cy - 8, 3.5, ink);
      break;
    case Mark::Tick:
      Stroke(c, cx - 9, cy, cx - 3, cy + 7, 3.5, ink);
      Stroke(c, cx - 3, cy + 7, cx + 10, cy - 8, 3.5, ink);
      break;
  }
  return c;
}

bool MakePanel(const fs::path& out) {
  const fs::path dir = out / "pictures";
  bool ok = WritePicture(dir / "SYS_PANEL.png", PanelPicture());
  ok &= WritePicture(dir / "SYS_PANEL_BACK.png", Veil());
  const struct {
    const char* name;
    Mark mark;
  } buttons[] = {{"SYS_PANEL_Y", Mark::Ring}, {"SYS_PANEL_N", Mark::Cross}, {"SYS_PANEL_O", Mark::Tick}};
  for (const auto& b : buttons) {
    ok &= WritePicture(dir / (std::string(b.name) + "1.png"), Button(b.mark, false));
    ok &= WritePicture(dir / (std::string(b.name) + "2.png"), Button(b.mark, true));
  }
  return ok;
}

const bool kAdded = AddMediaMaker(MakePanel);

}  // namespace
}  // namespace sample_media
