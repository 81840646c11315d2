// The list backlog (the rewind backlog is screens/backlog.cpp).
#include "screens/backlog.h"

#include <algorithm>
#include <cstdint>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/backlog_store.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "resources/picture_lookup.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using presentation::gBacklogLists;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// The window's backlog parts, in the order gBacklogPartSofts holds them.
enum Part { kBar = 0, kThumb, kUp, kUpHover, kDown, kDownHover, kVoice, kVoiceHover, kExit, kExitHover, kSeparator };
// Loaded only when backlogButtonType is non-zero. Its size then replaces the scroll buttons' size
// for hit tests, and with type 1 it is drawn 2 pixels up and left of the hovered button.
constexpr char kHoverPicture[] = "sys_bl_om";
constexpr char kBasePicture[] = "sys_bl_base";
// The S bank slot whose value colours every row of the list, read anew on each render.
constexpr int kListColour = SysSlot::TextColours + 4;

// Values held in hover. A voice icon takes kHoverVoice plus its row, so row 0 gives 10, above
// every fixed code.
enum Hover { kHoverNone = 0, kHoverUp = 1, kHoverDown = 2, kHoverBar = 3, kHoverExit = 4, kHoverVoice = 10 };


ListBacklogState& List() { return gListBacklog; }
const state::ConfigRecord& Config() { return state::gConfig; }

int LineCount() { return static_cast<int>(List().lines.size()); }

int PartSoft(int part) { return presentation::gBacklogPartSofts[static_cast<std::size_t>(part)]; }

void SizeOf(int soft, int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(soft, &w, &h);
  width = w;
  height = h;
}

// Half-open: v == from counts, v == from + size does not.
bool Within(int v, int from, int size) { return v >= from && v < from + size; }

// Where the thumb's middle is on the track, 0 at its top and the track length
// at its bottom.
int32_t TrackPoint(int mouseY) {
  // Subtracting half the thumb centres it on the pointer. For example, with barY 100, trackTop 20,
  // a 16-pixel thumb and mouseY 200, the point is 72. The max with 0 keeps the clamp's upper bound
  // from falling below its lower one when the length is negative.
  const state::ConfigRecord& c = Config();
  return std::clamp(mouseY - c.backlogBarY - c.backlogTrackTop - List().thumbHeight / 2, 0,
                    std::max<int32_t>(c.backlogTrackLength, 0));
}

// The position for a thumb at track point t: the top of the list at 0, the
// bottom at the track's end. Without a track the position stays.
void JumpToTrackPoint(int32_t t) {
  ListBacklogState& s = List();
  // Position 1 shows the newest rows at the bottom, and larger positions go further back.
  const int64_t length = Config().backlogTrackLength;
  // A zero or negative track length would divide by zero below.
  if (length <= 0) return;
  // For example, with 50 lines, 10 rows and length 200: t 0 gives 42 (the top), t 100 gives 21,
  // and t 200 gives 1 (the bottom).
  const int64_t p = (static_cast<int64_t>(LineCount()) - s.rows + 1) * (length - t) / length + 1;
  s.position = static_cast<int32_t>(std::clamp<int64_t>(p, 1, static_cast<int64_t>(LineCount()) + 1));
  RenderListBacklog();
}

bool ScrollUp() {
  ListBacklogState& s = List();
  // Lets position go up to one past the line count, where the first line is at the top. The result
  // tells callers whether to render again.
  if (LineCount() - s.position < 0) return false;
  ++s.position;
  return true;
}

bool ScrollDown() {
  ListBacklogState& s = List();
  // Position 1 is the newest end, so there is nothing further down.
  if (s.position <= 1) return false;
  --s.position;
  return true;
}

// The old handle is released first, so a render on every scroll does not pile up graphs.
void ReplaceGraph(int32_t& graph, int32_t soft) {
  platform::KitReleaseGraph(graph);
  graph = platform::KitCreateGraphFromSoftImage(soft);
}

void DrawPart(int x, int y, int part) {
  // partGraphs is indexed by Part, in the same order as the message window's part pictures.
  platform::KitDrawGraph(x, y, List().partGraphs[static_cast<std::size_t>(part)], 1);
}

// Whether rows [top, bottom) of the soft image hold nothing in columns [0, width).
bool RowsBlank(const platform::SoftImage& image, int top, int bottom, int width) {
  const int w = std::min(width, image.width);
  for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
    // Pixels are 4 bytes each, with alpha in the fourth. Rows and columns outside the image are
    // skipped, so an empty range counts as blank.
    const uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
    for (int x = 0; x < w; ++x) {
      if (row[x * 4 + 3] != 0) return false;
    }
  }
  return true;
}

