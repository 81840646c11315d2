// The save and load screen: one screen for both, switched by its own buttons,
// through which the player saves into a numbered slot, loads one, and deletes,
// copies or moves slot files. It is laid out by the configuration record: a
// grid of slot panels (date, time, up to ten lines of the slot's text and its
// thumbnail) per page, page tabs, the buttons Delete, Back, Previous, Next,
// Copy, Move, To-save and To-load; its pictures are "sys_sv*" and "sys_ld*",
// composed at opening over the frozen game. While it is open the game stands
// still.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/handles.h"

namespace koru::screens {

inline constexpr int kSaveSlotTableSize = 200;
// Hover codes 1 to 20 are the page tabs.
inline constexpr int kMaxSavePages = 20;
inline constexpr int kSlotTextLines = 10;

// Per slot n (entry n - 1): 1 while "save%02d.sav" exists, and the header text
// of its file as last read or written.
inline int32_t gSlotExists[kSaveSlotTableSize] = {};
inline std::string gSlotHeaders[kSaveSlotTableSize];
// The slot saved last by hand (registry "LATEST_SAVE"); 0 none.
inline int32_t gLatestSaveSlot = 0;
// The page shown, from 0.
inline int32_t gSaveLoadPage = 0;
// Slot columns x rows, and that times the page count (0 until first worked out).
inline int32_t gSlotsPerPage = 0;
inline int32_t gSaveSlotTotal = 0;

// 1 the save screen, 0 the load screen.
inline int32_t gSaveLoadIsSave = 0;
// 0 nothing under the pointer, 1 to 20 a page tab (page + 1), 21 Delete, 22 Back,
// 23 Previous, 24 Next, 25 Copy, 26 Move, 27 To-save, 28 To-load, 100 + i the
// slot panel at position i.
inline int32_t gSaveLoadHover = 0;
enum SaveLoadMode : int32_t {
  kSaveLoadNormal = 0,
  kSaveLoadDelete = 1,
  kSaveLoadCopyPickSource = 2,
  kSaveLoadMovePickSource = 3,
  kSaveLoadCopyPickTarget = 4,
  kSaveLoadMovePickTarget = 5,
};
inline int32_t gSaveLoadMode = kSaveLoadNormal;
// The slot chosen as the source of a copy or move (0 none).
inline int32_t gSaveLoadSourceSlot = 0;
// The slot of the action a confirmation panel asks about, taken when it opens (0 none).
inline int32_t gSaveLoadActionSlot = 0;
// The pages the save and the load screen open at.
inline int32_t gRememberedSavePage = 0;
inline int32_t gRememberedLoadPage = 0;

// The five screen pictures and their graphs: base, highlight, slot frame, the
// frame under the hovered slot, and the source of hovered buttons and tabs.
enum SaveLoadPicture { kSaveLoadBase = 0, kSaveLoadHighlight, kSaveLoadFrame, kSaveLoadFrameHover, kSaveLoadButtonOn };
inline std::array<int32_t, 5> gSaveLoadPictures = platform::NoHandles<5>();
inline std::array<int32_t, 5> gSaveLoadGraphs = platform::NoHandles<5>();
// One panel picture per position of a page, slotPanelWidth x slotPanelHeight.
inline std::array<int32_t, kSaveSlotTableSize> gSlotPanelImages = platform::NoHandles<kSaveSlotTableSize>();
inline std::array<int32_t, kSaveSlotTableSize> gSlotPanelGraphs = platform::NoHandles<kSaveSlotTableSize>();
// The thumbnail last read from a slot file, and the newest save's marker "sys_sv_latest".
inline int32_t gSaveThumbnailImage = -1;
inline int32_t gSaveThumbnailGraph = -1;
inline int32_t gLatestMarkImage = -1;
inline int32_t gLatestMarkGraph = -1;

// Saving is offered only in a game in play (SysSlot::PlayState 1) whose
// script does not lock it (SysSlot::MenuLock 0): elsewhere the save screen
// does not open, the load screen's To-save button is greyed and does not
// answer, and the menus grey their save items.
bool SaveScreenOffered();

// isSave 1 the save screen, 0 the load screen; fromWindowMenu 1 opens it
// without a transition. Nothing opens over another system screen, during a
// picture sequence, or as the save screen where saving is not offered.
void OpenSaveLoadScreen(int isSave, int fromWindowMenu);
void CloseSaveLoadScreen();
// Shows `page` (from 0): every slot file looked at again and each panel redrawn.
void RefreshSaveLoadPage(int page);
// Redraws the panel at `position` of the page shown.
void DrawSlotPanel(int position);
// The save (1) or load (0) screen's five pictures.
void LoadSaveLoadPictures(int isSave);
void FreeSaveLoadPictures();
// Makes the screen's graphs again from their pictures (at opening and after the
// graphics device was lost).
void RebuildSaveLoadGraphs();
void DrawSaveLoadScreen();
void TrackSaveLoadHover();
// bit 0 left, bit 1 right.
void HandleSaveLoadClick(int buttons);
// Carries out what the confirmation panel accepted (overwrite, delete, load,
// overwrite by copy) for the slot it asked about.
void ExecuteSaveLoadAction();
// Reads slot n's thumbnail into gSaveThumbnailImage: 1 when read; a missing or
// short file clears it (0); slot 0 changes nothing (0).
int ShowSlotThumbnail(int slot);

// The top-left corner of the panel at `position` of a page, in game-screen coordinates.
void SlotPanelCorner(int position, int& left, int& top);
// A slot's text (its header after the date and time) cut into at most ten
// lines: at each "\N" mark, else after at most `bytesPerLine` bytes (0: no
// limit) of whole characters.
std::array<std::string, kSlotTextLines> SplitSlotText(std::string_view text, int bytesPerLine);

KORU_FRESH_STATE(SaveLoadScreen, gSlotExists, gSlotHeaders, gLatestSaveSlot, gSaveLoadPage, gSlotsPerPage,
    gSaveSlotTotal, gSaveLoadIsSave, gSaveLoadHover, gSaveLoadMode, gSaveLoadSourceSlot, gSaveLoadActionSlot,
    gRememberedSavePage, gRememberedLoadPage, gSaveLoadPictures, gSaveLoadGraphs, gSlotPanelImages, gSlotPanelGraphs,
    gSaveThumbnailImage, gSaveThumbnailGraph, gLatestMarkImage, gLatestMarkGraph);

}  // namespace koru::screens
