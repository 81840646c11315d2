// The confirmation panel's pictures, for a game of any screen size: the panel in
// the game's colours, a veil that dims the game behind it, and the yes (a ring), no
// (a cross) and OK (a tick) buttons, each plain and hovered. The sample and the duel
// both ask their questions on them.
#pragma once

#include <string>

#include "media_kit.h"

namespace sample_media {

struct PanelLook {
  int screenW, screenH;  // the veil covers the screen
  int panelW, panelH;
  Rgba fill, rim;        // the panel's; the rim is also the plain buttons'
  Rgba buttonFill;
  Rgba hoverFill, hoverRim;
};

namespace panel_detail {

inline constexpr int kButtonW = 96, kButtonH = 32;

// A stroke of round dabs from (x0, y0) to (x1, y1).
inline void Stroke(Canvas& c, double x0, double y0, double x1, double y1, double width, const Rgba& colour) {
  const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    c.Disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, colour, 0.6);
  }
}

enum class Mark { Ring, Cross, Tick };

inline Canvas Button(const PanelLook& look, Mark mark, bool hovered) {
  const Rgba fill = hovered ? look.hoverFill : look.buttonFill;
  Canvas c = Panel(kButtonW, kButtonH, 8, 2, fill, hovered ? look.hoverRim : look.rim);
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

}  // namespace panel_detail

// SYS_PANEL, SYS_PANEL_BACK and the six buttons into `dir`.
inline bool WritePanelPictures(const fs::path& dir, const PanelLook& look) {
  using namespace panel_detail;
  bool ok = WritePicture(dir / "SYS_PANEL.png", Panel(look.panelW, look.panelH, 14, 2, look.fill, look.rim));
  ok &= WritePicture(dir / "SYS_PANEL_BACK.png", Canvas(look.screenW, look.screenH, Hex(0x000000, 110)));
  const struct {
    const char* name;
    Mark mark;
  } buttons[] = {{"SYS_PANEL_Y", Mark::Ring}, {"SYS_PANEL_N", Mark::Cross}, {"SYS_PANEL_O", Mark::Tick}};
  for (const auto& b : buttons) {
    ok &= WritePicture(dir / (std::string(b.name) + "1.png"), Button(look, b.mark, false));
    ok &= WritePicture(dir / (std::string(b.name) + "2.png"), Button(look, b.mark, true));
  }
  return ok;
}

}  // namespace sample_media
