// The speaker's name on its plate, in the guide's first game (a 120 x 36 plate,
// 24-pixel glyphs at a pitch of 24, the name centred), played through the program's
// own entry: every name stands whole in the middle of the plate, a wide one set
// narrower, and all of them on one baseline.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/kit_window.h"
#include "state/game_state.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

// Where the guide's record puts the plate: 16, -34 from the window at 20, 330.
constexpr int kPlateLeft = 20 + 16, kPlateTop = 330 - 34, kPlateWidth = 120, kPlateHeight = 36;
constexpr int kPitch = 24;

// The box of the pixels on the plate that are not the plate's own (its border rows left out).
struct Ink {
  int left = 0, right = -1, top = 0, bottom = -1;  // inclusive; right < left when none
  bool Any() const { return right >= left; }
  // Twice the centre, so that half pixels stay whole.
  int CentreX2() const { return left + right; }
  int CentreY2() const { return top + bottom; }
};

Ink InkOnPlate(uint32_t plateColour) {
  Ink ink{kPlateLeft + kPlateWidth, -1, kPlateTop + kPlateHeight, -1};
  for (int y = kPlateTop + 1; y < kPlateTop + kPlateHeight - 1; ++y) {
    for (int x = kPlateLeft; x < kPlateLeft + kPlateWidth; ++x) {
      if (Pixel(x, y) == plateColour) continue;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.top = std::min(ink.top, y);
      ink.bottom = std::max(ink.bottom, y);
    }
  }
  return ink;
}

class NamePlateTest : public GuideExampleTest {};

// Where the plate's first glyph stands down the plate: the rows its first columns of
// ink take (inclusive). The same glyph set on the same baseline takes the same rows.
struct Stroke {
  int top = -1, bottom = -1;
  bool operator==(const Stroke&) const = default;
};

Stroke FirstStroke(const Ink& ink, uint32_t plateColour) {
  Stroke s;
  for (int x = ink.left; x < ink.left + 4; ++x) {
    for (int y = kPlateTop + 1; y < kPlateTop + kPlateHeight - 1; ++y) {
      if (Pixel(x, y) == plateColour) continue;
      s.top = s.top < 0 ? y : std::min(s.top, y);
      s.bottom = std::max(s.bottom, y);
    }
  }
  return s;
}

// The pixels of the ink's box, whatever its place on the plate.
std::vector<uint32_t> InkPicture(const Ink& ink) {
  std::vector<uint32_t> picture;
  for (int y = ink.top; y <= ink.bottom; ++y) {
    for (int x = ink.left; x <= ink.right; ++x) picture.push_back(Pixel(x, y));
  }
  return picture;
}

// Every name stands whole in the middle of the plate: one that would be wider is set
// narrower until it fits, and shows its last character (it differs from itself
// without it); and every name stands on one baseline, whatever its glyphs reach above
// or below it: a glyph that starts two names takes the same rows in both.
TEST_F(NamePlateTest, NamesStandWholeInTheMiddleOfThePlateOnOneBaseline) {
  const std::vector<std::string> names = {
      "澪", "ミオ", "灯台の守り",  // the last as wide as the plate
      "おじいちゃん", "おじいちゃ", "おじいちゃんたち", "おじいちゃんた",  // wider than it, and without their ends
      "Amy", "Ann", "Ann灯台", "ハル", "ハル灯台", "灯台"};
  // The wide names and each one less its last character.
  const std::vector<std::pair<std::string, std::string>> whole = {{"おじいちゃん", "おじいちゃ"},
                                                                   {"おじいちゃんたち", "おじいちゃんた"}};
  // Names that start with the same glyph, across what their glyphs reach.
  const std::vector<std::pair<std::string, std::string>> sameStart = {{"Amy", "Ann"}, {"Ann", "Ann灯台"}, {"ハル", "ハル灯台"}};
  std::string script = "*BG S000,0\n";
  for (const std::string& name : names) script += ">" + name + "\nはい。\n";
  script += "*END\n";
  Script("_start", script);
  ASSERT_NO_FATAL_FAILURE(Build());

  std::map<std::string, Ink> seen;
  std::map<std::string, Stroke> strokes;
  std::map<std::string, std::vector<uint32_t>> pictures;
  std::size_t shown = 0;
  uint32_t waitFrom = 0;
  Play([&](uint32_t presents) {
    if (shown == names.size() || state::gGameMode == state::kModeStopped) return Close(presents);
    if (!AtPageWait() || !Ready(presents)) {
      waitFrom = 0;
      return;
    }
    if (waitFrom == 0) waitFrom = presents;
    if (presents < waitFrom + 3) return;
    const std::string& name = names[shown++];
    const Ink ink = InkOnPlate(kPlateColour);
    seen[name] = ink;
    strokes[name] = FirstStroke(ink, kPlateColour);
    pictures[name] = InkPicture(ink);
    Click(presents, 320, 200);
    waitFrom = 0;
  });
  ASSERT_EQ(shown, names.size());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Ink& ink = seen[name];
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.left, kPlateLeft) << "nothing cut at the left edge";
    EXPECT_LT(ink.right, kPlateLeft + kPlateWidth - 1) << "nothing cut at the right edge";
    EXPECT_NEAR(ink.CentreX2(), 2 * kPlateLeft + kPlateWidth - 1, 2);
    EXPECT_NEAR(ink.CentreY2(), 2 * kPlateTop + kPlateHeight - 1, 8);
  }
  for (const auto& [name, cut] : whole) {
    SCOPED_TRACE(name);
    EXPECT_NE(pictures[name], pictures[cut]) << "shown with its last character";
  }
  for (const auto& [a, b] : sameStart) {
    SCOPED_TRACE(a + " and " + b);
    EXPECT_GE(strokes[a].top, 0);
    EXPECT_EQ(strokes[a], strokes[b]);
  }
}

}  // namespace
}  // namespace koru::test
