#include "core/commands_presentation.h"

#include <string>

#include "presentation/background.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/staff_roll.h"
#include "script/container.h"
#include "state/game_state.h"
#include "state/seen_pictures.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core::commands {

namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
namespace Op = script::Op;

int Background(StepRecord& r) {
  int transition = ReadOperandU8(r);
  const std::string name = ReadOperandString(r);
  if (state::gGameMode == state::kModeStaffRoll) {
    screens::ShowStaffRollPicture(name);
    return 1;
  }
  presentation::gNamePlateState = presentation::kNamePlateHidden;
  presentation::gSpeakerPlateName.clear();
  // Fast effects keep the change but drop its animation; the frame still ends with it.
  const bool fastEffects =
      state::gVarBankG[SettingSlot::FastEffects] != 0 && state::gVarBankS[SysSlot::FullEffectsWhenSkipping] == 0;
  if (transition != 0 && fastEffects) transition = 4;
  // BG shows the new place alone; BGKEEP keeps the characters standing in front of it.
  if (r.opcode == Op::Bg && presentation::gSpriteCount != 0) presentation::ClearAllSprites(0);
  presentation::SetBackground(name, transition);
  if (transition == 0) return 0;
  state::gYieldRequest = 1;
  return 1;
}

int Mask(StepRecord& r) {
  presentation::SetMaskPicture(ReadOperandOptionalString(r));
  return 0;
}

int GalleryEntry(StepRecord& r) {
  state::MarkCgSeen(ReadOperandString(r));
  return 0;
}

}  // namespace koru::core::commands
