// The configuration screen's pictures: its two pages (settings, and the voices
// of the two speakers) each drawn three times, plain, chosen and under the
// mouse, for the engine to cut buttons, arrows and highlights from; the slider
// knob; the glow around a hovered button along the bottom; and the two voice
// samples its test buttons play. The layout matches the record (config.txt)
// and the "_system" definitions (scripts/_system.S). Labels are drawn with the
// engine's own glyph rasteriser in the face the game's text uses.
#include <string>
#include <string_view>
#include <vector>

#include "labeller.h"
#include "media_kit.h"

namespace sample_media {
namespace {

enum class Look { Plain, Chosen, Hovered };

// --- Controls ---

void Button(Canvas& c, Labeller& text, const Box& b, std::string_view label, Look look) {
  Rgba fill = Hex(0x1E2C5C, 235), rim = Hex(0x6478A8), ink = Hex(0xB4C0DC);
  if (look == Look::Chosen) {
    fill = Hex(0x3C5AA0, 245);
    rim = Hex(0xFAE6A0);
    ink = Hex(0xFFFFFF);
  } else if (look == Look::Hovered) {
    fill = Hex(0x2C4080, 240);
    rim = Hex(0xC8D2F0);
    ink = Hex(0xE6ECF8);
  }
  Stamp(c, Panel(b.right - b.left, b.bottom - b.top, 6, 1, fill, rim), b.left, b.top);
  text.Centre(c, b, label, ink);
}

// A slider's groove; under the mouse a faint band lights the whole track.
void Track(Canvas& c, const Box& b, Look look, const Rgba& tint) {
  if (look == Look::Hovered) c.Rect(b.left, b.top, b.right, b.bottom, Hex(0x8CA0DC, 50));
  const int mid = (b.top + b.bottom) / 2;
  c.Rect(b.left + 6, mid - 2, b.right - 6, mid + 2, Hex(0x0A1028, 230));
  c.Rect(b.left + 6, mid - 2, b.right - 6, mid - 1, Mix(tint, Hex(0x000000), 0.3));
  c.Rect(b.left + 6, mid + 1, b.right - 6, mid + 2, tint);
}

// A slider's arrow: a small panel with a triangle pointing out.
void Arrow(Canvas& c, int x, int y, bool right, Look look) {
  const Rgba fill = look == Look::Plain ? Hex(0x1E2C5C, 235) : Hex(0x3C5AA0, 245);
  const Rgba ink = look == Look::Plain ? Hex(0xB4C0DC) : Hex(0xFAE6A0);
  Stamp(c, Panel(20, 20, 5, 1, fill, Hex(0x6478A8)), x, y);
  for (int row = 0; row < 9; ++row) {
    const int half = row < 5 ? row : 8 - row;
    for (int k = 0; k <= half; ++k) c.Blend(right ? x + 7 + k : x + 12 - k, y + 6 + row, ink);
  }
}

// A slider with its arrows, as the record places them (28 pixels to the left, 262 to the right).
void ArrowSlider(Canvas& c, const Box& b, Look look) {
  Track(c, b, look, Hex(0x96AADC));
  Arrow(c, b.left - 28, b.top, false, look);
  Arrow(c, b.right + 6, b.top, true, look);
}

Canvas Backdrop(Labeller& title, std::string_view heading) {
  Canvas c(kW, kH);
  c.Rows(0, kH, Hex(0x0C1430), Hex(0x1A2A50));
  c.Rect(16, 44, kW - 16, 45, Hex(0x6478A8, 160));
  title.Draw(c, 24, 12, heading, Hex(0xFAE6A0));
  return c;
}

// --- Page 1: the settings ---

constexpr int kSliderLeft = 180, kSliderRight = 436;

Canvas SettingsPage(Look look) {
  Labeller title(22), label(15), small(14);
  Canvas c = Backdrop(title, "設定");
  const Rgba ink = Hex(0xC8D2E8);

  label.Draw(c, 24, 59, "画面", ink);
  const char* modes[3] = {"ウィンドウ", "全画面", "最大化"};
  for (int i = 0; i < 3; ++i) Button(c, small, {150 + 110 * i, 56, 250 + 110 * i, 80}, modes[i], look);

  const struct {
    int top;
    const char* name;
  } speeds[] = {{92, "文字の速さ"}, {124, "オートの速さ"}, {156, "ウィンドウの濃さ"}};
  for (const auto& s : speeds) {
    label.Draw(c, 24, s.top + 2, s.name, ink);
    ArrowSlider(c, {kSliderLeft, s.top, kSliderRight, s.top + 20}, look);
  }

  label.Draw(c, 24, 193, "ウィンドウの色", ink);
  Button(c, small, {150, 188, 230, 212}, "元の色", look);
  const Rgba tints[3] = {Hex(0xE05050), Hex(0x50C060), Hex(0x5080E0)};
  for (int i = 0; i < 3; ++i) {
    const int left = 250 + 110 * i;
    c.Disc(left - 6, 200, 4, tints[i]);
    Track(c, {left, 190, left + 100, 210}, look, tints[i]);
  }

  const char* volumes[5] = {"全体", "音楽", "声", "効果音", "環境音"};
  for (int i = 0; i < 5; ++i) {
    const int top = 224 + 26 * i;
    label.Draw(c, 24, top + 2, volumes[i], ink);
    ArrowSlider(c, {kSliderLeft, top, kSliderRight, top + 20}, look);
    if (i > 0) Button(c, small, {476, top, 536, top + 20}, "消音", look);
  }

  label.Draw(c, 24, 365, "裏でも音を出す", ink);
  Button(c, small, {180, 360, 250, 384}, "いいえ", look);
  Button(c, small, {260, 360, 330, 384}, "はい", look);

  // The window's sample: a frame, and the engine draws the window inside it.
  small.Draw(c, 484, 72, "見本", ink);
  c.Rect(482, 90, 622, 91, Hex(0x6478A8));
  c.Rect(482, 177, 622, 178, Hex(0x6478A8));
  c.Rect(482, 90, 483, 178, Hex(0x6478A8));
  c.Rect(621, 90, 622, 178, Hex(0x6478A8));

  const struct {
    Box box;
    const char* name;
  } buttons[] = {{{24, 430, 120, 460}, "フォント"},
                 {{132, 430, 228, 460}, "初期値"},
                 {{300, 430, 396, 460}, "声の設定"},
                 {{420, 430, 516, 460}, "OK"},
                 {{528, 430, 624, 460}, "キャンセル"}};
  for (const auto& b : buttons) Button(c, label, b.box, b.name, look);
  return c;
}

// --- Page 2: the voices of the two speakers ---

Canvas VoicePage(Look look) {
  Labeller title(22), label(16), small(14);
  Canvas c = Backdrop(title, "声の設定");
  const Rgba ink = Hex(0xC8D2E8);
  const char* speakers[2] = {"澪", "祖父"};
  for (int j = 0; j < 2; ++j) {
    const int y = 100 + 90 * j;
    label.Draw(c, 60, y + 2, speakers[j], ink);
    ArrowSlider(c, {kSliderLeft, y, kSliderRight, y + 20}, look);
    Button(c, small, {470, y - 2, 530, y + 22}, "声あり", look);
    Button(c, small, {540, y - 2, 600, y + 22}, "声なし", look);
    Button(c, small, {180, y + 28, 240, y + 52}, "試聴", look);
  }
  Button(c, label, {300, 430, 396, 460}, "戻る", look);
  return c;
}

Canvas Knob() {
  Canvas c(20, 20);
  c.Disc(10, 10, 8.5, Hex(0x6478A8));
  c.Disc(10, 10, 7, Hex(0xFAE6A0));
  c.Disc(9, 8.5, 3, Hex(0xFFFFFF, 160));
  return c;
}

// The glow round a hovered button of the bottom row (96 x 30, drawn 4 pixels out).
Canvas ButtonGlow() {
  constexpr int w = 104, h = 38;
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int dx = std::max({4 - x, x - (w - 5), 0});
      const int dy = std::max({4 - y, y - (h - 5), 0});
      const double d = std::hypot(dx, dy);
      if (d > 0 && d <= 4) c.Blend(x, y, Hex(0xFAE6A0), (1 - d / 4.5) * 0.8);
    }
  }
  return c;
}

