// The sound commands of the opcode table: voice (CV), effect (SE), music by number
// (MUSIC), the loop channels (SELOOP, SEOFF, LPSEFI, LPSEFO, LPSEXF), the free slots
// (MULTI) and the background voices (BGCV). Each hands its operands to the sound channels.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Voice(StepRecord& r);                // CV (20)
int SoundEffect(StepRecord& r);          // SE (21)
int LoopSound(StepRecord& r);            // SELOOP (22)
int LoopSoundOff(StepRecord& r);         // SEOFF (23)
int Music(StepRecord& r);                // MUSIC (25)
int MultiSound(StepRecord& r);           // MULTI (90)
int LoopSoundFadeOut(StepRecord& r);     // LPSEFO (97)
int LoopSoundFadeIn(StepRecord& r);      // LPSEFI (100)
int LoopSoundCrossFade(StepRecord& r);   // LPSEXF (101)
int BackgroundVoice(StepRecord& r);      // BGCV (106)

}  // namespace koru::core::commands
