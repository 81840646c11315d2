// The name entry in the guide's first game (a 400-pixel panel, 24-pixel glyphs),
// played through the program's own entry: the field opens holding the current name,
// which Enter keeps; the typed name is drawn at the size of the prompt's glyphs, or
// smaller where the longest name the entry takes would run under the OK button.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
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
// The panel centred on the 640 x 480 screen, 400 wide; the field 80 from its left,
// at three quarters of its height less 20; the 80 x 32 OK button at three quarters
// of its width, 16 above its bottom edge less its height.
constexpr int kPanelW = 400, kPanelX = 120;
constexpr int kFieldX = kPanelX + 80;

class NameEntryScene : public GuideExampleTest {
 protected:
  // The game's panel, `height` pixels high, and its buttons, `buttonWidth` wide.
  void Panel(int height, int buttonWidth = 80) {
    panelH_ = height;
    Picture("SYS_PANEL", kPanelW, height, kPanel);
    for (const char* button : {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"}) {
      Picture(button, buttonWidth, 32, 0xFFA0A0A0u);
    }
  }
  int PanelY() const { return (480 - panelH_) / 2; }
  int FieldY() const { return PanelY() + panelH_ * 3 / 4 - 20; }

  // Rows and columns of the field's white text (the cursor bar left out), on the frame
  // just presented: {left, top, right, bottom}, inclusive; right < left when none.
  std::vector<int> FieldText() const {
    std::vector<int> box = {kPanelX + kPanelW, PanelY() + panelH_, -1, -1};
    for (int y = FieldY() - 8; y < PanelY() + panelH_ - 40; ++y) {
      for (int x = kFieldX + 2; x < kPanelX + kPanelW; ++x) {
        if (Pixel(x, y) != 0xFFFFFFFFu) continue;
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
      }
    }
    return box;
  }

  int panelH_ = 160;
};

TEST_F(NameEntryScene, TheFieldHoldsTheCurrentNameAtThePromptsSize) {
  Script("_start", "*BG S000,0\n*SETNAME あなたの名前は？,0\n*SETNAME このままでいい？,0\n>$0\nよろしく。\n*END\n");
  // Tall enough that twelve characters nearly the prompt's size pass above the button.
  Panel(200);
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
  // A full-width glyph nearly as large as the prompt's: most of the character pitch, high and wide.
  const int pitch = state::gConfig.charPitch;
  EXPECT_GE(typed[3] - typed[1] + 1, pitch * 3 / 4);
  EXPECT_GE(typed[2] - typed[0] + 1, pitch * 3 / 4);
  EXPECT_LE(typed[3] - typed[1] + 1, pitch);
}

// The longest name the entry takes, twelve full-width characters, stands whole in the
// field and clear of the OK button: nothing of the name or its cursor is drawn over
// the button or within a gap round it, none of its white past the panel's right
// edge. In the guide's panel the button stands across the field's line, at its
// right; in a taller one with a wider button (the sample's) it stands below the line,
// under the name's last characters and the cursor after them.
struct LongestNameCase {
  const char* name;
  int panelHeight;
  int buttonWidth;
};
void PrintTo(const LongestNameCase& c, std::ostream* os) { *os << c.name; }

class LongestName : public NameEntryScene, public ::testing::WithParamInterface<LongestNameCase> {};

// Rows and columns round the OK button that the name leaves dark.
constexpr int kButtonGap = 2;

TEST_P(LongestName, StaysClearOfTheOkButton) {
  Script("_start", "*BG S000,0\n*SETNAME あなたの名前は？,0\n>$0\nよろしく。\n*END\n");
  Panel(GetParam().panelHeight, GetParam().buttonWidth);
  ASSERT_NO_FATAL_FAILURE(Build());

  const std::string longest = "あいうえおかきくけこさし";
  int step = 0;
  int nearButton = -1, outside = -1;
  std::vector<int> text;
  std::vector<int> button;
  Play([&](uint32_t presents) {
    if (!Ready(presents)) return;
    const bool up = state::gConfirmKind == screens::kConfirmNameEntry && screens::gConfirmPanel.animation == screens::kPanelIdle;
    if (step == 0 && up) {
      // The field opens on the current name: emptied, then the longest name typed.
      for (int i = 0; i < 6; ++i) Key(presents + 2 * i, state::kKeyBackspace);
      backend_->Queue({presents + 12, Kind::Text, 0, 0, longest});
      busyUntil_ = presents + 16;
      step = 1;
    } else if (step == 1) {
      const screens::ConfirmPanelState& p = screens::gConfirmPanel;
      button = {p.x2 - kButtonGap, p.y2 - kButtonGap, p.x2 + p.buttonWidth + kButtonGap,
                p.y2 + p.buttonHeight + kButtonGap};
      nearButton = outside = 0;
      for (int y = PanelY(); y < PanelY() + panelH_; ++y) {
        for (int x = kFieldX; x < 640; ++x) {
          const uint32_t pixel = Pixel(x, y);
          outside += pixel == 0xFFFFFFFFu && x >= kPanelX + kPanelW;
          // Nothing but the panel in the gap round the button, none of the name's white on it.
          const bool inGap = x >= button[0] && x < button[2] && y >= button[1] && y < button[3];
          const bool onButton = x >= p.x2 && x < p.x2 + p.buttonWidth && y >= p.y2 && y < p.y2 + p.buttonHeight;
          nearButton += onButton ? pixel == 0xFFFFFFFFu : inGap && pixel != kPanel;
        }
      }
      text = FieldText();
      Key(presents, state::kKeyEnter);
      busyUntil_ = presents + 6;
      step = 2;
    } else if (step == 2 && AtPageWait()) {
      step = 3;
      Close(presents);
    }
  });
  ASSERT_EQ(step, 3);
  EXPECT_EQ(platform::SjisToUtf8(state::gNameSlots[0]).value_or("?"), longest) << "the whole name was taken";
  EXPECT_EQ(nearButton, 0) << "the name's pixels on the OK button or against it";
  EXPECT_EQ(outside, 0) << "the name's pixels past the panel";
  // All twelve characters drawn: the field's ink reaches past eleven of them at the
  // smallest legible size, 12 pixels.
  ASSERT_EQ(text.size(), 4u);
  EXPECT_GT(text[2] - kFieldX, 11 * 12);
}

INSTANTIATE_TEST_SUITE_P(Panels, LongestName,
                         ::testing::Values(LongestNameCase{"ButtonBesideTheLine", 160, 80},
                                           LongestNameCase{"ButtonBelowTheLine", 200, 96}),
                         [](const ::testing::TestParamInfo<LongestNameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
