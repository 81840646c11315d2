// Saving and restoring the game state.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// Saves slot `slot`; slot 0 writes the global data. 0 on success.
int SaveGame(int slot);

// Loads slot `slot`; slot 0 reads the global data at start-up. 0 on success.
int LoadGame(int slot);

}  // namespace koru::screens
