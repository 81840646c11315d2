// The save and load screen's slot panels: where each sits, what it shows (the
// date, time, text lines and thumbnail of its slot's header and file), and the
// scan of the slot files behind them.
#include "screens/save_load_screen.h"

#include <algorithm>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "screens/save_files.h"
#include "screens/slot_files.h"
#include "script/debug_font.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

constexpr char kSlotTextBreak[] = "\\N";
constexpr char kNullText[] = "(null)";
// The header: "yyyy/mm/dd hh:mm:ss" and a line feed, then the slot's text.
constexpr std::size_t kDateLength = 10;
constexpr std::size_t kTimeAt = 11;
constexpr std::size_t kTimeLength = 8;
constexpr std::size_t kTextAt = 20;
constexpr int kDefaultLinePitch = 21;

void ReplaceGraph(int32_t& graph, int32_t soft) {
  platform::KitReleaseGraph(graph);
  graph = platform::KitCreateGraphFromSoftImage(soft);
}

// How many bytes of `text` a line of at most `limit` bytes takes: `limit` when
// the character after them is a two-byte one, else one less, and never the
// middle of a character (at least the first character whole).
std::size_t SlotLineBytes(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  while (at < limit) at += platform::SjisCharLength(text, at);
  const bool nextIsTwoByte = at == limit && platform::SjisCharLength(text, at) == 2;
  const std::size_t want = nextIsTwoByte ? limit : limit - 1;
  std::size_t end = 0;
  for (std::size_t next; end < text.size() && (next = end + platform::SjisCharLength(text, end)) <= want;) end = next;
  return end > 0 ? end : platform::SjisCharLength(text, 0);
}

// Text at (x, y) of a panel: the game's font at `size` (advance size x 1.3),
// or the fixed font cut at the panel's right edge when the size is 0.
void DrawPanelText(std::string_view text, int x, int y, int size, int panel, uint32_t colour) {
  if (size != 0) {
    presentation::DrawLargeStringToSoftImage(text, x, y, panel, colour, size, size * 13 / 10);
  } else {
    script::DrawDebugText(text, x, y, panel, colour, state::gConfig.slotPanelWidth - x);
  }
}

void DrawHeader(const std::string& header, int panel) {
  const state::ConfigRecord& c = state::gConfig;
  const int colourSlot = state::SysSlot::TextColours + (gSaveLoadIsSave != 0 ? 7 : 6);
  const uint32_t colour = static_cast<uint32_t>(state::gVarBankS[colourSlot]);
  const bool dateAtText = c.slotDateX == 0 && c.slotDateY == 0;
  const bool timeAtText = c.slotTimeX == 0 && c.slotTimeY == 0;
  const std::string date = header.substr(0, kDateLength);
  const std::string time = header.size() > kTimeAt ? header.substr(kTimeAt, kTimeLength) : std::string();
  DrawPanelText(date, dateAtText ? c.slotTextX : c.slotDateX, dateAtText ? c.slotTextY + 21 : c.slotDateY,
                c.slotDateFontSize, panel, colour);
  DrawPanelText(time, timeAtText ? c.slotTextX : c.slotTimeX, timeAtText ? c.slotTextY + 42 : c.slotTimeY,
                c.slotDateFontSize != 0 ? c.slotTimeFontSize : 0, panel, colour);

  const std::string rest = header.size() > kTextAt ? header.substr(kTextAt) : std::string();
  const std::array<std::string, kSlotTextLines> lines = SplitSlotText(rest, c.slotTextBytesPerLine);
  const bool linesAtText = c.slotLineX == 0 && c.slotLineY == 0;
  const int x = linesAtText ? c.slotTextX : c.slotLineX;
  const int y = linesAtText ? c.slotTextY : c.slotLineY;
  const int pitch = c.slotTextLinePitch != 0 ? c.slotTextLinePitch : kDefaultLinePitch;
  for (int k = 0; k < kSlotTextLines; ++k) {
    const std::string& line = lines[static_cast<std::size_t>(k)];
    if (!line.empty()) DrawPanelText(line, x, y + k * pitch, c.slotTextFontSize, panel, colour);
  }
}

}  // namespace

