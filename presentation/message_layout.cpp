/*
 * Turns each page text into message cells. LayoutPendingMessage appends the pending text to the
 * page list and lays out the newest entry from the byte position kept in gLayoutCharCount, after
 * PreWrapText has put in line-break marks if the configuration asks for it. Each step goes through
 * LayOutNext, which hands bracketed tags to ParseInlineTag and characters to LayOutGlyph. These
 * fill the shared cell arrays at gCellCount through NewCell and the Add functions. Column, line,
 * start delay, colour, size mode and appear effect live in the layout globals, so each glyph's
 * place and timing depend on everything laid out before it on the page.
 */
#include "presentation/message_layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "resources/param_fields.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace G = state::WindowGeometry;

// Window geometry entries of SysSlot::TextWindow (S182-S195).

constexpr int kKeyLeftCtrl = 29;
constexpr int kKeyRightCtrl = 157;

// Geometry is read from the S bank on every call, so a change to those slots takes effect on the
// next glyph laid out.
int CharsPerLine() { return gVarBankS[G::CharsPerLine]; }
int CharPitch() { return gVarBankS[G::CharPitch]; }
int LinePitch() { return gVarBankS[G::LinePitch]; }
bool IndentMode() { return state::gConfig.indentMode != 0; }

bool IsOpeningBracket(int code) {
  return code == 0x8175 || code == 0x8177 || code == 0x8169 || code == 0x8179;  // 「 『 （ 【
}

std::size_t CharLength(std::string_view text, std::size_t pos) { return platform::SjisCharLength(text, pos); }
int CharCode(std::string_view text, std::size_t pos) { return platform::SjisCharCode(text, pos); }

// The cell at gCellCount made ready for new content (its old pictures released).
int NewCell() {
  // NewCell neither checks nor raises gCellCount; callers check the limit first, and the cell
  // stays out of the drawer's range until they increment the count. Releasing first keeps a reused
  // slot from holding the previous page's pictures.
  const int i = gCellCount;
  ReleaseCellPictures(i);
  gCellKinds[i] = kCellGlyph;
  gCellColors[i] = 0;
  gCellX[i] = gCellY[i] = 0;
  gCellLines[i] = 0;
  gCellSizes[i] = 0;
  gCellCountdowns[i] = 0;
  gCellAppearEffects[i] = 0;
  gCellSpeeds[i] = 0;
  gCellCommands[i] = 0;
  return i;
}

// A timed wait is cut to a quarter while the player holds the right button or Ctrl.
bool HastenHeld() {
  return (platform::KitGetMouseButtons() & platform::kMouseRight) != 0 || platform::KitIsKeyDown(kKeyLeftCtrl) ||
         platform::KitIsKeyDown(kKeyRightCtrl);
}

// Adds an inline action with its command cell; the answer is its number (1-19),
// or 0 when the page has no room for another.
int AddInlineAction(int kind, const std::string& text, int arg1, int arg2) {
  // Both limits are checked before the count is raised, so a full page leaves the action tables
  // untouched; pre-incrementing makes numbers start at 1, which keeps 0 free as the no-room
  // answer.
  if (gInlineActionCount >= kMaxInlineActions || gCellCount >= kMaxMessageCells) return 0;
  const int number = ++gInlineActionCount;
  gInlineActionKinds[number] = kind;
  gInlineActionTexts[number] = text;
  gInlineActionArgs[number] = arg1;
  gInlineActionArgs2[number] = arg2;
  // The cell count was checked above, so this command cell is always made; its command code is the
  // action number, which stays below the built-in codes 100-108.
  AddCommandCell(number);
  return number;
}

