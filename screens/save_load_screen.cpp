/*
 * Runs the save and load screen. Opening captures the screen, loads one of two sets of five
 * pictures, makes the thumbnail, the latest-save mark and the page's slot panels, and reads every
 * slot header. TrackSaveLoadHover turns the mouse position into one hover code, and
 * HandleSaveLoadClick acts on that code: it changes page, enters a delete, copy or move mode, or
 * saves at once. A confirmation comes back through ExecuteSaveLoadAction, which reads the slot
 * kept in gSaveLoadActionSlot and the source kept in gSaveLoadSourceSlot. Each picture is a soft
 * image with a graph made from it, and gScreenOpen guards every entry point.
 */
#include "screens/save_load_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/message_cells.h"
#include "presentation/movies.h"
#include "presentation/raster.h"
#include "presentation/screen_capture.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::ConfigRect;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// Click and hover codes. Page tabs take 1 to Pages(), so the buttons start at 21 to stay clear of
// them. Hover tracking and drawing walk the range kDelete..kToLoad, so a new button must fall
// inside that range.
enum Button { kDelete = 21, kBack, kPrevious, kNext, kCopy, kMove, kToSave, kToLoad };
// A slot panel hovers as this plus its position on the page: the third panel is 102, and
// HandleSaveLoadClick subtracts this base again.
constexpr int kSlotHover = 100;

constexpr int kOpeningTransition = 2;
constexpr int kClosingTransition = 1;

constexpr char kLatestMarkPicture[] = "sys_sv_latest";
// Settings keys. The latest slot is reread on every open; the page is read only while no page has
// been remembered in this run.
constexpr char kLatestSaveKey[] = "LATEST_SAVE";
constexpr char kLatestPageKey[] = "LATEST_SAVE_PAGE";

// Names of the five pictures: save screen, load screen.
struct PictureNames {
  const char* base;
  const char* highlight;
  const char* frame;
  const char* frameHover;
  const char* buttonOn;
};
constexpr PictureNames kSaveNames = {"sys_sv1", "sys_sv2", "sys_sv3", "sys_sv4", "sys_sv_on"};
constexpr PictureNames kLoadNames = {"sys_ld1", "sys_ld2", "sys_ld3", "sys_ld4", "sys_ld_on"};

bool gScreenOpen = false;
KORU_FRESH_STATE(SaveLoadScreenLocals, gScreenOpen);

const state::ConfigRecord& Config() { return state::gConfig; }
// Clamped, so a configured page count of 0 still gives one page and a larger count stops at
// kMaxSavePages.
int Pages() { return std::clamp(Config().savePages, 1, kMaxSavePages); }

// Picture(k) is the soft image and Graph(k) the graph made from it. Both are indexed by the five
// kSaveLoad* picture indices, 0 to 4.
int32_t& Picture(int k) { return gSaveLoadPictures[static_cast<std::size_t>(k)]; }
int32_t& Graph(int k) { return gSaveLoadGraphs[static_cast<std::size_t>(k)]; }

// The old graph is released before the new one is made, so replacing a graph repeatedly does not
// pile up graphs.
void ReplaceGraph(int32_t& graph, int32_t soft) {
  platform::KitReleaseGraph(graph);
  graph = platform::KitCreateGraphFromSoftImage(soft);
}