void SlotPanelCorner(int position, int& left, int& top) {
  const state::ConfigRecord& c = state::gConfig;
  const int columns = std::max(c.slotColumns, 1);
  const int rows = std::max(c.slotRows, 1);
  const int column = c.slotColumnMajor == 0 ? position % columns : position / rows;
  const int row = c.slotColumnMajor == 0 ? position / columns : position % rows;
  left = c.slotGridX + column * c.slotStepX;
  top = c.slotGridY + row * c.slotStepY;
}

std::array<std::string, kSlotTextLines> SplitSlotText(std::string_view text, int bytesPerLine) {
  std::array<std::string, kSlotTextLines> lines;
  std::string_view rest = text;
  const std::size_t limit = bytesPerLine > 0 ? static_cast<std::size_t>(bytesPerLine) : 0;
  for (std::string& line : lines) {
    if (rest.empty() || rest == kNullText) break;
    const std::size_t mark = platform::SjisFind(rest, kSlotTextBreak);
    std::size_t take = rest.size(), skip = 0;
    if (mark != std::string_view::npos) {
      take = mark;
      skip = 2;
    } else if (limit != 0 && rest.size() > limit) {
      take = SlotLineBytes(rest, limit);
    }
    line = std::string(rest.substr(0, take));
    rest.remove_prefix(std::min(rest.size(), take + skip));
  }
  return lines;
}

int ShowSlotThumbnail(int slot) {
  if (slot == 0) return 0;
  const state::ConfigRecord& c = state::gConfig;
  const int soft = gSaveThumbnailImage;
  uint8_t* pixels = platform::KitGetSoftImagePixels(soft);
  int w = 0, h = 0;
  if (pixels == nullptr || platform::KitGetSoftImageSize(soft, &w, &h) != 0 || w != c.thumbnailWidth ||
      h != c.thumbnailHeight) {
    return 0;
  }
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  if (ReadSlotBytes(slot, kSaveTextBlockSize, std::span<uint8_t>(pixels, bytes))) {
    for (std::size_t i = 3; i < bytes; i += 4) pixels[i] = 255;
    ReplaceGraph(gSaveThumbnailGraph, soft);
    return 1;
  }
  // A short file may have filled part of it.
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  ReplaceGraph(gSaveThumbnailGraph, soft);
  return 0;
}

void DrawSlotPanel(int position) {
  if (position < 0 || position >= gSlotsPerPage || position >= kSaveSlotTableSize) return;
  const auto i = static_cast<std::size_t>(position);
  const int panel = gSlotPanelImages[i];
  // Panels the budget refused are not drawn.
  if (panel < 0) return;
  platform::KitFillSoftImage(panel, 0, 0, 0, 0);
  const int slot = gSaveLoadPage * gSlotsPerPage + position + 1;
  const std::string empty;
  const std::string& header = slot <= kSaveSlotTableSize ? gSlotHeaders[slot - 1] : empty;
  if (!header.empty() && header != kNullText) {
    DrawHeader(header, panel);
    const state::ConfigRecord& c = state::gConfig;
    if (c.thumbnailShown != 0) {
      ShowSlotThumbnail(slot);
      presentation::BlitSoftImageAt(panel, c.thumbnailX, c.thumbnailY, gSaveThumbnailImage);
    }
  }
  ReplaceGraph(gSlotPanelGraphs[i], panel);
}

void RefreshSaveLoadPage(int page) {
  gSaveLoadPage = page;
  FinishRotation();
  for (int slot = 1; slot <= kSaveSlotTableSize; ++slot) {
    gSlotExists[slot - 1] = ReadSlotHeader(slot, gSlotHeaders[slot - 1]) ? 1 : 0;
  }
  for (int i = 0; i < gSlotsPerPage && i < kSaveSlotTableSize; ++i) DrawSlotPanel(i);
}

}  // namespace koru::screens
