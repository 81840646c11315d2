// An inline character tag reached by the text, in the guide's first game played
// through the program's own entry: with nobody standing, [SPR NAME,0,0] stands the
// character as *SPR would, and it stays for the next page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit_window.h"
#include "presentation/sprites.h"
#include "state/game_state.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

constexpr uint32_t kGull = 0xFF30C060u;

// Pixels of the gull's colour on the frame just presented, above the message window.
int GullPixels() {
  int n = 0;
  for (int y = 0; y < 330; ++y) {
    for (int x = 0; x < 640; ++x) n += Pixel(x, y) == kGull;
  }
  return n;
}

class InlineSpriteTest : public GuideExampleTest {};

TEST_F(InlineSpriteTest, ATagWithNobodyStandingStandsItsCharacter) {
  Picture("GULL", 80, 300, kGull);  // standing on the screen's bottom edge
  Script("_start", "*BG S000,0\nほら[SPR GULL,0,0]、かもめ。\nまだいる。\n*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  std::vector<int> gullOnPage;
  std::vector<int> standing;
  uint32_t waitFrom = 0;
  Play([&](uint32_t presents) {
    if (gullOnPage.size() == 2 || state::gGameMode == state::kModeStopped) return Close(presents);
    if (!AtPageWait() || !Ready(presents)) {
      waitFrom = 0;
      return;
    }
    if (waitFrom == 0) waitFrom = presents;
    if (presents < waitFrom + 3) return;
    gullOnPage.push_back(GullPixels());
    standing.push_back(presentation::gSpriteCount);
    Click(presents, 320, 200);
    waitFrom = 0;
  });
  ASSERT_EQ(gullOnPage.size(), 2u);
  // Its feet on the screen's bottom edge, its top at 180: the rows from 181 (the
  // first is its border) to the window's top at 330.
  EXPECT_EQ(gullOnPage[0], 80 * 149);
  EXPECT_EQ(gullOnPage[1], 80 * 149) << "the character stays for the next page";
  EXPECT_EQ(standing, (std::vector<int>{1, 1}));
  EXPECT_EQ(presentation::gSpriteNames[0], "GULL");
}

}  // namespace
}  // namespace koru::test
