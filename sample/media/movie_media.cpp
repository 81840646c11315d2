// The media of the film evening: the harbour at night as a two-second Theora
// clip with the sound of the waves, the lamp as a one-second MPEG clip, the
// gulls flying past as a sequence of twelve JPEG pictures with their cry, a
// gull to stand beside the text, the narrator's line and the bell that rings
// in time with it.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "media_kit.h"
#include "platform/movie_encode.h"

namespace sample_media {
namespace {

constexpr int kFilmW = 320, kFilmH = 240;

// --- Pictures ------------------------------------------------------------------------------

// The harbour at night, `t` seconds into the clip: the lighthouse beam sweeps
// the sky and the moonlight glitters on the waves.
Canvas HarbourFilm(double t) {
  Canvas c(kFilmW, kFilmH, Hex(0x000000));
  const int horizon = 150;
  c.Rows(0, horizon, Hex(0x0A0E2A), Hex(0x2A3A6A));
  c.Rows(horizon, kFilmH, Hex(0x182858), Hex(0x04071A));
  c.Disc(250, 48, 14, Hex(0xF4EBC8), 1.0);
  // The cape and its tower.
  c.Span(
      100, horizon + 1, [](int) { return 0.0; }, [](int y) { return 30 + (y - 100) * 1.6; },
      [](int, int) { return Hex(0x070A18); });
  c.Rect(54, 70, 64, 112, Hex(0xD8D4C8));
  c.Rect(52, 64, 66, 72, Hex(0xFFE9A0));
  // The beam turns once a second and a half.
  const double angle = -0.9 + std::fmod(t / 1.5, 1.0) * 1.8;
  for (int y = 0; y < horizon; ++y) {
    for (int x = 66; x < kFilmW; ++x) {
      const double a = std::atan2(y - 68.0, x - 59.0);
      const double off = std::abs(a - angle);
      if (off < 0.08) c.Blend(x, y, Hex(0xFFF2C0, 90 * (1 - off / 0.08) * (1 - x / 420.0)));
    }
  }
  c.Glow(59, 68, 22, Hex(0xFFE9A0, 150));
  // Moonlight on the water, moving with the swell.
  for (int y = horizon + 3; y < kFilmH - 10; y += 5) {
    const double spread = 4 + (y - horizon) * 0.2;
    const double wobble = 8 * std::sin(y * 0.41 + t * 5.0);
    c.Rect(static_cast<int>(250 - spread + wobble), y, static_cast<int>(250 + spread + wobble), y + 2,
           Hex(0xE8DDB0, 110 - (y - horizon) * 0.6));
  }
  return c;
}

// The desk lamp flickering, `t` seconds into its clip.
Canvas LampFilm(double t) {
  Canvas c(kFilmW, kFilmH, Hex(0x100C08));
  const double flicker = 0.75 + 0.25 * std::sin(t * 23.0) * std::sin(t * 7.0 + 1.0);
  c.Rows(0, kFilmH, Hex(0x1A140E), Hex(0x0C0A08));
  c.Glow(160, 110, 150 * flicker, Hex(0xFFC060, 170));
  c.Rect(150, 120, 170, 200, Hex(0x3A2A1C));
  c.Span(
      80, 122, [](int y) { return 160 - (y - 80) * 0.9 - 12; }, [](int y) { return 160 + (y - 80) * 0.9 + 12; },
      [](int, int) { return Hex(0x6A4A2C); });
  c.Rect(110, 200, 210, 210, Hex(0x2A1E14));
  return c;
}

// The gulls' picture sequence: four seconds at twelve pictures a second.
constexpr int kGullsPictures = 48;

// A gull in the sky, picture `n` of the sequence: it crosses from left to right,
// beating its wings.
Canvas GullsPicture(int n) {
  Canvas c(kFilmW, kFilmH, Hex(0x000000));
  c.Rows(0, kFilmH, Hex(0x5A86C0), Hex(0xC8DCEC));
  c.Glow(260, 40, 60, Hex(0xFFF8E0, 120));
  const double x = 20 + n * 6.0, y = 110 + 12 * std::sin(n * 0.25);
  const double lift = std::sin(n * 1.6) * 16;
  c.Span(
      static_cast<int>(y - 20), static_cast<int>(y + 4),
      [&](int yy) { return x - 30 + std::abs(yy - (y - lift * 0.5)) * 0.5; },
      [&](int yy) { return x + 30 - std::abs(yy - (y - lift * 0.5)) * 0.5; },
      [](int, int) { return Hex(0x303440, 0); });
  for (int side : {-1, 1}) {
    for (int i = 0; i < 28; ++i) {
      const double wx = x + side * i;
      const double wy = y - lift * (i / 28.0) + 0.02 * i * i;
      c.Disc(wx, wy, 2.2, Hex(0x2C2E38));
    }
  }
  c.Disc(x, y + 1, 5, Hex(0xF0F0F4));
  c.Disc(x + 6, y - 1, 3, Hex(0xF0F0F4));
  c.Rect(static_cast<int>(x + 8), static_cast<int>(y - 1), static_cast<int>(x + 12), static_cast<int>(y + 1), Hex(0xE0A030));
  return c;
}

// The gull that stands on a rock in the harbour when the bell rings. It stands on the
// screen's bottom edge like every character; the picture is tall enough (the space
// below the rock empty) that the gull and its rock stand above the message window.
Canvas GullSprite() {
  Canvas c(160, 360);
  c.Span(
      196, 208, [](int y) { return 46.0 - (y - 196) * 2.0; }, [](int y) { return 114.0 + (y - 196) * 2.0; },
      [](int, int y) { return y < 199 ? Hex(0x4A4C5C) : Hex(0x23252F); });
  c.Disc(80, 120, 42, Hex(0xF2F2F6));
  c.Disc(80, 66, 26, Hex(0xF2F2F6));
  c.Disc(90, 60, 4, Hex(0x101014));
  c.Rect(100, 64, 124, 72, Hex(0xE0A030));
  c.Span(
      96, 150, [](int y) { return 30.0 + (y - 96) * 0.2; }, [](int y) { return 62.0 + (y - 96) * 0.1; },
      [](int, int) { return Hex(0x8A8E9A); });
  c.Rect(70, 160, 74, 196, Hex(0xE0A030));
  c.Rect(86, 160, 90, 196, Hex(0xE0A030));
  return c;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const Canvas& c) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(c.w);
  info.image_height = static_cast<JDIMENSION>(c.h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<std::size_t>(c.w) * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < c.w; ++x) {
      const Rgba& p = c.px[static_cast<std::size_t>(info.next_scanline) * c.w + x];
      row[3 * x] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0, 255.0)));
      row[3 * x + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0, 255.0)));
      row[3 * x + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0, 255.0)));
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

