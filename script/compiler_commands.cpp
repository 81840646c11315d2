// Command lines: the keyword table in match order and the operand encoding of
// every keyword.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "resources/param_fields.h"
#include "script/compile_buffer.h"
#include "script/compiler.h"
#include "script/compiler_internal.h"
#include "script/compiler_messages.h"
#include "script/container.h"

namespace koru::script {

using compiler_detail::EmitByte;
using compiler_detail::EmitExpression;
using compiler_detail::EmitI32;
using compiler_detail::EmitStringAsWritten;
using compiler_detail::EmitU16;

namespace {

// Compiles one command line into a record body: CompileCommandLine strips the leading mark, tabs
// and comments, takes the first kKeywords entry the upper-cased text begins with, writes its
// opcode and passes the operands, in three forms, to that entry's encoder. Each encoder reads
// numbered fields and writes bytes, 16- and 32-bit values, string indexes or expression streams
// through the shared emit functions, so an opcode's operand layout lives in its encoder alone.
// gCommandKeywords mirrors the table plus an end mark and is built on first use. IF, ELSE and LOOP
// also mark the block kind at the current depth. kEndOfFields is GetParamFieldOrEol's result past
// the last field.
constexpr char kEndOfFields[] = "_EOL_";

// The operands of one command line in the three forms the keywords use.
struct Operands {
  std::string spaced;    // after the keyword, spaces and letter case kept (IF's inline command)
  std::string caseKept;  // spaces removed, letter case kept (WEB)
  std::string text;      // spaces removed, upper-cased: the operand text proper
  // Copied from the matched entry; JMP and CHAIN, and OBJ_IN, OBJ_OUT and OBJ_MOV, write it as
  // their first operand byte.
  int variant = 0;       // which of the keywords sharing an opcode matched

