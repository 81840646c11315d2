// Smaller statements of the writer's guide, each tried as the guide says on its
// first game, played through the program's own entry: where a text colour ends,
// narration after a speaker's page, a quick load that asks nothing, the size of
// the glyph file, the choice plates' own pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit_soft_image.h"
#include "presentation/message_layout.h"
#include "presentation/choices.h"
#include "presentation/message_cells.h"
#include "presentation/text_draw.h"
#include "screens/dialogs.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

using presentation::gCellColors;

// The colours of the page's characters (glyph and hiragana cells), in order, as 0xRRGGBB.
std::vector<uint32_t> GlyphColours() {
  std::vector<uint32_t> colours;
  for (int i = 0; i < presentation::gCellCount; ++i) {
    if (presentation::gCellKinds[static_cast<std::size_t>(i)] == presentation::kCellCommand) continue;
    colours.push_back(static_cast<uint32_t>(gCellColors[static_cast<std::size_t>(i)]) & 0xFFFFFFu);
  }
  return colours;
}

// A colour lasts to the end of its text line; the next line starts in the normal
// colour; inside a line "[C]" goes back to the default white, "[C FFF]" is a shade
// below it.
TEST_F(GuideExampleTest, AColourTagLastsToTheEndOfItsLine) {
  Script("_start",
         "*BG S000,0\n"
         "[C F00]赤い[C]灯[C FFF]火\\\n"
         "[C 0F0]緑\\\n"
         "白\n"
         "*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  std::vector<uint32_t> colours;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    colours = GlyphColours();
    Close(presents);
  });
  const uint32_t normal = static_cast<uint32_t>(state::gVarBankS[state::SysSlot::TextColours]) & 0xFFFFFFu;
  EXPECT_EQ(normal, 0xFFFFFFu) << "the first game's record leaves its colours at 0: white";
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xF00000u, 0xF00000u, 0xFFFFFFu, 0xF0F0F0u, 0x00F000u, normal}));
}

// The guide's narration example: the speaker names one page only.
TEST_F(GuideExampleTest, NarrationAfterASpeakersPageHasNoName) {
  const std::string lines = GuideSection(guide_, "### Lines");
  const std::string example = BlockAfter(lines, "Speakers and narration");
  ASSERT_NE(example.find('>'), std::string::npos) << example;
  Script("_start", "*BG S000,0\n" + example + "*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  std::vector<std::string> plates;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || !AtPageWait()) return;
    plates.push_back(presentation::gNamePlateState == presentation::kNamePlateHidden ? "" : presentation::gSpeakerPlateName);
    if (plates.size() == 2) {
      Close(presents);
      return;
    }
    Click(presents, 320, 200);
  });
  EXPECT_EQ(plates, (std::vector<std::string>{platform::Utf8ToSjis("澪").value(), ""}));
}

// S saves with its notice; L loads at once, asking nothing. The glyph file the first
// start made holds 9264 cells of 30 x 40 pixels at two bytes: 22 MB.
TEST_F(GuideExampleTest, AQuickLoadAsksNothingAndTheGlyphFileIsTwentyTwoMegabytes) {
  extraConfig_ = "quickSavePage = 2\n";
  Script("_start", "*TITLEMODE 0\n*BG S000,0\n一つ目。\n二つ目。\n*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  ASSERT_FALSE(std::filesystem::exists(root_ / "data" / "_FONTSET.KRU"));
  int step = 0, noticeKind = 0, askedOnLoad = 0;
  uint32_t loadAt = 0;
  Play([&](uint32_t presents) {
    if (step == 3) askedOnLoad = std::max(askedOnLoad, state::gConfirmKind);
    if (!Ready(presents)) return;
    if (step == 0 && AtPageWait()) {
      Key(presents, state::kKeyS);
      busyUntil_ = presents + 4;
      step = 1;
    } else if (step == 1 && state::gConfirmKind != 0) {
      noticeKind = state::gConfirmKind;
      step = 2;
    } else if (step == 2 && state::gConfirmKind == 0 && AtPageWait()) {
      Click(presents, 320, 200);
      busyUntil_ = presents + 10;
      step = 3;
    } else if (step == 3 && AtPageWait()) {
      if (loadAt == 0) {
        Key(presents, state::kKeyL);
        loadAt = presents;
        busyUntil_ = presents + 30;
        return;
      }
      // Back on the first page, loaded.
      EXPECT_NE(presentation::gPageLines.Count(), 0);
      if (presentation::gPageLines.Count() != 0) {
        EXPECT_EQ(presentation::gPageLines.At(0), platform::Utf8ToSjis("一つ目。").value());
      }
      step = 4;
      Close(presents);
    }
  });
  EXPECT_EQ(step, 4);
  EXPECT_EQ(noticeKind, screens::kConfirmNotice) << "the quick save's notice";
  EXPECT_EQ(askedOnLoad, 0) << "the quick load asked nothing";
  const std::filesystem::path glyphs = root_ / "data" / "_FONTSET.KRU";
  ASSERT_TRUE(std::filesystem::exists(glyphs));
  EXPECT_EQ(std::filesystem::file_size(glyphs), 128u + 9264u * 30u * 40u * 2u);
  EXPECT_EQ(std::filesystem::file_size(glyphs) / 1000000, 22u);
}

// The choice plates' text stands 34 pixels a full-width character apart (18 + 16),
// the window's 24 notwithstanding.
TEST_F(GuideExampleTest, TheChoicePlatesTextHasAPitchOfItsOwn) {
  Script("_start", "*BG S000,0\n*SELECT\n{\n<ロロ\n}\n*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  std::vector<int> starts;
  Play([&](uint32_t presents) {
    if (!Ready(presents) || state::gGameMode != state::kModeChoice) return;
    const int image = presentation::gChoiceItemImages[0][0];
    int w = 0, h = 0;
    ASSERT_EQ(platform::KitGetSoftImageSize(image, &w, &h), 0);
    const uint8_t* px = platform::KitGetSoftImagePixels(image);
    bool before = false;
    for (int x = 0; x < w; ++x) {
      bool ink = false;
      for (int y = 0; y < h && !ink; ++y) ink = px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] != 0;
      if (ink && !before) starts.push_back(x);
      before = ink;
    }
    Close(presents);
  });
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1] - starts[0], 34);
}

}  // namespace
}  // namespace koru::test
