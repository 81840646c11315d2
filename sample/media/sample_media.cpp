// sample_media: draws and synthesises the sample game's pictures and sounds, so
// that the game ships nothing it did not make itself.
//
//   sample_media OUT_FOLDER
//
// writes, below OUT_FOLDER:
//   pictures/  HARBOUR, LIGHTHOUSE, DESK (backgrounds) and LETTER, LAMP (parts
//              of the compound "#DESK_LETTER", with alpha), and the message
//              window's parts: SYS_TW (the window), SYS_NP (the name plate),
//              SYS_CLICKW (four cells of the click-wait icon); packed into kr_gra.kru
//   kr_pg/     RULE_WAVE, the grey rule picture of the lighthouse's wipe
//   theme.wav  the music: a two-second opening, then six seconds that loop
//   kr_cv/     GRANDPA01.ogg, the grandfather's voice (a hummed phrase)
//   kr_se/     PAPER.ogg, the rustle of the letter
//
// Everything is computed from fixed numbers (no clock, no system random), so a
// build draws the same pixels every time: the reference frames depend on it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit_picture_load.h"
#include "platform/mixer.h"
#include "platform/sound_decode.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 640, kH = 480;

struct Rgba {
  double r = 0, g = 0, b = 0, a = 255;
};

Rgba Hex(uint32_t rgb, double a = 255) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF), a};
}

Rgba Mix(const Rgba& x, const Rgba& y, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// A picture in straight alpha, drawn with "source over".
struct Canvas {
  int w, h;
  std::vector<Rgba> px;
  Canvas(int width, int height, Rgba fill = {0, 0, 0, 0}) : w(width), h(height), px(static_cast<std::size_t>(width) * height, fill) {}

  void Blend(int x, int y, const Rgba& c, double coverage = 1.0) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    Rgba& d = px[static_cast<std::size_t>(y) * w + x];
    const double sa = std::clamp(c.a * coverage, 0.0, 255.0) / 255.0;
    const double da = d.a / 255.0;
    const double oa = sa + da * (1 - sa);
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * da * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * da * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * da * (1 - sa)) / oa;
    d.a = oa * 255;
  }

  // Rows y0..y1 (exclusive) in a vertical gradient from `top` to `bottom`.
  void Rows(int y0, int y1, const Rgba& top, const Rgba& bottom) {
    for (int y = y0; y < y1; ++y) {
      const Rgba c = Mix(top, bottom, y1 - y0 > 1 ? static_cast<double>(y - y0) / (y1 - y0 - 1) : 0);
      for (int x = 0; x < w; ++x) Blend(x, y, c);
    }
  }

  void Rect(int x0, int y0, int x1, int y1, const Rgba& c) {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) Blend(x, y, c);
    }
  }

  // Every row y0..y1 between left(y) and right(y), with soft ends a pixel wide.
  void Span(int y0, int y1, const std::function<double(int)>& left, const std::function<double(int)>& right,
            const std::function<Rgba(int, int)>& colour) {
    for (int y = y0; y < y1; ++y) {
      const double l = left(y), r = right(y);
      for (int x = static_cast<int>(std::floor(l)); x <= static_cast<int>(std::ceil(r)); ++x) {
        const double cover = std::clamp(std::min(x + 1 - l, r - x), 0.0, 1.0);
        if (cover > 0) Blend(x, y, colour(x, y), cover);
      }
    }
  }

  // A disc with an edge softened over `soft` pixels.
  void Disc(double cx, double cy, double radius, const Rgba& c, double soft = 1.0) {
    const int r = static_cast<int>(radius + soft) + 1;
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y) {
      for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        const double cover = std::clamp((radius + soft - d) / (2 * soft), 0.0, 1.0);
        if (cover > 0) Blend(x, y, c, cover);
      }
    }
  }

  // A glow: alpha falling from `c.a` at the centre to 0 at `radius`, squared.
  void Glow(double cx, double cy, double radius, const Rgba& c) {
    const int r = static_cast<int>(radius) + 1;
    for (int y = static_cast<int>(cy) - r; y <= static_cast<int>(cy) + r; ++y) {
      for (int x = static_cast<int>(cx) - r; x <= static_cast<int>(cx) + r; ++x) {
        const double t = 1 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
        if (t > 0) Blend(x, y, c, t * t);
      }
    }
  }

  std::vector<uint8_t> Bgra() const {
    std::vector<uint8_t> out;
    out.reserve(px.size() * 4);
    for (const Rgba& p : px) {
      for (double v : {p.b, p.g, p.r, p.a}) out.push_back(static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))));
    }
    return out;
  }
};

