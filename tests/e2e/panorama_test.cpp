// The cliff walk of the sample game, played headless through the program's own
// entry: the tall cliff scrolls from the beach up to the lighthouse (key frames
// half-way and at its end), the surf loops as the background animation, the W
// key widens the game to the fake 1920 x 1080 desktop (a key frame with the side
// bars; a choice taken by a click mapped through the origin) and W brings the
// window back.
#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/bg_animation.h"
#include "presentation/choices.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class Panorama : public SampleChapterTest {};

TEST_F(Panorama, TheCliffScrollsTheSurfLoopsAndTheDesktopWindowComesAndGoes) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP panorama\n"));
  // The pointer rests in the middle, away from the top bar that a full-screen
  // mode opens under a pointer at the top.
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  int scrollPresents = 0;
  int32_t lastFrameCounter = -1;
  int samePass = 0;
  bool middle = false, end = false, surf = false, desktop = false, back = false, looped = false;
  int32_t lastAnimFrame = 0;
  int page = 0;
  bool chose = false;
  int maxMode = 0;

  EXPECT_EQ(Run([&](uint32_t presents) {
              // The scroll presents its own frames inside one pass of the frame loop.
              samePass = state::gFrameCounter == lastFrameCounter ? samePass + 1 : 0;
              lastFrameCounter = state::gFrameCounter;
              if (samePass > 0) scrollPresents = std::max(scrollPresents, samePass);
              if (samePass == 60 && !middle) {
                middle = true;
                SCOPED_TRACE("scroll_middle");
                ExpectBackBufferMatches("panorama", "scroll_middle");
              }
              maxMode = std::max(maxMode, state::gScreenMode);
              const int32_t animState = state::gVarBankS[state::SysSlot::BgState];
              if (animState == 5 && presentation::gBgAnim.frame < lastAnimFrame) looped = true;
              lastAnimFrame = presentation::gBgAnim.frame;
              if (backend_->HasQueuedEvents()) return;
              if (AtTitle() && page >= 2) return Close(presents);
              if (state::gGameMode == state::kModeChoice && state::gBlockingEffect == state::kEffectNone && !chose) {
                // The surf runs under the choice: one round of it, a key frame,
                // then the wide window and its key frame with the bars.
                if (!looped || presentation::gBgAnim.frame != 3) return;
                if (!surf) {
                  surf = true;
                  SCOPED_TRACE("surf");
                  ExpectBackBufferMatches("panorama", "surf");
                  return Key(presents, state::kKeyW);
                }
                if (state::gScreenMode != 2) return;
                desktop = true;
                {
                  SCOPED_TRACE("desktop_window");
                  ExpectBackBufferMatches("panorama", "desktop_window");
                }
                // The second plate, clicked in the widened back buffer beside the bar.
                chose = true;
                const int x = state::gDrawOriginX + (presentation::gAreaLeft[1] + presentation::gAreaRight[1]) / 2;
                const int y = state::gDrawOriginY + (presentation::gAreaTop[1] + presentation::gAreaBottom[1]) / 2;
                return Click(presents, x, y);
              }
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0 ||
                  state::gBlockingEffect != state::kEffectNone) {
                return;
              }
              if (page == 0) {  // the end of the scroll, under its text
                end = true;
                {
                  SCOPED_TRACE("scroll_end");
                  ExpectBackBufferMatches("panorama", "scroll_end");
                }
                ++page;
                return Key(presents, state::kKeyEnter);
              }
              if (page == 1 && chose) {  // after the choice: back to the window
                if (state::gScreenMode == 2) return Key(presents, state::kKeyW);
                back = true;
                {
                  SCOPED_TRACE("window_again");
                  ExpectBackBufferMatches("panorama", "window_again");
                }
                ++page;
                return Key(presents, state::kKeyEnter);
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  // 640 x 1440 on 640 x 480 at 8 pixels a frame: 120 presents of the scroll,
  // and the pass's own present after them.
  EXPECT_EQ(scrollPresents, 120);
  EXPECT_TRUE(middle && end && surf && desktop && back);
  EXPECT_TRUE(looped);
  EXPECT_EQ(maxMode, 2);
  EXPECT_TRUE(chose);
  EXPECT_TRUE(titleReached_);
  EXPECT_EQ(sceneV_[30], 2);  // the plate under the click, through the origin
  EXPECT_EQ(state::gScreenMode, 0);
}

}  // namespace
}  // namespace koru::test
