// The duel, the battle mini-game's own data folder, played through the program's
// own entry: the opening lines clicked away, MAP FOE, then the duel played to a win
// by a player who follows the controls its opening page gives (the shield held once
// the countdown bar is below half and let go after the hit, the highest lit attack
// clicked, and only level 5 once the knight's bar blinks), reacting a quarter of a
// second late; and, in a second run, to a loss by a scripted plan; the script reads
// V100 and shows its line for each.
//
// The losing plan is keyed on the frames the duel runs: presents in battle mode
// while no effect object holds it. An effect that holds the duel freezes its
// logic, so the plan meets the same moments of the duel however long the effects
// run.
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

// The guard held from duel frame `from` and let go at `to`.
void Guard(std::vector<Move>& plan, uint32_t from, uint32_t to) {
  plan.push_back({from, Act::Guard});
  plan.push_back({to, Act::Release});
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
  int finishingLevel_ = 0;

  // The player of the opening page's controls, who sees what the duel draws and acts
  // a quarter of a second later.
  static constexpr uint32_t kReaction = 15;
  bool holding_ = false;
  uint32_t nextAct_ = 0;
  void FollowTheControls(uint32_t presents, const screens::BattleState& b) {
    if (presents < nextAct_) return;
    const int32_t delay = b.opponentAttack >= 1 ? b.opponentAttackDelays[b.opponentAttack - 1] : 0;
    const bool barBelowHalf = b.opponentState == 0 && b.countdown * 2 < delay;
    if (!holding_ && barBelowHalf) {
      Queue({0, Act::Guard}, presents + kReaction);
      holding_ = true;
      nextAct_ = presents + kReaction + 1;
      return;
    }
    if (holding_) {
      // The hit came and a new countdown runs from the top.
      if (b.opponentState == 0 && !barBelowHalf) {
        Queue({0, Act::Release}, presents + kReaction);
        holding_ = false;
        nextAct_ = presents + kReaction + 1;
      }
      return;
    }
    const bool blinking = b.opponentHp <= b.attackPower[4];
    const int level = blinking ? (b.attackLevel >= 5 ? 5 : 0) : b.attackLevel;
    if (level == 0) return;
    if (blinking) finishingLevel_ = level;
    Queue({0, Act::Attack, level}, presents + kReaction);
    nextAct_ = presents + kReaction + 8;
  }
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
  // With `follow`, that player decides on every duel frame instead of the plan.
  uint32_t Play(const std::vector<Move>& plan, const std::string& result,
                const std::function<void(uint32_t, const screens::BattleState&)>& during,
                const std::function<void(uint32_t, const screens::BattleState&)>& follow = nullptr) {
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
        if (follow) return follow(presents, gBattle);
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

TEST_F(Duel, APlayerWhoFollowsTheShownControlsWins) {
  bool halfSeen = false, blinkSeen = false;
  int32_t guardedHits = 0, lastHp = 100;
  const uint32_t frames = Play({}, "won", [&](uint32_t frame, const screens::BattleState& b) {
    if (frame == 20) {
      EXPECT_EQ(presentation::gTransition.type, 0);
      ExpectBackBufferMatches("duel", "start");
    }
    if (!halfSeen && b.charge >= b.chargeMax / 2) {
      ExpectBackBufferMatches("duel", "half_gauge");
      halfSeen = true;
    }
    // Level 5 would finish the knight: his bar blinks; this is a frame without it.
    if (!blinkSeen && b.opponentHp <= b.attackPower[4] && (state::gFrameCounter & 8) == 0) {
      ExpectBackBufferMatches("duel", "blinking_bar");
      blinkSeen = true;
    }
    // Every attack guarded: only attack 2 pierces the guard, five damage each time.
    if (b.playerHp != lastHp) {
      EXPECT_EQ(lastHp - b.playerHp, 5) << "at duel frame " << frame;
      ++guardedHits;
      lastHp = b.playerHp;
    }
  }, [this](uint32_t presents, const screens::BattleState& b) { FollowTheControls(presents, b); });
  EXPECT_TRUE(halfSeen);
  EXPECT_TRUE(blinkSeen);
  EXPECT_GE(guardedHits, 1);
  EXPECT_GT(lastHp, 50);
  EXPECT_EQ(state::gVarBankV[screens::VSlot::BattleResult], 1);
  EXPECT_GE(winEffectFrames_, 40);
  EXPECT_GT(frames, 300u);  // several exchanges, not one blow
  EXPECT_EQ(finishingLevel_, 5);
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
