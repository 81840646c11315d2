// The duel, the battle mini-game's own data folder, played through the program's
// own entry: the opening lines clicked away, MAP FOE, then the duel played to a win
// by a player who follows the controls its opening page gives (the shield held once
// the countdown bar is below half and let go once the blow has come, the highest lit
// attack clicked, and only level 5 once the knight's bar blinks), reacting a quarter
// of a second late; by a player who does what the page says to the letter, in time;
// and, in a second run, to a loss by a scripted plan; the script reads
// V100 and shows its line for each, on a page that tells the outcome at a glance.
// Return on that page asks whether to quit, on the panel: yes ends the program, Esc
// (no) starts the duel again. The duel keeps its settings, saving and loading closed:
// its window menu greys them, and choosing them opens nothing; so does the top bar of
// the desktop-size window, whose "back to the title" starts the duel over.
//
// The losing plan is keyed on the frames the duel runs: presents in battle mode
// while no effect object holds it. An effect that holds the duel freezes its
// logic, so the plan meets the same moments of the duel however long the effects
// run.
//
// Reference frames in tests/data/duel/: the duel at its start, with the charge
// gauge half full, with the opponent's HP bar blinking (its hidden phase), the win's
// effect, the scene after a win and after a loss, and the question on each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "platform/backend.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/effects.h"
#include "presentation/message_layout.h"
#include "presentation/transitions.h"
#include "screens/battle.h"
#include "screens/dialogs.h"
#include "screens/system_menu.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/variables.h"
#include "support/menu_strip.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using screens::gBattle;

enum class Act { Guard, Release, Attack };
struct Step {
  uint32_t at;  // duel frame
  Act act;
  int level = 0;
};

// The guard held from duel frame `from` and let go at `to`.
void Guard(std::vector<Step>& plan, uint32_t from, uint32_t to) {
  plan.push_back({from, Act::Guard});
  plan.push_back({to, Act::Release});
}

