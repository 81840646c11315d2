// A quick save made while something moves, played through the program's own entry
// on a copy of the sample: S pressed under the move, the next page, then L. The
// loaded game shows the scene the move ends in, as play without the save and load
// shows it, never a picture stopped half-way: the gull of the sample's harbour scene,
// and a table over the kinds of motion a page waits through or runs beside (objects
// flying in, moving and leaving, characters sliding, one of them after a speaker's
// page, whose plate the next text takes away, a zoom of the background waited for
// or running beside the text, a scroll, an effect object).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "presentation/background.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace SysSlot = state::SysSlot;

constexpr char kMotionPage[] = "The page of the move.";
constexpr char kNextPage[] = "The next page.";

int32_t BgView(int element) { return state::gVarBankS[SysSlot::BgState + element]; }

// When S is pressed.
enum class SaveAt {
  InsideTheMove,    // a move that runs its own frames, a few frames in
  WaitingForZoom,   // the script waits for the zoom's end
  PageBesideZoom,   // the page is shown while the zoom still runs
  PageBesideEffect  // the page is shown with the effect object running
};

struct MotionCase {
  const char* name;
  const char* scene;   // set up before the move
  const char* motion;  // the move, and what waits for it
  SaveAt saveAt;
  bool sameFrame = true;  // the frame holds still once the move is over
};

class SaveUnderMotion : public SampleChapterTest {
 protected:
  // True from the third present of one pass of the frame loop on: a move that
  // runs its own frames presents them inside the pass.
  bool InsideMove() {
    samePass_ = state::gFrameCounter == lastCounter_ ? samePass_ + 1 : 0;
    lastCounter_ = state::gFrameCounter;
    return samePass_ >= 3;
  }
  bool PageShownSaying(const char* text) const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gSubScreen == state::kSubNone && state::gConfirmKind == 0 &&
           state::gBlockingEffect == state::kEffectNone && presentation::gTransition.type == 0 &&
           presentation::gWindowFade.framesLeft == 0 && PageLine() == text;
  }
  // The characters, the objects and the background's view.
  static std::vector<int32_t> Scene() {
    std::vector<int32_t> v(state::gVarBankS + presentation::kSpriteStateFirst,
                           state::gVarBankS + presentation::kSpriteStateFirst + presentation::kSpriteStateCount);
    const int32_t* objects = state::gVarBankS + SysSlot::ObjSlots;
    v.insert(v.end(), objects, objects + presentation::kObjectSlots * presentation::kObjectRecordSize);
    for (int element : {0, 1, 2, 3, 4}) v.push_back(BgView(element));
    return v;
  }

  struct Taken {
    bool taken = false;
    std::vector<int32_t> scene;
    std::vector<uint32_t> frame;
    std::string bg;
    std::string plate;  // the name on the plate, when one is drawn
    std::string text;
  };
  static Taken Take() {
    const bool plateDrawn = presentation::gNamePlateState != presentation::kNamePlateHidden;
    return {true,          Scene(), FrameWithoutIcon(), presentation::gBgName,
            plateDrawn ? presentation::gSpeakerPlateName : std::string(), PageLine()};
  }

  // Plays `script` (after the lines that put the game in play): `saveNow` says when S
  // is pressed, held until the move's page shows with `holdS`; on the move's page, once the move is over, what straight play shows is
  // taken, then the next page, L, and on the loaded move's page, once it stands still,
  // what the load shows.
  void Play(const std::string& script, const std::function<bool(bool inside)>& saveNow, bool holdS, Taken& played,
            Taken& loaded) {
    ASSERT_NO_FATAL_FAILURE(StartWith("!S1=1\n" + script + kMotionPage + "\n" + kNextPage + "\n"));
    backend_->Queue({1, Kind::MouseMove, 320, 240});
    enum Phase { kBefore, kSaved, kPlayed, kNext, kLoading, kLoaded, kDone };
    Phase phase = kBefore;
    uint32_t stillSince = 0;
    bool sHeld = false;
    EXPECT_EQ(Run([&](uint32_t presents) {
                const bool inside = InsideMove();
                if (closed_ || backend_->HasQueuedEvents() || presents < busyUntil_) return;
                // The quick save's notice goes by itself.
                if (state::gConfirmKind != 0) return;
                const bool still = !inside && BgView(2) == 0 && PageShownSaying(kMotionPage);
                if (!still) stillSince = 0;
                switch (phase) {
                  case kBefore:
                    // The pages before the move's are read on.
                    if (!inside && state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
                        PageLine() != kMotionPage) {
                      return Key(presents, state::kKeyEnter);
                    }
                    if (!saveNow(inside)) return;
                    phase = kSaved;
                    if (!holdS) return Key(presents, state::kKeyS);
                    // Held until the move's page shows: a scroll takes no keys until
                    // it ends, and then finds S down.
                    sHeld = true;
                    backend_->Queue({presents, Kind::KeyDown, state::kKeyS, 0});
                    return;
                  case kSaved:
                  case kLoading:
                    if (!still) return;
                    if (sHeld) {
                      sHeld = false;
                      return backend_->Queue({presents, Kind::KeyUp, state::kKeyS, 0});
                    }
                    // A few frames more: nothing moves on by itself.
                    if (stillSince == 0) stillSince = presents;
                    if (presents < stillSince + 30) return;
                    if (phase == kSaved) {
                      played = Take();
                      phase = kNext;
                      return Key(presents, state::kKeyEnter);
                    }
                    loaded = Take();
                    phase = kDone;
                    return Close(presents);
                  case kNext:
                    if (!PageShownSaying(kNextPage)) return;
                    phase = kLoading;
                    busyUntil_ = presents + 3;
                    return Key(presents, state::kKeyL);
                  default: return;
                }
              }),
              0);
    EXPECT_FALSE(stuck_) << "phase " << phase << ", page " << PageLine();
  }

  int32_t lastCounter_ = -1;
  int samePass_ = 0;
};

