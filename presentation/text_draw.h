// Text drawn into soft images outside the message page (the name plate, choice
// plates, panels, save slots, backlog lines, gallery and staff roll), the shared
// hiragana glyphs of the message cells, and the speaker's name plate.
//
// A glyph pixel of intensity v and edge a contributes ((v * 0x010101) AND colour)
// when v is not 0, plus a * 0x1000000, OR-ed into the 0xAARRGGBB pixel already
// there: white on a dark halo, tinted by the colour, the edge plane as alpha.
// Every draw here clips to the image at all four edges.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/handles.h"

namespace koru::presentation {

enum NamePlateState : int32_t { kNamePlateHidden = 0, kNamePlateShown = 1, kNamePlateKept = 2 };

inline int32_t gNamePlateState = kNamePlateHidden;
// The name shown on the plate.
inline std::string gSpeakerPlateName;

// The 83 hiragana 0x829F to 0x82F1 (entry k = code 0x829F + k), each an atlas
// cell, and their graphs; message cells of kind 2 to 84 draw from these.
inline constexpr int kHiraganaSlots = 100;
inline constexpr int kHiraganaCount = 83;
inline constexpr int kHiraganaFirstCode = 0x829F;
inline std::array<int32_t, kHiraganaSlots> gHiraganaSoftImages = platform::NoHandles<kHiraganaSlots>();
inline std::array<int32_t, kHiraganaSlots> gHiraganaGraphs = platform::NoHandles<kHiraganaSlots>();

// A new w x h soft image from the two planes of a glyph (intensity then edge,
// w x h each): pixel = intensity * 0x010101 with alpha = edge. Null planes give
// a cleared image. -1 when the image cannot be made.
int GlyphSoftImage(const uint8_t* planes, int width, int height);

// One atlas glyph with its top-left corner at (x, y); codes of 32 and below and
// codes outside the atlas draw nothing.
void DrawGlyphIntoSoftImage(int code, uint32_t colour, int x, int softImage, int y);
// One glyph rendered at `size` pixels, its (size + 12) x (size + 20) planes at (x, y).
void DrawFreeSizeGlyphIntoSoftImage(int code, uint32_t colour, int x, int size, int softImage, int y);

// Bytes of the text outside "[" ... "]"; two-byte characters count 2, also
// inside the brackets (a ruby or a name tag).
int VisibleTextLength(std::string_view text);

// The text left to right from (x, y), character c at x + c * pitch / 2 (a
// full-width character takes two columns), ending before a character that would
// reach the image's right edge. Tags are not interpreted. The first draws in
// SysSlot::TextColours entry 0.
void DrawStringToSoftImage(std::string_view text, int x, int y, int softImage, int pitch);
void DrawColouredStringToSoftImage(std::string_view text, int x, int y, uint32_t colour, int softImage, int pitch);

// The text centred on row y; "[C rgb]" tags change the colour of what follows,
// no tag is drawn or counted. Nothing is drawn when the text is wider than the image.
void DrawCentredTaggedString(std::string_view text, int y, int pitch, int softImage, uint32_t colour);

// As DrawColouredStringToSoftImage, every glyph rendered at size * 4 / 5 pixels
// and opaque in `colour`; a full-width blank only moves on.
void DrawLargeStringToSoftImage(std::string_view text, int x, int y, int softImage, uint32_t colour, int size,
                                int pitch);

// The hiragana glyphs: mode 0 makes them all (also resets the 2000 message cells
// to no picture), 1 after a graphics-device loss (graphs remade from the soft
// images made so far), 2 after the atlas was rebuilt (soft images and graphs remade).
void BuildHiraganaGraphs(int mode);
// The start: the message cells reset as mode 0 does, and no hiragana made yet;
// each is made from the atlas as it is first drawn (HiraganaGraph), so a start
// that shows no text makes none of them.
void ClearHiraganaGraphs();
// The graph of hiragana `index` (0 to kHiraganaCount - 1); one without a soft
// image yet is made now, soft image and graph, as mode 0 makes it.
int HiraganaGraph(int index);

// `name` on a plate image, cleared first, at `pitch`, or set narrower (the pitch
// narrowed down to the glyphs' size, then smaller glyphs) until all of it fits the
// image clear of its edges by a quarter of the pitch. Centred, its glyphs as drawn
// stand in the middle of the image's first `plateWidth` columns (a name wider than
// that starts at the left edge, whole), on the row every name stands on: the one
// that centres a full-width ideograph in the image's height. Else it starts at the
// top-left corner.
void DrawPlateName(std::string_view name, uint32_t colour, int softImage, int pitch, bool centred, int plateWidth);

// Shows `name` on the name plate in `colour` (0xRRGGBB; -1 white); the empty name
// hides the plate.
void SetSpeakerName(const std::string& name, int32_t colour);
// The speaker of a scenario line: shown on the plate and recorded with the page.
void SetPageSpeaker(const std::string& name, int32_t colour);
// A plate kept from the last page is hidden and its name emptied.
void DropKeptNamePlate();

KORU_FRESH_STATE(TextDraw, gNamePlateState, gSpeakerPlateName, gHiraganaSoftImages, gHiraganaGraphs);

}  // namespace koru::presentation
