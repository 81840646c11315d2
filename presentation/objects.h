// Objects and the face picture.
//
// Objects: 32 free pictures that scripts place anywhere on the screen. Each has an
// eight-value record in the S bank at SysSlot::ObjSlots + 8k, saved with a game and
// written by scripts too: [0] state, which is also the layer key the compositor
// draws it at (0 none; OBJ_SET sets 2; 1 behind the characters, 2 in front of them,
// 3 over the message window), [1] x, [2] y, [3] opacity 0-255, [4]-[6] cleared when
// an object is set, [7] not used here. Names are used as given (not remapped).
//
// Face: one picture, optionally with one part, beside the message text, placed
// relative to the message window by the configured anchors (faceAnchorX/Y,
// faceBaseX/Y); with faceShiftsText the text moves right by the face's width and
// the characters per line (S190) shrink to what is left of the text area.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/fresh_state.h"
#include "platform/handles.h"

namespace koru::presentation {

inline constexpr int kObjectSlots = 32;
inline constexpr int kObjectRecordSize = 8;
// Picture name of each object (empty: none); saved with a game.
inline std::string gObjectNames[kObjectSlots];
// The graph of each object (-1 none); the soft image stays in the picture cache.
inline std::array<int32_t, kObjectSlots> gObjectGraphs = platform::NoHandles<kObjectSlots>();

// Element `field` (0-7) of object `slot`'s record in the S bank.
int32_t& ObjectField(int slot, int field);

// OBJ_SET: slot 0-31 shows `name` at (x, y), state 2, opacity 255; a missing
// picture keeps the record but draws nothing. Other slots: nothing.
void SetObject(int slot, const std::string& name, int x, int y);
// OBJ_DEL: slot 0-31, or 255 / -1 for all: state 0, name and graph gone.
void DeleteObject(int slot);
// OBJ_IN (kind 0) slides the object from (x, y) to where it stands while fading
// in; OBJ_OUT (1) slides it to (x, y) while fading out (it keeps its slot);
// OBJ_MOV (2) moves it to (x, y). Blocking: runs whole frames (input, sound,
// compositor, present) until it ends; the end state is set in every case.
void AnimateObject(int kind, int slot, int milliseconds, int x, int y);
// After a load or a graphics rebuild: every object with a name gets its graph
// again, a hidden one (state 0) too.
void RestoreObjects();

// The object flying in now (OBJ_IN under way; slot -1 none) and the place its
// flight ends at, which its record no longer holds while it flies.
struct ObjectFlight {
  int32_t slot = -1;
  int32_t endX = 0;
  int32_t endY = 0;
};
inline ObjectFlight gObjectFlight;
// A save made while an object flies in holds it where the flight ends: the
// loaded game runs the flight's record again, which flies the object in to the
// place its record holds. `bankS` is the S bank as the save writes it; nothing
// changes while no object flies in.
void SettleObjectFlightInto(int32_t* bankS);

// The compositor's object step: the objects whose state equals `key`, in slot
// order, at their opacity.
void DrawObjectsAtLayer(int key);

// The face picture's remapped name (empty: none); saved with a game.
inline std::string gFaceName;
// Pixels by which the face picture shifts the message text to the right; 0 without face.
inline int32_t gFaceTextIndent = 0;

// FACE, and every restore of the face: a plain picture, or a compound of the
// sprite set ("#" name: the face and one part, each with an offset); the empty
// name removes the face (no transition). transition >= 0 starts that screen
// transition afterwards.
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

KORU_FRESH_STATE(Objects, gObjectNames, gObjectGraphs, gObjectFlight, gFaceName, gFaceTextIndent, gFaceState, gFaceGraph,
    gFacePartGraph, gFaceX, gFaceY, gFacePartDx, gFacePartDy);

}  // namespace koru::presentation
