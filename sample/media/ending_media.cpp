// The ending's media: the two pictures behind the staff roll and its music, and the
// selection tree's levels, node covers, thumbnails, buttons and music. The node places
// drawn here are the ones "seltree.S" gives its nodes.
#include "media_kit.h"

namespace sample_media {
namespace {

// --- The staff roll ------------------------------------------------------------------------

void Stars(Canvas& c, uint32_t seed, int count, int bottom, double brightness) {
  Lcg rng{seed};
  for (int i = 0; i < count; ++i) {
    const int x = static_cast<int>(rng.Next() % kW);
    const int y = static_cast<int>(rng.Next() % bottom);
    const double b = brightness * (0.5 + 0.5 * rng.Unit());
    c.Rect(x, y, x + 1 + (i % 7 == 0), y + 1 + (i % 7 == 0), Rgba{b, b, b * 0.9 + 20, 255});
  }
}

// The night sea from the cape: a deep sky, a far horizon and the beam sweeping over it.
Canvas RollSea() {
  Canvas c(kW, kH, Hex(0x000000));
  const int horizon = 330;
  c.Rows(0, horizon, Hex(0x02040E), Hex(0x0E1836));
  Stars(c, 4242u, 90, horizon - 40, 190);
  c.Rows(horizon, kH, Hex(0x0A1430), Hex(0x01030A));
  for (int y = horizon + 6; y < kH; y += 9) {
    Lcg rng{static_cast<uint32_t>(y)};
    for (int k = 0; k < 5; ++k) {
      const int x = static_cast<int>(rng.Next() % kW);
      c.Rect(x, y, x + 30 + static_cast<int>(rng.Next() % 60), y + 1, Hex(0x4A5C8C, 60));
    }
  }
  // The lighthouse far off at the left, its beam reaching right over the sea.
  c.Rect(56, horizon - 26, 62, horizon, Hex(0x05060C));
  c.Glow(59, horizon - 28, 26, Hex(0xFFE9A0, 150));
  c.Span(
      horizon - 40, horizon - 14, [](int) { return 62.0; },
      [horizon](int y) { return 62 + 520 * (1 - std::abs(y - (horizon - 27)) / 14.0); },
      [](int x, int) { return Hex(0xFFF2C0, 46 * (1 - x / 640.0)); });
  return c;
}

// Dawn: the sky warming from violet to a pale gold over a calm sea.
Canvas RollDawn() {
  Canvas c(kW, kH, Hex(0x000000));
  const int horizon = 320;
  c.Rows(0, 170, Hex(0x140C2A), Hex(0x3C2450));
  c.Rows(170, horizon, Hex(0x3C2450), Hex(0x9A5A48));
  Stars(c, 77u, 30, 120, 120);
  c.Glow(430, horizon, 160, Hex(0xFFC07A, 120));
  c.Disc(430, horizon + 2, 22, Hex(0xFFD9A0), 1.5);
  c.Rows(horizon, kH, Hex(0x2C2038), Hex(0x07060E));
  for (int y = horizon + 5; y < kH - 20; y += 8) {
    const double spread = 8 + (y - horizon) * 0.4;
    c.Rect(static_cast<int>(430 - spread), y, static_cast<int>(430 + spread), y + 2,
           Hex(0xFFC890, 80 - (y - horizon) * 0.4));
  }
  return c;
}

// The roll's music: a slow arpeggio over a held chord, ten seconds, heard once.
koru::platform::Pcm Credits() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 2, 10.0);
  const int chords[4][3] = {{-9, -5, -2}, {-7, -4, 0}, {-12, -9, -5}, {-10, -7, -3}};
  const double beat = 0.625;
  const std::size_t frames = pcm.samples.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int b = static_cast<int>(t / beat);
    const int* chord = chords[(b / 4) % 4];
    const double inBeat = t - b * beat;
    const double hz = NoteHz(chord[b % 3] + (b % 4 == 3 ? 12 : 0));
    const double note = std::min(1.0, inBeat / 0.01) * std::exp(-inBeat * 2.5) * std::sin(2 * M_PI * hz * t);
    double pad = 0;
    for (int k = 0; k < 3; ++k) pad += std::sin(2 * M_PI * NoteHz(chord[k] - 12) * t);
    // In and out softly: the roll fades the music out itself at its end.
    const double whole = std::min(1.0, t / 1.5) * std::min(1.0, (10.0 - t) / 1.5);
    pcm.samples[2 * i] = Clip(whole * (8000 * note + 1800 * pad));
    pcm.samples[2 * i + 1] = Clip(whole * (6500 * note + 2200 * pad));
  }
  return pcm;
}

