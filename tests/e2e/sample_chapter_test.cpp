// A part of the sample game played from its own script: the lighthouse scene,
// entered directly, plays its voice line and runs on to the story's ending; and
// a line of the sample's text, each character clear of the one before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kit_sound.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class SampleChapter : public SampleChapterTest {};

TEST_F(SampleChapter, StartsAtTheChosenScriptAndKeepsTheStorysLabels) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP lighthouse\n"));
  int pages = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (state::gGameMode == state::kModeStopped || script::gSlotScriptName[0] == "ENDING") return Close(presents);
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              if (backend_->HasQueuedEvents()) return;
              Key(presents, state::kKeyEnter);
              ++pages;
            }),
            0);
  EXPECT_FALSE(stuck_);
  // The lighthouse ran (V3) and jumped back into "story" for its ending;
  // the letter was never read there.
  EXPECT_EQ(state::gVarBankV[3], 1);
  EXPECT_EQ(state::gVarBankV[1], 0);
  std::vector<std::string> started;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind == platform::SoundEvent::Kind::Play) started.push_back(e.path);
  }
  EXPECT_EQ(started, std::vector<std::string>{"kr_cv\\GRANDPA01.ogg"});
  EXPECT_GE(pages, 5);

}

// The sample's glyphs fit its character pitch: a comma after a name is drawn
// beside the name, not under its last strokes, on the page as in the game.
TEST_F(SampleChapter, ACommaAfterANameIsDrawnBesideIt) {
  ASSERT_NO_FATAL_FAILURE(StartWith("!S1=1\n*BG HARBOUR,0\n凛、いち。\n*END\n"));
  // The columns of the glyph's ink (its intensity plane) inside its cell.
  const auto inkColumns = [](int code) {
    const uint8_t* plane = presentation::GlyphCellPlanes(presentation::GlyphNumber(code));
    int first = presentation::gGlyphCellWidth, last = -1;
    for (int y = 0; plane != nullptr && y < presentation::gGlyphCellHeight; ++y) {
      for (int x = 0; x < presentation::gGlyphCellWidth; ++x) {
        if (plane[y * presentation::gGlyphCellWidth + x] == 0) continue;
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    return std::pair{first, last};
  };
  bool shown = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (presentation::gCellCount < 2 || state::gScriptWait != state::kWaitPageClick ||
                  state::gTextState != 0) {
                return;
              }
              const auto [nameFirst, nameLast] = inkColumns(0x997A);  // 凛
              const auto [commaFirst, commaLast] = inkColumns(0x8141);  // 、
              ASSERT_GE(nameLast, 0);
              ASSERT_GE(commaLast, 0);
              EXPECT_LT(presentation::gCellX[0] + nameLast, presentation::gCellX[1] + commaFirst);
              shown = true;
              Close(presents);
            }),
            0);
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace koru::test
