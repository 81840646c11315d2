/*
 * Runs the duel screen. ReadBattleDefinition fills gBattle from the common section and then from
 * the opponent's section. StartBattleWith resets the play fields, loads the pictures into gSofts,
 * makes their graphs and switches to battle mode. Each frame, UpdateAndDrawBattle draws the duel
 * and then does one of four things: it shows running effects, lands a pending player attack, ends
 * a finished duel, or runs the logic steps that move the charge, the opponent's countdown and its
 * attacks. The mouse handlers only set hoveredButton, guarding and pendingAttack; all damage is
 * applied inside the frame.
 */
#include "screens/battle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/effects.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "resources/picture_sets.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using platform::KitDrawGraph;
using platform::KitDrawGraphPart;
using resources::GetParamField;
using resources::GetParamFieldNumber;
using state::gVarBankS;
namespace S = state::SysSlot;

// "mapctrl" is loaded into the sub slot; kCommonSection is read before the opponent's own section,
// and kDefaultBackground is used when that section has no BG line.
constexpr char kDefinition[] = "mapctrl";
constexpr char kCommonSection[] = ":VORDAN";
constexpr char kDefaultBackground[] = "brt_bg2";
// "ヴォルダン"
constexpr char kPlayerName[] = "\x83\x94\x83\x48\x83\x8b\x83\x5f\x83\x93";
// Effects started at the duel's start, on a win and on a loss; kGuardEffect replaces the
// opponent's attack effect when the player is guarding as that attack begins.
constexpr char kStartEffect[] = "BATTLE_START";
constexpr char kWinEffect[] = "BATTLE_WIN";
constexpr char kLoseEffect[] = "BATTLE_LOSE";
constexpr char kGuardEffect[] = "DEFENCE";

// kResultWon and kResultLost are written to V100 when the duel is decided; kMenuLocked goes to the
// menu-lock slot for the duel, and EndBattle puts back 0.
constexpr int kTransition = 2;
constexpr int kMenuLocked = 3;
constexpr int kResultWon = 1;
constexpr int kResultLost = 2;
constexpr int kStepMs = 33;  // what one logic step counts for
// Poison deals its damage when its timer, lowered by 33 each step from 1000, drops below 0: that
// happens after 31 steps, since 1000 - 30 x 33 = 10 is not yet below 0.
constexpr int kPoisonPeriodMs = 1000;
// DrawFlash uses frames x 32 as alpha, so a hit's 8 frames start at the full 255 and a pierced
// guard's 4 frames start at 128.
constexpr int kHitFlashFrames = 8;
constexpr int kPiercedFlashFrames = 4;
constexpr int kComposeWidth = 1024;
constexpr int kComposeHeight = 768;
// kCharacterTop is added to both characters' y in the composite; the plate is the picture NewPlate
// writes a name into.
constexpr int kCharacterTop = 80;
constexpr int kPlateWidth = 234;
constexpr int kPlateHeight = 60;
constexpr int kPlateTextY = 8;
constexpr int kPlateTextPitch = 25;

// The layout of the duel's own parts.
constexpr int kGaugeHeight = 411;  // the charge gauge and the countdown bar
// Both upright bars are kGaugeHeight long and rise from kGaugeBottom, so a full bar reaches y 215;
// the charge gauge is 32 wide at x 400, and the countdown box spans x 592 to 624.
constexpr int kGaugeBottom = 626;
constexpr int kChargeX = 400;
constexpr int kChargeWidth = 32;
constexpr int kCountdownLeft = 592;
constexpr int kCountdownRight = 624;
// HP bars are cut from the right with their source read from x 0, so a full bar is 357 pixels
// long.
constexpr int kHpWidth = 357;
constexpr int kHpHeight = 26;
constexpr int kHpY = 24;
constexpr int kPlayerHpX = 38;
constexpr int kOpponentHpX = 629;
constexpr int kPlayerPlateX = 72;
constexpr int kOpponentPlateX = 700;
constexpr int kPlateY = 61;
constexpr int kPlayerFlashX = 10;
constexpr int kOpponentFlashX = 637;
constexpr int kFlashY = 118;
// "btl_num": digits 30 x 45 at x = digit x 30, the point (10 wide) at 300, the sign at 314.
constexpr int kDigitWidth = 30;
constexpr int kDigitHeight = 45;
constexpr int kPointX = 300;
constexpr int kPointWidth = 10;
constexpr int kSignX = 314;

// The pictures of a running duel, by index; the twelve buttons are set x 4 + state.
enum BattlePicture : int {
  kBackground,
  kFrame,
  kMaskLeft,
  kMaskRight,
  // The buttons take twelve slots from kButtonFirst, in three sets of four looks (0 idle, 1
  // usable, 2 hovered, 3 pressed), in the order of kPictureNames.
  kButtonFirst,
  kHpLeft = kButtonFirst + 12,
  kHpRight,
  kChargeGauge,
  kNumbers,
  kFlashLeft,
  kFlashRight,
  kPlateLeft,
  kPlateRight,
  // kComposite and the two plates are made at run time rather than loaded by name.
  kComposite,
  kPictureCount
};

// The names of the pictures from kFrame to kFlashRight.
constexpr const char* kPictureNames[] = {
    "bt_frame2", "bt_mask_l", "bt_mask_r", "bt_atbt_0",      "bt_atbt_1", "bt_atbt_2", "bt_atbt_3",
    "bt_Gbt_0",  "bt_Gbt_1",  "bt_Gbt_2",  "bt_Gbt_3",       "bt_spbt_0", "bt_spbt_1", "bt_spbt_2",
    "bt_spbt_3", "bt_hp_l",   "bt_hp_r",   "bt_chargegauge", "btl_num",   "dam_l",     "dam_r"};
