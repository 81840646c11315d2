// The line compiler: one source line at a time into records of the compile
// buffer, with defines, table sections, blocks, labels and choice tables.
#include "script/compiler.h"

#include <algorithm>
#include <bit>
#include <bitset>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "platform/fresh_state.h"
#include "platform/read_file.h"
#include "platform/sjis.h"
#include "platform/vector_level.h"
#include "resources/engine_archive.h"
#include "script/compile_buffer.h"
#include "script/compiler_internal.h"
#include "script/compiler_messages.h"
#include "script/container.h"
#include "script/expression.h"
#include "script/logs.h"
#include "state/config_record.h"

#if defined(KORU_X86)
#include <emmintrin.h>
#endif

namespace koru::script {

using platform::SjisCharLength;
using platform::SjisEqualsNoCase;
using platform::SjisFind;
using platform::SjisToUpper;
using platform::SjisToUpperInto;

namespace {

// Room for records: the END record and the final 0x00 always fit after them,
// so a script cut short for size still ends properly.
constexpr int32_t kEndReserve = 5;
constexpr int32_t kRecordRoom = kMaxCodeLength - kEndReserve;

constexpr char kBullet[] = "\x81\x9c";        // "●"
constexpr char kOpenBracket[] = "\x81\x79";   // "【"
constexpr char kCloseBracket[] = "\x81\x7a";  // "】"
constexpr char kYen[] = "\x81\x8f";           // "￥"

// Table sections: which markers switch the rest of a file to table lines.
enum class RuleSection { Off, Hidden, Stored, CaseKept, Dictionary };

RuleSection MarkerMode(std::string_view line) {
  if (line == "#RULE_SPR" || line == "#RULE_BG") return RuleSection::Hidden;
  if (line == "#RULE_SPR2" || line == "#RULE_BG2" || line == "#RULE_MAP_OLD" || line == "#RULE_ETC" ||
      line == "#RULE_VIEWER") {
    return RuleSection::Stored;
  }
  if (line == "#RULE_ETC2") return RuleSection::CaseKept;
  if (line == "#RULE_DIC") return RuleSection::Dictionary;
  return RuleSection::Off;
}

// Lines beyond this do not fit the records' 16-bit source line and the
// compiled file's 16-bit line count (the read-line bases of later scripts).
constexpr std::size_t kMaxSourceLines = 0xFFFF;

bool gRunStarted = false;
RuleSection gTableMode = RuleSection::Off;
int32_t gRecordStart = 0;
int32_t gPreviousRecordStart = -1;
// Where each open block's "{" stands, for the report of one never closed.
int32_t gBlockOpenLines[kMaxCompileBlockDepth];
std::string gBlockOpenTexts[kMaxCompileBlockDepth];
// The first index in gCompileStrings of each text, by the hash of the text
// upper-cased: the table's case-free lookup without a walk over every entry.
std::unordered_multimap<std::size_t, int> gStringIndex;
// The text being looked up, upper-cased (kept to reuse its room).
std::string gUpperText;
// The number of each upper-cased label name in gCompileLabelNames.
std::unordered_map<std::string, int> gLabelIndex;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool ReadWholeFile(const std::string& path, std::string& out) { return platform::ReadFileContents(path, out); }

uint16_t AddString(std::string_view text, bool lookup) {
  SjisToUpperInto(text, gUpperText);
  const std::size_t hash = std::hash<std::string_view>{}(gUpperText);
  int first = -1;
  for (auto [at, end] = gStringIndex.equal_range(hash); at != end; ++at) {
    if (SjisEqualsNoCase(gCompileStrings.At(at->second), text)) {
      first = at->second;
      break;
    }
  }
  if (lookup && first >= 0) return static_cast<uint16_t>(first);
  if (gCompileStrings.Count() >= kMaxStrings) {
    compiler_detail::Report(kMsgTooManyStrings);
    return kNoString;
  }
  const int index = gCompileStrings.Count();
  gCompileStrings.Add(std::string(text));
  if (first < 0) gStringIndex.emplace(hash, index);
  return static_cast<uint16_t>(index);
}

// The defines in the order they apply, "_DEF"'s first and then the script's
// own, indexed so that a line is searched once for all of them: a position is
// tried only where a name's first two bytes stand (one byte for one-byte
// names), and then at the lengths of the names that begin so. Applying them
// is the same as searching the line for each in turn and replacing its first
// whole-character occurrence: the define found first in that order, at its
// first place, is the next one applied, and the search goes on from it in the
// line as replaced.
class DefineIndex {
 public:
  // Forgets the index; the next use indexes the lists again.
  void Forget() {
    entries_.clear();
    byName_.clear();
    lengthsByHead_.clear();
    firstBytes_.reset();
    firstByteList_.clear();
    heads_.reset();
    globalCount_ = localCount_ = 0;
  }