// Lays out one glyph (steps 4-10 of the page layout) for the character `code`
// whose bytes end at `next` in `text`.
void LayOutGlyph(std::string_view text, std::size_t next, int code, int speed) {
  const int cpl = CharsPerLine();
  const bool last = next >= text.size();
  // Only the text's last character, when it may not start a line, may overhang two columns: with
  // 20 characters per line such a character at column 40 stays on the line because the limit
  // becomes 42.
  const int hanging = (last && GetKinsokuClass(code) != 0) ? 2 : 0;
  // Push-out: a character that may start a line goes to the next line together
  // with a following one that may not.
  if (text.size() - std::min(next, text.size()) >= 3 && gTextColumn == 2 * cpl - 2 && GetKinsokuClass(code) == 0 &&
      GetKinsokuClass(CharCode(text, next)) != 0) {
    // Column 2 * cpl - 2 is the last full-width place on the line (38 with 20 characters per
    // line); at least three bytes must follow so that the next character exists to be checked.
    StartNewTextLine();
  }
  if (gTextColumn >= 2 * cpl + hanging) {
    StartNewTextLine();
    // In indent mode a wrapped line starts at column 2, lined up with the indented first line.
    if (IndentMode()) gTextColumn = 2;
  }
  // An indent-mode line that starts at column 0 is moved to column 2 unless it opens with a
  // bracket, which keeps column 0.
  if (IndentMode() && gTextColumn == 0) gTextColumn = IsOpeningBracket(code) ? 0 : 2;
  // Columns are half-width units, so each one is half the character pitch: column 4 with pitch 24
  // gives 48 pixels plus the face picture's text indent.
  const int x = gTextColumn * CharPitch() / 2 + gFaceTextIndent;
  const int lineY = gTextLine * LinePitch() + 12;
  const int fontSize = state::gFontSize;
  // Mode 0 uses the atlas and the speed. Modes 1-3 render at 5/3, double and triple the font size,
  // raised above the line and moved 1, 2 or 4 extra columns on top of the normal step below. Any
  // other mode makes no cell but still advances the column.
  switch (gTextSizeMode) {
    case 0:
      AddGlyphCell(code, gTextColor, x, speed, lineY);
      break;
    case 1:
      AddFreeSizeGlyphCell(code, gTextColor, x, fontSize * 5 / 3, lineY - fontSize * 2 / 3);
      gTextColumn += 1;
      break;
    case 2:
      AddFreeSizeGlyphCell(code, gTextColor, x, fontSize * 2, lineY - fontSize * 3 / 2);
      gTextColumn += 2;
      break;
    case 3:
      AddFreeSizeGlyphCell(code, gTextColor, x, fontSize * 3, lineY - fontSize * 5 / 2);
      gTextColumn += 4;
      break;
    default:
      break;
  }
  // Codes from 0x8140 up are two-byte characters and take two half-width columns; lower codes take
  // one.
  gTextColumn += code >= 0x8140 ? 2 : 1;
}

}  // namespace

void ReleaseCellPictures(int i) {
  // A negative handle means no picture; setting both back to -1 lets a second release or a reuse
  // of the cell skip the delete.
  if (gCellSofts[i] >= 0) platform::KitDeleteSoftImage(gCellSofts[i]);
  if (gCellGraphs[i] >= 0) platform::KitDeleteGraph(gCellGraphs[i]);
  gCellSofts[i] = -1;
  gCellGraphs[i] = -1;
}

std::size_t FindTagEnd(std::string_view text, std::size_t open) {
  // The body holds at least one character: the search starts after the first
  // character that follows the "[", stepping over two-byte characters whole.
  std::size_t k = open + 1;
  // An "[" at the very end of the text has no body, so it has no tag end.
  if (k >= text.size()) return std::string_view::npos;
  k += CharLength(text, k);
  while (k < text.size()) {
    if (text[k] == ']') return k;
    k += CharLength(text, k);
  }
  return std::string_view::npos;
}

int GetKinsokuClass(int code) {
  switch (code) {
    case 0x8158:
    case 0x8340: case 0x8342: case 0x8344: case 0x8346: case 0x8348:
    case 0x8362: case 0x8383: case 0x8385: case 0x8387: case 0x838E: case 0x8395: case 0x8396:
    case 0x829F: case 0x82A1: case 0x82A3: case 0x82A5: case 0x82A7:
    case 0x82C1: case 0x82E1: case 0x82E3: case 0x82E5: case 0x82EC:
      return 1;
    case 0x8141: case 0x8142: case 0x8176: case 0x8178:
      return 2;
    case 0x8145: case 0x8148: case 0x8149: case 0x815B: case 0x815C:
    case 0x8160: case 0x8163: case 0x817A: case 0x817C:
      return 3;
    default:
      return 0;
  }
}

