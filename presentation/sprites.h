// Character sprites.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Deletes sprite slot `slot`, or all of them for -1.
void DeleteCharSlot(int slot);

// The compositor's character step.
void DrawCharacterSprites();

}  // namespace koru::presentation