  std::string Apply(std::string line) {
    Sync();
    if (entries_.empty()) return line;
    // Most lines hold no byte that begins a name.
    if (!HoldsFirstByte(line)) return line;
    int done = -1;  // defines up to this one are applied
    for (;;) {
      int next = static_cast<int>(entries_.size());
      std::size_t at = std::string::npos;
      for (std::size_t i = 0; i < line.size(); i += platform::IsSjisLeadByte(static_cast<unsigned char>(line[i])) ? 2 : 1) {
        const auto b0 = static_cast<unsigned char>(line[i]);
        if (!firstBytes_[b0]) continue;
        const uint32_t single = 0x10000u | b0;
        const bool pair = i + 1 < line.size() && heads_[(b0 << 8) | static_cast<unsigned char>(line[i + 1])];
        for (const uint32_t head : {single, pair ? (b0 << 8) | static_cast<unsigned char>(line[i + 1]) : single}) {
          const auto lengths = lengthsByHead_.find(head);
          if (lengths == lengthsByHead_.end()) continue;
          for (const std::size_t n : lengths->second) {
            if (i + n > line.size()) continue;
            const auto found = byName_.find(std::string_view(line).substr(i, n));
            if (found == byName_.end()) continue;
            // The first of this name's defines not yet applied.
            const auto after = std::upper_bound(found->second.begin(), found->second.end(), done);
            if (after != found->second.end() && *after < next) {
              next = *after;
              at = i;
            }
          }
          if (!pair) break;
        }
      }
      if (at == std::string::npos) return line;
      line.replace(at, entries_[static_cast<std::size_t>(next)].name.size(), entries_[static_cast<std::size_t>(next)].value);
      done = next;
    }
  }

 private:
  struct Entry {
    std::string name, value;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  bool HoldsFirstByte(std::string_view line) const {
    // Names mostly share one first byte ("#"): memchr looks for a few at speed.
    if (firstByteList_.size() <= 3) {
      return std::any_of(firstByteList_.begin(), firstByteList_.end(),
                         [line](char b) { return std::memchr(line.data(), b, line.size()) != nullptr; });
    }
    return std::any_of(line.begin(), line.end(), [this](char c) { return firstBytes_[static_cast<unsigned char>(c)]; });
  }

  // Indexes the defines added since the last use; "_DEF"'s changing, or the
  // script's own being cleared, indexes all again.
  void Sync() {
    if (gDefNames.Count() != globalCount_ || gDefineNames.Count() < localCount_) {
      Forget();
      for (; globalCount_ < gDefNames.Count(); ++globalCount_) Add(gDefNames.At(globalCount_), gDefValues.At(globalCount_));
    }
    for (; localCount_ < gDefineNames.Count(); ++localCount_) Add(gDefineNames.At(localCount_), gDefineValues.At(localCount_));
  }

