#include "screens/font_chooser.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/backend.h"
#include "platform/font_face.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "presentation/page_clear.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "script/debug_font.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/input_state.h"

namespace koru::screens {
namespace {

constexpr uint32_t kHoverColour = 0xFFFFFF00u;
constexpr uint32_t kChosenColour = 0xFF00FF00u;
constexpr uint32_t kPlainColour = 0xFFD0D0D0u;
constexpr uint32_t kOutlineColour = 0xFFFFFFFFu;
constexpr int kPanelGrey = 64;
constexpr uint32_t kPanelColour = 0xFF404040u;
constexpr int kEntryX = 8;
// The room of a face's name: 22 characters of the fixed font, 8 pixels each, within
// the 180 pixels an entry may take. The fixed font's draw leaves two characters of
// the width it is given unused, so it is given two more.
constexpr int kEntryRoom = 176;
constexpr int kFixedFontAdvance = 8;
constexpr int kFixedFontPoints = 12;
// A longer name is drawn smaller, down to this size in points, which stays
// legible; one longer still moves across its entry while the pointer rests on it.
constexpr int kSmallestNamePoints = 10;
// Frames such a name rests at its beginning and at its end, and the pixels it
// moves in a frame.
constexpr int kNameRestFrames = 45;
constexpr int kNameStep = 1;
// The frame round the face in use: from 4 left of its name, the row's height.
constexpr int kFrameLeft = 4;
constexpr int kFrameWidth = 192;
constexpr int kHeaderTextY = 4;
// Room DrawDebugText takes for a label of up to two double-byte characters.
constexpr int kLabelWidth = 50;

// The header's controls: label, left edge, the width that answers the mouse, and the
// hover code. Apply and close are two buttons with clear space between them; the
// page arrows keep the panel's top right.
struct HeaderControl {
  const char* label;
  int x;
  int width;
  int code;
};
constexpr HeaderControl kBold = {"\x91\xbe\x8e\x9a", 186, 40, kFontCodeBold};     // "太字"
constexpr HeaderControl kApply = {"\x93\x4b\x97\x70", 234, 40, kFontCodeApply};  // "適用"
constexpr HeaderControl kClose = {"\x8f\x49\x97\xb9", 282, 40, kFontCodeClose};  // "終了"
constexpr HeaderControl kPrevious = {"\x81\xa9", 356, 18, kFontCodePreviousPage};  // "←"
constexpr HeaderControl kNext = {"\x81\xa8", 374, 26, kFontCodeNextPage};          // "→"
constexpr HeaderControl kHeaderControls[] = {kBold, kApply, kClose, kPrevious, kNext};

FontChooserState& Chooser() { return gFontChooser; }

void Release() {
  FontChooserState& c = Chooser();
  platform::KitReleaseGraph(c.graph);
  platform::KitReleaseSoftImage(c.soft);
}

void Close(bool restore) {
  FontChooserState& c = Chooser();
  Release();
  c.open = false;
  c.hovered = kFontCodeNone;
  if (!restore) return;
  state::gFontBold = c.savedBold;
  state::gFontAdjust = c.savedAdjust;
  state::gFontYAdjust = c.savedYAdjust;
}

int HeaderCode(int dx) {
  for (const HeaderControl& control : kHeaderControls) {
    if (dx >= control.x && dx < control.x + control.width) return control.code;
  }
  return kFontCodeNone;
}

int CodeUnderMouse() {
  const FontChooserState& c = Chooser();
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(c.soft, &w, &h) != 0) return kFontCodeNone;
  const int dx = state::gMouseX - c.x;
  const int dy = state::gMouseY - c.y;
  if (dx < 0 || dy < 0 || dx >= w || dy >= h) return kFontCodeNone;
  int code = kFontCodeNone;
  if (dy < kFontChooserHeader) {
    code = HeaderCode(dx);
  } else {
    code = (dy - kFontChooserHeader) / kFontChooserRowHeight + dx / kFontChooserColumnWidth * kFontChooserRows + 1;
    if (c.page * kFontChooserPageEntries + code > c.count) code = kFontCodeNone;
  }
  if (c.pages == 1 && (code == kFontCodePreviousPage || code == kFontCodeNextPage)) code = kFontCodeNone;
  return code;
}

void DrawHeader(const HeaderControl& control, bool chosen) {
  const FontChooserState& c = Chooser();
  const uint32_t colour = c.hovered == control.code ? kHoverColour : chosen ? kChosenColour : kPlainColour;
  script::DrawDebugText(control.label, control.x, kHeaderTextY, c.soft, colour, kLabelWidth);
}

// How a face's name is set in its entry: in the fixed font while it fits, else in
// the same face as small as it takes, down to the smallest legible size; `overflow`
// is how many pixels wider than the entry it is even then (0 when it fits).
struct EntryName {
  int points = 0;  // 0: the fixed font
  int overflow = 0;
};

// The smaller face advances two thirds of its size in points a byte.
int ScaledWidth(std::string_view name, int points) {
  return static_cast<int>(std::lround(static_cast<double>(name.size()) * points * 2.0 / 3.0));
}

EntryName SetEntryName(std::string_view name) {
  const int bytes = static_cast<int>(name.size());
  if (bytes * kFixedFontAdvance <= kEntryRoom) return {};
  const int points = std::max(kEntryRoom * 3 / (2 * bytes), kSmallestNamePoints);
  return {points, std::max(ScaledWidth(name, points) - kEntryRoom, 0)};
}

// A face's name in its entry at (x, y), `offset` pixels of it moved out on the left;
// what does not fit the entry's room is not drawn.
void DrawEntryName(std::string_view name, int x, int y, uint32_t colour, int offset) {
  const FontChooserState& c = Chooser();
  const EntryName set = SetEntryName(name);
  if (set.points == 0) {
    script::DrawDebugText(name, x, y, c.soft, colour, kEntryRoom + 2 * kFixedFontAdvance);
    return;
  }
  // Centred on the fixed font's line: its 12 points are 16 pixels high.
  const int dy = (kFixedFontPoints - set.points) * 4 / 3 / 2;
  if (set.overflow == 0) {
    script::DrawScaledStringToSoftImage(name, x, y + dy, set.points, c.soft, colour);
    return;
  }
  // Drawn in a strip of the entry's room, which cuts it at the room's edges.
  const int strip = platform::KitCreateSoftImageNoAlpha(kEntryRoom, kFontChooserRowHeight);
  platform::KitFillSoftImage(strip, kPanelGrey, kPanelGrey, kPanelGrey, 255);
  script::DrawScaledStringToSoftImage(name, -offset, dy, set.points, strip, colour);
  presentation::BlitSoftImageAt(c.soft, x, y, strip);
  platform::KitDeleteSoftImage(strip);
}

// Entry i of the page: its name in its colour, and the frame round the face in use.
void DrawEntry(int i) {
  FontChooserState& c = Chooser();
  const int index = c.page * kFontChooserPageEntries + i;
  if (index >= c.count) return;
  const uint32_t colour = c.hovered == i + 1 ? kHoverColour : c.selected == index + 1 ? kChosenColour : kPlainColour;
  const int x = i / kFontChooserRows * kFontChooserColumnWidth + kEntryX;
  const int y = i % kFontChooserRows * kFontChooserRowHeight + kFontChooserHeader;
  const int offset = c.hovered == i + 1 ? c.nameOffset : 0;
  DrawEntryName(presentation::FontNames().At(index), x, y, colour, offset);
  if (c.current == index + 1) {
    const int left = x - kFrameLeft, top = y - (kFontChooserRowHeight - script::kDebugFontCell) / 2;
    presentation::DrawSoftImageRectOutline(c.soft, left, top, kChosenColour, top + kFontChooserRowHeight,
                                           left + kFrameWidth);
  }
}

// The hovered name, when it is too long for its entry, moves on by a frame: it
// rests at its beginning, moves left until its end shows, rests there, and starts
// again. Only its entry is drawn anew.
void StepHoveredName() {
  FontChooserState& c = Chooser();
  const int i = c.hovered - 1;
  const int index = c.page * kFontChooserPageEntries + i;
  if (i < 0 || i >= kFontChooserPageEntries || index >= c.count) return;
  const int overflow = SetEntryName(presentation::FontNames().At(index)).overflow;
  if (overflow == 0) return;
  if (c.nameRest > 0) {
    --c.nameRest;
    return;
  }
  if (c.nameOffset >= overflow) {
    c.nameOffset = 0;
  } else {
    c.nameOffset = std::min(c.nameOffset + kNameStep, overflow);
  }
  if (c.nameOffset == 0 || c.nameOffset == overflow) c.nameRest = kNameRestFrames;
  const int x = i / kFontChooserRows * kFontChooserColumnWidth;
  const int y = i % kFontChooserRows * kFontChooserRowHeight + kFontChooserHeader;
  presentation::FillSoftImageRect(c.soft, x + 1, y, kPanelColour, y + kFontChooserRowHeight,
                                  x + kFontChooserColumnWidth);
  DrawEntry(i);
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(c.soft, &w, &h);
  presentation::DrawSoftImageRectOutline(c.soft, 0, 0, kOutlineColour, h, w);
  platform::KitReleaseGraph(c.graph);
  c.graph = platform::KitCreateGraphFromSoftImage(c.soft);
}

void Apply() {
  FontChooserState& c = Chooser();
  // The face in use keeps the name it has (which may be a Windows face's).
  if (c.selected > 0 && c.selected != c.current) state::gFontName = presentation::FontNames().At(c.selected - 1);
  presentation::BuildFontAtlas();
  presentation::BuildHiraganaGraphs(2);
  // The page on screen in the new face at once.
  presentation::RenderTextLinesInstant(-1, presentation::gPageLines);
  Close(false);
}

}  // namespace

