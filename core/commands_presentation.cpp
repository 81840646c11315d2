/*
 * Script commands for pictures, screen effects and the message window. Each reads its operands
 * from the step record in the order the record holds them and hands them to the presentation
 * layer. A return of 1 ends the frame's stepping, so the transition, fade or page clear it started
 * can run; 0 lets the next command follow at once. Some commands steer stepping through shared
 * globals instead (gYieldRequest, gForcedSteps, gBlockingEffect), and several read the skip flag
 * and the S and G variable banks.
 */
#include "core/commands_presentation.h"

#include <string>

#include "core/interpreter.h"
#include "presentation/background.h"
#include "presentation/bg_animation.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/container.h"
#include "state/game_state.h"
#include "state/seen_pictures.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core::commands {

namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
namespace G = state::WindowGeometry;
namespace Op = script::Op;

// Resets both the plate state and the stored speaker name; Background and Sprites call it before
// changing the picture.
void HideNamePlate() {
  presentation::gNamePlateState = presentation::kNamePlateHidden;
  presentation::gSpeakerPlateName.clear();
}

int Background(StepRecord& r) {
  int transition = ReadOperandU8(r);
  const std::string name = ReadOperandString(r);
  // During the staff roll the picture goes to the roll alone: no plate, sprite or transition
  // change is made, and stepping ends.
  if (state::gGameMode == state::kModeStaffRoll) {
    screens::ShowStaffRollPicture(name);
    return 1;
  }
  HideNamePlate();
  // Fast effects keep the change but drop its animation; the frame still ends with it.
  const bool fastEffects =
      state::gVarBankG[SettingSlot::FastEffects] != 0 && state::gVarBankS[SysSlot::FullEffectsWhenSkipping] == 0;
  // Example: transition 7, with fast effects on and the full-effects-while-skipping slot at 0,
  // becomes 4; a transition of 0 stays 0.
  if (transition != 0 && fastEffects) transition = 4;
  // BG shows the new place alone; BGKEEP keeps the characters standing in front of it.
  if (r.opcode == Op::Bg && presentation::gSpriteCount != 0) presentation::ClearAllSprites(0);
  presentation::SetBackground(name, transition);
  // An immediate change keeps stepping; any other transition requests a yield and ends the frame's
  // stepping.
  if (transition == 0) return 0;
  state::gYieldRequest = 1;
  return 1;
}

int Shake(StepRecord& r) {
  const int mode = ReadOperandU8(r);
  // Only the low byte of each 16-bit operand is kept: 300 becomes 44.
  const int amplitude = ReadOperandU16(r) & 0xFF;
  const int duration = ReadOperandU16(r) & 0xFF;
  presentation::Shake& s = presentation::gShake;
  s.mode = mode + 1;
  s.amplitude = amplitude == 0 ? 10 : amplitude;
  // Example: duration 250 gives 25 frames, or 12 while skipping; 0 means 80, giving 8; 5 gives 0
  // frames, which is raised to 2.
  int frames = (duration == 0 ? 80 : duration) / 10;
  if (state::gSkipActive != 0) frames /= 2;
  if (frames == 0) frames = 2;
  s.remaining = s.divisor = frames;
  s.frameCounter = 0;
  // The shake holds the game through gBlockingEffect rather than through the return value, which
  // is 0.
  state::gBlockingEffect = state::kEffectEffect;
  return 0;
}

int WindowOpen(StepRecord& r) {
  presentation::StartWindowOpenFade(ReadOperandI16(r));
  return 1;
}

int WindowClose(StepRecord& r) {
  presentation::StartWindowCloseFade(ReadOperandI16(r));
  return 1;
}

int Mask(StepRecord& r) {
  presentation::SetMaskPicture(ReadOperandOptionalString(r));
  return 0;
}

int Overlay(StepRecord& r) {
  const int transition = ReadOperandU8(r);
  presentation::SetOverlayPicture(ReadOperandOptionalString(r), transition);
  return 0;
}

int MakeMask(StepRecord& r) {
  presentation::MakeTransitionMask(ReadOperandU8(r));
  return 0;
}

int WindowShown(StepRecord& r) {
  state::gVarBankS[SysSlot::MessageWindowShown] = ReadOperandU8(r);
  return 0;
}

namespace {
// The window menu is greyed while a scroll holds the game: a choice made meanwhile
// would be taken only after it.
void GreyMenuWhilePanning(bool panning) { screens::UpdateWindowMenuState(panning ? 3 : 0); }
}  // namespace

int ScrollPicture(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  const int direction = ReadOperandU8(r);
  const int speed = ReadOperandU8(r);
  // GreyMenuWhilePanning is handed over so the scroll layer can set the window menu state.
  presentation::ScrollPicture(name, direction, speed, GreyMenuWhilePanning);
  return 0;
}

int GalleryEntry(StepRecord& r) {
  state::MarkCgSeen(ReadOperandString(r));
  return 0;
}

int Update(StepRecord& r) {
  presentation::StartTransition(ReadOperandU8(r));
  return 1;
}

int ClearPage(StepRecord&) {
  presentation::ClearMessagePage();
  return 1;
}

int MaskFade(StepRecord& r) {
  const int duration = ReadOperandI16(r);
  const std::string name = ReadOperandString(r);
  // Both operands are read first so the record is consumed whole; while skipping, the fade is
  // dropped and stepping goes on.
  if (state::gSkipActive != 0) return 0;
  presentation::StartMaskPictureTransition(duration, name);
  return 1;
}

int FlushPictures(StepRecord&) {
  presentation::FlushPictureCaches();
  InterpOps().rebuildAllGraphs(1);
  return 0;
}

int ChangeTextWindow(StepRecord& r) {
  presentation::gCustomWindowPictureName = ReadOperandString(r);
  int32_t* s = state::gVarBankS;
  // The ten 16-bit operands land in these S-bank geometry slots in exactly this order, so the list
  // must match the record's layout.
  for (int slot : {G::WindowX, G::WindowY, G::TextOffsetX, G::TextOffsetY, G::TextAreaWidth, G::TextAreaHeight,
                   G::NamePlateX, G::NamePlateY, G::ClickIconX, G::ClickIconY}) {
    s[slot] = ReadOperandI16(r);
  }
  presentation::SetTextWindowMode(2);
  return 0;
}

int TextWindowMode(StepRecord& r) {
  presentation::SetTextWindowMode(ReadOperandU8(r));
  return 0;
}

int BackgroundZoom(StepRecord& r) {
  const int zoom = ReadOperandI16(r);
  const int time = ReadOperandI16(r);
  const int x = ReadOperandI16(r);
  const int y = ReadOperandI16(r);
  presentation::SetBgZoom(zoom, time, x, y);
  // A zoom with time 0 sets gForcedSteps to 1 instead of ending stepping.
  if (time == 0) state::gForcedSteps = 1;
  return 0;
}

int BackgroundAnimation(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  const int transition = ReadOperandU8(r);
  // The loop flag is stored before the frame animation starts, and the transition is started after
  // it.
  presentation::gBgAnimLoop = ReadOperandU8(r);
  presentation::StartBgFrameAnimation(name);
  presentation::StartTransition(transition);
  return 0;
}

int Effect(StepRecord& r) {
  const std::string name = ReadOperandString(r);
  presentation::StartEffect(name, ReadOperandU8(r), 0);
  return 0;
}

}  // namespace koru::core::commands
