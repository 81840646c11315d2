// The per-game state at its starting values.
#pragma once

namespace koru::core {

// Clears a game's variables and fills the engine slots scripts read.
void ResetGameVariables();

}  // namespace koru::core
