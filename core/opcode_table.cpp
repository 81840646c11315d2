/*
 * Describes every opcode's operand layout and handler in one 256-entry table built at compile
 * time. Operand lengths are fixed, measured from the bytes by a layout function, or unchecked.
 * OperandsFitLayout uses the table to check a record's operand bytes. Handlers then read their
 * operands through the ReadOperand functions, which share gOperandCursor and keep it within the
 * current record's start and end. Reads past the end give 0 and leave the cursor at the end, so
 * every later read in that record also gives 0.
 */
#include "core/opcode_table.h"

#include <array>

#include "core/commands_presentation.h"
#include "core/commands_screens.h"
#include "core/commands_sound.h"
#include "core/commands_sprites.h"
#include "core/commands_system.h"
#include "core/interpreter_commands.h"
#include "script/container.h"
#include "script/expression.h"
#include "script/slots.h"
#include "state/sys_slots.h"

namespace koru::core {

namespace BlockKind = script::BlockKind;
namespace LineOp = script::LineOp;
namespace Op = script::Op;
namespace ScriptSlotId = script::ScriptSlotId;
namespace Token = script::Token;
using script::RecordHead;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

// Returns the byte length up to and including the End token, or -1 if none lies within available.
// For example, SmallConst, 5, End measures 3. Constant bytes are skipped as a unit, so a byte
// equal to End inside a constant does not end the walk. A multi-byte token cut off at the end
// pushes i past available and gives -1.
int MeasureExpression(const uint8_t* stream, int available) {
  int i = 0;
  while (i < available) {
    const uint8_t token = stream[i];
    if (token == Token::End) return i + 1;
    if (token < Token::SmallConst || token == Token::SmallConst) {
      // The token and one following byte are consumed.
      i += 2;  // a variable address (two bytes) or a one-byte constant
    } else if (token == Token::Const16) {
      i += 3;
    } else if (token == Token::Const32) {
      i += 5;
    } else {
      i += 1;
    }
  }
  return -1;
}

namespace {

// Layouts that depend on a count or kind byte. Each answers the operand bytes or -1.
int Fits(int bytes, int available) { return bytes <= available ? bytes : -1; }

int ChoiceTable(const uint8_t* p, int available) {  // u8 n, then n + 1 offsets
  if (available < 1) return -1;
  // With n = 2 the table takes 1 + 2 * 3 = 7 bytes.
  return Fits(1 + 2 * (p[0] + 1), available);
}
int ChoiceHeadWithOperand(const uint8_t* p, int available) {  // u16, then the table
  if (available < 2) return -1;
  const int table = ChoiceTable(p + 2, available - 2);
  return table < 0 ? -1 : 2 + table;
}
int ChoiceItem(const uint8_t* p, int available) {  // i16 text, condition
  if (available < 2) return -1;
  // The condition must end exactly where the record's bytes allow. Any shortfall makes the whole
  // item unmeasurable.
  const int condition = MeasureExpression(p + 2, available - 2);
  return condition < 0 ? -1 : 2 + condition;
}
int SpriteNames(const uint8_t* p, int available) {  // u8 transition, u8 n, n × u16
  if (available < 2) return -1;
  return Fits(2 + 2 * p[1], available);
}
int BringSteps(const uint8_t* p, int available) {  // u8 speed, u8 n, n × u8
  if (available < 2) return -1;
  return Fits(2 + p[1], available);
}
int ObjectValues(const uint8_t* p, int available) {  // u8 n, n × u16
  if (available < 1) return -1;
  return Fits(1 + 2 * p[0], available);
}
int SpritePlaces(const uint8_t* p, int available) {  // u8 kind; kind 3 ends, else u8 n, n × u16
  if (available < 1) return -1;
  // Kind 3 stands alone, so a record holding only that byte is complete.
  if (p[0] == 3) return 1;
  if (available < 2) return -1;
  return Fits(2 + 2 * p[1], available);
}
int WatchOperands(const uint8_t* p, int available) {  // u8 k, and a u16 unless k is 254 or 255
  if (available < 1) return -1;
  // For example, k = 255 takes 1 byte, while k = 10 takes 3.
  return Fits(p[0] >= 254 ? 1 : 3, available);
}
int FlagValues(const uint8_t* p, int available) {  // u8 bank, u8 n, u16 first, n × u16
  if (available < 2) return -1;
  return Fits(4 + 2 * p[1], available);
}
int SyncEvent(const uint8_t* p, int available) {  // u16 time, u8 kind, then by kind
  if (available < 3) return -1;
  static constexpr int kTail[7] = {0, 6, 4, 2, 4, 2, 0};
  // Kinds of 7 or more take no tail. Kind 1 takes 3 + 6 = 9 bytes.
  return Fits(3 + (p[2] < 7 ? kTail[p[2]] : 0), available);
}

using namespace commands;

constexpr std::array<OpcodeEntry, 256> BuildTable() {
  // Unassigned entries keep a null handler, so OperandsFitLayout rejects those opcodes outright.
  std::array<OpcodeEntry, 256> t{};  // every other value: never produced
  // Entries given no handler still get SkipOperands, so they consume their bytes and act as valid
  // no-ops.
  auto fixed = [&](int op, int bytes, OpcodeHandler h = SkipOperands) { t[op] = {h, bytes, nullptr}; };
  auto measured = [&](int op, OperandMeasure m, OpcodeHandler h = SkipOperands) { t[op] = {h, kVariableOperands, m}; };
  // These accept any operand length, because OperandsFitLayout returns true before comparing
  // sizes.
  auto none = [&](int op) { t[op] = {SkipOperands, kAnyOperands, nullptr}; };

  // Line records.
  none(LineOp::Nop);
  fixed(LineOp::Text, 2, TextLine);
  fixed(LineOp::Comment, 2, CommentLine);
  fixed(LineOp::BlankLine, 0, BlankLine);
  fixed(LineOp::PageWait, 0, PageWaitLine);
  fixed(LineOp::ClickWait, 0, ClickWaitLine);
  measured(LineOp::Calc, MeasureExpression, CalcLine);
  // Its single byte is validated but never read by a handler.
  fixed(LineOp::Label, 1);
  fixed(LineOp::BlockOpen, 3, commands::BlockOpen);
  fixed(LineOp::BlockClose, 3, commands::BlockClose);
  measured(LineOp::ChoiceItem, ChoiceItem, ChoiceItemReached);
  // Opcodes 11, 15, 62, 63 and 114 are treated as no-ops of any length.
  none(11);
  fixed(LineOp::SpeakerSlot, 1, SpeakerSlotLine);
  fixed(LineOp::SpeakerName, 2, SpeakerNameLine);
  fixed(LineOp::SyntaxError, 2);
  none(15);

  // Flow, choices and waits.
  fixed(Op::Jmp, 3, Jump);
  fixed(Op::Call, 2, commands::Call);
  fixed(Op::Go, 2, commands::Go);
  measured(Op::If, MeasureExpression, Condition);
  fixed(Op::Else, 0, commands::Else);
  fixed(Op::End, 0, EndOrReturn);
  fixed(Op::Stop, 0, commands::Stop);
  measured(Op::Select, ChoiceHeadWithOperand, ChoiceHead);
  measured(Op::ClickMap, ChoiceHeadWithOperand, ChoiceHead);
  fixed(Op::Sleep, 2, commands::Sleep);
  fixed(Op::Until, 1, commands::Until);
  measured(Op::Loop, MeasureExpression, Condition);
  measured(Op::Switch, ChoiceTable, ChoiceHead);
  measured(Op::Cjmp, ChoiceHeadWithOperand, ChoiceHead);
  fixed(Op::Break, 0, commands::Break);
  fixed(Op::Vsync, 0, commands::Vsync);
  fixed(Op::Click, 0, commands::Click);
  fixed(Op::ExitKaiso, 0, ExitReplay);
  fixed(Op::Call2, 2, commands::Call2);

  // Picture, sprite, sound, screen and system commands. One without a handler consumes its
  // operands and does nothing.
  fixed(Op::Bg, 3, Background);
  fixed(Op::BgKeep, 3, Background);
  measured(Op::Spr, SpriteNames, Sprites);
  fixed(Op::Clrs, 1, ClearSprites);
  fixed(Op::Cv, 2, Voice);
  fixed(Op::Se, 2, SoundEffect);
  fixed(Op::SeLoop, 3, LoopSound);
  fixed(Op::SeOff, 1, LoopSoundOff);
  none(Op::XFade);
  fixed(Op::Music, 2, commands::Music);
  fixed(Op::Shake, 5, commands::Shake);
  fixed(Op::WinOpen, 2, WindowOpen);
  fixed(Op::WinClose, 2, WindowClose);
  fixed(Op::GameInit, 0, GameInit);
  measured(Op::Bring, BringSteps, commands::Bring);
  fixed(Op::Title, 2, SceneTitle);
  fixed(Op::SaveCtrl, 1, SaveControl);
  fixed(Op::Mask, 2, commands::Mask);
  fixed(Op::Map, 2, commands::Battle);
  fixed(Op::DbgMode, 1);
  fixed(Op::GameClr, 0, GameClear);
  fixed(Op::ExitGame, 0, commands::ExitGame);
  fixed(Op::Load, 1, commands::Load);
  fixed(Op::SetName, 3, commands::SetName);
  fixed(Op::Config, 0, commands::Config);
  fixed(Op::Viewer, 1, commands::Viewer);
  fixed(Op::Ovr, 3, Overlay);
  measured(Op::Watch, WatchOperands);
  fixed(Op::ObjMode, 1, ObjectMode);
  fixed(Op::ObjSet, 8, ObjectSet);
  fixed(Op::ObjDel, 1, ObjectDelete);
  fixed(Op::ObjAnimate, 10, ObjectAnimate);
  none(62);
  none(63);
  fixed(Op::ObjParams, 5, ObjectParameters);
  fixed(Op::Anim, 2, commands::Anim);
  fixed(Op::Maintenance, 1, commands::Maintenance);
  fixed(Op::MakeMask, 1, commands::MakeMask);
  fixed(Op::TwSet, 1, WindowShown);
  fixed(Op::Web, 2, commands::Web);
  fixed(Op::Face, 3, commands::Face);
  measured(Op::Obj, ObjectValues, ObjectFieldValues);
  fixed(Op::Special, 1, commands::Special);
  fixed(Op::Scroll, 4, commands::ScrollPicture);
  fixed(Op::RollMode, 6, RollMode);
  fixed(Op::GraEntry, 2, GalleryEntry);
  fixed(Op::Game, 0, GameYield);
  fixed(Op::Update, 1, commands::Update);
  fixed(Op::InSpr, 7, SpriteAnimation);
  fixed(Op::OutSpr, 7, SpriteAnimation);
  fixed(Op::MovSpr, 7, SpriteAnimation);
  fixed(Op::Cls, 0, ClearPage);
  fixed(Op::PosSpr, 7, PositionSprite);
  fixed(Op::MFade, 4, MaskFade);
  fixed(Op::Char, 7, CharSlot);
  fixed(Op::DelChar, 1, DeleteChar);
  fixed(Op::MemClr, 0, FlushPictures);
  fixed(Op::Multi, 2, MultiSound);
  fixed(Op::ChgTw, 22, ChangeTextWindow);
  fixed(Op::TwMode, 1, commands::TextWindowMode);
  fixed(Op::TransSpr, 2, SpriteAlpha);
  fixed(Op::ZoomSpr, 5, SpriteZoom);
  fixed(Op::Dict, 2, Dictionary);
  fixed(Op::SaveThmb, 2, SaveThumbnail);
  fixed(Op::LpSeFo, 3, LoopSoundFadeOut);
  fixed(Op::BgZoom, 8, BackgroundZoom);
  fixed(Op::LpSeFi, 5, LoopSoundFadeIn);
  fixed(Op::LpSeXf, 4, LoopSoundCrossFade);
  fixed(Op::ReadFlag, 9, ReadFlags);
  fixed(Op::SeenFlag, 5, SeenFlags);
  measured(Op::SetSpr, SpritePlaces, SpriteLayout);
  fixed(Op::BgAnim, 4, BackgroundAnimation);
  fixed(Op::BgCv, 2, BackgroundVoice);
  fixed(Op::Manpu, 3, commands::Effect);
  fixed(Op::SelTree, 2, commands::SelectionTree);
  fixed(Op::FlagSet, 7, commands::FlagSet);
  measured(Op::FlagSet2, FlagValues, commands::FlagSet2);
  fixed(Op::FullOpen, 0, commands::FullOpen);
  none(114);
  fixed(Op::TitleMode, 1, commands::TitleMode);
  measured(Op::Sync, SyncEvent, commands::Sync);
  return t;
}

// Built once at compile time; lookups never modify it.
constexpr std::array<OpcodeEntry, 256> kOpcodeTable = BuildTable();

// These are the code bytes of the record's own slot, which the record's start and end offsets
// index into.
const uint8_t* RecordCode(const StepRecord& r) { return script::gSlotCode[r.slot]; }

// The cursor clamped into the record; answers whether `width` bytes are left at it.
bool Take(const StepRecord& r, int width) {
  // A cursor left outside this record, for example by an earlier record, is moved to the end, so
  // no read can fall outside the current record.
  if (script::gOperandCursor < r.start || script::gOperandCursor > r.end) script::gOperandCursor = r.end;
  // When end - cursor is 1 and width is 2, the read fails and the cursor stays at the end.
  if (r.end - script::gOperandCursor < width) {
    script::gOperandCursor = r.end;
    return false;
  }
  return true;
}

// Bytes are combined least significant first, so 0x34 0x12 reads as 0x1234. A short read gives 0
// and consumes nothing more.
uint32_t ReadLittle(const StepRecord& r, int width) {
  if (!Take(r, width)) return 0;
  const uint8_t* p = RecordCode(r) + script::gOperandCursor;
  uint32_t v = 0;
  for (int k = 0; k < width; ++k) v |= static_cast<uint32_t>(p[k]) << (8 * k);
  script::gOperandCursor += width;
  return v;
}

}  // namespace

// The uint8_t index always falls within the 256 entries.
const OpcodeEntry& OpcodeTableEntry(uint8_t opcode) { return kOpcodeTable[opcode]; }

bool OperandsFitLayout(uint8_t opcode, const uint8_t* operands, int operandBytes) {
  const OpcodeEntry& e = kOpcodeTable[opcode];
  // A negative byte count, or an opcode with no entry, never fits.
  if (e.handler == nullptr || operandBytes < 0) return false;
  if (e.operandBytes == kAnyOperands) return true;
  // A fixed layout must match exactly; extra bytes are rejected as firmly as missing ones.
  if (e.operandBytes >= 0) return e.operandBytes == operandBytes;
  // The measure must account for every operand byte. A result of -1 or a shorter length both fail.
  // For example, SWITCH with n = 2 fits only at 7 bytes.
  return e.measure(operands, operandBytes) == operandBytes;
}

int SkipOperands(StepRecord& record) {
  // The cursor is moved straight to the end, so no operand of the record is read.
  script::gOperandCursor = record.end;
  return 0;
}

uint8_t ReadOperandU8(const StepRecord& r) { return static_cast<uint8_t>(ReadLittle(r, 1)); }
uint16_t ReadOperandU16(const StepRecord& r) { return static_cast<uint16_t>(ReadLittle(r, 2)); }
// The same two bytes as the U16 read, sign-extended, so 0xFFFF gives -1.
int16_t ReadOperandI16(const StepRecord& r) { return static_cast<int16_t>(ReadLittle(r, 2)); }
int32_t ReadOperandI32(const StepRecord& r) { return static_cast<int32_t>(ReadLittle(r, 4)); }

const std::string& ReadOperandString(const StepRecord& r) {
  // If fewer than two bytes remain, the index read here is 0.
  return script::gSlotStrings[r.slot].At(ReadOperandU16(r));  // 0xFFFF lies beyond every table
}

const std::string& ReadOperandOptionalString(const StepRecord& r) {
  // This differs from ReadOperandString only for operand values 0x8000 and above, which read as
  // negative indices.
  return script::gSlotStrings[r.slot].At(ReadOperandI16(r));  // negative: the empty text
}

}  // namespace koru::core
