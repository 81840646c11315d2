// The picture, screen and message-window commands of the opcode table: BG, GRA and BGKEEP
// with their transition operand, MASK and MFADE (rule pictures), GRA_ENTRY, OVR, MAKE_MASK,
// UPDATE, MEMCLR, BGZOOM, SCROLL, BG_ANIM, SHAKE, MANPU, the message window (WIN_OPEN,
// WIN_CLOSE, TW_SET, CLS, CHG_TW, TW_MODE). Each hands its operands to its layer.
#pragma once

#include "core/opcode_table.h"

namespace koru::core::commands {

int Background(StepRecord& r);         // BG, GRA (16) and BGKEEP (17)
int Shake(StepRecord& r);              // SHAKE (35)
int WindowOpen(StepRecord& r);         // WIN_OPEN (36)
int WindowClose(StepRecord& r);        // WIN_CLOSE (37)
int Mask(StepRecord& r);               // MASK (46)
int Overlay(StepRecord& r);            // OVR (56)
int MakeMask(StepRecord& r);           // MAKE_MASK (68)
int WindowShown(StepRecord& r);        // TW_SET (69)
int ScrollPicture(StepRecord& r);      // SCROLL (75)
int GalleryEntry(StepRecord& r);       // GRA_ENTRY (77): the picture counts as seen in the gallery
int Update(StepRecord& r);             // UPDATE (79)
int ClearPage(StepRecord& r);          // CLS (84)
int MaskFade(StepRecord& r);           // MFADE (86)
int FlushPictures(StepRecord& r);      // MEMCLR (89)
int ChangeTextWindow(StepRecord& r);   // CHG_TW (91)
int TextWindowMode(StepRecord& r);     // TW_MODE (92)
int BackgroundZoom(StepRecord& r);     // BGZOOM (99)
int BackgroundAnimation(StepRecord& r);  // BG_ANIM (105)
int Effect(StepRecord& r);             // MANPU, OBJECT (109)

// Hides the speaker's name plate, as a new picture or sprite set does.
void HideNamePlate();

}  // namespace koru::core::commands
