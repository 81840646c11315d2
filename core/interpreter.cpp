#include "core/interpreter.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string>

#include "core/dispatcher.h"
#include "core/interpreter_commands.h"
#include "core/new_game.h"
#include "core/opcode_table.h"
#include "platform/fresh_state.h"
#include "platform/sjis.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/text_draw.h"
#include "screens/graphics_restore.h"
#include "screens/replay_end.h"
#include "screens/save_game.h"
#include "screens/staff_roll.h"
#include "script/container.h"
#include "script/expression.h"
#include "script/logs.h"
#include "script/read_marks.h"
#include "script/slots.h"
#include "state/config_record.h"
#include "state/error_scope.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core {

namespace BlockKind = script::BlockKind;
namespace LineOp = script::LineOp;
namespace Op = script::Op;
namespace ScriptSlotId = script::ScriptSlotId;
namespace Token = script::Token;
using script::RecordHead;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

namespace {

// "ブロックネストエラー。停止します。"
constexpr const char kMsgBlockNest[] =
    "\x83\x75\x83\x8d\x83\x62\x83\x4e\x83\x6c\x83\x58\x83\x67\x83\x47\x83\x89\x81\x5b\x81\x42"
    "\x92\xe2\x8e\x7e\x82\xb5\x82\xdc\x82\xb7\x81\x42";

std::string Where(int slot, int offset) {
  return " (" + script::gSlotScriptName[slot] + " @" + std::to_string(offset) + ")";
}

void StopScenario() { state::gGameMode = state::kModeStopped; }

void SetBlockDepth(int depth) {
  script::gBlockDepth = depth;
  state::gVarBankS[SysSlot::BlockDepth] = depth;
}

// Opens one more block level; beyond the tables the scenario stops instead.
bool EnterBlock() {
  if (script::gBlockDepth < 0 || script::gBlockDepth >= script::kMaxBlockDepth) {
    state::ReportScriptError(state::kErrorPlay, kMsgBlockNest);
    StopScenario();
    return false;
  }
  SetBlockDepth(script::gBlockDepth + 1);
  return true;
}

// The block depth as an index of the choice tables.
int DepthIndex() { return script::gBlockDepth < 0 ? 0 : (script::gBlockDepth > script::kMaxBlockDepth ? script::kMaxBlockDepth : script::gBlockDepth); }

bool Skipping() { return state::gSkipActive != 0; }
bool InReplay() { return state::gVarBankS[SysSlot::PlayState] == 2; }
bool InStaffRoll() { return state::gGameMode == state::kModeStaffRoll; }

// The record at `offset` of the slot, when it is a whole record inside the code.
bool RecordAt(int slot, int offset, RecordHead& head) {
  const int length = std::min<int>(std::max<int>(script::gSlotCodeLength[slot], 0), script::kMaxCodeLength);
  return script::ReadRecordHead(std::span<const uint8_t>(script::gSlotCode[slot], static_cast<std::size_t>(length)), offset, head);
}

// A CALL2 sub-script that jumps or calls hands control back to slot 0 first, so the jump
// acts on the main script from where the CALL2 left it.
void EndSubScript() {
  script::gSubScriptName.clear();
  state::gVarBankS[SysSlot::Call2Active] = 0;
}

bool Held() {
  if (InterpOps().effectObjectWaits()) return true;
  if (state::gScriptWait != state::kWaitNone && state::gGameMode != state::kModeStaffRoll) return true;
  if (InterpOps().windowFadeRunning()) return true;
  const int32_t effectWaitMode = state::gVarBankS[SysSlot::EffectWaitMode];
  // Mode 1 holds for the picture effects and transitions only: a sprite-set transition and
  // no effect at all let the script go on.
  if (effectWaitMode == 0 && state::gBlockingEffect != state::kEffectNone) return true;
  if (effectWaitMode == 1 && state::gBlockingEffect > state::kEffectNone &&
      state::gBlockingEffect < state::kEffectSpriteTransition) {
    return true;
  }
  return false;
}

// The slot's position lies outside its records (a script without END, a jump into
// nowhere): the main script stops, a sub-script ends.
bool LeaveBrokenPosition(int slot) {
  state::ReportScriptError(state::kErrorPlay, "Script position outside its records" + Where(slot, script::gSlotPosition[slot]));
  if (slot == ScriptSlotId::MainSlot) StopScenario();
  if (slot == ScriptSlotId::SubSlot && state::gVarBankS[SysSlot::Call2Active] == 1) EndSubScript();
  return true;
}

}  // namespace

