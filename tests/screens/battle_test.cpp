// The battle mini-game: a "mapctrl" definition and the duel's pictures in scratch
// archives, started by MAP in a script run through the dispatcher, played frame by
// frame with the mouse through the input poll; the definition reader, the logic steps
// of both sides, what a frame draws, and the way back to the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/effects.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "resources/picture_sets.h"
#include "screens/battle.h"
#include "state/display.h"
#include "state/input_state.h"
#include "support/coloured_pictures.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using namespace screens;
using state::gVarBankS;
namespace S = state::SysSlot;
using Kind = platform::ScriptedEvent::Kind;

// Every picture has a colour of its own, so a draw tells which picture it drew.
constexpr ColouredPicture kPictures[] = {
    {"BG", 8, 8, 0xFF000001},          {"BT_FRAME2", 8, 8, 0x00000000},    {"BT_HP_L", 357, 26, 0xFF000011},
    {"BT_HP_R", 357, 26, 0xFF000012},  {"BT_CHARGEGAUGE", 32, 411, 0xFF000013},
    {"BTL_NUM", 344, 45, 0xFF000014},  {"DAM_L", 4, 4, 0xFF000015},        {"DAM_R", 4, 4, 0xFF000016},
    {"BT_ATBT_0", 4, 4, 0xFF000020},   {"BT_ATBT_1", 4, 4, 0xFF000021},    {"BT_ATBT_2", 4, 4, 0xFF000022},
    {"BT_ATBT_3", 4, 4, 0xFF000023},   {"BT_GBT_0", 4, 4, 0xFF000024},     {"BT_GBT_1", 4, 4, 0xFF000025},
    {"BT_GBT_2", 4, 4, 0xFF000026},    {"BT_GBT_3", 4, 4, 0xFF000027},     {"BT_SPBT_0", 4, 4, 0xFF000028},
    {"BT_SPBT_1", 4, 4, 0xFF000029},   {"BT_SPBT_2", 4, 4, 0xFF00002A},    {"BT_SPBT_3", 4, 4, 0xFF00002B},
    {"P_NORMAL", 16, 16, 0xFF000031},  {"P_HURT", 16, 16, 0xFF000032},     {"P_DOWN", 16, 16, 0xFF000033},
    {"P_HIT", 16, 16, 0xFF000034},     {"O_NORMAL", 16, 16, 0xFF000041},   {"O_HURT", 16, 16, 0xFF000042},
    {"O_HIT", 16, 16, 0xFF000043},     {"O_EYES", 4, 4, 0xFF000044},
};

// The common section and two opponents. FOE attacks 1, 2, 3 in turn: 2 pierces
// the guard, 3 poisons for two more ticks.
constexpr char kDefinition[] =
    "#RULE_ETC\n"
    ":VORDAN\n"
    "HP,100\n"
    "GUARD_TIME,200\n"
    "CHG_MAX,100\n"
    "CHG,10,5\n"
    "ATK_POW,10,20,30,40,50\n"
    "ATK_DAMAGE,O_HIT,O_HIT,MISSING,O_HIT,O_HIT\n"
    "ATK_DAM_TIME,100,100,100,100,100\n"
    "COMBO_POS,500,300\n"
    "COMBO,10,15,20\n"
    ":VORDAN2\n"
    "HP,999\n"
    ":FOE\n"
    "BG,BG\n"
    "CHR_L,P_NORMAL,50,P_HURT,20,P_DOWN,0,P_EXTRA,10\n"
    "CHR_R,O_NORMAL,50,O_HURT,0\n"
    "HP,200\n"
    "POW,10,30\n"
    "NAME,RIVAL\n"
    "CHR_OFS,0,512,0\n"
    "ATK_MULTI,10,20,30,40,50\n"
    "ATK_REDUCE,10,20,30,40,50\n"
    "ATK_DELAY,1000,2000,3000,4000,5000\n"
    "ATK_SP,2,2,5\n"
    "ATK_SP,3,3,2\n"
    "ATK_SP,0,1,1\n"
    "ATK_SP,6,1,1\n"
    "ATK_COL,$FF0000,$00FF00,$0000FF,$FFFF00,$00FFFF\n"
    "ATK_ANIM,FOE_A1,FOE_A2,FOE_A3,FOE_A4,FOE_A5\n"
    "ATK_DAMAGE,P_HIT,P_HIT,P_HIT,P_HIT,P_HIT\n"
    "ATK_DAM_TIME,100,100,100,100,100\n"
    "SEQ,1,2,3\n"
    ":FOE2\n"
    "HP,60\n"
    "FINISH,1\n"
    "SEQ,2,1,3,0,1\n";

