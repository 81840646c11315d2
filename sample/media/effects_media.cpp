// The effect objects' media: three frames of a star that twinkles over the night
// sea, the "!" badge that appears over Mio's head with its back (seen when the
// badge turns round), a drop of sweat, and the twinkle's chime.
#include "media_kit.h"

namespace sample_media {
namespace {

// A four-pointed star of `radius` with thin rays and a glow, centred in a
// 32 x 32 picture.
Canvas Star(double radius, double glow, double brightness) {
  Canvas c(32, 32);
  const double cx = 16, cy = 16, thickness = radius * 0.22;
  const Rgba light = Mix(Hex(0xFFE9A8), Hex(0xFFFFFF), brightness);
  c.Glow(cx, cy, glow, Hex(0xFFF4C8, 150 * brightness));
  // The vertical ray, then the horizontal one, each a long thin diamond.
  c.Span(
      static_cast<int>(cy - radius), static_cast<int>(cy + radius),
      [&](int y) { return cx - thickness * (1 - std::abs(y + 0.5 - cy) / radius); },
      [&](int y) { return cx + thickness * (1 - std::abs(y + 0.5 - cy) / radius); }, [&](int, int) { return light; });
  c.Span(
      static_cast<int>(cy - thickness), static_cast<int>(cy + thickness) + 1,
      [&](int y) { return cx - radius * (1 - std::abs(y + 0.5 - cy) / thickness); },
      [&](int y) { return cx + radius * (1 - std::abs(y + 0.5 - cy) / thickness); }, [&](int, int) { return light; });
  c.Disc(cx, cy, radius * 0.16, Hex(0xFFFFFF), 1.0);
  return c;
}

// A round badge 36 x 36 with a dark rim.
Canvas Badge(Rgba fill) {
  Canvas c(36, 36);
  c.Disc(18, 18, 17, Hex(0x3A2A20), 1.0);
  c.Disc(18, 18, 14.5, fill, 1.0);
  c.Disc(14, 13, 5, Hex(0xFFFFFF, 90), 2.0);  // a soft highlight
  return c;
}

// The front: a red "!" on yellow.
Canvas Exclamation() {
  Canvas c = Badge(Hex(0xF6CF3A));
  const Rgba red = Hex(0xC8322C);
  c.Span(
      8, 22, [](int y) { return 15.5 + (y - 8) * 0.07; }, [](int y) { return 20.5 - (y - 8) * 0.07; },
      [&](int, int) { return red; });
  c.Disc(18, 26.5, 2.6, red, 1.0);
  return c;
}

// The back: pale blue with three white dots, plainly not the front.
Canvas ExclamationBack() {
  Canvas c = Badge(Hex(0x8CC4E8));
  for (const double x : {11.0, 18.0, 25.0}) c.Disc(x, 18, 2.6, Hex(0xFFFFFF), 1.0);
  return c;
}

// A drop of sweat 14 x 22: a point on top widening into a round bottom.
Canvas Drop() {
  Canvas c(14, 22);
  const Rgba water = Hex(0x9ED8F4, 230);
  c.Span(
      1, 15, [](int y) { return 7 - (y - 1) * 0.4; }, [](int y) { return 7 + (y - 1) * 0.4; },
      [&](int, int) { return water; });
  c.Disc(7, 15, 6, water, 1.0);
  c.Disc(5, 15, 1.8, Hex(0xFFFFFF, 200), 0.8);
  return c;
}

// Two high bell notes, soft and short.
koru::platform::Pcm Twinkle() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.6);
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double v = std::exp(-t * 10) * std::sin(2 * M_PI * NoteHz(22) * t);
    if (t > 0.12) v += 0.7 * std::exp(-(t - 0.12) * 9) * std::sin(2 * M_PI * NoteHz(27) * (t - 0.12));
    pcm.samples[i] = Clip(4000 * v);
  }
  return pcm;
}

bool MakeEffects(const fs::path& out) {
  const fs::path pictures = out / "pictures";
  bool ok = true;
  ok &= WritePicture(pictures / "STARS1.png", Star(6, 7, 0.3));
  ok &= WritePicture(pictures / "STARS2.png", Star(10, 10, 0.6));
  ok &= WritePicture(pictures / "STARS3.png", Star(15, 14, 1.0));
  ok &= WritePicture(pictures / "EXCL.png", Exclamation());
  ok &= WritePicture(pictures / "EXCL_BACK.png", ExclamationBack());
  ok &= WritePicture(pictures / "DROP.png", Drop());
  ok &= WriteFile(out / "kr_se" / "TWINKLE.ogg", koru::platform::EncodeOggVorbis(Twinkle()));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeEffects);

}  // namespace
}  // namespace sample_media