// --- The selection tree ----------------------------------------------------------------------

const Rgba kInk = Hex(0xC8B48A);     // the chart's lines and rims
const Rgba kPlate = Hex(0x1A2440, 220);

// The chart's paper: a deep blue with a fine frame and a band across the top.
Canvas ChartPaper() {
  Canvas c(kW, kH, Hex(0x000000));
  c.Rows(0, kH, Hex(0x0C1428), Hex(0x060A16));
  Lcg rng{555u};
  for (int i = 0; i < 1400; ++i) {
    const int x = static_cast<int>(rng.Next() % kW), y = static_cast<int>(rng.Next() % kH);
    c.Blend(x, y, Hex(0x3A4A70, 40 + rng.Unit() * 40));
  }
  c.Rect(12, 12, kW - 12, 14, kInk);
  c.Rect(12, kH - 14, kW - 12, kH - 12, kInk);
  c.Rect(12, 12, 14, kH - 12, kInk);
  c.Rect(kW - 14, 12, kW - 12, kH - 12, kInk);
  for (int y = 30; y < 70; ++y) c.Rect(14, y, kW - 14, y + 1, Mix(Hex(0x2A3458, 200), Hex(0x141C36, 200), (y - 30) / 39.0));
  for (int x : {40, kW - 40}) c.Disc(x, 50, 4, kInk);
  c.Rect(30, 70, kW - 30, 71, kInk);
  return c;
}

// A node's plate on the chart.
void Plate(Canvas& c, int x, int y, int w, int h) {
  const Canvas p = Panel(w, h, 8, 2, kPlate, kInk);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) c.Blend(x + px, y + py, p.px[static_cast<std::size_t>(py) * w + px]);
  }
}

// Level 0: the chapters. One chapter plate, hung from the band by a line.
Canvas Chapters() {
  Canvas c = ChartPaper();
  c.Rect(319, 71, 321, 190, kInk);
  c.Disc(320, 130, 5, kInk);
  Plate(c, 180, 190, 280, 64);
  return c;
}

// Level 1: the branches of chapter one, two to a page, on a trunk line.
Canvas Branches() {
  Canvas c = ChartPaper();
  c.Rect(79, 71, 81, 275, kInk);
  for (int y : {174, 274}) {
    c.Rect(80, y - 1, 120, y + 1, kInk);
    c.Disc(80, y, 4, kInk);
    Plate(c, 120, y - 24, 400, 48);
  }
  return c;
}

// Level 2: the scenes of a branch; each scene's thumbnail brings its own frame.
Canvas Scenes() {
  Canvas c = ChartPaper();
  c.Rect(60, 120, kW - 60, 121, Hex(0xC8B48A, 120));
  c.Rect(60, 330, kW - 60, 331, Hex(0xC8B48A, 120));
  return c;
}

// The hover cover: a bright rim with a faint glow inside.
Canvas HoverCover(int w, int h) {
  Canvas c(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (OutsideCorner(x, y, w, h, 8) > 0) continue;  // the plates' rounded corners
      const int edge = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
      if (edge < 3) {
        c.Blend(x, y, Hex(0xFFE6A0, 255 - edge * 60));
      } else if (edge < 12) {
        c.Blend(x, y, Hex(0xFFE6A0, 60 - edge * 5));
      }
    }
  }
  return c;
}

// The cover of a node not reached yet: dark, hatched, with a small lock.
Canvas LockedCover(int w, int h) {
  Canvas c = Panel(w, h, 8, 2, Hex(0x05070E, 235), Hex(0x3A3A48));
  for (int y = 4; y < h - 4; ++y) {
    for (int x = 4; x < w - 4; ++x) {
      if ((x + y) % 12 == 0) c.Blend(x, y, Hex(0x2A2E40, 180));
    }
  }
  const int cx = w / 2, cy = h / 2;
  c.Rect(cx - 9, cy - 2, cx + 9, cy + 12, Hex(0x6A6A78));
  c.Disc(cx, cy - 4, 7, Hex(0x6A6A78));
  c.Disc(cx, cy - 4, 4, Hex(0x05070E));
  c.Rect(cx - 1, cy + 2, cx + 1, cy + 8, Hex(0x05070E));
  return c;
}

