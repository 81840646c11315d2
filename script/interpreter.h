// The interpreter of the four script slots: one record per step, the hold checks, the line
// records, conditions, choice blocks, jumps, calls and waits. The other commands run through
// the opcode table (script/opcode_table.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koru::script {

// Executes one record of the script in `slot` (slot 1 instead while a CALL2 sub-script
// runs); true ends this frame's stepping.
bool StepScript(int slot);

// 0 none; 1 the next record is skipped (a false IF or LOOP, or an ELSE after a run body);
// 2 the last skip passed over a whole block, so a following ELSE runs its body.
inline int32_t gConditionSkip = 0;

// Choice blocks, per block depth. The depth runs from 0 to kMaxBlockDepth; a block that
// would open beyond it stops the scenario.
inline constexpr int kMaxBlockDepth = 10;
inline constexpr int kMaxChoiceItems = 30;  // items a choice shows (the area table's size)
inline std::string gChoiceTexts[kMaxBlockDepth + 1][kMaxChoiceItems];
// Code offset of each visible item's body.
inline int32_t gChoiceTargets[kMaxBlockDepth + 1][kMaxChoiceItems];
inline int32_t gChoiceCounts[kMaxBlockDepth + 1];
// Offset of each block's closing record.
inline int32_t gChoiceBlockEnds[kMaxBlockDepth + 1];
// Per item of the last choice head: 1 shown, 0 hidden or the cancel item.
inline int32_t gAreaEnabled[kMaxChoiceItems];

// Clears the condition skip and the choice tables (a new game, a load).
void ResetInterpreterState();

// What the line and flow records hand to other subsystems. The defaults are stand-ins for
// subsystems not built yet (texts unchanged, nothing shown, nothing waits); each subsystem
// puts its own operation in, and tests put recording fakes.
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
  // Screens: the end of a scene replay, the staff roll, the save thumbnail name.
  void (*returnFromReplayToView)();
  void (*addStaffRollLine)(const std::string& text);
  void (*freezeStaffRoll)();
  void (*clearSaveThumbnailName)();
};
InterpreterOps& InterpOps();
InterpreterOps DefaultInterpreterOps();

}  // namespace koru::script