// Keeps the name list in step with the enum, since StartBattleWith loads name i - kFrame into slot
// i.
static_assert(std::size(kPictureNames) == kFlashRight - kFrame + 1);

// Soft images and graphs of the duel, indexed by BattlePicture; gSofts keeps the pixels from which
// RebuildBattleGraphs remakes gGraphs.
std::array<int32_t, kPictureCount> gSofts = platform::NoHandles<kPictureCount>();
std::array<int32_t, kPictureCount> gGraphs = platform::NoHandles<kPictureCount>();
KORU_FRESH_STATE(BattleLocals, gSofts, gGraphs);

// Definition values may be anything a line holds: products and sums are worked
// out wide and kept inside 32 bits.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Adds with saturation: v = INT32_MAX and d = 5 leave INT32_MAX rather than a wrapped negative
// value.
void Add(int32_t& v, int64_t d) { v = Clamp32(int64_t{v} + d); }
// a x b / c, or 0 when c is 0 (a maximum of 0 gives an empty bar, not a fault).
int32_t MulDiv(int64_t a, int64_t b, int64_t c) { return c == 0 ? 0 : Clamp32(a * b / c); }

// A nonzero wait mode means an effect holds play; the frame, the logic loop, the player's clicks
// and the opponent's attack steps all wait on it.
bool EffectHolds() { return presentation::gEffectWaitMode != 0; }

// Turns layout coordinates into screen coordinates by the draw origin, clamping the 64-bit sum.
int X(int64_t x) { return Clamp32(state::gDrawOriginX + x); }
int Y(int64_t y) { return Clamp32(state::gDrawOriginY + y); }
// A bar's length in pixels: value / maximum of the full length, never beyond it.
int32_t BarLength(int32_t value, int32_t maximum, int32_t full) {
  // Example: 50 of 200 on 411 pixels gives 50 x 411 / 200 = 102; a negative value or a zero
  // maximum gives 0, and a value above its maximum gives the full length.
  return std::clamp(MulDiv(value, full, maximum), 0, full);
}

// Frees both the graph and the soft image of a slot, so the slot must be loaded and its graph made
// again before it is drawn.
void FreePicture(int i) {
  platform::KitReleaseGraph(gGraphs[i]);
  platform::KitReleaseSoftImage(gSofts[i]);
}

void FreeAllPictures() {
  for (int i = 0; i < kPictureCount; ++i) FreePicture(i);
}

// --- The definition ---------------------------------------------------------------------

int32_t N(const std::string& line, int field) { return GetParamFieldNumber(line, field); }

template <std::size_t Size>
void ReadNumbers(const std::string& line, BattleInts<Size>& out) {
  // Field 0 of a line is its key, so value i comes from field i + 1; every entry of the array is
  // written.
  for (std::size_t i = 0; i < Size; ++i) out[i] = N(line, static_cast<int>(i) + 1);
}

template <std::size_t Size>
void ReadNames(const std::string& line, BattleNames<Size>& out) {
  // Uses the same layout as ReadNumbers, but reads names.
  for (std::size_t i = 0; i < Size; ++i) out[i] = GetParamField(line, static_cast<int>(i) + 1);
}

// Values from field 1 on while `keep` takes them, at most the list's length;
// a shorter list ends with a 0. Answers the count read.
template <typename Keep>
int ReadList(const std::string& line, BattleInts<kBattleListLength>& out, Keep keep) {
  // Example: COMBO 10,12,15 reads three values, writes 0 into entry 3 and answers 3.
  int count = 0;
  while (count < kBattleListLength) {
    const int32_t v = N(line, count + 1);
    if (!keep(v)) break;
    out[static_cast<std::size_t>(count++)] = v;
  }
  // Entries after that 0 keep their earlier values; readers stop at the 0 or at the count.
  if (count < kBattleListLength) out[static_cast<std::size_t>(count)] = 0;
  return count;
}

// CHR_L / CHR_R: name and threshold pairs, up to the first pair whose
// threshold is 0 (that pair included); the first name is shown.
void ReadPictures(const std::string& line, BattleNames<kBattlePicturePairs>& names,
                  BattleInts<kBattlePicturePairs>& thresholds, std::string& current) {
  // Example: "a,50,b,20,c,0" reads names a, b and c with thresholds 50, 20 and 0, then stops;
  // later entries keep what an earlier duel gave them.
  for (int i = 0; i < kBattlePicturePairs; ++i) {
    const auto k = static_cast<std::size_t>(i);
    names[k] = GetParamField(line, 1 + 2 * i);
    thresholds[k] = N(line, 2 + 2 * i);
    if (thresholds[k] == 0) break;
  }
  // The first name is the picture shown at full HP; StartBattleWith resets the stage index to 0 to
  // match.
  current = names[0];
}