std::string SubstitutePlayerNames(std::string_view text) {
  // One pass over the original text: every marker is replaced once, and the
  // inserted names are never looked at, whatever they hold.
  std::string out;
  // Reserving the source size fits a text without markers; longer names just grow the string.
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[pos]);
    int slot = -1;
    std::size_t markerBytes = 0;
    // The full-width marker needs four bytes inside the text. When it matches but no digit from 0
    // to 3 follows, slot stays -1 and the character is copied as it is.
    if (b == 0x81 && pos + 3 < text.size() && static_cast<unsigned char>(text[pos + 1]) == 0x90 &&
        static_cast<unsigned char>(text[pos + 2]) == 0x82) {
      const int digit = static_cast<unsigned char>(text[pos + 3]) - 0x4F;  // ＄ then ０-３
      if (digit >= 0 && digit <= 3) {
        slot = digit;
        markerBytes = 4;
      }
    } else if (b == '$' && pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '3') {
      slot = text[pos + 1] - '0';
      markerBytes = 2;
    }
    if (slot >= 0) {
      out += state::gNameSlots[slot];
      pos += markerBytes;
      continue;
    }
    // Copying whole characters keeps the scan from starting inside a two-byte character, so a
    // second byte is never tested as the start of a marker.
    const std::size_t n = CharLength(text, pos);
    out.append(text.substr(pos, n));
    pos += n;
  }
  return out;
}

int SetAutoModeWait(int length) {
  if (state::gAutoLevel == 0) return length;
  // The wait grows with the text length: length 61 at auto level 2 gives (4 + 5) * 3 = 27 frames.
  state::gAutoWaitFrames = (length / 15 + 5) * (state::gAutoLevel + 1);
  return state::gAutoWaitFrames;
}

void StartNewTextLine() {
  ++gTextLine;
  gTextColumn = 0;
  // Only equality is tested, so the flag is set when the line count reaches the lines per page,
  // and later lines leave it as it is.
  if (gTextLine == gVarBankS[G::LinesPerPage]) gTextPageOverflow = 1;
}

int AddCommandCell(int code) {
  if (gCellCount >= kMaxMessageCells) return -1;
  const int i = NewCell();
  gCellKinds[i] = kCellCommand;
  gCellCommands[i] = code;
  // Countdown 1 marks the command as made and not yet done; a timed wait replaces it with its
  // milliseconds.
  gCellCountdowns[i] = 1;
  ++gCellCount;
  return i;
}

void AddGlyphCell(int code, int colour, int x, int speed, int y) {
  // Codes below 32 make no cell and add no delay.
  if (code < 32 || gCellCount >= kMaxMessageCells) return;
  const int i = NewCell();
  gCellX[i] = x;
  gCellY[i] = y;
  gCellLines[i] = gTextLine + 1;
  gCellColors[i] = colour;
  gCellSizes[i] = 0;
  int fade = 255;
  // Speed 255 gives fade 255 and adds no delay. A slower speed fades by speed / 4 + 8 per frame
  // and delays each later glyph by (255 - speed) / 3 + 2 more: speed 100 gives fade 33 and steps
  // of 53.
  if (speed <= 254) {
    fade = speed / 4 + 8;
    gTextStartDelay += (255 - speed) / 3 + 2;
  }
  gCellSpeeds[i] = fade;
  gTextFadeSpeed = fade;
  // The countdown is the running total, so glyphs appear one after another in layout order.
  gCellCountdowns[i] = gTextStartDelay;
  gCellAppearEffects[i] = gTextAppearEffect;
  if (code >= 0x829F && code <= 0x82F1) {
    // Codes 0x829F to 0x82F1 become kinds 2 to 84 (0x829F gives 2), so this cell gets no picture
    // of its own.
    gCellKinds[i] = code - 0x829D;  // drawn from the shared hiragana graphs
  } else {
    const int number = GlyphNumber(code);
    if (number < 0) return;  // no cell: only the delay and fade speed keep their change
    gCellKinds[i] = kCellGlyph;
    gCellSofts[i] = GlyphSoftImage(GlyphCellPlanes(number), gGlyphCellWidth, gGlyphCellHeight);
    gCellGraphs[i] = platform::KitCreateGraphFromSoftImage(gCellSofts[i]);
    gCellCountdowns[i] = gTextStartDelay;
  }
  ++gCellCount;
}