// The sample's harbour scene: the gull flies in from the left over half a second; S
// a tenth of a second into its flight, the next page, L. The loaded page shows the
// gull where its flight ends, at (300, 70), whole.
TEST_F(SaveUnderMotion, TheGullOfTheHarbourEndsItsFlightAfterTheLoad) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sprites\n"));
  backend_->Queue({1, Kind::MouseMove, 320, 240});
  const auto gull = [](int field) { return presentation::ObjectField(0, field); };
  enum Phase { kReading, kFlying, kSaved, kNext, kLoading, kLoaded, kDone };
  Phase phase = kReading;
  uint32_t flightFrames = 0;
  std::vector<int32_t> onLoadedPage;
  EXPECT_EQ(Run([&](uint32_t presents) {
              const bool inside = InsideMove();
              if (closed_ || backend_->HasQueuedEvents() || presents < busyUntil_) return;
              if (state::gConfirmKind != 0) return;
              const bool shown = state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
                                 state::gBlockingEffect == state::kEffectNone &&
                                 presentation::gTransition.type == 0 && presentation::gWindowFade.framesLeft == 0;
              switch (phase) {
                case kReading:
                  // Pages are clicked on until the gull takes off.
                  if (inside && gull(0) != 0) {
                    phase = kFlying;
                    return;
                  }
                  if (shown) ClickAt(presents, 320, 240);
                  return;
                case kFlying:
                  // About a tenth of a second into the flight.
                  if (!inside || ++flightFrames < 6) return;
                  phase = kSaved;
                  return Key(presents, state::kKeyS);
                case kSaved:
                  if (inside || !shown) return;
                  EXPECT_EQ(gull(1), 300);
                  EXPECT_EQ(gull(2), 70);
                  phase = kNext;
                  return ClickAt(presents, 320, 240);
                case kNext:
                  if (inside || !shown) return;
                  phase = kLoading;
                  busyUntil_ = presents + 3;
                  return Key(presents, state::kKeyL);
                case kLoading:
                  // The loaded page, shown whole after the gull's flight.
                  if (inside || !shown || gull(0) == 0) return;
                  phase = kLoaded;
                  busyUntil_ = presents + 30;
                  return;
                case kLoaded:
                  onLoadedPage = {gull(1), gull(2), gull(3)};
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  ASSERT_EQ(phase, kDone);
  EXPECT_EQ(onLoadedPage, (std::vector<int32_t>{300, 70, 255})) << "the gull stopped half-way";
}

class SaveUnderEachMotion : public SaveUnderMotion, public ::testing::WithParamInterface<MotionCase> {};

TEST_P(SaveUnderEachMotion, LoadsToWhereTheMoveEnds) {
  const MotionCase& c = GetParam();
  int framesInside = 0;
  const auto saveNow = [&](bool inside) {
    switch (c.saveAt) {
      case SaveAt::InsideTheMove: return inside && ++framesInside == 8;
      case SaveAt::WaitingForZoom: return state::gScriptWait == state::kWaitBgZoomEnd && BgView(2) < 40;
      case SaveAt::PageBesideZoom: return PageShownSaying(kMotionPage) && BgView(2) > 10;
      case SaveAt::PageBesideEffect: return PageShownSaying(kMotionPage);
    }
    return false;
  };
  Taken played, loaded;
  ASSERT_NO_FATAL_FAILURE(
      Play(std::string(c.scene) + c.motion, saveNow, c.saveAt == SaveAt::InsideTheMove, played, loaded));
  ASSERT_TRUE(played.taken) << "the move's page never stood still";
  ASSERT_TRUE(loaded.taken) << "the loaded page never stood still";
  EXPECT_EQ(loaded.bg, played.bg);
  EXPECT_EQ(loaded.scene, played.scene) << "the load does not show where the move ends";
  EXPECT_EQ(loaded.text, played.text);
  EXPECT_EQ(loaded.plate, played.plate) << "the name plate after the load is not the one of play";
  if (c.sameFrame) {
    EXPECT_TRUE(loaded.frame == played.frame) << "the loaded frame differs from the played one";
  }
  if (c.saveAt == SaveAt::PageBesideEffect) {
    // The effect object runs on after the load, as it ran before.
    EXPECT_EQ(std::string(presentation::gEffectNames[1]), "SPARKLE");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SaveUnderEachMotion,
    ::testing::Values(
        MotionCase{"ObjectIn", "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n", "*OBJ_IN 0,960,-80,150\n",
                   SaveAt::InsideTheMove},
        MotionCase{"ObjectMove", "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n", "*OBJ_MOV 0,960,100,200\n",
                   SaveAt::InsideTheMove},
        MotionCase{"ObjectOut", "*BG HARBOUR,0\n*OBJ_SET 0,OBJ_GULL,300,70,2\n", "*OBJ_OUT 0,960,600,20\n",
                   SaveAt::InsideTheMove},
        MotionCase{"SpriteIn", "*BG HARBOUR,0\n*SPR MIO_A01,0\n", "*IN_SPR 0,960,0,-160\n", SaveAt::InsideTheMove},
        MotionCase{"SpriteOut", "*BG HARBOUR,0\n*SPR MIO_A01,0\n", "*OUT_SPR 0,960,0,240\n", SaveAt::InsideTheMove},
        // The speaker's plate stays over the move until the next text, which has none.
        MotionCase{"SpriteOutAfterASpeaker", "*BG HARBOUR,0\n*SPR MIO_A01,0\n【凛】\nA line under a plate.\n",
                   "*OUT_SPR 0,960,0,240\n", SaveAt::InsideTheMove},
        MotionCase{"SpriteMove", "*BG HARBOUR,0\n*SPR MIO_A01,0\n", "*MOV_SPR 0,960,40,-120\n",
                   SaveAt::InsideTheMove},
        MotionCase{"ZoomWaitedFor", "*BGZOOM 1000,0,320,240\n*BG HARBOUR,0\n",
                   "*BGZOOM 2000,1600,200,150\n*UNTIL BGZ\n", SaveAt::WaitingForZoom},
        MotionCase{"ZoomBesideThePage", "*BGZOOM 1000,0,320,240\n*BG HARBOUR,0\n", "*BGZOOM 2000,1600,200,150\n",
                   SaveAt::PageBesideZoom},
        MotionCase{"Scroll", "*BG S000,0\n", "*SCROLL CLIFF_TALL,0,3\n", SaveAt::InsideTheMove},
        MotionCase{"EffectObject", "*BG HARBOUR,0\n*SPR MIO_A01,0\n*MANPU SPARKLE,1\n", "",
                   SaveAt::PageBesideEffect, false}),
    [](const ::testing::TestParamInfo<MotionCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