void ReadCommonLine(const std::string& line) {
  // The key in field 0 picks the field to set; unknown keys are passed over, and when a key
  // repeats, its last line wins.
  BattleState& b = gBattle;
  const std::string key = GetParamField(line, 0);
  if (key == "HP") {
    // Sets both the current and the maximum HP.
    b.playerHp = b.playerHpMax = N(line, 1);
  } else if (key == "GUARD_TIME") {
    b.guardWindow = N(line, 1);
  } else if (key == "CHG_MAX") {
    b.chargeMax = N(line, 1);
  } else if (key == "CHG") {
    b.chargeGain = N(line, 1);
    b.guardDrain = N(line, 2);
  } else if (key == "ATK_POW") {
    ReadNumbers(line, b.attackPower);
  } else if (key == "ATK_DAMAGE") {
    // In the common section, ATK_DAMAGE names the opponent's hit pictures by player attack level.
    // The opponent's section uses the same key for the player's hit pictures and ATK_DAMAGE_R for
    // these.
    ReadNames(line, b.opponentHitPictures);
  } else if (key == "ATK_DAM_TIME") {
    ReadNumbers(line, b.opponentHitTimes);
  } else if (key == "COMBO_POS") {
    b.comboX = N(line, 1);
    b.comboY = N(line, 2);
  } else if (key == "COMBO") {
    const int count = ReadList(line, b.combo, [](int32_t v) { return v != 0; });
    // An empty COMBO gives a single multiplier of 10 tenths, so hits deal their plain power.
    if (count == 0) b.combo[0] = 10;
    // comboLast is the index of the last value, where the combo stays once it gets there: with
    // 10,12,15 the hits use 10, 12, 15, 15 and so on.
    b.comboLast = std::max(count - 1, 0);
  }
}

void ReadOpponentLine(const std::string& line) {
  // Read after the common section, so an HP line here sets the opponent's HP and leaves the
  // player's alone.
  BattleState& b = gBattle;
  const std::string key = GetParamField(line, 0);
  if (key == "BG") {
    b.background = GetParamField(line, 1);
  } else if (key == "CHR_L") {
    ReadPictures(line, b.playerPictures, b.playerThresholds, b.playerPicture);
  } else if (key == "CHR_R") {
    ReadPictures(line, b.opponentPictures, b.opponentThresholds, b.opponentPicture);
  } else if (key == "HP") {
    b.opponentHp = b.opponentHpMax = N(line, 1);
  } else if (key == "POW") {
    b.opponentPower = N(line, 1);
    b.opponentPowerMax = N(line, 2);
  } else if (key == "NAME") {
    b.opponentName = GetParamField(line, 1);
  } else if (key == "CHR_OFS") {
    b.playerOffsetX = N(line, 1);
    b.opponentOffsetX = N(line, 2);
    b.opponentOffsetY = N(line, 3);
  } else if (key == "FINISH") {
    b.finishOnly = N(line, 1);
  } else if (key == "ATK_MULTI") {
    ReadNumbers(line, b.opponentAttackMultipliers);
  } else if (key == "ATK_REDUCE") {
    ReadNumbers(line, b.guardCost);
  } else if (key == "ATK_DELAY") {
    ReadNumbers(line, b.opponentAttackDelays);
  } else if (key == "ATK_SP") {
    // Attacks are numbered 1-5; any other number names none.
    const int32_t n = N(line, 1);
    if (n >= 1 && n <= kBattleLevels) {
      b.opponentAttackKinds[static_cast<std::size_t>(n - 1)] = N(line, 2);
      b.opponentAttackValues[static_cast<std::size_t>(n - 1)] = N(line, 3);
    }
  } else if (key == "ATK_COL") {
    ReadNumbers(line, b.opponentAttackColours);
  } else if (key == "ATK_ANIM") {
    ReadNames(line, b.opponentAttackEffects);
  } else if (key == "ATK_DAMAGE") {
    ReadNames(line, b.playerHitPictures);
  } else if (key == "ATK_DAMAGE_R") {
    ReadNames(line, b.opponentHitPictures);
  } else if (key == "ATK_DAM_TIME") {
    ReadNumbers(line, b.playerHitTimes);
  } else if (key == "DAM_L_SE") {
    ReadNames(line, b.playerHitSounds);
  } else if (key == "DAM_R_SE") {
    ReadNames(line, b.opponentHitSounds);
  } else if (key == "SEQ") {
    // Only attacks 1-5 exist: the first other value ends the sequence.
    ReadList(line, b.opponentSequence, [](int32_t v) { return v >= 1 && v <= kBattleLevels; });
  }
}

// --- Pictures ---------------------------------------------------------------------------

// A hit picture is shown only when it would resolve: a compound must be in the
// sprite set, any other name must be a picture.
bool HitPictureExists(const std::string& name) {
  // A name starting with '#' is a compound looked up in the sprite set list; an empty name means
  // no hit picture.
  if (name.empty()) return false;
  if (name[0] == '#') return resources::gSpriteSetList.IndexOf(name) >= 0;
  return resources::CanLoadPicture(name);
}

int NewPlate(const std::string& name) {
  // Makes a transparent 234 x 60 plate with the name centred in white; DrawDuel draws it at
  // kPlateY.
  const int plate = platform::KitCreateSoftImage(kPlateWidth, kPlateHeight);
  platform::KitFillSoftImage(plate, 0, 0, 0, 0);
  presentation::DrawCentredTaggedString(name, kPlateTextY, kPlateTextPitch, plate, 0xFFFFFFFFu);
  return plate;
}