// A fixed pseudo-random sequence (a 32-bit linear congruential generator).
struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  double Unit() { return static_cast<double>(Next() & 0xFFFF) / 65535.0; }
};

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool WritePicture(const fs::path& path, const Canvas& c) {
  const std::vector<uint8_t> bgra = c.Bgra();
  return WriteFile(path, koru::platform::EncodePngBytes(bgra, c.w, c.h));
}

// --- Pictures ------------------------------------------------------------------------------

// The harbour at night: sky and moon, the cape far off with its lighthouse and beam, the
// sea with the moon's reflection, the pier in front.
Canvas Harbour() {
  Canvas c(kW, kH, Hex(0x000000));
  const int horizon = 300;
  c.Rows(0, horizon, Hex(0x0B1030), Hex(0x2C3C6C));
  Lcg rng{20240611u};
  for (int i = 0; i < 46; ++i) {
    const int x = static_cast<int>(rng.Next() % kW);
    const int y = static_cast<int>(rng.Next() % (horizon - 60));
    const double bright = 120 + 100 * rng.Unit();
    c.Rect(x, y, x + 2, y + 2, Rgba{bright, bright, bright * 0.9 + 25, 255});
  }
  c.Glow(520, 90, 70, Hex(0xF4EBC8, 60));
  c.Disc(520, 90, 28, Hex(0xF4EBC8), 1.0);
  // The sea, darker towards the shore, with the moon's path on it.
  c.Rows(horizon, kH, Hex(0x1A2A58), Hex(0x05081A));
  for (int y = horizon + 4; y < kH - 40; y += 7) {
    const double spread = 6 + (y - horizon) * 0.18;
    const double wobble = 10 * std::sin(y * 0.37);
    c.Rect(static_cast<int>(520 - spread + wobble), y, static_cast<int>(520 + spread + wobble), y + 2,
           Hex(0xE8DDB0, 90 - (y - horizon) * 0.3));
  }
  // The cape with the lighthouse, and its beam reaching across the sky.
  c.Span(
      200, horizon + 1, [](int) { return 0.0; }, [](int y) { return 60 + (y - 200) * 2.4; },
      [](int, int) { return Hex(0x070A18); });
  c.Span(
      150, 240, [](int y) { return 112 - (y - 150) * 0.08; }, [](int y) { return 124 + (y - 150) * 0.08; },
      [](int, int) { return Hex(0xD8D4C8); });
  c.Rect(108, 140, 128, 150, Hex(0xFFE9A0));
  c.Rect(105, 136, 131, 140, Hex(0x202030));
  c.Span(
      85, 206, [](int y) { return 128 + std::abs(y - 145) * 8.0; }, [](int) { return static_cast<double>(kW); },
      [](int x, int) { return Hex(0xFFF2C0, 80 * (1 - x / 800.0)); });
  c.Glow(118, 145, 40, Hex(0xFFE9A0, 140));
  // The pier and its posts.
  c.Rect(0, kH - 36, kW, kH, Hex(0x0C0C14));
  for (int x = 16; x < kW; x += 64) c.Rect(x, kH - 52, x + 10, kH - 36, Hex(0x0C0C14));
  return c;
}

