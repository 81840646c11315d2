/*
 * Runs the script slots one record per step. StepScript picks the slot (the sub slot while a CALL2
 * runs), stops on any hold, reads the record head at the slot's position, checks the operands
 * against the opcode's layout and calls the table handler with a StepRecord. Handlers read
 * operands through gOperandCursor and answer through the record: jump names the next position,
 * keepPosition leaves the slot where the handler put it, and a nonzero answer ends this frame's
 * stepping. gConditionSkip, the block depth and the per-depth choice tables are shared by the
 * condition, block and choice handlers, so their records work only in script order. Calls into
 * other subsystems go through the replaceable InterpOps table.
 */
#include "script/interpreter.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "core/config_record.h"
#include "core/dispatcher.h"
#include "core/game_state.h"
#include "platform/sjis.h"
#include "presentation/choices.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/text_draw.h"
#include "script/container.h"
#include "script/expression.h"
#include "script/interpreter_commands.h"
#include "script/logs.h"
#include "script/opcode_table.h"
#include "script/read_marks.h"
#include "script/slots.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::script {

namespace {

// "ブロックネストエラー。停止します。"
constexpr const char kMsgBlockNest[] =
    "\x83\x75\x83\x8d\x83\x62\x83\x4e\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x81\x42"
    "\x92\xe2\x8e\x7e\x82\xb5\x82\xdc\x82\xb7\x81\x42";
// "ラベル:", "スクリプト(", ")がない"
constexpr const char kMsgLabel[] = "\x83\x89\x83\x78\x83\x8b\x3a";
constexpr const char kMsgScriptOpen[] = "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x28";
constexpr const char kMsgScriptMissing[] = "\x29\x82\xaa\x82\xc8\x82\xa2";

// Builds the error suffix with the slot's script name and the offset, e.g. " (name @120)".
std::string Where(int slot, int offset) {
  return " (" + gSlotScriptName[slot] + " @" + std::to_string(offset) + ")";
}

// No-op defaults for InterpreterOps entries; Never makes effect objects never hold the script.
void Nothing() {}
void NothingForName(const std::string&) {}
void NothingForMode(int) {}
bool Never() { return false; }

void StopScenario() { core::gGameMode = core::kModeStopped; }

// Sets the depth both here and in the system variable bank, so scripts read the same depth the
// interpreter uses; change the depth only through this function.
void SetBlockDepth(int depth) {
  gBlockDepth = depth;
  gVarBankS[SysSlot::BlockDepth] = depth;
}

// Opens one more block level; beyond the tables the scenario stops instead.
bool EnterBlock() {
  // Depth runs 0..kMaxBlockDepth (10), matching the tables' kMaxBlockDepth + 1 rows, so opening at
  // depth 10 is refused.
  if (gBlockDepth < 0 || gBlockDepth >= kMaxBlockDepth) {
    ReportScriptError(kErrorPlay, kMsgBlockNest);
    StopScenario();
    return false;
  }
  SetBlockDepth(gBlockDepth + 1);
  return true;
}

// The block depth as an index of the choice tables.
int DepthIndex() { return gBlockDepth < 0 ? 0 : (gBlockDepth > kMaxBlockDepth ? kMaxBlockDepth : gBlockDepth); }

bool Skipping() { return core::gSkipActive != 0; }
bool InReplay() { return gVarBankS[SysSlot::PlayState] == 2; }
bool InStaffRoll() { return core::gGameMode == core::kModeStaffRoll; }

// The record at `offset` of the slot, when it is a whole record inside the code.
bool RecordAt(int slot, int offset, RecordHead& head) {
  // The length is clamped to 0..kMaxCodeLength so a negative or oversized stored length never
  // makes the span reach past the code buffer; ReadRecordHead then decides whether a whole record
  // fits at `offset`.
  const int length = std::min<int>(std::max<int>(gSlotCodeLength[slot], 0), kMaxCodeLength);
  return ReadRecordHead(std::span<const uint8_t>(gSlotCode[slot], static_cast<std::size_t>(length)), offset, head);
}

// A CALL2 sub-script that jumps or calls hands control back to slot 0 first, so the jump
// acts on the main script from where the CALL2 left it.
void EndSubScript() {
  // With the flag cleared, the next StepScript no longer redirects to the sub slot and runs the
  // requested slot again.
  gSubScriptName.clear();
  gVarBankS[SysSlot::Call2Active] = 0;
}

bool Held() {
  if (InterpOps().effectObjectWaits()) return true;
  // A script wait does not hold during the staff roll.
  if (core::gScriptWait != core::kWaitNone && core::gGameMode != core::kModeStaffRoll) return true;
  if (InterpOps().windowFadeRunning()) return true;
  // Mode 0 holds for any blocking effect, mode 1 only for effects strictly between kEffectNone and
  // kEffectSpriteTransition, and any other mode never holds for effects.
  const int32_t effectWaitMode = gVarBankS[SysSlot::EffectWaitMode];
  // Mode 1 holds for the picture effects and transitions only: a sprite-set transition and
  // no effect at all let the script go on.
  if (effectWaitMode == 0 && core::gBlockingEffect != core::kEffectNone) return true;
  if (effectWaitMode == 1 && core::gBlockingEffect > core::kEffectNone &&
      core::gBlockingEffect < core::kEffectSpriteTransition) {
    return true;
  }
  return false;
}

// The slot's position lies outside its records (a script without END, a jump into
// nowhere): the main script stops, a sub-script ends.
bool LeaveBrokenPosition(int slot) {
  // The position is left unchanged; answering true ends this frame's stepping.
  ReportScriptError(kErrorPlay, "Script position outside its records" + Where(slot, gSlotPosition[slot]));
  if (slot == ScriptSlotId::MainSlot) StopScenario();
  if (slot == ScriptSlotId::SubSlot && gVarBankS[SysSlot::Call2Active] == 1) EndSubScript();
  return true;
}

}  // namespace