  void Add(const std::string& name, const std::string& value) {
    const int number = static_cast<int>(entries_.size());
    entries_.push_back({name, value});
    if (name.empty()) return;  // an empty name never applies
    const auto b0 = static_cast<unsigned char>(name[0]);
    if (!firstBytes_[b0]) firstByteList_ += static_cast<char>(b0);
    firstBytes_.set(b0);
    uint32_t head = 0x10000u | b0;
    if (name.size() >= 2) {
      head = (b0 << 8) | static_cast<unsigned char>(name[1]);
      heads_.set(head);
    }
    std::vector<std::size_t>& lengths = lengthsByHead_[head];
    if (std::find(lengths.begin(), lengths.end(), name.size()) == lengths.end()) lengths.push_back(name.size());
    auto found = byName_.find(std::string_view(name));
    if (found == byName_.end()) found = byName_.emplace(name, std::vector<int>()).first;
    found->second.push_back(number);
  }

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::vector<int>, NameHash, std::equal_to<>> byName_;
  std::unordered_map<uint32_t, std::vector<std::size_t>> lengthsByHead_;
  std::bitset<256> firstBytes_;
  std::string firstByteList_;  // the same bytes, in the order first seen
  std::bitset<65536> heads_;
  int globalCount_ = 0;
  int localCount_ = 0;
};

DefineIndex gDefineIndex;
// The source being compiled and its lines (views into it), kept from script to
// script so that a run of many scripts reads each into memory it already has.
std::string gSourceText;
std::vector<std::string_view> gSourceLines;
KORU_FRESH_STATE(CompilerLocals, gRunStarted, gTableMode, gRecordStart, gPreviousRecordStart, gBlockOpenLines,
    gBlockOpenTexts, gStringIndex, gUpperText, gLabelIndex, gDefineIndex, gSourceText, gSourceLines);

void LoadGlobalDefines() {
  gDefNames.Clear();
  gDefValues.Clear();
  gDefineIndex.Forget();
  const int index = resources::gSourceScriptNames.IndexOf("_DEF");
  if (index < 0) return;
  std::string text;
  if (!ReadWholeFile(resources::gSourceScriptPaths.At(index), text)) return;
  const std::vector<std::string_view> lines = SourceLineViews(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::string line(lines[i]);
    if (line.empty() || line[0] != '#') continue;
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) line[space] = '\t';
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    gDefNames.Add(line.substr(0, tab));
    gDefValues.Add(line.substr(tab + 1));
  }
}

std::string ApplyDefines(std::string line) { return gDefineIndex.Apply(std::move(line)); }

void CompileTableLine(std::string_view raw) {
  if (gTableMode == RuleSection::Dictionary && raw.empty()) {
    AddString("", false);
    return;
  }
  if (raw.empty() || raw[0] == ';') return;
  std::string line = gTableMode == RuleSection::CaseKept ? std::string(raw) : SjisToUpper(raw);
  line = compiler_detail::CutComments(compiler_detail::RemoveChars(line, "\t"));
  if (!line.empty()) AddString(line, false);
}

void AddPendingTarget(int32_t line, int32_t position) {
  if (gPendingTargetCount >= kMaxPendingTargets) {
    compiler_detail::Report(kMsgTooManyTargets);
    return;
  }
  gPendingTargetLines[gPendingTargetCount] = line;
  gPendingTargetPositions[gPendingTargetCount] = position;
  ++gPendingTargetCount;
}

// Removes the pending entries that `drop` answers true for, keeping the order.
template <typename Drop>
void RemovePendingTargets(Drop drop) {
  int kept = 0;
  for (int i = 0; i < gPendingTargetCount; ++i) {
    if (drop(gPendingTargetLines[i], gPendingTargetPositions[i])) continue;
    gPendingTargetLines[kept] = gPendingTargetLines[i];
    gPendingTargetPositions[kept] = gPendingTargetPositions[i];
    ++kept;
  }
  gPendingTargetCount = kept;
}

// Every table slot waiting for this line gets the offset of the line's record.
void FillPendingTargets(int32_t line) {
  RemovePendingTargets([line](int32_t target, int32_t position) {
    if (target != line) return false;
    compiler_detail::PatchU16(position, static_cast<uint16_t>(gCompileCodeLength));
    return true;
  });
}

// Slots inside code that was taken back can no longer be filled.
void DropPendingTargetsFrom(int32_t from) {
  RemovePendingTargets([from](int32_t, int32_t position) { return position >= from; });
}

// Where the text's last character starts (0 for an empty text).
std::size_t LastCharacterStart(std::string_view text) {
  std::size_t i = 0;
  std::size_t last = 0;
  while (i < text.size()) {
    last = i;
    i += SjisCharLength(text, i);
  }
  return last;
}

void CompileTextLine(std::string_view text) {
  compiler_detail::EmitByte(LineOp::Text);
  gTextPending = 1;
  // A "\" or "￥" of its own at the end joins the next line's text to this one.
  const std::string_view last = text.substr(LastCharacterStart(text));
  if (text.size() > 1 && (last == "\\" || last == kYen)) {
    text.remove_suffix(last.size());
    gTextPending = 0;
  }
  compiler_detail::EmitU16(compiler_detail::AddStringAsWritten(text));
}

void CompileChoiceItem(std::string_view rest) {
  compiler_detail::EmitByte(LineOp::ChoiceItem);
  std::string_view condition;
  std::string_view text = rest;
  bool hasCondition = false;
  if (!rest.empty() && rest[0] == '(') {
    hasCondition = true;
    const std::size_t close = rest.find(')');
    if (close == std::string_view::npos) {
      condition = rest.substr(1);
      text = {};
    } else {
      condition = rest.substr(1, close - 1);
      text = rest.substr(close + 1);
    }
  }
  compiler_detail::EmitU16(text.empty() ? kNoString : compiler_detail::AddStringAsWritten(text));
  if (hasCondition) {
    compiler_detail::EmitExpression(condition);
  } else {
    compiler_detail::EmitAlwaysTrue();
  }
}

void CompileLabel(const std::string& name) {
  std::string key = SjisToUpper(name);
  const auto found = gLabelIndex.find(key);
  if (found != gLabelIndex.end()) {
    const int existing = found->second;
    compiler_detail::Report(kMsgDuplicateLabel + name);
    compiler_detail::EmitByte(LineOp::Label);
    compiler_detail::EmitByte(static_cast<uint8_t>(existing));
    return;
  }
  if (gCompileLabelNames.Count() >= kMaxCompileLabels) {
    // No 257th label is stored: the record stays a no-op.
    compiler_detail::Report(kMsgTooManyLabels + name);
    compiler_detail::EmitByte(LineOp::Nop);
    return;
  }
  const int number = gCompileLabelNames.Count();
  gCompileLabelNames.Add(name);
  gLabelIndex.emplace(std::move(key), number);
  compiler_detail::EmitByte(LineOp::Label);
  compiler_detail::EmitByte(static_cast<uint8_t>(number));
  gCompileLabelOffsets[number] = gCompileCodeLength;
}

void CompileSpeaker(const std::string& rest) {
  int slot = -1;
  if (rest.size() == 2 && rest[0] == '$' && rest[1] >= '0' && rest[1] <= '3') {
    slot = rest[1] - '0';
  } else if (rest.size() == 4 && StartsWith(rest, "\x81\x90") && static_cast<unsigned char>(rest[2]) == 0x82 &&
             static_cast<unsigned char>(rest[3]) >= 0x4F && static_cast<unsigned char>(rest[3]) <= 0x52) {
    slot = static_cast<unsigned char>(rest[3]) - 0x4F;  // "＄" and a full-width digit
  }
  if (slot >= 0) {
    compiler_detail::EmitByte(LineOp::SpeakerSlot);
    compiler_detail::EmitByte(static_cast<uint8_t>(slot));
  } else {
    compiler_detail::EmitByte(LineOp::SpeakerName);
    compiler_detail::EmitU16(compiler_detail::AddStringAsWritten(rest));
  }
}

void CompileBlockOpen(const std::string& line) {
  if (gCompileBlockDepth >= kMaxCompileBlockDepth - 1) {
    compiler_detail::Report(kMsgNestTooDeep + line);
    compiler_detail::EmitByte(LineOp::Nop);
    return;
  }
  compiler_detail::EmitByte(LineOp::BlockOpen);
  compiler_detail::EmitByte(static_cast<uint8_t>(gCompileBlockKinds[gCompileBlockDepth]));
  compiler_detail::EmitU16(0);  // filled by the matching "}"
  gCompileBlockStarts[gCompileBlockDepth] = gCompileCodeLength;
  gBlockOpenLines[gCompileBlockDepth] = gCompileLine;
  gBlockOpenTexts[gCompileBlockDepth] = line;
  ++gCompileBlockDepth;
}

void CompileBlockClose(const std::string& line) {
  if (gCompileBlockDepth == 0) {
    compiler_detail::Report(kMsgBadBlock + line);
    compiler_detail::EmitByte(LineOp::Nop);
    return;
  }
  --gCompileBlockDepth;
  const int32_t kind = gCompileBlockKinds[gCompileBlockDepth];
  compiler_detail::EmitByte(LineOp::BlockClose);
  compiler_detail::EmitByte(static_cast<uint8_t>(kind));
  const int32_t back =
      kind == BlockKind::Loop ? gCompileLoopStarts[gCompileBlockDepth] : gCompileBlockStarts[gCompileBlockDepth];
  compiler_detail::EmitU16(static_cast<uint16_t>(back));
  compiler_detail::PatchU16(gCompileBlockStarts[gCompileBlockDepth] - 2, static_cast<uint16_t>(gCompileCodeLength));
}

// SELECT, CLICKMAP, SWITCH and CJMP heads: the opcode, its operand, then the
// table of item offsets and the closing offset, filled as the lines are reached.
void CompileChoiceHead(const std::string& line, const std::string& upper, const std::vector<std::string_view>& lines,
                       int index) {
  gCompileBlockKinds[gCompileBlockDepth] = BlockKind::Choice;
  auto tail = [](const std::string& text, std::size_t n) { return text.size() > n ? text.substr(n) : std::string(); };
  if (StartsWith(std::string_view(upper).substr(1), "CJMP")) {
    compiler_detail::EmitByte(Op::Cjmp);
    std::string variable = tail(upper, 6);
    if (variable.empty()) variable = "S6";
    compiler_detail::EmitU16(EncodeVariableOperand(variable));
  } else if (StartsWith(std::string_view(upper).substr(1), "SELECT")) {
    if (gTextPending == 2) {
      // A text line right before the list stays on screen while the choices show.
      if (gPreviousRecordStart >= 0) compiler_detail::PatchByte(gPreviousRecordStart + kRecordHeadSize, LineOp::Nop);
      gTextPending = 0;
    }
    compiler_detail::EmitByte(Op::Select);
    compiler_detail::EmitU16(EncodeVariableOperand(tail(line, 8)));
  } else if (StartsWith(std::string_view(upper).substr(1), "SWITCH")) {
    compiler_detail::EmitByte(Op::Switch);
  } else {
    compiler_detail::EmitByte(Op::ClickMap);
    compiler_detail::EmitStringAsWritten(tail(upper, 10));
  }

  const int32_t countPosition = gCompileCodeLength;
  compiler_detail::EmitByte(0);
  const int head = gCompileBlockDepth;
  int depth = head;
  int count = 0;
  int stop = static_cast<int>(lines.size());
  for (int i = index + 1; i < static_cast<int>(lines.size()); ++i) {
    const std::string scanned = compiler_detail::RemoveChars(lines[static_cast<std::size_t>(i)], "\t");
    if (scanned.empty()) continue;
    if ((scanned[0] == '<' || StartsWith(scanned, kBullet)) && depth == head + 1) {
      AddPendingTarget(i, gCompileCodeLength);
      compiler_detail::EmitU16(0);
      ++count;
    }
    if (scanned[0] == '{') ++depth;
    if (scanned[0] == '}') --depth;
    if (depth < head + 1) {
      stop = i;
      break;
    }
  }
  compiler_detail::PatchByte(countPosition, static_cast<uint8_t>(count));
  AddPendingTarget(stop, gCompileCodeLength);
  compiler_detail::EmitU16(0);
}

bool IsChoiceHead(const std::string& upper) {
  const std::string_view rest = std::string_view(upper).substr(1);
  return StartsWith(rest, "SELECT") || StartsWith(rest, "CLICKMAP") || StartsWith(rest, "SWITCH") ||
         StartsWith(rest, "CJMP");
}

void CompileLine(const std::vector<std::string_view>& lines, int index, bool waitInsertedForThisLine) {
  const std::string_view raw = lines[static_cast<std::size_t>(index)];

  const RuleSection marker = MarkerMode(raw);
  if (marker != RuleSection::Off) {
    gTableMode = marker;
    if (marker == RuleSection::Hidden) return;
  }
  if (gTableMode != RuleSection::Off) {
    CompileTableLine(raw);
    return;
  }

  std::string line = ApplyDefines(std::string(raw));

  if (gTextPending == 1) {
    compiler_detail::BeginRecord(index);
    compiler_detail::EmitByte(compiler_detail::ClickWaitMode() == 0 ? LineOp::PageWait : LineOp::Nop);
    compiler_detail::FinishRecord();
    gTextPending = 2;
    // Compiled again from the source line, so its defines apply once.
    CompileLine(lines, index, true);
    return;
  }

  FillPendingTargets(index);

  std::size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  while (start < line.size() && line[start] == '\t') ++start;
  line.erase(0, start);
  if (StartsWith(line, "//")) line.clear();

  compiler_detail::BeginRecord(index);

  if (line.empty()) {
    const bool wait = compiler_detail::ClickWaitMode() == 2 && waitInsertedForThisLine;
    compiler_detail::EmitByte(wait ? LineOp::PageWait : LineOp::BlankLine);
    compiler_detail::FinishRecord();
    return;
  }

  compiler_detail::CutCommentsInPlace(line, 1);
  if (StartsWith(line, kBullet)) line.replace(0, 2, "<");
  if (StartsWith(line, kOpenBracket)) {
    const int bracketMode = compiler_detail::SpeakerBracketMode();
    if (bracketMode == 1) {
      line.replace(0, 2, ">");
      const std::size_t close = SjisFind(line, kCloseBracket);
      if (close != std::string::npos) line.resize(close);
    } else if (bracketMode == 2) {
      line.insert(0, ">");
    }
  }

  switch (line[0]) {
    case '<':
      CompileChoiceItem(std::string_view(line).substr(1));
      break;
    case '/':
    case ';':
      compiler_detail::EmitByte(LineOp::Comment);
      compiler_detail::EmitU16(kNoString);
      break;
    case '!':
      compiler_detail::EmitByte(LineOp::Calc);
      compiler_detail::EmitExpression(std::string_view(line).substr(1));
      break;
    case '#': {
      compiler_detail::EmitByte(LineOp::Comment);
      EmitStringOperand(line);
      std::string define = line;
      const std::size_t space = define.find(' ');
      if (space != std::string::npos) define[space] = '\t';
      const std::size_t tab = define.find('\t');
      if (tab != std::string::npos) {
        gDefineNames.Add(define.substr(0, tab));
        gDefineValues.Add(define.substr(tab + 1));
      }
      break;
    }
    case '*':
    case '@': {
      const std::string upper = SjisToUpper(line);
      if (IsChoiceHead(upper)) {
        CompileChoiceHead(line, upper, lines, index);
      } else {
        CompileCommandLine(line);
      }
      break;
    }
    case ':':
      CompileLabel(line.substr(1));
      break;
    case '=':
      compiler_detail::EmitByte(LineOp::ClickWait);
      break;
    case '>':
      CompileSpeaker(line.substr(1));
      break;
    case '\\':
      compiler_detail::EmitByte(LineOp::PageWait);
      break;
    case '{':
      CompileBlockOpen(line);
      break;
    case '}':
      CompileBlockClose(line);
      break;
    default:
      CompileTextLine(line);
      break;
  }
  compiler_detail::FinishRecord();
  if (gTextPending == 2) gTextPending = 0;
}

}  // namespace

namespace compiler_detail {

void EmitByte(uint8_t value) {
  if (gCompileCodeLength >= kRecordRoom) {
    gCompileCodeOverflow = true;
    return;
  }
  EmitCompileByte(value);
}

void EmitU16(uint16_t value) {
  EmitByte(static_cast<uint8_t>(value));
  EmitByte(static_cast<uint8_t>(value >> 8));
}

void EmitI32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  EmitU16(static_cast<uint16_t>(bits));
  EmitU16(static_cast<uint16_t>(bits >> 16));
}

void PatchByte(int32_t position, uint8_t value) {
  if (position < 0 || position >= gCompileCodeLength) return;
  gCompileCode[static_cast<std::size_t>(position)] = value;
}

void PatchU16(int32_t position, uint16_t value) {
  PatchByte(position, static_cast<uint8_t>(value));
  PatchByte(position + 1, static_cast<uint8_t>(value >> 8));
}

void EmitExpression(std::string_view text) {
  CompileExpression(text);
  if (gCompileCodeLength > kRecordRoom) gCompileCodeOverflow = true;
}

void EmitAlwaysTrue() {
  for (uint8_t b : kAlwaysTrueExpression) EmitByte(b);
}

void BeginRecord(int32_t sourceLine) {
  gPreviousRecordStart = gRecordStart;
  gRecordStart = gCompileCodeLength;
  EmitU16(static_cast<uint16_t>(sourceLine));
  EmitByte(0);
}

int32_t RecordStart() { return gRecordStart; }
int32_t RecordOpcodeStart() { return gRecordStart + kRecordHeadSize; }

bool FinishRecord() {
  if (gCompileCodeOverflow) return false;  // the line is taken back as a whole
  const int32_t opcodeStart = RecordOpcodeStart();
  int32_t length = gCompileCodeLength - opcodeStart;
  bool kept = true;
  if (length > kMaxRecordLength) {
    Report(kMsgRecordTooLong);
    kept = false;
    const uint8_t opcode = gCompileCode[static_cast<std::size_t>(opcodeStart)];
    DropPendingTargetsFrom(opcodeStart);
    // A condition keeps its record with a condition that never holds, so
    // what it guards is passed over instead of run unguarded or for ever. A
    // choice head becomes such a condition: its block and items would
    // otherwise run without their tables and leave through a stale block end.
    int32_t keep = 0;
    if (opcode == Op::If || opcode == Op::Loop) keep = 1;
    if (opcode == Op::Select || opcode == Op::ClickMap || opcode == Op::Switch || opcode == Op::Cjmp) {
      PatchByte(opcodeStart, Op::If);
      keep = 1;
    }
    if (opcode == LineOp::ChoiceItem) keep = 3;
    gCompileCodeLength = opcodeStart + keep;
    if (keep == 0) {
      EmitByte(LineOp::Nop);
    } else {
      static constexpr uint8_t kNeverTrue[] = {0x00, 0x00, 0xF6, 0x00, 0x00, 0xFF};  // V0 <> V0
      for (uint8_t b : kNeverTrue) EmitByte(b);
    }
    length = gCompileCodeLength - opcodeStart;
  } else if (length == 0) {
    EmitByte(LineOp::Nop);
    length = 1;
  }
  PatchByte(gRecordStart + 2, static_cast<uint8_t>(length));
  return kept;
}

uint16_t AddStringAsWritten(std::string_view text) { return AddString(text, true); }

uint16_t AppendString(std::string_view text) { return AddString(text, false); }

void EmitStringAsWritten(std::string_view text) { EmitU16(AddStringAsWritten(text)); }

void Report(std::string_view message) { ReportCompileError(message); }

int ClickWaitMode() { return state::gConfig.clickWaitMode; }

int SpeakerBracketMode() { return state::gConfig.speakerBracketMode; }

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (chars.find(c) == std::string_view::npos) out += c;
  }
  return out;
}

