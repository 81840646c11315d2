// The per-game hook points: where the common engine calls the game's own unit.
// In this game only the picture-name hook does something (the battle hooks
// live with the battle mini-game).
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Upper-cases a picture name and passes a non-empty one through the picture
// variants; an empty name stays empty.
std::string RemapPictureName(const std::string& name);

void RunGameStartupHook();
void DrawGameWindowHook();
void RunGameRestoreHook();
// DICT (opcode 95) and SPECIAL (opcode 74): no effect in this game.
void RunDictCommand(uint16_t number);
void RunSpecialCommand(uint8_t number);
// Quick-button actions 12 and 13.
void RunQuickButtonHook();

}  // namespace koru::presentation
