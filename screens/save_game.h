// Saving and restoring the game state.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Saves slot `slot`; slot 0 writes the global data. 0 on success.
int SaveGame(int slot);

}  // namespace koru::screens
