// The pictures of the backlog and the save and load screen: the list backlog's
// scrollbar, thumb, arrow buttons, voice icon, separator and back button; the
// save and load screens in their normal and highlighted looks (a title, ten
// page tabs, the buttons along the bottom), the frame under a slot panel, the
// same frame hovered, and the marker of the newest save. Labels are drawn with
// a small pixel font of our own.
#include <array>
#include <map>

#include "media_kit.h"

namespace sample_media {
namespace {

// --- A 5 x 7 pixel font for labels -------------------------------------------------------------

// Each glyph as seven rows of five dots.
const std::map<char, std::array<const char*, 7>>& Glyphs() {
  static const std::map<char, std::array<const char*, 7>> glyphs = {
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'M', {"#...#", "##.##", "#.#.#", "#...#", "#...#", "#...#", "#...#"}},
      {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'<', {"...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#."}},
      {'>', {".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."}},
  };
  return glyphs;
}

// Text of 5 x 7 cells `scale` pixels a dot, a column of space between characters.
int TextWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale - scale; }

void Text(Canvas& c, int x, int y, const std::string& text, int scale, const Rgba& ink) {
  for (const char ch : text) {
    const auto it = Glyphs().find(ch);
    if (it != Glyphs().end()) {
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          if (it->second[static_cast<std::size_t>(row)][column] != '#') continue;
          const int dx = column * scale, dy = row * scale;
          c.Rect(x + dx, y + dy, x + dx + scale, y + dy + scale, ink);
        }
      }
    }
    x += 6 * scale;
  }
}

// `part` laid over `c` at (x, y).
void Paste(Canvas& c, const Canvas& part, int x, int y) {
  for (int py = 0; py < part.h; ++py) {
    for (int px = 0; px < part.w; ++px) c.Blend(x + px, y + py, part.px[static_cast<std::size_t>(py) * part.w + px]);
  }
}

// A rounded button with its label centred.
Canvas Button(int w, int h, const std::string& label, bool lit, const Rgba& tint) {
  const Rgba fill = lit ? Mix(tint, Hex(0xFFFFFF), 0.35) : Mix(tint, Hex(0x000000), 0.45);
  Canvas b = Panel(w, h, 8, 2, Rgba{fill.r, fill.g, fill.b, 240}, lit ? Hex(0xFFE6A0) : Hex(0x96AADC));
  const int scale = 2;
  Text(b, (w - TextWidth(label, scale)) / 2, (h - 7 * scale) / 2, label, scale, lit ? Hex(0x201808) : Hex(0xE8EEF8));
  return b;
}

// --- The save and load screens --------------------------------------------------------------

// Page tabs: (20 + 60k, 50), 54 x 24; pages 9 and 10 hold the automatic and quick saves.
constexpr int kTabX = 20, kTabY = 50, kTabStep = 60, kTabW = 54, kTabH = 24;
const char* const kTabLabels[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "A", "Q"};

struct ScreenButton {
  int left, top, right, bottom;
  const char* label;
};
// Delete, Copy, Move, Previous, Next, To-save, To-load, Back, as config.txt places them.
constexpr ScreenButton kButtons[] = {
    {17, 438, 97, 470, "DEL"},    {105, 438, 185, 470, "COPY"}, {193, 438, 273, 470, "MOVE"},
    {281, 438, 321, 470, "<"},    {329, 438, 369, 470, ">"},    {377, 438, 457, 470, "SAVE"},
    {465, 438, 545, 470, "LOAD"}, {553, 438, 623, 470, "BACK"},
};

// The whole screen, a little see-through so that the game shows behind it; `lit`
// gives every tab and button its highlighted look.
Canvas SaveLoadScreen(const std::string& title, const Rgba& tint, bool lit) {
  Canvas c(kW, kH);
  c.Rows(0, kH, Rgba{tint.r * 0.35, tint.g * 0.35, tint.b * 0.35, 215},
         Rgba{tint.r * 0.12, tint.g * 0.12, tint.b * 0.15, 225});
  c.Rect(0, 42, kW, 44, Rgba{tint.r, tint.g, tint.b, 200});
  Text(c, 22, 10, title, 3, Hex(0xF4EEDC));
  for (int k = 0; k < 10; ++k) Paste(c, Button(kTabW, kTabH, kTabLabels[k], lit, tint), kTabX + k * kTabStep, kTabY);
  for (const ScreenButton& b : kButtons) {
    Paste(c, Button(b.right - b.left, b.bottom - b.top, b.label, lit, tint), b.left, b.top);
  }
  return c;
}

// The frame under a slot panel (296 x 64) and the one under the hovered panel.
Canvas SlotFrame(bool hovered) {
  return Panel(296, 64, 6, 2, hovered ? Hex(0x2C4478, 200) : Hex(0x101830, 170),
               hovered ? Hex(0xFFE6A0) : Hex(0x5A6E9C));
}