// Sprite slot 0 laid out with `picture`; its base copied into `work` at (x, y)
// and its parts blended over it by their alpha at their own offsets.
void PaintCharacter(int work, const std::string& picture, int x, int y) {
  using namespace presentation;
  // Each character takes over slot 0 in turn, so the sprite set shows only this picture; EndBattle
  // clears the slot.
  gSpriteNames[0] = picture;
  GetSpriteGraph(std::string());
  GetSpritePartGraph(std::string());
  gSpriteCount = 1;
  ShowSpriteSet(-1);
  const auto& layers = gSpriteCacheIndices[0];
  const int count = std::clamp(gSpritePartCounts[0], 0, kSpriteLayers);
  // Nothing is painted when the layout gave no layers or no base layer.
  if (count == 0 || layers[0] < 0) return;
  // The base layer is copied, not blended, so it must come first; the parts after it are blended
  // on top.
  BlitSoftImageAt(work, x, y, gSpriteCacheSoftImages[static_cast<std::size_t>(layers[0])]);
  for (int s = 1; s < count; ++s) {
    const int slot = layers[static_cast<std::size_t>(s)];
    if (slot < 0) continue;
    const auto k = static_cast<std::size_t>(slot);
    AlphaBlendSoftImage(work, Clamp32(int64_t{x} + gPartCacheOffsetsX[k]), Clamp32(int64_t{y} + gPartCacheOffsetsY[k]),
                        gPartCacheSoftImages[k]);
  }
}

// --- Play -------------------------------------------------------------------------------

// A timed hit picture runs out: the side's picture of its HP stage comes back.
void RunDownHitPicture(int32_t& timer, std::string& picture, const BattleNames<kBattlePicturePairs>& pictures,
                       int32_t index) {
  // Example: a timer of 100 runs 67, 34, 1 and then -32, at which point it becomes 0 and the stage
  // picture returns, four steps in all.
  if (timer <= 0) return;
  timer -= kStepMs;
  if (timer > 0) return;
  timer = 0;
  // The index is the side's current HP stage, so if the hit also moved the stage, the new stage's
  // picture comes back.
  picture = pictures[static_cast<std::size_t>(index)];
  BuildBattleComposite(1);
}

// The next HP stage when the HP fell below the stage's threshold (a per cent of
// the maximum); the last entry of the table stays.
void FollowHpStage(int32_t hp, int32_t hpMax, const BattleNames<kBattlePicturePairs>& pictures,
                   const BattleInts<kBattlePicturePairs>& thresholds, int32_t& index, std::string& picture) {
  // Example: threshold 50 with maximum 400 gives 200, and HP 199 moves the index from 0 to 1. One
  // call moves at most one stage, and a threshold of 0 is never passed because HP stays at 0 or
  // more.
  index = std::clamp<int32_t>(index, 0, kBattlePicturePairs - 1);
  if (hp >= MulDiv(thresholds[static_cast<std::size_t>(index)], hpMax, 100)) return;
  index = std::min<int32_t>(index + 1, kBattlePicturePairs - 1);
  picture = pictures[static_cast<std::size_t>(index)];
  BuildBattleComposite(1);
}

// The attack's entry in the per-attack tables: 0-4, or -1 when no attack is set.
int AttackEntry() {
  // Every per-attack table is indexed by this answer, so callers check for -1 first.
  const int32_t a = gBattle.opponentAttack;
  return a >= 1 && a <= kBattleLevels ? a - 1 : -1;
}

// The next attack of the sequence, from its start again after its last.
void NextOpponentAttack() {
  BattleState& b = gBattle;
  // Example: sequence 2,4,0 gives 2, then 4; then the 0 sends it back to index 0 and attack 2. A
  // full list of 100 wraps at its end.
  b.sequenceIndex = b.sequenceIndex + 1;
  if (b.sequenceIndex < 0 || b.sequenceIndex >= kBattleListLength) b.sequenceIndex = 0;
  b.opponentAttack = b.opponentSequence[static_cast<std::size_t>(b.sequenceIndex)];
  if (b.opponentAttack == 0) {
    b.sequenceIndex = 0;
    b.opponentAttack = b.opponentSequence[0];
  }
  const int e = AttackEntry();
  // Each new attack starts its countdown at its own delay; with no attack the countdown is 0 and
  // StepOpponent never counts it.
  b.countdown = e < 0 ? 0 : b.opponentAttackDelays[static_cast<std::size_t>(e)];
}