// The separator before the speaker's row r of the drawn text. Its place is 16
// pixels into the row above, which a spacer row leaves empty. Without one that
// place falls on the text of the row above (a row's glyphs and their edges fill
// nearly all of it), so the separator goes to the middle of the blank rows nearest
// the rows' boundary instead, and rows of it that do not fit there are left out:
// it never covers a character.
void DrawSeparator(int textSoft, int r, int lineHeight) {
  const int separator = PartSoft(kSeparator);
  const platform::SoftImage* image = platform::GetSoftImage(textSoft);
  int w = 0, h = 0;
  // Nothing is drawn without the text image, when the separator's size cannot be read, or when the
  // separator has no rows.
  if (image == nullptr || platform::KitGetSoftImageSize(separator, &w, &h) != 0 || h <= 0) return;
  // For example, speaker row 3 with 24-pixel lines gives 2 * 24 + 16 = 64.
  const int placed = (r - 1) * lineHeight + 16;
  if (RowsBlank(*image, placed, placed + h, w)) {
    presentation::BlitSoftImageAt(textSoft, 0, placed, separator);
    return;
  }
  // The blank run of rows nearest the boundary, from the row above's top to the
  // middle of the speaker's row.
  const int boundary = r * lineHeight;
  const int from = std::max((r - 1) * lineHeight, 0), to = std::min(boundary + lineHeight / 2, image->height);
  int bestTop = -1, bestBottom = -1, bestDistance = 0;
  // Walks the range in runs of blank rows. Non-blank rows are stepped over one by one.
  for (int y = from; y < to;) {
    if (!RowsBlank(*image, y, y + 1, w)) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < to && RowsBlank(*image, y, y + 1, w)) ++y;
    // A run below the boundary counts from its top, and a run above it from its end. A run that
    // spans the boundary counts 0. For example, boundary 72 and a run of 60 to 66 give 7.
    const int distance = boundary < top ? top - boundary : (boundary >= y ? boundary - y + 1 : 0);
    // The strict less-than keeps the earlier run on a tie.
    if (bestTop < 0 || distance < bestDistance) {
      bestTop = top;
      bestBottom = y;
      bestDistance = distance;
    }
  }
  // With no blank row anywhere in range, the speaker gets no separator.
  if (bestTop < 0) return;
  const int room = bestBottom - bestTop;
  // Centres the separator on the run. For example, with room 6 and a 10-row separator, y is 2 rows
  // above the run's top.
  const int y = bestTop + (room - h) / 2;
  // Only the separator's rows that fall inside the blank run.
  const int first = std::max(bestTop - y, 0), last = std::min(bestBottom - y, h);
  // In that example first is 2 and last is 8, so only separator rows 2 to 7 land on the blank
  // rows.
  presentation::CopySoftImageRect(textSoft, 0, y + first, last, w, first, 0, separator);
}

void DrawScrollButtons(int barX, int barY) {
  const ListBacklogState& s = List();
  const state::ConfigRecord& c = Config();
  // With button type 1, only the hover picture is drawn, and only over the hovered button. Other
  // types draw both buttons from the part pictures, in their hover form when hovered.
  if (state::gSystemDefs.backlogButtonType == 1) {
    const int x = barX + c.backlogButtonX - 2;
    if (s.hover == kHoverUp) platform::KitDrawGraph(x, barY + c.backlogUpButtonY - 2, s.hoverGraph, 1);
    if (s.hover == kHoverDown) platform::KitDrawGraph(x, barY + c.backlogDownButtonY - 2, s.hoverGraph, 1);
    return;
  }
  const int x = barX + c.backlogButtonX;
  DrawPart(x, barY + c.backlogUpButtonY, s.hover == kHoverUp ? kUpHover : kUp);
  DrawPart(x, barY + c.backlogDownButtonY, s.hover == kHoverDown ? kDownHover : kDown);
}

}  // namespace