// The first attack guarded, one light attack, then nothing.
std::vector<Step> LosingPlan() {
  std::vector<Step> plan;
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
  int shieldLightFrames_ = 0;

  // The player who does what the opening page says, in its words, and sees only
  // what the duel shows: the countdown bar, the lit attack buttons, the knight's
  // blinking bar, the blue light on the shield and the flash of a hit. The page
  // tells when to hold the shield and when to let it go; the player acts a quarter
  // of a second after seeing the cue, attacks once after each letting go with the
  // highest lit button, and once the knight's bar blinks waits for 5.
  struct Reader {
    // What the page says makes the player let go of the shield: the hit alone, or
    // the blow taken on the shield (its blue light) as well.
    bool letGoOnTheShieldsLight = false;
    bool holding = false;
    bool mayAttack = false;
    int lightsAtHold = 0;
    int32_t hpAtHold = 0;
    uint32_t nextAct = 0;
  };
  Reader reader_;
  // The opening pages' text, their lines joined, as the player read them.
  std::string openingText_;
  void ReadThePage(uint32_t presents, const screens::BattleState& b) {
    Reader& r = reader_;
    if (presents < r.nextAct) return;
    const int32_t delay = b.opponentAttack >= 1 ? b.opponentAttackDelays[b.opponentAttack - 1] : 0;
    const bool barBelowHalf = b.opponentState == 0 && b.countdown * 2 < delay;
    const auto act = [&](Act what, int level = 0) {
      Queue({0, what, level}, presents + kReaction);
      r.nextAct = presents + kReaction + 1;
    };
    if (r.holding) {
      const bool hit = b.playerFlash > 0 || b.playerHp < r.hpAtHold;
      const bool lit = r.letGoOnTheShieldsLight && shieldLightFrames_ > r.lightsAtHold;
      if (hit || lit) {
        act(Act::Release);
        r.holding = false;
        r.mayAttack = true;
      }
      return;
    }
    if (barBelowHalf) {
      act(Act::Guard);
      r.holding = true;
      r.lightsAtHold = shieldLightFrames_;
      r.hpAtHold = b.playerHp;
      return;
    }
    if (!r.mayAttack) return;
    const bool blinking = b.opponentHp <= b.attackPower[4];
    const int level = blinking ? (b.attackLevel >= 5 ? 5 : 0) : b.attackLevel;
    if (level == 0) return;
    if (blinking) finishingLevel_ = level;
    act(Act::Attack, level);
    r.nextAct = presents + kReaction + 8;
    r.mayAttack = false;
  }

  static bool PageWaits() { return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0; }

  void Queue(const Step& m, uint32_t at) {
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

  // The share of pixels of the frame just presented that differ from `frame` by more
  // than a faint change (any channel by more than 48); 1 without a frame to compare.
  static double ShareChanged(const std::vector<uint32_t>& frame) {
    const std::vector<uint32_t>& now = platform::BackBuffer().pixels;
    if (frame.empty()) return 1;
    if (frame.size() != now.size()) return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((now[i] >> shift) & 0xFF), b = static_cast<int>((frame[i] >> shift) & 0xFF);
        if (std::abs(a - b) > 48) {
          ++changed;
          break;
        }
      }
    }
    return static_cast<double>(changed) / static_cast<double>(now.size());
  }

  // The reference frame of the other outcome's page ("won" for "lost" and the other way
  // round); while references are being written, the page itself, so nothing is compared.
  static std::vector<uint32_t> OtherOutcome(const std::string& result) {
    if (std::getenv("KORU_UPDATE_REFERENCES")) return {};
    const std::string path =
        std::string(KORU_SOURCE_DIR) + "/tests/data/duel/" + (result == "won" ? "lost" : "won") + ".png";
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!platform::ReadPng(path, &pixels, &w, &h)) ADD_FAILURE() << path;
    return pixels;
  }

  // Whenever the player can act (on a page, in the duel, on the question), the
  // settings, saving and loading are greyed and quitting is not.
  void NoteMenus() {
    const std::vector<std::string> items = MenuItemNames();
    const auto has = [&](const std::string& item) { return std::find(items.begin(), items.end(), item) != items.end(); };
    for (const char* closed : {screens::kItemSettings, screens::kItemSave, screens::kItemLoad}) {
      if (!has(std::string("-") + closed)) ++menusOpen_;
    }
    if (!has(screens::kItemQuitGame)) ++menusOpen_;
  }
  int menusOpen_ = 0;

  enum class Answer { Yes, Esc };
  // Plays the game with `plan`; `during` sees every duel frame, with the duel as
  // that frame drew it (the state of the frame before: a frame draws, then runs
  // the logic). Answers the duel frames played. The result page is compared with
  // `result`, the question on it with `result` + "_question", which `answer` answers.
  // With `follow`, that player decides on every duel frame instead of the plan.
  uint32_t Play(const std::vector<Step>& plan, const std::string& result, Answer answer,
                const std::function<void(uint32_t, const screens::BattleState&)>& during,
                const std::function<void(uint32_t, const screens::BattleState&)>& follow = nullptr) {
    uint32_t duelFrames = 0;
    std::size_t next = 0;
    uint32_t askedAt = 0;
    enum { kOpening, kDuel, kResult, kAsking, kAnswered } step = kOpening;
    screens::BattleState drawn;
    Run([&](uint32_t presents) {
      if (step >= kAsking && answer == Answer::Yes) return;  // the program ends by itself
      if (state::gGameMode == state::kModeStopped) return Close(presents);
      if (state::gGameMode == state::kModeBattle) {
        step = kDuel;
        NoteMenus();
        if (presentation::gEffectWaitMode != 0) {
          if (presentation::gEffectNames[0] == "DEFENCE") ++shieldLightFrames_;
          // The win's golden light, whole frames of it, also after a finishing hit
          // that shows the opponent's hit picture.
          if (presentation::gEffectNames[0] == "BATTLE_WIN" && ++winEffectFrames_ == 20 && compareFrames_) {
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
      if (backend_->HasQueuedEvents()) return;
      switch (step) {
        case kOpening:
          if (!PageWaits()) return;
          NoteMenus();
          // Each page stands whole in the window.
          EXPECT_EQ(presentation::gTextPageOverflow, 0);
          for (const std::string& line : presentation::gPageLines.items) openingText_ += line;
          return Click(presents, 512, 300);
        case kDuel:
          if (!PageWaits() || presentation::gTransition.type != 0) return;
          NoteMenus();
          if (compareFrames_) ExpectBackBufferMatches("duel", result);
          // A win and a loss are told apart at a glance: this page and the other
          // outcome's (its reference frame, which the other test compares with its own
          // page) differ over most of the screen, not in one line of text.
          resultChange_ = ShareChanged(OtherOutcome(result));
          // The window menu's settings and load open nothing, then Return asks.
          backend_->QueueMenuChoice(presents, screens::kItemSettings);
          backend_->QueueMenuChoice(presents, screens::kItemLoad);
          Key(presents + 2, state::kKeyEnter);
          step = kResult;
          return;
        case kResult:
          if (state::gSubScreen != state::kSubNone) screenOpened_ = true;
          if (state::gConfirmKind != screens::kConfirmExit || screens::gConfirmPanel.animation != screens::kPanelIdle) {
            return;
          }
          // The frame that ends the opening still draws it; the next shows the question whole.
          if (askedAt == 0) askedAt = presents;
          if (presents < askedAt + 2) return;
          NoteMenus();
          if (compareFrames_) ExpectBackBufferMatches("duel", result + "_question");
          questionShown_ = true;
          if (answer == Answer::Yes) {
            const screens::ConfirmPanelState& p = screens::gConfirmPanel;
            Click(presents, p.x1 + p.buttonWidth / 2, p.y1 + p.buttonHeight / 2);
          } else {
            Key(presents, state::kKeyEsc);
          }
          step = kAsking;
          return;
        case kAsking:
          // No: the duel starts again at its opening page.
          if (state::gConfirmKind != 0 || !PageWaits()) return;
          againAt_ = presentation::gBgName;
          step = kAnswered;
          return Close(presents);
        case kAnswered:
          return;
      }
    });
    EXPECT_TRUE(questionShown_);
    EXPECT_FALSE(screenOpened_);
    EXPECT_EQ(menusOpen_, 0);
    EXPECT_FALSE(stuck_);
    EXPECT_GT(resultChange_, 0.5);
    movesPlayed_ = next;
    return duelFrames;
  }
  double resultChange_ = 0;
  // The frames are compared with the references (a game whose frames are another
  // test's business leaves it off).
  bool compareFrames_ = true;
  bool questionShown_ = false, screenOpened_ = false;
  std::string againAt_;
};

TEST_F(Duel, APlayerWhoFollowsTheShownControlsWins) {
  bool halfSeen = false, blinkSeen = false;
  int32_t guardedHits = 0, lastHp = 100;
  const uint32_t frames = Play({}, "won", Answer::Yes, [&](uint32_t frame, const screens::BattleState& b) {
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
  // Yes ended the program: nothing was played after it.
  EXPECT_FALSE(closed_) << "the program ended by itself";
  EXPECT_EQ(againAt_, "");
}

// The opening page read as a new player reads it: the shield held once the bar is
// below half and let go when the page says, one attack with the highest lit button
// after each letting go, and 5 to finish. Followed to the letter it guards every
// blow and wins within forty seconds of the duel (its frames, at sixty a second).
TEST_F(Duel, APlayerWhoDoesWhatTheOpeningPageSaysWinsInTime) {
  constexpr uint32_t kDuelFrames = 40 * 60;
  maxPresents_ = 12000;
  compareFrames_ = false;
  bool cueRead = false;
  // A blow that meets no shield flashes the player's side at full strength (a
  // guarded one that pierces, at half).
  int unguardedHits = 0;
  int32_t lastFlash = 0;
  const uint32_t frames = Play(
      {}, "won", Answer::Yes,
      [&](uint32_t, const screens::BattleState& b) {
        if (b.playerFlash > lastFlash && b.playerFlash > 4) ++unguardedHits;
        lastFlash = b.playerFlash;
      },
      [&](uint32_t presents, const screens::BattleState& b) {
        if (!cueRead) {
          // Letting go "when hit" (打たれたら) alone, or once the blow is taken on
          // the shield, which lights blue (盾が青く光ったら).
          const std::string cue = platform::Utf8ToSjis("盾が青く光ったら").value_or("");
          reader_.letGoOnTheShieldsLight = openingText_.find(cue) != std::string::npos;
          cueRead = true;
        }
        ReadThePage(presents, b);
      });
  EXPECT_TRUE(reader_.letGoOnTheShieldsLight) << "the page does not say when to let go of a shield that held";
  EXPECT_EQ(state::gVarBankV[screens::VSlot::BattleResult], 1);
  EXPECT_LE(frames, kDuelFrames) << "the duel was not won in time";
  // The bar below half leaves time for the shield a quarter of a second late.
  EXPECT_EQ(unguardedHits, 0);
  EXPECT_EQ(finishingLevel_, 5);
}

TEST_F(Duel, StruckDownToALoss) {
  int32_t opponentHp = 0;
  const std::vector<Step> plan = LosingPlan();
  Play(plan, "lost", Answer::Esc, [&](uint32_t, const screens::BattleState& b) { opponentHp = b.opponentHp; });
  EXPECT_EQ(movesPlayed_, plan.size());
  EXPECT_EQ(state::gVarBankV[screens::VSlot::BattleResult], 2);
  EXPECT_EQ(opponentHp, 150 - 6);  // the one light attack
  EXPECT_EQ(gBattle.playerHp, 0);
  // No: the hall again, with the menus still closed.
  EXPECT_EQ(againAt_, "HALL");
}

// In the desktop-size window (W) the duel's menu is the bar along the top edge: it keeps
// the same screens closed, and its "back to the title" asks on the panel and, said yes
// to, starts the duel over from its opening page.
TEST_F(Duel, TheTopBarOfTheDesktopSizeWindowKeepsTheScreensClosedAndGoesBackToTheStart) {
  enum { kOpening, kBar, kAsked, kBack, kDone } step = kOpening;
  std::vector<int32_t> enabled;
  Run([&](uint32_t presents) {
    if (backend_->HasQueuedEvents() || !Ready(presents)) return;
    switch (step) {
      case kOpening:
        if (!PageWaits()) return;
        if (state::gScreenMode != 2) return Key(presents, state::kKeyW);
        backend_->Queue({presents, Kind::MouseMove, state::gDrawOriginX + 200, 4});
        step = kBar;
        return;
      case kBar:
        if (screens::gSystemMenuMode != screens::kMenuTopBar) return;
        enabled.assign(std::begin(screens::gSystemMenuEnabled), std::end(screens::gSystemMenuEnabled));
        // The second cell (the bar's cells are 120 pixels wide): back to the title.
        Click(presents, state::gDrawOriginX + 120 + 40, 4);
        step = kAsked;
        return;
      case kAsked:
        if (state::gConfirmKind != screens::kConfirmTitle || screens::gConfirmPanel.animation != screens::kPanelIdle) {
          return;
        }
        Click(presents, state::gDrawOriginX + screens::gConfirmPanel.x1 + 10,
              state::gDrawOriginY + screens::gConfirmPanel.y1 + 10);
        step = kBack;
        return;
      case kBack:
        if (state::gConfirmKind != 0 || !PageWaits()) return;
        againAt_ = presentation::gBgName;
        step = kDone;
        return Close(presents);
      case kDone:
        return;
    }
  });
  EXPECT_FALSE(stuck_);
  // Quit and back to the title open; save, load and settings greyed.
  ASSERT_GE(enabled.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(enabled.begin(), enabled.begin() + 5), (std::vector<int32_t>{1, 1, 0, 0, 0}));
  EXPECT_EQ(againAt_, "HALL");
}

}  // namespace
}  // namespace koru::test
