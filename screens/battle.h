// The battle mini-game: a real-time duel between the player character, Vordan
// (left), and an opponent (right), started by MAP with the opponent's name.
//
// The definition entry "mapctrl" holds a common section ":VORDAN" (the
// player's side, the attack levels and the combo) and one section per
// opponent (":" + NAME). The duel runs in game mode Battle: its logic runs
// inside the compositor's step, 30 steps a second (one per two frames, each
// counted as 33 ms), and effect objects that hold the script hold the duel.
// The script goes on in scene mode afterwards and reads the outcome from V100.
//
// The definition's values and the runtime fields are plain globals kept from
// one duel to the next: a section that leaves a key out keeps what an earlier
// duel's section gave it; the set-up resets only the runtime fields of play.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::screens {

namespace VSlot {
inline constexpr int BattleResult = 100;  // V100: 1 won, 2 lost
}  // namespace VSlot

inline constexpr int kBattleLevels = 5;         // player attack levels, opponent attacks 1-5
inline constexpr int kBattlePicturePairs = 10;  // CHR_L / CHR_R pictures
inline constexpr int kBattleListLength = 100;   // COMBO and SEQ values
inline constexpr int kBattleMultipliers = 10;   // ATK_MULTI values
inline constexpr int kBattleButtons = 6;
inline constexpr int kBattleGuardButton = 6;

// The six buttons in screen pixels of the 1024 x 768 layout (right and bottom
// outside): attack levels 1-4, level 5, guard; and their picture sets.
inline constexpr int32_t gBattleButtonLeft[kBattleButtons] = {462, 462, 462, 462, 395, 389};
inline constexpr int32_t gBattleButtonTop[kBattleButtons] = {527, 423, 318, 214, 32, 649};
inline constexpr int32_t gBattleButtonRight[kBattleButtons] = {561, 561, 561, 561, 626, 634};
inline constexpr int32_t gBattleButtonBottom[kBattleButtons] = {626, 522, 417, 313, 211, 764};
inline constexpr int32_t gBattleButtonImageSet[kBattleButtons] = {0, 0, 0, 0, 2, 1};

// Opponent attack kinds.
enum BattleAttackKind : int32_t {
  kAttackPlain = 0,
  kAttackPowerUp = 1,   // raises opponentPower by its value; does not break the combo
  kAttackPiercing = 2,  // a guarded hit still deals opponentPower x value / 10
  kAttackPoison = 3,    // value = further ticks of the same damage, one a second
};

template <std::size_t N>
using BattleInts = std::array<int32_t, N>;
template <std::size_t N>
using BattleNames = std::array<std::string, N>;

struct BattleState {
  // The common section.
  int32_t playerHp = 0, playerHpMax = 0;
  int32_t guardWindow = 100;  // ms: guarding this close to an attack brings it at once
  int32_t chargeMax = 0, chargeGain = 0, guardDrain = 0;
  BattleInts<kBattleLevels> attackPower{};
  BattleNames<kBattleLevels> opponentHitPictures;  // by player attack level
  BattleInts<kBattleLevels> opponentHitTimes{};    // ms
  int32_t comboX = 0, comboY = 0;
  BattleInts<kBattleListLength> combo{};  // multipliers in tenths
  int32_t comboLast = 0;

  // The opponent's section.
  std::string background;
  BattleNames<kBattlePicturePairs> playerPictures, opponentPictures;
  BattleInts<kBattlePicturePairs> playerThresholds{}, opponentThresholds{};  // per cent of the HP maximum
  int32_t opponentHp = 0, opponentHpMax = 0;
  int32_t opponentPower = 0, opponentPowerMax = 0;
  std::string opponentName;
  int32_t playerOffsetX = 0, opponentOffsetX = 0, opponentOffsetY = 0;
  int32_t finishOnly = 0;  // only attack level 5 can bring the opponent's HP to 0
  BattleInts<kBattleMultipliers> opponentAttackMultipliers{};
  BattleInts<kBattleLevels> guardCost{};
  BattleInts<kBattleLevels> opponentAttackDelays{};  // ms
  BattleInts<kBattleLevels> opponentAttackKinds{};
  BattleInts<kBattleLevels> opponentAttackValues{};
  BattleInts<kBattleLevels> opponentAttackColours{};  // 0xRRGGBB of the countdown bar
  BattleNames<kBattleLevels> opponentAttackEffects;
  BattleNames<kBattleLevels> playerHitPictures;  // by opponent attack
  BattleInts<kBattleLevels> playerHitTimes{};    // ms
  BattleNames<kBattleLevels> playerHitSounds, opponentHitSounds;
  // The opponent's attacks in order (1-5); a 0 ends the sequence.
  BattleInts<kBattleListLength> opponentSequence{};

  // Play.
  int32_t charge = 0;
  int32_t attackLevel = 0;    // the highest level the player may use now, 0-5
  int32_t pendingAttack = 0;  // level waiting for its effect to finish
  int32_t guarding = 0;
  int32_t guardedHit = 0;  // guarding when the current opponent attack began
  int32_t sequenceIndex = 0, opponentAttack = 0;
  int32_t countdown = 0;      // ms until the opponent's next attack
  int32_t opponentState = 0;  // 0 counting down, 1 attacking
  int32_t attackStep = 0;     // 0 start, 1 waiting for the attack effect, 2 resolve
  int32_t poisonTicks = 0, poisonTimer = 0, poisonDamage = 0;
  int32_t playerFlash = 0, opponentFlash = 0;  // frames left of the hit flash
  int32_t over = 0;
  int32_t playerPictureIndex = 0, opponentPictureIndex = 0;
  std::string playerPicture, opponentPicture;
  int32_t playerHitTimer = 0, opponentHitTimer = 0;  // ms left of a hit picture
  int32_t comboIndex = 0, comboValue = 0;
  int32_t stepClock = 0;  // frames toward the next logic step
  int32_t hoveredButton = 0;
  std::string playerName;
};

inline BattleState gBattle;

// MAP: reads "mapctrl" (nothing happens without it) and sets the duel up
// against `opponent`; a missing section is reported and starts nothing.
void StartBattle(const std::string& opponent);
// The same with the definition's lines at hand.
void StartBattleWith(const platform::StringList& definition, const std::string& opponent);
// Reads the common section and the opponent's section of the definition's
// lines; false (reported) when the opponent has no section.
bool ReadBattleDefinition(const platform::StringList& definition, const std::string& opponent);
// Frees every battle picture and graph, clears sprite slot 0 and returns to
// scene mode (also from the scene reset).
void EndBattle();
// The two characters, masked, in one 1024 x 768 picture; makeGraph 1 also
// replaces its graph.
void BuildBattleComposite(int makeGraph);
// Makes a graph of every battle picture again (after the graphs were lost).
void RebuildBattleGraphs();

// The frame step and the wheel of the battle mode: the duel runs in its
// drawing step, so both do nothing in this game.
void StepBattleMode();
void HandleBattleWheel();

// Draws the duel and runs its logic, once per frame in the battle mode.
void UpdateAndDrawBattle();

// Input in the battle mode: a press (the bits are not looked at) guards on the
// guard button or attacks on an available level; a release stops guarding.
void HandleBattleClick(int buttons);
void HandleBattleRelease();
void TrackBattleHover();
// A graph of every battle picture, made again (after the graphs were lost).
void RebuildBattleGraphs();

KORU_FRESH_STATE(Battle, gBattle);

}  // namespace koru::screens