void OpenFontChooser() {
  FontChooserState& c = Chooser();
  Release();
  c = FontChooserState{};
  c.savedBold = state::gFontBold;
  c.savedAdjust = state::gFontAdjust;
  c.savedYAdjust = state::gFontYAdjust;
  const platform::StringList& names = presentation::FontNames();
  const int n = names.Count();
  c.count = n;
  if (n < kFontChooserRows + 1) {
    c.columns = 2;
    c.rows = n;
  } else {
    c.columns = n > kFontChooserPageEntries - 1 ? 3 : n / kFontChooserRows + 1;
    c.rows = kFontChooserRows;
  }
  c.pages = n / kFontChooserPageEntries + 1;
  const int width = c.columns * kFontChooserColumnWidth;
  const int height = c.rows * kFontChooserRowHeight + kFontChooserHeader;
  // Without alpha: the panel hides the screen behind it, its names' edges too.
  c.soft = platform::KitCreateSoftImageNoAlpha(width, height);
  c.x = (state::gScreenWidth - width - 16) / 2;
  c.y = (state::gScreenHeight - height) / 2;
  // The face in use: listed by its name, else by another of its names (chosen under
  // another language) or as the face that stands in for it.
  int current = names.IndexOf(state::gFontName);
  if (current < 0) current = names.IndexOf(platform::ListedNameOfFaceDrawing(state::gFontName));
  c.current = current + 1;
  c.selected = c.current;
  c.open = true;
  RedrawFontChooser();
}

