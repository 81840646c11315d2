// The blocking sprite and object animations of the sample game, played
// headless through the program's own entry: they run whole frames inside their
// command, and the window's messages still come in on each of them, so the W key
// changes the display mode under a running animation, a closed window or a
// termination signal ends the program within a frame (its shutdown still runs),
// also when the script goes round a loop of them, or a loop that never presents,
// and a quick load or the title chosen under a move is where the game goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "presentation/choices.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

// About 32 s of animation: 2047 frames when nothing cuts it short.
constexpr char kSpriteIn[] = "*BG HARBOUR,0\n*SPR MIO_A01,0\n*IN_SPR 0,32767,0,-160\n";
constexpr char kSpriteOut[] = "*BG HARBOUR,0\n*SPR MIO_A01,0\n*OUT_SPR 0,32767,0,300\n";
constexpr char kObjectMove[] = "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n*OBJ_MOV 0,32767,100,100\n";
// The same move there and back for ever: once the program is ending, each move
// returns at once without a frame.
constexpr char kObjectMoveLoop[] =
    "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n:LOOP\n*OBJ_MOV 0,32767,100,100\n*OBJ_MOV 0,32767,300,70\n*GO LOOP\n";
// A loop that never yields: it runs until its frame's time slice is over.
constexpr char kCountingLoop[] = ":LOOP\n!V1=V1+1\n*GO LOOP\n";

// Signal: SIGTERM inside the animation. SignalWhileLooping: SIGTERM while the
// script loops in a frame that never ends on the headless clock.
enum class End { Close, Signal, SignalWhileLooping };

struct EndCase {
  const char* name;
  const char* script;
  End end;
};

// The headless clock moves only when a frame is presented or the engine
// sleeps, so a script that loops without presenting never reaches the end of
// its time slice there. This clock counts its readings since the last present:
// at kSignalAt it runs `onLooping` (a SIGTERM from outside, for a loop that
// presents nothing), and at kGiveUpAt it notes that the frame went on without
// end and moves past the slice, so that a loop that takes no notice of the end
// fails the test instead of hanging it.
class LoopWatchBackend : public platform::HeadlessBackend {
 public:
  static constexpr uint32_t kSignalAt = 100000;
  static constexpr uint32_t kGiveUpAt = 2000000;

  uint32_t Milliseconds() override {
    ++readings_;
    if (readings_ == kSignalAt && onLooping) onLooping();
    if (readings_ >= kGiveUpAt) {
      endless = true;
      readings_ = 0;
      AdvanceClock(13);
    }
    return HeadlessBackend::Milliseconds();
  }
  void Present(const uint32_t* pixels, int width, int height) override {
    readings_ = 0;
    HeadlessBackend::Present(pixels, width, height);
  }

  std::function<void()> onLooping;
  bool endless = false;

 private:
  uint32_t readings_ = 0;
};

class BlockingAnimation : public SampleChapterTest {
 protected:
  // True from the third present of one pass of the frame loop on: the
  // animation presents its own frames inside the pass.
  bool InsideAnimation() {
    samePass_ = state::gFrameCounter == lastCounter_ ? samePass_ + 1 : 0;
    lastCounter_ = state::gFrameCounter;
    return samePass_ >= 3;
  }

  int32_t lastCounter_ = -1;
  int samePass_ = 0;
};

class BlockingAnimationEnd : public BlockingAnimation, public ::testing::WithParamInterface<EndCase> {};

TEST_P(BlockingAnimationEnd, EndsTheProgramWithinAFrame) {
  const EndCase& c = GetParam();
  auto watched = std::make_unique<LoopWatchBackend>();
  LoopWatchBackend& clock = *watched;
  backend_ = watched.get();
  platform::SetBackend(std::move(watched));
  ASSERT_NO_FATAL_FAILURE(StartWith(c.script));
  bool ended = false;
  uint32_t endedAt = 0;
  // As a SIGTERM from outside: the handler the program installed takes it.
  auto signal = [&] {
    ended = true;
    endedAt = backend_->PresentCount();
    std::raise(SIGTERM);
    closed_ = true;
  };
  if (c.end == End::SignalWhileLooping) clock.onLooping = signal;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (c.end == End::SignalWhileLooping || !InsideAnimation() || ended) return;
              if (c.end == End::Close) {
                ended = true;
                endedAt = presents;
                Close(presents);
              } else {
                signal();
              }
            }),
            0);
  ASSERT_TRUE(ended) << "the animation or the loop never ran";
  EXPECT_FALSE(stuck_);
  EXPECT_FALSE(clock.endless) << "the script went on looping after the end";
  EXPECT_LE(backend_->PresentCount() - endedAt, 1u) << "the animation went on after the end";
  // The shutdown ran: the global data was written.
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "save" / "save00.sav"));
}