// Half-open: a rectangle with left 10 and right 20 holds x from 10 to 19.
bool Inside(const ConfigRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Tabs step from the first tab's corner. With pageTabX 100 and pageTabStepX 40, page 2 starts at x
// 180.
ConfigRect TabRect(int page) {
  const state::ConfigRecord& c = Config();
  const int x = c.pageTabX + page * c.pageTabStepX;
  const int y = c.pageTabY + page * c.pageTabStepY;
  return ConfigRect{x, y, x + c.pageTabWidth, y + c.pageTabHeight};
}

ConfigRect PanelRect(int position) {
  int left = 0, top = 0;
  SlotPanelCorner(position, left, top);
  return ConfigRect{left, top, left + Config().slotPanelWidth, top + Config().slotPanelHeight};
}

ConfigRect ButtonRect(int code) {
  const state::ConfigRecord& c = Config();
  switch (code) {
    case kDelete: return c.deleteButtonRect;
    case kBack: return c.backButtonRect;
    case kPrevious: return c.prevPageRect;
    case kNext: return c.nextPageRect;
    case kCopy: return c.copyButtonRect;
    case kMove: return c.moveButtonRect;
    case kToSave: return c.toSaveRect;
    case kToLoad: return c.toLoadRect;
    default: return {};
  }
}

// A button counts as absent when its rectangle's left is 0 or less. Previous and Next both follow
// prevPageRect. To-save also needs saving to be offered. Delete and Back are always present.
bool ButtonPresent(int code) {
  const state::ConfigRecord& c = Config();
  switch (code) {
    case kPrevious:
    case kNext: return c.prevPageRect.left > 0;
    case kCopy: return c.copyButtonRect.left > 0;
    case kMove: return c.moveButtonRect.left > 0;
    case kToSave: return c.toSaveRect.left > 0 && SaveScreenOffered();
    case kToLoad: return c.toLoadRect.left > 0;
    default: return true;
  }
}

// The rectangle of `graph` drawn at the same place of the screen.
void DrawRect(int graph, const ConfigRect& r) {
  // The screen pictures are laid out as the screen is, so the source rectangle is also the
  // destination, shifted only by the draw origin.
  platform::KitDrawGraphPart(state::gDrawOriginX + r.left, state::gDrawOriginY + r.top, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, graph, 0, 0);
}

// Slots are 1-based across pages. With 10 slots a page, page 2, position 3 is slot 2*10+3+1 = 24.
int SlotAt(int position) { return gSaveLoadPage * gSlotsPerPage + position + 1; }
bool SlotExists(int slot) { return slot >= 1 && slot <= kSaveSlotTableSize && gSlotExists[slot - 1] != 0; }

// Inverse of SlotAt; it is meant only for a slot on the page shown.
void RedrawSlot(int slot) { DrawSlotPanel(slot - 1 - gSaveLoadPage * gSlotsPerPage); }

void RecreateScreenGraphs() {
  for (int k = 0; k < 5; ++k) ReplaceGraph(Graph(k), Picture(k));
}

// The screen as it stood when it opened shows through the transparent parts of the picture.
void ComposeOverCapture(int k) {
  const int capture = presentation::gScreenCapture;
  // Without a capture or the picture, the picture stays as loaded.
  if (capture < 0 || Picture(k) < 0) return;
  const int backdrop = presentation::CloneSoftImage(capture);
  if (backdrop < 0) return;
  // The picture is blended over a copy of the capture, and that copy replaces the picture, so the
  // picture's own soft image is deleted.
  presentation::AlphaBlendSoftImage(backdrop, 0, 0, Picture(k));
  platform::KitDeleteSoftImage(Picture(k));
  Picture(k) = backdrop;
}

// Where saving is refused the To-save button loses its colours and half its
// contrast, so that it does not look as if it worked.
void GreyRefusedSaveButton() {
  const ConfigRect& r = Config().toSaveRect;
  const int base = Picture(kSaveLoadBase);
  // Nothing is done when the button is absent, saving is offered, the base picture is missing or
  // the rectangle is empty.
  if (r.left <= 0 || SaveScreenOffered() || base < 0 || r.right <= r.left || r.bottom <= r.top) return;
  const int part = platform::KitCreateSoftImage(r.right - r.left, r.bottom - r.top);
  // The button's area is copied out and written back grey; the copy is then filled with 128 in
  // each channel and pasted over with its alpha.
  presentation::CopySoftImageRect(part, 0, 0, r.bottom, r.right, r.top, r.left, base);
  presentation::GreyCopySoftImage(base, r.left, r.top, 0, part);
  platform::KitFillSoftImage(part, 128, 128, 128, 128);
  presentation::AlphaPasteSoftImage(base, r.left, r.top, part);
  platform::KitDeleteSoftImage(part);
}

// What a page tab remembers: the load screen every page, the save screen those it may save on.
void RememberPage(int page) {
  const state::ConfigRecord& c = Config();
  // Pages in the record are 1-based, hence page + 1. With quickSavePage 1, page 0 is remembered
  // for the load screen only.
  if (page + 1 != c.quickSavePage && page + 1 != c.autoSavePage) gRememberedSavePage = page;
  gRememberedLoadPage = page;
}

bool OnSaveOnlyPage() {
  const state::ConfigRecord& c = Config();
  return gSaveLoadPage + 1 == c.quickSavePage || gSaveLoadPage + 1 == c.autoSavePage;
}

// Whether the page's `panels` slot panels of w x h, each held with its graph,
// fit the picture budget beside what the screen holds for the thumbnail when
// that fits (its picture, its graph and the slot file a save or copy on the
// screen holds). True when no panel is made (a side of 0).
bool SlotPanelsFitBudget(int panelWidth, int panelHeight, int panels, int thumbWidth, int thumbHeight) {
  if (panelWidth <= 0 || panelHeight <= 0 || panels <= 0) return true;
  if (!platform::PictureFitsBudget(panelWidth, panelHeight)) return false;
  // Soft image plus graph gives the factor 2, at 4 bytes a pixel. For example, 10 panels of 200 x
  // 100 hold 2*10*200*100*4 = 1,600,000 bytes. The arithmetic is 64-bit so large sizes cannot
  // overflow.
  int64_t held = 2 * int64_t{panels} * panelWidth * panelHeight * 4;
  // A thumbnail that does not fit is never made, so it adds nothing here.
  if (ThumbnailFitsBudget(thumbWidth, thumbHeight)) {
    const int64_t thumbnail = int64_t{std::max(thumbWidth, 0)} * std::max(thumbHeight, 0) * 4;
    held += 2 * thumbnail + static_cast<int64_t>(SlotFileSize(thumbWidth, thumbHeight));
  }
  return held <= platform::kPictureByteBudget;
}

void AskAbout(int slot, const std::string& text, int kind) {
  // Kept until the panel's answer reaches ExecuteSaveLoadAction, which acts on this slot.
  gSaveLoadActionSlot = slot;
  OpenConfirmPanel(text, kind);
}

// An operation the files refused is told as a failed save is, and the page
// shows what they hold.
void Failed() {
  RefreshSaveLoadPage(gSaveLoadPage);
  TellSaveFailed(SaveAsker::Player);
}

bool CopyIntoSlot(int from, int to) {
  const int w = Config().thumbnailWidth, h = Config().thumbnailHeight;
  // The slot file size depends on the thumbnail size, so a copy is refused without touching the
  // files when that size does not fit.
  return ThumbnailFitsBudget(w, h) && CopySlotFile(from, to, SlotFileSize(w, h));
}

// The newest save's marker follows its file.
bool MoveIntoSlot(int from, int to) {
  // Read before the move. If the target held a file and carried the latest mark, the mark goes to
  // the source slot. The setting is written on every successful move, even when unchanged.
  const bool swap = SlotFilePresent(to);
  if (!MoveSlotFile(from, to)) return false;
  if (gLatestSaveSlot == from) {
    gLatestSaveSlot = to;
  } else if (swap && gLatestSaveSlot == to) {
    gLatestSaveSlot = from;
  }
  state::WriteUserInt(kLatestSaveKey, gLatestSaveSlot);
  return true;
}

void EndFileMode() {
  gSaveLoadMode = kSaveLoadNormal;
  gSaveLoadSourceSlot = 0;
}

void ClickSlot(int position) {
  const int slot = SlotAt(position);
  // On a page only partly inside the slot table, the panels past the last slot do nothing.
  if (slot > kSaveSlotTableSize) return;
  const bool exists = SlotExists(slot);
  switch (gSaveLoadMode) {
    case kSaveLoadNormal:
      // The load screen only asks. Empty slots never become the hover there outside the
      // pick-target modes, so they cannot be clicked.
      if (gSaveLoadIsSave == 0) {
        AskAbout(slot, state::gConfirmLoadText, kConfirmLoad);
      } else if (!SlotSavesAllowed()) {
        // Outside a game there is nothing to save: no slot is offered.
        return;
      } else if (OnSaveOnlyPage()) {
        OpenConfirmPanel(state::gConfirmCantSaveText, kConfirmOkOnly);
      } else if (exists) {
        AskAbout(slot, state::gConfirmOversaveText, kConfirmOversave);
      } else if (SaveGame(slot) == 0) {
        DrawSlotPanel(position);
      } else {
        Failed();
      }
      return;
    case kSaveLoadDelete:
      if (exists) AskAbout(slot, state::gConfirmDeleteText, kConfirmDelete);
      return;
    case kSaveLoadCopyPickSource:
    case kSaveLoadMovePickSource:
      // An empty slot picked as a source ends the mode rather than waiting for another pick.
      if (exists) {
        gSaveLoadSourceSlot = slot;
        gSaveLoadMode = gSaveLoadMode == kSaveLoadCopyPickSource ? kSaveLoadCopyPickTarget : kSaveLoadMovePickTarget;
      } else {
        EndFileMode();
      }
      return;
    case kSaveLoadCopyPickTarget: {
      // Clicking the source again is ignored. An occupied target asks first and keeps the source
      // for ExecuteSaveLoadAction.
      if (slot == gSaveLoadSourceSlot) return;
      if (exists) {
        AskAbout(slot, state::gConfirmOvercopyText, kConfirmOvercopy);
        return;
      }
      const bool copied = CopyIntoSlot(gSaveLoadSourceSlot, slot);
      EndFileMode();
      if (copied) {
        RefreshSaveLoadPage(gSaveLoadPage);
      } else {
        Failed();
      }
      return;
    }
    case kSaveLoadMovePickTarget: {
      if (slot == gSaveLoadSourceSlot) return;
      // Unlike a copy, a move asks nothing, even onto an occupied slot.
      const bool moved = MoveIntoSlot(gSaveLoadSourceSlot, slot);
      EndFileMode();
      if (moved) {
        RefreshSaveLoadPage(gSaveLoadPage);
      } else {
        Failed();
      }
      return;
    }
    default: return;
  }
}

void SwitchScreen(int isSave) {
  // Any file mode ends even when the screen already shown is picked.
  gSaveLoadMode = kSaveLoadNormal;
  if (gSaveLoadIsSave == isSave) return;
  gSaveLoadIsSave = isSave;
  gSaveLoadSourceSlot = 0;
  // Graphs are released before their soft images are freed, then both are made again from the
  // other screen's pictures.
  for (int k = 0; k < 5; ++k) platform::KitReleaseGraph(Graph(k));
  FreeSaveLoadPictures();
  LoadSaveLoadPictures(isSave);
  RecreateScreenGraphs();
  RefreshSaveLoadPage(gSaveLoadPage);
}

void DrawModeHighlight() {
  const int highlight = Graph(kSaveLoadHighlight);
  // Bit 3 of the frame counter turns every 8 frames, so a blinking highlight is on 8 frames and
  // off 8.
  const bool blinkOn = (state::gFrameCounter & 8) != 0;
  const state::ConfigRecord& c = Config();
  switch (gSaveLoadMode) {
    case kSaveLoadDelete: {
      const ConfigRect& mark = state::gSystemDefs.saveDeleteRect;
      // With a delete mark rectangle in the system definitions, that mark is drawn steadily;
      // otherwise the Delete button blinks. Picking a source lights its button steadily, and
      // picking a target makes it blink.
      if (mark.left != 0) {
        DrawRect(highlight, mark);
      } else if (blinkOn) {
        DrawRect(highlight, c.deleteButtonRect);
      }
      return;
    }
    case kSaveLoadCopyPickSource: DrawRect(highlight, c.copyButtonRect); return;
    case kSaveLoadCopyPickTarget:
      if (blinkOn) DrawRect(highlight, c.copyButtonRect);
      return;
    case kSaveLoadMovePickSource: DrawRect(highlight, c.moveButtonRect); return;
    case kSaveLoadMovePickTarget:
      if (blinkOn) DrawRect(highlight, c.moveButtonRect);
      return;
    default: return;
  }
}

}  // namespace