class Battle : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    core::ResetInputState();  // no button or key left held by an earlier test
    // The masks let the player through on the left half and the opponent on the right.
    std::vector<PngPicture> masks;
    for (const char* name : {"BT_MASK_L", "BT_MASK_R"}) {
      PngPicture mask{name, 1024, 128, std::vector<uint32_t>(1024 * 128, 0xFF000000u)};
      const bool left = name[8] == 'L';
      for (int y = 0; y < 128; ++y) {
        for (int x = left ? 0 : 512; x < (left ? 512 : 1024); ++x) {
          mask.pixels[static_cast<std::size_t>(y) * 1024 + x] = 0xFFFFFFFFu;
        }
      }
      masks.push_back(std::move(mask));
    }
    ASSERT_NO_FATAL_FAILURE(WriteColouredPictures(kPictures, masks));
    state::gScreenWidth = 1024;
    state::gScreenHeight = 768;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gMouseX = state::gMouseY = -1;
    gBattle = BattleState{};
    resources::gSpriteSetList.Clear();
    presentation::gEffectWaitMode = 0;
  }
  // MAP in a script, the transition cut short and the step clock at 0.
  void Open(const std::string& start = "*MAP FOE\n!V1=1\n*MAP FOE2\n!V2=1\n",
            const std::string& definition = kDefinition, const std::string& effects = "") {
    std::vector<std::pair<std::string, std::string>> sources = {{"mapctrl", definition}, {"_start", start}};
    if (!effects.empty()) sources.emplace_back("_object", effects);
    ASSERT_NO_FATAL_FAILURE(Scripts(sources));
    Start();
    Frame();
    ASSERT_EQ(state::gGameMode, state::kModeBattle);
    presentation::EndTransition();
    gBattle.stepClock = 0;
  }

  // As the program's loop runs it, which counts the frames.
  void Frame() {
    PresentedFrame();
    ++state::gFrameCounter;
  }
  // `n` logic steps: one per two frames.
  void Steps(int n) {
    for (int i = 0; i < 2 * n; ++i) Frame();
  }
  void Move(int x, int y) {
    backend_->Queue({backend_->PresentCount(), Kind::MouseMove, x, y});
    Frame();
  }
  void Press(int x, int y) {
    backend_->Queue({backend_->PresentCount(), Kind::MouseMove, x, y});
    backend_->Queue({backend_->PresentCount(), Kind::ButtonDown, platform::kMouseLeft, 0});
    Frame();
  }
  void Release() {
    backend_->Queue({backend_->PresentCount(), Kind::ButtonUp, platform::kMouseLeft, 0});
    Frame();
  }
  // A click in the middle of battle button n (1-6).
  void ClickButton(int n) {
    const int b = n - 1;
    Press((gBattleButtonLeft[b] + gBattleButtonRight[b]) / 2, (gBattleButtonTop[b] + gBattleButtonBottom[b]) / 2);
    Release();
  }

  // One frame's draws: "NAME@x,y" for graphs (",WxH from sx" for parts), "box@..." for boxes.
  std::vector<std::string> Drawn() {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    Frame();
    platform::KitRecordDraws(nullptr);
    std::vector<std::string> drawn;
    for (const platform::DrawCall& c : log) {
      const auto at = [&](int i) { return std::to_string(c.args[static_cast<std::size_t>(i)]); };
      if (c.op == "KitDrawGraph" || c.op == "KitDrawGraphPart") {
        std::string d = PictureOfGraph(kPictures, c.args[c.op == "KitDrawGraph" ? 2 : 6]) + "@" + at(0) + "," + at(1);
        if (c.op == "KitDrawGraphPart") d += "," + at(4) + "x" + at(5) + " from " + at(2) + "," + at(3);
        drawn.push_back(d);
      } else if (c.op == "KitDrawBox") {
        drawn.push_back("box@" + at(0) + "," + at(1) + "-" + at(2) + "," + at(3));
      }
    }
    return drawn;
  }
  static bool Has(const std::vector<std::string>& drawn, const std::string& what) {
    for (const std::string& d : drawn) {
      if (d == what) return true;
    }
    return false;
  }
  static std::string PartOf(const std::vector<std::string>& drawn, const std::string& name) {
    for (const std::string& d : drawn) {
      if (d.rfind(name + "@", 0) == 0) return d;
    }
    return "";
  }
};