void ResolveOpponentHit() {
  // Only attack step 2 calls this, and StepOpponent reaches that step only while AttackEntry
  // answers 0-4, so e indexes every table.
  BattleState& b = gBattle;
  const auto e = static_cast<std::size_t>(AttackEntry());
  const int32_t value = b.opponentAttackValues[e];
  const int32_t kind = b.opponentAttackKinds[e];
  if (b.guardedHit != 0) {
    // A guarded hit costs charge instead of HP, floored at 0; only the piercing kind still hurts,
    // by opponentPower x value / 10.
    Add(b.charge, -int64_t{b.guardCost[e]});
    if (b.charge < 0) b.charge = 0;
    if (kind == kAttackPiercing) {
      Add(b.playerHp, -int64_t{MulDiv(b.opponentPower, value, 10)});
      b.playerFlash = kPiercedFlashFrames;
    }
  } else {
    // The power-up is applied before the damage below, so its own hit already uses the new power,
    // capped at the maximum: power 40, value 10 and maximum 45 give 45.
    if (kind == kAttackPowerUp) {
      Add(b.opponentPower, value);
      b.opponentPower = std::min(b.opponentPower, b.opponentPowerMax);
    } else {
      // Any other unguarded hit restarts the player's combo from its first value.
      b.comboIndex = 0;
    }
    // The multiplier is in tenths: 15 with power 40 deals 60.
    const int32_t damage = MulDiv(b.opponentAttackMultipliers[e], b.opponentPower, 10);
    Add(b.playerHp, -int64_t{damage});
    b.playerFlash = kHitFlashFrames;
    if (kind == kAttackPoison) {
      // Poison repeats this hit's damage `value` more times, once per poison period, in
      // StepOpponent.
      b.poisonTicks = value;
      b.poisonTimer = kPoisonPeriodMs;
      b.poisonDamage = damage;
    }
    b.playerHitTimer = b.playerHitTimes[e];
    if (HitPictureExists(b.playerHitPictures[e])) {
      b.playerPicture = b.playerHitPictures[e];
      BuildBattleComposite(1);
    }
    if (!b.playerHitSounds[e].empty()) sound::PlayMultiSound(b.playerHitSounds[e]);
  }
  // HP is floored at 0 before the stage check; StepOpponent sees the loss once the opponent is
  // back to counting down.
  b.playerHp = std::max(b.playerHp, 0);
  FollowHpStage(b.playerHp, b.playerHpMax, b.playerPictures, b.playerThresholds, b.playerPictureIndex, b.playerPicture);
  // Chooses the next attack and starts its countdown here; state 0 lets StepOpponent count down
  // again.
  NextOpponentAttack();
  b.opponentState = 0;
  b.attackStep = 0;
}

// One logic step of the opponent, 33 ms of play.
void StepOpponent() {
  BattleState& b = gBattle;
  // Hit pictures and poison run down in every step, including during an attack.
  RunDownHitPicture(b.playerHitTimer, b.playerPicture, b.playerPictures, b.playerPictureIndex);
  RunDownHitPicture(b.opponentHitTimer, b.opponentPicture, b.opponentPictures, b.opponentPictureIndex);
  if (b.poisonTicks > 0) {
    b.poisonTimer -= kStepMs;
    if (b.poisonTimer < 0) {
      b.poisonTimer = kPoisonPeriodMs;
      --b.poisonTicks;
      Add(b.playerHp, -int64_t{b.poisonDamage});
      b.playerFlash = kHitFlashFrames;
    }
  }
  // An attack takes at least three steps: step 0 records the guard and starts the effect, step 1
  // waits until no effect holds, and step 2 resolves the hit.
  if (b.opponentState == 1) {
    const int e = AttackEntry();
    if (e < 0) {
      b.opponentState = b.attackStep = 0;  // no attack to make
    } else if (b.attackStep == 0) {
      // The guard is judged as the attack starts: letting go later still counts as guarded, and
      // pressing later does not.
      b.guardedHit = b.guarding;
      presentation::StartEffect(b.guarding != 0 ? kGuardEffect : b.opponentAttackEffects[static_cast<std::size_t>(e)],
                                0, 0);
      b.attackStep = 1;
    } else if (b.attackStep == 1) {
      if (!EffectHolds()) b.attackStep = 2;
    } else {
      ResolveOpponentHit();
    }
    return;
  }
  // An empty sequence never attacks.
  if (AttackEntry() >= 0) {
    // Example: a delay of 1000 loses 66 a step and stands at 10 after 15 steps; the 16th step
    // takes it to 0 or below and starts the attack.
    Add(b.countdown, -kStepMs);
    if (b.countdown <= 0) {
      b.countdown = 0;
      b.opponentState = 1;
      b.attackStep = 0;
    } else {
      b.countdown -= kStepMs;  // the countdown runs at 66 ms a step
    }
  }
  // The loss is checked only while counting down, so the lose effect starts in the step after the
  // finishing hit is resolved; `over` ends the duel once that effect is gone.
  if (b.opponentState == 0 && b.playerHp < 1) {
    b.playerHp = 0;
    state::gVarBankV[VSlot::BattleResult] = kResultLost;
    b.over = 1;
    presentation::StartEffect(kLoseEffect, 0, 0);
  }
}

// The player's attack of level n lands.
void ApplyPlayerAttack(int n) {
  BattleState& b = gBattle;
  // The caller clamps n to 1-5, so e indexes the level tables.
  const auto e = static_cast<std::size_t>(n - 1);
  b.opponentFlash = kHitFlashFrames;
  b.comboIndex = std::clamp<int32_t>(b.comboIndex, 0, kBattleListLength - 1);
  // The combo value is read before the index moves on, so the first hit after a reset uses
  // combo[0].
  b.comboValue = b.combo[static_cast<std::size_t>(b.comboIndex)];
  b.comboIndex = std::min(b.comboIndex + 1, std::clamp<int32_t>(b.comboLast, 0, kBattleListLength - 1));
  // Damage is attack power times the combo value in tenths: power 30 at 15 deals 45.
  Add(b.opponentHp, -int64_t{MulDiv(b.attackPower[e], b.comboValue, 10)});
  // The charge drops by n fifths of its maximum: level 3 with a maximum of 1000 costs 600.
  Add(b.charge, -int64_t{MulDiv(n, b.chargeMax, kBattleLevels)});
  // With FINISH set, only level 5 may end the duel; a lower level leaves the opponent at 1 HP.
  if (b.opponentHp < 1 && b.finishOnly != 0 && n < kBattleLevels) b.opponentHp = 1;
  const bool won = b.opponentHp < 1;
  if (won) {
    b.opponentHp = 0;
    state::gVarBankV[VSlot::BattleResult] = kResultWon;
    b.over = 1;
  }
  FollowHpStage(b.opponentHp, b.opponentHpMax, b.opponentPictures, b.opponentThresholds, b.opponentPictureIndex,
                b.opponentPicture);
  // The stage is followed first, so an existing hit picture replaces the new stage's picture until
  // the hit timer runs out.
  b.opponentHitTimer = b.opponentHitTimes[e];
  if (HitPictureExists(b.opponentHitPictures[e])) {
    b.opponentPicture = b.opponentHitPictures[e];
    BuildBattleComposite(1);
  }
  // Building the composite lays out sprite slot 0, which stops effect slot 0: the win
  // starts after the last hit's pictures are up.
  if (won) presentation::StartEffect(kWinEffect, 0, 0);
  if (!b.opponentHitSounds[e].empty()) sound::PlayMultiSound(b.opponentHitSounds[e]);
  // Clearing the pending level lets the next frame run logic steps again.
  b.pendingAttack = 0;
}

