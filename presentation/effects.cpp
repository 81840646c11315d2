// The effect runtime: the ticks, the commands of the compiled code, stopping and
// the hold of the script (presentation/effects.h).
#include "presentation/effects.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "presentation/screen_shake.h"
#include "sound/channels.h"
#include "state/game_state.h"

namespace koru::presentation {
namespace {

constexpr int kCommandsPerTick = 10;
constexpr int kIdleFrames = 1000;
constexpr int kShakeAmplitude = 5;
constexpr int kShakeBackground = 4;


// A byte of the slot's code; every read past the code is 0, the end command.
int CodeByte(int slot, int64_t at) {
  const int64_t length = std::clamp(gEffectCodeLengths[slot], 0, kEffectCodeSize);
  return at >= 0 && at < length ? gEffectCode[slot][at] : 0;
}
int CodeSigned(int slot, int64_t at) { return static_cast<int8_t>(CodeByte(slot, at)); }
int CodeWord(int slot, int64_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(CodeByte(slot, at) | CodeByte(slot, at + 1) << 8));
}

int32_t Saturated(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int32_t Frame(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, kEffectFrameCount)); }
int32_t Alpha(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 255)); }

// The next value of table n: at the end it goes on at the table's loop-back
// entry. An empty table answers 0.
int32_t NextTableValue(int slot, int n) {
  const int length = std::clamp(gEffectTableLengths[slot][n], 0, kEffectTableSize);
  if (length == 0) return 0;
  int32_t& index = gEffectTableReadIndices[slot][n];
  if (index < 0 || index >= length) index = 0;
  const int32_t value = gEffectTables[slot][n][index];
  if (++index >= length) index = std::clamp(gEffectTableLoopBacks[slot][n], 0, length - 1);
  return value;
}

// The source named by the code byte at `at`: 0-9 a table, 10-19 a register;
// other bytes answer 0.
int32_t SourceAt(int slot, int64_t at) {
  const int b = CodeByte(slot, at);
  if (b < kEffectTables) return NextTableValue(slot, b);
  if (b < kEffectTables + kEffectRegisters) return gEffectRegisters[slot][b - kEffectTables];
  return 0;
}

int32_t CloneValue(int slot, int raw, int32_t current) {
  if (raw == kEffectCloneKeep) return current;
  if (raw >= -kEffectCloneLimit && raw <= kEffectCloneLimit) return raw;
  if (raw >= kEffectCloneTable && raw < kEffectCloneTable + kEffectTables) return NextTableValue(slot, raw - kEffectCloneTable);
  if (raw >= kEffectCloneRegister && raw < kEffectCloneRegister + kEffectRegisters) return gEffectRegisters[slot][raw - kEffectCloneRegister];
  return 0;
}

// Commands of three forms on a 16-bit value: = value, += value, = source.
// Answers the command's length.
int WordForms(int slot, int form, int32_t& field) {
  const int64_t pc = gEffectPcs[slot];
  switch (form) {
    case 0:
      field = CodeWord(slot, pc + 1);
      return 3;
    case 1:
      field = Saturated(int64_t{field} + CodeWord(slot, pc + 1));
      return 3;
    default:
      field = SourceAt(slot, pc + 1);
      return 2;
  }
}

// A turn in 256ths: = byte, + signed byte wrapping at 256, = source.
void TurnForms(int slot, int form, int32_t& field) {
  const int64_t pc = gEffectPcs[slot];
  if (form == 0) {
    field = CodeByte(slot, pc + 1);
  } else if (form == 1) {
    field = static_cast<int32_t>((int64_t{field} + CodeSigned(slot, pc + 1)) & 255);
  } else {
    field = SourceAt(slot, pc + 1);
  }
}

void SetClone(int slot) {
  const int64_t pc = gEffectPcs[slot];
  const int c = CodeByte(slot, pc + 1);
  if (c >= kEffectClones) return;
  int32_t* fields[6] = {&gEffectCloneFrames[slot][c], &gEffectCloneXs[slot][c],     &gEffectCloneYs[slot][c],
                        &gEffectCloneAlphas[slot][c], &gEffectCloneZooms[slot][c], &gEffectCloneAngles[slot][c]};
  for (int i = 0; i < 6; ++i) *fields[i] = CloneValue(slot, CodeWord(slot, pc + 2 + 2 * i), *fields[i]);
}