// The lighthouse close by at night: a striped tower on the cliff, its lantern lit.
Canvas Lighthouse() {
  Canvas c(kW, kH, Hex(0x000000));
  const int horizon = 340;
  c.Rows(0, horizon, Hex(0x0C1030), Hex(0x3A4278));
  c.Rows(horizon, kH, Hex(0x1E2A56), Hex(0x0A1028));
  c.Glow(110, horizon, 150, Hex(0x8C9CD0, 70));  // the town's light along the shore
  // The cliff the tower stands on.
  c.Span(
      300, kH, [](int y) { return 250 - (y - 300) * 1.6; }, [](int) { return static_cast<double>(kW); },
      [](int, int y) { return Mix(Hex(0x2A2630), Hex(0x121018), (y - 300) / 180.0); });
  // The tower: white with three red bands, narrower at the top.
  auto left = [](int y) { return 320 - 55 - (y - 120) * 25.0 / 300; };
  auto right = [](int y) { return 320 + 55 + (y - 120) * 25.0 / 300; };
  c.Span(120, 420, left, right, [](int x, int y) {
    const bool band = (y >= 180 && y < 210) || (y >= 270 && y < 300) || (y >= 360 && y < 390);
    const Rgba base = band ? Hex(0xB8382E) : Hex(0xEDE8DC);
    return Mix(base, Hex(0x2A2A48), std::clamp((x - 300) / 140.0, 0.0, 0.6));  // the dark side
  });
  c.Rect(300, 370, 340, 420, Hex(0x5A3A28));  // the door
  c.Rect(312, 236, 328, 256, Hex(0x2A2438));  // a window
  // Gallery, lantern room and roof.
  c.Rect(245, 108, 395, 120, Hex(0x2A2230));
  c.Glow(320, 84, 120, Hex(0xFFE6A0, 120));
  c.Rect(282, 60, 358, 108, Hex(0xFFE08A));
  for (int x = 282; x < 358; x += 19) c.Rect(x, 60, x + 3, 108, Hex(0x2A2230));
  c.Span(
      30, 60, [](int y) { return 320 - (y - 30) * 1.5; }, [](int y) { return 320 + (y - 30) * 1.5; },
      [](int, int) { return Hex(0x3A2A2A); });
  return c;
}

// The desk in the lamplight: a wall and the wooden top, planks and grain.
Canvas Desk() {
  Canvas c(kW, kH, Hex(0x000000));
  c.Rows(0, 300, Hex(0x4A3426), Hex(0x2E2018));
  c.Rect(420, 40, 600, 220, Hex(0x18203A));  // the night window
  c.Rect(420, 126, 600, 132, Hex(0x3A2A1E));
  c.Rect(507, 40, 513, 220, Hex(0x3A2A1E));
  c.Rows(300, kH, Hex(0x7A4B2A), Hex(0x4E2E18));
  for (int y = 345; y < kH; y += 45) c.Rect(0, y, kW, y + 2, Hex(0x2E1A0C, 200));
  for (int y = 306; y < kH; y += 9) {
    const int x0 = static_cast<int>((y * 37) % 500);
    c.Rect(x0, y, x0 + 90 + (y % 5) * 20, y + 1, Hex(0x3E2412, 90));
  }
  c.Rect(0, 296, kW, 304, Hex(0x2A170A));  // the desk's edge against the wall
  return c;
}

// The letter: a sheet with a soft shadow and lines of handwriting.
Canvas Letter() {
  Canvas c(260, 180);
  c.Rect(10, 10, 258, 178, Hex(0x000000, 70));
  c.Rect(2, 2, 250, 170, Hex(0xF2EAD8));
  for (int line = 0; line < 6; ++line) {
    const int y = 24 + line * 24;
    int x = 18;
    Lcg rng{static_cast<uint32_t>(7 + line)};
    const int end = line == 5 ? 120 : 228;
    while (x < end) {
      const int word = 10 + static_cast<int>(rng.Next() % 26);
      c.Rect(x, y, std::min(x + word, end), y + 3, Hex(0x333A5A, 210));
      x += word + 7;
    }
  }
  return c;
}