  // F gives field n as text and N gives it as a number; both read the upper-cased, space-free
  // text.
  std::string F(int n) const { return resources::GetParamField(text, n); }
  int32_t N(int n) const { return resources::GetParamFieldNumber(text, n); }
  // False only past the last field, so an empty field between two others still exists.
  bool Exists(int n) const { return resources::GetParamFieldOrEol(text, n) != kEndOfFields; }
};

// Only an ASCII digit counts, so in SPR a field such as -5 is taken as a name.
bool StartsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// The casts keep the low bits: U8(300) writes 44 and U16(-1) writes 65535.
void U8(int32_t v) { EmitByte(static_cast<uint8_t>(v)); }
void U16(int32_t v) { EmitU16(static_cast<uint16_t>(v)); }
void S(std::string_view text) { EmitStringOperand(text); }
// Goes through TransitionByte, so T(500) writes 132.
void T(int32_t v) { EmitByte(TransitionByte(v)); }
// A transition field: 1 when it is empty.
int32_t TransitionField(const Operands& o, int n) { return o.F(n).empty() ? 1 : o.N(n); }

// A number written as a plain decimal integer; false when the text is not one.
bool ParsePlainInteger(std::string_view s, int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  // A leading sign is consumed; only '-' negates.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // Empty text and a lone sign are not numbers.
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
    // Stops once the magnitude passes 2147483648, the largest a negative int32 can hold, so a long
    // run of digits cannot overflow v.
    if (v > 2147483648LL) return false;
  }
  if (negative) v = -v;
  // 2147483648 gets through the loop but fails here, while -2147483648 is accepted.
  if (v > 2147483647LL) return false;
  value = static_cast<int32_t>(v);
  return true;
}

void EncodeNothing(const Operands&) {}

void EncodeBackground(const Operands& o) {
  if (o.F(0).empty()) {
    // No picture: not even the opcode stays, and the empty record becomes a no-op.
    compiler_detail::Report(kMsgBadParameter);
    // CompileCommandLine has already written the opcode; setting the code length back to the
    // opcode's offset removes it, and nothing else is written.
    gCompileCodeLength = compiler_detail::RecordOpcodeStart();
    return;
  }
  // The transition is written before the picture name although it is field 1; an empty field 1
  // gives transition 1.
  T(TransitionField(o, 1));
  S(o.F(0));
}

void EncodeSprite(const Operands& o) {
  int32_t transition = 1;
  std::vector<std::string> names;
  // Reads at most six fields and stops past the last one; a digit-led field sets the transition,
  // the last such field winning, and every other field is a name. Fields A, 20 and B give
  // transition 20, count 2, then A and B.
  for (int f = 0; f < 6 && o.Exists(f); ++f) {
    std::string field = o.F(f);
    if (StartsWithDigit(field)) {
      transition = resources::ParseScriptNumber(field);
    } else {
      names.push_back(std::move(field));
    }
  }
  T(transition);
  U8(static_cast<int32_t>(names.size()));
  for (const std::string& name : names) S(name);
}

void EncodeTransitionOnly(const Operands& o) { T(TransitionField(o, 0)); }
void EncodeStringOfText(const Operands& o) { S(o.text); }
void EncodeStringOfField0(const Operands& o) { S(o.F(0)); }
void EncodeU8Field0(const Operands& o) { U8(o.N(0)); }
void EncodeU16Field0(const Operands& o) { U16(o.N(0)); }

void EncodeSeLoop(const Operands& o) {
  S(o.F(0));
  U8(o.N(1));
}

// An empty field writes 255; any other value is cast to a byte.
void EncodeSeOff(const Operands& o) { U8(o.F(0).empty() ? 255 : o.N(0)); }

// JMP and CHAIN share an opcode; the variant byte, 0 or 1, tells them apart and the whole operand
// text follows as a string.
void EncodeJump(const Operands& o) {
  U8(o.variant);
  S(o.text);
}

// The whole upper-cased operand text is written as the condition, then an inline part is looked
// for: '@' brings a command line, '!' a calculation. '@' is searched Shift-JIS-aware so the second
// byte of a double-byte character is not taken for it.
void EncodeIf(const Operands& o) {
  gCompileBlockKinds[gCompileBlockDepth] = BlockKind::Condition;
  EmitExpression(o.text);
  const std::size_t at = platform::SjisFind(o.text, "@");
  const std::size_t bang = o.text.find('!');
  if (at == std::string::npos && bang == std::string::npos) return;
  // The inline command or statement is a record of its own on the same line.
  compiler_detail::FinishRecord();
  compiler_detail::BeginRecord(gCompileLine);
  // When both marks appear, '@' wins.
  if (at != std::string::npos) {
    const std::size_t spacedAt = platform::SjisFind(o.spaced, "@");
    // The spaced form keeps case and spaces; the '@' stays at the front because CompileCommandLine
    // drops the first character as the line's mark.
    CompileCommandLine(std::string_view(o.spaced).substr(spacedAt == std::string::npos ? 0 : spacedAt));
  } else {
    // A '!' part becomes a calculation record holding the expression after the '!'.
    EmitByte(LineOp::Calc);
    EmitExpression(std::string_view(o.text).substr(bang + 1));
  }
}

// ELSE writes no operands; it only marks the block at the current depth as a condition.
void EncodeElse(const Operands&) { gCompileBlockKinds[gCompileBlockDepth] = BlockKind::Condition; }

// Marks a loop block and stores the offset of this record's first byte in gCompileLoopStarts at
// the current depth.
void EncodeLoop(const Operands& o) {
  gCompileBlockKinds[gCompileBlockDepth] = BlockKind::Loop;
  gCompileLoopStarts[gCompileBlockDepth] = compiler_detail::RecordStart();
  if (o.text.empty()) {
    compiler_detail::EmitAlwaysTrue();
  } else {
    EmitExpression(o.text);
  }
}

void EncodeShake(const Operands& o) {
  U8(o.N(0));
  U16(o.N(1));
  U16(o.N(2));
}

// Only an operand of exactly CV, SE or BGZ gives 1, 2 or 3; anything else, empty included, gives
// 0.
void EncodeUntil(const Operands& o) {
  int32_t what = 0;
  if (o.text == "CV") what = 1;
  if (o.text == "SE") what = 2;
  if (o.text == "BGZ") what = 3;
  U8(what);
}

// Reads up to four fields and stops at the first empty one. FAST and SLOW set the speed byte to 0
// or 2 (default 1), and every other field is a number written as a byte after the count: FAST, 3
// and 5 give 0, 2, 3, 5.
void EncodeBring(const Operands& o) {
  int32_t speed = 1;
  std::vector<int32_t> numbers;
  for (int f = 0; f < 4; ++f) {
    const std::string field = o.F(f);
    if (field.empty()) break;
    if (field == "FAST") {
      speed = 0;
    } else if (field == "SLOW") {
      speed = 2;
    } else {
      numbers.push_back(resources::ParseScriptNumber(field));
    }
  }
  U8(speed);
  U8(static_cast<int32_t>(numbers.size()));
  for (int32_t n : numbers) U8(n);
}

void EncodeSetName(const Operands& o) {
  S(o.F(0));
  U8(o.N(1));
}

void EncodeOverlay(const Operands& o) {
  T(TransitionField(o, 1));
  S(o.F(0));
}

// ON and OFF write 255 or 254 alone; otherwise an index byte and the variable code of field 1
// follow.
void EncodeWatch(const Operands& o) {
  if (o.text == "ON") return U8(255);
  if (o.text == "OFF") return U8(254);
  U8(o.N(0));
  U16(EncodeVariableOperand(o.F(1)));
}

void EncodeObjSet(const Operands& o) {
  U8(o.N(0));
  S(o.F(1));
  U16(o.N(2));
  U16(o.N(3));
  U8(o.N(4));
}

// An index where a negative number means "all".
void EncodeIndexOrAll(const Operands& o) { U8(o.N(0) < 0 ? 255 : o.N(0)); }

// The variant 0, 1 or 2 tells OBJ_IN, OBJ_OUT and OBJ_MOV apart. It comes before the index byte
// and the values of fields 1 to 4.
void EncodeObjAnimate(const Operands& o) {
  U8(o.variant);
  U8(o.N(0));
  for (int f = 1; f <= 4; ++f) U16(o.N(f));
}

// The case-kept form keeps the letters as written; an empty operand writes kNoString instead of a
// string entry.
void EncodeWeb(const Operands& o) {
  if (o.text.empty()) return U16(kNoString);
  EmitStringAsWritten(o.caseKept);
}

void EncodeFace(const Operands& o) {
  const std::string f1 = o.F(1);
  U8(StartsWithDigit(f1) ? o.N(1) : 1);  // stored as written, not as a transition byte
  const std::string f0 = o.F(0);
  // An empty name writes kNoString rather than going through EmitStringAsWritten, which would give
  // it an entry of its own.
  if (f0.empty()) return U16(kNoString);
  EmitStringAsWritten(f0);
}

// Always writes at least three variable codes and adds fields 3 to 5 while they are non-empty:
// with fields 3 and 4 set and 5 empty, the count is 5. An empty field among the first three
// becomes 0xFFFF.
void EncodeObj(const Operands& o) {
  int n = 3;
  while (n < 6 && !o.F(n).empty()) ++n;
  U8(n);
  for (int f = 0; f < n; ++f) U16(EncodeVariableOperand(o.F(f)));
}

// The step count is parsed strictly by ParsePlainInteger, so any text that is not a plain decimal
// is reported.
void EncodeScroll(const Operands& o) {
  EmitStringAsWritten(o.F(0));
  U8(o.N(1));
  const std::string f2 = o.F(2);
  int32_t steps = 1;
  if (!f2.empty() && !ParsePlainInteger(f2, steps)) {
    // Not a number: reported, and the line keeps the value of an empty field.
    compiler_detail::Report(kMsgBadParameter);
    steps = 1;
  }
  U8(steps);
}

void EncodeRollMode(const Operands& o) {
  U8(o.N(0));
  U16(o.N(1));
  U16(o.N(2));
  // A field 3 of 0 is written as 40.
  U8(o.N(3) == 0 ? 40 : o.N(3));
}

// Unlike TransitionField, an empty field here gives transition 0.
void EncodeUpdate(const Operands& o) { T(o.F(0).empty() ? 0 : o.N(0)); }

void EncodeSpriteMove(const Operands& o) {
  U8(o.N(0));
  U16(o.N(1));
  U16(o.N(2));
  U16(o.N(3));
}

void EncodeMFade(const Operands& o) {
  U16(o.N(0));
  S(o.F(1));
}

void EncodeChar(const Operands& o) {
  U8(o.N(0));
  S(o.F(1));
  U16(o.N(2));
  U16(o.N(3));
}

// The window name as written, then ten 16-bit values from fields 1 to 10.
void EncodeChangeTextWindow(const Operands& o) {
  EmitStringAsWritten(o.F(0));
  for (int f = 1; f <= 10; ++f) U16(o.N(f));
}

void EncodeTwoU8(const Operands& o) {
  U8(o.N(0));
  U8(o.N(1));
}

void EncodeZoomSprite(const Operands& o) {
  U8(o.N(0));
  U16(o.N(1));
  U16(o.N(2));
}

void EncodeLoopEffectFadeOut(const Operands& o) {
  U16(o.N(0));
  U8(o.N(1));
}

void EncodeBgZoom(const Operands& o) {
  for (int f = 0; f < 4; ++f) U16(o.N(f));
}

void EncodeLoopEffectFadeIn(const Operands& o) {
  S(o.F(0));
  U16(o.N(1));
  U8(o.N(2));
}

void EncodeLoopEffectCrossFade(const Operands& o) {
  S(o.F(0));
  U16(o.N(1));
}

// Fields 1 and 2 are written as full 32-bit values rather than narrowed like the other numeric
// operands.
void EncodeReadFlag(const Operands& o) {
  U8(o.N(0));
  EmitI32(o.N(1));
  EmitI32(o.N(2));
}

void EncodeSeenFlag(const Operands& o) {
  U8(o.N(0));
  S(o.F(1));
  S(o.F(2));
}

// A leading R writes mode 3 and nothing else. A leading A, X or Y gives mode 2, 0 or 1 and drops
// two characters, the letter and the one after it; with no such letter the mode is 0 and the whole
// text is read. Up to five values follow, an empty field written as 0x7FFF: X with fields 10,
// empty and 20 gives mode 0, count 3, then 10, 0x7FFF and 20.
void EncodeSetSprite(const Operands& o) {
  std::string rest = o.text;
  int32_t mode = 0;
  const char first = rest.empty() ? '\0' : rest[0];
  if (first == 'R') return U8(3);
  if (first == 'A' || first == 'X' || first == 'Y') {
    mode = first == 'A' ? 2 : (first == 'X' ? 0 : 1);
    rest.erase(0, std::min<std::size_t>(2, rest.size()));
  }
  U8(mode);
  std::vector<int32_t> values;
  for (int f = 0; f < 5; ++f) {
    const std::string field = resources::GetParamFieldOrEol(rest, f);
    if (field == kEndOfFields) break;
    values.push_back(field.empty() ? 0x7FFF : resources::ParseScriptNumber(field));
  }
  U8(static_cast<int32_t>(values.size()));
  for (int32_t v : values) U16(v);
}

// A '!' before the name is stripped from it and makes the last byte 0; without the '!', that byte
// is 1.
void EncodeBgAnim(const Operands& o) {
  std::string name = o.F(0);
  if (!name.empty() && name[0] == '!') name.erase(0, 1);
  S(name);
  T(TransitionField(o, 1));
  U8(!o.text.empty() && o.text[0] == '!' ? 0 : 1);
}

void EncodeManpu(const Operands& o) {
  S(o.F(0));
  U8(o.N(1));
}

// Only the first letter counts: F, V and S give 1, 2 and 3; empty text, E or any other letter
// gives 0.
int32_t FlagBank(const std::string& field) {
  if (field.empty()) return 0;
  switch (field[0]) {
    case 'F':
      return 1;
    case 'V':
      return 2;
    case 'S':
      return 3;
    default:
      return 0;  // "E" and anything else
  }
}

void EncodeFlagSet(const Operands& o) {
  U8(FlagBank(o.F(0)));
  for (int f = 1; f <= 3; ++f) U16(o.N(f));
}

// Values run from field 2 to the first empty field, at most 198 of them, so the count fits its
// byte. The count is written before field 1's value, and the values follow.
void EncodeFlagSet2(const Operands& o) {
  U8(FlagBank(o.F(0)));
  std::vector<int32_t> values;
  // More values than a record holds make it too long either way.
  for (int f = 2; f < 200 && !o.F(f).empty(); ++f) values.push_back(o.N(f));
  U8(static_cast<int32_t>(values.size()));
  U16(o.N(1));
  for (int32_t v : values) U16(v);
}

// A field 0 of 0 or an empty field 1 writes kind 0 and stops. Otherwise the first letter of field
// 1 picks the kind and the operands after it: T writes a name and two values, B and M a name and
// one value, S and F a name, W nothing. An unknown letter gives kind 0.
void EncodeSync(const Operands& o) {
  U16(o.N(0));
  const std::string f1 = o.F(1);
  if (f1.empty() || o.N(0) == 0) return U8(0);
  switch (f1[0]) {
    case 'T':
      U8(1);
      S(o.F(2));
      U16(o.N(3));
      U16(o.N(4));
      break;
    case 'B':
      U8(2);
      S(o.F(2));
      U16(o.N(3));
      break;
    case 'S':
      U8(3);
      S(o.F(2));
      break;
    case 'M':
      U8(4);
      S(o.F(2));
      U16(o.N(3));
      break;
    case 'F':
      U8(5);
      S(o.F(2));
      break;
    case 'W':
      U8(6);
      break;
    default:
      U8(0);
      break;
  }
}

// One row of the keyword table: the text matched against the line start, the opcode written, the
// variant handed to the encoder and the encoder itself.
struct KeywordEntry {
  const char* keyword;  // a trailing space is part of the keyword
  uint8_t opcode;
  int variant;
  void (*encode)(const Operands&);
  bool writesOpcode = true;  // CJMP has no record of its own here
};

// In match order: the first keyword the command text begins with wins, so a
// keyword that begins another one comes after it or ends with a space.
const KeywordEntry kKeywords[] = {
    {"BG ", Op::Bg, 0, EncodeBackground},
    {"GRA ", Op::Bg, 0, EncodeBackground},
    {"BGKEEP ", Op::BgKeep, 0, EncodeBackground},
    {"SPR", Op::Spr, 0, EncodeSprite},
    {"CLRS", Op::Clrs, 0, EncodeTransitionOnly},
    {"CLRB", Op::Clrs, 0, EncodeTransitionOnly},
    {"CV ", Op::Cv, 0, EncodeStringOfText},
    {"SE ", Op::Se, 0, EncodeStringOfField0},
    {"SELOOP", Op::SeLoop, 0, EncodeSeLoop},
    {"SEOFF", Op::SeOff, 0, EncodeSeOff},
    {"XFADE ", Op::XFade, 0, EncodeNothing},
    {"MUSIC ", Op::Music, 0, EncodeU16Field0},
    {"JMP ", Op::Jmp, 0, EncodeJump},
    {"CHAIN ", Op::Jmp, 1, EncodeJump},
    {"CALL ", Op::Call, 0, EncodeStringOfText},
    {"GO ", Op::Go, 0, EncodeStringOfText},
    {"IF ", Op::If, 0, EncodeIf},
    {"ELSE", Op::Else, 0, EncodeElse},
    {"END", Op::End, 0, EncodeNothing},
    {"RETURN", Op::End, 0, EncodeNothing},
    {"STOP", Op::Stop, 0, EncodeNothing},
    {"SHAKE ", Op::Shake, 0, EncodeShake},
    {"WIN_OPEN", Op::WinOpen, 0, EncodeU16Field0},
    {"WIN_CLOSE", Op::WinClose, 0, EncodeU16Field0},
    {"SLEEP ", Op::Sleep, 0, EncodeU16Field0},
    {"UNTIL", Op::Until, 0, EncodeUntil},
    {"GAMEINIT", Op::GameInit, 0, EncodeNothing},
    {"LOOP", Op::Loop, 0, EncodeLoop},
    {"BRING ", Op::Bring, 0, EncodeBring},
    {"TITLE ", Op::Title, 0, EncodeStringOfText},
    {"SAVECTRL ", Op::SaveCtrl, 0, EncodeU8Field0},
    {"MASK", Op::Mask, 0, EncodeStringOfText},
    {"MAP", Op::Map, 0, EncodeStringOfText},
    {"DBG_MODE", Op::DbgMode, 0, EncodeU8Field0},
    {"GAMECLR", Op::GameClr, 0, EncodeNothing},
    {"EXITGAME", Op::ExitGame, 0, EncodeNothing},
    {"LOAD", Op::Load, 0, EncodeU8Field0},
    {"CJMP", Op::Cjmp, 0, EncodeNothing, false},
    {"SETNAME", Op::SetName, 0, EncodeSetName},
    {"CONFIG", Op::Config, 0, EncodeNothing},
    {"VIEWER ", Op::Viewer, 0, EncodeU8Field0},
    {"OVR ", Op::Ovr, 0, EncodeOverlay},
    {"WATCH ", Op::Watch, 0, EncodeWatch},
    {"OBJ_SET ", Op::ObjSet, 0, EncodeObjSet},
    {"OBJ_DEL ", Op::ObjDel, 0, EncodeIndexOrAll},
    {"OBJ_IN ", Op::ObjAnimate, 0, EncodeObjAnimate},
    {"OBJ_OUT ", Op::ObjAnimate, 1, EncodeObjAnimate},
    {"OBJ_MOV ", Op::ObjAnimate, 2, EncodeObjAnimate},
    {"ANIM ", Op::Anim, 0, EncodeStringOfField0},
    {"MAINTENANCE", Op::Maintenance, 0, EncodeU8Field0},
    {"BREAK", Op::Break, 0, EncodeNothing},
    {"MAKE_MASK ", Op::MakeMask, 0, EncodeU8Field0},
    {"TW_SET", Op::TwSet, 0, EncodeU8Field0},
    {"WEB ", Op::Web, 0, EncodeWeb},
    {"FACE", Op::Face, 0, EncodeFace},
    {"VSYNC", Op::Vsync, 0, EncodeNothing},
    {"OBJ ", Op::Obj, 0, EncodeObj},
    {"SPECIAL", Op::Special, 0, EncodeU8Field0},
    {"SCROLL ", Op::Scroll, 0, EncodeScroll},
    {"ROLLMODE ", Op::RollMode, 0, EncodeRollMode},
    {"GRA_ENTRY ", Op::GraEntry, 0, EncodeStringOfText},
    {"GAME", Op::Game, 0, EncodeNothing},
    {"UPDATE", Op::Update, 0, EncodeUpdate},
    {"IN_SPR ", Op::InSpr, 0, EncodeSpriteMove},
    {"OUT_SPR ", Op::OutSpr, 0, EncodeSpriteMove},
    {"MOV_SPR", Op::MovSpr, 0, EncodeSpriteMove},
    {"CLICK", Op::Click, 0, EncodeNothing},
    {"CLS", Op::Cls, 0, EncodeNothing},
    {"POS_SPR ", Op::PosSpr, 0, EncodeSpriteMove},
    {"MFADE", Op::MFade, 0, EncodeMFade},
    {"CHAR", Op::Char, 0, EncodeChar},
    {"DEL_CHAR", Op::DelChar, 0, EncodeIndexOrAll},
    {"MEMCLR", Op::MemClr, 0, EncodeNothing},
    {"MULTI ", Op::Multi, 0, EncodeStringOfField0},
    {"CHG_TW ", Op::ChgTw, 0, EncodeChangeTextWindow},
    {"TW_MODE", Op::TwMode, 0, EncodeU8Field0},
    {"TRANS_SPR", Op::TransSpr, 0, EncodeTwoU8},
    {"ZOOM_SPR", Op::ZoomSpr, 0, EncodeZoomSprite},
    {"DICT", Op::Dict, 0, EncodeU16Field0},
    {"SAVE_THMB", Op::SaveThmb, 0, EncodeStringOfField0},
    {"LPSEFO", Op::LpSeFo, 0, EncodeLoopEffectFadeOut},
    {"BGZOOM", Op::BgZoom, 0, EncodeBgZoom},
    {"LPSEFI", Op::LpSeFi, 0, EncodeLoopEffectFadeIn},
    {"LPSEXF", Op::LpSeXf, 0, EncodeLoopEffectCrossFade},
    {"READFLAG", Op::ReadFlag, 0, EncodeReadFlag},
    {"SEENFLAG", Op::SeenFlag, 0, EncodeSeenFlag},
    {"SET_SPR", Op::SetSpr, 0, EncodeSetSprite},
    {"BG_ANIM", Op::BgAnim, 0, EncodeBgAnim},
    {"BGCV", Op::BgCv, 0, EncodeStringOfText},
    {"EXIT_KAISO", Op::ExitKaiso, 0, EncodeNothing},
    {"CALL2 ", Op::Call2, 0, EncodeStringOfText},
    {"MANPU ", Op::Manpu, 0, EncodeManpu},
    {"SELTREE", Op::SelTree, 0, EncodeStringOfText},
    {"FLAGSET ", Op::FlagSet, 0, EncodeFlagSet},
    {"FLAGSET2 ", Op::FlagSet2, 0, EncodeFlagSet2},
    {"FULLOPEN", Op::FullOpen, 0, EncodeNothing},
    {"OBJECT", Op::Manpu, 0, EncodeManpu},
    {"TITLEMODE ", Op::TitleMode, 0, EncodeU8Field0},
    {"SYNC", Op::Sync, 0, EncodeSync},
};
// The number of keywords; gCommandKeywords holds one more, the end mark.
constexpr int kKeywordCount = static_cast<int>(sizeof(kKeywords) / sizeof(kKeywords[0]));
// Appended after the keywords and never matched, because CompileCommandLine searches only the
// first kKeywordCount entries.
constexpr char kEndOfTable[] = "EOC";

}  // namespace

