// Character sprites.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline constexpr int kSpriteSlots = 40;
// Picture name of each slot (set mode: the positions 0-4).
inline std::string gSpriteNames[kSpriteSlots];
// Set-mode positions in use (0-5), or -1 in free mode.
inline int32_t gSpriteCount = 0;
// Position of the last SPR record, kept with the backlog.
inline int32_t gLastSpriteCommandPos = 0;

// Removes every character and starts screen transition `transition` (0: none, the
// interpreter runs on).
void ClearAllSprites(int transition);

// Deletes sprite slot `slot`, or all of them for -1.
void DeleteCharSlot(int slot);

// Lays out the set-mode positions 0 .. gSpriteCount - 1 from gSpriteNames;
// transition >= 0 starts that screen transition afterwards.
void ShowSpriteSet(int transition);
// The sprite slots as a loaded game left them in the engine slots, shown again.
void RestoreCharSlots();

// The compositor's character step.
void DrawCharacterSprites();

}  // namespace koru::presentation