// A scene's thumbnail in its frame, 184 x 108.
constexpr int kThumbW = 184, kThumbH = 108;
Canvas Thumbnail(Rgba skyTop, Rgba skyBottom, Rgba sea, const std::function<void(Canvas&)>& draw) {
  Canvas c(kThumbW, kThumbH, kInk);
  c.Rect(2, 2, kThumbW - 2, kThumbH - 2, Hex(0x000000));
  Canvas inner(kThumbW - 4, kThumbH - 4, Hex(0x000000));
  inner.Rows(0, 64, skyTop, skyBottom);
  inner.Rows(64, inner.h, sea, Hex(0x02030A));
  draw(inner);
  for (int y = 0; y < inner.h; ++y) {
    for (int x = 0; x < inner.w; ++x) c.Blend(x + 2, y + 2, inner.px[static_cast<std::size_t>(y) * inner.w + x]);
  }
  return c;
}

Canvas ThumbHarbour() {
  return Thumbnail(Hex(0x0B1030), Hex(0x2C3C6C), Hex(0x1A2A58), [](Canvas& c) {
    c.Disc(140, 20, 9, Hex(0xF4EBC8));
    c.Rect(30, 40, 34, 64, Hex(0xD8D4C8));
    c.Glow(32, 40, 14, Hex(0xFFE9A0, 160));
    c.Rect(0, 92, c.w, c.h, Hex(0x0C0C14));
  });
}

Canvas ThumbLetter() {
  return Thumbnail(Hex(0x4A3426), Hex(0x2E2018), Hex(0x7A4B2A), [](Canvas& c) {
    c.Glow(40, 40, 40, Hex(0xFFD27A, 150));
    c.Rect(70, 56, 150, 96, Hex(0xF2EAD8));
    for (int y = 64; y < 92; y += 7) c.Rect(78, y, 140, y + 2, Hex(0x333A5A, 200));
  });
}

Canvas ThumbLighthouse() {
  return Thumbnail(Hex(0x0C1030), Hex(0x3A4278), Hex(0x1E2A56), [](Canvas& c) {
    c.Span(
        24, 96, [](int y) { return 78 - (y - 24) * 0.08; }, [](int y) { return 102 + (y - 24) * 0.08; },
        [](int, int y) { return (y / 12) % 2 ? Hex(0xB8382E) : Hex(0xEDE8DC); });
    c.Rect(84, 84, 96, 96, Hex(0x5A3A28));
    c.Glow(90, 18, 24, Hex(0xFFE6A0, 150));
    c.Rect(80, 12, 100, 24, Hex(0xFFE08A));
  });
}

Canvas ThumbLantern() {
  return Thumbnail(Hex(0x10101C), Hex(0x201C30), Hex(0x1C1820), [](Canvas& c) {
    c.Glow(90, 52, 50, Hex(0xFFD27A, 190));
    c.Rect(80, 38, 100, 70, Hex(0xFFF0C0));
    c.Rect(78, 34, 102, 38, Hex(0x3A2A1E));
    c.Rect(78, 70, 102, 74, Hex(0x3A2A1E));
  });
}

Canvas ThumbMorning() {
  return Thumbnail(Hex(0x3C2450), Hex(0xE0A070), Hex(0x5A4A6A), [](Canvas& c) {
    c.Glow(120, 64, 40, Hex(0xFFE0A0, 170));
    c.Disc(120, 64, 8, Hex(0xFFF0C8));
    c.Span(
        40, 64, [](int) { return 0.0; }, [](int y) { return 20 + (y - 40) * 2.0; },
        [](int, int) { return Hex(0x1A1420); });
  });
}

// The buttons: a round plate with a mark, drawn brighter for the hover.
Canvas RoundButton(int size, bool lit, const std::function<void(Canvas&, const Rgba&)>& mark) {
  Canvas c(size, size);
  const double r = size / 2.0;
  c.Disc(r, r, r - 1, lit ? Hex(0xFFE6A0) : kInk);
  c.Disc(r, r, r - 3, lit ? Hex(0x3A4A80) : Hex(0x1A2440));
  mark(c, lit ? Hex(0xFFF4D0) : kInk);
  return c;
}

Canvas Arrow(bool right, bool lit) {
  return RoundButton(32, lit, [right](Canvas& c, const Rgba& ink) {
    for (int row = 0; row < 13; ++row) {
      const int half = row < 7 ? row : 12 - row;
      for (int k = 0; k <= half; ++k) c.Blend(right ? 12 + k : 19 - k, 10 + row, ink);
    }
  });
}

