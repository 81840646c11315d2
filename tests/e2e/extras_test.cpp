// The story's collection of scenes, which follows the selection tree: a scene
// chosen from its menu plays and comes back to the menu, and "終わる" goes back to the
// title.
#include <gtest/gtest.h>

#include <string>

#include "presentation/choices.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class ExtrasMenu : public SampleChapterTest {
 protected:
  // The menu is up, its plates laid out, nothing moving.
  static bool MenuShown() {
    return state::gGameMode == state::kModeChoice && script::gSlotScriptName[0] == "EXTRAS" &&
           state::gBlockingEffect == state::kEffectNone && presentation::gChoiceItemCount > 0;
  }
  // Clicks the middle of plate `n` (from 0).
  void ClickPlate(uint32_t at, int n) {
    Click(at, (presentation::gAreaLeft[n] + presentation::gAreaRight[n]) / 2,
          (presentation::gAreaTop[n] + presentation::gAreaBottom[n]) / 2);
  }
};

TEST_F(ExtrasMenu, AChosenSceneComesBackToTheMenuAndTheLastItemGoesToTheTitle) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP extras\n"));
  enum { kFirstMenu, kSecondMenu, kInScene, kBackAtMenu, kSecondAgain, kThirdMenu, kEnding } stage = kFirstMenu;
  uint32_t wait = 0;
  bool sceneRan = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              if (presents < wait || backend_->HasQueuedEvents()) return;
              switch (stage) {
                case kFirstMenu:
                  if (!MenuShown()) return;
                  EXPECT_EQ(presentation::gChoiceItemCount, 5);
                  ExpectBackBufferMatches("extras", "first_menu");
                  ClickPlate(presents, 4);  // to the other scenes
                  wait = presents + 2;
                  stage = kSecondMenu;
                  return;
                case kInScene:
                  if (script::gSlotScriptName[0] == "EFFECTS") sceneRan = true;
                  if (sceneRan && MenuShown()) {
                    stage = kBackAtMenu;
                    return;
                  }
                  if (state::gScriptWait == state::kWaitPageClick || state::gScriptWait == state::kWaitClick) {
                    Key(presents, state::kKeyEnter);
                    wait = presents + 2;
                  }
                  return;
                case kSecondMenu:
                  if (!MenuShown() || sceneRan) return;
                  ExpectBackBufferMatches("extras", "second_menu");
                  ClickPlate(presents, 0);  // the sparkling sea
                  stage = kInScene;
                  return;
                case kBackAtMenu:  // the scene ended: the menu begins again
                  ClickPlate(presents, 4);
                  wait = presents + 2;
                  stage = kSecondAgain;
                  return;
                case kSecondAgain:
                  if (!MenuShown()) return;
                  ClickPlate(presents, 4);  // to the last scenes
                  wait = presents + 2;
                  stage = kThirdMenu;
                  return;
                case kThirdMenu:
                  if (!MenuShown() || presentation::gChoiceItemCount != 3) return;
                  ClickPlate(presents, 2);  // the end
                  stage = kEnding;
                  return;
                case kEnding:
                  if (state::gScriptWait == state::kWaitPageClick) Key(presents, state::kKeyEnter);
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(stage, kEnding);
  EXPECT_TRUE(sceneRan);
  EXPECT_TRUE(titleReached_);
  // The title forgets the collection: a scene it starts comes back to it.
  EXPECT_EQ(state::TestGlobalFlag(950), 0);
}

}  // namespace
}  // namespace koru::test