void AddFreeSizeGlyphCell(int code, int colour, int x, int size, int y) {
  // The size must be positive because the picture is size + 12 by size + 20 pixels.
  if (code < 32 || gCellCount >= kMaxMessageCells || size <= 0) return;
  const int i = NewCell();
  gCellX[i] = x;
  gCellY[i] = y;
  gCellLines[i] = 0;
  gCellCountdowns[i] = gTextStartDelay;
  gCellAppearEffects[i] = 0;
  // Free-size cells fade at a fixed 10 per frame with the default effect; they use the running
  // start delay without adding to it.
  gCellSpeeds[i] = 10;
  gCellColors[i] = colour;
  gCellSizes[i] = size;
  RenderGlyph(code, size);
  // The render buffer is used only when its dimensions match the requested size; otherwise the
  // soft image is given no buffer.
  const bool rendered = gFreeSizeGlyphWidth == size + 12 && gFreeSizeGlyphHeight == size + 20;
  gCellSofts[i] = GlyphSoftImage(rendered ? gFreeSizeGlyphBuffer.data() : nullptr, size + 12, size + 20);
  gCellGraphs[i] = platform::KitCreateGraphFromSoftImage(gCellSofts[i]);
  ++gCellCount;
}

void DrawRubyText(std::string_view text) {
  const int pitch = CharPitch();
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = CharLength(text, pos);
    const int code = CharCode(text, pos);
    // Spaces make no cell but keep their byte offset, so the ruby characters after them keep their
    // places.
    if (code != 0x8140 && code != ' ') {
      // Ruby characters sit 5 pixels apart per byte from the current column, at four fifths of the
      // ruby size and raised by the ruby offset. The column is not advanced, so the base text is
      // laid out from the same place.
      const int column = (gTextColumn == 0 && IndentMode()) ? 2 : gTextColumn;
      AddFreeSizeGlyphCell(code, gVarBankS[SysSlot::TextColours], column * pitch / 2 + gFaceTextIndent +
                                                                     static_cast<int>(pos) * 5,
                           state::gRubySize * 4 / 5, gTextLine * LinePitch() - state::gRubyOffsetY + 12);
    }
    pos += n;
  }
}

void ParseInlineTag(std::string_view tag) {
  if (tag.empty()) return;
  // The "~" check comes before uppercasing, so ruby characters stay as written.
  if (tag[0] == '~') {
    DrawRubyText(tag.substr(1));
    return;
  }
  if (tag == "|") {
    AddCommandCell(kCommandNothing);
    return;
  }
  // Matching is done in upper case, so "w 500" acts like "W 500". The command is the text before
  // the first blank; the arguments are everything after it.
  const std::string body = platform::SjisToUpper(tag);
  const std::size_t blank = body.find(' ');
  const std::string command = body.substr(0, blank);
  const std::string args = blank == std::string::npos ? std::string() : body.substr(blank + 1);
  using resources::GetParamField;
  using resources::GetParamFieldNumber;
  // A transition of 0, which includes a missing argument, becomes 4.
  auto orFour = [](int v) { return v == 0 ? 4 : v; };
  if (command == "U") {
    if (args.empty()) AddCommandCell(kCommandWaitVoiceOrEffect);
    else if (args == "CV") AddCommandCell(kCommandWaitVoice);
    else if (args == "SE") AddCommandCell(kCommandWaitEffect);
  } else if (command == "SEOFF") {
    AddCommandCell(kCommandStopEffect);
  } else if (command == "P") {
    // A page mark resets the position and drops the "S" speed for the glyphs after it.
    gTextLine = 0;
    gTextColumn = 0;
    gMessageSpeedOverride = 0;
    AddCommandCell(kCommandNewPage);
  } else if (command == "=") {
    AddCommandCell(kCommandClickWait);
  } else if (command == "W") {
    const int i = AddCommandCell(kCommandTimedWait);
    if (i >= 0) {
      const int ms = resources::ParseScriptNumber(args);
      // Hastening is decided from the keys held while the text is laid out: "W 800" with Ctrl held
      // gives 200.
      gCellCountdowns[i] = HastenHeld() ? ms / 4 : ms;
    }
  } else if (command == "CV") {
    AddInlineAction(kActionVoice, GetParamField(args, 0), 0, 0);
  } else if (command == "SE") {
    AddInlineAction(kActionSoundEffect, GetParamField(args, 0), 0, 0);
  } else if (command == "MANP") {
    AddInlineAction(kActionEffect, GetParamField(args, 0), GetParamFieldNumber(args, 1), 0);
  } else if (command == "BG") {
    AddInlineAction(kActionBackground, GetParamField(args, 0), orFour(GetParamFieldNumber(args, 1)), 0);
  } else if (command == "FACE") {
    AddInlineAction(kActionFace, GetParamField(args, 0), orFour(GetParamFieldNumber(args, 1)), 0);
  } else if (command == "SPR") {
    // The position names a sprite slot when the text reaches it: one outside the
    // slots would write past them, so such a tag is dropped here.
    const int position = GetParamFieldNumber(args, 1);
    if (position >= 0 && position < kSpriteSlots) {
      AddInlineAction(kActionSprite, GetParamField(args, 0), position, orFour(GetParamFieldNumber(args, 2)));
    }
  } else if (command == "FLASH" || command == "SHAKE") {
    AddInlineAction(command == "FLASH" ? kActionFlash : kActionShake, std::string(), GetParamFieldNumber(args, 0),
                    GetParamFieldNumber(args, 1));
  } else if (command == "NAME") {
    AddInlineAction(kActionName, GetParamField(args, 0), 0, 0);
  } else if (command == "S") {
    // The text speed's range: a number beyond it would overflow the cells' timing.
    gMessageSpeedOverride = std::clamp(resources::ParseScriptNumber(args), 0, 255);
  } else if (command == "E") {
    gTextAppearEffect = resources::ParseScriptNumber(args);
  } else if (command == "F") {
    gTextSizeMode = resources::ParseScriptNumber(args);
  } else if (command == "C") {
    gTextColor = static_cast<int32_t>(ParseRgbHex(args));
  }
}

