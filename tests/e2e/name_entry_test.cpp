// The name entry in the guide's first game (its 400 x 160 panel, 24-pixel glyphs),
// played through the program's own entry: the field opens holding the current name,
// which Enter keeps, and the typed name is drawn at the size of the prompt's glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "screens/dialogs.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

constexpr uint32_t kPanel = 0xFF305030u;
// The panel centred on the 640 x 480 screen; the field 80 from its left, at three
// quarters of its height less 20.
constexpr int kPanelX = 120, kPanelY = 160, kPanelW = 400, kPanelH = 160;
constexpr int kFieldX = kPanelX + 80, kFieldY = kPanelY + kPanelH * 3 / 4 - 20;

// Rows and columns of the field's white text (the cursor bar left out), on the frame
// just presented: {left, top, right, bottom}, inclusive; right < left when none.
std::vector<int> FieldText() {
  std::vector<int> box = {kPanelX + kPanelW, kPanelY + kPanelH, -1, -1};
  for (int y = kFieldY - 8; y < kPanelY + kPanelH - 40; ++y) {
    for (int x = kFieldX + 2; x < kPanelX + kPanelW; ++x) {
      if (Pixel(x, y) != 0xFFFFFFFFu) continue;
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

class NameEntryScene : public GuideExampleTest {};

TEST_F(NameEntryScene, TheFieldHoldsTheCurrentNameAtThePromptsSize) {
  Script("_start", "*BG S000,0\n*SETNAME あなたの名前は？,0\n*SETNAME このままでいい？,0\n>$0\nよろしく。\n*END\n");
  Picture("SYS_PANEL", kPanelW, kPanelH, kPanel);
  for (const char* button : {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"}) {
    Picture(button, 80, 32, 0xFFA0A0A0u);
  }
  ASSERT_NO_FATAL_FAILURE(Build());

  int step = 0;
  std::vector<int> typed, shownAgain;
  std::string kept;
  auto panelUp = [] {
    return state::gConfirmKind == screens::kConfirmNameEntry && screens::gConfirmPanel.animation == screens::kPanelIdle;
  };
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    if (step == 0 && panelUp()) {
      backend_->Queue({presents, Kind::Text, 0, 0, "灯"});
      busyUntil_ = presents + 3;
      step = 1;
    } else if (step == 1) {
      typed = FieldText();
      Key(presents, state::kKeyEnter);
      busyUntil_ = presents + 6;
      step = 2;
    } else if (step == 2 && panelUp()) {
      // The second entry opens on the name just given; Enter keeps it.
      shownAgain = FieldText();
      Key(presents, state::kKeyEnter);
      busyUntil_ = presents + 6;
      step = 3;
    } else if (step == 3 && AtPageWait()) {
      kept = platform::SjisToUtf8(state::gNameSlots[0]).value_or("?");
      step = 4;
      Close(presents);
    }
  });
  ASSERT_EQ(step, 4);
  EXPECT_EQ(kept, "灯");
  ASSERT_EQ(typed.size(), 4u);
  ASSERT_GE(typed[2], typed[0]) << "the typed name is drawn";
  EXPECT_EQ(shownAgain, typed) << "the field shows the current name as it was typed";
  // A full-width glyph as large as the prompt's: most of the character pitch, high and wide.
  const int pitch = state::gConfig.charPitch;
  EXPECT_GE(typed[3] - typed[1] + 1, pitch * 3 / 4);
  EXPECT_GE(typed[2] - typed[0] + 1, pitch * 3 / 4);
  EXPECT_LE(typed[3] - typed[1] + 1, pitch);
}

}  // namespace
}  // namespace koru::test