// Offered only while the MenuLock slot holds 0 and the PlayState slot holds 1.
bool SaveScreenOffered() { return gVarBankS[SysSlot::MenuLock] == 0 && gVarBankS[SysSlot::PlayState] == 1; }

void OpenSaveLoadScreen(int isSave, int fromWindowMenu) {
  if (isSave != 0 && !SaveScreenOffered()) return;
  // Refused while another sub-screen is up, the screen is already open, or a frame animation runs.
  if (state::gSubScreen > state::kSubWindowHidden || gScreenOpen || presentation::gFrameAnim.fps != 0) return;
  sound::PlaySystemSound(sound::SystemSound::Open);
  // Captured before anything of the screen is drawn, because ComposeOverCapture blends the
  // pictures over this capture.
  presentation::CaptureScreenToSoftImage();
  presentation::FinishMessageDisplay();

  // Done first: gSlotsPerPage, used below for the panels, comes from it.
  EnsureSlotPaging();
  // The settings may hold anything: a slot the tables do not have is no latest save.
  gLatestSaveSlot = state::ReadUserInt(kLatestSaveKey, 0);
  if (gLatestSaveSlot < 0 || gLatestSaveSlot > kSaveSlotTableSize) gLatestSaveSlot = 0;
  if (gRememberedSavePage == 0) {
    // The stored page serves both screens until a tab is clicked.
    gRememberedSavePage = gRememberedLoadPage = state::ReadUserInt(kLatestPageKey, 0);
  }

  state::gSubScreen = state::kSubSaveLoad;
  // Must be set before RebuildSaveLoadGraphs below, which does nothing while the screen is closed.
  gScreenOpen = true;
  if (fromWindowMenu == 0) presentation::StartTransition(kOpeningTransition);
  presentation::FinishMessageDisplay();
  state::gSkipActive = 0;
  // Skipping stops in both the runtime flag and its system slot.
  gVarBankS[SysSlot::SkipActive] = 0;
  UpdateWindowMenuState(3);

  gSaveLoadIsSave = isSave != 0 ? 1 : 0;
  LoadSaveLoadPictures(gSaveLoadIsSave);
  // Composing comes before greying, so the grey copy is taken from the composed picture.
  ComposeOverCapture(kSaveLoadBase);
  ComposeOverCapture(kSaveLoadHighlight);
  GreyRefusedSaveButton();

  const state::ConfigRecord& c = Config();
  // Checked before it is made: a thumbnail that does not fit is no picture at
  // all (its game has no saves to show), rather than one held with its graph
  // beyond the budget.
  if (ThumbnailFitsBudget(c.thumbnailWidth, c.thumbnailHeight)) {
    gSaveThumbnailImage = platform::KitCreateSoftImage(c.thumbnailWidth, c.thumbnailHeight);
  }
  if (resources::CanLoadPicture(kLatestMarkPicture)) {
    gLatestMarkImage = resources::LoadSystemPicture(kLatestMarkPicture);
  }
  // The page's panels are held together, each with its graph, beside the
  // thumbnail: a size at which they cannot all fit makes none, and says why.
  if (SlotPanelsFitBudget(c.slotPanelWidth, c.slotPanelHeight, gSlotsPerPage, c.thumbnailWidth, c.thumbnailHeight)) {
    for (int i = 0; i < gSlotsPerPage; ++i) {
      int32_t& panel = gSlotPanelImages[static_cast<std::size_t>(i)];
      panel = platform::KitCreateSoftImage(c.slotPanelWidth, c.slotPanelHeight);
      platform::KitFillSoftImage(panel, 0, 0, 0, 0);
    }
  } else {
    const std::string size = std::to_string(c.slotPanelWidth) + " x " + std::to_string(c.slotPanelHeight);
    state::ReportScriptError(state::kErrorPlay, "Slot panels of " + size + ", " + std::to_string(gSlotsPerPage) +
                                                    " a page, pass the " +
                                                    std::to_string(platform::kPictureByteBudget >> 20) +
                                                    " MiB budget with their graphs, the thumbnail and a slot file: "
                                                    "not shown");
  }

  // The pages as they are decided: a rotation left waiting is finished first.
  FinishRotation();
  for (int slot = 1; slot <= kSaveSlotTableSize; ++slot) {
    gSlotExists[slot - 1] = ReadSlotHeader(slot, gSlotHeaders[slot - 1]) ? 1 : 0;
    // A latest mark whose file is gone is dropped for this opening; the setting itself is left
    // alone.
    if (gSlotExists[slot - 1] == 0 && slot == gLatestSaveSlot) gLatestSaveSlot = 0;
  }
  int page = gSaveLoadIsSave != 0 ? gRememberedSavePage : gRememberedLoadPage;
  // A remembered page beyond the current page count falls back to the first page.
  if (page < 0 || page >= Pages()) page = 0;
  RefreshSaveLoadPage(page);
  // Graphs are made after the page is refreshed and after every soft image above exists.
  RebuildSaveLoadGraphs();
  EndFileMode();
  gSaveLoadHover = 0;
  gSaveLoadActionSlot = 0;
}

