// The sample's choices scene played through the program's own entry: the
// choice list hovered, cancelled and answered with a blink, a quick save at
// the page after it, the cape map hovered and taken and left behind as the
// background, then the quick load back to the moment of saving, whose frame
// must come back pixel for pixel; the automatic saves of every choice and map
// and the rotation of their files, and one that fails as a list opens. Key
// frames are compared with the pictures in tests/data/choices/.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "presentation/choices.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

class ChoicesScene : public SampleChapterTest {
 protected:
  // The page shown whole, waiting for a click.
  static bool PageWaits() { return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0; }
  // A list or map open, with no transition running over it.
  static bool Settled(state::GameMode mode) {
    return state::gGameMode == mode && state::gBlockingEffect == state::kEffectNone && presentation::gTransition.type == 0;
  }
  bool SaveExists(int slot) const {
    char name[32];
    std::snprintf(name, sizeof name, "save%02d.sav", slot);
    return fs::exists(root_ / "data" / "save" / name);
  }
};

// Plates 120-519 wide: 75-114, 135-174, 195-234 (centred halfway to the window at 330).
constexpr int kPlateX = 300;
constexpr int kPlateY[3] = {95, 155, 215};
// The map's lighthouse and pier areas.
constexpr int kLighthouseX = 140, kLighthouseY = 150;
constexpr int kPierX = 370, kPierY = 345;