InterpreterOps DefaultInterpreterOps() {
  return InterpreterOps{
      .substitutePlayerNames = presentation::SubstitutePlayerNames,
      .layoutText = presentation::LayoutTextLine,
      .setSpeakerName = presentation::SetPageSpeaker,
      .setAutoModeWait = presentation::SetAutoModeWait,
      .takeCharsSinceWait = presentation::TakeCharsSinceWait,
      .dropKeptNamePlate = presentation::DropKeptNamePlate,
      .windowFadeRunning = presentation::WindowFadeRunning,
      .effectObjectWaits = presentation::EffectObjectWaits,
      .startChoiceSelect = presentation::StartChoiceSelect,
      .startClickMap = presentation::StartClickMap,
      .rebuildAllGraphs = screens::RebuildAllGraphs,
      .resetSpritePositions = ResetSpritePositions,
      .endReplay = screens::EndReplay,
      .addStaffRollLine = screens::AddStaffRollLine,
      .freezeStaffRoll = screens::FreezeStaffRoll,
      .clearSaveThumbnailName = screens::ClearSaveThumbnailName,
  };
}

InterpreterOps& InterpOps() {
  static InterpreterOps ops = DefaultInterpreterOps();
  return ops;
}
KORU_FRESH_STATE(InterpreterOps, InterpOps());

int32_t MarkTextLineRead(int slot) {
  bool changed = false;
  const int32_t colour = script::MarkLineRead(slot, &changed);
  if (changed) Ops().trackQuickButtonHover();
  return colour;
}

namespace {

bool StepOneRecord(int slot);

}  // namespace

bool StepScript(int slot) {
  // What the record reports is printed with its script and line.
  state::MarkScriptStep(true);
  const bool answer = StepOneRecord(slot);
  state::MarkScriptStep(false);
  return answer;
}

namespace {

bool StepOneRecord(int slot) {
  if (state::gVarBankS[SysSlot::Call2Active] == 1) slot = ScriptSlotId::SubSlot;
  if (slot < 0 || slot >= script::kScriptSlotCount) return true;
  if (Held()) return true;

  script::RecordHead head;
  const int position = script::gSlotPosition[slot];
  if (!RecordAt(slot, position, head)) return LeaveBrokenPosition(slot);
  state::gVarBankS[SysSlot::ScriptPosition] = position;
  script::gSlotLine[slot] = head.sourceLine;

  // A record of length 0 has no opcode byte: a line the compiler refused. It never runs.
  if (head.length == 0) {
    script::gSlotPosition[slot] = head.Next();
    return false;
  }
  if (script::gConditionSkip == 1 && head.opcode != LineOp::BlockOpen) {
    script::gConditionSkip = 0;
    script::gSlotPosition[slot] = head.Next();
    return false;
  }

  const int operandStart = position + script::kRecordHeadSize + 1;
  const OpcodeEntry& entry = OpcodeTableEntry(head.opcode);
  if (!OperandsFitLayout(head.opcode, script::gSlotCode[slot] + operandStart, head.Next() - operandStart)) {
    state::ReportScriptError(state::kErrorPlay, (entry.handler == nullptr ? "Unknown opcode " : "Damaged record, opcode ") +
                                      std::to_string(head.opcode) + Where(slot, position));
    script::gSlotPosition[slot] = head.Next();
    return false;
  }

  StepRecord record;
  record.slot = slot;
  record.start = position;
  record.end = head.Next();
  record.opcode = head.opcode;
  script::gOperandCursor = operandStart;
  const int32_t mainLoads = script::gMainScriptLoads;
  const int answer = entry.handler(record);

  if (script::gMainScriptLoads != mainLoads && !record.keepPosition) {
    // The frames the record ran itself loaded a game, or went to the title or out
    // of a replay: the main script stays where that put it, and a loaded game's
    // marker stays until a record of the loaded game completes.
    return true;
  }
  if (!record.keepPosition) {
    // A jump must land inside the code; the next fetch refuses any offset that holds no record.
    script::gSlotPosition[slot] = record.jump >= 0 ? record.jump : std::min(script::gOperandCursor, record.end);
  }
  state::gLoadJustFinished = 0;
  return answer != 0 || state::gVarBankS[SysSlot::OneStepPerFrame] != 0;
}

}  // namespace