Canvas LatestMark() {
  Canvas c = Panel(40, 18, 5, 1, Hex(0xD8A030, 245), Hex(0xFFF0C0));
  Text(c, (40 - TextWidth("NEW", 2)) / 2, 2, "NEW", 2, Hex(0x201000));
  return c;
}

// --- The list backlog ---------------------------------------------------------------------------

constexpr int kBarW = 24, kBarH = 420;

Canvas Bar() {
  Canvas c = Panel(kBarW, kBarH, 8, 1, Hex(0x0C1428, 170), Hex(0x5A6E9C, 200));
  c.Rect(kBarW / 2 - 1, 28, kBarW / 2 + 1, kBarH - 28, Hex(0x96AADC, 120));
  return c;
}

Canvas Thumb() { return Panel(kBarW, 32, 6, 2, Hex(0x5A78B8, 235), Hex(0xDCE4F4)); }

// An arrow button pointing up or down.
Canvas Arrow(bool up, bool hovered) {
  Canvas c = Panel(kBarW, kBarW, 6, 1, hovered ? Hex(0x3C5AA0, 245) : Hex(0x1E2C5C, 235),
                   hovered ? Hex(0xFFE6A0) : Hex(0x96AADC));
  const Rgba ink = hovered ? Hex(0xFFFFFF) : Hex(0xDCE4F4);
  for (int row = 0; row < 7; ++row) {
    const int y = up ? 8 + row : 15 - row;
    c.Rect(12 - row, y, 12 + row, y + 1, ink);
  }
  return c;
}

// A small loudspeaker with two waves.
Canvas VoiceIcon(bool hovered) {
  Canvas c(24, 24);
  const Rgba ink = hovered ? Hex(0xFFE6A0) : Hex(0xB4C4E4);
  c.Rect(4, 9, 9, 15, ink);
  for (int x = 9; x < 14; ++x) c.Rect(x, 9 - (x - 9), x + 1, 15 + (x - 9), ink);
  for (int r : {5, 9}) {
    for (int a = -40; a <= 40; a += 4) {
      const double t = a * 3.14159265 / 180.0;
      c.Disc(14 + r * std::cos(t), 12 + r * std::sin(t), 0.9, ink, 0.5);
    }
  }
  return c;
}

Canvas BackButton(bool hovered) { return Button(70, 24, "BACK", hovered, Hex(0x5A78B8)); }

Canvas Separator() {
  Canvas c(520, 2);
  for (int x = 0; x < 520; ++x) {
    const double fade = std::min({1.0, x / 80.0, (520 - x) / 80.0});
    c.Blend(x, 0, Hex(0x96AADC, 160 * fade));
    c.Blend(x, 1, Hex(0x101830, 160 * fade));
  }
  return c;
}

bool MakeBacklogAndSaveScreens(const fs::path& out) {
  const fs::path dir = out / "pictures";
  const Rgba saveTint = Hex(0x4A6AB0), loadTint = Hex(0x3A8A8A);
  bool ok = WritePicture(dir / "SYS_SV1.png", SaveLoadScreen("SAVE", saveTint, false));
  ok &= WritePicture(dir / "SYS_SV2.png", SaveLoadScreen("SAVE", saveTint, true));
  ok &= WritePicture(dir / "SYS_LD1.png", SaveLoadScreen("LOAD", loadTint, false));
  ok &= WritePicture(dir / "SYS_LD2.png", SaveLoadScreen("LOAD", loadTint, true));
  ok &= WritePicture(dir / "SYS_SV3.png", SlotFrame(false));
  ok &= WritePicture(dir / "SYS_SV4.png", SlotFrame(true));
  ok &= WritePicture(dir / "SYS_SV_LATEST.png", LatestMark());
  ok &= WritePicture(dir / "SYS_BL_BAR.png", Bar());
  ok &= WritePicture(dir / "SYS_BL_CUR.png", Thumb());
  ok &= WritePicture(dir / "SYS_BL_UP1.png", Arrow(true, false));
  ok &= WritePicture(dir / "SYS_BL_UP2.png", Arrow(true, true));
  ok &= WritePicture(dir / "SYS_BL_DOWN1.png", Arrow(false, false));
  ok &= WritePicture(dir / "SYS_BL_DOWN2.png", Arrow(false, true));
  ok &= WritePicture(dir / "SYS_BL_VR1.png", VoiceIcon(false));
  ok &= WritePicture(dir / "SYS_BL_VR2.png", VoiceIcon(true));
  ok &= WritePicture(dir / "SYS_BL_END1.png", BackButton(false));
  ok &= WritePicture(dir / "SYS_BL_END2.png", BackButton(true));
  ok &= WritePicture(dir / "SYS_BL_LINE.png", Separator());
  return ok;
}

const bool kAdded = AddMediaMaker(MakeBacklogAndSaveScreens);

}  // namespace
}  // namespace sample_media
