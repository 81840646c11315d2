// The interpreter of the four script slots: one record per step, the hold checks, the line
// records, conditions, choice blocks, jumps, calls and waits. The other commands run through
// the opcode table (core/opcode_table.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/interpreter_state.h"

namespace koru::core {

// Executes one record of the script in `slot` (slot 1 instead while a CALL2 sub-script
// runs); true ends this frame's stepping.
bool StepScript(int slot);

// MarkLineRead for a text or speaker line, and the quick buttons refreshed when
// the line's read state changed (skip's button follows it).
int32_t MarkTextLineRead(int slot);


// What the line and flow records hand to other subsystems: their owners' operations by
// default; tests put recorders here.
struct InterpreterOps {
  // Message text: the player-name markers replaced; a text line handed to the page layout
  // with its colour (gPendingMessage, gTextColor, LayoutPendingMessage); the speaker set
  // (SetSpeakerName and gPageSpeaker); the auto-mode wait; the text length gathered for an
  // explicit wait, answered and set to 0; a name plate kept from the last page dropped.
  std::string (*substitutePlayerNames)(std::string_view text);
  void (*layoutText)(const std::string& text, int32_t colour);
  void (*setSpeakerName)(const std::string& name, int32_t colour);
  int (*setAutoModeWait)(int length);
  int (*takeCharsSinceWait)();
  void (*dropKeptNamePlate)();
  // Holds: a message-window fade runs; an effect object waits (gEffectWaitMode).
  bool (*windowFadeRunning)();
  bool (*effectObjectWaits)();
  // Choices and click maps: shown from the choice tables, they later move slot 0.
  void (*startChoiceSelect)();
  void (*startClickMap)(const std::string& name);
  // Pictures and sprites around jumps.
  void (*rebuildAllGraphs)(int mode);
  void (*resetSpritePositions)();
  // Screens: the end of a scene replay (back to the tree or the gallery page it was
  // chosen on), the staff roll, the save thumbnail name.
  void (*endReplay)();
  void (*addStaffRollLine)(const std::string& text);
  void (*freezeStaffRoll)();
  void (*clearSaveThumbnailName)();
};
InterpreterOps& InterpOps();
InterpreterOps DefaultInterpreterOps();

}  // namespace koru::core