void CloseSaveLoadScreen() {
  // Closing twice does nothing. Back closes without a transition; a right click adds the closing
  // one.
  if (!gScreenOpen) return;
  gScreenOpen = false;
  sound::PlaySystemSound(sound::SystemSound::Close);
  FreeSaveLoadPictures();
  for (int32_t& graph : gSaveLoadGraphs) platform::KitReleaseGraph(graph);
  for (int32_t* soft : {&gSaveThumbnailImage, &gLatestMarkImage}) platform::KitReleaseSoftImage(*soft);
  for (int32_t* graph : {&gSaveThumbnailGraph, &gLatestMarkGraph}) platform::KitReleaseGraph(*graph);
  for (int32_t& panel : gSlotPanelImages) platform::KitReleaseSoftImage(panel);
  for (int32_t& graph : gSlotPanelGraphs) platform::KitReleaseGraph(graph);
  state::gSubScreen = state::kSubNone;
  UpdateWindowMenuState(0);
}

void LoadSaveLoadPictures(int isSave) {
  const PictureNames& names = isSave != 0 ? kSaveNames : kLoadNames;
  Picture(kSaveLoadBase) = resources::LoadSystemPicture(names.base);
  Picture(kSaveLoadHighlight) = resources::LoadSystemPicture(names.highlight);
  // A missing button-on picture falls back to the highlight picture.
  Picture(kSaveLoadButtonOn) = resources::LoadSystemPicture(
      resources::CanLoadPicture(names.buttonOn) ? names.buttonOn : names.highlight);
  // The load screen may have frames of its own; otherwise it shares the save screen's.
  const bool ownFrames = isSave != 0 || resources::CanLoadPicture(names.frame);
  Picture(kSaveLoadFrame) = resources::LoadSystemPicture(ownFrames ? names.frame : kSaveNames.frame);
  const bool ownHoverFrames = isSave != 0 || resources::CanLoadPicture(names.frameHover);
  Picture(kSaveLoadFrameHover) =
      resources::LoadSystemPicture(ownHoverFrames ? names.frameHover : kSaveNames.frameHover);
}