TEST_F(Battle, TheDefinitionSetsUpTheDuel) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const BattleState& b = gBattle;
  EXPECT_EQ(b.playerHp, 100);  // ":VORDAN2" ended the common section
  EXPECT_EQ(b.playerHpMax, 100);
  EXPECT_EQ(b.guardWindow, 200);
  EXPECT_EQ(b.chargeMax, 100);
  EXPECT_EQ(b.chargeGain, 10);
  EXPECT_EQ(b.guardDrain, 5);
  EXPECT_EQ(b.attackPower, (BattleInts<5>{10, 20, 30, 40, 50}));
  EXPECT_EQ(b.opponentHitPictures[2], "MISSING");
  EXPECT_EQ(b.comboX, 500);
  EXPECT_EQ(b.comboLast, 2);
  EXPECT_EQ(b.combo[2], 20);
  EXPECT_EQ(b.background, "BG");
  // The pairs end after the first threshold of 0.
  EXPECT_EQ(b.playerPictures[2], "P_DOWN");
  EXPECT_EQ(b.playerPictures[3], "");
  EXPECT_EQ(b.playerThresholds[1], 20);
  EXPECT_EQ(b.playerPicture, "P_NORMAL");
  EXPECT_EQ(b.opponentPicture, "O_NORMAL");
  EXPECT_EQ(b.opponentHp, 200);
  EXPECT_EQ(b.opponentPowerMax, 30);
  EXPECT_EQ(b.opponentName, "RIVAL");
  EXPECT_EQ(b.opponentOffsetX, 512);
  // ATK_SP for attacks 0 and 6 changes nothing.
  EXPECT_EQ(b.opponentAttackKinds, (BattleInts<5>{0, 2, 3, 0, 0}));
  EXPECT_EQ(b.opponentAttackValues, (BattleInts<5>{0, 5, 2, 0, 0}));
  EXPECT_EQ(b.opponentAttackColours[0], 0xFF0000);
  EXPECT_EQ(b.opponentAttackEffects[4], "FOE_A5");
  EXPECT_EQ(b.playerName, "\x83\x94\x83\x48\x83\x8b\x83\x5f\x83\x93");
  EXPECT_EQ(b.opponentAttack, 1);
  EXPECT_EQ(b.countdown, 1000);

  EXPECT_EQ(gVarBankS[S::MenuLock], 3);
  EXPECT_EQ(gVarBankS[S::MessageWindowShown], 0);
  EXPECT_EQ(presentation::gSpriteNames[0], "P_NORMAL");  // the last side composed
  EXPECT_EQ(V(1), 0);  // the script waits behind the duel
}

TEST_F(Battle, AMissingSectionOrDefinitionStartsNothing) {
  {
    SCOPED_TRACE("no such opponent");
    ASSERT_NO_FATAL_FAILURE(Scripts({{"mapctrl", kDefinition}, {"_start", "*MAP nobody\n!V1=1\n"}}));
    Start();
    Play(3);
    EXPECT_NE(state::gGameMode, state::kModeBattle);
    EXPECT_EQ(V(1), 1);
    EXPECT_TRUE(errors_.Reported("NOBODY\x82\xaa\x82\xc8\x82\xa2"));  // "がない"
    EXPECT_EQ(gBattle.playerHp, 100);  // the common section was read
    EXPECT_EQ(gVarBankS[S::MenuLock], 0);
  }
  {
    SCOPED_TRACE("no definition");
    ASSERT_NO_FATAL_FAILURE(Scripts({{"_start", "*MAP FOE\n!V1=2\n"}}));
    gBattle = BattleState{};
    state::gGameMode = state::kModeScene;
    Start();
    Play(3);
    EXPECT_NE(state::gGameMode, state::kModeBattle);
    EXPECT_EQ(V(1), 2);
    EXPECT_EQ(gBattle.playerHp, 0);
  }
}