LayoutStep LayOutNext(std::string_view text, std::size_t& pos, int speed, bool lineBreakMarks) {
  const std::size_t n = CharLength(text, pos);
  const int code = CharCode(text, pos);
  if (code == '[') {
    const std::size_t close = FindTagEnd(text, pos);
    if (close == std::string_view::npos) {
      // No closing bracket: the "[" and the whole character after it are skipped.
      pos += 1;
      if (pos < text.size()) pos += CharLength(text, pos);
      return LayoutStep::Skipped;
    }
    // The body excludes both brackets, and pos lands just past the "]".
    ParseInlineTag(text.substr(pos + 1, close - pos - 1));
    pos = close + 1;
    return LayoutStep::Tag;
  }
  // Only a backslash followed by n or N breaks the line; any other backslash becomes a glyph.
  if (lineBreakMarks && code == '\\' && pos + 1 < text.size() && (text[pos + 1] == 'n' || text[pos + 1] == 'N')) {
    pos += 2;
    StartNewTextLine();
    return LayoutStep::LineBreak;
  }
  pos += n;
  // pos is already past the character, so LayOutGlyph can inspect what follows for the end-of-text
  // and push-out checks.
  LayOutGlyph(text, pos, code, speed);
  return LayoutStep::Glyph;
}

std::string PreWrapText(std::string_view source, int charsPerLine, int indentMode) {
  std::string text(source);
  const int limit = 2 * charsPerLine;
  const int restart = 2 * indentMode;
  // Counting is in half-width units, as in the layout; after each break the count restarts at the
  // indent, which is 2 in indent mode.
  int counter = restart;
  std::size_t lineStart = 0;
  // Starts of the two-byte characters of class 0 on the current line after its
  // first character: where a break may go when the line overflows on a
  // character that may not start a line. Tags are never broken into.
  std::vector<std::size_t> breakable;
  auto breakBefore = [&](std::size_t at) {
    text.insert(at, "\\n");
    counter = restart;
    lineStart = at + 2;
    breakable.clear();
    return lineStart;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '[') {
      const std::size_t close = FindTagEnd(text, pos);
      if (close != std::string::npos) {
        pos = close + 1;
        continue;
      }
      // The layout skips a "[" without "]" with the character after it.
      pos += 1;
      if (pos < text.size()) pos += CharLength(text, pos);
      continue;
    }
    const std::size_t n = CharLength(text, pos);
    const int code = CharCode(text, pos);
    // The count is raised before the test, so counter is the column after this character.
    counter += n == 2 ? 2 : 1;
    // On overflow a character that may start a line gets a break right before it, unless it
    // already begins the line. One that may not goes back to the newest breakable point; with none
    // recorded it stays and overflows.
    if (counter > limit) {
      if (GetKinsokuClass(code) == 0) {
        if (pos > lineStart) {
          pos = breakBefore(pos);  // the character is counted again on the new line
          continue;
        }
      } else if (!breakable.empty()) {
        pos = breakBefore(breakable.back());
        continue;
      }
    }
    // Only two-byte class-0 characters after the line's first byte are recorded, so tags and
    // one-byte characters never become break points.
    if (n == 2 && pos > lineStart && GetKinsokuClass(code) == 0) breakable.push_back(pos);
    pos += n;
  }
  return text;
}