void FreeSaveLoadPictures() {
  for (int32_t& soft : gSaveLoadPictures) platform::KitReleaseSoftImage(soft);
}

void RebuildSaveLoadGraphs() {
  if (!gScreenOpen) return;
  RecreateScreenGraphs();
  ReplaceGraph(gSaveThumbnailGraph, gSaveThumbnailImage);
  ReplaceGraph(gLatestMarkGraph, gLatestMarkImage);
  // Limited to the page's panels and to the size of the panel tables.
  for (int i = 0; i < gSlotsPerPage && i < kSaveSlotTableSize; ++i) {
    ReplaceGraph(gSlotPanelGraphs[static_cast<std::size_t>(i)], gSlotPanelImages[static_cast<std::size_t>(i)]);
  }
}

void DrawSaveLoadScreen() {
  if (!gScreenOpen) return;
  const state::ConfigRecord& c = Config();
  const int x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  platform::KitSetBlendMode(1, 255);
  // Drawing order: base, current tab, then per panel its frame (the hover frame when hovered), its
  // saved panel and the latest mark at its offset; the hover and mode highlights go last.
  platform::KitDrawGraph(x0, y0, Graph(kSaveLoadBase), 0);
  DrawRect(Graph(kSaveLoadHighlight), TabRect(gSaveLoadPage));
  for (int i = 0; i < gSlotsPerPage && i < kSaveSlotTableSize; ++i) {
    int left = 0, top = 0;
    SlotPanelCorner(i, left, top);
    const int frame = gSaveLoadHover == kSlotHover + i ? kSaveLoadFrameHover : kSaveLoadFrame;
    platform::KitDrawGraph(x0 + left, y0 + top, Graph(frame), 1);
    const int slot = SlotAt(i);
    if (SlotExists(slot)) platform::KitDrawGraph(x0 + left, y0 + top, gSlotPanelGraphs[static_cast<std::size_t>(i)], 1);
    if (gLatestMarkGraph >= 0 && slot == gLatestSaveSlot) {
      platform::KitDrawGraph(x0 + left + c.latestMarkX, y0 + top + c.latestMarkY, gLatestMarkGraph, 1);
    }
  }
  const bool buttonOn = Graph(kSaveLoadButtonOn) >= 0;
  const int hoverSource = buttonOn ? Graph(kSaveLoadButtonOn) : Graph(kSaveLoadHighlight);
  // Without a button-on picture, hovers come from the highlight picture at blend values 200 and
  // then 150.
  if (!buttonOn) platform::KitSetBlendMode(1, 200);
  if (gSaveLoadHover >= kDelete && gSaveLoadHover <= kToLoad) DrawRect(hoverSource, ButtonRect(gSaveLoadHover));
  // In normal mode the button of the screen shown is lit, but only when the record has a To-save
  // rectangle.
  if (gSaveLoadMode == kSaveLoadNormal && c.toSaveRect.left > 0) {
    DrawRect(Graph(kSaveLoadHighlight), gSaveLoadIsSave != 0 ? c.toSaveRect : c.toLoadRect);
  }
  // Drawn when thumbnailShown is 0.
  if (c.thumbnailShown == 0) platform::KitDrawGraph(x0 + c.thumbnailX, y0 + c.thumbnailY, gSaveThumbnailGraph, 0);
  if (!buttonOn) platform::KitSetBlendMode(1, 150);
  // The current page's tab is already lit, so hovering it adds nothing.
  if (gSaveLoadHover >= 1 && gSaveLoadHover <= Pages() && gSaveLoadHover != gSaveLoadPage + 1) {
    DrawRect(hoverSource, TabRect(gSaveLoadHover - 1));
  }
  platform::KitSetBlendMode(1, 255);
  DrawModeHighlight();
}

