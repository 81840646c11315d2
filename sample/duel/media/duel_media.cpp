// The duel's media, for its own 1024 x 768 data folder: the hall and the arena,
// the duel's frame with the panels the characters are masked into, the buttons
// of the attack levels and the guard, the HP bars, the charge gauge, the combo
// digits and the hit flashes; Vordan and the black knight in their stages; the
// pictures of the effects; the arena after a win and after a loss; the message
// window and the confirmation panel that asks whether to quit; two hit sounds.
//
// The shapes are kept flat (few gradients, no noise) so that whole frames of
// the duel stay small as reference pictures.
#include <utility>

#include "labeller.h"
#include "media_kit.h"
#include "panel_pictures.h"

namespace sample_media {
namespace {

constexpr int kDuelW = 1024, kDuelH = 768;

// The character panels the masks cut out: the left for Vordan, the right for
// the opponent (the layout of the duel's buttons and gauges lies between).
constexpr int kPanelTop = 96, kPanelBottom = 646;
constexpr int kLeftPanelX0 = 8, kLeftPanelX1 = 390;
constexpr int kRightPanelX0 = 636, kRightPanelX1 = 1016;
constexpr int kFigureW = 380, kFigureH = 560;

const Rgba kGold = Hex(0xE8C060);
const Rgba kDark = Hex(0x14101C);

// --- Places ------------------------------------------------------------------------------

// The hall before the duel: a dusky stone hall, pillars on both sides and the
// arena gate lit at the back.
Canvas Hall() {
  Canvas c(kDuelW, kDuelH, Hex(0x000000));
  c.Rows(0, 520, Hex(0x1C1830), Hex(0x3C3048));
  c.Rows(520, kDuelH, Hex(0x2A2026), Hex(0x120E12));
  c.Rect(392, 180, 632, 520, Hex(0x0C0A10));
  c.Disc(512, 180, 120, Hex(0x0C0A10), 1.0);
  c.Glow(512, 420, 200, Hex(0xFFB060, 120));
  for (const int x : {96, 248, 776, 928}) {
    c.Rect(x - 34, 60, x + 34, 540, Hex(0x4A4050));
    c.Rect(x - 44, 40, x + 44, 64, Hex(0x5A5060));
    c.Rect(x - 44, 536, x + 44, 556, Hex(0x5A5060));
    c.Rect(x + 14, 64, x + 34, 536, Hex(0x383040));
  }
  for (int y = 560; y < kDuelH; y += 52) c.Rect(0, y, kDuelW, y + 3, Hex(0x1A1418));
  return c;
}

// The arena: tiers of seats under an evening sky, the sand floor.
Canvas Arena() {
  Canvas c(kDuelW, kDuelH, Hex(0x000000));
  c.Rows(0, 260, Hex(0x402848), Hex(0xC07050));
  const Rgba tiers[] = {Hex(0x4A3A40), Hex(0x3E3036), Hex(0x33262C), Hex(0x281E24)};
  for (int i = 0; i < 4; ++i) c.Rect(0, 200 + 60 * i, kDuelW, 260 + 60 * i, tiers[i]);
  for (int i = 0; i < 4; ++i) {
    for (int x = (i % 2) * 24; x < kDuelW; x += 48) c.Disc(x + 12, 214 + 60 * i, 9, Hex(0x5A4A50), 1.0);
  }
  c.Rows(440, kDuelH, Hex(0xC8A878), Hex(0x8A6A48));
  c.Rect(0, 440, kDuelW, 446, Hex(0x4A3828));
  return c;
}

// --- The duel's frame --------------------------------------------------------------------

void Outline(Canvas& c, int x0, int y0, int x1, int y1, int width, const Rgba& colour) {
  c.Rect(x0, y0, x1, y0 + width, colour);
  c.Rect(x0, y1 - width, x1, y1, colour);
  c.Rect(x0, y0, x0 + width, y1, colour);
  c.Rect(x1 - width, y0, x1, y1, colour);
}

// Transparent where the arena and the characters show: the rims of the two
// panels, the HP bars' slots, the name plates' backs, the gauge tubes and the
// level pips beside the attack buttons.
Canvas Frame() {
  Canvas c(kDuelW, kDuelH);
  const Rgba rim = Hex(0xB89858);
  Outline(c, kLeftPanelX0 - 4, kPanelTop - 4, kLeftPanelX1 + 4, kPanelBottom + 4, 4, rim);
  Outline(c, kRightPanelX0 - 4, kPanelTop - 4, kRightPanelX1 + 4, kPanelBottom + 4, 4, rim);
  for (const int x : {38, 629}) {
    c.Rect(x - 4, 20, x + 357 + 4, 54, kDark);
    Outline(c, x - 4, 20, x + 357 + 4, 54, 2, rim);
  }
  for (const int x : {72, 700}) {
    const Canvas plate = Panel(234, 60, 10, 2, Hex(0x1A1422, 210), rim);
    for (int y = 0; y < 60; ++y) {
      for (int px = 0; px < 234; ++px) c.Blend(x + px, 61 + y, plate.px[static_cast<std::size_t>(y) * 234 + px]);
    }
  }
  for (const int x : {400, 592}) {
    c.Rect(x - 2, 213, x + 34, 628, Hex(0x0E0A12, 220));
    Outline(c, x - 4, 211, x + 36, 630, 2, rim);
  }
  // Level n: n pips left of its button (buttons 1-4 from the bottom up).
  const int tops[] = {527, 423, 318, 214};
  for (int level = 1; level <= 4; ++level) {
    const int cy = tops[level - 1] + 50;
    for (int i = 0; i < level; ++i) c.Disc(449, cy - (level - 1) * 7 + i * 14, 4, kGold, 1.0);
  }
  return c;
}

// A mask: blue (and every channel) 255 inside the panel, 0 outside.
Canvas Mask(int x0, int x1) {
  Canvas c(kDuelW, kDuelH, Hex(0x000000));
  c.Rect(x0, kPanelTop, x1, kPanelBottom, Hex(0xFFFFFF));
  return c;
}

// --- Buttons and gauges -------------------------------------------------------------------

// The four looks of a button: locked, open, under the mouse, pressed.
Rgba ButtonFill(int look) {
  static const Rgba fills[] = {Hex(0x3A3640), Hex(0x28508C), Hex(0x3C78C8), Hex(0x1C3C6C)};
  return fills[look];
}
Rgba ButtonRim(int look) { return look == 0 ? Hex(0x605A68) : (look == 2 ? Hex(0xF8E8B0) : kGold); }

// A sword pointing up, centred at (cx, cy), `size` pixels long.
void Sword(Canvas& c, double cx, double cy, double size, const Rgba& colour) {
  const double top = cy - size / 2, guard = cy + size * 0.22;
  c.Span(
      static_cast<int>(top), static_cast<int>(guard),
      [&](int y) { return cx - std::min(size * 0.07, (y - top) * 0.4); },
      [&](int y) { return cx + std::min(size * 0.07, (y - top) * 0.4); }, [&](int, int) { return colour; });
  c.Rect(static_cast<int>(cx - size * 0.22), static_cast<int>(guard), static_cast<int>(cx + size * 0.22),
         static_cast<int>(guard + size * 0.06), colour);
  c.Rect(static_cast<int>(cx - size * 0.04), static_cast<int>(guard), static_cast<int>(cx + size * 0.04),
         static_cast<int>(cy + size / 2), colour);
}

Canvas AttackButton(int look) {
  Canvas c = Panel(99, 99, 14, 3, ButtonFill(look), ButtonRim(look));
  Sword(c, 49.5 + (look == 3 ? 2 : 0), 49.5 + (look == 3 ? 2 : 0), 64, look == 0 ? Hex(0x707078) : Hex(0xF0F0F8));
  return c;
}

// Level 5: a wide plate with a star of eight swords.
Canvas SpecialButton(int look) {
  Canvas c =
      Panel(231, 179, 24, 4, look == 0 ? ButtonFill(0) : Mix(ButtonFill(look), Hex(0x8C2828), 0.6), ButtonRim(look));
  const double cx = 115.5 + (look == 3 ? 2 : 0), cy = 89.5 + (look == 3 ? 2 : 0);
  const Rgba blade = look == 0 ? Hex(0x707078) : Hex(0xFFE8A0);
  c.Glow(cx, cy, 80, look == 0 ? Hex(0x000000, 0) : Hex(0xFFD070, 120));
  for (int ray = 0; ray < 8; ++ray) {
    const double a = ray * M_PI / 4;
    for (double r = 10; r < 70; r += 0.5) {
      const double w = 6 * (1 - r / 75);
      c.Disc(cx + r * std::sin(a), cy - r * std::cos(a), w, blade, 0.8);
    }
  }
  c.Disc(cx, cy, 14, blade, 1.0);
  return c;
}

// The guard: a plate with a shield.
Canvas GuardButton(int look) {
  Canvas c = Panel(245, 115, 20, 3, look == 0 || look == 1 ? Hex(0x2C4A3A) : ButtonFill(look),
                   ButtonRim(look == 1 ? 0 : look));
  const double cx = 122.5 + (look == 3 ? 2 : 0), top = 16 + (look == 3 ? 2 : 0);
  const Rgba shield = look >= 2 ? Hex(0xE8F0FF) : Hex(0xA8B8C8);
  c.Span(
      static_cast<int>(top), static_cast<int>(top + 84),
      [&](int y) { return cx - 34 * std::min(1.0, std::sqrt(std::max(0.0, (top + 84 - y) / 40.0))); },
      [&](int y) { return cx + 34 * std::min(1.0, std::sqrt(std::max(0.0, (top + 84 - y) / 40.0))); },
      [&](int, int) { return shield; });
  c.Rect(static_cast<int>(cx - 3), static_cast<int>(top + 8), static_cast<int>(cx + 3), static_cast<int>(top + 70),
         ButtonFill(look == 1 ? 0 : look));
  return c;
}

Canvas HpBar(const Rgba& full, const Rgba& low) {
  Canvas c(357, 26);
  for (int x = 0; x < 357; ++x) {
    const Rgba col = Mix(low, full, x / 356.0);
    for (int y = 0; y < 26; ++y) c.Blend(x, y, y < 8 ? Mix(col, Hex(0xFFFFFF), 0.35) : col);
  }
  return c;
}

// The charge gauge, light at the top, drawn upward from its bottom.
Canvas ChargeGauge() {
  Canvas c(32, 411);
  c.Rows(0, 411, Hex(0xFFF4C0), Hex(0x40A0E0));
  c.Rect(4, 0, 10, 411, Hex(0xFFFFFF, 90));
  return c;
}

// Seven segments: a b c d e f g, clockwise from the top, then the middle.
void Digit(Canvas& c, int x0, int digit, const Rgba& colour) {
  static const char* kSegments[] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                    "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};
  const int w = 22, h = 37, t = 5, left = x0 + 4, top = 4;
  for (const char* s = kSegments[digit]; *s; ++s) {
    switch (*s) {
      case 'a':
        c.Rect(left, top, left + w, top + t, colour);
        break;
      case 'b':
        c.Rect(left + w - t, top, left + w, top + h / 2 + 2, colour);
        break;
      case 'c':
        c.Rect(left + w - t, top + h / 2, left + w, top + h, colour);
        break;
      case 'd':
        c.Rect(left, top + h - t, left + w, top + h, colour);
        break;
      case 'e':
        c.Rect(left, top + h / 2, left + t, top + h, colour);
        break;
      case 'f':
        c.Rect(left, top, left + t, top + h / 2 + 2, colour);
        break;
      default:
        c.Rect(left, top + h / 2 - 2, left + w, top + h / 2 + 3, colour);
        break;
    }
  }
}

// "btl_num": the digits 30 x 45 from x 0, the point at 300 (10 wide), the sign "x" at 314.
Canvas ComboDigits() {
  Canvas c(344, 45);
  const Rgba ink = Hex(0xFFE070);
  for (int d = 0; d < 10; ++d) Digit(c, d * 30, d, ink);
  c.Rect(302, 35, 308, 41, ink);
  for (int i = 0; i < 22; ++i) {
    c.Rect(318 + i, 12 + i, 322 + i, 16 + i, ink);
    c.Rect(318 + i, 33 - i, 322 + i, 37 - i, ink);
  }
  return c;
}

// A red glow over a character's panel.
Canvas HitFlash() {
  Canvas c(377, 520);
  c.Rect(0, 0, 377, 520, Hex(0xFF3020, 70));
  c.Glow(188, 260, 260, Hex(0xFFE0C0, 160));
  return c;
}

// --- The two characters -------------------------------------------------------------------

struct Pose {
  double lean = 0;  // pixels the head moves forward (negative: back)
  double drop = 0;  // pixels the whole figure sinks
  bool swordUp = true;
};

// A thick line from (x0, y0) to (x1, y1).
void Limb(Canvas& c, double x0, double y0, double x1, double y1, double width, const Rgba& colour) {
  const double steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) * 2;
  for (double i = 0; i <= steps; ++i) {
    c.Disc(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, width / 2, colour, 0.8);
  }
}

// A figure facing right (mirror flips it): a cape or pauldrons behind, the body
// to the picture's bottom, the head (hair, or a helmet with its plume), and the
// sword arm with the blade raised in front or lowered to the ground.
Canvas Fighter(const Rgba& body, const Rgba& trim, const Rgba& head, const Pose& pose, bool mirror, bool knight) {
  Canvas c(kFigureW, kFigureH);
  auto X = [&](double x) { return mirror ? kFigureW - 1 - x : x; };
  auto Between = [&](double a, double b) { return std::pair{std::min(X(a), X(b)), std::max(X(a), X(b))}; };
  const double headX = 190 + pose.lean, headY = 120 + pose.drop;
  const double shoulder = headY + 48;
  const double bodyX = 190 + pose.lean * 0.5;
  const Rgba shade = Mix(body, Hex(0x000000), 0.35);
  if (!knight) {  // the cape, falling behind
    c.Span(
        static_cast<int>(shoulder), kFigureH,
        [&](int y) { return Between(bodyX - 50 - (y - shoulder) * 0.3, bodyX).first; },
        [&](int y) { return Between(bodyX - 50 - (y - shoulder) * 0.3, bodyX).second; },
        [&](int, int) { return shade; });
  }
  c.Span(
      static_cast<int>(shoulder), kFigureH,
      [&](int y) { return Between(bodyX - 62 - (y - shoulder) * 0.14, bodyX + 62 + (y - shoulder) * 0.14).first; },
      [&](int y) { return Between(bodyX - 62 - (y - shoulder) * 0.14, bodyX + 62 + (y - shoulder) * 0.14).second; },
      [&](int, int) { return body; });
  const auto belt = Between(bodyX - 80, bodyX + 80);
  c.Rect(static_cast<int>(belt.first + 8), static_cast<int>(shoulder + 170), static_cast<int>(belt.second - 8),
         static_cast<int>(shoulder + 186), trim);
  if (knight) {
    for (const double dx : {-58.0, 58.0}) c.Disc(X(bodyX + dx), shoulder + 10, 30, Mix(head, Hex(0xFFFFFF), 0.1), 1.0);
  }
  const auto neck = Between(headX - 16, headX + 16);
  c.Rect(static_cast<int>(neck.first), static_cast<int>(headY + 30), static_cast<int>(neck.second),
         static_cast<int>(shoulder + 6), knight ? head : Mix(head, Hex(0x000000), 0.15));
  if (knight) {
    c.Disc(X(headX), headY, 46, head, 1.0);
    const auto visor = Between(headX - 20, headX + 44);
    c.Rect(static_cast<int>(visor.first), static_cast<int>(headY - 8), static_cast<int>(visor.second),
           static_cast<int>(headY + 2), Hex(0x101010));
    Limb(c, X(headX - 6), headY - 44, X(headX - 40), headY - 80, 22, trim);
  } else {
    c.Disc(X(headX - 8), headY - 10, 50, trim, 1.0);
    c.Disc(X(headX + 4), headY + 4, 42, head, 1.0);
    c.Disc(X(headX + 26), headY - 2, 5, Hex(0x201820), 1.0);
  }
  // The sword arm from the front shoulder to the hand.
  const double handX = bodyX + 110, handY = pose.swordUp ? shoulder + 110 : shoulder + 230;
  Limb(c, X(bodyX + 50), shoulder + 16, X(handX), handY, 34, Mix(body, Hex(0xFFFFFF), 0.08));
  c.Disc(X(handX), handY, 16, knight ? head : Hex(0xE8C8A8), 1.0);
  const double tipX = pose.swordUp ? handX + 44 : handX + 70, tipY = pose.swordUp ? handY - 230 : handY + 170;
  Limb(c, X(handX), handY, X(tipX), tipY, 12, Hex(0xE0E4EC));
  const auto guard = Between(handX - 28, handX + 28);
  c.Rect(static_cast<int>(guard.first), static_cast<int>(handY - 5), static_cast<int>(guard.second),
         static_cast<int>(handY + 5), kGold);
  return c;
}

const Rgba kVordanCloak = Hex(0x2C4C8C), kVordanTrim = Hex(0xD8B060), kSkin = Hex(0xE8C8A8);
const Rgba kKnightArmour = Hex(0x2A2A34), kKnightPlume = Hex(0xB02828), kKnightHelm = Hex(0x4A4A58);

// A picture of `base` with every colour pulled toward `tint`.
Canvas Tinted(Canvas c, const Rgba& tint, double amount) {
  for (Rgba& p : c.px) {
    const double a = p.a;
    p = Mix(p, tint, amount);
    p.a = a;
  }
  return c;
}

// --- Effects ------------------------------------------------------------------------------

Canvas Burst(int size, const Rgba& colour, int rays) {
  Canvas c(size, size);
  const double cx = size / 2.0, cy = size / 2.0;
  c.Glow(cx, cy, size / 2.0, Mix(colour, Hex(0xFFFFFF), 0.3));
  for (int ray = 0; ray < rays; ++ray) {
    const double a = ray * 2 * M_PI / rays;
    for (double r = 0; r < size * 0.48; r += 0.5) {
      c.Disc(cx + r * std::sin(a), cy - r * std::cos(a), 5 * (1 - r / (size * 0.5)), colour, 0.8);
    }
  }
  return c;
}

// A white crescent cut: the player's attack.
Canvas Slash() {
  Canvas c(320, 320);
  for (double t = -1; t <= 1; t += 0.002) {
    const double x = 160 + 130 * t, y = 160 - 130 * t + 40 * (1 - t * t);
    c.Disc(x, y, 12 * (1 - std::abs(t)) + 1, Hex(0xFFFFFF, 230), 1.0);
    c.Disc(x + 6, y + 6, 18 * (1 - std::abs(t)), Hex(0x80C0FF, 90), 1.5);
  }
  return c;
}

// Three red claws: the knight's attack.
Canvas Claw() {
  Canvas c(280, 280);
  for (int k = -1; k <= 1; ++k) {
    for (double t = 0; t <= 1; t += 0.003) {
      c.Disc(60 + 160 * t + 40 * k, 40 + 200 * t, 9 * std::sin(M_PI * t) + 1, Hex(0xFF4030, 230), 1.0);
    }
  }
  return c;
}

// A blue hexagon of light: the guard.
Canvas GuardLight() {
  Canvas c(260, 260);
  for (double r = 96; r < 116; r += 0.5) {
    for (int k = 0; k < 6; ++k) {
      const double a0 = k * M_PI / 3, a1 = (k + 1) * M_PI / 3;
      for (double t = 0; t <= 1; t += 0.01) {
        c.Disc(130 + r * ((1 - t) * std::cos(a0) + t * std::cos(a1)),
               130 + r * ((1 - t) * std::sin(a0) + t * std::sin(a1)), 1.2, Hex(0x80D0FF, 200), 0.8);
      }
    }
  }
  c.Glow(130, 130, 110, Hex(0x80D0FF, 90));
  return c;
}

// --- The result --------------------------------------------------------------------------

// The arena once the duel is decided, told at a glance: a win under a golden sky,
// Vordan standing with his sword raised over the kneeling knight, and the word
// 勝利 in gold; a loss in dark red, the knight standing over Vordan on his knees,
// and 敗北 in a dull red. The figures stand where the message window leaves them
// in view; the word stands above them.
Canvas Result(bool won) {
  Canvas c = Arena();
  c.Rect(0, 0, kDuelW, kDuelH, won ? Hex(0xFFC860, 60) : Hex(0x300008, 150));
  const Canvas vordan = won ? Fighter(kVordanCloak, kVordanTrim, kSkin, {}, false, false)
                            : Fighter(Mix(kVordanCloak, Hex(0x402020), 0.5), kVordanTrim, kSkin, {-40, 120, false},
                                      false, false);
  const Canvas knight = won ? Fighter(kKnightArmour, Hex(0x602020), kKnightHelm, {-24, 120, false}, true, true)
                            : Fighter(kKnightArmour, kKnightPlume, kKnightHelm, {}, true, true);
  Stamp(c, vordan, 110, 200);
  Stamp(c, knight, kDuelW - 110 - kFigureW, 200);
  Labeller word(150);
  const std::string_view text = won ? "勝利" : "敗北";
  word.Centre(c, {4, 35, kDuelW + 4, 215}, text, Hex(0x000000, 200));  // its shadow
  word.Centre(c, {0, 30, kDuelW, 210}, text, won ? Hex(0xFFE070) : Hex(0xB83838));
  return c;
}

// The message window, and the panel in its colours.
Canvas Window() { return Panel(960, 180, 14, 2, Hex(0x101830, 210), Hex(0xB89858, 235)); }
const PanelLook kPanelLook{kDuelW, kDuelH, 480, 220, Hex(0x101830), Hex(0xB89858),
                           Hex(0x2A2436, 240), Hex(0x5A4A28, 245), Hex(0xF8E8B0)};

// --- Sounds -------------------------------------------------------------------------------

// A hit: a falling tone under a burst of noise.
koru::platform::Pcm Hit(double hz) {
  const int rate = 22050;
  koru::platform::Pcm pcm = MakePcm(rate, 1, 0.3);
  Lcg rng{static_cast<uint32_t>(hz)};
  double phase = 0;
  for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    phase += 2 * M_PI * hz * (1 - t) / rate;
    const double v = 0.7 * std::sin(phase) + 0.5 * (rng.Unit() * 2 - 1) * std::exp(-t * 30);
    pcm.samples[i] = Clip(12000 * v * std::exp(-t * 12));
  }
  return pcm;
}