void RedrawFontChooser() {
  FontChooserState& c = Chooser();
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(c.soft, &w, &h) != 0) return;
  platform::KitFillSoftImage(c.soft, kPanelGrey, kPanelGrey, kPanelGrey, 255);
  for (int i = 0; i < kFontChooserPageEntries; ++i) DrawEntry(i);
  // Last: the strip of a long name in the bottom row reaches the panel's edge.
  presentation::DrawSoftImageRectOutline(c.soft, 0, 0, kOutlineColour, h, w);
  DrawHeader(kBold, state::gFontBold != 0);
  DrawHeader(kApply, false);
  DrawHeader(kClose, false);
  if (c.pages > 1) {
    DrawHeader(kPrevious, false);
    DrawHeader(kNext, false);
  }
  platform::KitReleaseGraph(c.graph);
  c.graph = platform::KitCreateGraphFromSoftImage(c.soft);
}

void TrackFontChooserHover() {
  FontChooserState& c = Chooser();
  if (!c.open) return;
  const int code = CodeUnderMouse();
  if (code == c.hovered) return;
  c.hovered = code;
  // A long name under the pointer starts from its beginning.
  c.nameOffset = 0;
  c.nameRest = kNameRestFrames;
  RedrawFontChooser();
}

void HandleFontChooserClick(int buttons) {
  FontChooserState& c = Chooser();
  if (!c.open) return;
  const int code = (buttons & platform::kMouseLeft) != 0 && (buttons & platform::kMouseRight) == 0 ? c.hovered
                                                                                                    : kFontCodeNone;
  if (code >= 1 && code <= kFontChooserPageEntries) {
    c.selected = c.page * kFontChooserPageEntries + code;
    RedrawFontChooser();
    return;
  }
  switch (code) {
    case kFontCodeBold:
      state::gFontBold = state::gFontBold != 0 ? 0 : 1;
      RedrawFontChooser();
      return;
    case kFontCodeApply: Apply(); return;
    case kFontCodePreviousPage:
      c.page = c.page == 0 ? c.pages - 1 : c.page - 1;
      RedrawFontChooser();
      return;
    case kFontCodeNextPage:
      c.page = c.page + 1 >= c.pages ? 0 : c.page + 1;
      RedrawFontChooser();
      return;
    case kFontCodeClose:  // leaves without applying, as any other click does
    default: Close(true); return;
  }
}

void DrawFontChooser() {
  const FontChooserState& c = Chooser();
  if (!c.open) return;
  StepHoveredName();
  platform::KitDrawGraph(state::gDrawOriginX + c.x, state::gDrawOriginY + c.y, c.graph, 1);
}

void CancelFontChooser() { Close(true); }

void DropFontChooser() { Close(false); }

}  // namespace koru::screens
