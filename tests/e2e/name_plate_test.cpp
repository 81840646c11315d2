// The speaker's name on its plate, in the guide's first game (a 120 x 36 plate,
// 24-pixel glyphs at a pitch of 24, the name centred), played through the program's
// own entry: every name that fits stands in the middle of the plate as drawn, and a
// name wider than the plate starts at its left edge, its first glyph whole.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST_F(NamePlateTest, NamesStandInTheMiddleOfThePlateAndLongOnesStartAtItsLeftEdge) {
  const std::vector<std::string> fitting = {"澪", "ミオ", "灯台の守り"};  // the last exactly the plate's width
  const std::vector<std::string> wide = {"おじいちゃん", "おじいちゃんたち"};
  std::string script = "*BG S000,0\n";
  for (const auto* names : {&fitting, &wide}) {
    for (const std::string& name : *names) script += ">" + name + "\nはい。\n";
  }
  script += "*END\n";
  Script("_start", script);
  ASSERT_NO_FATAL_FAILURE(Build());

  std::vector<Ink> seen;
  std::vector<std::vector<uint32_t>> plateStarts;  // the plate's first glyph's width of columns
  uint32_t waitFrom = 0;
  Play([&](uint32_t presents) {
    if (seen.size() == fitting.size() + wide.size() || state::gGameMode == state::kModeStopped) return Close(presents);
    if (!AtPageWait() || !Ready(presents)) {
      waitFrom = 0;
      return;
    }
    if (waitFrom == 0) waitFrom = presents;
    if (presents < waitFrom + 3) return;
    seen.push_back(InkOnPlate(kPlateColour));
    std::vector<uint32_t> start;
    for (int y = kPlateTop; y < kPlateTop + kPlateHeight; ++y) {
      for (int x = kPlateLeft; x < kPlateLeft + kPitch; ++x) start.push_back(Pixel(x, y));
    }
    plateStarts.push_back(start);
    Click(presents, 320, 200);
    waitFrom = 0;
  });
  ASSERT_EQ(seen.size(), fitting.size() + wide.size());
  for (std::size_t i = 0; i < fitting.size(); ++i) {
    SCOPED_TRACE(fitting[i]);
    const Ink& ink = seen[i];
    ASSERT_TRUE(ink.Any());
    EXPECT_GT(ink.left, kPlateLeft) << "nothing cut at the left edge";
    EXPECT_NEAR(ink.CentreX2(), 2 * kPlateLeft + kPlateWidth - 1, 2);
    EXPECT_NEAR(ink.CentreY2(), 2 * kPlateTop + kPlateHeight - 1, 2);
  }
  // Both wide names start with the same glyph at the plate's left edge, drawn whole
  // there: their first glyph's columns are the same, however long the rest.
  for (std::size_t i = fitting.size(); i < seen.size(); ++i) {
    SCOPED_TRACE(wide[i - fitting.size()]);
    EXPECT_LE(seen[i].left, kPlateLeft + 2) << "starts at the plate's left edge";
  }
  EXPECT_TRUE(plateStarts[fitting.size()] == plateStarts[fitting.size() + 1]);
}

}  // namespace
}  // namespace koru::test
