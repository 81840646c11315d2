// The start-up sequence that brings every subsystem up before the first frame,
// and its log.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::core {

// On a failure sets gQuitRequested and returns, leaving the later steps undone.
void StartUp();

// True when start-up ended because the game could not come up (no window, no
// script archive, no first script); the reason went to standard error, and
// nothing is written into the data folder.
inline bool gStartupFailed = false;

// True once start-up has loaded the global save data: only then may shutdown
// write it back (writing defaults over the player's progress would lose it).
inline bool gGlobalDataLoaded = false;

// The start-up log switches: "KR_LOG_INIT" (developer) and "INIT_LOG" (user).
inline int32_t gStartupLogA = 0;
inline int32_t gStartupLogB = 0;
// Lines of the start-up log while the sequence runs.
inline platform::StringList gStartupLog;
// "起動ログ.txt": every logged step rewrites it whole (Shift-JIS lines joined by CR LF).
inline constexpr char kStartupLogFileName[] = "\x8bN\x93\xae\x83\x8d\x83O.txt";

// day x 86400 + hour x 3600 + minute x 60 + second of the local time at start.
inline uint32_t gRandomSeed = 0;

// The working folder (the data folder).
inline std::string gCurrentFolder;

// When a start-up log switch is on: adds `line` and rewrites the log file.
void LogStartupStep(const std::string& line);

// Loads the definition entry `name` ("_sprset" or "_bgset") into script slot 1
// and expands it with `mode` (0 sprites, 1 backgrounds); a missing entry leaves
// the set as it was.
void LoadSetDefinition(const char* name, int mode);

// The glyph cell of a font size is (size + 12) x (size + 22) and the atlas file
// keeps each side in one byte: the registry adjustment is dropped when it would
// make a side 0 or less, or above 255. Answers the size to use.
int32_t UsableFontSize(int32_t baseSize, int32_t adjustment);

KORU_FRESH_STATE(Startup, gStartupFailed, gGlobalDataLoaded, gStartupLogA, gStartupLogB, gStartupLog, gRandomSeed,
    gCurrentFolder);

}  // namespace koru::core