INSTANTIATE_TEST_SUITE_P(Sample, BlockingAnimationEnd,
                         ::testing::Values(EndCase{"SpriteInClosed", kSpriteIn, End::Close},
                                           EndCase{"SpriteInSignalled", kSpriteIn, End::Signal},
                                           EndCase{"ObjectMoveClosed", kObjectMove, End::Close},
                                           EndCase{"ObjectMoveSignalled", kObjectMove, End::Signal},
                                           EndCase{"ObjectMoveLoopClosed", kObjectMoveLoop, End::Close},
                                           EndCase{"ObjectMoveLoopSignalled", kObjectMoveLoop, End::Signal},
                                           EndCase{"CountingLoopSignalled", kCountingLoop, End::SignalWhileLooping}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A key the animation's input poll takes acts at once: W widens the game to
// the desktop while the sprite is still leaving, and W again brings the window back.
TEST_F(BlockingAnimation, TheWKeyActsWhileASpriteMoves) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kSpriteOut));
  // The pointer rests in the middle, away from the top bar that the wide window
  // opens under a pointer at the top.
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  int presses = 0;
  bool widenedInside = false, backInside = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (!InsideAnimation() || backend_->HasQueuedEvents() || closed_) return;
              if (presses == 0 || (presses == 1 && state::gScreenMode == 2)) {
                widenedInside = widenedInside || state::gScreenMode == 2;
                ++presses;
                return Key(presents, state::kKeyW);
              }
              if (presses == 2 && state::gScreenMode == 0) {
                backInside = true;
                Close(presents);
              }
            }),
            0);
  EXPECT_TRUE(widenedInside) << "W took effect only after the animation";
  EXPECT_TRUE(backInside);
  EXPECT_FALSE(stuck_);
}

// The quick load that L makes while a sprite or an object moves brings the saved
// scene back, and neither the rest of the move nor the record that ran it
// writes over it: the characters and objects stand as saved, the script waits
// on the saved page with the variables as saved, and playing on runs the move
// and the line after it again.
struct MoveCase {
  const char* name;
  const char* scene;  // set up before the page saved on
  const char* move;   // the move after it
};

class LoadUnderAMove : public BlockingAnimation, public ::testing::WithParamInterface<MoveCase> {
 protected:
  // The characters' and the objects' S-bank elements.
  static std::vector<int32_t> SceneState() {
    std::vector<int32_t> v(state::gVarBankS + presentation::kSpriteStateFirst,
                           state::gVarBankS + presentation::kSpriteStateFirst + presentation::kSpriteStateCount);
    const int32_t* objects = state::gVarBankS + state::SysSlot::ObjSlots;
    v.insert(v.end(), objects, objects + presentation::kObjectSlots * presentation::kObjectRecordSize);
    return v;
  }
};