void TrackSaveLoadHover() {
  if (!gScreenOpen) return;
  const int x = state::gMouseX, y = state::gMouseY;
  const int before = gSaveLoadHover;
  int code = 0;
  for (int i = 0; i < gSlotsPerPage && i < kSaveSlotTableSize; ++i) {
    if (!Inside(PanelRect(i), x, y)) continue;
    const int slot = SlotAt(i);
    // The hovered panel's thumbnail is shown even for a slot the load screen skips. The code then
    // stays 0, so ShowSlotThumbnail(0) follows at once.
    ShowSlotThumbnail(slot);
    // The load screen offers only saves, except as the target of a copy or move.
    if (gSaveLoadIsSave == 0 && !SlotExists(slot) && gSaveLoadMode < kSaveLoadCopyPickTarget) continue;
    code = kSlotHover + i;
    break;
  }
  if (code == 0) ShowSlotThumbnail(0);
  // Later checks win: a tab overrides a panel, and a present button overrides both.
  for (int page = 0; page < Pages(); ++page) {
    if (Inside(TabRect(page), x, y)) {
      code = page + 1;
      break;
    }
  }
  for (int button = kDelete; button <= kToLoad; ++button) {
    if (ButtonPresent(button) && Inside(ButtonRect(button), x, y)) code = button;
  }
  gSaveLoadHover = code;
  // The hover sound plays only on moving onto a new target, not on leaving one.
  if (code != 0 && code != before) sound::PlaySystemSound(sound::SystemSound::Hover);
}

