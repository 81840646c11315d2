// Reads the "_sys_mes" and "_system" definition entries into the tables of
// state/system_definitions.h and the sound globals, once at start, after the
// script slots exist.
#pragma once

#include <string>

namespace koru::core {

// Sets the confirmation texts to their defaults and reads "_sys_mes" and
// "_system" (each loaded into script slot 1); a missing entry leaves the
// defaults. Lines whose numbers reach past a table are ignored.
void LoadSystemDefinitions();

// The two readers on their own, one line at a time (the line as the entry holds it).
void ApplySysMesLine(const std::string& line);
void ApplySystemLine(const std::string& line);
// The configuration items of the ten-slider volume page, after both entries.
void ApplyExtendedVolumeItems();

}  // namespace koru::core
