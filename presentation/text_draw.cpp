#include "presentation/text_draw.h"

#include <algorithm>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/picture_cache.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

constexpr int kFullWidthBlank = 0x8140;

// ORs the two planes of a w x h glyph into the image with its top-left corner
// at (x, y), clipped to the image on every side.
void CombinePlanes(const uint8_t* planes, int w, int h, uint32_t colour, int softImage, int x, int y) {
  platform::SoftImage* image = platform::GetSoftImage(softImage);
  if (!planes || !image || image->width <= 0 || image->height <= 0 || w <= 0 || h <= 0) return;
  const int64_t plane = static_cast<int64_t>(w) * h;
  const int rowFrom = std::max(0, -y), rowTo = std::min(h, image->height - y);
  const int colFrom = std::max(0, -x), colTo = std::min(w, image->width - x);
  for (int row = rowFrom; row < rowTo; ++row) {
    const uint8_t* intensity = planes + static_cast<int64_t>(row) * w;
    const uint8_t* edge = intensity + plane;
    uint8_t* out = image->pixels.data() + (static_cast<std::size_t>(y + row) * image->width + (x + colFrom)) * 4;
    for (int col = colFrom; col < colTo; ++col, out += 4) {
      const uint32_t v = intensity[col];
      uint32_t add = static_cast<uint32_t>(edge[col]) << 24;
      if (v != 0) add |= (v * 0x010101u) & colour;
      out[0] |= static_cast<uint8_t>(add);
      out[1] |= static_cast<uint8_t>(add >> 8);
      out[2] |= static_cast<uint8_t>(add >> 16);
      out[3] |= static_cast<uint8_t>(add >> 24);
    }
  }
}

int ImageWidth(int softImage) {
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(softImage, &w, &h) != 0) return 0;
  return w;
}

// Walks the characters of a string laid out at `pitch`: `draw` (code, x) for
// each, a full-width character taking two columns; the string ends once the
// next column's right edge reaches the image's right edge.
template <typename Draw>
void LayOutString(std::string_view text, int x, int softImage, int pitch, Draw draw) {
  const int width = ImageWidth(softImage);
  int column = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const int code = platform::SjisCharCode(text, pos);
    pos += platform::SjisCharLength(text, pos);
    draw(code, x + column * pitch / 2);
    column += code >= 0x8140 ? 2 : 1;
    if (x + (column + 1) * pitch / 2 >= width) return;
  }
}

// The box of the pixels a draw left in the image (alpha not 0): left, top, right,
// bottom, the last two outside; an empty box when there are none.
struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left; }
};

InkBox InkOf(const platform::SoftImage& image) {
  InkBox box{image.width, image.height, 0, 0};
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (int x = 0; x < image.width; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x + 1);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// How a name is set on its plate: the atlas glyphs at a pitch, or, for a name
// too long for that, glyphs rendered smaller at a pitch narrowed with them.
struct NameSetting {
  int pitch = 0;
  int size = 0;  // 0: the atlas glyphs
};

// Every character is drawn, the image clipping what falls outside it: a name is set
// to fit before it is drawn, and a string's early end would drop a last character
// whose glyph fits though its cell does not.
void DrawNameSetting(std::string_view name, const NameSetting& setting, uint32_t colour, int softImage, int x,
                     int y) {
  int column = 0;
  for (std::size_t pos = 0; pos < name.size();) {
    const int code = platform::SjisCharCode(name, pos);
    pos += platform::SjisCharLength(name, pos);
    const int at = x + column * setting.pitch / 2;
    if (setting.size == 0) {
      DrawGlyphIntoSoftImage(code, colour, at, softImage, y);
    } else {
      DrawFreeSizeGlyphIntoSoftImage(code, colour, at, setting.size, softImage, y);
    }
    column += code >= 0x8140 ? 2 : 1;
  }
}

// The ink of a name set so, drawn from the top-left corner of an image large
// enough for all of it.
InkBox SettingInk(std::string_view name, const NameSetting& setting) {
  const int cellWidth = setting.size == 0 ? gGlyphCellWidth : setting.size + 12;
  const int cellHeight = setting.size == 0 ? gGlyphCellHeight : setting.size + 20;
  const int width = static_cast<int>(name.size()) * std::max(setting.pitch, 1) / 2 + cellWidth + setting.pitch;
  const int scratch = platform::KitCreateSoftImage(std::max(width, 1), std::max(cellHeight, 1));
  const platform::SoftImage* image = platform::GetSoftImage(scratch);
  InkBox ink;
  if (image) {
    platform::KitFillSoftImage(scratch, 0, 0, 0, 0);
    DrawNameSetting(name, setting, 0xFFFFFFFFu, scratch, 0, 0);
    ink = InkOf(*image);
  }
  platform::KitDeleteSoftImage(scratch);
  return ink;
}

// The full-width ideograph (国) whose glyph sets the row all names stand on.
constexpr char kBaselineGlyph[] = "\x8d\x91";
// Glyphs smaller than this are not set: a name that would need them is cut.
constexpr int kSmallestNameSize = 8;

// The largest setting, up to the atlas glyphs at `pitch`, at which the name's ink
// is at most `room` wide: first the pitch narrowed down to the glyphs' own size
// (where they would start to overlap), then smaller glyphs at a pitch as narrow.
NameSetting FitName(std::string_view name, int pitch, int room) {
  const auto fits = [&](const NameSetting& s) {
    const InkBox ink = SettingInk(name, s);
    return ink.right - ink.left <= room;
  };
  const int narrowest = std::clamp(gFontSize, 1, std::max(pitch, 1));
  for (int p = pitch; p >= narrowest; --p) {
    if (fits({p, 0})) return {p, 0};
  }
  NameSetting smallest{narrowest, 0};
  for (int size = std::min(gFontSize, narrowest) - 1; size >= kSmallestNameSize; --size) {
    smallest = {std::max(narrowest * size / std::max(gFontSize, 1), 1), size};
    if (fits(smallest)) return smallest;
  }
  return smallest;
}

}  // namespace