void CutCommentsInPlace(std::string& text, std::size_t from) {
  std::size_t at = text.find(";;", from);
  if (at != std::string::npos) text.resize(at);
  at = text.find("//", from);
  if (at != std::string::npos) text.resize(at);
}

std::string CutComments(std::string_view text, std::size_t from) {
  std::string out(text);
  CutCommentsInPlace(out, from);
  return out;
}

}  // namespace compiler_detail

void EmitStringOperand(std::string_view text) {
  if (text.empty()) {
    compiler_detail::EmitU16(kNoString);
    return;
  }
  compiler_detail::EmitU16(AddString(SjisToUpper(text), true));
}

int CountSourceLines(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // A line ends at "\r", "\r\n" or "\n": one end for each "\r" and each "\n"
  // not right after a "\r", and one more for a last line without an end.
  // Sixty-four bytes at a time: a bit per byte for each of the two, the "\r"
  // bits moved up one (the last of the block before carried in) to clear the
  // "\n" bits they precede.
  int count = 0;
  uint64_t carry = 0;
  std::size_t i = 0;
  for (; i + 64 <= text.size(); i += 64) {
    uint64_t cr = 0, lf = 0;
#if defined(KORU_X86)
    for (int k = 0; k < 64; k += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + k));
      cr |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))))) << k;
      lf |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))))) << k;
    }
