// The message page layout: each text record of the scenario becomes a run of
// message cells when it arrives. Lines break by the characters per line with the
// Japanese line-breaking rules (characters that may not start a line, one hanging
// character at the end of a text, optional indentation); every glyph cell gets its
// start delay and fade speed from the text speed; inline tags become command cells
// and layout changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::presentation {

// The text handed over by the interpreter; empty once taken.
inline std::string gPendingMessage;
// The texts of the page, one entry per text record.
inline platform::StringList gPageLines;
// 1-based byte position of the next byte of the last page text to lay out.
inline int32_t gLayoutCharCount = 1;
// Current column in half-width units (a full-width character takes 2) and line.
inline int32_t gTextColumn = 0;
inline int32_t gTextLine = 0;
// 1 once the line count reached the lines per page (the drawer then compresses lines).
inline int32_t gTextPageOverflow = 0;
// Countdown given to the next glyph cell; grows by the per-character delay.
inline int32_t gTextStartDelay = 0;
// Fade speed of the drawer (countdown units per frame).
inline int32_t gTextFadeSpeed = 0;
// Appear effect of the following glyph cells ("E" tag).
inline int32_t gTextAppearEffect = 0;
// 0 normal, 1 five thirds, 2 double, 3 triple size ("F" tag); kept across pages.
inline int32_t gTextSizeMode = 0;
// Speed set by the "S" tag; 0 none.
inline int32_t gMessageSpeedOverride = 0;
// Colour of the following glyph cells (0xRRGGBB); kept across pages.
inline int32_t gTextColor = 0xFFFFFF;
// Text speed 0-255 from the user setting; 255 shows a page at once.
inline int32_t gMessageSpeed = 255;
// Text length gathered for an explicit wait line when the texts end without a page wait.
inline int32_t gCharsSinceWait = 0;

// Lays out the newest page text. Called by the interpreter after it stored a text.
void LayoutPendingMessage();
// A text line of the scenario: stored as the pending message in its colour and laid out.
void LayoutTextLine(const std::string& text, int32_t colour);
// The text length gathered for an explicit wait line; 0 afterwards.
int TakeCharsSinceWait();

// The text with the player-name markers ("＄０"-"＄３", "$0"-"$3") replaced by the
// names; text inserted from a name is not scanned again.
std::string SubstitutePlayerNames(std::string_view text);

// Performs one inline tag; `tag` is the text between the brackets.
void ParseInlineTag(std::string_view tag);

// Lays out a ruby text above the current position as free-size cells.
void DrawRubyText(std::string_view text);

// Appends a command cell; answers its index, or -1 when the page is full.
int AddCommandCell(int code);

// Next line, column 0; marks the page overflow when the line count reaches the
// lines per page.
void StartNewTextLine();

// With auto mode on, sets and answers the frames before the wait ends by itself;
// otherwise answers `length` and changes nothing.
int SetAutoModeWait(int length);

// 1 small kana and the iteration mark, 2 comma, period and closing quotes, 3 other
// characters that may not start a line, 0 every other code.
int GetKinsokuClass(int code);

// Append one glyph cell from the atlas, or one rendered at a free pixel size.
void AddGlyphCell(int code, int colour, int x, int speed, int y);
void AddFreeSizeGlyphCell(int code, int colour, int x, int size, int y);

// The text with "\n" marks put in where its lines would overflow, so that lines
// break before a character that may start a line. Used when the configuration
// asks for text wrapped in advance.
std::string PreWrapText(std::string_view text, int charsPerLine, int indentMode);

// What one step of the layout met.
enum class LayoutStep { Glyph, Tag, LineBreak, Skipped };

// Lays out the character or tag of `text` at byte `pos` and moves `pos` past it.
// `speed` is the cell speed for glyphs; `lineBreakMarks` makes "\n" and "\N"
// start a new line (the instant renderer takes them as characters).
LayoutStep LayOutNext(std::string_view text, std::size_t& pos, int speed, bool lineBreakMarks);

// Deletes the soft image and graph of cell `i` and marks it without picture.
void ReleaseCellPictures(int i);

// Where the tag whose "[" is at `open` ends: the byte index of its "]" (the body
// holds at least one character; two-byte characters are stepped over whole), or
// npos when the text has none.
std::size_t FindTagEnd(std::string_view text, std::size_t open);

KORU_FRESH_STATE(MessageLayout, gPendingMessage, gPageLines, gLayoutCharCount, gTextColumn, gTextLine,
    gTextPageOverflow, gTextStartDelay, gTextFadeSpeed, gTextAppearEffect, gTextSizeMode, gMessageSpeedOverride,
    gTextColor, gMessageSpeed, gCharsSinceWait);

}  // namespace koru::presentation