// Text layout, speaker, auto-mode wait, character count, name plate and window fade come from the
// presentation code; every other entry is a no-op.
InterpreterOps DefaultInterpreterOps() {
  return InterpreterOps{
      .substitutePlayerNames = presentation::SubstitutePlayerNames,
      .layoutText = presentation::LayoutTextLine,
      .setSpeakerName = presentation::SetPageSpeaker,
      .setAutoModeWait = presentation::SetAutoModeWait,
      .takeCharsSinceWait = presentation::TakeCharsSinceWait,
      .dropKeptNamePlate = presentation::DropKeptNamePlate,
      .windowFadeRunning = presentation::WindowFadeRunning,
      .effectObjectWaits = Never,
      .startChoiceSelect = Nothing,
      .startClickMap = NothingForName,
      .rebuildAllGraphs = NothingForMode,
      .resetSpritePositions = Nothing,
      .returnFromReplayToView = Nothing,
      .addStaffRollLine = NothingForName,
      .freezeStaffRoll = Nothing,
      .clearSaveThumbnailName = Nothing,
  };
}

InterpreterOps& InterpOps() {
  // Built once on first use; fields replaced in it apply to all later steps.
  static InterpreterOps ops = DefaultInterpreterOps();
  return ops;
}

void ResetInterpreterState() {
  gConditionSkip = 0;
  // The bound is inclusive: rows 0..kMaxBlockDepth.
  for (int d = 0; d <= kMaxBlockDepth; ++d) {
    for (std::string& t : gChoiceTexts[d]) t.clear();
    for (int32_t& t : gChoiceTargets[d]) t = 0;
    gChoiceCounts[d] = 0;
    gChoiceBlockEnds[d] = 0;
  }
  for (int32_t& a : gAreaEnabled) a = 0;
}

