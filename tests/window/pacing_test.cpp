// The frame loop's pace in a real window whose present does not wait for the
// display: SDL's software renderer on X, as a player without GL has it, whose
// present returns at once. The passes keep near the display's rate (60 Hz where
// it reports none) at the idle title and in the duel, the duel's countdown bar
// takes the time its definition gives, and the idle title costs a few per cent
// of a core.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>

#include "screens/battle.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "window/real_window.h"

namespace koru::test {
namespace {

// Seconds of processor time the process has used, its own and the system's for it.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The rate passes are paced to: the display's, or 60 where it reports none.
double PacedRate() {
  const int reported = state::gVarBankS[state::SysSlot::RefreshRate];
  return reported > 0 ? reported : 60.0;
}

// Presents, wall clock and processor time from a mark on.
struct Span {
  uint32_t presents = 0;
  uint32_t ms = 0;
  double cpu = 0;
  bool started = false;

  void Start(uint32_t at) {
    presents = at;
    ms = SDL_GetTicks();
    cpu = CpuSeconds();
    started = true;
  }
  double Seconds() const { return (SDL_GetTicks() - ms) / 1000.0; }
  double PresentsPerSecond(uint32_t at) const { return (at - presents) / Seconds(); }
  double ShareOfACore() const { return (CpuSeconds() - cpu) / Seconds(); }
};

class Pacing : public RealWindowTest {};

// Two seconds at the title with nothing done: about the display's rate, and a
// few per cent of a core (the title redraws its page and plays its music).
TEST_F(Pacing, TheIdleTitleKeepsTheDisplaysRateAtAFewPerCentOfACore) {
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  Span span;
  double rate = 0, perSecond = 0, core = 0;
  EXPECT_EQ(RunInWindow([&](uint32_t presents) {
              if (!span.started) {
                if (AtTitle() && Settled()) span.Start(presents);
                return;
              }
              if (span.Seconds() < 2.0) return;
              rate = PacedRate();
              perSecond = span.PresentsPerSecond(presents);
              core = span.ShareOfACore();
              Close();
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_TRUE(span.started);
  EXPECT_LE(perSecond, rate * 1.2) << "presents a second at the idle title";
  EXPECT_GE(perSecond, rate / 2) << "presents a second at the idle title";
  EXPECT_LE(core, 0.15) << "of a core at the idle title, at " << perSecond << " presents a second";
}

class DuelPacing : public Pacing {
 protected:
  DuelPacing() { data_ = "sample/duel/data"; }
};

// The duel steps every second frame: its first countdown, left to run out,
// takes its 66 ms steps at 30 a second, and the passes meanwhile keep near the
// display's rate.
TEST_F(DuelPacing, TheCountdownBarTakesTheTimeItsDefinitionGives) {
  using screens::gBattle;
  Span span;
  int32_t countdown = 0;
  double seconds = 0, perSecond = 0, rate = 0;
  EXPECT_EQ(RunInWindow([&](uint32_t presents) {
              if (state::gGameMode != state::kModeBattle) {
                // The opening page, answered once shown whole.
                if (span.started) return Close();
                if (state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 && presents % 6 == 0) {
                  PressKey(SDL_SCANCODE_RETURN);
                }
                return;
              }
              // From the first step the bar takes (the duel may open with an effect that holds it).
              if (!span.started) {
                if (countdown == 0) countdown = gBattle.countdown;
                if (gBattle.countdown == countdown) return;
                countdown = gBattle.countdown;
                span.Start(presents);
                return;
              }
              if (gBattle.opponentState == 0) return;
              seconds = span.Seconds();
              perSecond = span.PresentsPerSecond(presents);
              rate = PacedRate();
              Close();
            }),
            0);
  EXPECT_FALSE(stuck_);
  ASSERT_TRUE(span.started);
  ASSERT_GT(countdown, 0);
  ASSERT_GT(seconds, 0);
  const double defined = countdown / 66.0 / 30.0;
  EXPECT_GE(seconds, defined * 0.85) << "the bar of " << countdown << " ms ran down";
  EXPECT_LE(seconds, defined * 1.3) << "the bar of " << countdown << " ms ran down";
  EXPECT_LE(perSecond, rate * 1.2) << "presents a second in the duel";
  EXPECT_GE(perSecond, rate / 2) << "presents a second in the duel";
}

}  // namespace
}  // namespace koru::test