#else
    for (int k = 0; k < 64; ++k) {
      cr |= static_cast<uint64_t>(text[i + k] == '\r') << k;
      lf |= static_cast<uint64_t>(text[i + k] == '\n') << k;
    }
#endif
    count += std::popcount(cr) + std::popcount(lf & ~((cr << 1) | carry));
    carry = cr >> 63;
  }
  char before = carry ? '\r' : 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    count += (c == '\r') | ((c == '\n') & (before != '\r'));
    before = c;
  }
  return count + (!text.empty() && text.back() != '\r' && text.back() != '\n');
}

namespace {

// The first "\r" or "\n" at or after `from`, or the text's size.
std::size_t FindLineEnd(std::string_view text, std::size_t from) {
  std::size_t i = from;
#if defined(KORU_X86)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const int ends = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    if (ends != 0) return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(ends)));
  }
#endif
  while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
  return i;
}

}  // namespace

std::vector<std::string> SplitSourceLines(std::string_view text) {
  const std::vector<std::string_view> lines = SourceLineViews(text);
  return {lines.begin(), lines.end()};
}

std::vector<std::string_view> SourceLineViews(std::string_view text) {
  std::vector<std::string_view> lines;
  SourceLineViewsInto(text, lines);
  return lines;
}

void SourceLineViewsInto(std::string_view text, std::vector<std::string_view>& lines) {
  lines.clear();
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = FindLineEnd(text, i);
    lines.emplace_back(text.substr(i, end - i));
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    i = end;
  }
}