void HandleSaveLoadClick(int buttons) {
  if (!gScreenOpen) return;
  if ((buttons & platform::kMouseRight) != 0) {
    // A right click first leaves a file mode; only in normal mode does it close the screen.
    if (gSaveLoadMode != kSaveLoadNormal) {
      EndFileMode();
    } else {
      CloseSaveLoadScreen();
      presentation::StartTransition(kClosingTransition);
    }
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0) return;
  const int code = gSaveLoadHover;
  const int pages = Pages();
  if (code >= 1 && code <= pages) {
    RefreshSaveLoadPage(code - 1);
    // Only tab clicks are remembered; Previous and Next change the page without remembering it.
    RememberPage(code - 1);
    return;
  }
  switch (code) {
    case kDelete: gSaveLoadMode = kSaveLoadDelete; gSaveLoadSourceSlot = 0; return;
    case kCopy: gSaveLoadMode = kSaveLoadCopyPickSource; gSaveLoadSourceSlot = 0; return;
    case kMove: gSaveLoadMode = kSaveLoadMovePickSource; gSaveLoadSourceSlot = 0; return;
    case kBack: CloseSaveLoadScreen(); return;
    // Paging wraps: Previous from page 0 goes to the last page, and Next from the last goes to
    // page 0.
    case kPrevious: RefreshSaveLoadPage(gSaveLoadPage == 0 ? pages - 1 : gSaveLoadPage - 1); return;
    case kNext: RefreshSaveLoadPage(gSaveLoadPage >= pages - 1 ? 0 : gSaveLoadPage + 1); return;
    case kToSave: SwitchScreen(1); return;
    case kToLoad: SwitchScreen(0); return;
    default: break;
  }
  if (code >= kSlotHover && code < kSlotHover + gSlotsPerPage) ClickSlot(code - kSlotHover);
}