// A section ends at any line starting with ":", read upper-cased; lists keep to their
// lengths and SEQ takes only attacks 1-5.
TEST_F(Battle, ListsKeepToTheirLimits) {
  struct Case {
    const char* line;
    const char* key;
    std::vector<int32_t> want;
  };
  std::string longList;
  for (int i = 0; i < 120; ++i) longList += ",1";
  std::string pairs;
  for (int i = 0; i < 12; ++i) pairs += ",p" + std::to_string(i) + ",90";
  const Case cases[] = {
      {"seq,2,1,3", "SEQ", {2, 1, 3, 0}},
      {"SEQ,2,7,3", "SEQ", {2, 0}},
      {"SEQ,4,-1,3", "SEQ", {4, 0}},
      {"SEQ,0,1", "SEQ", {0}},
      {"COMBO", "COMBO", {10}},
      {"COMBO,12,0,15", "COMBO", {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gBattle = BattleState{};
    platform::StringList lines;
    for (const char* l : {":VORDAN", ":X"}) lines.Add(l);
    if (std::string(c.key) == "COMBO") {
      lines.items.insert(lines.items.begin() + 1, c.line);
    } else {
      lines.Add(c.line);
    }
    ASSERT_TRUE(ReadBattleDefinition(lines, "x"));
    const auto& list = std::string(c.key) == "SEQ" ? gBattle.opponentSequence : gBattle.combo;
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(list[i], c.want[i]) << i;
    if (std::string(c.key) == "COMBO") {
      EXPECT_EQ(gBattle.comboLast, 0);
    }
  }

  platform::StringList lines;
  for (std::string l : {std::string(":VORDAN"), "COMBO" + longList, std::string(":X"), "SEQ" + longList}) lines.Add(l);
  lines.Add("CHR_L" + pairs);
  ASSERT_TRUE(ReadBattleDefinition(lines, "X"));
  EXPECT_EQ(gBattle.comboLast, kBattleListLength - 1);
  EXPECT_EQ(gBattle.opponentSequence[kBattleListLength - 1], 1);
  EXPECT_EQ(gBattle.playerPictures[kBattlePicturePairs - 1], "P9");
}

// Ten picture stages at most: an eleventh and twelfth pair are not read, and the
// stage stops at the tenth however far the HP falls.
TEST_F(Battle, PictureStagesStopAtTheTenth) {
  std::string pairs;
  for (int i = 0; i < 12; ++i) pairs += ",S" + std::to_string(i) + ",99";
  ASSERT_NO_FATAL_FAILURE(Open("*MAP STAGES\n", "#RULE_ETC\n:VORDAN\nHP,100\n:STAGES\nCHR_L" + pairs +
                                                    "\nPOW,10,10\nATK_MULTI,1\nATK_DELAY,100000\nSEQ,1\n"));
  for (int hit = 0; hit < 15; ++hit) {
    gBattle.opponentState = 1;
    gBattle.attackStep = 2;
    gBattle.stepClock = 1;
    Frame();
  }
  EXPECT_EQ(gBattle.playerHp, 85);
  EXPECT_EQ(gBattle.playerPictureIndex, kBattlePicturePairs - 1);
  EXPECT_EQ(gBattle.playerPicture, "S9");
}

TEST_F(Battle, ChargeFillsTheGaugeAndOpensTheLevels) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.countdown = 100000;  // no attack meanwhile
  gBattle.opponentHp = 50;     // level 5 may finish
  // Frame by frame: a logic step on every second frame.
  const int32_t wantCharge[] = {0, 10, 10, 20, 20, 30};
  for (int32_t want : wantCharge) {
    Frame();
    EXPECT_EQ(gBattle.charge, want);
  }
  EXPECT_EQ(gBattle.attackLevel, 1);  // from the charge before the step
  EXPECT_EQ(PartOf(Drawn(), "BT_CHARGEGAUGE"), "BT_CHARGEGAUGE@400,503,32x123 from 0,288");
  Steps(10);
  EXPECT_EQ(gBattle.charge, 100);  // capped
  EXPECT_EQ(gBattle.attackLevel, 5);

  // Level 3 while 5 is open takes three fifths of the charge.
  const std::vector<std::string> drawn = Drawn();
  EXPECT_TRUE(Has(drawn, "BT_SPBT_1@395,32"));
  EXPECT_TRUE(Has(drawn, "BT_ATBT_1@462,318"));
  ClickButton(3);
  EXPECT_EQ(gBattle.opponentHp, 20);
  EXPECT_EQ(gBattle.charge, 40);
  EXPECT_EQ(gBattle.attackLevel, 0);
}

TEST_F(Battle, ButtonsShowTheLevelAndTheMouse) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.countdown = 100000;
  gBattle.charge = 40;
  Steps(1);
  ASSERT_EQ(gBattle.attackLevel, 2);
  Move(470, 530);  // button 1
  EXPECT_EQ(gBattle.hoveredButton, 1);
  std::vector<std::string> drawn = Drawn();
  EXPECT_TRUE(Has(drawn, "BT_ATBT_2@462,527"));
  EXPECT_TRUE(Has(drawn, "BT_ATBT_1@462,423"));
  EXPECT_TRUE(Has(drawn, "BT_ATBT_0@462,318"));  // level 3 is not open
  EXPECT_TRUE(Has(drawn, "BT_SPBT_0@395,32"));
  EXPECT_TRUE(Has(drawn, "BT_GBT_0@389,649"));
  Move(561, 530);  // right edges are outside
  EXPECT_EQ(gBattle.hoveredButton, 0);
  Move(389, 763);
  EXPECT_EQ(gBattle.hoveredButton, 6);
  EXPECT_TRUE(Has(Drawn(), "BT_GBT_2@389,649"));
  Press(389, 763);
  EXPECT_EQ(gBattle.guarding, 1);
  EXPECT_TRUE(Has(Drawn(), "BT_GBT_3@389,649"));
  Release();
  EXPECT_EQ(gBattle.guarding, 0);

  // A click on a level not open does nothing.
  gBattle.charge = 0;
  gBattle.attackLevel = 2;
  ClickButton(3);
  EXPECT_EQ(gBattle.pendingAttack, 0);
  EXPECT_EQ(gBattle.opponentHp, 200);
}

TEST_F(Battle, TheOpponentAttacksInSequenceOrder) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE2\n"));
  gBattle.playerHp = gBattle.playerHpMax = 30000;
  std::vector<int32_t> attacks{gBattle.opponentAttack};
  for (int step = 0; step < 2000 && attacks.size() < 7; ++step) {
    const int32_t before = gBattle.opponentAttack;
    Steps(1);
    if (gBattle.opponentAttack != before) attacks.push_back(gBattle.opponentAttack);
  }
  EXPECT_EQ(attacks, (std::vector<int32_t>{2, 1, 3, 2, 1, 3, 2}));
}