// The lamp: a warm glow round a small bright bulb.
Canvas Lamp() {
  Canvas c(200, 200);
  c.Glow(100, 100, 100, Hex(0xFFD27A, 170));
  c.Disc(100, 100, 12, Hex(0xFFF4D0), 1.5);
  return c;
}

// The rule picture: grey rising from left to right with a wavy front, so the wipe
// runs across the screen like a wave coming in.
// Distance past a rounded rectangle's corner arc, in squared pixels beyond the
// radius; 0 or less is inside.
int OutsideCorner(int x, int y, int w, int h, int radius) {
  const int cx = x < radius ? radius : (x >= w - radius ? w - 1 - radius : x);
  const int cy = y < radius ? radius : (y >= h - radius ? h - 1 - radius : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy - radius * radius;
}

// A rounded panel of the message window: `fill`, shaded a little lighter toward
// the bottom, inside a `rim` `rimWidth` pixels wide.
Canvas Panel(int w, int h, int radius, int rimWidth, Rgba fill, Rgba rim) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int outside = OutsideCorner(x, y, w, h, radius);
      if (outside > 0) continue;
      const bool onRim = outside > -(2 * radius * rimWidth) || x < rimWidth || y < rimWidth || x >= w - rimWidth ||
                         y >= h - rimWidth;
      const int shade = 24 * y / h;
      c.Blend(x, y, onRim ? rim : Rgba{fill.r + shade / 2, fill.g + shade / 2, fill.b + shade, fill.a});
    }
  }
  return c;
}

Canvas Window() { return Panel(600, 130, 12, 2, Hex(0x101838, 200), Hex(0x96AADC, 235)); }
Canvas NamePlate() { return Panel(120, 36, 8, 2, Hex(0x281E46, 225), Hex(0xC8B4E6)); }

// Four 16 x 16 cells of the click-wait icon, a downward triangle bobbing down and up.
Canvas ClickWaitIcon() {
  constexpr int kCell = 16, kCells = 4;
  Canvas c(kCell * kCells, kCell);
  for (int cell = 0; cell < kCells; ++cell) {
    const int top = 3 + (cell < 2 ? cell : 4 - cell);
    for (int row = 0; row < 8; ++row) {
      for (int x = row; x < 14 - row; ++x) c.Blend(cell * kCell + 1 + x, top + row, Hex(0xFAE6A0));
    }
  }
  return c;
}

Canvas RuleWave() {
  Canvas c(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double front = x + 70 * std::sin(y / 40.0) + 30 * std::sin(y / 13.0);
      const double v = std::clamp((front + 100) * 255.0 / (kW + 200), 0.0, 255.0);
      c.Blend(x, y, Rgba{v, v, v, 255});
    }
  }
  return c;
}

// --- Sounds --------------------------------------------------------------------------------

koru::platform::Pcm MakePcm(int rate, int channels, double seconds) {
  koru::platform::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.samples.assign(static_cast<std::size_t>(seconds * rate) * channels, 0);
  return pcm;
}

int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0))); }

double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// The theme: a slow pentatonic tune over a drone, 8 seconds at 120 beats a minute; the
// first four beats open it, the twelve after them are what repeats.
koru::platform::Pcm Theme() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 2, 8.0);
  // Semitones from A4 per beat, -99 a rest; two beats held where a number repeats.
  const int tune[16] = {-9, -7, -4, -2, 0, -2, -4, -4, -7, -4, -2, 3, 0, -2, -4, -9};
  const double beat = 0.5;
  const std::size_t frames = pcm.samples.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int b = std::min(15, static_cast<int>(t / beat));
    const double inBeat = t - b * beat;
    const double hz = NoteHz(tune[b]);
    const double attack = std::min(1.0, inBeat / 0.02);
    const double env = attack * std::exp(-inBeat * 3.0);
    const double melody = env * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(4 * M_PI * hz * t));
    // The drone fades in over the opening and then holds, so the loop joins smoothly.
    const double drone = std::min(1.0, t / 2.0) * 0.35 *
                         (std::sin(2 * M_PI * NoteHz(-33) * t) + 0.5 * std::sin(2 * M_PI * NoteHz(-26) * t));
    const double left = 9000 * melody + 6000 * drone;
    const double right = 7000 * melody + 7000 * drone;
    pcm.samples[2 * i] = Clip(left);
    pcm.samples[2 * i + 1] = Clip(right);
  }
  return pcm;
}

