#include "presentation/sprites.h"

namespace koru::presentation {

void DeleteCharSlot(int) {}

}  // namespace koru::presentation