// The countdown runs 66 ms a step; the attack then takes three steps: start (the
// effect), wait for the effect, resolve.
TEST_F(Battle, AnAttackCountsDownThenLands) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.charge = -1000;  // no charge to lose or to attack with
  gBattle.chargeGain = 0;
  struct Step {
    int32_t countdown, state, attackStep, hp;
  };
  std::vector<Step> seen;
  for (int i = 0; i < 19; ++i) {
    Steps(1);
    seen.push_back({gBattle.countdown, gBattle.opponentState, gBattle.attackStep, gBattle.playerHp});
  }
  EXPECT_EQ(seen[0].countdown, 934);
  EXPECT_EQ(seen[14].countdown, 10);
  EXPECT_EQ(seen[15].countdown, 0);
  EXPECT_EQ(seen[15].state, 1);
  EXPECT_EQ(seen[16].attackStep, 1);
  EXPECT_EQ(seen[17].attackStep, 2);
  EXPECT_EQ(seen[17].hp, 100);
  // Attack 1: 10 x power 10 / 10; then attack 2 counts down from its delay.
  EXPECT_EQ(seen[18].hp, 90);
  EXPECT_EQ(seen[18].state, 0);
  EXPECT_EQ(gBattle.opponentAttack, 2);
  EXPECT_EQ(gBattle.countdown, 2000);
  EXPECT_EQ(gBattle.playerFlash, 7);  // drawn once already
  EXPECT_EQ(gBattle.playerPicture, "P_HIT");
  // The countdown bar in attack 2's colour, full.
  const std::vector<std::string> drawn = Drawn();
  EXPECT_TRUE(Has(drawn, "box@592,215-624,626"));
  EXPECT_EQ(PartOf(drawn, "BT_HP_L"), "BT_HP_L@38,24,321x26 from 0,0");
  // The hit picture stays 100 ms (three steps).
  Steps(3);
  EXPECT_EQ(gBattle.playerPicture, "P_HIT");
  Steps(1);
  EXPECT_EQ(gBattle.playerPicture, "P_NORMAL");
}

struct HitCase {
  const char* name;
  int32_t attack;
  bool guarded;
  int32_t charge;
  int32_t wantHp, wantCharge, wantPower, wantCombo, wantPoison, wantFlash;
};

TEST_F(Battle, HitsByKindGuardedAndNot) {
  const HitCase cases[] = {
      // Plain: a guard costs charge; unguarded the combo breaks.
      {"plain guarded", 1, true, 50, 100, 40, 10, 2, 0, 0},
      {"plain", 1, false, 50, 90, 50, 10, 0, 0, 8},
      {"guard cost stops at 0", 1, true, 5, 100, 0, 10, 2, 0, 0},
      // Kind 2 pierces the guard: power x 5 / 10.
      {"piercing guarded", 2, true, 50, 95, 30, 10, 2, 0, 4},
      {"piercing", 2, false, 50, 80, 50, 10, 0, 0, 8},
      // Kind 3 poisons for its value in ticks.
      {"poison", 3, false, 50, 70, 50, 10, 0, 2, 8},
      // Kind 1 raises the power first, up to its maximum, and keeps the combo.
      {"power up", 4, false, 50, 80, 50, 20, 2, 0, 8},
  };
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.opponentAttackKinds[3] = 1;
  gBattle.opponentAttackValues[3] = 10;
  gBattle.opponentAttackMultipliers[3] = 10;
  const BattleState start = gBattle;
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    gBattle = start;
    gBattle.chargeGain = gBattle.guardDrain = 0;
    gBattle.charge = c.charge;
    gBattle.comboIndex = 2;
    gBattle.opponentAttack = c.attack;
    gBattle.opponentState = 1;
    gBattle.attackStep = 2;
    gBattle.guardedHit = c.guarded ? 1 : 0;
    gBattle.guarding = c.guarded ? 1 : 0;  // its drain is 0
    gBattle.stepClock = 1;
    Frame();
    EXPECT_EQ(gBattle.playerHp, c.wantHp);
    EXPECT_EQ(gBattle.charge, c.wantCharge);
    EXPECT_EQ(gBattle.opponentPower, c.wantPower);
    EXPECT_EQ(gBattle.comboIndex, c.wantCombo);
    EXPECT_EQ(gBattle.poisonTicks, c.wantPoison);
    EXPECT_EQ(gBattle.playerFlash, c.wantFlash == 0 ? 0 : c.wantFlash - 1);  // drawn once already
    EXPECT_EQ(gBattle.opponentState, 0);
  }
}