// Widths are in bytes, so a double-byte Shift JIS character takes 2. A width of 0 gives one
// character per line, because the first character is always taken. The kinsoku step can push a
// line one character past the width. A line feed inside a piece ends the line there, and the feed
// is dropped. The rest is wrapped again, so consecutive feeds give empty lines, and empty text
// gives none.
std::vector<std::string> WrapBacklogText(std::string_view text, int bytesPerLine) {
  std::vector<std::string> lines;
  const std::size_t width = bytesPerLine > 0 ? static_cast<std::size_t>(bytesPerLine) : 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Whole characters up to the width, and always the first one.
    std::size_t end = pos + platform::SjisCharLength(text, pos);
    while (end < text.size()) {
      const std::size_t next = end + platform::SjisCharLength(text, end);
      if (next - pos > width) break;
      end = next;
    }
    // A character that may not start a line stays on this one.
    if (end < text.size() && presentation::GetKinsokuClass(platform::SjisCharCode(text, end)) != 0) {
      end += platform::SjisCharLength(text, end);
    }
    const std::size_t feed = text.substr(pos, end - pos).find('\n');
    if (feed != std::string_view::npos) {
      lines.emplace_back(text.substr(pos, feed));
      pos += feed + 1;
    } else {
      lines.emplace_back(text.substr(pos, end - pos));
      pos = end;
    }
  }
  return lines;
}

// Each entry yields its spacer lines, then a header when the voices list gives a speaker name or
// voices, then the wrapped text. The voices entry is the name, then comma-separated voice names.
std::vector<BacklogLine> BuildBacklogLines(int bytesPerLine, int spacerLines) {
  using namespace presentation;
  std::vector<BacklogLine> lines;
  for (int i = 0; i < gBacklogLists[kBacklogText].Count(); ++i) {
    lines.insert(lines.end(), static_cast<std::size_t>(std::max(spacerLines, 0)), BacklogLine{});
    const std::string& speaker = gBacklogLists[kBacklogVoices].At(i);
    const std::size_t comma = speaker.find(',');
    BacklogLine header;
    header.header = true;
    header.text = speaker.substr(0, comma);
    if (comma != std::string::npos) header.voices = speaker.substr(comma + 1);
    if (!header.text.empty() || !header.voices.empty()) lines.push_back(std::move(header));
    std::string text = gBacklogLists[kBacklogText].At(i);
    RemoveTextTags(text);
    for (std::string& line : WrapBacklogText(text, bytesPerLine)) {
      // An ordinary text line, with no voices and no header flag.
      lines.push_back(BacklogLine{std::move(line), {}, false});
    }
  }
  return lines;
}

void OpenListBacklog() {
  // Nothing opens while the MenuLock slot holds 3.
  if (gVarBankS[SysSlot::MenuLock] == 3) return;
  // Only one sub-screen can be open at a time.
  if (state::gSubScreen != state::kSubNone || List().open) return;
  UpdateWindowMenuState(3);
  sound::PlaySystemSound(sound::SystemSound::Open);
  state::gSubScreen = state::kSubListBacklog;
  ListBacklogState& s = List();
  s = ListBacklogState{};
  s.open = true;
  s.position = 1;

  state::ConfigRecord& c = state::gConfig;
  // A line height of 0 is replaced by the default and written back into the config, so renders and
  // hit tests use it too. A negative height leaves rows at 0.
  if (c.backlogLineHeight == 0) c.backlogLineHeight = kBacklogDefaultLineHeight;
  if (c.backlogLineHeight > 0) {
    // 20 pixels of the text area are kept back. For example, a height of 500 and 24-pixel lines
    // give 20 rows before the clamp.
    s.rows = std::clamp((c.backlogTextHeight - 20) / c.backlogLineHeight, 0, kListBacklogMaxRows);
  }

  const state::SystemDefinitions& d = state::gSystemDefs;
  // A fill colour with non-zero alpha makes a screen-sized plain background. Otherwise the base
  // picture is used.
  if (d.backlogFillColour[3] != 0) {
    s.backgroundSoft = platform::KitCreateSoftImage(state::gScreenWidth, state::gScreenHeight);
    platform::KitFillSoftImage(s.backgroundSoft, d.backlogFillColour[0], d.backlogFillColour[1],
                               d.backlogFillColour[2], d.backlogFillColour[3]);
  } else {
    s.backgroundSoft = resources::LoadSystemPicture(kBasePicture);
  }
  s.textSoft = platform::KitCreateSoftImage(c.backlogTextWidth, c.backlogTextHeight);
  SizeOf(PartSoft(kUp), s.buttonWidth, s.buttonHeight);
  SizeOf(PartSoft(kThumb), s.thumbWidth, s.thumbHeight);
  SizeOf(PartSoft(kVoice), s.iconWidth, s.iconHeight);
  if (d.backlogButtonType != 0) {
    s.hoverSoft = resources::LoadSystemPicture(kHoverPicture);
    SizeOf(s.hoverSoft, s.buttonWidth, s.buttonHeight);
  }

  const int pitch = presentation::gTextPitchX;
  // The pitch is the width of a 2-byte character. For example, a width of 600 and a pitch of 24
  // give 25 characters, which is 50 bytes less 2, so 48.
  const int bytesPerLine = pitch > 0 ? c.backlogTextWidth / pitch * 2 - 2 : 0;
  s.lines = BuildBacklogLines(bytesPerLine, c.backlogSpacerLines);
  // open is already set, which RebuildListBacklogGraphs needs. The render then draws the newest
  // rows.
  RebuildListBacklogGraphs();
  RenderListBacklog();
}

