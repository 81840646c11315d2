#include "script/container.h"

#include "platform/sjis.h"

namespace koru::script {

const CommandOpcode kCommandOpcodes[] = {
    {"BG", Op::Bg},
    {"GRA", Op::Bg},
    {"BGKEEP", Op::BgKeep},
    {"SPR", Op::Spr},
    {"CLRS", Op::Clrs},
    {"CLRB", Op::Clrs},
    {"CV", Op::Cv},
    {"SE", Op::Se},
    {"SELOOP", Op::SeLoop},
    {"SEOFF", Op::SeOff},
    {"XFADE", Op::XFade},
    {"MUSIC", Op::Music},
    {"JMP", Op::Jmp},
    {"CHAIN", Op::Jmp},
    {"CALL", Op::Call},
    {"GO", Op::Go},
    {"IF", Op::If},
    {"ELSE", Op::Else},
    {"END", Op::End},
    {"RETURN", Op::End},
    {"STOP", Op::Stop},
    {"SELECT", Op::Select},
    {"CLICKMAP", Op::ClickMap},
    {"SHAKE", Op::Shake},
    {"WIN_OPEN", Op::WinOpen},
    {"WIN_CLOSE", Op::WinClose},
    {"SLEEP", Op::Sleep},
    {"UNTIL", Op::Until},
    {"GAMEINIT", Op::GameInit},
    {"LOOP", Op::Loop},
    {"SWITCH", Op::Switch},
    {"BRING", Op::Bring},
    {"TITLE", Op::Title},
    {"SAVECTRL", Op::SaveCtrl},
    {"MASK", Op::Mask},
    {"MAP", Op::Map},
    {"DBG_MODE", Op::DbgMode},
    {"GAMECLR", Op::GameClr},
    {"EXITGAME", Op::ExitGame},
    {"LOAD", Op::Load},
    {"CJMP", Op::Cjmp},
    {"SETNAME", Op::SetName},
    {"CONFIG", Op::Config},
    {"VIEWER", Op::Viewer},
    {"OVR", Op::Ovr},
    {"WATCH", Op::Watch},
    {"OBJ_SET", Op::ObjSet},
    {"OBJ_DEL", Op::ObjDel},
    {"OBJ_IN", Op::ObjAnimate},
    {"OBJ_OUT", Op::ObjAnimate},
    {"OBJ_MOV", Op::ObjAnimate},
    {"ANIM", Op::Anim},
    {"MAINTENANCE", Op::Maintenance},
    {"BREAK", Op::Break},
    {"MAKE_MASK", Op::MakeMask},
    {"TW_SET", Op::TwSet},
    {"WEB", Op::Web},
    {"FACE", Op::Face},
    {"VSYNC", Op::Vsync},
    {"OBJ", Op::Obj},
    {"SPECIAL", Op::Special},
    {"SCROLL", Op::Scroll},
    {"ROLLMODE", Op::RollMode},
    {"GRA_ENTRY", Op::GraEntry},
    {"GAME", Op::Game},
    {"UPDATE", Op::Update},
    {"IN_SPR", Op::InSpr},
    {"OUT_SPR", Op::OutSpr},
    {"MOV_SPR", Op::MovSpr},
    {"CLICK", Op::Click},
    {"CLS", Op::Cls},
    {"POS_SPR", Op::PosSpr},
    {"MFADE", Op::MFade},
    {"CHAR", Op::Char},
    {"DEL_CHAR", Op::DelChar},
    {"MEMCLR", Op::MemClr},
    {"MULTI", Op::Multi},
    {"CHG_TW", Op::ChgTw},
    {"TW_MODE", Op::TwMode},
    {"TRANS_SPR", Op::TransSpr},
    {"ZOOM_SPR", Op::ZoomSpr},
    {"DICT", Op::Dict},
    {"SAVE_THMB", Op::SaveThmb},
    {"LPSEFO", Op::LpSeFo},
    {"BGZOOM", Op::BgZoom},
    {"LPSEFI", Op::LpSeFi},
    {"LPSEXF", Op::LpSeXf},
    {"READFLAG", Op::ReadFlag},
    {"SEENFLAG", Op::SeenFlag},
    {"SET_SPR", Op::SetSpr},
    {"BG_ANIM", Op::BgAnim},
    {"BGCV", Op::BgCv},
    {"EXIT_KAISO", Op::ExitKaiso},
    {"CALL2", Op::Call2},
    {"MANPU", Op::Manpu},
    {"OBJECT", Op::Manpu},
    {"SELTREE", Op::SelTree},
    {"FLAGSET", Op::FlagSet},
    {"FLAGSET2", Op::FlagSet2},
    {"FULLOPEN", Op::FullOpen},
    {"TITLEMODE", Op::TitleMode},
    {"SYNC", Op::Sync},
};
const int kCommandOpcodeCount = static_cast<int>(std::size(kCommandOpcodes));

namespace {

constexpr const char* kLineOpNames[] = {
    "Nop",      "Text",       "Comment",    "BlankLine",   "PageWait",    "ClickWait",
    "Calc",     "Label",      "BlockOpen",  "BlockClose",  "ChoiceItem",  "",
    "SpeakerSlot", "SpeakerName", "SyntaxError",
};

uint16_t Get16(std::span<const uint8_t> b, std::size_t p) {
  return static_cast<uint16_t>(b[p] | (b[p + 1] << 8));
}

uint32_t Get32(std::span<const uint8_t> b, std::size_t p) {
  return static_cast<uint32_t>(b[p]) | (static_cast<uint32_t>(b[p + 1]) << 8) |
         (static_cast<uint32_t>(b[p + 2]) << 16) | (static_cast<uint32_t>(b[p + 3]) << 24);
}

void Put16(std::vector<uint8_t>& out, std::size_t p, uint32_t v) {
  out[p] = static_cast<uint8_t>(v);
  out[p + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, std::size_t p, uint32_t v) {
  Put16(out, p, v);
  Put16(out, p + 2, v >> 16);
}

// Reads `count` texts, each ending with 0x00, from `pos`; false when one runs off the end.
bool ReadTexts(std::span<const uint8_t> b, std::size_t& pos, int count, std::vector<std::string>& out) {
  out.clear();
  for (int i = 0; i < count; ++i) {
    std::size_t end = pos;
    while (end < b.size() && b[end] != 0) ++end;
    if (end >= b.size()) return false;
    out.emplace_back(reinterpret_cast<const char*>(b.data() + pos), end - pos);
    pos = end + 1;
  }
  return true;
}

}  // namespace

int OpcodeOfKeyword(std::string_view keyword) {
  for (const CommandOpcode& c : kCommandOpcodes) {
    if (platform::SjisEqualsNoCase(c.keyword, keyword)) return c.opcode;
  }
  return -1;
}

std::string_view OpcodeName(int opcode) {
  if (opcode >= 0 && opcode < static_cast<int>(std::size(kLineOpNames))) return kLineOpNames[opcode];
  for (const CommandOpcode& c : kCommandOpcodes) {
    if (c.opcode == opcode) return c.keyword;
  }
  return {};
}

std::vector<uint8_t> SerializeCompiledScript(const CompiledScript& script) {
  const std::size_t labels = script.labelNames.size();
  std::size_t body = script.code.size() + 2 * labels;
  for (const std::string& s : script.strings) body += s.size() + 1;
  for (const std::string& s : script.labelNames) body += s.size() + 1;
  std::vector<uint8_t> out(kContainerHeaderSize + body, 0);
  Put32(out, 0, static_cast<uint32_t>(body));
  Put32(out, 4, static_cast<uint32_t>(script.code.size()));
  Put16(out, 8, static_cast<uint32_t>(script.strings.size()));
  Put16(out, 10, static_cast<uint32_t>(labels));
  Put16(out, 12, script.sourceLineCount);
  std::size_t p = kContainerHeaderSize;
  std::copy(script.code.begin(), script.code.end(), out.begin() + static_cast<std::ptrdiff_t>(p));
  p += script.code.size();
  for (std::size_t i = 0; i < labels; ++i, p += 2) {
    Put16(out, p, i < script.labelOffsets.size() ? script.labelOffsets[i] : 0);
  }
  for (const auto* list : {&script.strings, &script.labelNames}) {
    for (const std::string& s : *list) {
      std::copy(s.begin(), s.end(), out.begin() + static_cast<std::ptrdiff_t>(p));
      p += s.size() + 1;
    }
  }
  return out;
}

bool ParseCompiledScript(std::span<const uint8_t> bytes, CompiledScript& out) {
  if (bytes.size() < kContainerHeaderSize) return false;
  const uint32_t codeLength = Get32(bytes, 4);
  const int stringCount = Get16(bytes, 8);
  const int labelCount = Get16(bytes, 10);
  if (codeLength > kMaxCodeLength || labelCount > kMaxLabels) return false;
  std::size_t pos = kContainerHeaderSize;
  if (bytes.size() - pos < codeLength + 2u * labelCount) return false;
  CompiledScript parsed;
  parsed.sourceLineCount = Get16(bytes, 12);
  parsed.code.assign(bytes.begin() + pos, bytes.begin() + pos + codeLength);
  pos += codeLength;
  for (int i = 0; i < labelCount; ++i, pos += 2) parsed.labelOffsets.push_back(Get16(bytes, pos));
  if (!ReadTexts(bytes, pos, stringCount, parsed.strings)) return false;
  if (!ReadTexts(bytes, pos, labelCount, parsed.labelNames)) return false;
  out = std::move(parsed);
  return true;
}

bool ReadRecordHead(std::span<const uint8_t> code, int offset, RecordHead& head) {
  const int codeLength = static_cast<int>(code.size());
  // The final 0x00 is not a record; a record must end at or before it.
  if (offset < 0 || offset + kRecordHeadSize > codeLength - 1) return false;
  RecordHead h;
  h.offset = offset;
  h.sourceLine = Get16(code, static_cast<std::size_t>(offset));
  h.length = code[static_cast<std::size_t>(offset) + 2];
  if (h.Next() > codeLength - 1) return false;
  h.opcode = h.length == 0 ? LineOp::Nop : code[static_cast<std::size_t>(offset) + 3];
  head = h;
  return true;
}

int FindRecordForLine(std::span<const uint8_t> code, int line) {
  int offset = 0;
  RecordHead head;
  while (ReadRecordHead(code, offset, head)) {
    if (static_cast<int16_t>(head.sourceLine) >= line) return offset;
    offset = head.Next();
  }
  return offset;
}

}  // namespace koru::script