bool MakeDuel(const fs::path& out) {
  const fs::path pictures = out / "pictures";
  bool ok = true;
  ok &= WritePicture(pictures / "HALL.png", Hall());
  ok &= WritePicture(pictures / "ARENA.png", Arena());
  ok &= WritePicture(pictures / "BT_FRAME2.png", Frame());
  ok &= WritePicture(pictures / "BT_MASK_L.png", Mask(kLeftPanelX0, kLeftPanelX1));
  ok &= WritePicture(pictures / "BT_MASK_R.png", Mask(kRightPanelX0, kRightPanelX1));
  for (int look = 0; look < 4; ++look) {
    const std::string n = std::to_string(look);
    ok &= WritePicture(pictures / ("BT_ATBT_" + n + ".png"), AttackButton(look));
    ok &= WritePicture(pictures / ("BT_GBT_" + n + ".png"), GuardButton(look));
    ok &= WritePicture(pictures / ("BT_SPBT_" + n + ".png"), SpecialButton(look));
  }
  ok &= WritePicture(pictures / "BT_HP_L.png", HpBar(Hex(0x60D060), Hex(0xD0C040)));
  ok &= WritePicture(pictures / "BT_HP_R.png", HpBar(Hex(0xE05040), Hex(0xE0A040)));
  ok &= WritePicture(pictures / "BT_CHARGEGAUGE.png", ChargeGauge());
  ok &= WritePicture(pictures / "BTL_NUM.png", ComboDigits());
  ok &= WritePicture(pictures / "DAM_L.png", HitFlash());
  ok &= WritePicture(pictures / "DAM_R.png", HitFlash());

  // Vordan faces right; the knight, mirrored, faces left. Each has a stage for
  // full HP, one hurt, (Vordan) one down, and a white picture while hit.
  const Canvas vordan = Fighter(kVordanCloak, kVordanTrim, kSkin, {}, false, false);
  ok &= WritePicture(pictures / "VOR_1.png", vordan);
  ok &= WritePicture(pictures / "VOR_2.png",
                     Fighter(Mix(kVordanCloak, Hex(0x602020), 0.4), kVordanTrim, kSkin, {-20, 30, true}, false, false));
  ok &= WritePicture(pictures / "VOR_3.png", Fighter(Mix(kVordanCloak, Hex(0x402020), 0.5), kVordanTrim, kSkin,
                                                     {-40, 120, false}, false, false));
  ok &= WritePicture(pictures / "VOR_HIT.png", Tinted(vordan, Hex(0xFFFFFF), 0.7));
  const Canvas knight = Fighter(kKnightArmour, kKnightPlume, kKnightHelm, {}, true, true);
  ok &= WritePicture(pictures / "FOE_1.png", knight);
  ok &= WritePicture(pictures / "FOE_2.png",
                     Fighter(kKnightArmour, Hex(0x602020), kKnightHelm, {-24, 40, false}, true, true));
  ok &= WritePicture(pictures / "FOE_HIT.png", Tinted(knight, Hex(0xFFFFFF), 0.7));

  ok &= WritePicture(pictures / "FX_START.png", Burst(300, kGold, 12));
  ok &= WritePicture(pictures / "FX_SLASH.png", Slash());
  ok &= WritePicture(pictures / "FX_CLAW.png", Claw());
  ok &= WritePicture(pictures / "FX_GUARD.png", GuardLight());
  ok &= WritePicture(pictures / "FX_WIN.png", Burst(420, Hex(0xFFE080), 16));
  ok &= WritePicture(pictures / "FX_LOSE.png", Burst(420, Hex(0x802030), 6));

  ok &= WritePicture(pictures / "DUEL_WON.png", Result(true));
  ok &= WritePicture(pictures / "DUEL_LOST.png", Result(false));

  ok &= WritePicture(pictures / "SYS_TW.png", Window());
  ok &= WritePanelPictures(pictures, kPanelLook);
  ok &= WritePicture(pictures / "SYS_CLICKW.png", ClickWaitIcon(kGold));
  ok &= WriteFile(out / "kr_se" / "HIT_L.ogg", koru::platform::EncodeOggVorbis(Hit(180)));
  ok &= WriteFile(out / "kr_se" / "HIT_R.ogg", koru::platform::EncodeOggVorbis(Hit(260)));
  return ok;
}

const bool kAdded = AddMediaMaker(MakeDuel);

}  // namespace
}  // namespace sample_media
