// The sample's media generator: its drawing and sound helpers, and the table of
// makers that each media file of the generator adds its pictures and sounds to.
// Everything is computed from fixed numbers (no clock, no system random), so a
// build draws the same pixels every time: the reference frames depend on it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit_picture_load.h"
#include "platform/mixer.h"
#include "platform/sound_decode.h"

namespace sample_media {

namespace fs = std::filesystem;

// The sample's screen.
inline constexpr int kW = 640, kH = 480;


struct Rgba {
  double r = 0, g = 0, b = 0, a = 255;
};

inline Rgba Hex(uint32_t rgb, double a = 255) {
  return {static_cast<double>((rgb >> 16) & 0xFF), static_cast<double>((rgb >> 8) & 0xFF),
          static_cast<double>(rgb & 0xFF), a};
}

inline Rgba Mix(const Rgba& x, const Rgba& y, double t) {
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

inline bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

inline bool WritePicture(const fs::path& path, const Canvas& c) {
  const std::vector<uint8_t> bgra = c.Bgra();
  return WriteFile(path, koru::platform::EncodePngBytes(bgra, c.w, c.h));
}

// Distance past a rounded rectangle's corner arc, in squared pixels beyond the
// radius; 0 or less is inside.
inline int OutsideCorner(int x, int y, int w, int h, int radius) {
  const int cx = x < radius ? radius : (x >= w - radius ? w - 1 - radius : x);
  const int cy = y < radius ? radius : (y >= h - radius ? h - 1 - radius : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy - radius * radius;
}

// A rounded panel of the message window: `fill`, shaded a little lighter toward
// the bottom, inside a `rim` `rimWidth` pixels wide.
inline Canvas Panel(int w, int h, int radius, int rimWidth, Rgba fill, Rgba rim) {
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

// Draws `piece` onto `onto` with its top left at (x, y), "source over".
inline void Stamp(Canvas& onto, const Canvas& piece, int x, int y) {
  for (int py = 0; py < piece.h; ++py) {
    for (int px = 0; px < piece.w; ++px) {
      const Rgba& p = piece.px[static_cast<std::size_t>(py * piece.w + px)];
      if (p.a > 0) onto.Blend(x + px, y + py, p);
    }
  }
}

// The picture as a JPEG file (libjpeg, quality 90), for picture sequences.
std::vector<uint8_t> EncodeJpeg(const Canvas& c);

// Four 16 x 16 cells of the click-wait icon, a downward triangle bobbing down and up.
inline Canvas ClickWaitIcon(const Rgba& colour) {
  constexpr int kCell = 16, kCells = 4;
  Canvas c(kCell * kCells, kCell);
  for (int cell = 0; cell < kCells; ++cell) {
    const int top = 3 + (cell < 2 ? cell : 4 - cell);
    for (int row = 0; row < 8; ++row) {
      for (int x = row; x < 14 - row; ++x) c.Blend(cell * kCell + 1 + x, top + row, colour);
    }
  }
  return c;
}

// --- Sounds ---

inline koru::platform::Pcm MakePcm(int rate, int channels, double seconds) {
  koru::platform::Pcm pcm;
  pcm.rate = rate;
  pcm.channels = channels;
  pcm.samples.assign(static_cast<std::size_t>(seconds * rate) * channels, 0);
  return pcm;
}

inline int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -32767.0, 32767.0))); }

inline double NoteHz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A part of the game's media: writes its files below the output folder and
// answers false when one cannot be written.
using MediaMaker = bool (*)(const fs::path& out);

// Every maker, in the order they were added; each media file adds its own with
// `const bool kAdded = AddMediaMaker(...)`.
inline std::vector<MediaMaker>& MediaMakers() {
  static std::vector<MediaMaker> makers;
  return makers;
}
inline bool AddMediaMaker(MediaMaker maker) {
  MediaMakers().push_back(maker);
  return true;
}

}  // namespace sample_media