namespace {

// --- Sounds ----------------------------------------------------------------------------------

// Waves breaking: noise, smoothed, swelling twice in two seconds.
koru::platform::Pcm Waves(double seconds) {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, seconds);
  Lcg rng{4242u};
  double low = 0;
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    low += 0.08 * ((rng.Unit() * 2 - 1) - low);
    const double swell = 0.35 + 0.65 * std::pow(std::sin(M_PI * t), 2);
    pcm.samples[i] = Clip(20000 * swell * low);
  }
  return pcm;
}

// A hum with a crackle, for the lamp.
koru::platform::Pcm Hum(double seconds) {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, seconds);
  Lcg rng{77u};
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double crackle = (rng.Next() % 400 == 0) ? (rng.Unit() * 2 - 1) * 8000 : 0;
    pcm.samples[i] = Clip(2500 * std::sin(2 * M_PI * 100 * t) + crackle);
  }
  return pcm;
}

// A gull's cry: a falling, rough whistle, twice.
koru::platform::Pcm GullCry() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.9);
  double phase = 0;
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double local = std::fmod(t, 0.45);
    const double hz = 1800 - 900 * local / 0.45;
    phase += 2 * M_PI * hz / rate;
    const double env = std::sin(M_PI * std::min(local / 0.4, 1.0));
    pcm.samples[i] = Clip(9000 * env * (std::sin(phase) + 0.3 * std::sin(3 * phase)));
  }
  return pcm;
}

// A bell: a few inharmonic partials dying away.
koru::platform::Pcm Bell() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 1.2);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = 0;
    for (const auto& [f, a] : {std::pair{880.0, 1.0}, {2237.0, 0.5}, {3460.0, 0.25}}) v += a * std::sin(2 * M_PI * f * t);
    pcm.samples[i] = Clip(8000 * std::exp(-t * 4.0) * v);
  }
  return pcm;
}

// The narrator's short line: a murmur of vowels.
koru::platform::Pcm Narration() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 1.6);
  double phase = 0;
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double hz = 140 + 30 * std::sin(t * 5.0);
    phase += 2 * M_PI * hz / rate;
    const double env = std::pow(std::sin(M_PI * t / 1.6), 0.5) * (0.6 + 0.4 * std::sin(t * 14.0));
    double v = 0;
    for (int k = 1; k <= 10; ++k) v += std::sin(k * phase) / k * std::exp(-std::pow((k * hz - 700) / 400, 2));
    pcm.samples[i] = Clip(9000 * env * v);
  }
  return pcm;
}

// --- Clips -----------------------------------------------------------------------------------

koru::platform::MovieSource Film(int frames, koru::platform::Pcm sound, Canvas (*draw)(double)) {
  koru::platform::MovieSource source;
  source.width = kFilmW;
  source.height = kFilmH;
  source.fps = 25;
  source.frames = frames;
  source.sound = std::move(sound);
  source.draw = [draw](int n, uint32_t* pixels) {
    const std::vector<uint8_t> bgra = draw(n / 25.0).Bgra();
    for (std::size_t i = 0; i < static_cast<std::size_t>(kFilmW) * kFilmH; ++i) {
      pixels[i] = 0xFF000000u | (uint32_t{bgra[4 * i + 2]} << 16) | (uint32_t{bgra[4 * i + 1]} << 8) | bgra[4 * i];
    }
  };
  return source;
}

bool MakeFilms(const fs::path& out) {
  bool ok = true;
  // Six and four seconds at 25 frames a second.
  ok &= WriteFile(out / "kr_anim" / "HARBOUR.OGV", koru::platform::EncodeTheoraMovie(Film(150, Waves(6.0), HarbourFilm)));
  ok &= WriteFile(out / "kr_anim" / "LAMP.MPG", koru::platform::EncodeMpegMovie(Film(100, Hum(4.0), LampFilm)));
  for (int n = 1; n <= kGullsPictures; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "GULLS%02d.JPG", n);
    ok &= WriteFile(out / "kr_jpg" / name, EncodeJpeg(GullsPicture(n - 1)));
  }
  ok &= WritePicture(out / "pictures" / "GULL.png", GullSprite());
  ok &= WriteFile(out / "kr_se" / "GULLS.ogg", koru::platform::EncodeOggVorbis(GullCry()));
  ok &= WriteFile(out / "kr_se" / "BELL.ogg", koru::platform::EncodeOggVorbis(Bell()));
  ok &= WriteFile(out / "kr_cv" / "FILM01.ogg", koru::platform::EncodeOggVorbis(Narration()));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeFilms);

}  // namespace
}  // namespace sample_media
