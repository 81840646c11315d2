// Effect definitions: a section of "_object" (else "_manpu") compiled into the
// code of an effect slot, with the slot's pictures, tables and sounds
// (presentation/effects.h).
#include "presentation/effects.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "platform/string_list.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/error_entry.h"
#include "state/error_scope.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

using resources::GetParamField;
using resources::GetParamFieldNumber;

constexpr char kDefinition[] = "_object";
constexpr char kOldDefinition[] = "_manpu";
// "漫符エラー:"
constexpr char kMsgEffectError[] = "\x96\x9f\x95\x84\x83\x47\x83\x89\x81\x5b:";
// "漫符:", before the name of an effect the definitions do not hold
constexpr char kMsgEffectMissing[] = "\x96\x9f\x95\x84:";

constexpr int kRunNowCommands = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void ReportLine() { state::ReportScriptError(state::kErrorPlay, kMsgEffectError + gEffectErrorLine); }

// One command's bytes before they go into the slot's code.
using Bytes = std::vector<uint8_t>;

// A value written with the operand's width: only its low byte for a byte operand.
void Put(Bytes& out, int32_t value, int width) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  if (width == 2) out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// The text as a whole number: blanks in front, a sign, decimal digits or
// hexadecimal ones after "$" or "0X"; nothing may follow, and it must fit 32 bits.
bool ConvertNumber(std::string_view text, int32_t& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (!text.empty() && text.front() == '$') {
    base = 16;
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  const int64_t v = negative ? -magnitude : magnitude;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Encodes an operand: empty, the default; digits or "=" number, absolute (form
// 0); "+" or "-" number, relative (form 1); ">" d, table d, and "?" d, register
// d, as one source byte (form 2). Anything else is reported and reads 0.
int EncodeOperand(std::string_view text, int width, int fallback, Bytes& out) {
  if (text.empty()) {
    Put(out, fallback, width);
    return 0;
  }
  const char c = text.front();
  if (c == '>' || c == '?') {
    if (text.size() >= 2 && IsDigit(text[1])) {
      out.push_back(static_cast<uint8_t>((c == '?' ? kEffectTables : 0) + (text[1] - '0')));
      return 2;
    }
  } else if (IsDigit(c) || c == '=' || c == '+' || c == '-') {
    int32_t value = 0;
    if (!ConvertNumber(c == '=' ? text.substr(1) : text, value)) {
      ReportLine();
      value = 0;
    }
    Put(out, value, width);
    return c == '+' || c == '-' ? 1 : 0;
  }
  ReportLine();
  Put(out, 0, width);
  return 0;
}

// A register or clone digit; anything else is reported and names 0.
uint8_t IndexDigit(std::string_view text, std::size_t at) {
  if (at < text.size() && IsDigit(text[at])) return static_cast<uint8_t>(text[at] - '0');
  ReportLine();
  return 0;
}

// One of the six values of a clone command.
int32_t CloneField(std::string_view field) {
  if (field.empty()) return kEffectCloneKeep;
  if (field.front() == '>' || field.front() == '?') {
    if (field.size() >= 2 && IsDigit(field[1])) return (field.front() == '>' ? kEffectCloneTable : kEffectCloneRegister) + (field[1] - '0');
    ReportLine();
    return 0;
  }
  int32_t value = 0;
  if (!ConvertNumber(field, value)) {
    ReportLine();
    return 0;
  }
  return value;
}

void EncodeClone(std::string_view text, Bytes& out) {
  out.push_back(kEffectClone);
  out.push_back(IndexDigit(text, 1));
  // The values follow "#" d and one separator, comma-separated.
  std::string_view rest = text.size() > 3 ? text.substr(3) : std::string_view();
  for (int i = 0; i < 6; ++i) {
    const std::size_t comma = rest.find(',');
    Put(out, CloneField(rest.substr(0, comma)), 2);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

// "]" or "}": a jump back to the start of the loop this definition opened.
void EncodeLoopEnd(uint8_t opcode, int32_t start, Bytes& out) {
  out.push_back(opcode);
  if (start < 0) {
    ReportLine();
    start = 0;
  }
  Put(out, start, 2);
}

// Appends a command when it fits with room left for the end byte; after one
// that does not, the code is full and the rest of the definition is dropped.
bool gCodeFull[kEffectSlots];
KORU_FRESH_STATE(EffectDefinitionsLocals, gCodeFull);

bool Append(int slot, const Bytes& bytes) {
  int32_t& length = gEffectCodeLengths[slot];
  length = std::clamp(length, 0, kEffectCodeSize - 1);
  if (gCodeFull[slot] || length + static_cast<int64_t>(bytes.size()) > kEffectCodeSize - 1) {
    gCodeFull[slot] = true;
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), gEffectCode[slot] + length);
  length += static_cast<int32_t>(bytes.size());
  return true;
}

// --- Pictures -------------------------------------------------------------------

void ReleasePicture(int slot, int k) {
  DropEffectPicture(slot, k);
  gEffectFrameNames[slot][k].clear();
}

void SetPicture(int slot, int k, int soft) {
  ReleasePicture(slot, k);
  gEffectFrameSoftImages[slot][k] = soft;
  platform::KitGetSoftImageSize(soft, &gEffectFrameWidths[slot][k], &gEffectFrameHeights[slot][k]);
}

int64_t PixelBytes(int soft) {
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(soft, &w, &h) != 0) return 0;
  return int64_t{w} * h * 4;
}

// What the slot's pictures hold now: each distinct soft image and its graph.
int64_t HeldBytes(int slot) {
  std::array<int32_t, kEffectFrameCount> softs = gEffectFrameSoftImages[slot];
  std::sort(softs.begin(), softs.end());
  int64_t bytes = 0;
  for (std::size_t k = 0; k < softs.size(); ++k) {
    if (softs[k] >= 0 && (k == 0 || softs[k] != softs[k - 1])) bytes += 2 * PixelBytes(softs[k]);
  }
  return bytes;
}

// A picture newly loaded into picture k, unless it would carry the slot past
// its budget: then it is let go, reported, and the picture stays missing.
void TakePicture(int slot, int k, const std::string& name, int soft) {
  if (soft >= 0 && HeldBytes(slot) + 2 * PixelBytes(soft) > kEffectPictureBudget) {
    platform::KitDeleteSoftImage(soft);
    const std::string budget = std::to_string(kEffectPictureBudget >> 20);
    state::ReportScriptError(state::kErrorPlay, "Effect pictures beyond " + budget + " MiB, left out: " + name);
    soft = -1;
  }
  SetPicture(slot, k, soft);
}

struct Compile {
  int slot = 0;
  bool cont = false;
  bool absolute2 = false;
  bool back = false;
  bool resetFirst = false;  // a "TYPE:" line without "CONT" resets before the next pictures
  bool setsWait = false;
  // The pictures this definition loaded, by name and the picture number that
  // holds each: a name given again shares the picture instead of loading it.
  std::map<std::string, int> loaded;

  // A picture by name: with "OFF_MEM" only named; else shared or loaded now.
  void NamePicture(int k, const std::string& name) {
    ReleasePicture(slot, k);
    if (gEffectOffMem[slot] == 0) {
      const auto it = loaded.find(name);
      const int j = it == loaded.end() ? -1 : it->second;
      if (j >= 0 && gEffectFrameSoftImages[slot][j] >= 0 && gEffectFrameNames[slot][j] == name) {
        gEffectFrameSoftImages[slot][k] = gEffectFrameSoftImages[slot][j];
        gEffectFrameGraphs[slot][k] = gEffectFrameGraphs[slot][j];
        gEffectFrameWidths[slot][k] = gEffectFrameWidths[slot][j];
        gEffectFrameHeights[slot][k] = gEffectFrameHeights[slot][j];
      } else {
        TakePicture(slot, k, name, resources::LoadPicture(name));
        loaded[name] = k;
      }
    }
    gEffectFrameNames[slot][k] = name;
  }

  void BeginPictures() {
    if (!resetFirst) return;
    ResetEffectSlot(slot);
    resetFirst = false;
  }
  void EndPictures(int count) {
    gEffectFrameCounts[slot] = count;
    gEffectSlotStates[slot] = kEffectRunning;
    BuildEffectGraphs(slot);
  }

  // "GRA_C:" base, count: base + 1 to base + count, numbered with as many
  // digits as the count has (at least one, at most three).
  void CountedPictures(const std::string& line) {
    const std::string base = GetParamField(line, 1);
    const int count = std::clamp<int32_t>(GetParamFieldNumber(line, 2), 0, kEffectFrameCount);
    const char* format = count <= 9 ? "%d" : count <= 99 ? "%02d" : "%03d";
    BeginPictures();
    for (int k = 0; k < count; ++k) {
      char number[8];
      std::snprintf(number, sizeof number, format, k + 1);
      NamePicture(k, base + number);
    }
    EndPictures(count);
  }

  // "GRA_S:" sheet, columns, rows: the sheet cut into columns x rows pictures,
  // row by row.
  void SheetPictures(const std::string& line) {
    const int32_t columns = GetParamFieldNumber(line, 2), rows = GetParamFieldNumber(line, 3);
    if (columns <= 0 || rows <= 0) return;
    const int sheet = resources::LoadPicture(GetParamField(line, 1));
    if (sheet < 0) return;
    int width = 0, height = 0;
    platform::KitGetSoftImageSize(sheet, &width, &height);
    const int w = width / columns, h = height / rows;
    const int count = static_cast<int>(std::min<int64_t>(int64_t{columns} * rows, kEffectFrameCount));
    BeginPictures();
    const std::string name = GetParamField(line, 1);
    for (int k = 0; k < count; ++k) {
      const int soft = platform::KitCreateSoftImage(w, h);
      platform::KitCopySoftImageRect(k % columns * w, k / columns * h, w, h, sheet, 0, 0, soft);
      ReleasePicture(slot, k);
      TakePicture(slot, k, name, soft);
    }
    platform::KitDeleteSoftImage(sheet);
    EndPictures(count);
  }

  // "GRA:" names, up to the first empty field.
  void NamedPictures(const std::string& line) {
    BeginPictures();
    int count = 0;
    while (count < kEffectFrameCount) {
      const std::string name = GetParamField(line, count + 1);
      if (name.empty()) break;
      NamePicture(count++, name);
    }
    EndPictures(count);
  }

  // --- Placement ---

  void TopBase() {
    const int base = gSpriteCacheIndices[slot][0];
    const int64_t half = base >= 0 && base < kSpriteCacheSlots ? gSpriteCacheWidths[base] / 2 : gSpriteHalfWidths[slot];
    gEffectBaseXs[slot] = ScreenCoordinate(gSpriteLefts[slot] + half);
    gEffectBaseYs[slot] = gSpriteTops[slot];
  }

  void FaceBase() {
    const int part = gSpriteCacheIndices[slot][1];
    if (gSpritePartCounts[slot] < 2 || part < 0 || part >= kPartCacheSlots) {
      TopBase();
      return;
    }
    gEffectBaseXs[slot] = ScreenCoordinate(int64_t{gSpriteLefts[slot]} + gPartCacheOffsetsX[part] + gPartCacheWidths[part] / 2);
    gEffectBaseYs[slot] = ScreenCoordinate(int64_t{gSpriteTops[slot]} + gPartCacheOffsetsY[part] + gPartCacheHeights[part] / 2);
  }

  void Type(const std::string& line) {
    bool continues = false;
    for (int f = 1; f <= 3; ++f) {
      const std::string key = GetParamField(line, f);
      if (key == "ABS") {
        gEffectBaseXs[slot] = gEffectBaseYs[slot] = 0;
      } else if (key == "ABS2") {
        absolute2 = true;
      } else if (key == "FACE") {
        FaceBase();
      } else if (key == "TOP") {
        TopBase();
      } else if (key == "BACK") {
        back = true;
      } else if (key == "DEVOTE" || key == "CLICK") {
        gEffectWaitMode = key == "DEVOTE" ? kEffectWaitDevote : kEffectWaitClick;
        state::gYieldRequest = 1;
        setsWait = true;
      } else if (key == "CONT") {
        continues = true;
      } else if (key == "OFF_MEM") {
        gEffectOffMem[slot] = 1;
      }
    }
    if (continues) {
      cont = true;
      gEffectSlotStates[slot] = kEffectRunning;
    } else {
      resetFirst = true;
    }
  }

  void Sounds(const std::string& line) {
    for (int n = 0; n < kEffectSounds; ++n) {
      const std::string name = GetParamField(line, n + 1);
      if (name.empty()) break;
      gEffectSoundNames[slot][n] = name;
    }
  }

  // "TABLE" n, then "R" (there and back) or "S" (stays on its last value), then
  // the values. A table letter in place of the digit is table 0 in that form.
  void Table(const std::string& line) {
    const char sixth = line.size() > 5 ? line[5] : '\0';
    const char seventh = line.size() > 6 ? line[6] : '\0';
    int n = 0;
    bool backAgain = false, stays = false;
    if (IsDigit(sixth)) {
      n = sixth - '0';
      backAgain = seventh == 'R';
      stays = seventh == 'S';
    } else if (sixth == 'R') {
      backAgain = true;
    } else if (sixth != '\0' && sixth != ',' && sixth != ':' && sixth != 'S') {
      ReportLine();
    }
    int32_t* values = gEffectTables[slot][n];
    int length = 0;
    while (length < kEffectTableSize && !GetParamField(line, length + 1).empty()) {
      values[length] = GetParamFieldNumber(line, length + 1);
      ++length;
    }
    if (backAgain) {
      for (int i = length - 2; i >= 1 && length < kEffectTableSize; --i) values[length++] = values[i];
    }
    gEffectTableLengths[slot][n] = length;
    gEffectTableReadIndices[slot][n] = 0;
    gEffectTableLoopBacks[slot][n] = stays ? std::max(length - 1, 0) : 0;
  }

  void Commands(const std::string& line) {
    std::size_t at = 0;
    while (at <= line.size()) {
      const std::size_t comma = std::min(line.find(',', at), line.size());
      EncodeEffectCommand(line.substr(at, comma - at), slot);
      at = comma + 1;
    }
  }

  void Line(const std::string& line) {
    const std::string key = GetParamField(line, 0);
    if (key == "GRA_C") {
      CountedPictures(line);
    } else if (key == "GRA_S") {
      SheetPictures(line);
    } else if (key == "GRA") {
      NamedPictures(line);
    } else if (key == "TYPE") {
      Type(line);
    } else if (key == "SE") {
      Sounds(line);
    } else if (line.compare(0, 5, "TABLE") == 0) {
      Table(line);
    } else if (key == "CHAIN") {
      gEffectChainNames[slot] = GetParamField(line, 1);
    } else if (line[0] == '#') {
      EncodeEffectCommand(line, slot);
    } else {
      Commands(line);
    }
  }
};

bool SkipShortensEffects() {
  return state::gSkipActive != 0 || state::gCtrlSkipActive != 0 ||
         state::gVarBankG[state::SettingSlot::FastEffects] != 0;
}

}  // namespace

void EncodeEffectCommand(const std::string& text, int slot) {
  if (!ValidEffectSlot(slot) || text.empty()) return;
  std::string_view t = text;
  Bytes out;
  // A command of three forms: the base opcode plus the operand's form.
  auto threeForms = [&](uint8_t base, std::string_view operand, int width, int fallback) {
    out.push_back(base);
    out[0] = static_cast<uint8_t>(base + EncodeOperand(operand, width, fallback, out));
  };
  auto oneForm = [&](uint8_t opcode, int width, int fallback) {
    out.push_back(opcode);
    EncodeOperand(t.substr(1), width, fallback, out);
  };
  const char letter = t.front();
  if (IsDigit(letter)) {
    threeForms(kEffectFrame, t, 1, 0);
  } else {
    switch (letter) {
      case 'E':
        out.push_back(kEffectEnd);
        break;
      case 'P':
        threeForms(kEffectFrame, t.substr(1), 1, 0);
        break;
      case 'X':
        threeForms(kEffectX, t.substr(1), 2, 0);
        break;
      case 'Y':
        threeForms(kEffectY, t.substr(1), 2, 0);
        break;
      case 'F':
        threeForms(kEffectAlpha, t.substr(1), 1, 0);
        break;
      case 'R':
        if (t.size() > 1 && t[1] == 'X') {
          threeForms(kEffectTurnX, t.substr(2), 1, 0);
        } else if (t.size() > 1 && t[1] == 'Y') {
          threeForms(kEffectTurnY, t.substr(2), 1, 0);
        } else {
          threeForms(kEffectAngle, t.substr(1), 1, 0);
        }
        break;
      case 'M':
        threeForms(kEffectZoom, t.substr(1), 2, 1000);
        break;
      case 'W':
        oneForm(kEffectWait, 1, 0);
        break;
      case 'T':
        oneForm(kEffectTicksPerFrame, 1, 2);
        break;
      case 'U':
        oneForm(kEffectLayer, 1, 0);
        break;
      case 'Q':
        oneForm(kEffectShake, 1, 0);
        break;
      case 'S':
        oneForm(kEffectSound, 1, 0);
        break;
      case 'D':
        oneForm(kEffectDistance, 2, 0);
        break;
      case '[':
        oneForm(kEffectLoop, 2, 0);
        break;
      case '{':
        oneForm(kEffectInnerLoop, 2, 0);
        break;
      case ']':
        EncodeLoopEnd(kEffectLoopEnd, gEffectLoopStarts[slot], out);
        break;
      case '}':
        EncodeLoopEnd(kEffectInnerLoopEnd, gEffectInnerLoopStarts[slot], out);
        break;
      case 'H':
        out.push_back(kEffectHalt);
        break;
      case '~':
        out.push_back(kEffectEndTick);
        break;
      case '?':
        out.push_back(kEffectRegister);
        out.push_back(IndexDigit(t, 1));
        out[0] = static_cast<uint8_t>(kEffectRegister + EncodeOperand(t.size() > 2 ? t.substr(2) : "", 2, 0, out));
        break;
      case '#':
        EncodeClone(t, out);
        break;
      default:
        ReportLine();
        out.push_back(kEffectEnd);
        break;
    }
  }
  if (!Append(slot, out)) return;
  if (letter == '[') gEffectLoopStarts[slot] = gEffectCodeLengths[slot];
  if (letter == '{') gEffectInnerLoopStarts[slot] = gEffectCodeLengths[slot];
}

void StartEffect(const std::string& name, int slot, int runNow) {
  if (!ValidEffectSlot(slot)) return;
  if (name.empty()) {
    if (!gEffectSlotNames[slot].empty()) StopEffect(slot);
    return;
  }
  if (name == gEffectSlotNames[slot]) return;
  gEffectSlotNames[slot] = name;
  constexpr int kSub = script::ScriptSlotId::SubSlot;
  // The definitions stand under one of two names: the first missing is no error.
  state::HushScriptErrors(true);
  const int missing = script::LoadScriptIntoSlot(kDefinition, kSub);
  state::HushScriptErrors(false);
  if (missing != 0 && script::LoadScriptIntoSlot(kOldDefinition, kSub) != 0) return;
  CompileEffect(script::gSlotStrings[kSub], name, slot, runNow);
}

void CompileEffect(const platform::StringList& lines, const std::string& name, int slot, int runNow) {
  if (!ValidEffectSlot(slot)) return;
  const std::string upper = platform::SjisToUpper(name);
  int at = lines.IndexOf(":" + upper);
  if (SkipShortensEffects()) {
    const int fast = lines.IndexOf(":$" + upper);
    if (fast >= 0) at = fast;
  }
  // A name the definitions do not hold is the writer's mistake, told as a
  // missing picture is; the slot goes on as it was.
  if (at < 0) {
    state::ReportScriptError(state::kErrorPlay, kMsgEffectMissing + upper + sound::kMsgMissingSuffix);
    return;
  }

  gEffectCodeLengths[slot] = 0;
  gEffectNames[slot] = name;
  gEffectOffMem[slot] = 0;
  gEffectChainNames[slot].clear();
  // A loop end with no loop start of its own must not jump into an earlier program.
  gEffectLoopStarts[slot] = gEffectInnerLoopStarts[slot] = -1;
  gCodeFull[slot] = false;
  Compile compile;
  compile.slot = slot;
  for (int i = at + 1; i < lines.Count(); ++i) {
    const std::string line = platform::SjisToUpper(lines.At(i));
    if (!line.empty() && line[0] == ':') break;
    if (line.empty() || line == "@END") continue;
    gEffectErrorLine = line;
    compile.Line(line);
  }
  gEffectCode[slot][gEffectCodeLengths[slot]++] = kEffectEnd;
  gEffectPcs[slot] = 0;
  if (compile.back) gEffectLayers[slot] = 0;
  gEffectAbsolute2[slot] = compile.absolute2 ? 1 : 0;
  if (!compile.cont) gEffectBaseNames[slot] = name;
  // An effect that holds the script but has nothing to run would hold it for good.
  if (compile.setsWait && gEffectSlotStates[slot] != kEffectRunning) gEffectWaitMode = kEffectWaitNone;

  if (runNow == 0) return;
  for (int n = 0; n < kRunNowCommands && gEffectWaitMode != kEffectWaitNone && gEffectSlotStates[slot] == kEffectRunning; ++n) {
    gEffectWaits[slot] = 0;
    RunEffectCommand(slot);
  }
}

void ReleaseEffectPictures(int slot) {
  if (!ValidEffectSlot(slot)) return;
  for (int k = 0; k < kEffectFrameCount; ++k) ReleasePicture(slot, k);
  gEffectFrameCounts[slot] = 0;
  gEffectLoadedFrames[slot] = gEffectLoadedBacks[slot] = 0;
}

void ResetEffectSlot(int slot) {
  if (!ValidEffectSlot(slot)) return;
  ReleaseEffectPictures(slot);
  gEffectFrames[slot] = gEffectXs[slot] = gEffectYs[slot] = 0;
  gEffectRegR[slot] = gEffectRegRX[slot] = gEffectRegRY[slot] = 0;
  gEffectWaits[slot] = 0;
  gEffectLayers[slot] = 1;
  gEffectAlphas[slot] = 255;
  gEffectTicksPerFrame[slot] = 2;
  gEffectZooms[slot] = 1000;
  gEffectRegD[slot] = 1000;
  gEffectAbsolute2[slot] = 0;
  for (int c = 0; c < kEffectClones; ++c) {
    gEffectCloneFrames[slot][c] = gEffectCloneXs[slot][c] = gEffectCloneYs[slot][c] = 0;
    gEffectCloneAlphas[slot][c] = 255;
    gEffectCloneZooms[slot][c] = 1000;
    gEffectCloneAngles[slot][c] = 0;
  }
  std::fill(std::begin(gEffectRegisters[slot]), std::end(gEffectRegisters[slot]), 0);
}

void ResetAllEffectSlots() {
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    ResetEffectSlot(slot);
    gEffectSlotStates[slot] = kEffectFree;
    gEffectSlotNames[slot].clear();
    gEffectNames[slot].clear();
    gEffectBaseNames[slot].clear();
    gEffectChainNames[slot].clear();
    gEffectCodeLengths[slot] = gEffectPcs[slot] = 0;
    gEffectLoopStarts[slot] = gEffectInnerLoopStarts[slot] = 0;
    gEffectLoopCounts[slot] = gEffectInnerLoopCounts[slot] = 0;
    gEffectOffMem[slot] = 0;
    gEffectBaseXs[slot] = gEffectBaseYs[slot] = 0;
    for (std::string& sound : gEffectSoundNames[slot]) sound.clear();
    for (int n = 0; n < kEffectTables; ++n) {
      gEffectTableLengths[slot][n] = gEffectTableReadIndices[slot][n] = gEffectTableLoopBacks[slot][n] = 0;
    }
  }
  gEffectWaitMode = kEffectWaitNone;
}

void DropEffectPicture(int slot, int k) {
  if (!ValidEffectSlot(slot) || k < 0 || k >= kEffectFrameCount) return;
  int32_t& soft = gEffectFrameSoftImages[slot][k];
  int32_t& graph = gEffectFrameGraphs[slot][k];
  gEffectFrameWidths[slot][k] = gEffectFrameHeights[slot][k] = 0;
  // An empty frame shares nothing: the reset of every slot at start-up looks at
  // thousands of them.
  if (soft < 0 && graph < 0) return;
  bool shared = false;
  for (int j = 0; j < kEffectFrameCount && !shared; ++j) {
    shared = j != k && ((soft >= 0 && gEffectFrameSoftImages[slot][j] == soft) ||
                        (graph >= 0 && gEffectFrameGraphs[slot][j] == graph));
  }
  if (shared) {
    soft = graph = -1;
  } else {
    platform::KitReleaseSoftImage(soft);
    platform::KitReleaseGraph(graph);
  }
}

void BuildEffectGraphs(int slot) {
  for (int s = 0; s < kEffectSlots; ++s) {
    if (slot == -1 ? gEffectSlotStates[s] == kEffectFree : s != slot) continue;
    // Every graph goes once, however many pictures share it; then each soft
    // image gets one graph, which the pictures sharing it share too.
    std::array<int32_t, kEffectFrameCount> graphs = gEffectFrameGraphs[s];
    std::sort(graphs.begin(), graphs.end());
    for (std::size_t k = 0; k < graphs.size(); ++k) {
      if (k == 0 || graphs[k] != graphs[k - 1]) platform::KitDeleteGraph(graphs[k]);
    }
    gEffectFrameGraphs[s].fill(-1);
    for (int k = 0; k < kEffectFrameCount; ++k) {
      const int soft = gEffectFrameSoftImages[s][k];
      if (soft < 0) continue;
      platform::KitGetSoftImageSize(soft, &gEffectFrameWidths[s][k], &gEffectFrameHeights[s][k]);
      int j = 0;
      while (j < k && gEffectFrameSoftImages[s][j] != soft) ++j;
      gEffectFrameGraphs[s][k] = j < k ? gEffectFrameGraphs[s][j] : platform::KitCreateGraphFromSoftImage(soft);
    }
  }
}

}  // namespace koru::presentation