TEST_F(ChoicesScene, ChooseCancelQuickSaveMapAndQuickLoad) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP choices\n"));
  enum Stage {
    kFirstList, kHovered, kCancelled, kSecondList, kBlinking, kSavePage, kSaved, kMapPage, kMapHovered, kMapTaken,
    kQuickLoaded, kPlayOn, kToTheEnd
  };
  Stage stage = kFirstList;
  uint32_t wait = 0;  // the present from which the stage may act
  int lists = 0;
  std::vector<uint32_t> savedFrame;
  int32_t savedIconFrame = -1;
  bool blinkSeen = false, loadMatched = false;
  int afterLoadPages = 0;

  EXPECT_EQ(Run([&](uint32_t presents) {
              // Played on its own, the scene ends at the title.
              if (AtTitle()) return Close(presents);
              if (presents < wait || backend_->HasQueuedEvents()) return;
              switch (stage) {
                case kFirstList:
                  if (!Settled(state::kModeChoice)) return;
                  ++lists;
                  EXPECT_TRUE(SaveExists(81));
                  Move(presents, kPlateX, kPlateY[1]);
                  wait = presents + 3;
                  stage = kHovered;
                  return;
                case kHovered:
                  EXPECT_EQ(presentation::gChoiceHover, 2);
                  ExpectBackBufferMatches("choices", "plates_second_hovered");
                  Click(presents, 20, 20, platform::kMouseRight);  // the cancel item
                  stage = kCancelled;
                  return;
                case kCancelled:
                  if (PageWaits()) {
                    Key(presents, state::kKeyEnter);  // back to the question
                  } else if (Settled(state::kModeChoice)) {
                    ++lists;
                    stage = kSecondList;
                  }
                  return;
                case kSecondList:
                  // A second automatic save: the first has moved up a slot.
                  EXPECT_TRUE(SaveExists(81));
                  EXPECT_TRUE(SaveExists(82));
                  Click(presents, kPlateX, kPlateY[0]);
                  stage = kBlinking;
                  return;
                case kBlinking:
                  // Five frames into the blink every text is out and only the plates show.
                  if (state::gGameMode == state::kModeChoice && presentation::gChoiceBlinkFrames == 5) {
                    ExpectBackBufferMatches("choices", "plates_blinking");
                    blinkSeen = true;
                  }
                  if (state::gGameMode == state::kModeScene) stage = kSavePage;
                  return;
                case kSavePage:
                  if (!PageWaits()) return;
                  savedFrame = platform::BackBuffer().pixels;
                  savedIconFrame = core::gClickWaitFrame;
                  Key(presents, state::kKeyS);
                  stage = kSaved;
                  return;
                case kSaved:
                  if (state::gConfirmKind != 0) return Key(presents, state::kKeyEnter);  // the notice, when shown
                  EXPECT_TRUE(SaveExists(91));
                  Key(presents, state::kKeyEnter);
                  stage = kMapPage;
                  return;
                case kMapPage:
                  if (PageWaits()) {
                    Key(presents, state::kKeyEnter);
                  } else if (Settled(state::kModeClickMap)) {
                    EXPECT_TRUE(SaveExists(83));
                    Move(presents, kLighthouseX, kLighthouseY);
                    wait = presents + 3;
                    stage = kMapHovered;
                  }
                  return;
                case kMapHovered:
                  EXPECT_EQ(presentation::gChoiceHover, 1);
                  ExpectBackBufferMatches("choices", "map_lighthouse_hovered");
                  Click(presents, kLighthouseX, kLighthouseY);
                  stage = kMapTaken;
                  return;
                case kMapTaken:
                  // The click-wait icon at its first cell, whatever the frames before took.
                  if (!PageWaits() || core::gClickWaitFrame != 0) return;
                  // The map stays as the background with the lighthouse in its highlighted look.
                  ExpectBackBufferMatches("choices", "map_left_as_background");
                  EXPECT_EQ(state::gVarBankV[21], 1);
                  Key(presents, state::kKeyL);
                  stage = kQuickLoaded;
                  return;
                case kQuickLoaded:
                  // Back at the page of the quick save, its frame as it was.
                  if (!PageWaits() || state::gBlockingEffect != state::kEffectNone || presentation::gTransition.type != 0) return;
                  if (core::gClickWaitFrame != savedIconFrame) return;
                  EXPECT_EQ(state::gVarBankV[20], 1);
                  EXPECT_EQ(state::gVarBankV[21], 0);
                  loadMatched = platform::BackBuffer().pixels == savedFrame;
                  stage = kPlayOn;
                  return;
                case kPlayOn:
                  if (PageWaits()) {
                    Key(presents, state::kKeyEnter);
                    ++afterLoadPages;
                  } else if (Settled(state::kModeClickMap)) {
                    Click(presents, kPierX, kPierY);
                    stage = kToTheEnd;
                  }
                  return;
                default:
                  if (PageWaits()) Key(presents, state::kKeyEnter);
                  return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(stage, kToTheEnd);
  EXPECT_EQ(lists, 2);
  EXPECT_TRUE(blinkSeen);
  EXPECT_TRUE(loadMatched);
  EXPECT_GE(afterLoadPages, 1);
  EXPECT_TRUE(titleReached_);
  EXPECT_EQ(sceneV_[20], 1);
  EXPECT_EQ(sceneV_[21], 2);
  // Two lists and two maps: four automatic saves, newest first; one quick save.
  for (int slot = 81; slot <= 84; ++slot) EXPECT_TRUE(SaveExists(slot)) << slot;
  EXPECT_FALSE(SaveExists(85));
  EXPECT_TRUE(SaveExists(91));
  EXPECT_FALSE(SaveExists(92));

  int hoverSounds = 0, takenSounds = 0;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind != platform::SoundEvent::Kind::Play) continue;
    hoverSounds += e.path == "kr_se\\SSE04.ogg";
    takenSounds += e.path == "kr_se\\SSE03.ogg";
  }
  EXPECT_GE(hoverSounds, 3);
  EXPECT_EQ(takenSounds, 3);  // a plate and two areas
}


// An automatic save that fails as the list opens (a folder stands where the
// rotation keeps its journal, made while the game runs) is told on the panel
// with its OK over the list; once OK is clicked the list takes its choice and
// the story goes on, and the automatic-save page is as it was.
TEST_F(ChoicesScene, AFailedAutomaticSaveIsToldAndTheListGoesOn) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP choices\n"));
  enum Stage { kBlock, kTold, kList, kChosen, kDone };
  Stage stage = kBlock;
  uint32_t wait = 0;
  int told = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              if (presents < wait || backend_->HasQueuedEvents()) return;
              switch (stage) {
                case kBlock:
                  fs::create_directories(root_ / "data" / "save" / "rotation.journal" / "inside");
                  stage = kTold;
                  return;
                case kTold: {
                  if (state::gConfirmKind == 0 || screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                  told = state::gConfirmKind;
                  if (told != screens::kConfirmOkOnly) return Close(presents);
                  EXPECT_EQ(state::gGameMode, state::kModeChoice) << "told as the list opens";
                  const screens::ConfirmPanelState& p = screens::gConfirmPanel;
                  Click(presents, p.x2 + p.buttonWidth / 2, p.y2 + p.buttonHeight / 2);
                  wait = presents + 3;
                  stage = kList;
                  return;
                }
                case kList:
                  if (state::gConfirmKind != 0 || !Settled(state::kModeChoice)) return;
                  Click(presents, kPlateX, kPlateY[0]);
                  stage = kChosen;
                  return;
                case kChosen:
                  if (state::gGameMode != state::kModeScene || !PageWaits()) return;
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(stage, kDone);
  EXPECT_EQ(told, screens::kConfirmOkOnly);
  EXPECT_FALSE(SaveExists(81));
  EXPECT_TRUE(fs::is_directory(root_ / "data" / "save" / "rotation.journal" / "inside"));
}

}  // namespace
}  // namespace koru::test