int GlyphSoftImage(const uint8_t* planes, int width, int height) {
  const int soft = platform::KitCreateSoftImage(width, height);
  if (soft < 0) return -1;
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  uint8_t* px = platform::KitGetSoftImagePixels(soft);
  if (planes && px) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < n; ++i) {
      const uint8_t v = planes[i];
      px[i * 4 + 0] = v;
      px[i * 4 + 1] = v;
      px[i * 4 + 2] = v;
      px[i * 4 + 3] = planes[n + i];
    }
  }
  return soft;
}

void DrawGlyphIntoSoftImage(int code, uint32_t colour, int x, int softImage, int y) {
  if (code <= 32) return;
  const uint8_t* planes = GlyphCellPlanes(GlyphNumber(code));
  CombinePlanes(planes, gGlyphCellWidth, gGlyphCellHeight, colour, softImage, x, y);
}

void DrawFreeSizeGlyphIntoSoftImage(int code, uint32_t colour, int x, int size, int softImage, int y) {
  if (code <= 32 || size <= 0 || platform::GetSoftImage(softImage) == nullptr) return;
  RenderGlyph(code, size);
  if (gFreeSizeGlyphWidth != size + 12 || gFreeSizeGlyphHeight != size + 20) return;
  CombinePlanes(gFreeSizeGlyphBuffer.data(), gFreeSizeGlyphWidth, gFreeSizeGlyphHeight, colour, softImage, x, y);
}

int VisibleTextLength(std::string_view text) {
  int length = 0;
  bool inTag = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t n = platform::SjisCharLength(text, pos);
    if (n == 1 && text[pos] == '[') inTag = true;
    // A two-byte character counts its two columns also inside a tag (a ruby,
    // a name): the texts of choices and panels were set out by that measure.
    if (!inTag || n == 2) length += static_cast<int>(n);
    if (n == 1 && text[pos] == ']') inTag = false;
    pos += n;
  }
  return length;
}

void DrawStringToSoftImage(std::string_view text, int x, int y, int softImage, int pitch) {
  const uint32_t colour = static_cast<uint32_t>(state::gVarBankS[state::SysSlot::TextColours]);
  DrawColouredStringToSoftImage(text, x, y, colour, softImage, pitch);
}

void DrawColouredStringToSoftImage(std::string_view text, int x, int y, uint32_t colour, int softImage, int pitch) {
  LayOutString(text, x, softImage, pitch,
               [&](int code, int at) { DrawGlyphIntoSoftImage(code, colour, at, softImage, y); });
}

void DrawLargeStringToSoftImage(std::string_view text, int x, int y, int softImage, uint32_t colour, int size,
                                int pitch) {
  const uint32_t opaque = (colour & 0xFFFFFFu) | 0xFF000000u;
  LayOutString(text, x, softImage, pitch, [&](int code, int at) {
    if (code != kFullWidthBlank) DrawFreeSizeGlyphIntoSoftImage(code, opaque, at, size * 4 / 5, softImage, y);
  });
}

void DrawCentredTaggedString(std::string_view text, int y, int pitch, int softImage, uint32_t colour) {
  const int imageWidth = ImageWidth(softImage);
  const int width = VisibleTextLength(text) * pitch / 2;
  if (width > imageWidth) return;
  const int x0 = (imageWidth - width) / 2;
  int column = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '[') {
      // "[C rgb]": the three characters after the "C" and its blank colour what follows.
      if (pos + 1 < text.size() && text[pos + 1] == 'C') {
        const std::size_t from = std::min(pos + 3, text.size());
        colour = ParseRgbHex(text.substr(from, 3));
      }
      // The tag up to and including its "]" is stepped over (to the end when it has none).
      while (pos < text.size() && text[pos] != ']') pos += platform::SjisCharLength(text, pos);
      if (pos < text.size()) ++pos;
      continue;
    }
    const int code = platform::SjisCharCode(text, pos);
    pos += platform::SjisCharLength(text, pos);
    DrawGlyphIntoSoftImage(code, colour, x0 + column * pitch / 2, softImage, y);
    column += code >= 0x8140 ? 2 : 1;
    if (x0 + (column + 2) * pitch / 2 >= imageWidth) return;
  }
}

