// The four script slots, the loading and starting of scripts, and the call stack of CALL
// and RETURN.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/string_list.h"
#include "script/container.h"

namespace koru::script {

namespace ScriptSlotId {
inline constexpr int MainSlot = 0;       // the scenario; the only slot the dispatcher steps
inline constexpr int SubSlot = 1;        // definition files and the CALL2 sub-script
inline constexpr int ConditionSlot = 3;  // condition texts compiled during play
}  // namespace ScriptSlotId
inline constexpr int kScriptSlotCount = 4;

inline uint8_t gSlotCode[kScriptSlotCount][kMaxCodeLength];
inline int32_t gSlotCodeLength[kScriptSlotCount];
inline platform::StringList gSlotStrings[kScriptSlotCount];
inline platform::StringList gSlotLabelNames[kScriptSlotCount];
inline int32_t gSlotLabelOffsets[kScriptSlotCount][kMaxLabels];
inline int32_t gSlotPosition[kScriptSlotCount];
inline std::string gSlotScriptName[kScriptSlotCount];
inline platform::StringList gSlotSourceLines[kScriptSlotCount];  // never filled
inline int32_t gSlotLine[kScriptSlotCount];
// Scripts loaded into slot 0 so far. A record that runs frames of its own (a
// blocking move, whose input poll may load a game or go to the title) sees by it
// that the main script was put somewhere else meanwhile.
inline int32_t gMainScriptLoads = 0;

// Read position inside the record being executed; the expression evaluator shares it.
inline int32_t gOperandCursor = 0;
// Base of slot 0's script in the already-read line bits; negative: lines never recorded.
inline int32_t gScriptReadBase = 0;

// The call stack. Names and return positions are indexed by the depth before the call;
// block depths by the depth after it (entry 0 is 0), so that table has one entry more.
inline constexpr int kMaxCallDepth = 10;
inline int32_t gCallDepth = 0;
inline std::string gCallStackNames[kMaxCallDepth];
inline int32_t gCallReturnPositions[kMaxCallDepth];
inline int32_t gCallBlockDepths[kMaxCallDepth + 1];

// A JMP or CHAIN left a called script: slot 0 runs at call depth 0 a script reached
// from inside a CALL, so an END or RETURN there has lost the caller it would go back
// to. A start of a script at depth 0 by other means, and a load, clear it.
inline bool gCallsDropped = false;

// Nesting depth of blocks in the main script, mirrored in SysSlot::BlockDepth.
inline int32_t gBlockDepth = 0;
// The name given to CALL2; empty when no sub-script runs.
inline std::string gSubScriptName;

// Texts of the error entry: "スクリプト", "がない", "ラベル:".
inline constexpr char kMsgScript[] = "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67";
inline constexpr char kMsgMissing[] = "\x82\xaa\x82\xc8\x82\xa2";
inline constexpr char kMsgLabel[] = "\x83\x89\x83\x78\x83\x8b:";

// Reports "スクリプト(" + name + ")がない" and "ラベル:" + label.
void ReportMissingScript(std::string_view name);
void ReportMissingLabel(std::string_view label);

// Empties every slot, the call stack and the block depth.
void ResetScriptSlots();

// Loads a compiled script into a slot: 0 loaded (position 0, name upper-cased, a sequence
// line logged for slot 0), 1 missing or damaged (reported; the slot keeps what it held).
int LoadScriptIntoSlot(std::string_view name, int slot);
// The same for a script a command names (CALL2): a missing one is reported once, in the
// words of ReportMissingScript.
int LoadNamedScriptIntoSlot(std::string_view name, int slot);

// Starts "name" or "name:label" in slot 0; push = 1 for CALL. 0 started, 1 refused (a
// missing script reported once, in the words of ReportMissingScript).
int StartScript(std::string_view text, int push);

// Moves slot 0 to a label: 0, or 1 when the slot has no such label.
int JumpToLabel(std::string_view label);

// Moves slot 0 to the first record whose source line is not below `line`.
void SeekMainScriptToLine(int line);

// RETURN or END with a call level open: restores the caller's block depth, reloads the caller
// and continues at its return position. 0 done; 1 when no level is open or the caller could
// not be reloaded, which stops the scenario (game mode Stopped). With no level open that is
// the main script's end, reported only when the calls were dropped (gCallsDropped).
int ReturnFromCall();

// The code offset of a label of a slot (case ignored), or -1.
int FindSlotLabel(int slot, std::string_view label);

// Where the scripts stand, for the error entry's printed reports: "NAME line N", the
// script being stepped (the CALL2 sub-script while it runs) and the source line of its
// record, counted from 1; empty before a script was loaded.
std::string ScriptErrorPlace();

KORU_FRESH_STATE(Slots, gSlotCode, gSlotCodeLength, gSlotStrings, gSlotLabelNames, gSlotLabelOffsets, gSlotPosition,
    gSlotScriptName, gSlotSourceLines, gSlotLine, gMainScriptLoads, gOperandCursor, gScriptReadBase, gCallDepth,
    gCallStackNames, gCallReturnPositions, gCallBlockDepths, gCallsDropped, gBlockDepth, gSubScriptName);

}  // namespace koru::script
