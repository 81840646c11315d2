// Clearing the message page into the backlog store, and laying out lines of text
// at once (the rewind backlog, the font chooser's sample, a loaded page, the gallery).
#pragma once

#include <cstdint>
#include <string>

#include "platform/string_list.h"

namespace koru::presentation {

// Records the page into the backlog store (while a game is in play) and clears it.
void ClearMessagePage();

// Lays out `lines` at once, without delays, in the colour 0xRRGGBB.
void RenderTextLinesInstant(int colour, const platform::StringList& lines);

// Releases every cell of the page (pictures deleted; kind, appear effect, line
// and command 0).
void ReleaseMessageCells();

}  // namespace koru::presentation