namespace {

void ResetMessageCellPictures() {
  for (int i = 0; i < kMaxMessageCells; ++i) {
    ReleaseCellPictures(i);
    gCellKinds[i] = kCellGlyph;
  }
}

int MakeHiraganaSoftImage(int k) {
  return GlyphSoftImage(GlyphCellPlanes(GlyphNumber(kHiraganaFirstCode + k)), gGlyphCellWidth, gGlyphCellHeight);
}

}  // namespace

void BuildHiraganaGraphs(int mode) {
  if (mode == 0) ResetMessageCellPictures();
  for (int k = 0; k < kHiraganaCount; ++k) {
    int32_t& graph = gHiraganaGraphs[static_cast<std::size_t>(k)];
    int32_t& soft = gHiraganaSoftImages[static_cast<std::size_t>(k)];
    platform::KitDeleteGraph(graph);
    graph = -1;
    if (mode != 1) {
      platform::KitDeleteSoftImage(soft);
      soft = MakeHiraganaSoftImage(k);
    }
    graph = platform::KitCreateGraphFromSoftImage(soft);
  }
}

void ClearHiraganaGraphs() {
  ResetMessageCellPictures();
  for (int k = 0; k < kHiraganaCount; ++k) {
    platform::KitReleaseGraph(gHiraganaGraphs[static_cast<std::size_t>(k)]);
    platform::KitReleaseSoftImage(gHiraganaSoftImages[static_cast<std::size_t>(k)]);
  }
}

int HiraganaGraph(int index) {
  if (index < 0 || index >= kHiraganaCount) return -1;
  int32_t& soft = gHiraganaSoftImages[static_cast<std::size_t>(index)];
  int32_t& graph = gHiraganaGraphs[static_cast<std::size_t>(index)];
  if (soft == -1) {
    platform::KitReleaseGraph(graph);
    soft = MakeHiraganaSoftImage(index);
    graph = platform::KitCreateGraphFromSoftImage(soft);
  }
  return graph;
}

void DrawPlateName(std::string_view name, uint32_t colour, int softImage, int pitch, bool centred, int plateWidth) {
  platform::KitFillSoftImage(softImage, 0, 0, 0, 0);
  const platform::SoftImage* image = platform::GetSoftImage(softImage);
  if (!image || image->width <= 0 || image->height <= 0 || name.empty()) return;
  // The name as large as it goes up to the pitch given, with every character
  // inside the image and clear of its edges by a quarter of the pitch, the room a
  // plate's rim takes.
  const int margin = std::max(pitch / 4, 1);
  const NameSetting setting = FitName(name, pitch, image->width - 2 * margin);
  const InkBox ink = SettingInk(name, setting);
  if (ink.Empty()) return;
  int x = 0, y = 0;
  if (centred) {
    // Across, by where the glyphs fall in their cells, not by their cells: a cell
    // is wider than its glyph, and by the cells a name stands off the middle. A
    // name wider than the plate (where the image is wider) starts at its left edge.
    const int inkWidth = ink.right - ink.left;
    x = inkWidth <= plateWidth - 2 * margin ? (plateWidth - inkWidth) / 2 - ink.left : 0;
    // Down, by one row for every name, so that all stand on one baseline: the
    // row that stands a full-width ideograph in the middle of the plate. Centred
    // by its own glyphs, a name would rise or sink with what they reach.
    const InkBox row = SettingInk(kBaselineGlyph, setting);
    if (!row.Empty()) y = (image->height - (row.bottom - row.top)) / 2 - row.top;
  }
  DrawNameSetting(name, setting, colour, softImage, x, y);
}

void SetPageSpeaker(const std::string& name, int32_t colour) {
  SetSpeakerName(name, colour);
  gPageSpeaker = name;
}

void DropKeptNamePlate() {
  if (gNamePlateState != kNamePlateKept) return;
  gNamePlateState = kNamePlateHidden;
  gSpeakerPlateName.clear();
}

void SetSpeakerName(const std::string& name, int32_t colour) {
  if (name.empty()) {
    gSpeakerPlateName.clear();
    gNamePlateState = kNamePlateHidden;
    return;
  }
  const state::ConfigRecord& c = state::gConfig;
  DrawPlateName(name, static_cast<uint32_t>(colour), gNamePlateSoft, c.charPitch, c.namePlateCentred != 0,
                c.namePlateWidth);
  gNamePlateState = kNamePlateShown;
  gSpeakerPlateName = name;
  ReplaceGraph(gNamePlateGraph, gNamePlateSoft);
}

}  // namespace koru::presentation
