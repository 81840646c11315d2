// A face that moves the text narrows the lines only while it shows: once it is
// removed, in the rewind backlog and after a load, a line holds as many characters
// as the window mode gave it. Played through the program's own entry on the
// guide's first game, whose record sets the characters per line by hand (23, one
// more than its text area's width over the pitch).
#include <gtest/gtest.h>

#include <algorithm>

#include "presentation/message_cells.h"
#include "screens/save_game.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

namespace G = state::WindowGeometry;

int CharsPerLine() { return state::gVarBankS[G::CharsPerLine]; }

// The lines the page's characters (glyph and hiragana cells) stand on, the first and the last.
std::pair<int, int> GlyphLines() {
  using namespace presentation;
  int first = 1 << 30, last = -1;
  for (int i = 0; i < gCellCount; ++i) {
    if (gCellKinds[static_cast<std::size_t>(i)] == kCellCommand) continue;
    first = std::min(first, gCellLines[static_cast<std::size_t>(i)]);
    last = std::max(last, gCellLines[static_cast<std::size_t>(i)]);
  }
  return {first, last};
}

TEST_F(GuideExampleTest, RemovingAFaceGivesTheLinesTheLengthTheWindowModeSet) {
  extraConfig_ = "faceShiftsText = 1\nfaceBaseX = 24\nfaceBaseY = -10\n";
  Script("_start",
         "*TITLEMODE 0\n"
         "*BG S000,0\n"
         "*FACE MIO_FACE,0\n"
         "こんばんは。\n"
         "*FACE\n"
         "あいうえおかきくけこさしすせそたちつてとなにぬ\n"
         "*END\n");
  Picture("MIO_FACE", 96, 96, 0xFFC08060u);
  ASSERT_NO_FATAL_FAILURE(Build());

  constexpr int kByHand = 23, kBesideTheFace = (552 - 96) / 24 - 1;
  int step = 0;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    const bool page = AtPageWait() && state::gSubScreen == state::kSubNone;
    const bool rewound = state::gSubScreen == state::kSubRewindBacklog;
    switch (step) {
      case 0:  // the face's page; then the rewind backlog, which lays pages out without it
        if (!page) return;
        EXPECT_EQ(CharsPerLine(), kBesideTheFace);
        Key(presents, state::kKeyUp);
        busyUntil_ = presents + 4;
        break;
      case 1:
        if (!rewound) return;
        EXPECT_EQ(CharsPerLine(), kByHand);
        Click(presents, 320, 200, platform::kMouseRight);
        break;
      case 2:  // back on the face's page, narrowed again
        if (!page) return;
        EXPECT_EQ(CharsPerLine(), kBesideTheFace);
        Click(presents, 320, 200);
        break;
      case 3:  // the face removed: 23 characters on one line
        if (!page) return;
        EXPECT_EQ(CharsPerLine(), kByHand);
        EXPECT_EQ(GlyphLines(), std::make_pair(1, 1));
        Key(presents, state::kKeyUp);
        busyUntil_ = presents + 4;
        break;
      case 4:
        if (!rewound) return;
        EXPECT_EQ(CharsPerLine(), kByHand);
        Click(presents, 320, 200, platform::kMouseRight);
        break;
      case 5:  // a save made now, and loaded
        if (!page) return;
        EXPECT_EQ(CharsPerLine(), kByHand);
        EXPECT_EQ(screens::SaveGame(1), 0);
        EXPECT_EQ(screens::LoadGame(1), 0);
        busyUntil_ = presents + 4;
        break;
      case 6:
        if (!page) return;
        EXPECT_EQ(CharsPerLine(), kByHand);
        EXPECT_EQ(GlyphLines(), std::make_pair(1, 1));
        Close(presents);
        break;
      default:
        return;
    }
    ++step;
  });
  EXPECT_EQ(step, 7);
}

}  // namespace
}  // namespace koru::test