namespace commands {

// --- Line records ----------------------------------------------------------------------

int TextLine(StepRecord& r) {
  const std::string text = InterpOps().substitutePlayerNames(ReadOperandString(r));
  script::gSlotPosition[r.slot] = script::gOperandCursor;
  if (InStaffRoll()) {
    InterpOps().addStaffRollLine(text);
    return 1;
  }
  state::gVarBankS[SysSlot::ScriptPosition] = r.start;
  const int32_t colour = MarkTextLineRead(r.slot);
  if (Skipping()) state::gForcedSteps = 1;
  InterpOps().layoutText(text, colour);
  return 0;
}

int CommentLine(StepRecord& r) {
  SkipOperands(r);
  state::gForcedSteps = 1;
  return 0;
}

int BlankLine(StepRecord&) {
  if (!InStaffRoll()) return 0;
  // A blank line is a line of the roll: it ends the step as a text line does, also
  // in the frame whose stepping loop started the roll.
  InterpOps().addStaffRollLine(std::string());
  return 1;
}

int PageWaitLine(StepRecord&) {
  const int chars = InterpOps().takeCharsSinceWait();
  if (state::gConfig.clickWaitMode != 0) InterpOps().setAutoModeWait(chars);
  state::gScriptWait = state::kWaitPageClick;
  return 1;
}

int ClickWaitLine(StepRecord&) {
  state::gScriptWait = state::kWaitClick;
  InterpOps().setAutoModeWait(20);
  InterpOps().takeCharsSinceWait();
  return 1;
}

int CalcLine(StepRecord& r) {
  script::EvaluateExpression(script::kStatementMode, r.slot);
  return 0;
}

int BlockOpen(StepRecord& r) {
  ReadOperandU8(r);  // the kind
  const int behindClose = ReadOperandU16(r);
  if (script::gConditionSkip == 1) {
    r.jump = behindClose;
    script::gConditionSkip = 2;
    return 0;
  }
  return EnterBlock() ? 0 : 1;
}

int BlockClose(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  const int target = ReadOperandU16(r);
  if (script::gBlockDepth <= 0) {
    state::ReportScriptError(state::kErrorPlay, kMsgBlockNest);
    StopScenario();
    SetBlockDepth(0);
    return 1;
  }
  SetBlockDepth(script::gBlockDepth - 1);
  if (kind == BlockKind::Loop) r.jump = target;
  return 0;
}

int ChoiceItemReached(StepRecord& r) {
  SkipOperands(r);
  r.jump = script::gChoiceBlockEnds[DepthIndex()];
  return 0;
}

int SpeakerSlotLine(StepRecord& r) {
  const int n = ReadOperandU8(r);
  const std::string name = n < static_cast<int>(std::size(state::gNameSlots)) ? state::gNameSlots[n] : std::string();
  InterpOps().setSpeakerName(name, MarkTextLineRead(r.slot));
  return 0;
}

int SpeakerNameLine(StepRecord& r) {
  const std::string name = InterpOps().substitutePlayerNames(ReadOperandOptionalString(r));
  InterpOps().setSpeakerName(name, MarkTextLineRead(r.slot));
  return 0;
}

// --- Conditions and choices --------------------------------------------------------------

int Condition(StepRecord& r) {
  script::gConditionSkip = script::EvaluateExpression(script::kConditionMode, r.slot) != 0 ? 0 : 1;
  return 0;
}

int Else(StepRecord&) {
  script::gConditionSkip = script::gConditionSkip == 2 ? 0 : 1;
  return 0;
}

namespace {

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
  script::RecordHead head;
  if (!RecordAt(slot, offset, head) || head.length == 0 || head.opcode != LineOp::ChoiceItem) return item;
  const int operands = offset + script::kRecordHeadSize + 1;
  if (!OperandsFitLayout(head.opcode, script::gSlotCode[slot] + operands, head.Next() - operands)) return item;
  const uint8_t* p = script::gSlotCode[slot] + operands;
  item.ok = true;
  item.end = head.Next();
  item.text = script::gSlotStrings[slot].At(static_cast<int16_t>(p[0] | (p[1] << 8)));
  item.hasCondition = p[2] != Token::End;
  if (item.hasCondition) {
    const int32_t saved = script::gOperandCursor;
    script::gOperandCursor = operands + 2;
    item.holds = script::EvaluateExpression(script::kConditionMode, slot) != 0;
    script::gOperandCursor = saved;
  }
  return item;
}

}  // namespace