void BuildKeywordTable() {
  // Only the count is compared. A table holding every keyword plus the end mark is reused; any
  // other count is cleared and rebuilt in table order, so a match index equals a kKeywords index.
  if (gCommandKeywords.Count() == kKeywordCount + 1) return;
  gCommandKeywords.Clear();
  for (const KeywordEntry& entry : kKeywords) gCommandKeywords.Add(entry.keyword);
  gCommandKeywords.Add(kEndOfTable);
}

void FreeKeywordTable() { gCommandKeywords.Clear(); }

// Returns -1 for an index outside the table and for CJMP, whose line writes no opcode.
int CommandKeywordOpcode(int index) {
  if (index < 0 || index >= kKeywordCount || !kKeywords[index].writesOpcode) return -1;
  return kKeywords[index].opcode;
}

// Values up to 128 are stored as their low byte. Larger values count in hundreds above 127, capped
// at 255: 500 gives 132, 129 gives 128 and 20000 gives 255.
uint8_t TransitionByte(int32_t value) {
  if (value > 128) {
    const int32_t mapped = value / 100 + 127;
    return static_cast<uint8_t>(mapped > 255 ? 255 : mapped);
  }
  return static_cast<uint8_t>(value);
}

// A letter followed by digits adds its number to the bank base (F12 gives 40012, G3 gives 55003),
// and a leading digit adds the number to 55100 (7 gives 55107). Empty text, a non-digit after the
// letter or an unknown letter gives 0xFFFF.
uint16_t EncodeVariableOperand(std::string_view text) {
  if (text.empty()) return 0xFFFF;
  auto digits = [&text](std::size_t from) {
    uint32_t n = 0;
    // Reads digits from `from` up to the first non-digit, so V12X gives 12.
    for (std::size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  if (text[0] >= '0' && text[0] <= '9') return static_cast<uint16_t>(55100 + digits(0));
  static constexpr struct {
    char letter;
    uint32_t base;
  } kBanks[] = {{'V', 0},     {'B', 10000}, {'F', 40000}, {'E', 50000}, {'D', 51000},
                {'R', 52000}, {'S', 53000}, {'L', 54000}, {'G', 55000}};
  if (text.size() < 2 || text[1] < '0' || text[1] > '9') return 0xFFFF;
  for (const auto& bank : kBanks) {
    if (text[0] == bank.letter) return static_cast<uint16_t>(bank.base + digits(1));
  }
  return 0xFFFF;
}

void CompileCommandLine(std::string_view line) {
  BuildKeywordTable();
  // The first character is dropped as the line's mark; this raw text is what a syntax error record
  // stores, while tabs and comments are removed only from the copy that is matched.
  const std::string command(line.empty() ? std::string_view() : line.substr(1));  // kept for a syntax error
  const std::string text = compiler_detail::CutComments(compiler_detail::RemoveChars(command, "\t"));
  const std::string upper = platform::SjisToUpper(text);

  int match = -1;
  for (int i = 0; i < kKeywordCount; ++i) {
    const std::string& keyword = gCommandKeywords.At(i);
    // A prefix test in table order: for SELOOP 3, 'SE ' fails on the space and SELOOP matches. A
    // line shorter than a keyword never matches it.
    if (upper.compare(0, keyword.size(), keyword) == 0) {
      match = i;
      break;
    }
  }
  if (match < 0) {
    // The report shows the cleaned, upper-cased text, while the record keeps the raw command.
    compiler_detail::Report(kMsgSyntax + upper);
    EmitByte(LineOp::SyntaxError);
    EmitU16(compiler_detail::AppendString(command));
    return;
  }

  const KeywordEntry& entry = kKeywords[match];
  const std::size_t keywordLength = std::string_view(entry.keyword).size();
  Operands operands;
  // Operands are cut at the keyword's length, trailing space included, so BG A, 2 leaves "A, 2" in
  // spaced.
  operands.spaced = text.substr(keywordLength);
  operands.caseKept = compiler_detail::RemoveChars(operands.spaced, " \t");
  operands.text = platform::SjisToUpper(operands.caseKept);
  operands.variant = entry.variant;
  // CJMP matches but writes nothing here, neither opcode nor operands.
  if (!entry.writesOpcode) return;
  EmitByte(entry.opcode);
  entry.encode(operands);
}

}  // namespace koru::script
