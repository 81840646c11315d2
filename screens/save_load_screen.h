// The save and load screen.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

inline constexpr int kSaveSlotTableSize = 200;

// Per slot n (entry n - 1): 1 while "save%02d.sav" exists, and the header text
// of its file as last read or written.
inline int32_t gSlotExists[kSaveSlotTableSize] = {};
inline std::string gSlotHeaders[kSaveSlotTableSize];
// The slot saved last by hand (registry "LATEST_SAVE"); 0 none.
inline int32_t gLatestSaveSlot = 0;
// The page shown, from 0.
inline int32_t gSaveLoadPage = 0;
// Slot columns x rows, and that times the page count (0 until first worked out).
inline int32_t gSlotsPerPage = 0;
inline int32_t gSaveSlotTotal = 0;

void CloseSaveLoadScreen();

void DrawSaveLoadScreen();

void OpenSaveLoadScreen(int isSave, int fromWindowMenu);
void HandleSaveLoadClick(int buttons);
void TrackSaveLoadHover();
// Carries out what the confirmation panel accepted (overwrite, delete, load,
// overwrite by copy) for the slot under the pointer.
void ExecuteSaveLoadAction();
// The screen's graphs made again from their soft images (after the graphs were lost).
void RebuildSaveLoadGraphs();

}  // namespace koru::screens
