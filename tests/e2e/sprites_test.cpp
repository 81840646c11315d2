// The sample's harbour scene with the characters, played through the program's own entry
// from its script: Mio sliding in (in the coat her picture variant picks), Rin as a
// compound whose eyes and mouth change, Mio's face beside the text, a gull flying in and
// out as an object, a shake, Rin sliding out, the dusk overlay and a lantern in a free
// slot, zoomed. Frames in the middle of the animations and on the pages are compared with
// tests/data/sprites/. The game is saved on the page with the face and the gull, played
// on to the lantern and loaded: the frame is the one of the moment of saving.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/kit_window.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "screens/save_game.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

class SpritesScene : public SampleChapterTest {};

TEST_F(SpritesScene, CharactersObjectsAndTheFaceThroughASaveAndALoad) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sprites\n"));
  int pages = 0;           // page waits answered
  bool saved = false, loaded = false, compared = false;
  std::vector<uint32_t> savedFrame;
  std::vector<std::string> captured;
  uint32_t busyUntil = 0;
  auto capture = [&](const std::string& name) {
    for (const std::string& done : captured) {
      if (done == name) return;
    }
    captured.push_back(name);
    ExpectBackBufferMatches("sprites", name);
  };

  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              // Mid-animation frames: the tenth of Mio's twenty frames sliding in, the
              // fifteenth of the gull's thirty, the tenth of Rin's sliding out.
              if (gVarBankS[SysSlot::CharAlpha] == 127 * 256 && pages == 0) capture("mio_in_frame10");
              if (presentation::ObjectField(0, 3) == 127 && pages == 2) capture("gull_in_frame15");
              if (gVarBankS[SysSlot::CharAlpha + 1] == 140 * 256 && pages == 4) {
                EXPECT_EQ(presentation::gMergedSpriteOwner, 2);  // the compound moves as one picture
                capture("rin_out_frame10");
              }
              if (presents < busyUntil || backend_->HasQueuedEvents()) return;
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              if (state::gBlockingEffect != state::kEffectNone || presentation::gTransition.type != 0) return;
              if (pages == 0) capture("mio_alone");
              if (pages == 2 && !saved) {
                capture("face_and_gull");
                gVarBankS[SysSlot::PlayState] = 1;  // a game in play, as a title would leave it
                ASSERT_EQ(screens::SaveGame(1), 0);
                savedFrame = FrameWithoutIcon();
                saved = true;
              } else if (pages == 2 && loaded && !compared) {
                EXPECT_TRUE(FrameWithoutIcon() == savedFrame) << "the loaded frame differs from the saved one";
                compared = true;
              }
              if (pages == 5 && !loaded) {
                capture("lantern_at_dusk");
                ASSERT_EQ(screens::LoadGame(1), 0);
                loaded = true;
                pages = 2;
                return;
              }
              Key(presents, state::kKeyEnter);
              busyUntil = presents + 3;
              ++pages;
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_TRUE(titleReached_) << "the scene ends at the title";
  EXPECT_TRUE(saved);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(compared);
  EXPECT_EQ(pages, 6);
  EXPECT_EQ(captured, (std::vector<std::string>{"mio_in_frame10", "mio_alone", "gull_in_frame15", "face_and_gull",
                                                "rin_out_frame10", "lantern_at_dusk"}));
}

}  // namespace
}  // namespace koru::test