void RunLogicSteps() {
  BattleState& b = gBattle;
  // Gives one step per two frames: with no lag the clock reads 1, then 2, runs one step and
  // returns to 0; gLagFrames adds to the clock, and the loop runs one step per two counts.
  b.stepClock += state::gLagFrames + 1;
  // A step that starts an effect is the frame's last: the effect holds the duel from
  // then on, and a later step's new picture would rebuild the composite and stop it.
  while (b.stepClock > 1 && !EffectHolds()) {
    // The level comes from the charge before this step changes it: charge 600 of 1000 gives 3.
    b.attackLevel = MulDiv(b.charge, kBattleLevels, b.chargeMax);
    // Level 5 is offered only while the opponent's HP is at most level 5's power; until then a
    // full charge offers level 4.
    if (b.attackLevel == kBattleLevels && b.opponentHp > b.attackPower[kBattleLevels - 1]) {
      b.attackLevel = kBattleLevels - 1;
    }
    b.stepClock -= 2;
    if (b.guarding != 0) {
      // Guarding drains charge, and guarding within guardWindow ms of the attack brings it on now:
      // with a window of 100 and 90 left, the countdown becomes 0 and StepOpponent starts the
      // attack.
      Add(b.charge, -int64_t{b.guardDrain});
      if (b.countdown <= b.guardWindow) b.countdown = 0;  // the attack comes at once
    } else {
      Add(b.charge, b.chargeGain);
    }
    // The charge is capped at its maximum after every step.
    b.charge = std::min(b.charge, b.chargeMax);
    StepOpponent();
  }
}

void DrawFlash(int32_t& frames, int picture, int x) {
  // Alpha is frames x 32 capped at 255, so the flash fades as its count drops by one per drawn
  // frame.
  if (frames <= 0) return;
  platform::KitSetBlendMode(1, std::min(frames * 32, 255));
  KitDrawGraph(X(x), Y(kFlashY), gGraphs[picture], 1);
  --frames;
}

// --- Drawing ----------------------------------------------------------------------------

void DrawPart(int64_t x, int64_t y, int srcX, int srcY, int width, int height, int picture) {
  // Draws the width x height rectangle at (srcX, srcY) of a picture, placed in layout coordinates.
  KitDrawGraphPart(X(x), Y(y), srcX, srcY, width, height, gGraphs[picture], 1, 0);
}

int ButtonPicture(int button) {
  const BattleState& b = gBattle;
  // Buttons are numbered from 1 like hoveredButton; a level above attackLevel stays idle, and the
  // guard button never shows the usable look.
  const int n = button + 1;
  int look = 0;
  if (n == kBattleGuardButton) {
    look = b.hoveredButton == n ? 2 : 0;
  } else if (n <= b.attackLevel) {
    look = b.hoveredButton == n ? 2 : 1;
  }
  // Holding mouse button bit 1 over the hovered button shows the pressed look.
  if (look == 2 && (gVarBankS[S::MouseButtons] & 1) != 0) look = 3;
  // Example: level 5's button (index 4, set 2), hovered and pressed, uses kButtonFirst + 8 + 3,
  // which is bt_spbt_3.
  return kButtonFirst + gBattleButtonImageSet[button] * 4 + look;
}

void DrawCombo() {
  const BattleState& b = gBattle;
  // Shown only after a combo hit and while the multiplier is above 10 tenths.
  if (b.comboIndex == 0 || b.comboValue <= 10) return;
  const int64_t x = b.comboX, y = b.comboY;
  DrawPart(x, y, kSignX, 0, kDigitWidth, kDigitHeight, kNumbers);
  // Example: 15 draws the sign, digit 1 from source x 30, the point, then digit 5 from source x
  // 150; a value over 99 shows only its last two digits.
  DrawPart(x + kDigitWidth, y, (b.comboValue / 10) % 10 * kDigitWidth, 0, kDigitWidth, kDigitHeight, kNumbers);
  DrawPart(x + 2 * kDigitWidth, y, kPointX, 0, kPointWidth, kDigitHeight, kNumbers);
  DrawPart(x + 2 * kDigitWidth + kPointWidth, y, b.comboValue % 10 * kDigitWidth, 0, kDigitWidth, kDigitHeight,
           kNumbers);
}

