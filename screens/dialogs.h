// The confirmation panel and the name entry: a modal panel drawn over the game
// from the "sys_panel*" pictures that asks yes or no, shows a single OK, fades
// a short notice in and out, or edits one of the four player names. While it
// is up the dispatcher runs nothing else. (The start-up message box is
// screens/message_box.h.)
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::screens {

// Kinds of the confirmation panel (state::gConfirmKind holds the open one).
enum ConfirmKind : int32_t {
  kConfirmNone = 0,
  kConfirmNameEntry = 1,
  kConfirmExit = 2,
  kConfirmTitle = 3,
  kConfirmOversave = 4,
  kConfirmDelete = 5,
  kConfirmNotice = 6,
  kConfirmLoad = 7,
  kConfirmEndReplay = 8,
  kConfirmOvercopy = 9,
  kConfirmOkOnly = 10,
};

// The panel's animation: idle, opening, blinking the yes button before it
// closes, blinking while the game goes back to the title.
enum ConfirmAnimation : int32_t { kPanelIdle = 0, kPanelOpening = 1, kPanelBlinking = 2, kPanelBlinkingToTitle = 3 };

// The open panel. Positions are game-screen coordinates; button 1 is yes,
// button 2 no or OK.
struct ConfirmPanelState {
  int32_t backSoft = -1, backGraph = -1;  // "sys_panel_back", optional
  int32_t panelSoft = -1, panelGraph = -1;  // "sys_panel"
  // "sys_panel_o1", "sys_panel_o2" (OK), "sys_panel_y1", "sys_panel_y2" (yes),
  // "sys_panel_n1", "sys_panel_n2" (no): normal and hovered.
  int32_t buttonSofts[6] = {-1, -1, -1, -1, -1, -1};
  int32_t buttonGraphs[6] = {-1, -1, -1, -1, -1, -1};
  int32_t panelWidth = 0, panelHeight = 0;
  int32_t buttonWidth = 0, buttonHeight = 0;
  // The message: the text drawn into a picture of the panel's size, or a picture.
  int32_t messageSoft = -1, messageGraph = -1;
  int32_t messageWidth = 0;
  bool messageIsPicture = false;
  int32_t panelX = 0, panelY = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t hovered = 0;  // 0 none, 1 button 1, 2 button 2
  int32_t animation = kPanelIdle;
  int32_t animationFrame = 0;
  int32_t noticeFrame = 0;
  int32_t textInput = -1;  // the name entry's kit text input
};
inline ConfirmPanelState gConfirmPanel;

// The player name the entry edits (0 to 3), set by the command that asks for a name.
inline int32_t gNameEntryIndex = 0;

// Opens the panel with `text` (lines separated by "\n"), or ">" followed by a
// picture name; `kind` is a ConfirmKind. A panel already open is closed first.
void OpenConfirmPanel(const std::string& text, int kind);
// Draws the open confirmation panel (gConfirmKind not 0), once per frame.
void DrawConfirmPanel();
// bit 0 left, bit 1 right.
void HandleConfirmPanelClick(int buttons);
void TrackConfirmPanelHover();
// Frees everything and ends the panel.
void CloseConfirmPanel();
// Makes the panel's graphs again from its pictures (at opening and after the
// graphics device was lost).
void RebuildConfirmPanelGraphs();
// Sets the names-changed flag (gNamesChanged and S6) and writes the edited
// name and every later one ("NAME1" to "NAME4") to the user's settings.
void WriteNameSettings();

KORU_FRESH_STATE(Dialogs, gConfirmPanel, gNameEntryIndex);

}  // namespace koru::screens
