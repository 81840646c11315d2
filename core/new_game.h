// A game's starting state from the configuration record: the variables of a
// game cleared and the engine slots that scripts read filled (text colours,
// message-window geometry, standing-character positions, the mirrored
// options), and the message speed derived from the settings. The global data
// (E, G, B20000-B29999, the read-line and seen-picture bits) is left alone.
#pragma once

namespace koru::core {

// Clears V, B0-B19999, F, S, D, R and L and the scene title, then fills S6,
// S7, S30-S37, S40-S49, S55-S84, S170-S174, S184-S195 and the option
// variables; applies the text speed and clears the backlog.
void ResetGameVariables();

// The x of the 15 standing-character positions into S70-S84 (the record's own
// positions, or spreads around the screen centre); S55-S69 = 0 and
// S170-S174 = 255.
void ResetSpritePositions();

// gMessageSpeed from the settings: the text-speed slider's value (through the
// "_system" speed buttons when there are any), else 255 or 180 by the fast-text
// switch.
void ApplyTextSpeed();

}  // namespace koru::core