void DrawDuel() {
  const BattleState& b = gBattle;
  // Draws back to front at full opacity: background, the characters' composite, the frame, then
  // the plates.
  platform::KitSetBlendMode(1, 255);
  KitDrawGraph(X(0), Y(0), gGraphs[kBackground], 0);
  KitDrawGraph(X(0), Y(0), gGraphs[kComposite], 1);
  KitDrawGraph(X(0), Y(0), gGraphs[kFrame], 1);
  KitDrawGraph(X(kPlayerPlateX), Y(kPlateY), gGraphs[kPlateLeft], 1);
  KitDrawGraph(X(kOpponentPlateX), Y(kPlateY), gGraphs[kPlateRight], 1);

  const int32_t gauge = BarLength(b.charge, b.chargeMax, kGaugeHeight);
  // The gauge grows upward: charge 250 of 1000 gives 102 pixels, drawn from y 524 using the
  // source's rows 309 to 410.
  DrawPart(kChargeX, kGaugeBottom - gauge, 0, kGaugeHeight - gauge, kChargeWidth, gauge, kChargeGauge);
  const int e = AttackEntry();
  if (e >= 0) {
    // The countdown box shrinks as the next attack nears and takes that attack's colour.
    const int32_t bar = BarLength(b.countdown, b.opponentAttackDelays[static_cast<std::size_t>(e)], kGaugeHeight);
    platform::KitDrawBox(X(kCountdownLeft), Y(kGaugeBottom - bar), X(kCountdownRight), Y(kGaugeBottom),
                         static_cast<uint32_t>(b.opponentAttackColours[static_cast<std::size_t>(e)]), 1);
  }

  DrawPart(kPlayerHpX, kHpY, 0, 0, BarLength(b.playerHp, b.playerHpMax, kHpWidth), kHpHeight, kHpLeft);
  // The opponent's bar blinks once a level-5 attack would end the duel.
  if (b.opponentHp > b.attackPower[kBattleLevels - 1] || (state::gFrameCounter & 8) != 0) {
    DrawPart(kOpponentHpX, kHpY, 0, 0, BarLength(b.opponentHp, b.opponentHpMax, kHpWidth), kHpHeight, kHpRight);
  }

  for (int i = 0; i < kBattleButtons; ++i) {
    KitDrawGraph(X(gBattleButtonLeft[i]), Y(gBattleButtonTop[i]), gGraphs[ButtonPicture(i)], 1);
  }
  DrawCombo();
}

}  // namespace

// --- Set-up and tear-down -----------------------------------------------------------------

bool ReadBattleDefinition(const platform::StringList& definition, const std::string& opponent) {
  BattleState& b = gBattle;
  // Set before the sections, so a common section without GUARD_TIME gives 100.
  b.guardWindow = 100;
  std::vector<std::string> lines;
  resources::ReadDefinitionSection(definition, kCommonSection, lines);
  for (const std::string& line : lines) ReadCommonLine(line);

  // These opponent fields are reset before the opponent's section is read; other fields keep
  // earlier values when that section leaves them out.
  b.background = kDefaultBackground;
  b.playerPicture.clear();
  b.opponentPicture.clear();
  b.playerName = kPlayerName;
  b.finishOnly = 0;
  b.opponentAttackKinds.fill(0);
  lines.clear();
  // Looks up the section as ":" plus the opponent's name, upper-cased by SjisToUpper.
  if (!resources::ReadDefinitionSection(definition, ":" + platform::SjisToUpper(opponent), lines)) {
    state::ReportScriptError(state::kErrorPlay, opponent + script::kMsgMissing);
    return false;
  }
  for (const std::string& line : lines) ReadOpponentLine(line);
  return true;
}

void StartBattle(const std::string& opponent) {
  // A nonzero answer from LoadScriptIntoSlot leaves the game as it was.
  if (script::LoadScriptIntoSlot(kDefinition, script::ScriptSlotId::SubSlot) != 0) return;
  StartBattleWith(script::gSlotStrings[script::ScriptSlotId::SubSlot], opponent);
}

void StartBattleWith(const platform::StringList& definition, const std::string& opponent) {
  if (!ReadBattleDefinition(definition, opponent)) return;
  BattleState& b = gBattle;
  // The definition is read first, so an unknown opponent neither flushes the caches nor starts the
  // transition.
  presentation::FlushPictureCaches();
  presentation::StartTransition(kTransition);
  gVarBankS[S::MessageWindowShown] = 0;

  // Only the play fields are reset here; the definition's values were just read.
  b.charge = b.attackLevel = b.sequenceIndex = b.opponentAttack = b.opponentState = b.pendingAttack = b.over = 0;
  b.poisonTicks = b.playerFlash = b.opponentFlash = b.playerPictureIndex = b.opponentPictureIndex = 0;
  b.playerHitTimer = b.opponentHitTimer = b.comboIndex = 0;
  // A duel left mid-attack or with the guard held must not carry either into this one.
  b.attackStep = b.guarding = b.guardedHit = 0;

  // Frees the previous duel's pictures and graphs before loading this duel's pictures.
  FreeAllPictures();
  gSofts[kBackground] = resources::LoadPicture(b.background);
  for (int i = kFrame; i <= kFlashRight; ++i) gSofts[i] = resources::LoadPicture(kPictureNames[i - kFrame]);
  gSofts[kPlateLeft] = NewPlate(b.playerName);
  gSofts[kPlateRight] = NewPlate(b.opponentName);

  // The first attack comes from index 0, matching the sequenceIndex reset above.
  b.opponentAttack = b.opponentSequence[0];
  const int e = AttackEntry();
  b.countdown = e < 0 ? 0 : b.opponentAttackDelays[static_cast<std::size_t>(e)];

  // Passes 0 because RebuildBattleGraphs below makes every graph, the composite's included.
  BuildBattleComposite(0);
  gVarBankS[S::MenuLock] = kMenuLocked;
  UpdateWindowMenuState(0);
  RebuildBattleGraphs();
  state::gGameMode = state::kModeBattle;
  // The start effect holds play, so no logic step runs until it ends.
  presentation::StartEffect(kStartEffect, 0, 0);
}