void ResetCompilerRun() {
  gRunStarted = false;
  gDefNames.Clear();
  gDefValues.Clear();
  gDefineIndex.Forget();
}

int CompileScriptSource(std::string_view name) {
  gCompileSourceLineCount = 0;
  BuildKeywordTable();
  if (!gRunStarted) {
    // A missing "_DEF" only means there are no global defines.
    gRunStarted = true;
    LoadGlobalDefines();
  }
  gDefineNames.Clear();
  gDefineValues.Clear();
  gDefineIndex.Forget();
  gCompileStrings.Clear();
  gStringIndex.clear();
  gCompileLabelNames.Clear();
  gLabelIndex.clear();
  gCompilingScriptName = std::string(name);

  const int index = resources::gSourceScriptNames.IndexOf(SjisToUpper(name));
  if (index < 0) return 1;
  std::string& text = gSourceText;
  if (!ReadWholeFile(resources::gSourceScriptPaths.At(index), text)) return 1;
  // Views into `text`, which outlives the compile.
  std::vector<std::string_view>& lines = gSourceLines;
  SourceLineViewsInto(text, lines);
  gCompileSourceLineCount = static_cast<int>(lines.size());
  const bool tooLong = lines.size() > kMaxSourceLines;
  if (tooLong) lines.resize(kMaxSourceLines);
  if (lines.empty() || !StartsWith(lines[0], "#RULE")) lines.emplace_back("@end");

  ResetCompileCode();
  gCompileBlockDepth = 0;
  gPendingTargetCount = 0;
  gTextPending = 0;
  gTableMode = RuleSection::Off;
  gRecordStart = 0;
  gPreviousRecordStart = -1;
  // Each script starts with empty block tables: a "{" without its own IF, LOOP
  // or choice head must not inherit what the previous script left there.
  for (int d = 0; d < kMaxCompileBlockDepth; ++d) {
    gCompileBlockStarts[d] = 0;
    gCompileLoopStarts[d] = 0;
    gCompileBlockKinds[d] = BlockKind::Choice;
  }

  if (tooLong) {
    // Reported at the first line that does not fit; the script ends before it.
    gCompileLine = static_cast<int32_t>(kMaxSourceLines);
    compiler_detail::Report(kMsgTooManyLines);
  }

  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    gCompileLine = i;
    const int32_t lineStart = gCompileCodeLength;
    CompileLine(lines, i, false);
    if (gCompileCodeOverflow) {
      // Out of room: the line is taken back and the script ends before it.
      compiler_detail::Report(kMsgCodeTooLarge);
      gCompileCodeLength = lineStart;
      gCompileCodeOverflow = false;
      // Whatever still points past this line points at the END record instead:
      // labels, the ends of open blocks and the choice slots still waiting.
      DropPendingTargetsFrom(lineStart);
      for (int p = 0; p < gPendingTargetCount; ++p) {
        compiler_detail::PatchU16(gPendingTargetPositions[p], static_cast<uint16_t>(lineStart));
      }
      gPendingTargetCount = 0;
      for (int d = 0; d < gCompileBlockDepth; ++d) {
        compiler_detail::PatchU16(gCompileBlockStarts[d] - 2, static_cast<uint16_t>(lineStart));
      }
      for (int l = 0; l < gCompileLabelNames.Count(); ++l) {
        if (gCompileLabelOffsets[l] > lineStart) gCompileLabelOffsets[l] = lineStart;
      }
      // The reserve after the record room holds this END record and the 0x00.
      EmitCompileU16(static_cast<uint16_t>(i));
      EmitCompileByte(1);
      EmitCompileByte(Op::End);
      break;
    }
  }
  // Each "{" left open is reported where it stands.
  for (int d = 0; d < gCompileBlockDepth; ++d) {
    gCompileLine = gBlockOpenLines[d];
    compiler_detail::Report(kMsgBadBlock + gBlockOpenTexts[d]);
  }
  EmitCompileByte(0x00);
  return 0;
}

}  // namespace koru::script