// A voice's test: two hummed notes at the speaker's own pitch.
koru::platform::Pcm Hum(double pitch) {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.7);
  const double notes[2][2] = {{0.02, 1.0}, {0.36, 1.12}};
  for (const auto& n : notes) {
    const int from = static_cast<int>(n[0] * rate);
    const int to = from + static_cast<int>(0.3 * rate);
    double phase = 0;
    for (int i = from; i < to; ++i) {
      const double u = static_cast<double>(i - from) / (to - from);
      phase += 2 * M_PI * pitch * n[1] / rate;
      const double v = std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
      pcm.samples[static_cast<std::size_t>(i)] = Clip(7000 * std::sin(M_PI * u) * v);
    }
  }
  return pcm;
}

bool MakeConfigScreen(const fs::path& out) {
  const fs::path dir = out / "pictures";
  bool ok = WritePicture(dir / "SYS_CFG1.png", SettingsPage(Look::Plain));
  ok &= WritePicture(dir / "SYS_CFG2.png", SettingsPage(Look::Chosen));
  ok &= WritePicture(dir / "SYS_CFG4.png", SettingsPage(Look::Hovered));
  ok &= WritePicture(dir / "SYS_PV1.png", VoicePage(Look::Plain));
  ok &= WritePicture(dir / "SYS_PV2.png", VoicePage(Look::Chosen));
  ok &= WritePicture(dir / "SYS_PV4.png", VoicePage(Look::Hovered));
  ok &= WritePicture(dir / "SYS_CFG3.png", Knob());
  ok &= WritePicture(dir / "CFG_OM1.png", ButtonGlow());
  ok &= WriteFile(out / "kr_cv" / "MIO_TEST.ogg", koru::platform::EncodeOggVorbis(Hum(330)));
  ok &= WriteFile(out / "kr_cv" / "GRANDPA_TEST.ogg", koru::platform::EncodeOggVorbis(Hum(140)));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeConfigScreen);

}  // namespace
}  // namespace sample_media