int ChoiceHead(StepRecord& r) {
  int operand = state::kMissingOperand;
  if (r.opcode != Op::Switch) operand = ReadOperandU16(r);
  const int count = ReadOperandU8(r);
  int offsets[256];
  for (int i = 0; i <= count; ++i) offsets[i] = ReadOperandU16(r);
  const int closing = offsets[count];

  InterpOps().dropKeptNamePlate();
  presentation::gChoiceCancelTarget = 0;
  if (!EnterBlock()) return 1;
  const int depth = script::gBlockDepth;

  int32_t preChoice = 0;
  if (r.opcode == Op::Select && operand != state::kMissingOperand) preChoice = state::ReadVariableOrRandom(operand);
  if (r.opcode == Op::Cjmp) preChoice = state::ReadVariable(operand) + 1;

  // The choice shows at most kMaxChoiceItems items; later ones are left out of the lists.
  if (count > script::kMaxChoiceItems && r.opcode != Op::Switch) {
    state::ReportScriptError(state::kErrorPlay, "Choice items beyond " + std::to_string(script::kMaxChoiceItems) + " left out" +
                                      Where(r.slot, r.start));
  }
  int visible = 0;
  int switchTarget = -1;
  for (int i = 0; i < count; ++i) {
    const ChoiceItemRecord item = ReadChoiceItem(r.slot, offsets[i]);
    const bool shown = item.ok && (!item.hasCondition || item.holds);
    if (r.opcode == Op::Switch) {
      if (switchTarget < 0 && item.hasCondition && item.holds) switchTarget = item.end;
      continue;
    }
    if (i >= script::kMaxChoiceItems) continue;
    script::gAreaEnabled[i] = shown ? 1 : 0;
    if (!shown) continue;
    if (platform::SjisToUpper(item.text) == "CANCEL") {
      script::gAreaEnabled[i] = 0;
      presentation::gChoiceCancelTarget = item.end;
      continue;
    }
    script::gChoiceTexts[depth][visible] = item.text;
    script::gChoiceTargets[depth][visible] = item.end;
    ++visible;
  }
  script::gChoiceBlockEnds[depth] = closing;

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
      script::RecordHead item;
      r.jump = RecordAt(r.slot, offsets[preChoice - 1], item) ? item.Next() : closing;
      return 0;
    }
  }

  script::gChoiceCounts[depth] = visible;
  script::gSlotPosition[r.slot] = script::gOperandCursor;
  if (r.opcode == Op::Select) InterpOps().startChoiceSelect();
  if (r.opcode == Op::ClickMap) InterpOps().startClickMap(script::gSlotStrings[r.slot].At(operand));
  state::gForcedSteps = 0;
  state::gYieldRequest = 1;
  // The choice code may already have moved the slot to a target.
  r.keepPosition = true;
  return 1;
}

int Break(StepRecord& r) {
  r.jump = script::gChoiceBlockEnds[DepthIndex()];
  return 0;
}

// --- Jumps and calls ---------------------------------------------------------------------

namespace {

// JMP, CHAIN and CALL: the main script continues in the started script, or behind the
// record when it could not be started. A JMP or CHAIN drops the open calls, even one
// that starts nothing.
int StartFromRecord(StepRecord& r, const std::string& text, int push) {
  if (r.slot != ScriptSlotId::MainSlot) EndSubScript();
  const bool inCall = script::gCallDepth > 0;
  if (script::StartScript(text, push) == 0) r.keepPosition = true;
  if (push == 0 && inCall) script::gCallsDropped = true;
  InterpOps().resetSpritePositions();
  return 0;
}

}  // namespace

int Jump(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  const std::string text = ReadOperandString(r);
  if (kind == 0) {
    presentation::FlushPictureCaches();
    InterpOps().rebuildAllGraphs(1);
  }
  if (InReplay()) {
    InterpOps().endReplay();
    r.keepPosition = true;
    return 1;
  }
  return StartFromRecord(r, text, 0);
}

int Call(StepRecord& r) {
  const std::string text = ReadOperandString(r);
  if (r.slot == ScriptSlotId::MainSlot) script::gSlotPosition[r.slot] = r.end;
  return StartFromRecord(r, text, 1);
}

