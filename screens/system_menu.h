// The system menu the engine draws itself (the right-click popup and, in the
// full-screen modes, the bar along the top edge) and the window's menu bar,
// whose items every screen greys out as it opens and closes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fresh_state.h"

namespace koru::screens {

enum SystemMenuMode : int32_t { kMenuNone = 0, kMenuPopup = 1, kMenuTopBar = 2 };

// Items of the window menu bar (Shift-JIS), as the bar shows them and the input reads them.
inline constexpr char kItemSave[] = "\x83Z\x81[\x83u";  // "セーブ"
inline constexpr char kItemLoad[] = "\x83\x8d\x81[\x83h";  // "ロード"
inline constexpr char kItemSettings[] = "\x90\xdd\x92\xe8";  // "設定"
inline constexpr char kItemEnd[] = "\x8fI\x97\xb9";  // "終了"
inline constexpr char kItemQuitGame[] = "\x83Q\x81[\x83\x80\x8fI\x97\xb9";  // "ゲーム終了"
inline constexpr char kItemEndReplay[] = "\x89\xf1\x91z\x8fI\x97\xb9";  // "回想終了"
inline constexpr char kItemBackToTitle[] = "\x83^\x83" "C\x83g\x83\x8b\x82\xd6\x96\xdf\x82\xe9";  // "タイトルへ戻る"
inline constexpr char kItemStandardSize[] = "\x95W\x8f\x80\x83T\x83" "C\x83Y";  // "標準サイズ"
inline constexpr char kItemMaximise[] = "\x8d\xc5\x91\xe5\x89\xbb";  // "最大化"
// The game's title script, which "タイトルへ戻る" starts.
inline constexpr char kTitleScript[] = "stitle";

inline constexpr int kPopupRows = 6;
inline constexpr int kTopBarCells = 7;
inline constexpr int kPopupWidth = 80;
inline constexpr int kPopupRowHeight = 20;
inline constexpr int kTopBarHeight = 24;
inline constexpr int kTopBarCellWidth = 120;

// Row labels of the popup: hide window, skip, auto, backlog, quick save, quick load.
inline constexpr const char* gPopupMenuLabels[kPopupRows] = {
    "\x91\x8b\x8f\xc1",                  // "窓消"
    "\x83\x58\x83\x4c\x83\x62\x83\x76",  // "スキップ"
    "\x83\x49\x81\x5b\x83\x67",          // "オート"
    "\x83\x8d\x83\x4f",                  // "ログ"
    "\x82\x70\x83\x5a\x81\x5b\x83\x75",  // "Ｑセーブ"
    "\x82\x70\x83\x8d\x81\x5b\x83\x68",  // "Ｑロード"
};
// Cell labels of the top bar: quit, back to the title (katakana "ヘ"), save,
// load, settings, window mode, end of the replay.
inline constexpr const char* gTopBarLabels[kTopBarCells] = {
    kItemQuitGame,
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x83\x77",  // "タイトルヘ"
    kItemSave,
    kItemLoad,
    kItemSettings,
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45",  // "ウィンドウ"
    "\x89\xf1\x91\x7a\x82\xf0\x8f\x49\x97\xb9",  // "回想を終了"
};

// The open system menu (SystemMenuMode).
inline int32_t gSystemMenuMode = kMenuNone;
// Whether each popup row or bar cell can be chosen (index 0-based as the labels).
inline int32_t gSystemMenuEnabled[kTopBarCells] = {};
// The row or cell under the mouse, 1-based; 0 none.
inline int32_t gSystemMenuHover = 0;
// Top-left of the popup in game-screen coordinates.
inline int32_t gSystemMenuX = 0;
inline int32_t gSystemMenuY = 0;
inline int32_t gSystemMenuSoft = -1;
inline int32_t gSystemMenuGraph = -1;
// 1 when the last menu-state refresh found saving not allowed; the quick save refuses then.
inline int32_t gQuickSaveForbidden = 0;
// The window menu works only once a script has allowed it (SAVECTRL).
inline int32_t gWindowMenuEnabled = 0;

// A rectangle of the top bar in its own pixels: the bar lies along the top of
// the display from the game screen's left edge. Right and bottom outside.
struct MenuRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Where cell `cell` (1 to kTopBarCells) of the top bar lies.
MenuRect TopBarCellRect(int cell);

// Opens the popup at the mouse (kMenuPopup) or the top bar (kMenuTopBar).
void OpenSystemMenu(int mode);
void CloseSystemMenu();
// Draws the open menu; the compositor calls it each frame while one is open.
void DrawSystemMenu();
// On every mouse move: the hovered row or cell, and the top bar opening and closing.
void TrackSystemMenuHover();
// Clicks reach the engine's menu first (bit 0 left, bit 1 right); true when it took one.
bool HandleSystemMenuClick(int buttons);

// Fills the window menu bar (`add` 0 only empties it); it exists in window mode only.
void BuildWindowMenuBar(int add);
// "回想終了" under "終了" while a scene replays from the gallery (window mode
// only; the bar built anew adds it itself during a replay); 0 removes it.
void ShowEndReplayMenuItem(int shown);
// Greys out window-menu items: 0 normal, 1 saving off, 2 saving and loading off,
// 3 only quitting left. "セーブ" also needs a game in play (SysSlot::PlayState 1).
void UpdateWindowMenuState(int type);
// "セーブ" follows the game coming into play or leaving it (a script's write of
// SysSlot::PlayState) without waiting for the next refresh; the input poll calls
// it every frame before it reads the menu.
void FollowPlayStateInWindowMenu();

// The display-mode change belongs to the running game above the screens; it
// hands it in at start-up (the top bar's window cell calls it with 0).
void SetScreenModeChanger(void (*change)(int mode));
// Changes the display mode through the changer handed in (nothing before that).
// Full screen that could not be entered is told on the panel with its OK.
void ChangeScreenMode(int mode);

KORU_FRESH_STATE(SystemMenu, gSystemMenuMode, gSystemMenuEnabled, gSystemMenuHover, gSystemMenuX, gSystemMenuY,
    gSystemMenuSoft, gSystemMenuGraph, gQuickSaveForbidden, gWindowMenuEnabled);

}  // namespace koru::screens
