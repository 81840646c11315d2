#include "presentation/sprites.h"

#include "presentation/transitions.h"

namespace koru::presentation {

// The sprite layer's caches and effects come with the layer; the count and the
// transition are what the commands around it rely on.
void ClearAllSprites(int transition) {
  gSpriteCount = 0;
  StartTransition(transition);
}

void DeleteCharSlot(int) {}

void ShowSpriteSet(int) {}

void RestoreCharSlots() {}

void DrawCharacterSprites() {}

}  // namespace koru::presentation
