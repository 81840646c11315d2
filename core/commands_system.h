// The screen, game-state, variable and system commands of the opcode table,
// the timed sync events and ANIM: each reads its operands and hands the work to
// its owner (the screens, the save files, the flag banks, the per-game hooks).
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int GameInit(StepRecord& r);           // GAMEINIT (40)
int SceneTitle(StepRecord& r);         // TITLE (44)
int SaveControl(StepRecord& r);        // SAVECTRL (45)
int GameClear(StepRecord& r);          // GAMECLR (49)
int ExitGame(StepRecord& r);           // EXITGAME (50): the global data is saved before the panel asks
int Load(StepRecord& r);               // LOAD (51)
int SetName(StepRecord& r);            // SETNAME (53)
int Config(StepRecord& r);             // CONFIG (54)
int Viewer(StepRecord& r);             // VIEWER (55)
int Anim(StepRecord& r);               // ANIM (65)
int Maintenance(StepRecord& r);        // MAINTENANCE (66)
int Web(StepRecord& r);                // WEB (70)
int Special(StepRecord& r);            // SPECIAL (74): the hook runs, then the frame's stepping ends
int GameYield(StepRecord& r);          // GAME (78)
int Dictionary(StepRecord& r);         // DICT (95)
int SaveThumbnail(StepRecord& r);      // SAVE_THMB (96)
int ReadFlags(StepRecord& r);          // READFLAG (102)
int SeenFlags(StepRecord& r);          // SEENFLAG (103)
int FlagSet(StepRecord& r);            // FLAGSET (111)
int FlagSet2(StepRecord& r);           // FLAGSET2 (112)
int FullOpen(StepRecord& r);           // FULLOPEN (113)
int TitleMode(StepRecord& r);          // TITLEMODE (115)
int Sync(StepRecord& r);               // SYNC (116)

}  // namespace koru::core::commands
