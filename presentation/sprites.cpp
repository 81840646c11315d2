#include "presentation/sprites.h"

namespace koru::presentation {

void DeleteCharSlot(int) {}

void DrawCharacterSprites() {}

}  // namespace koru::presentation