void SetRegister(int slot, int form) {
  const int64_t pc = gEffectPcs[slot];
  const int r = CodeByte(slot, pc + 1);
  int32_t value = 0;
  if (form == 0) value = CodeWord(slot, pc + 2);
  if (form == 2) value = SourceAt(slot, pc + 2);
  if (r >= kEffectRegisters) return;
  int32_t& reg = gEffectRegisters[slot][r];
  reg = form == 1 ? Saturated(int64_t{reg} + CodeWord(slot, pc + 2)) : value;
}

// The loop end of a loop counted in `count`: the last pass goes on after it,
// every other pass jumps back. A count of 0 runs for ever and ends the tick at
// each pass; a negative one runs for ever without ending it.
int LoopEnd(int slot, int32_t& count) {
  int32_t& pc = gEffectPcs[slot];
  const int32_t passes = count;
  pc = passes == 1 ? pc + 3 : CodeWord(slot, int64_t{pc} + 1);
  if (passes == 0) return 2;
  if (passes > 0) --count;
  return 0;
}

void StopSlot(int slot, bool startChain) {
  gEffectSlotNames[slot].clear();
  if (gEffectSlotStates[slot] == kEffectFree) return;
  ReleaseEffectPictures(slot);
  gEffectSlotStates[slot] = kEffectFree;
  gEffectNames[slot].clear();
  if (startChain && !gEffectChainNames[slot].empty()) StartEffect(std::string(gEffectChainNames[slot]), slot, 0);
}

}  // namespace

bool EffectObjectWaits() { return gEffectWaitMode != kEffectWaitNone; }

int ReadEffectSource(int slot) {
  if (!ValidEffectSlot(slot)) return 0;
  return SourceAt(slot, int64_t{gEffectPcs[slot]} + 1);
}