void EndBattle() {
  using namespace presentation;
  FreeAllPictures();
  // Clearing slot 0 and laying out the set again removes the last character picture from the
  // sprite set.
  gSpriteNames[0].clear();
  gSpriteCount = 0;
  ShowSpriteSet(-1);
  state::gGameMode = state::kModeScene;
  gVarBankS[S::MenuLock] = 0;
  UpdateWindowMenuState(0);
}

void BuildBattleComposite(int makeGraph) {
  const BattleState& b = gBattle;
  // Releases the old composite first; both masks must already be loaded.
  platform::KitReleaseSoftImage(gSofts[kComposite]);
  gSofts[kComposite] = platform::KitCreateSoftImage(kComposeWidth, kComposeHeight);
  platform::KitFillSoftImage(gSofts[kComposite], 0, 0, 0, 0);
  const int work = platform::KitCreateSoftImage(kComposeWidth, kComposeHeight);
  platform::KitFillSoftImage(work, 0, 0, 0, 0);
  // The opponent goes first, through the right mask, then the player through the left; the work
  // picture is cleared between them so neither shows through the other's mask.
  PaintCharacter(work, b.opponentPicture, b.opponentOffsetX, Clamp32(int64_t{b.opponentOffsetY} + kCharacterTop));
  presentation::BlendSoftImageByMask(gSofts[kComposite], work, gSofts[kMaskRight]);
  platform::KitFillSoftImage(work, 0, 0, 0, 0);
  PaintCharacter(work, b.playerPicture, b.playerOffsetX, kCharacterTop);
  presentation::BlendSoftImageByMask(gSofts[kComposite], work, gSofts[kMaskLeft]);
  platform::KitDeleteSoftImage(work);
  // During play the graph is remade at once; at set-up, RebuildBattleGraphs does it.
  if (makeGraph == 1) presentation::ReplaceGraph(gGraphs[kComposite], gSofts[kComposite]);
}

void RebuildBattleGraphs() {
  // The masks only shape the composite and are never drawn.
  for (int i = 0; i < kPictureCount; ++i) {
    if (i == kMaskLeft || i == kMaskRight) continue;
    presentation::ReplaceGraph(gGraphs[i], gSofts[i]);
  }
  // A zeroed clock puts the first logic step two frames later.
  gBattle.stepClock = 0;
}

// --- The frame ----------------------------------------------------------------------------

void StepBattleMode() {}
void HandleBattleWheel() {}

void UpdateAndDrawBattle() {
  BattleState& b = gBattle;
  DrawDuel();
  // Exactly one branch runs per frame, in this order of priority.
  if (EffectHolds()) {
    presentation::DrawEffectLayer(0);
    presentation::DrawEffectLayer(1);
  } else if (b.pendingAttack != 0) {
    // A pending attack lands only once its VOR_A effect no longer holds.
    ApplyPlayerAttack(std::clamp<int32_t>(b.pendingAttack, 1, kBattleLevels));
  } else if (b.over != 0) {
    // The duel ends on the first frame with `over` set and no effect holding, so the win or lose
    // effect plays out first.
    EndBattle();
  } else {
    RunLogicSteps();
    // Flashes are drawn and counted down only on frames that run logic.
    DrawFlash(b.opponentFlash, kFlashRight, kOpponentFlashX);
    DrawFlash(b.playerFlash, kFlashLeft, kPlayerFlashX);
  }
  platform::KitSetBlendMode(1, 255);
}

// --- Input --------------------------------------------------------------------------------

void TrackBattleHover() {
  BattleState& b = gBattle;
  // The first rectangle containing the mouse wins, with right and bottom edges excluded; 0 means
  // no button.
  b.hoveredButton = 0;
  for (int i = 0; i < kBattleButtons; ++i) {
    if (state::gMouseX >= gBattleButtonLeft[i] && state::gMouseX < gBattleButtonRight[i] &&
        state::gMouseY >= gBattleButtonTop[i] && state::gMouseY < gBattleButtonBottom[i]) {
      b.hoveredButton = i + 1;
      return;
    }
  }
}

void HandleBattleClick(int) {
  BattleState& b = gBattle;
  const int n = b.hoveredButton;
  // Guarding is set before the checks below, so the guard button works even while an effect holds
  // or an attack is under way.
  if (n == kBattleGuardButton) b.guarding = 1;
  if (n == 0 || EffectHolds() || b.attackStep != 0 || b.playerHp <= 0) return;
  if (n > kBattleLevels || b.attackLevel < n) return;
  // Zeroing the level stops a second click from queuing another attack before the next step works
  // the level out again.
  b.attackLevel = 0;
  b.pendingAttack = n;
  // Example: level 3 starts "VOR_A3"; the attack itself lands when that effect ends.
  presentation::StartEffect("VOR_A" + std::to_string(n), 0, 0);
}

// Any release stops guarding, whatever the button.
void HandleBattleRelease() { gBattle.guarding = 0; }

}  // namespace koru::screens