Canvas PageDots(int dots, bool lit) {
  return RoundButton(24, lit, [dots](Canvas& c, const Rgba& ink) {
    for (int d = 0; d < dots; ++d) c.Disc(12 + (d * 2 - (dots - 1)) * 3.5, 12, 2.2, ink);
  });
}

// The way back: a plate with a hooked arrow.
Canvas ExitButton(bool lit) {
  Canvas c = Panel(64, 40, 10, 2, lit ? Hex(0x3A4A80, 240) : kPlate, lit ? Hex(0xFFE6A0) : kInk);
  const Rgba ink = lit ? Hex(0xFFF4D0) : kInk;
  c.Rect(24, 13, 44, 16, ink);
  c.Rect(41, 13, 44, 28, ink);
  c.Rect(24, 25, 44, 28, ink);
  for (int row = 0; row < 11; ++row) {
    const int half = row < 6 ? row : 10 - row;
    for (int k = 0; k <= half; ++k) c.Blend(22 - k, 9 + row, ink);
  }
  return c;
}

// The tree's music: a music box tune, six seconds, looping whole.
koru::platform::Pcm MusicBox() {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 2, 6.0);
  const int tune[12] = {3, 7, 10, 15, 14, 10, 7, 5, 7, 10, 12, 10};
  const double beat = 0.5;
  const std::size_t frames = pcm.samples.size() / 2;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const int b = std::min(11, static_cast<int>(t / beat));
    const double inBeat = t - b * beat;
    const double hz = NoteHz(tune[b]);
    const double env = std::min(1.0, inBeat / 0.004) * std::exp(-inBeat * 6.0);
    const double v = env * (std::sin(2 * M_PI * hz * t) + 0.4 * std::sin(2 * M_PI * 3 * hz * t));
    pcm.samples[2 * i] = Clip(7000 * v);
    pcm.samples[2 * i + 1] = Clip(7000 * v);
  }
  return pcm;
}

bool MakeEnding(const fs::path& out) {
  const fs::path pictures = out / "pictures";
  bool ok = true;
  ok &= WritePicture(pictures / "ROLL_SEA.png", RollSea());
  ok &= WritePicture(pictures / "ROLL_DAWN.png", RollDawn());
  ok &= WriteFile(out / "music" / "M02.wav", koru::platform::EncodeWav(Credits()));

  ok &= WritePicture(pictures / "CP01.png", Chapters());
  ok &= WritePicture(pictures / "CP01_ONM.png", HoverCover(280, 64));
  ok &= WritePicture(pictures / "CP01_MASK.png", LockedCover(280, 64));
  ok &= WritePicture(pictures / "TREE_CH1.png", Branches());
  ok &= WritePicture(pictures / "TREE_CH1_ONM.png", HoverCover(400, 48));
  ok &= WritePicture(pictures / "TREE_CH1_MASK.png", LockedCover(400, 48));
  ok &= WritePicture(pictures / "TREE_SCENES.png", Scenes());
  ok &= WritePicture(pictures / "TREE_SCENES_ONM.png", HoverCover(200, 150));
  ok &= WritePicture(pictures / "TREE_SCENES_MASK.png", LockedCover(200, 150));
  ok &= WritePicture(pictures / "THUMB_HARBOUR.png", ThumbHarbour());
  ok &= WritePicture(pictures / "THUMB_LETTER.png", ThumbLetter());
  ok &= WritePicture(pictures / "THUMB_LIGHTHOUSE.png", ThumbLighthouse());
  ok &= WritePicture(pictures / "THUMB_LANTERN.png", ThumbLantern());
  ok &= WritePicture(pictures / "THUMB_MORNING.png", ThumbMorning());
  for (bool lit : {false, true}) {
    const std::string hover = lit ? "_ONM" : "";
    ok &= WritePicture(pictures / ("ST_EXIT" + hover + ".png"), ExitButton(lit));
    ok &= WritePicture(pictures / ("PG_L" + hover + ".png"), Arrow(false, lit));
    ok &= WritePicture(pictures / ("PG_R" + hover + ".png"), Arrow(true, lit));
    ok &= WritePicture(pictures / ("PG_P1" + hover + ".png"), PageDots(1, lit));
    ok &= WritePicture(pictures / ("PG_P2" + hover + ".png"), PageDots(2, lit));
  }
  ok &= WriteFile(out / "music" / "M35.wav", koru::platform::EncodeWav(MusicBox()));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeEnding);

}  // namespace
}  // namespace sample_media
