// The backlog screens, two ways of looking back at the pages the backlog store
// keeps (presentation/backlog_store.h), chosen by SettingSlot::BacklogStyle:
//
// The rewind backlog steps back page by page and shows each stored page in
// place of the scene, with its background (and zoom view), its characters, its
// speaker and its first voice; leaving it puts the scene back as it was.
//
// The list backlog shows every stored page as a scrolling list of wrapped lines
// under speaker headers, with a voice icon on the rows of a header's voices, a
// scrollbar (buttons that repeat while held, a thumb that drags, the wheel) and
// an exit button, drawn from the "sys_bl_*" parts over a dimmed game.
//
// Neither screen changes the backlog store.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fresh_state.h"
#include "presentation/sprites.h"

namespace koru::screens {

// --- Rewind backlog --------------------------------------------------------------------

inline constexpr int kRewindSpritePositions = 5;

// What the rewind backlog shows, and what it keeps of the scene to put back on closing.
struct RewindBacklogState {
  bool open = false;
  // 1 = the newest stored page; the entry shown is the page count - position.
  int32_t position = 1;
  int32_t textColour = 0;
  int32_t lastSpriteCommandPos = 0;
  int32_t spriteCount = 0;
  std::array<std::string, presentation::kSpriteSlots> spriteNames;
  std::array<int32_t, presentation::kSpriteStateCount> spriteState{};
  presentation::SpriteSlotTable spriteZooms{}, spriteAlphas{};
  std::array<presentation::KeptPosition, presentation::kSpritePositions> keptPositions{};
  std::string bgName, speakerName, faceName;
  int32_t namePlateState = 0;
  // S150, S151, S153, S154: the view's state, zoom and centre.
  int32_t bgState = 0, bgZoom = 0, bgCentreX = 0, bgCentreY = 0;
};
inline RewindBacklogState gRewindBacklog;

// In game modes Scene, Choice and ClickMap, with no other screen or panel open.
void OpenRewindBacklog();
// restore 0: the stored page at the position; 1: the scene as it was at opening.
void ShowRewindEntry(int restore);
void CloseRewindBacklog();
// The wheel (gWheelSteps): away from the user an older page, toward the user a
// newer one, and past the newest the scene again.
void ScrollRewindBacklog();
// bit 0 left (a newer page), bit 1 right (close).
void HandleRewindBacklogClick(int buttons);

// --- List backlog ----------------------------------------------------------------------

inline constexpr int kListBacklogMaxRows = 20;
inline constexpr int kBacklogDefaultLineHeight = 40;

// A line of the list: a header (the speaker's name and the page's voices, kept
// apart from the text so that no page line is taken for one) or a line of text.
struct BacklogLine {
  std::string text;
  std::string voices;  // a header's voice names, "," between them
  bool header = false;
};

struct ListBacklogState {
  bool open = false;
  std::vector<BacklogLine> lines;
  // 1 = the bottom of the list; at most the line count + 1.
  int32_t position = 1;
  int32_t rows = 0;
  // The voice whose icon row r shows (empty: none).
  std::array<std::string, kListBacklogMaxRows> rowVoices;
  // 0 none, 1 up button, 2 down button, 3 scrollbar, 4 exit, 10 + r the voice icon of row r.
  int32_t hover = 0;
  bool dragging = false;
  int32_t thumbOffset = 0;
  int32_t backgroundSoft = -1, textSoft = -1, hoverSoft = -1;
  int32_t backgroundGraph = -1, textGraph = -1, hoverGraph = -1;
  // Graphs of the window's backlog parts bar, thumb, up, down, voice and exit (plain and hovered).
  std::array<int32_t, 10> partGraphs = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t buttonWidth = 0, buttonHeight = 0;
  int32_t thumbWidth = 0, thumbHeight = 0;
  int32_t iconWidth = 0, iconHeight = 0;
};
inline ListBacklogState gListBacklog;

// Not while SysSlot::MenuLock is 3, nor over another screen.
void OpenListBacklog();
// Draws the visible rows into the text picture, with the rows' voices and the thumb.
void RenderListBacklog();
// The compositor's step while the list is open.
void DrawListBacklog();
// Makes the list's graphs again from their pictures (at opening and after the
// graphics device was lost).
void RebuildListBacklogGraphs();
void ScrollListBacklog();
// bit 0 left, bit 1 right.
void HandleListBacklogClick(int buttons);
void EndBacklogScrollDrag();
void TrackListBacklogHover();
// Each frame while the list is open: a held up or down button scrolls a line.
void RepeatBacklogScrollButton();
void CloseListBacklog();

// The list's lines from the backlog store: `spacerLines` empty lines before each
// page, a header when the page has a speaker or voices, then its text without
// tags, wrapped at `bytesPerLine`.
std::vector<BacklogLine> BuildBacklogLines(int bytesPerLine, int spacerLines);
// A page text cut into lines of at most `bytesPerLine` bytes of whole characters
// (at least one character each, however small the width), a character that may
// not start a line taken onto the line before it, and a line feed ending a line.
std::vector<std::string> WrapBacklogText(std::string_view text, int bytesPerLine);

// --- Both ------------------------------------------------------------------------------

// Empties the page lines and the four backlog lists (a new game, a scene
// replay, a selection-tree jump).
void ClearBacklog();

KORU_FRESH_STATE(Backlog, gRewindBacklog, gListBacklog);

}  // namespace koru::screens
