// The interpreter's own commands (line records, conditions, choice heads, jumps, calls and
// waits), for the opcode table.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int TextLine(StepRecord& r);
int CommentLine(StepRecord& r);
int BlankLine(StepRecord& r);
int PageWaitLine(StepRecord& r);
int ClickWaitLine(StepRecord& r);
int CalcLine(StepRecord& r);
int BlockOpen(StepRecord& r);
int BlockClose(StepRecord& r);
int ChoiceItemReached(StepRecord& r);
int SpeakerSlotLine(StepRecord& r);
int SpeakerNameLine(StepRecord& r);

int Condition(StepRecord& r);  // IF and LOOP
int Else(StepRecord& r);
int ChoiceHead(StepRecord& r);  // SELECT, CLICKMAP, SWITCH, CJMP
int Break(StepRecord& r);

int Jump(StepRecord& r);  // JMP, CHAIN
int Call(StepRecord& r);
int Go(StepRecord& r);
int EndOrReturn(StepRecord& r);
int Call2(StepRecord& r);
int ExitReplay(StepRecord& r);

int Stop(StepRecord& r);
int Sleep(StepRecord& r);
int Until(StepRecord& r);
int Click(StepRecord& r);
int Vsync(StepRecord& r);

}  // namespace koru::core::commands
