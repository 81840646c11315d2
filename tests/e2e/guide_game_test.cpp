// The first game of the writer's guide (docs/writing-a-game.md), taken from the
// guide itself: its record description and its first script are built with the
// tools as the guide says and played through the program's own entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit_window.h"
#include "state/game_state.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

class GuideGameTest : public GuideExampleTest {};

TEST_F(GuideGameTest, TheGuidesFirstGameBuildsAndPlays) {
  const std::string script = BlockAfter(guide_, "`scripts/_start.S`:");
  ASSERT_NE(script.find("*BG HARBOUR"), std::string::npos) << script;

  // The pictures the guide names, in the sizes it gives (the window's come with the
  // record), and the guide's build commands, each of which must succeed.
  Picture("HARBOUR", 640, 480, 0xFF102040u);
  Script("_start", script);
  ASSERT_NO_FATAL_FAILURE(Build());

  // Played: the first page in the window, a click, the speaker's page with its
  // plate, a click, and the game has run to its END.
  std::vector<uint32_t> firstPage, secondPage;
  int step = 0;
  uint32_t waitFrom = 0;
  EXPECT_EQ(Play([&](uint32_t presents) {
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) {
                if (step == 2 && state::gGameMode == state::kModeStopped) {
                  Close(presents);
                  step = 3;
                }
                return;
              }
              if (waitFrom == 0) waitFrom = presents;
              if (presents < waitFrom + 5 || step >= 2) return;
              (step == 0 ? firstPage : secondPage) = platform::BackBuffer().pixels;
              Click(presents, 320, 200);
              ++step;
              waitFrom = 0;
            }),
            0);
  EXPECT_EQ(step, 3);
  ASSERT_EQ(firstPage.size(), 640u * 480u);
  ASSERT_EQ(secondPage.size(), 640u * 480u);
  auto at = [](const std::vector<uint32_t>& frame, int x, int y) { return frame[static_cast<std::size_t>(y) * 640 + x] | 0xFF000000u; };
  // The harbour behind the window, on both pages.
  EXPECT_EQ(at(firstPage, 320, 100), 0xFF102040u);
  EXPECT_EQ(at(secondPage, 320, 100), 0xFF102040u);
  // The window under its text (windowX 20, windowY 330), empty of text at its right end.
  EXPECT_EQ(at(firstPage, 600, 440), kWindowColour);
  EXPECT_EQ(at(secondPage, 600, 440), kWindowColour);
  // The plate (namePlateX 16, namePlateY -34 from the window) shows with the speaker only.
  EXPECT_NE(at(firstPage, 20 + 16 + 110, 330 - 34 + 20), kPlateColour);
  EXPECT_EQ(at(secondPage, 20 + 16 + 110, 330 - 34 + 20), kPlateColour);
  // Text was drawn in the window: some pixel of the first line is neither window nor border.
  int ink = 0;
  for (int x = 44; x < 400; ++x) ink += at(firstPage, x, 330 + 20 + 12 + 10) != kWindowColour;
  EXPECT_GT(ink, 20);
}

}  // namespace
}  // namespace koru::test
