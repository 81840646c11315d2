// The sample's effect objects, played through the program's own entry from their
// script: stars twinkling over the night sea (a MANPU behind Mio, a loop, two
// tables, clones and a turn), the "!" badge over her head from a tag in the text
// (turning about its vertical axis and showing its back), and a drop of sweat
// that holds the script until it has run down. Frames at fixed moments of effect
// time are compared with tests/data/effects/. The game is saved on the badge's
// page, played on past the sweat and loaded: both effects run again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/effects.h"
#include "screens/save_game.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using namespace presentation;

class EffectsScene : public SampleChapterTest {};

TEST_F(EffectsScene, SparklesTheBadgeAndTheSweatThroughASaveAndALoad) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP effects\n"));
  int pages = 0;  // page waits answered
  bool saved = false, loaded = false, held = false, restored = false;
  int heldFrames = 0;
  std::vector<std::string> captured;
  uint32_t busyUntil = 0;
  auto capture = [&](const std::string& name) {
    for (const std::string& done : captured) {
      if (done == name) return;
    }
    captured.push_back(name);
    ExpectBackBufferMatches("effects", name);
  };

  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              // Fixed moments of effect time: the sparkle's fifth pass, the badge an
              // eighth of a turn round and half a turn round (its back), the drop at
              // full strength while it holds the script.
              if (pages == 0 && gEffectRegR[1] == 48) capture("sparkle");
              if (pages == 1 && !loaded && gEffectRegRY[0] == 32) capture("badge_turning");
              if (pages == 1 && !loaded && gEffectRegRY[0] == 128) capture("badge_back");
              if (gEffectWaitMode == kEffectWaitDevote) {
                ++heldFrames;
                held = true;
                EXPECT_NE(state::gScriptWait, state::kWaitPageClick);  // nothing reads on meanwhile
                if (gEffectAlphas[0] == 255 && gEffectWaits[0] == 16) capture("sweat");
              }
              if (loaded && !restored && gEffectRegRY[0] == 96) {
                EXPECT_EQ(gEffectNames[0], "MARK");
                EXPECT_EQ(gEffectNames[1], "SPARKLE");
                EXPECT_EQ(gEffectSlotStates[0], kEffectRunning);
                EXPECT_EQ(gEffectSlotStates[1], kEffectRunning);
                capture("restored");
                restored = true;
              }
              if (presents < busyUntil || backend_->HasQueuedEvents()) return;
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              // Let each page's effects run a while before it is clicked away.
              if (pages == 0 && captured.size() < 1) return;
              if (pages == 1 && !loaded && captured.size() < 3) return;
              if (pages == 1 && loaded && !restored) return;
              if (pages == 1 && !saved) {
                state::gVarBankS[state::SysSlot::PlayState] = 1;  // a game in play, as a title would leave it
                ASSERT_EQ(screens::SaveGame(1), 0);
                saved = true;
              }
              if (pages == 2 && !loaded) {
                ASSERT_EQ(screens::LoadGame(1), 0);
                loaded = true;
                pages = 1;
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
  EXPECT_TRUE(held);
  EXPECT_TRUE(restored);
  // The drop: 1 + 8 + 16 + 8 ticks and its end, one frame each.
  EXPECT_GE(heldFrames, 30);
  EXPECT_EQ(pages, 3);
  EXPECT_EQ(captured, (std::vector<std::string>{"sparkle", "badge_turning", "badge_back", "sweat", "restored"}));
}

}  // namespace
}  // namespace koru::test
