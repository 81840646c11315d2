#include "core/new_game.h"

namespace koru::core {

void ResetGameVariables() {}

}  // namespace koru::core