bool StepScript(int slot) {
  // While a CALL2 runs, any requested slot is redirected, so slot 0 stays where its CALL2 left it.
  if (gVarBankS[SysSlot::Call2Active] == 1) slot = ScriptSlotId::SubSlot;
  // An unknown slot ends the frame without touching any state.
  if (slot < 0 || slot >= kScriptSlotCount) return true;
  if (Held()) return true;

  RecordHead head;
  const int position = gSlotPosition[slot];
  if (!RecordAt(slot, position, head)) return LeaveBrokenPosition(slot);
  // The position and source line are published before the handler runs, so handlers and error
  // reports see the record being executed.
  gVarBankS[SysSlot::ScriptPosition] = position;
  gSlotLine[slot] = head.sourceLine;

  // A record of length 0 has no opcode byte: a line the compiler refused. It never runs.
  if (head.length == 0) {
    gSlotPosition[slot] = head.Next();
    return false;
  }
  // A pending skip consumes exactly one record. A BlockOpen still runs so its handler can jump
  // past the whole block and set 2; any other record is passed over and the skip cleared.
  if (gConditionSkip == 1 && head.opcode != LineOp::BlockOpen) {
    gConditionSkip = 0;
    gSlotPosition[slot] = head.Next();
    return false;
  }

  // Operands start behind the record head and its one opcode byte.
  const int operandStart = position + kRecordHeadSize + 1;
  const OpcodeEntry& entry = OpcodeTableEntry(head.opcode);
  // The layout check keeps the handler from reading past its record; an opcode with no handler is
  // reported as unknown.
  if (!OperandsFitLayout(head.opcode, gSlotCode[slot] + operandStart, head.Next() - operandStart)) {
    ReportScriptError(kErrorPlay, (entry.handler == nullptr ? "Unknown opcode " : "Damaged record, opcode ") +
                                      std::to_string(head.opcode) + Where(slot, position));
    gSlotPosition[slot] = head.Next();
    return false;
  }

  StepRecord record;
  record.slot = slot;
  record.start = position;
  record.end = head.Next();
  record.opcode = head.opcode;
  // Handlers advance this cursor as they read operands.
  gOperandCursor = operandStart;
  const int answer = entry.handler(record);

  if (!record.keepPosition) {
    // A jump must land inside the code; the next fetch refuses any offset that holds no record.
    gSlotPosition[slot] = record.jump >= 0 ? record.jump : std::min(gOperandCursor, record.end);
  }
  core::gLoadJustFinished = 0;
  // A nonzero answer, or the one-step-per-frame system variable, ends this frame's stepping.
  return answer != 0 || gVarBankS[SysSlot::OneStepPerFrame] != 0;
}