void ExecuteSaveLoadAction() {
  const int slot = gSaveLoadActionSlot;
  // Cleared first, so a second call without a new question acts on no slot.
  gSaveLoadActionSlot = 0;
  if (slot >= 1 && slot <= kSaveSlotTableSize) {
    switch (state::gConfirmKind) {
      case kConfirmOversave:
        if (SaveGame(slot) == 0) {
          RedrawSlot(slot);
        } else {
          Failed();
        }
        break;
      case kConfirmDelete:
        // A refused deletion leaves the slot table and the latest mark as they were.
        if (!DeleteSlotFile(slot)) {
          Failed();
          break;
        }
        gSlotExists[slot - 1] = 0;
        if (slot == gLatestSaveSlot) {
          gLatestSaveSlot = 0;
          state::WriteUserInt(kLatestSaveKey, 0);
        }
        RedrawSlot(slot);
        break;
      case kConfirmLoad:
        // The screen closes whether the load succeeded or was refused.
        LoadGame(slot);
        CloseSaveLoadScreen();
        break;
      case kConfirmOvercopy:
        // The source kept when the overcopy question was asked.
        if (CopyIntoSlot(gSaveLoadSourceSlot, slot)) {
          RefreshSaveLoadPage(gSaveLoadPage);
        } else {
          Failed();
        }
        break;
      default: break;
    }
  }
  // Always reached, so any answer, even one with no valid slot, ends a copy, move or delete mode.
  EndFileMode();
}

}  // namespace koru::screens
