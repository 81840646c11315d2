// The characters' media: Mio standing in two coats (the picture variants MIO_A01 and
// MIO_B01), Rin as a compound of a body with eyes and mouths to put on it, Mio's face
// beside the text with a smile to put on it, a gull that flies across as an object, a
// lantern shown in a free slot and zoomed, and the dusk overlay.
#include "media_kit.h"

namespace sample_media {
namespace {

constexpr int kFigureW = 180, kFigureH = 340;
// Where a figure's head sits: the eyes and mouths of Rin are placed from it.
constexpr double kHeadX = 90, kHeadY = 78, kHeadR = 36;

const Rgba kSkin = Hex(0xF4D6BE);
const Rgba kInk = Hex(0x2A2030);

// A standing figure seen from the front, cut off at the knees by the picture's bottom:
// hair, face, a coat widening downwards with a white collar, and arms at its sides.
void Figure(Canvas& c, Rgba hair, Rgba coat, bool longHair) {
  const double cx = kHeadX;
  // Hair behind the head; long hair falls to the shoulders.
  c.Disc(cx, kHeadY - 4, kHeadR + 10, hair, 1.0);
  if (longHair) {
    c.Span(
        kHeadY, kHeadY + 70, [&](int y) { return cx - kHeadR - 10 + (y - kHeadY) * 0.05; },
        [&](int y) { return cx + kHeadR + 10 - (y - kHeadY) * 0.05; }, [&](int, int) { return hair; });
  }
  // Neck, then the coat from the shoulders down.
  c.Rect(static_cast<int>(cx) - 9, static_cast<int>(kHeadY + kHeadR - 4), static_cast<int>(cx) + 9,
         static_cast<int>(kHeadY + kHeadR + 14), kSkin);
  const int shoulder = static_cast<int>(kHeadY + kHeadR + 10);
  c.Span(
      shoulder, kFigureH, [&](int y) { return cx - 40 - (y - shoulder) * 0.16; },
      [&](int y) { return cx + 40 + (y - shoulder) * 0.16; },
      [&](int x, int y) {
        return Mix(coat, Hex(0x000000), 0.25 * std::abs(x - cx) / 60.0 + 0.1 * (y - shoulder) / 200.0);
      });
  // Sleeves, a little darker, with hands at their ends.
  for (const int side : {-1, 1}) {
    c.Span(
        shoulder + 6, shoulder + 150, [&](int y) { return cx + side * (46 + (y - shoulder) * 0.12) - 11; },
        [&](int y) { return cx + side * (46 + (y - shoulder) * 0.12) + 11; },
        [&](int, int) { return Mix(coat, Hex(0x000000), 0.35); });
    c.Disc(cx + side * (46 + 150 * 0.12), shoulder + 156, 10, kSkin, 1.0);
  }
  // The collar: a white V on the coat.
  c.Span(
      shoulder - 2, shoulder + 34, [&](int y) { return cx - 24 + (y - shoulder) * 0.7; },
      [&](int y) { return cx + 24 - (y - shoulder) * 0.7; }, [](int, int) { return Hex(0xF2F0EA); });
  // Buttons down the front.
  for (int y = shoulder + 50; y < kFigureH - 20; y += 40) c.Disc(cx, y, 4, Hex(0xE8D8A0), 1.0);
  // The face, and the fringe over its top.
  c.Disc(cx, kHeadY, kHeadR, kSkin, 1.0);
  c.Span(
      static_cast<int>(kHeadY - kHeadR - 6), static_cast<int>(kHeadY - 12),
      [&](int y) { return cx - std::sqrt(std::max(0.0, (kHeadR + 4) * (kHeadR + 4) - (y - kHeadY) * (y - kHeadY))); },
      [&](int y) { return cx + std::sqrt(std::max(0.0, (kHeadR + 4) * (kHeadR + 4) - (y - kHeadY) * (y - kHeadY))); },
      [&](int, int) { return hair; });
}

// Two eyes, open or shut, on a picture 44 x 12 (placed at the head's eye line).
Canvas Eyes(bool open) {
  Canvas c(44, 12);
  for (const double x : {8.0, 36.0}) {
    if (open) {
      c.Disc(x, 6, 5, kInk, 1.0);
      c.Disc(x + 1.5, 4.5, 1.6, Hex(0xFFFFFF), 0.8);
    } else {
      c.Span(
          5, 8, [x](int) { return x - 6; }, [x](int) { return x + 6; }, [](int, int) { return kInk; });
    }
  }
  return c;
}

// A mouth on a picture 20 x 12: a smile, or open in surprise.
Canvas Mouth(bool open) {
  Canvas c(20, 12);
  if (open) {
    c.Disc(10, 6, 5, Hex(0x9A3040), 1.0);
  } else {
    for (int x = 3; x < 17; ++x) {
      const double y = 4 + 3 * std::sin((x - 3) * 3.14159 / 14);
      c.Disc(x + 0.5, y, 1.3, Hex(0xB04050), 0.6);
    }
  }
  return c;
}

Canvas Mio(Rgba coat) {
  Canvas c(kFigureW, kFigureH);
  Figure(c, Hex(0x3A2A48), coat, true);
  const Canvas eyes = Eyes(true), mouth = Mouth(false);
  for (int y = 0; y < eyes.h; ++y) {
    for (int x = 0; x < eyes.w; ++x) c.Blend(68 + x, 76 + y, eyes.px[static_cast<std::size_t>(y) * eyes.w + x]);
  }
  for (int y = 0; y < mouth.h; ++y) {
    for (int x = 0; x < mouth.w; ++x) c.Blend(80 + x, 94 + y, mouth.px[static_cast<std::size_t>(y) * mouth.w + x]);
  }
  return c;
}

Canvas RinBody() {
  Canvas c(kFigureW, kFigureH);
  Figure(c, Hex(0x8A5A2A), Hex(0x2E6A4A), false);
  return c;
}

// Mio's face for the message window: her head and shoulders on a round plate, 96 x 96.
Canvas FaceMio() {
  Canvas c(96, 96);
  c.Disc(48, 48, 46, Hex(0x2A3460, 230), 1.0);
  c.Disc(48, 44, 34, Hex(0x3A2A48), 1.0);
  c.Span(
      70, 96, [](int y) { return 48 - 20 - (y - 70) * 0.8; }, [](int y) { return 48 + 20 + (y - 70) * 0.8; },
      [](int, int) { return Hex(0x7A2A36); });
  c.Disc(48, 48, 26, kSkin, 1.0);
  c.Span(
      20, 36, [](int y) { return 48 - std::sqrt(std::max(0.0, 29.0 * 29 - (y - 48.0) * (y - 48.0))); },
      [](int y) { return 48 + std::sqrt(std::max(0.0, 29.0 * 29 - (y - 48.0) * (y - 48.0))); },
      [](int, int) { return Hex(0x3A2A48); });
  for (const double x : {38.0, 58.0}) c.Disc(x, 48, 3.5, kInk, 1.0);
  return c;
}

// The face's smile, placed on it at (38, 58).
Canvas FaceMioSmile() {
  Canvas c(20, 10);
  for (int x = 2; x < 18; ++x) c.Disc(x + 0.5, 3 + 3 * std::sin((x - 2) * 3.14159 / 16), 1.2, Hex(0xB04050), 0.6);
  return c;
}

// A gull with its wings up, 64 x 40.
Canvas Gull() {
  Canvas c(64, 40);
  for (int i = 0; i <= 60; ++i) {
    const double t = i / 60.0;
    const double x = 4 + 56 * t;
    const double y = 22 - 14 * std::sin(t * 3.14159 * 2) * (t < 0.5 ? 1 : -1) + (std::abs(t - 0.5) < 0.08 ? 4 : 0);
    c.Disc(x, y, 2.6 - std::abs(t - 0.5) * 2.4, Hex(0xF4F4F0), 0.8);
  }
  c.Disc(32, 27, 4, Hex(0xF4F4F0), 1.0);
  c.Disc(34, 29, 1.2, Hex(0xE0A030), 0.5);
  return c;
}

// A lantern lit from inside, 48 x 72.
Canvas Lantern() {
  Canvas c(48, 72);
  c.Glow(24, 42, 24, Hex(0xFFD890, 120));
  c.Rect(18, 2, 30, 8, Hex(0x3A3028));
  c.Rect(10, 8, 38, 14, Hex(0x3A3028));
  c.Rect(12, 14, 36, 62, Hex(0xFFE2A0, 230));
  for (int x = 12; x < 36; x += 11) c.Rect(x, 14, x + 2, 62, Hex(0x3A3028));
  c.Disc(24, 40, 6, Hex(0xFFFBE8), 1.0);
  c.Rect(8, 62, 40, 68, Hex(0x3A3028));
  return c;
}

// The dusk over the harbour: an amber haze from the top and darker edges.
Canvas Dusk() {
  Canvas c(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double haze = std::clamp(1.0 - y / 300.0, 0.0, 1.0);
      const double edge =
          std::clamp((std::hypot((x - kW / 2.0) / (kW / 2.0), (y - kH / 2.0) / (kH / 2.0)) - 0.7) * 1.6, 0.0, 1.0);
      c.Blend(x, y, Hex(0xE08840, 90 * haze));
      c.Blend(x, y, Hex(0x080410, 150 * edge));
    }
  }
  return c;
}

bool MakeSprites(const fs::path& out) {
  const fs::path pictures = out / "pictures";
  bool ok = true;
  ok &= WritePicture(pictures / "MIO_A01.png", Mio(Hex(0x2C3E78)));
  ok &= WritePicture(pictures / "MIO_B01.png", Mio(Hex(0x9A2E3A)));
  ok &= WritePicture(pictures / "RIN_BODY_A.png", RinBody());
  ok &= WritePicture(pictures / "RIN_EYES_OPEN.png", Eyes(true));
  ok &= WritePicture(pictures / "RIN_EYES_SHUT.png", Eyes(false));
  ok &= WritePicture(pictures / "RIN_MOUTH_SMILE.png", Mouth(false));
  ok &= WritePicture(pictures / "RIN_MOUTH_OPEN.png", Mouth(true));
  ok &= WritePicture(pictures / "FACE_MIO.png", FaceMio());
  ok &= WritePicture(pictures / "FACE_MIO_SMILE.png", FaceMioSmile());
  ok &= WritePicture(pictures / "OBJ_GULL.png", Gull());
  ok &= WritePicture(pictures / "LANTERN.png", Lantern());
  ok &= WritePicture(pictures / "OVR_DUSK.png", Dusk());
  return ok;
}

const bool kAdded = AddMediaMaker(MakeSprites);

}  // namespace
}  // namespace sample_media