// The grandfather's voice: four hummed syllables with a falling pitch, each a vowel-like
// mix of harmonics shaped by two formants.
koru::platform::Pcm Voice() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 1.6);
  const struct {
    double start, length, pitch, formant1, formant2;
  } syllables[] = {
      {0.05, 0.28, 150, 700, 1200},  // "ki"
      {0.38, 0.30, 140, 800, 1300},  // "ta"
      {0.74, 0.26, 130, 500, 900},   // "ka"
      {1.06, 0.44, 118, 400, 800},   // "mio"
  };
  for (const auto& s : syllables) {
    const int from = static_cast<int>(s.start * rate);
    const int to = static_cast<int>((s.start + s.length) * rate);
    double phase = 0;
    for (int i = from; i < to && i < static_cast<int>(pcm.samples.size()); ++i) {
      const double u = static_cast<double>(i - from) / (to - from);
      const double hz = s.pitch * (1.0 - 0.12 * u);
      phase += 2 * M_PI * hz / rate;
      double v = 0;
      for (int k = 1; k <= 14; ++k) {
        const double f = k * hz;
        const double weight = std::exp(-std::pow((f - s.formant1) / 260, 2)) +
                              0.6 * std::exp(-std::pow((f - s.formant2) / 320, 2)) + 0.15 / k;
        v += weight * std::sin(k * phase);
      }
      const double env = std::sin(M_PI * u);
      pcm.samples[static_cast<std::size_t>(i)] = Clip(6000 * env * v);
    }
  }
  return pcm;
}

// Paper rustling: short bursts of noise with the low end taken out.
koru::platform::Pcm Paper() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.6);
  Lcg rng{99u};
  double previous = 0;
  const double bursts[] = {0.0, 0.12, 0.21, 0.36};
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double env = 0;
    for (double b : bursts) {
      if (t >= b) env = std::max(env, std::exp(-(t - b) * 28.0));
    }
    const double noise = rng.Unit() * 2 - 1;
    const double high = noise - previous;  // a first difference: the hiss of paper
    previous = noise;
    pcm.samples[i] = Clip(9000 * env * high);
  }
  return pcm;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sample_media OUT_FOLDER\n", stderr);
    return 2;
  }
  const fs::path out = argv[1];
  bool ok = true;
  ok &= WritePicture(out / "pictures" / "HARBOUR.png", Harbour());
  ok &= WritePicture(out / "pictures" / "LIGHTHOUSE.png", Lighthouse());
  ok &= WritePicture(out / "pictures" / "DESK.png", Desk());
  ok &= WritePicture(out / "pictures" / "LETTER.png", Letter());
  ok &= WritePicture(out / "pictures" / "LAMP.png", Lamp());
  ok &= WritePicture(out / "pictures" / "SYS_TW.png", Window());
  ok &= WritePicture(out / "pictures" / "SYS_NP.png", NamePlate());
  ok &= WritePicture(out / "pictures" / "SYS_CLICKW.png", ClickWaitIcon());
  ok &= WritePicture(out / "kr_pg" / "RULE_WAVE.png", RuleWave());
  ok &= WriteFile(out / "theme.wav", koru::platform::EncodeWav(Theme()));
  ok &= WriteFile(out / "kr_cv" / "GRANDPA01.ogg", koru::platform::EncodeOggVorbis(Voice()));
  ok &= WriteFile(out / "kr_se" / "PAPER.ogg", koru::platform::EncodeOggVorbis(Paper()));
  if (!ok) {
    std::fprintf(stderr, "sample_media: cannot write below %s\n", out.string().c_str());
    return 1;
  }
  return 0;
}
