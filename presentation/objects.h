// Objects and the face picture.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline constexpr int kObjectSlots = 32;
// Picture name of each object (empty: none); saved with a game.
inline std::string gObjectNames[kObjectSlots];
// The face picture's remapped name (empty: none); saved with a game.
inline std::string gFaceName;

// Pixels by which the face picture shifts the message text to the right; 0 without face.
inline int32_t gFaceTextIndent = 0;

// Deletes object `index`, or all of them for -1.
void DeleteObject(int index);
// The objects as a loaded game left them in the engine slots, shown again.
void RestoreObjects();

// Shows the face picture `name` (empty: none); transition >= 0 starts that
// screen transition afterwards.
void SetFacePicture(const std::string& name, int transition);

// The face picture beside the message text (drawn by the compositor with the
// window): state 0 none, 1 shown, 2 shown with a part; positions on the game
// screen, the part relative to the face.
inline int32_t gFaceState = 0;
inline int32_t gFaceGraph = -1;
inline int32_t gFacePartGraph = -1;
inline int32_t gFaceX = 0;
inline int32_t gFaceY = 0;
inline int32_t gFacePartDx = 0;
inline int32_t gFacePartDy = 0;

// The compositor's object step: the objects whose state equals `key`.
void DrawObjectsAtLayer(int key);

}  // namespace koru::presentation