void LayoutTextLine(const std::string& text, int32_t colour) {
  gPendingMessage = text;
  gTextColor = colour;
  LayoutPendingMessage();
}

int TakeCharsSinceWait() {
  const int chars = gCharsSinceWait;
  gCharsSinceWait = 0;
  return chars;
}

void LayoutPendingMessage() {
  // While a sub-screen is open nothing is laid out, and the pending message waits for a later
  // call.
  if (state::gSubScreen != state::kSubNone) return;
  const int forcedAuto = gVarBankS[SysSlot::ForcedAuto];
  // Forced auto turns auto on only when the player has it off, and sets the level and the wait
  // frames to the same value.
  if (forcedAuto != 0 && state::gAutoLevel == 0) {
    state::gAutoLevel = forcedAuto;
    state::gAutoWaitFrames = forcedAuto;
  }
  if (!gPendingMessage.empty()) {
    gPageLines.Add(gPendingMessage);
    gPendingMessage.clear();
    // A new text resumes at byte index 0, and state 1 tells the drawer that text is appearing.
    gLayoutCharCount = 1;
    state::gTextState = 1;
    DropKeptNamePlate();
    // At speed 255 the window counts as shown already, so no opening fade starts.
    if (gMessageSpeed == 255) gVarBankS[SysSlot::MessageWindowShown] = 1;
    if (gVarBankS[SysSlot::MessageWindowShown] == 0) StartWindowOpenFade(0);
  }
  if (gPageLines.Count() == 0) {
    state::gTextState = 0;
    return;
  }
  // Only the newest entry is laid out; the page's earlier texts already have their cells.
  std::string text = gPageLines.items.back();
  if (state::gConfig.preWrapText == 1) text = PreWrapText(text, CharsPerLine(), state::gConfig.indentMode);
  // The stored count is one past the byte index. After a full pass it points past the end, so
  // calling again without a new text adds no cells.
  std::size_t pos = gLayoutCharCount > 0 ? static_cast<std::size_t>(gLayoutCharCount - 1) : 0;
  while (pos < text.size()) {
    // Skip mode forces speed 255, but an "S" tag speed overrides both.
    int speed = state::gSkipActive ? 255 : gMessageSpeed;
    if (gMessageSpeedOverride != 0) speed = gMessageSpeedOverride;
    const LayoutStep step = LayOutNext(text, pos, speed, true);
    gLayoutCharCount = static_cast<int32_t>(pos + 1);
    // Only a glyph that ends the text closes the record; a text ending in a tag or line-break mark
    // does not. The length plus one feeds the click-wait count or the auto wait, and the next text
    // starts on a new line with the click icon at its start.
    if (step == LayoutStep::Glyph && pos >= text.size()) {
      const int length = static_cast<int>(text.size()) + 1;
      if (state::gConfig.clickWaitMode != 0) {
        gCharsSinceWait += length;
      } else {
        SetAutoModeWait(length);
      }
      StartNewTextLine();
      if (IndentMode()) gTextColumn = 2;
      gVarBankS[G::ClickIconX] = 0;
      gVarBankS[G::ClickIconY] = gTextLine * LinePitch() + 12;
    }
  }
  // The drawer's fade speed comes from cell 0, whatever speed that cell was given.
  gTextFadeSpeed = gCellSpeeds[0];
}

}  // namespace koru::presentation
