#include "screens/save_game.h"

namespace koru::screens {

int SaveGame(int) { return 0; }

}  // namespace koru::screens