TEST_P(LoadUnderAMove, KeepsTheLoadedScene) {
  const MoveCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartWith(std::string("!S1=1\n") + c.scene + "A line to save on.\n" + c.move +
                                    "!V55=77\nThe next line.\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  enum Phase { kSave, kSaved, kMoving, kLoaded, kPlayOn, kMoveAgain, kDone };
  Phase phase = kSave;
  int32_t savedPosition = -1, savedRecord = -1;
  int32_t loadedV55 = -1, loadedRecord = -1, loadedPosition = -1;
  std::vector<int32_t> savedScene, loadedScene;
  std::string loadedPage, nextPage;
  int32_t nextV55 = -1;
  EXPECT_EQ(Run([&](uint32_t presents) {
              const bool inside = InsideAnimation();
              if (backend_->HasQueuedEvents() || closed_) return;
              const bool pageShown = state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
                                     state::gConfirmKind == 0 && presentation::gTransition.type == 0;
              switch (phase) {
                case kSave:
                  if (!pageShown) return;
                  savedPosition = script::gSlotPosition[0];
                  savedRecord = state::gVarBankS[state::SysSlot::ScriptPosition];
                  savedScene = SceneState();
                  phase = kSaved;
                  return Key(presents, state::kKeyS);
                case kSaved:
                  if (!pageShown) return;
                  phase = kMoving;
                  return Key(presents, state::kKeyEnter);
                case kMoving:
                  if (!inside) return;
                  phase = kLoaded;
                  return Key(presents, state::kKeyL);
                case kLoaded:
                  if (inside || !pageShown) return;
                  loadedScene = SceneState();
                  loadedV55 = state::gVarBankV[55];
                  loadedRecord = state::gVarBankS[state::SysSlot::ScriptPosition];
                  loadedPosition = script::gSlotPosition[0];
                  loadedPage = PageLine();
                  phase = kPlayOn;
                  return Key(presents, state::kKeyEnter);
                case kPlayOn:
                  if (inside) phase = kMoveAgain;
                  return;
                case kMoveAgain:
                  if (inside || !pageShown) return;
                  nextV55 = state::gVarBankV[55];
                  nextPage = PageLine();
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_GE(phase, kPlayOn) << "the load never showed a page";
  EXPECT_EQ(loadedScene, savedScene);
  EXPECT_EQ(loadedV55, 0);
  EXPECT_EQ(loadedRecord, savedRecord);
  EXPECT_EQ(loadedPosition, savedPosition);
  EXPECT_EQ(loadedPage, "A line to save on.");
  ASSERT_EQ(phase, kDone) << "the move did not run again";
  EXPECT_EQ(nextV55, 77);
  EXPECT_EQ(nextPage, "The next line.");
}

INSTANTIATE_TEST_SUITE_P(
    Sample, LoadUnderAMove,
    ::testing::Values(MoveCase{"SpriteOut", "*BG HARBOUR,0\n*SPR MIO_A01,0\n", "*OUT_SPR 0,2000,0,300\n"},
                      MoveCase{"ObjectMove", "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n",
                               "*OBJ_MOV 0,2000,100,100\n"}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The window menu's "タイトルへ戻る", answered yes while a sprite leaves, starts the
// title: the record that ran the slide leaves the title's script where it begins.
TEST_F(BlockingAnimation, TheTitleUnderAMoveStartsFromItsBeginning) {
  ASSERT_NO_FATAL_FAILURE(StartWith("!S1=1\n*BG HARBOUR,0\n*SPR MIO_A01,0\n*OUT_SPR 0,32767,0,300\n!V55=77\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  enum Phase { kMoving, kAsked, kAnswered, kDone };
  Phase phase = kMoving;
  EXPECT_EQ(Run([&](uint32_t presents) {
              const bool inside = InsideAnimation();
              if (backend_->HasQueuedEvents() || closed_) return;
              switch (phase) {
                case kMoving:
                  if (!inside) return;
                  phase = kAsked;
                  return backend_->QueueMenuChoice(presents, screens::kItemBackToTitle);
                case kAsked:
                  if (state::gConfirmKind != screens::kConfirmTitle ||
                      screens::gConfirmPanel.animation != screens::kPanelIdle) {
                    return;
                  }
                  phase = kAnswered;
                  return Click(presents, screens::gConfirmPanel.x1 + 20, screens::gConfirmPanel.y1 + 10);
                case kAnswered:
                  if (!AtTitle() || presentation::gChoiceItemCount == 0) return;
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase << ", script " << script::gSlotScriptName[0] << ", mode "
                       << state::gGameMode;
  EXPECT_EQ(phase, kDone);
  EXPECT_EQ(state::gVarBankV[55], 0) << "the story went on after the slide";
}

}  // namespace
}  // namespace koru::test