// Poison ticks once a second, also while the opponent attacks; the duel is lost
// only at a step that counts down.
TEST_F(Battle, PoisonTicksAndEndsTheDuelOnlyWhileCountingDown) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.charge = -1000;
  gBattle.chargeGain = 0;
  gBattle.playerHp = 10;
  gBattle.poisonTicks = 2;
  gBattle.poisonTimer = 40;
  gBattle.poisonDamage = 20;
  gBattle.opponentState = 1;  // attacking
  gBattle.attackStep = 0;
  gBattle.countdown = 0;
  Steps(1);
  EXPECT_EQ(gBattle.poisonTimer, 7);
  EXPECT_EQ(gBattle.attackStep, 1);
  Steps(1);
  EXPECT_EQ(gBattle.playerHp, -10);  // ticked while attacking
  EXPECT_EQ(gBattle.poisonTicks, 1);
  EXPECT_EQ(gBattle.poisonTimer, 1000);
  EXPECT_EQ(gBattle.over, 0);
  gBattle.playerHp = 10;
  Steps(1);  // the hit resolves (10 damage) and ends the step
  EXPECT_EQ(gBattle.playerHp, 0);
  EXPECT_EQ(gBattle.over, 0);
  EXPECT_EQ(gBattle.opponentState, 0);
  Steps(1);
  EXPECT_EQ(gBattle.over, 1);
  EXPECT_EQ(V(VSlot::BattleResult), 2);
  Frame();  // over, no effect holding: the duel ends and the script goes on
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(gVarBankS[S::MenuLock], 0);
  EXPECT_EQ(presentation::gSpriteNames[0], "");
  EXPECT_EQ(presentation::gSpriteCount, 0);
  Frame();
  EXPECT_EQ(V(1), 1);
}

// Guarding inside the guard window brings the attack at once, and it is guarded.
TEST_F(Battle, AGuardInTheWindowBringsTheAttackAtOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.chargeGain = 0;
  gBattle.guardDrain = 1;
  gBattle.charge = 50;
  gBattle.countdown = 300;
  Press(389 + 10, 649 + 10);
  EXPECT_EQ(gBattle.guarding, 1);
  Frame();
  EXPECT_EQ(gBattle.countdown, 234);  // outside the window: it counts on
  Steps(1);
  EXPECT_EQ(gBattle.countdown, 168);
  Steps(1);  // inside: now
  EXPECT_EQ(gBattle.countdown, 0);
  EXPECT_EQ(gBattle.opponentState, 1);
  Steps(3);
  EXPECT_EQ(gBattle.guardedHit, 1);
  EXPECT_EQ(gBattle.playerHp, 100);
  EXPECT_EQ(gBattle.charge, 50 - 6 - 10);  // six steps of drain, the guard cost of attack 1
  Release();
}

TEST_F(Battle, FinishOnlyLetsLevelFiveWinAndTheBarBlinks) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE2\n!V1=1\n"));
  gBattle.countdown = 100000;
  gBattle.charge = 100;
  Steps(1);
  // 60 HP is above level 5's 50: level 5 is not offered and the bar does not blink.
  EXPECT_EQ(gBattle.attackLevel, 4);
  for (int f = 0; f < 16; ++f) EXPECT_NE(PartOf(Drawn(), "BT_HP_R"), "") << f;
  ClickButton(4);
  EXPECT_EQ(gBattle.opponentHp, 20);
  gBattle.charge = 100;
  Steps(1);
  EXPECT_EQ(gBattle.attackLevel, 5);
  std::string shown;
  for (int f = 0; f < 32; ++f) shown += PartOf(Drawn(), "BT_HP_R").empty() ? '.' : '#';
  EXPECT_NE(shown.find("........########"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("........."), std::string::npos) << shown;
  // Level 3 (combo 1.5) would go past 0: it leaves 1 HP.
  gBattle.attackLevel = 5;
  ClickButton(3);
  EXPECT_EQ(gBattle.opponentHp, 1);
  EXPECT_EQ(gBattle.over, 0);
  gBattle.charge = 100;
  Steps(1);
  ClickButton(5);
  EXPECT_EQ(gBattle.opponentHp, 0);
  EXPECT_EQ(gBattle.over, 1);
  EXPECT_EQ(V(VSlot::BattleResult), 1);
  Frame();
  EXPECT_NE(state::gGameMode, state::kModeBattle);  // the script went on to its end
  EXPECT_EQ(V(1), 1);
}

// Combo multipliers in tenths: each hit takes the next one up to the last; the
// display shows the one of the last hit from 1.1 on.
TEST_F(Battle, TheComboMultipliesAndShows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.countdown = 100000;
  const int32_t wantHp[] = {190, 175, 155, 135};
  for (int32_t want : wantHp) {
    gBattle.attackLevel = 1;
    ClickButton(1);
    EXPECT_EQ(gBattle.opponentHp, want);
  }
  EXPECT_EQ(gBattle.comboValue, 20);
  std::vector<std::string> drawn = Drawn();
  EXPECT_TRUE(Has(drawn, "BTL_NUM@500,300,30x45 from 314,0"));  // the sign
  EXPECT_TRUE(Has(drawn, "BTL_NUM@530,300,30x45 from 60,0"));   // 2
  EXPECT_TRUE(Has(drawn, "BTL_NUM@560,300,10x45 from 300,0"));  // the point
  EXPECT_TRUE(Has(drawn, "BTL_NUM@570,300,30x45 from 0,0"));    // 0
  // Only the tens digit is shown in front of the point: 12.5 reads 2.5.
  gBattle.comboValue = 125;
  drawn = Drawn();
  EXPECT_TRUE(Has(drawn, "BTL_NUM@530,300,30x45 from 60,0"));
  EXPECT_TRUE(Has(drawn, "BTL_NUM@570,300,30x45 from 150,0"));
  // An unguarded hit breaks the combo and hides the display.
  gBattle.comboIndex = 0;
  EXPECT_EQ(PartOf(Drawn(), "BTL_NUM"), "");
}