int Go(StepRecord& r) {
  const std::string& label = ReadOperandString(r);
  const int offset = script::FindSlotLabel(r.slot, label);
  if (offset < 0) {
    script::ReportMissingLabel(label);
    return 0;
  }
  r.jump = offset;
  const int level = script::gCallDepth < 0 ? 0 : (script::gCallDepth > script::kMaxCallDepth ? script::kMaxCallDepth : script::gCallDepth);
  SetBlockDepth(script::gCallBlockDepths[level]);
  return 0;
}

int EndOrReturn(StepRecord& r) {
  if (state::gVarBankS[SysSlot::Call2Active] == 1) {
    EndSubScript();
    r.keepPosition = true;
    return 0;
  }
  if (script::gCallDepth == 1 && InReplay()) {
    InterpOps().endReplay();
    r.keepPosition = true;
    return 1;
  }
  InterpOps().clearSaveThumbnailName();
  // At depth 0 this stops the scenario (the main script's end); the slot stays on its END.
  script::ReturnFromCall();
  state::gVarBankS[SysSlot::BlockDepth] = script::gBlockDepth;
  r.keepPosition = true;
  return 1;
}

int Call2(StepRecord& r) {
  const std::string text = ReadOperandString(r);
  const std::size_t colon = text.find(':');
  const std::string name = text.substr(0, colon);
  const std::string label = colon == std::string::npos ? std::string() : text.substr(colon + 1);
  script::gSubScriptName = text;
  // A CALL2 from a running sub-script replaces it; slot 0 still waits behind its own CALL2.
  if (r.slot == ScriptSlotId::SubSlot) r.keepPosition = true;
  if (script::LoadNamedScriptIntoSlot(name, ScriptSlotId::SubSlot) != 0) {
    EndSubScript();
    return 0;
  }
  int start = 0;
  if (!label.empty()) {
    start = script::FindSlotLabel(ScriptSlotId::SubSlot, label);
    if (start < 0) {
      // A missing label refuses the sub-script rather than running it from some place.
      script::ReportMissingLabel(label);
      EndSubScript();
      return 0;
    }
  }
  script::gSlotPosition[ScriptSlotId::SubSlot] = start;
  state::gVarBankS[SysSlot::Call2Active] = 1;
  return 0;
}

int ExitReplay(StepRecord& r) {
  if (!InReplay()) return 0;
  InterpOps().endReplay();
  r.keepPosition = true;
  return 1;
}

// --- Waits -------------------------------------------------------------------------------

int Stop(StepRecord&) {
  state::gSkipActive = 0;
  state::gVarBankS[SysSlot::SkipActive] = 0;
  return 1;
}

int Sleep(StepRecord& r) {
  const int ms = ReadOperandI16(r);
  const bool shortened = Skipping() || state::gVarBankG[SettingSlot::FastEffects] != 0;
  if (!(shortened && state::gVarBankS[SysSlot::FullEffectsWhenSkipping] == 0)) state::gSleepMilliseconds = ms;
  if (InStaffRoll()) InterpOps().freezeStaffRoll();
  return 1;
}

int Until(StepRecord& r) {
  const uint8_t kind = ReadOperandU8(r);
  if (Skipping()) return 0;
  const bool voice = core::Ops().isVoicePlaying();
  const bool effect = core::Ops().isSoundEffectPlaying();
  const bool zoom = state::gVarBankS[SysSlot::BgState + 2] != 0;
  switch (kind) {
    case 0:
      if (voice || effect) state::gScriptWait = state::kWaitVoiceAndSoundEffectEnd;
      if (zoom) state::gScriptWait = state::kWaitBgZoomEnd;
      break;
    case 1:
      if (voice) state::gScriptWait = state::kWaitVoiceEnd;
      break;
    case 2:
      if (effect) state::gScriptWait = state::kWaitSoundEffectEnd;
      break;
    case 3:
      if (zoom) state::gScriptWait = state::kWaitBgZoomEnd;
      break;
    default:
      break;
  }
  return 1;
}

int Click(StepRecord&) {
  state::gScriptWait = state::kWaitClick;
  InterpOps().setAutoModeWait(20);
  return 1;
}

int Vsync(StepRecord&) {
  state::gForcedSteps = 0;
  state::gYieldRequest = 1;
  return 1;
}

}  // namespace commands

}  // namespace koru::core
