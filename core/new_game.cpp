#include "core/new_game.h"

#include <algorithm>
#include <cstring>

#include "core/config_record.h"
#include "core/system_definitions.h"
#include "presentation/message_layout.h"
#include "resources/engine_archive.h"
#include "screens/backlog.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::core {
namespace {

using namespace script;

// Offsets from the screen centre of the 15 positions (1 + 2 + 3 + 4 + 5
// characters), for an 800-pixel-wide screen and for any other width.
constexpr int32_t kSpreadAt800[15] = {0, -150, 150, -250, 0, 250, -250, -100, 100, 250, -300, -150, 0, 150, 300};
constexpr int32_t kSpreadOther[15] = {0, -200, 200, -320, 0, 320, -450, -150, 150, 450, -500, -250, 0, 250, 500};

// Text white, already-read text grey, then the choice, backlog and save-screen pairs.
constexpr uint32_t kBuiltInTextColours[8] = {0xFFFFFFFF, 0xFFC0C0C0, 0xFFFFFFFF, 0xFFFFFF00,
                                             0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF, 0xFFFFFF00};

}  // namespace

void ResetGameVariables() {
  std::memset(gVarBankV, 0, sizeof gVarBankV);
  std::memset(gVarBankB, 0, 20000);
  std::memset(gVarBankF, 0, sizeof gVarBankF);
  std::memset(gVarBankS, 0, sizeof gVarBankS);
  std::memset(gVarBankD, 0, sizeof gVarBankD);
  std::memset(gVarBankR, 0, sizeof gVarBankR);
  std::memset(gVarBankL, 0, sizeof gVarBankL);

  gNameSlots[9].clear();
  gVarBankS[SysSlot::NamesChanged] = gNamesChanged;
  for (int i = 0; i < 10; ++i) gVarBankS[SysSlot::AppendArchives + i] = resources::gAppendArchiveValid[i];

  for (int i = 0; i < 8; ++i) {
    gVarBankS[SysSlot::TextColours + i] = static_cast<int32_t>(static_cast<uint32_t>(gConfig.textColours[i]) | 0xFF000000u);
  }
  gVarBankS[7] = 0;
  ResetSpritePositions();
  if (static_cast<uint32_t>(gVarBankS[SysSlot::TextColours]) == 0xFF000000u) {
    for (int i = 0; i < 8; ++i) gVarBankS[SysSlot::TextColours + i] = static_cast<int32_t>(kBuiltInTextColours[i]);
  }

  const ConfigRecord& c = gConfig;
  const int32_t geometry[12] = {c.windowX,      c.windowY,      c.textOffsetX, c.textOffsetY,
                                c.textAreaWidth, c.textAreaHeight, c.charsPerLine, c.linesPerPage,
                                c.charPitch,    c.linePitch,    c.namePlateX,  c.namePlateY};
  std::copy(std::begin(geometry), std::end(geometry), gVarBankS + SysSlot::TextWindow + 2);

  // A variable number of 0 means the option does not exist (not V0).
  for (int g = 0; g < 4; ++g) {
    if (gConfigOptionVariables[g] != 0) WriteVariable(gConfigOptionVariables[g], gVarBankG[SettingSlot::LinkedOptions + g]);
  }
  ApplyTextSpeed();
  screens::ClearBacklog();
}

void ResetSpritePositions() {
  if (gConfig.spritePosPercent != 0) {
    std::copy(std::begin(gConfig.spritePositions), std::end(gConfig.spritePositions), gVarBankS + SysSlot::CharPosX);
  } else {
    const int32_t centre = gScreenWidth / 2;
    const int32_t* spread = gScreenWidth == 800 ? kSpreadAt800 : kSpreadOther;
    for (int i = 0; i < 15; ++i) gVarBankS[SysSlot::CharPosX + i] = centre + spread[i];
  }
  std::fill_n(gVarBankS + SysSlot::CharPosY, 15, 0);
  std::fill_n(gVarBankS + SysSlot::CharTargetAlpha, 5, 255);
}

void ApplyTextSpeed() {
  constexpr int kTextSpeedSliderItem = 81;
  int32_t& speed = presentation::gMessageSpeed;
  if (gConfigItemKinds[kTextSpeedSliderItem] == 0) {
    speed = gVarBankG[SettingSlot::FastText] != 0 ? 255 : 180;
    return;
  }
  const int32_t setting = gVarBankG[SettingSlot::TextSpeed];
  const int32_t buttons = std::min(gSystemDefs.textSpeedCount, kMaxSpeedButtons);
  // A setting beyond the defined buttons takes the nearest one.
  speed = buttons <= 0 ? setting : gSystemDefs.textSpeedValues[std::clamp(setting, 0, buttons - 1)];
}

}  // namespace koru::core
