// The system texts and the finer layout a game gives in its "_sys_mes" and
// "_system" definition entries.
#pragma once

#include <string>

namespace koru::core {

// Texts of the confirmation panel (from "_sys_mes").
inline std::string gConfirmExitText;
inline std::string gConfirmTitleText;
inline std::string gConfirmEndReplayText;

// Reads "_sys_mes" and "_system" once during start-up; a missing entry leaves
// the defaults.
void LoadSystemDefinitions();

}  // namespace koru::core