// A holding effect freezes the duel: nothing steps, a click does not attack, and a
// pending attack lands on the first frame without one.
TEST_F(Battle, AHoldingEffectFreezesTheDuel) {
  ASSERT_NO_FATAL_FAILURE(Open());
  gBattle.charge = 100;
  Steps(1);
  gBattle.pendingAttack = 2;
  presentation::gEffectWaitMode = 1;
  const BattleState frozen = gBattle;
  Steps(5);
  EXPECT_EQ(gBattle.charge, frozen.charge);
  EXPECT_EQ(gBattle.countdown, frozen.countdown);
  EXPECT_EQ(gBattle.opponentHp, 200);
  gBattle.attackLevel = 2;
  ClickButton(1);
  EXPECT_EQ(gBattle.pendingAttack, 2);
  presentation::gEffectWaitMode = 0;
  Frame();
  EXPECT_EQ(gBattle.opponentHp, 180);
  EXPECT_EQ(gBattle.pendingAttack, 0);
  EXPECT_EQ(gBattle.opponentFlash, 8);
  EXPECT_EQ(gBattle.opponentPicture, "O_HIT");
  EXPECT_EQ(gBattle.charge, frozen.charge - 40);
}

// Effects that hold the duel for 20 ticks: the win, and the opponent's first attack.
constexpr char kHoldingEffects[] =
    "#RULE_ETC\n"
    ":BATTLE_WIN\nTYPE:DEVOTE,ABS\nGRA:O_EYES\nP1,W20,E\n"
    ":FOE_A1\nTYPE:DEVOTE,ABS\nGRA:O_EYES\nP1,W20,E\n";

// Frames in battle mode while an effect holds the duel, up to `limit`.
int HeldFrames(const std::function<void()>& frame, int limit = 100) {
  int held = 0;
  for (int f = 0; f < limit && state::gGameMode == state::kModeBattle && presentation::gEffectWaitMode != 0; ++f) {
    ++held;
    frame();
  }
  return held;
}

// The finishing hit shows its hit picture, which builds the composite again; the win
// effect starts after that and holds the duel to its end.
TEST_F(Battle, TheWinShowsItsEffectAfterTheLastHitsPicture) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE2\n!V1=1\n", kDefinition, kHoldingEffects));
  gBattle.countdown = 100000;
  gBattle.opponentHp = 10;
  gBattle.charge = 100;
  gBattle.attackLevel = 5;
  ClickButton(5);  // the attack lands in the frame of the press
  ASSERT_EQ(gBattle.over, 1);
  EXPECT_EQ(gBattle.opponentPicture, "O_HIT");
  EXPECT_EQ(presentation::gEffectNames[0], "BATTLE_WIN");
  EXPECT_GE(HeldFrames([this] { Frame(); }), 15);
  Frame();
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(V(1), 1);
}

// Lagged frames run several logic steps in one frame; a step that starts an effect is
// the frame's last, so a later step's picture change cannot cut the effect short.
TEST_F(Battle, AnEffectStartedInALaggedFrameHoldsTheRestOfItsSteps) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE\n!V1=1\n", kDefinition, kHoldingEffects));
  gBattle.countdown = 33;       // step 1: the attack comes
  gBattle.playerHitTimer = 99;  // step 3: the player's hit picture runs out
  gBattle.playerPicture = "P_HIT";
  gBattle.stepClock = 0;
  state::gLagFrames = 5;  // six steps' worth of clock in this frame
  Frame();
  EXPECT_EQ(gBattle.attackStep, 1);  // step 2 started the attack effect
  EXPECT_EQ(presentation::gEffectNames[0], "FOE_A1");
  EXPECT_EQ(gBattle.playerPicture, "P_HIT");  // step 3 waits for the effect
  EXPECT_GE(HeldFrames([this] { Frame(); }), 15);
  Steps(1);
  EXPECT_EQ(gBattle.playerHp, 100 - 10);  // the attack lands after its effect
}

// Maxima, the charge maximum and the delays of 0 give empty bars and level 0.
TEST_F(Battle, ZeroMaximaGiveEmptyBars) {
  ASSERT_NO_FATAL_FAILURE(Open(
      "*MAP ZERO\n!V1=1\n",
      "#RULE_ETC\n:VORDAN\nHP,0\nCHG_MAX,0\nCHG,5,0\nATK_POW,1,1,1,1,1\n:ZERO\nHP,0\nATK_DELAY,0,0,0,0,0\nSEQ,1\n"));
  gBattle.playerHp = gBattle.opponentHp = 10;  // the maxima stay 0
  std::vector<std::string> drawn;
  for (int f = 0; f < 4; ++f) drawn = Drawn();
  EXPECT_EQ(gBattle.attackLevel, 0);
  EXPECT_EQ(gBattle.charge, 0);
  EXPECT_EQ(PartOf(drawn, "BT_HP_L"), "BT_HP_L@38,24,0x26 from 0,0");
  EXPECT_EQ(PartOf(drawn, "BT_CHARGEGAUGE"), "BT_CHARGEGAUGE@400,626,32x0 from 0,411");
  EXPECT_TRUE(Has(drawn, "box@592,626-624,626"));
}