namespace commands {

// --- Line records ----------------------------------------------------------------------

int TextLine(StepRecord& r) {
  const std::string text = InterpOps().substitutePlayerNames(ReadOperandString(r));
  // The slot is moved behind the text before the staff-roll or layout call runs.
  gSlotPosition[r.slot] = gOperandCursor;
  if (InStaffRoll()) {
    InterpOps().addStaffRollLine(text);
    return 1;
  }
  gVarBankS[SysSlot::ScriptPosition] = r.start;
  // The colour MarkLineRead answers is handed on to the layout.
  const int32_t colour = MarkLineRead(r.slot);
  if (Skipping()) core::gForcedSteps = 1;
  InterpOps().layoutText(text, colour);
  return 0;
}

int CommentLine(StepRecord& r) {
  SkipOperands(r);
  core::gForcedSteps = 1;
  return 0;
}

int BlankLine(StepRecord&) {
  if (InStaffRoll()) InterpOps().addStaffRollLine(std::string());
  return 0;
}

int PageWaitLine(StepRecord&) {
  // The character count is always taken, which resets it; it sets the auto-mode wait only when the
  // click wait mode is nonzero.
  const int chars = InterpOps().takeCharsSinceWait();
  if (core::gConfig.clickWaitMode != 0) InterpOps().setAutoModeWait(chars);
  core::gScriptWait = core::kWaitPageClick;
  return 1;
}

int ClickWaitLine(StepRecord&) {
  core::gScriptWait = core::kWaitClick;
  // A plain click wait uses a fixed length of 20 and drops the counted characters.
  InterpOps().setAutoModeWait(20);
  InterpOps().takeCharsSinceWait();
  return 1;
}

int CalcLine(StepRecord& r) {
  EvaluateExpression(kStatementMode, r.slot);
  return 0;
}

int BlockOpen(StepRecord& r) {
  ReadOperandU8(r);  // the kind
  // The offset behind the matching close record.
  const int behindClose = ReadOperandU16(r);
  // Under a pending skip the block is jumped over without entering it, so its close never runs and
  // the depth stays balanced; 2 lets a following ELSE run.
  if (gConditionSkip == 1) {
    r.jump = behindClose;
    gConditionSkip = 2;
    return 0;
  }
  return EnterBlock() ? 0 : 1;
}

int BlockClose(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  const int target = ReadOperandU16(r);
  // A close at depth 0 has no open block: report, stop the scenario and pin the depth at 0.
  if (gBlockDepth <= 0) {
    ReportScriptError(kErrorPlay, kMsgBlockNest);
    StopScenario();
    SetBlockDepth(0);
    return 1;
  }
  SetBlockDepth(gBlockDepth - 1);
  // A loop close jumps to its stored target; other kinds continue behind the close.
  if (kind == BlockKind::Loop) r.jump = target;
  return 0;
}

int ChoiceItemReached(StepRecord& r) {
  SkipOperands(r);
  // Reaching an item record while running means the previous item's body has ended, so control
  // goes to the current depth's closing record.
  r.jump = gChoiceBlockEnds[DepthIndex()];
  return 0;
}

int SpeakerSlotLine(StepRecord& r) {
  const int n = ReadOperandU8(r);
  // A slot index beyond gNameSlots gives an empty name.
  const std::string name = n < static_cast<int>(std::size(core::gNameSlots)) ? core::gNameSlots[n] : std::string();
  InterpOps().setSpeakerName(name, MarkLineRead(r.slot));
  return 0;
}

int SpeakerNameLine(StepRecord& r) {
  const std::string name = InterpOps().substitutePlayerNames(ReadOperandOptionalString(r));
  InterpOps().setSpeakerName(name, MarkLineRead(r.slot));
  return 0;
}

// --- Conditions and choices --------------------------------------------------------------

int Condition(StepRecord& r) {
  // True runs the next record; false skips it (see StepScript).
  gConditionSkip = EvaluateExpression(kConditionMode, r.slot) != 0 ? 0 : 1;
  return 0;
}

int Else(StepRecord&) {
  // Example: IF false sets 1, the block open jumps past its block and sets 2, then ELSE sets 0 and
  // its body runs. IF true leaves 0, the block runs, and ELSE sets 1 so the block open behind it
  // jumps past.
  gConditionSkip = gConditionSkip == 2 ? 0 : 1;
  return 0;
}

namespace {

// ok stays false for a missing, empty, non-item or damaged record; such items are hidden.
struct ChoiceItemRecord {
  bool ok = false;
  int end = 0;  // the offset behind the item record: its body
  std::string text;
  bool hasCondition = false;
  bool holds = false;
};

// Reads the item record at `offset` and tests its condition (a lone end token: none).
ChoiceItemRecord ReadChoiceItem(int slot, int offset) {
  ChoiceItemRecord item;
  RecordHead head;
  // Operands: a little-endian int16 string index, then a condition stream from byte 2 on; a lone
  // end token means no condition.
  if (!RecordAt(slot, offset, head) || head.length == 0 || head.opcode != LineOp::ChoiceItem) return item;
  const int operands = offset + kRecordHeadSize + 1;
  if (!OperandsFitLayout(head.opcode, gSlotCode[slot] + operands, head.Next() - operands)) return item;
  const uint8_t* p = gSlotCode[slot] + operands;
  item.ok = true;
  item.end = head.Next();
  item.text = gSlotStrings[slot].At(static_cast<int16_t>(p[0] | (p[1] << 8)));
  item.hasCondition = p[2] != Token::End;
  if (item.hasCondition) {
    // The cursor is saved and restored so testing items does not disturb the choice head's own
    // operand reading.
    const int32_t saved = gOperandCursor;
    gOperandCursor = operands + 2;
    item.holds = EvaluateExpression(kConditionMode, slot) != 0;
    gOperandCursor = saved;
  }
  return item;
}

}  // namespace

int ChoiceHead(StepRecord& r) {
  int operand = kMissingOperand;
  // Switch records carry no leading U16 operand.
  if (r.opcode != Op::Switch) operand = ReadOperandU16(r);
  const int count = ReadOperandU8(r);
  int offsets[256];
  // count + 1 offsets: one per item, then the closing record. count is a byte, so index 255 is the
  // highest that can be written.
  for (int i = 0; i <= count; ++i) offsets[i] = ReadOperandU16(r);
  const int closing = offsets[count];

  InterpOps().dropKeptNamePlate();
  presentation::gChoiceCancelTarget = 0;
  if (!EnterBlock()) return 1;
  const int depth = gBlockDepth;

  int32_t preChoice = 0;
  if (r.opcode == Op::Select && operand != kMissingOperand) preChoice = ReadVariableOrRandom(operand);
  // CJMP counts items from 0, so a variable of 0 picks item 1.
  if (r.opcode == Op::Cjmp) preChoice = ReadVariable(operand) + 1;

  // The choice shows at most kMaxChoiceItems items; later ones are left out of the lists.
  if (count > kMaxChoiceItems && r.opcode != Op::Switch) {
    ReportScriptError(kErrorPlay, "Choice items beyond " + std::to_string(kMaxChoiceItems) + " left out" +
                                      Where(r.slot, r.start));
  }
  int visible = 0;
  int switchTarget = -1;
  for (int i = 0; i < count; ++i) {
    const ChoiceItemRecord item = ReadChoiceItem(r.slot, offsets[i]);
    const bool shown = item.ok && (!item.hasCondition || item.holds);
    if (r.opcode == Op::Switch) {
      // Switch takes the body of the first item whose condition holds; items without a condition
      // are never taken.
      if (switchTarget < 0 && item.hasCondition && item.holds) switchTarget = item.end;
      continue;
    }
    if (i >= kMaxChoiceItems) continue;
    // gAreaEnabled is indexed by item position, the choice lists by visible position.
    gAreaEnabled[i] = shown ? 1 : 0;
    if (!shown) continue;
    // An item whose text is CANCEL in any case becomes the cancel target and is left out of the
    // list.
    if (platform::SjisToUpper(item.text) == "CANCEL") {
      gAreaEnabled[i] = 0;
      presentation::gChoiceCancelTarget = item.end;
      continue;
    }
    gChoiceTexts[depth][visible] = item.text;
    gChoiceTargets[depth][visible] = item.end;
    ++visible;
  }
  // Kept for Break and ChoiceItemReached at this depth.
  gChoiceBlockEnds[depth] = closing;

  if (r.opcode == Op::Switch) {
    r.jump = switchTarget >= 0 ? switchTarget : closing;
    return 0;
  }
  if (r.opcode == Op::Select || r.opcode == Op::Cjmp) {
    // A value beyond the items, and any CJMP value that names no item, continues at the
    // closing record instead of showing a choice that CJMP never shows.
    const bool outOfRange = preChoice > count || (r.opcode == Op::Cjmp && preChoice <= 0);
    if (outOfRange) {
      r.jump = closing;
      return 0;
    }
    if (preChoice > 0) {
      RecordHead item;
      // An item record that cannot be read sends control to the closing record.
      r.jump = RecordAt(r.slot, offsets[preChoice - 1], item) ? item.Next() : closing;
      return 0;
    }
  }

  gChoiceCounts[depth] = visible;
  // The slot waits behind the head's operands; keepPosition stops StepScript from overwriting it.
  gSlotPosition[r.slot] = gOperandCursor;
  if (r.opcode == Op::Select) InterpOps().startChoiceSelect();
  if (r.opcode == Op::ClickMap) InterpOps().startClickMap(gSlotStrings[r.slot].At(operand));
  core::gForcedSteps = 0;
  core::gYieldRequest = 1;
  // The choice code may already have moved the slot to a target.
  r.keepPosition = true;
  return 1;
}

int Break(StepRecord& r) {
  // The depth is not lowered here; that is left to the closing record the jump lands on.
  r.jump = gChoiceBlockEnds[DepthIndex()];
  return 0;
}

// --- Jumps and calls ---------------------------------------------------------------------

namespace {

// JMP, CHAIN and CALL: the main script continues in the started script, or behind the
// record when it could not be started.
int StartFromRecord(StepRecord& r, const std::string& text, int push) {
  // From a sub slot the CALL2 ends first. StartScript answering 0 keeps the position it set; any
  // other answer continues behind the record, and sprites are reset either way.
  if (r.slot != ScriptSlotId::MainSlot) EndSubScript();
  if (StartScript(text, push) == 0) r.keepPosition = true;
  InterpOps().resetSpritePositions();
  return 0;
}

}  // namespace

int Jump(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  const std::string text = ReadOperandString(r);
  // Kind 0 also flushes the picture caches and rebuilds all graphs.
  if (kind == 0) {
    core::FlushPictureCaches();
    InterpOps().rebuildAllGraphs(1);
  }
  // During a scene replay a jump returns to the view instead and ends the frame.
  if (InReplay()) {
    InterpOps().returnFromReplayToView();
    r.keepPosition = true;
    return 1;
  }
  return StartFromRecord(r, text, 0);
}

int Call(StepRecord& r) {
  const std::string text = ReadOperandString(r);
  // The main slot is moved behind the CALL before StartScript runs with push 1.
  if (r.slot == ScriptSlotId::MainSlot) gSlotPosition[r.slot] = r.end;
  return StartFromRecord(r, text, 1);
}

int Go(StepRecord& r) {
  const std::string& label = ReadOperandString(r);
  const int offset = FindSlotLabel(r.slot, label);
  if (offset < 0) {
    ReportScriptError(kErrorPlay, kMsgLabel + label);
    return 0;
  }
  r.jump = offset;
  // gCallDepth is clamped to 0..kMaxCallDepth, and the block depth saved for that call level is
  // restored, since a label jump leaves whatever blocks were open.
  const int level = gCallDepth < 0 ? 0 : (gCallDepth > kMaxCallDepth ? kMaxCallDepth : gCallDepth);
  SetBlockDepth(gCallBlockDepths[level]);
  return 0;
}

int EndOrReturn(StepRecord& r) {
  if (gVarBankS[SysSlot::Call2Active] == 1) {
    EndSubScript();
    r.keepPosition = true;
    return 0;
  }
  // At call depth 1 in a replay, returning ends the replay instead.
  if (gCallDepth == 1 && InReplay()) {
    InterpOps().returnFromReplayToView();
    r.keepPosition = true;
    return 1;
  }
  InterpOps().clearSaveThumbnailName();
  // At depth 0 this reports and stops the scenario; the slot stays on its END.
  ReturnFromCall();
  // Mirrors whatever depth ReturnFromCall left.
  gVarBankS[SysSlot::BlockDepth] = gBlockDepth;
  r.keepPosition = true;
  return 1;
}

int Call2(StepRecord& r) {
  const std::string text = ReadOperandString(r);
  // "ev01:top" gives name ev01 and label top; without a colon the whole text is the name, the
  // label is empty and the script starts at offset 0.
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const std::string label = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  gSubScriptName = text;
  // A CALL2 from a running sub-script replaces it; slot 0 still waits behind its own CALL2.
  if (r.slot == ScriptSlotId::SubSlot) r.keepPosition = true;
  if (LoadScriptIntoSlot(name, ScriptSlotId::SubSlot) != 0) {
    ReportScriptError(kErrorPlay, kMsgScriptOpen + name + kMsgScriptMissing);
    EndSubScript();
    return 0;
  }
  int start = 0;
  if (!label.empty()) {
    start = FindSlotLabel(ScriptSlotId::SubSlot, label);
    if (start < 0) {
      // A missing label refuses the sub-script rather than running it from some place.
      ReportScriptError(kErrorPlay, kMsgLabel + label);
      EndSubScript();
      return 0;
    }
  }
  gSlotPosition[ScriptSlotId::SubSlot] = start;
  // The next StepScript redirects to the sub slot.
  gVarBankS[SysSlot::Call2Active] = 1;
  return 0;
}

int ExitReplay(StepRecord& r) {
  if (!InReplay()) return 0;
  InterpOps().returnFromReplayToView();
  r.keepPosition = true;
  return 1;
}

// --- Waits -------------------------------------------------------------------------------

int Stop(StepRecord&) {
  // Clears skipping in both the engine and the system variable; the answer ends the frame.
  core::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;
  return 1;
}

int Sleep(StepRecord& r) {
  const int ms = ReadOperandI16(r);
  const bool shortened = Skipping() || gVarBankG[SettingSlot::FastEffects] != 0;
  // Example: with skipping on and FullEffectsWhenSkipping 0 no sleep is set, but the answer still
  // ends the frame.
  if (!(shortened && gVarBankS[SysSlot::FullEffectsWhenSkipping] == 0)) core::gSleepMilliseconds = ms;
  if (InStaffRoll()) InterpOps().freezeStaffRoll();
  return 1;
}

int Until(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  // While skipping nothing waits and stepping goes on in this frame.
  if (Skipping()) return 0;
  const bool voice = core::Ops().isVoicePlaying();
  const bool effect = core::Ops().isSoundEffectPlaying();
  const bool zoom = gVarBankS[SysSlot::BgState + 2] != 0;
  switch (kind) {
    case 0:
      if (voice || effect) core::gScriptWait = core::kWaitVoiceAndSoundEffectEnd;
      // For kind 0 a running background zoom takes over any voice or sound wait.
      if (zoom) core::gScriptWait = core::kWaitBgZoomEnd;
      break;
    case 1:
      if (voice) core::gScriptWait = core::kWaitVoiceEnd;
      break;
    case 2:
      if (effect) core::gScriptWait = core::kWaitSoundEffectEnd;
      break;
    case 3:
      if (zoom) core::gScriptWait = core::kWaitBgZoomEnd;
      break;
    default:
      break;
  }
  return 1;
}

int Click(StepRecord&) {
  core::gScriptWait = core::kWaitClick;
  InterpOps().setAutoModeWait(20);
  return 1;
}

int Vsync(StepRecord&) {
  // Ends this frame without a wait and asks for a yield.
  core::gForcedSteps = 0;
  core::gYieldRequest = 1;
  return 1;
}

}  // namespace commands

}  // namespace koru::script
