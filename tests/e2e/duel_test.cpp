// The duel, the battle mini-game's own data folder, played through the program's
// own entry: the opening line clicked away, MAP FOE, then the duel played by a
// scripted player (guard held and released, attack buttons clicked) to a win and,
// in a second run, to a loss; the script reads V100 and shows its line for each.
//
// The player's plan is keyed on the frames the duel runs: presents in battle mode
// while no effect object holds it. An effect that holds the duel freezes its
// logic, so the plan meets the same moments of the duel however long the effects
// run; each attack is tried three times, six frames apart, so a click that comes a
// frame early is followed by one that lands.
//
// Reference frames in tests/data/duel/: the duel at its start, with the charge
// gauge half full, with the opponent's HP bar blinking (its hidden phase), the win's
// effect, and the scene after a win and after a loss.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/backend.h"
#include "presentation/effects.h"
#include "presentation/transitions.h"
#include "screens/battle.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using screens::gBattle;

enum class Act { Guard, Release, Attack };
struct Move {
  uint32_t at;  // duel frame
  Act act;
  int level = 0;
};

// Attack `level` tried three times from duel frame `at`.
void Attack(std::vector<Move>& plan, uint32_t at, int level) {
  for (uint32_t k = 0; k < 3; ++k) plan.push_back({at + 6 * k, Act::Attack, level});
}

// The guard held from duel frame `from` and let go at `to`.
void Guard(std::vector<Move>& plan, uint32_t from, uint32_t to) {
  plan.push_back({from, Act::Guard});
  plan.push_back({to, Act::Release});
}

// Every attack of the black knight guarded; level 4 three times, then level 5.
std::vector<Move> WinningPlan() {
  std::vector<Move> plan;
  Guard(plan, 70, 98);
  Attack(plan, 136, 4);
  Guard(plan, 191, 221);
  Guard(plan, 283, 311);
  Attack(plan, 321, 4);
  Guard(plan, 356, 384);
  Guard(plan, 446, 474);
  Attack(plan, 494, 4);
  Guard(plan, 537, 565);
  Guard(plan, 657, 687);
  Attack(plan, 723, 5);
  return plan;
}

// The first attack guarded, one light attack, then nothing.
std::vector<Move> LosingPlan() {
  std::vector<Move> plan;
  Guard(plan, 70, 98);
  plan.push_back({140, Act::Attack, 1});
  return plan;
}

class Duel : public SampleChapterTest {
 protected:
  Duel() { data_ = "sample/duel/data"; }
  void SetUp() override {
    SampleChapterTest::SetUp();
    // The click-wait icon's cell on the result page follows the icon's clock,
    // which a game played before in this process may have left running.
    core::gClickWaitFrame = core::gClickWaitTicks = 0;
  }

  std::size_t movesPlayed_ = 0;
  int winEffectFrames_ = 0;

  static bool PageWaits() { return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0; }

  void Queue(const Move& m, uint32_t at) {
    const int b = m.act == Act::Attack ? m.level - 1 : screens::kBattleGuardButton - 1;
    const int x = (screens::gBattleButtonLeft[b] + screens::gBattleButtonRight[b]) / 2;
    const int y = (screens::gBattleButtonTop[b] + screens::gBattleButtonBottom[b]) / 2;
    switch (m.act) {
      case Act::Guard:
        backend_->Queue({at, Kind::MouseMove, x, y});
        backend_->Queue({at, Kind::ButtonDown, platform::kMouseLeft, 0});
        break;
      case Act::Release:
        backend_->Queue({at, Kind::ButtonUp, platform::kMouseLeft, 0});
        break;
      case Act::Attack:
        Click(at, x, y);
        break;
    }
  }

  // Plays the game with `plan`; `during` sees every duel frame, with the duel as
  // that frame drew it (the state of the frame before: a frame draws, then runs
  // the logic). Answers the duel frames played; the result line's frame is
  // compared with `result`.
  uint32_t Play(const std::vector<Move>& plan, const std::string& result,
                const std::function<void(uint32_t, const screens::BattleState&)>& during) {
    uint32_t duelFrames = 0;
    std::size_t next = 0;
    bool resultShown = false;
    screens::BattleState drawn;
    Run([&](uint32_t presents) {
      if (state::gGameMode == state::kModeStopped) return Close(presents);
      if (state::gGameMode == state::kModeBattle) {
        if (presentation::gEffectWaitMode != 0) {
          // The win's golden light, whole frames of it, also after a finishing hit
          // that shows the opponent's hit picture.
          if (presentation::gEffectNames[0] == "BATTLE_WIN" && ++winEffectFrames_ == 20) {
            ExpectBackBufferMatches("duel", "win_effect");
          }
          return;
        }
        if (++duelFrames > 1) during(duelFrames, drawn);
        drawn = gBattle;
        for (; next < plan.size() && plan[next].at <= duelFrames; ++next) Queue(plan[next], presents);
        return;
      }
      if (!PageWaits() || backend_->HasQueuedEvents()) return;
      if (duelFrames == 0) return Click(presents, 512, 300);  // the opening line
      ExpectBackBufferMatches("duel", result);
      resultShown = true;
      Close(presents);
    });
    EXPECT_TRUE(resultShown);
    EXPECT_FALSE(stuck_);
    movesPlayed_ = next;
    return duelFrames;
  }
};

TEST_F(Duel, GuardedAndStruckToAWin) {
  bool halfSeen = false, blinkSeen = false;
  int32_t guardedHits = 0, lastHp = 100;
  const std::vector<Move> plan = WinningPlan();
  const uint32_t frames = Play(plan, "won", [&](uint32_t frame, const screens::BattleState& b) {
    if (frame == 20) {
      EXPECT_EQ(presentation::gTransition.type, 0);
      ExpectBackBufferMatches("duel", "start");
    }
    if (!halfSeen && b.charge == b.chargeMax / 2) {
      ExpectBackBufferMatches("duel", "half_gauge");
      halfSeen = true;
    }
    // Level 5 would finish the knight: his bar blinks; this is a frame without it.
    if (!blinkSeen && b.opponentHp <= b.attackPower[4] && (state::gFrameCounter & 8) == 0) {
      ExpectBackBufferMatches("duel", "blinking_bar");
      blinkSeen = true;
    }
    // Only attack 2 pierces the guard: five damage each time.
    if (b.playerHp != lastHp) {
      EXPECT_EQ(lastHp - b.playerHp, 5) << "at duel frame " << frame;
      ++guardedHits;
      lastHp = b.playerHp;
    }
  });
  EXPECT_TRUE(halfSeen);
  EXPECT_TRUE(blinkSeen);
  EXPECT_EQ(guardedHits, 2);
  EXPECT_EQ(state::gVarBankV[screens::VSlot::BattleResult], 1);
  EXPECT_GE(winEffectFrames_, 40);
  EXPECT_GT(frames, 700u);
  // The first try of level 5 won: its two others were never needed.
  EXPECT_EQ(movesPlayed_, plan.size() - 2);
}

TEST_F(Duel, StruckDownToALoss) {
  int32_t opponentHp = 0;
  const std::vector<Move> plan = LosingPlan();
  Play(plan, "lost", [&](uint32_t, const screens::BattleState& b) { opponentHp = b.opponentHp; });
  EXPECT_EQ(movesPlayed_, plan.size());
  EXPECT_EQ(state::gVarBankV[screens::VSlot::BattleResult], 2);
  EXPECT_EQ(opponentHp, 150 - 6);  // the one light attack
  EXPECT_EQ(gBattle.playerHp, 0);
}

}  // namespace
}  // namespace koru::test
