// The start-up sequence that brings every subsystem up before the first frame.
#pragma once

#include <string>

namespace koru::core {

// On a failure sets gQuitRequested and returns, leaving the later steps undone.
void StartUp();

// True once start-up has loaded the global save data: only then may shutdown
// write it back (writing defaults over the player's progress would lose it).
inline bool gGlobalDataLoaded = false;

// The data folder's "save" folder, which holds the save files; empty: "save"
// relative to the working folder (the data folder).
inline std::string gSaveFolder;

}  // namespace koru::core