void RenderListBacklog() {
  ListBacklogState& s = List();
  const state::ConfigRecord& c = Config();
  // Cleared to transparent, so RowsBlank sees only the text of this render.
  platform::KitFillSoftImage(s.textSoft, 0, 0, 0, 0);
  const int count = LineCount();
  const int first = std::max(count + 1 - s.rows - s.position, 0);
  // Icons are shown only for voices set by this render.
  for (std::string& voice : s.rowVoices) voice.clear();
  const uint32_t colour = static_cast<uint32_t>(gVarBankS[kListColour]);
  const int height = c.backlogLineHeight;
  for (int r = 0; r < s.rows && first + r < count; ++r) {
    const BacklogLine& line = s.lines[static_cast<std::size_t>(first + r)];
    if (line.header) {
      presentation::DrawColouredStringToSoftImage(line.text, 0, r * height, colour, s.textSoft, c.charPitch);
      if (line.voices.empty()) continue;
      // A header's voices go one per row, from its own row down. Any that fall past the last row
      // are dropped.
      int row = r;
      std::size_t start = 0;
      for (;;) {
        const std::size_t comma = line.voices.find(',', start);
        if (row < s.rows) s.rowVoices[static_cast<std::size_t>(row)] = line.voices.substr(start, comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
        ++row;
      }
    } else if (!line.text.empty()) {
      presentation::DrawColouredStringToSoftImage(line.text, 0, r * height, colour, s.textSoft, c.charPitch);
    }
  }
  // The separators go where the text left room, so after all of it.
  for (int r = 2; r < s.rows && first + r < count; ++r) {
    if (s.lines[static_cast<std::size_t>(first + r)].header) DrawSeparator(s.textSoft, r, height);
  }
  ReplaceGraph(s.textGraph, s.textSoft);
  const int64_t travel = static_cast<int64_t>(c.backlogTrackLength) - c.backlogTrackTop;
  // With first at 0 the thumb is at the track's top. With first at count minus rows, which is
  // position 1, it is a full travel down.
  s.thumbOffset = count > s.rows ? static_cast<int32_t>(travel * first / (count - s.rows)) : 0;
}

void DrawListBacklog() {
  const ListBacklogState& s = List();
  if (!s.open) return;
  const state::ConfigRecord& c = Config();
  const int x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  platform::KitSetBlendMode(1, 255);
  // Drawn back to front: background, bar, scroll buttons, thumb, text, exit button, then voice
  // icons.
  platform::KitDrawGraph(x0, y0, s.backgroundGraph, 1);
  const int barX = x0 + c.backlogBarX, barY = y0 + c.backlogBarY;
  DrawPart(barX, barY, kBar);
  DrawScrollButtons(barX, barY);
  DrawPart(barX + c.backlogThumbX, barY + c.backlogTrackTop + s.thumbOffset, kThumb);
  platform::KitDrawGraph(x0 + c.backlogTextX, y0 + c.backlogTextY, s.textGraph, 1);
  const state::ConfigRect& exit = state::gSystemDefs.backlogExitRect;
  DrawPart(x0 + exit.left, y0 + exit.top, s.hover == kHoverExit ? kExitHover : kExit);
  for (int r = 0; r < s.rows; ++r) {
    if (s.rowVoices[static_cast<std::size_t>(r)].empty()) continue;
    DrawPart(x0 + c.backlogVoiceIconX, y0 + c.backlogTextY + c.backlogLineHeight * r,
             s.hover == kHoverVoice + r ? kVoiceHover : kVoice);
  }
}

// Used when the list opens and when graphs are rebuilt after a device loss. Part graphs are made
// again from the message window's pictures, and a closed list does nothing.
void RebuildListBacklogGraphs() {
  ListBacklogState& s = List();
  if (!s.open) return;
  ReplaceGraph(s.backgroundGraph, s.backgroundSoft);
  ReplaceGraph(s.textGraph, s.textSoft);
  ReplaceGraph(s.hoverGraph, s.hoverSoft);
  for (std::size_t k = 0; k < s.partGraphs.size(); ++k) ReplaceGraph(s.partGraphs[k], PartSoft(static_cast<int>(k)));
}

void TrackListBacklogHover() {
  ListBacklogState& s = List();
  if (!s.open) return;
  const int mx = state::gMouseX, my = state::gMouseY;
  // While dragging, the pointer moves the list and the hover stays as it was.
  if (s.dragging) {
    JumpToTrackPoint(TrackPoint(my));
    return;
  }
  const state::ConfigRecord& c = Config();
  int hover = kHoverNone;
  // Later tests override earlier ones. In the button column the scroll buttons win over the bar,
  // the exit area wins over those, and a voice icon wins over everything.
  if (Within(mx, c.backlogBarX + c.backlogButtonX, s.buttonWidth)) {
    if (my >= c.backlogBarY + c.backlogTrackTop && my < c.backlogBarY + c.backlogTrackLength + s.thumbHeight) {
      hover = kHoverBar;
    }
    if (Within(my, c.backlogBarY + c.backlogUpButtonY, s.buttonHeight)) hover = kHoverUp;
    if (Within(my, c.backlogBarY + c.backlogDownButtonY, s.buttonHeight)) hover = kHoverDown;
  }
  const state::ConfigRect& exit = state::gSystemDefs.backlogExitRect;
  if (mx >= exit.left && mx < exit.right && my >= exit.top && my < exit.bottom) hover = kHoverExit;
  for (int r = 0; r < s.rows; ++r) {
    if (s.rowVoices[static_cast<std::size_t>(r)].empty()) continue;
    if (Within(mx, c.backlogVoiceIconX, s.iconWidth) &&
        Within(my, c.backlogTextY + c.backlogLineHeight * r, s.iconHeight)) {
      hover = kHoverVoice + r;
    }
  }
  s.hover = hover;
}

void HandleListBacklogClick(int buttons) {
  ListBacklogState& s = List();
  if (!s.open) return;
  // The right button closes the list wherever the pointer is.
  if ((buttons & platform::kMouseRight) != 0) {
    CloseListBacklog();
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0) return;
  if (s.hover >= kHoverVoice && s.hover < kHoverVoice + kListBacklogMaxRows) {
    sound::PlayVoice(s.rowVoices[static_cast<std::size_t>(s.hover - kHoverVoice)]);
  } else if (s.hover == kHoverExit) {
    CloseListBacklog();
  } else if (s.hover == kHoverBar) {
    s.dragging = true;
    // Dragging starts even when every line fits, but the list jumps only when it is longer than
    // the rows.
    if (LineCount() > s.rows) JumpToTrackPoint(TrackPoint(state::gMouseY));
  }
}

void EndBacklogScrollDrag() { List().dragging = false; }

void ScrollListBacklog() {
  if (!List().open) return;
  // A positive wheel value moves toward older lines. Each call moves at most one line, whatever
  // the step count.
  const bool moved = state::gWheelSteps > 0 ? ScrollUp() : state::gWheelSteps < 0 && ScrollDown();
  if (moved) RenderListBacklog();
}

void RepeatBacklogScrollButton() {
  const ListBacklogState& s = List();
  // Runs while the left button is held and moves one line per call. It re-renders only when the
  // list moved.
  if (!s.open || (state::gMouseButtons & platform::kMouseLeft) == 0) return;
  bool moved = false;
  if (s.hover == kHoverUp) moved = ScrollUp();
  if (s.hover == kHoverDown) moved = ScrollDown();
  if (moved) RenderListBacklog();
}

void CloseListBacklog() {
  ListBacklogState& s = List();
  if (!s.open) return;
  sound::PlaySystemSound(sound::SystemSound::Close);
  for (int32_t* graph : {&s.backgroundGraph, &s.textGraph, &s.hoverGraph}) platform::KitReleaseGraph(*graph);
  for (int32_t& graph : s.partGraphs) platform::KitReleaseGraph(graph);
  // The parts' pictures belong to the message window; only the list's own go.
  for (int32_t* soft : {&s.backgroundSoft, &s.textSoft, &s.hoverSoft}) platform::KitReleaseSoftImage(*soft);
  // Skipping is stopped both in the game state and in its S bank slot.
  state::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;
  state::gSubScreen = state::kSubNone;
  UpdateWindowMenuState(0);
  s = ListBacklogState{};
}

}  // namespace koru::screens