// An empty sequence never attacks.
TEST_F(Battle, AnEmptySequenceNeverAttacks) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP CALM\n", "#RULE_ETC\n:VORDAN\nHP,10\n:CALM\nHP,10\nSEQ,9,1\n"));
  EXPECT_EQ(gBattle.opponentAttack, 0);
  Steps(200);
  EXPECT_EQ(gBattle.opponentState, 0);
  EXPECT_EQ(gBattle.playerHp, 10);
  EXPECT_EQ(PartOf(Drawn(), "box"), "");
}

// The set-up resets what play left behind; the definition's values stay unless the
// next section gives them.
TEST_F(Battle, ASecondDuelStartsAfresh) {
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE\n*MAP FOE2\n!V1=1\n"));
  gBattle.attackStep = 2;
  gBattle.opponentState = 1;
  gBattle.guarding = gBattle.guardedHit = 1;
  gBattle.poisonTicks = 3;
  gBattle.comboIndex = 2;
  gBattle.opponentHp = 0;
  gBattle.over = 1;
  state::gVarBankV[VSlot::BattleResult] = 1;
  Frame();
  ASSERT_EQ(state::gGameMode, state::kModeScene);
  Frame();
  ASSERT_EQ(state::gGameMode, state::kModeBattle);
  const BattleState& b = gBattle;
  EXPECT_EQ(b.attackStep, 0);
  EXPECT_EQ(b.opponentState, 0);
  EXPECT_EQ(b.guarding, 0);
  EXPECT_EQ(b.guardedHit, 0);
  EXPECT_EQ(b.poisonTicks, 0);
  EXPECT_EQ(b.comboIndex, 0);
  EXPECT_EQ(b.over, 0);
  EXPECT_EQ(b.opponentHp, 60);
  EXPECT_EQ(b.opponentAttack, 2);
  EXPECT_EQ(b.opponentAttackEffects[1], "FOE_A2");  // FOE2 gives none of its own
  EXPECT_EQ(b.opponentAttackKinds[1], 0);            // the kinds start at 0
  EXPECT_EQ(b.opponentName, "RIVAL");
  EXPECT_EQ(b.background, "brt_bg2");
  EXPECT_EQ(b.opponentPicture, "");
  // The player can attack at once.
  presentation::EndTransition();
  gBattle.attackLevel = 1;
  ClickButton(1);
  EXPECT_EQ(gBattle.opponentHp, 50);
}

// The composite: each side's picture (or compound with its parts) at its offsets,
// through its mask.
TEST_F(Battle, TheCharactersAreComposedThroughTheirMasks) {
  resources::gSpriteSetList.items = {"#O_SET", "O_NORMAL,0,0", "O_EYES,4,2"};
  const std::string set = ":SET\nCHR_R,#O_SET,0\nCHR_L,P_NORMAL,0\nCHR_OFS,500,520,10\n";
  ASSERT_NO_FATAL_FAILURE(Open("*MAP FOE\n", std::string(kDefinition) + set));
  // The one 1024 x 768 graph a frame draws.
  auto composite = []() -> const platform::Graph* {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    platform::KitPumpMessages();
    core::RunFrame();
    platform::KitRecordDraws(nullptr);
    for (const platform::DrawCall& c : log) {
      const platform::Graph* g = c.op == "KitDrawGraph" ? platform::GetGraph(c.args[2]) : nullptr;
      if (g && g->width == 1024 && g->height == 768) return g;
    }
    return nullptr;
  };
  const platform::Graph* g = composite();
  ASSERT_NE(g, nullptr);
  // The mask's full weight keeps 255 / 256 of a colour: the blue byte is one less.
  auto at = [&](int x, int y) { return g->pixels[static_cast<std::size_t>(y) * 1024 + x] & 0xFF; };
  EXPECT_EQ(at(512 + 3, 80 + 3), 0x40u);  // O_NORMAL at (512, 80)
  EXPECT_EQ(at(0, 80), 0x30u);            // P_NORMAL at (0, 80)
  EXPECT_EQ(at(20, 80), 0u);

  // The second opponent: a compound with its eyes, and the player placed past the
  // left mask's edge, cut off there.
  EndBattle();
  StartBattle("SET");
  ASSERT_EQ(state::gGameMode, state::kModeBattle);
  g = composite();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(at(520 + 1, 90 + 1), 0x40u);
  EXPECT_EQ(at(520 + 4, 90 + 2), 0x42u);  // the eyes at (4, 2) of the base, blended twice
  EXPECT_EQ(at(505, 85), 0x30u);
  EXPECT_EQ(at(513, 85), 0u);  // the player beyond x 512 is masked away
}

}  // namespace
}  // namespace koru::test
