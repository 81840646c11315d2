#include "screens/save_game.h"

namespace koru::screens {

int SaveGame(int) { return 0; }

int LoadGame(int) { return 1; }

}  // namespace koru::screens
