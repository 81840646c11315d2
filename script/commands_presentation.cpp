#include "script/commands_presentation.h"

#include <string>

#include "core/game_state.h"
#include "presentation/background.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/staff_roll.h"
#include "script/container.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::script::commands {

int Background(StepRecord& r) {
  int transition = ReadOperandU8(r);
  const std::string name = ReadOperandString(r);
  if (core::gGameMode == core::kModeStaffRoll) {
    screens::ShowStaffRollPicture(name);
    return 1;
  }
  presentation::gNamePlateState = presentation::kNamePlateHidden;
  presentation::gSpeakerPlateName.clear();
  // Fast effects keep the change but drop its animation; the frame still ends with it.
  const bool fastEffects =
      gVarBankG[SettingSlot::FastEffects] != 0 && gVarBankS[SysSlot::FullEffectsWhenSkipping] == 0;
  if (transition != 0 && fastEffects) transition = 4;
  // BG shows the new place alone; BGKEEP keeps the characters standing in front of it.
  if (r.opcode == Op::Bg && presentation::gSpriteCount != 0) presentation::ClearAllSprites(0);
  presentation::SetBackground(name, transition);
  if (transition == 0) return 0;
  core::gYieldRequest = 1;
  return 1;
}

int Mask(StepRecord& r) {
  presentation::SetMaskPicture(ReadOperandOptionalString(r));
  return 0;
}

}  // namespace koru::script::commands