int RunEffectCommand(int slot) {
  if (!ValidEffectSlot(slot)) return 1;
  int32_t& pc = gEffectPcs[slot];
  const int op = CodeByte(slot, pc);
  const int64_t at = pc;
  switch (op) {
    case kEffectEnd:
      gEffectWaits[slot] = 1;
      StopEffect(slot);
      return 3;
    case kEffectFrame:
    case kEffectFrame + 1:
    case kEffectFrame + 2: {
      int32_t& frame = gEffectFrames[slot];
      if (op == kEffectFrame) frame = CodeByte(slot, at + 1);
      if (op == kEffectFrame + 1) frame = Frame(int64_t{frame} + CodeSigned(slot, at + 1));
      if (op == kEffectFrame + 2) frame = Frame(SourceAt(slot, at + 1));
      pc += 2;
      gEffectWaits[slot] = gEffectTicksPerFrame[slot];
      return 1;
    }
    case kEffectX:
    case kEffectX + 1:
    case kEffectX + 2:
      pc += WordForms(slot, op - kEffectX, gEffectXs[slot]);
      return 0;
    case kEffectY:
    case kEffectY + 1:
    case kEffectY + 2:
      pc += WordForms(slot, op - kEffectY, gEffectYs[slot]);
      return 0;
    case kEffectAlpha:
      gEffectAlphas[slot] = CodeByte(slot, at + 1);
      pc += 2;
      return 0;
    case kEffectAlpha + 1:
      gEffectAlphas[slot] = Alpha(int64_t{gEffectAlphas[slot]} + CodeSigned(slot, at + 1));
      pc += 2;
      return 0;
    case kEffectAlpha + 2:
      gEffectAlphas[slot] = Alpha(SourceAt(slot, at + 1));
      pc += 2;
      return 0;
    case kEffectAngle:
    case kEffectAngle + 1:
    case kEffectAngle + 2:
      TurnForms(slot, op - kEffectAngle, gEffectRegR[slot]);
      pc += 2;
      return 0;
    case kEffectWait: {
      const int ticks = CodeByte(slot, at + 1);
      gEffectWaits[slot] = ticks != 0 ? ticks : gEffectTicksPerFrame[slot];
      pc += 2;
      return 1;
    }
    case kEffectTicksPerFrame:
      gEffectTicksPerFrame[slot] = CodeByte(slot, at + 1);
      pc += 2;
      return 0;
    case kEffectLoop:
      gEffectLoopCounts[slot] = CodeWord(slot, at + 1);
      pc += 3;
      return 0;
    case kEffectLoopEnd:
      return LoopEnd(slot, gEffectLoopCounts[slot]);
    case kEffectInnerLoop:
      gEffectInnerLoopCounts[slot] = CodeWord(slot, at + 1);
      pc += 3;
      return 0;
    case kEffectInnerLoopEnd:
      return LoopEnd(slot, gEffectInnerLoopCounts[slot]);
    case kEffectZoom:
    case kEffectZoom + 1:
    case kEffectZoom + 2:
      pc += WordForms(slot, op - kEffectZoom, gEffectZooms[slot]);
      return 0;
    case kEffectHalt:
      gEffectWaitMode = kEffectWaitNone;
      gEffectSlotStates[slot] = kEffectHalted;
      gEffectWaits[slot] = 1;
      return 2;
    case kEffectEndTick:
      pc += 1;
      return 2;
    case kEffectLayer:
      gEffectLayers[slot] = CodeByte(slot, at + 1);
      pc += 2;
      return 0;
    case kEffectShake: {
      const int on = CodeByte(slot, at + 1);
      if (on == 0) gShake.mode = 0;
      if (on == 1) {
        gShake.mode = kShakeBackground;
        gShake.amplitude = kShakeAmplitude;
      }
      pc += 2;
      return 0;
    }
    case kEffectSound: {
      const int n = CodeByte(slot, at + 1);
      pc += 2;
      if (n >= 1 && n <= kEffectSounds && !gEffectSoundNames[slot][n - 1].empty()) {
        sound::PlayMultiSound(gEffectSoundNames[slot][n - 1]);
      }
      return 0;
    }
    case kEffectRegister:
    case kEffectRegister + 1:
    case kEffectRegister + 2:
      SetRegister(slot, op - kEffectRegister);
      pc += op == kEffectRegister + 2 ? 3 : 4;
      return 0;
    case kEffectClone:
      SetClone(slot);
      pc += 14;
      return 0;
    case kEffectTurnY:
    case kEffectTurnY + 1:
    case kEffectTurnY + 2:
      TurnForms(slot, op - kEffectTurnY, gEffectRegRY[slot]);
      pc += 2;
      return 0;
    case kEffectTurnX:
    case kEffectTurnX + 1:
    case kEffectTurnX + 2:
      TurnForms(slot, op - kEffectTurnX, gEffectRegRX[slot]);
      pc += 2;
      return 0;
    case kEffectDistance:
      gEffectRegD[slot] = CodeWord(slot, at + 1);
      pc += 3;
      return 0;
    default:
      return 1;
  }
}

void StepEffects() {
  const int ticks = std::max(state::gLagFrames, 0) + 1;
  for (int tick = 0; tick < ticks; ++tick) {
    for (int slot = 0; slot < kEffectSlots; ++slot) {
      if (gEffectSlotStates[slot] == kEffectFree) continue;
      if (gEffectWaits[slot] > 0 && --gEffectWaits[slot] > 0) continue;
      if (gEffectSlotStates[slot] != kEffectRunning) continue;
      for (int n = 0; n < kCommandsPerTick; ++n) {
        if (RunEffectCommand(slot) != 0) break;
      }
    }
  }
}

void StopEffect(int slot) {
  gEffectWaitMode = kEffectWaitNone;
  gShake.mode = 0;
  if (slot == -1) {
    // Everything stops: a chain started here would outlive the stop.
    for (int s = 0; s < kEffectSlots; ++s) StopSlot(s, false);
    for (std::string& name : gEffectSlotNames) name.clear();
    return;
  }
  if (ValidEffectSlot(slot)) StopSlot(slot, true);
}

void RunEffectsUntilIdle() {
  for (int n = 0; n < kIdleFrames && gEffectWaitMode != kEffectWaitNone; ++n) StepEffects();
}

}  // namespace koru::presentation
