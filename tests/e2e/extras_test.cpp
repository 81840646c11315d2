// The story's collection of scenes, which follows the selection tree: a scene
// chosen from its menu plays and comes back to the menu, and "終わる" goes back to the
// title.
#include <gtest/gtest.h>

#include <string>

#include "presentation/choices.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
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

// A scene of the collection, opened from the title, plays in a game of its own: its list
// makes an automatic save under the scene's own title.
struct SavingScene {
  const char* name;
  int item;  // on the collection's first list
  const char* script;
  const char* title;
};

void PrintTo(const SavingScene& c, std::ostream* os) { *os << c.name; }

class CollectionScene : public ExtrasMenu, public ::testing::WithParamInterface<SavingScene> {};

TEST_P(CollectionScene, SavesUnderItsOwnTitle) {
  const SavingScene& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  enum { kTitle, kMenu, kScene, kDone } stage = kTitle;
  std::string saved;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kTitle:
                  if (AtTitle() && Chose(presents, 4)) stage = kMenu;  // the collection
                  return;
                case kMenu:
                  if (MenuShown() && Chose(presents, c.item)) stage = kScene;
                  return;
                case kScene:
                  if (script::gSlotScriptName[0] == c.script && state::gGameMode == state::kModeChoice &&
                      Ready(presents)) {
                    EXPECT_EQ(state::gVarBankS[state::SysSlot::PlayState], 1);
                    EXPECT_EQ(state::gVarBankS[state::SysSlot::MenuLock], 0);
                    saved = SavedTitle("save/save81.sav");
                    stage = kDone;
                    return Close(presents);
                  }
                  AnswerPageWaits(presents);
                  return;
                case kDone:
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  EXPECT_EQ(saved, c.title);
}

INSTANTIATE_TEST_SUITE_P(Sample, CollectionScene,
                         ::testing::Values(SavingScene{"Crossroads", 1, "CHOICES", "分かれ道と岬の地図"},
                                           SavingScene{"Cliff", 3, "PANORAMA", "崖の道"}),
                         [](const ::testing::TestParamInfo<SavingScene>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
