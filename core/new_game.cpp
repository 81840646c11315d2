/*
 * Builds the state of a new game from the configuration record. ResetGameVariables zeroes the
 * per-game variable banks first, then writes engine slots in the S bank from the record and from
 * the tables here, so none of those writes is lost to the clearing. It ends by deriving the
 * message speed and clearing the backlog. ResetSpritePositions and ApplyTextSpeed can also be
 * called on their own, and each reset rewrites their slots and gMessageSpeed.
 */
#include "core/new_game.h"

#include <algorithm>
#include <cstring>

#include "presentation/message_layout.h"
#include "resources/engine_archive.h"
#include "screens/backlog.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core {
namespace {

using namespace state;

// Offsets from the screen centre of the 15 positions (1 + 2 + 3 + 4 + 5
// characters), for an 800-pixel-wide screen and for any other width.
constexpr int32_t kSpreadAt800[15] = {0, -150, 150, -250, 0, 250, -250, -100, 100, 250, -300, -150, 0, 150, 300};
// Both tables are read in the same order: index 0 is the single position, 1-2 the pair, 3-5 the
// three, 6-9 the four and 10-14 the five.
constexpr int32_t kSpreadOther[15] = {0, -200, 200, -320, 0, 320, -450, -150, 150, 450, -500, -250, 0, 250, 500};

// Text white, already-read text grey, then the choice, backlog and save-screen pairs.
constexpr uint32_t kBuiltInTextColours[8] = {0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFFFF00,
                                             0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFF00};

}  // namespace

void ResetGameVariables() {
  std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
  // Only a fixed 20000-byte prefix of the B bank is cleared; the bytes after it keep their
  // contents through a new game.
  std::memset(state::gVarBankB, 0, 20000);
  std::memset(state::gVarBankF, 0, sizeof state::gVarBankF);
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  std::memset(state::gVarBankD, 0, sizeof state::gVarBankD);
  std::memset(state::gVarBankR, 0, sizeof state::gVarBankR);
  std::memset(state::gVarBankL, 0, sizeof state::gVarBankL);

  state::gNameSlots[9].clear();
  // These slots are written after the memsets above, so they hold the current name-change flag and
  // archive validity rather than zero.
  state::gVarBankS[SysSlot::NamesChanged] = state::gNamesChanged;
  for (int i = 0; i < 10; ++i) state::gVarBankS[SysSlot::AppendArchives + i] = resources::gAppendArchiveValid[i];

  for (int i = 0; i < 8; ++i) {
    // The alpha byte is forced opaque, so a record colour 0x00C0C0C0 becomes 0xFFC0C0C0 here.
    state::gVarBankS[SysSlot::TextColours + i] = static_cast<int32_t>(static_cast<uint32_t>(state::gConfig.textColours[i]) | 0xFF000000u);
  }
  state::gVarBankS[7] = 0;
  ResetSpritePositions();
  // A record whose first colour is zero reads back as 0xFF000000 after the line above, and then
  // all eight slots take the built-in colours, not only the first.
  if (static_cast<uint32_t>(state::gVarBankS[SysSlot::TextColours]) == 0xFF000000u) {
    for (int i = 0; i < 8; ++i) state::gVarBankS[SysSlot::TextColours + i] = static_cast<int32_t>(kBuiltInTextColours[i]);
  }

  const ConfigRecord& c = gConfig;
  const int32_t geometry[12] = {c.windowX,      c.windowY,      c.textOffsetX, c.textOffsetY,
                                c.textAreaWidth, c.textAreaHeight, c.charsPerLine, c.linesPerPage,
                                c.charPitch,    c.linePitch,    c.namePlateX,  c.namePlateY};
  // The twelve values go into consecutive S slots starting at WindowX, so the order of this array
  // must match the slot layout.
  std::copy(std::begin(geometry), std::end(geometry), state::gVarBankS + state::WindowGeometry::WindowX);

  // A variable number of 0 means the option does not exist (not V0).
  for (int g = 0; g < 4; ++g) {
    // The stored G setting is copied into the linked script variable so that scripts see the
    // option's current value from the first line of a game.
    if (state::gConfigOptionVariables[g] != 0) state::WriteVariable(state::gConfigOptionVariables[g], state::gVarBankG[SettingSlot::LinkedOptions + g]);
  }
  ApplyTextSpeed();
  screens::ClearBacklog();
}

void ResetSpritePositions() {
  if (state::gConfig.spritePosPercent != 0) {
    std::copy(std::begin(state::gConfig.spritePositions), std::end(state::gConfig.spritePositions), state::gVarBankS + SysSlot::CharPosX);
  } else {
    const int32_t centre = state::gScreenWidth / 2;
    // Only a width of exactly 800 uses the narrower spread. At width 1024 the centre is 512, and
    // position 1 gets 512 - 200 = 312.
    const int32_t* spread = state::gScreenWidth == 800 ? kSpreadAt800 : kSpreadOther;
    for (int i = 0; i < 15; ++i) state::gVarBankS[SysSlot::CharPosX + i] = centre + spread[i];
  }
  std::fill_n(state::gVarBankS + SysSlot::CharPosY, 15, 0);
  std::fill_n(state::gVarBankS + SysSlot::CharTargetAlpha, 5, 255);
}

void ApplyTextSpeed() {
  constexpr int kTextSpeedSliderItem = 81;
  int32_t& speed = presentation::gMessageSpeed;
  if (state::gConfigItemKinds[kTextSpeedSliderItem] == 0) {
    // With no text-speed slider defined, only the fast-text switch counts.
    speed = state::gVarBankG[SettingSlot::FastText] != 0 ? 255 : 180;
    return;
  }
  const int32_t setting = state::gVarBankG[SettingSlot::TextSpeed];
  const int32_t buttons = std::min(state::gSystemDefs.textSpeedCount, state::kMaxSpeedButtons);
  // A setting beyond the defined buttons takes the nearest one.
  speed = buttons <= 0 ? setting : state::gSystemDefs.textSpeedValues[std::clamp(setting, 0, buttons - 1)];
}

}  // namespace koru::core
