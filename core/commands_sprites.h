// The character, object and face commands of the opcode table: the sprite set (SPR,
// CLRS, BRING, SET_SPR), the blocking sprite animations (IN_SPR, OUT_SPR, MOV_SPR), free
// slots (CHAR, DEL_CHAR, POS_SPR, TRANS_SPR, ZOOM_SPR), objects (the object mode, OBJ_SET,
// OBJ_DEL, OBJ_IN/OUT/MOV, the object parameters, OBJ) and FACE.
//
// Counts and indexes that a hand-written or damaged record may carry beyond their tables
// are ignored with a report; the record is still read whole.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Sprites(StepRecord& r);          // SPR (18)
int ClearSprites(StepRecord& r);     // CLRS, CLRB (19)
int Bring(StepRecord& r);            // BRING (43)
int ObjectMode(StepRecord& r);       // object mode (58)
int ObjectSet(StepRecord& r);        // OBJ_SET (59)
int ObjectDelete(StepRecord& r);     // OBJ_DEL (60)
int ObjectAnimate(StepRecord& r);    // OBJ_IN, OBJ_OUT, OBJ_MOV (61)
int ObjectParameters(StepRecord& r); // object parameters (64)
int Face(StepRecord& r);             // FACE (71)
int ObjectFieldValues(StepRecord& r);     // OBJ (73)
int SpriteAnimation(StepRecord& r);  // IN_SPR, OUT_SPR, MOV_SPR (80-82)
int PositionSprite(StepRecord& r);   // POS_SPR (85)
int CharSlot(StepRecord& r);         // CHAR (87)
int DeleteChar(StepRecord& r);       // DEL_CHAR (88)
int SpriteAlpha(StepRecord& r);      // TRANS_SPR (93)
int SpriteZoom(StepRecord& r);       // ZOOM_SPR (94)
int SpriteLayout(StepRecord& r);     // SET_SPR (104)

}  // namespace koru::core::commands
