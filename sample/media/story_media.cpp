// The story's own media: the backgrounds of the harbour, the lighthouse and the
// desk, the parts of the compound "#DESK_LETTER", the message window's parts, the
// rule picture of the lighthouse's wipe, the theme, the grandfather's voice and
// the rustle of the letter.
#include "media_kit.h"

namespace sample_media {
namespace {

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
Canvas Window() { return Panel(600, 130, 12, 2, Hex(0x101838, 200), Hex(0x96AADC, 235)); }
Canvas NamePlate() { return Panel(120, 36, 8, 2, Hex(0x281E46, 225), Hex(0xC8B4E6)); }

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

bool MakeStory(const fs::path& out) {
  bool ok = true;
  ok &= WritePicture(out / "pictures" / "HARBOUR.png", Harbour());
  ok &= WritePicture(out / "pictures" / "LIGHTHOUSE.png", Lighthouse());
  ok &= WritePicture(out / "pictures" / "DESK.png", Desk());
  ok &= WritePicture(out / "pictures" / "LETTER.png", Letter());
  ok &= WritePicture(out / "pictures" / "LAMP.png", Lamp());
  ok &= WritePicture(out / "pictures" / "SYS_TW.png", Window());
  ok &= WritePicture(out / "pictures" / "SYS_NP.png", NamePlate());
  ok &= WritePicture(out / "pictures" / "SYS_CLICKW.png", ClickWaitIcon(Hex(0xFAE6A0)));
  ok &= WritePicture(out / "kr_pg" / "RULE_WAVE.png", RuleWave());
  ok &= WriteFile(out / "music" / "M01.wav", koru::platform::EncodeWav(Theme()));
  // The opening plays once; from two seconds on the theme loops.
  ok &= WriteFile(out / "music" / "M01.loop", {'2', '0', '0', '0', '\n'});
  ok &= WriteFile(out / "kr_cv" / "GRANDPA01.ogg", koru::platform::EncodeOggVorbis(Voice()));
  ok &= WriteFile(out / "kr_se" / "PAPER.ogg", koru::platform::EncodeOggVorbis(Paper()));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeStory);

}  // namespace
}  // namespace sample_media
