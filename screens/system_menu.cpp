#include "screens/system_menu.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/raster.h"
#include "resources/engine_archive.h"
#include "screens/dialogs.h"
#include "screens/quick_button_actions.h"
#include "screens/save_load_screen.h"
#include "script/debug_font.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

constexpr uint32_t kTextBlack = 0xFF000000u;
constexpr uint32_t kTextGrey = 0xFF808080u;
constexpr uint32_t kTextWhite = 0xFFFFFFFFu;
constexpr uint32_t kPopupHoverFill = 0xFF3030FFu;
constexpr uint32_t kBarHoverFill = 0xFF3030C0u;
constexpr int kMenuGrey = 192;
constexpr int kPopupTextWidth = 118;
// The fixed font's columns are 8 pixels; its helper keeps two of them in
// reserve past the width it is given.
constexpr int kColumn = 8;
constexpr int kReservedColumns = 2;
// The bar's labels fit 90 pixels; its helper is given the reserve on top: at
// 90 it would cut every five-character label to four.
constexpr int kBarTextWidth = 90 + kReservedColumns * kColumn;
constexpr int kBarLabelX = 16;
constexpr int kBarLabelY = 4;

constexpr int LongestBarLabel() {
  std::size_t longest = 0;
  for (const char* label : gTopBarLabels) longest = std::max(longest, std::string_view(label).size());
  return static_cast<int>(longest);
}
// A cell holds the longest label whole with this much room on either side.
constexpr int kBarLabelWidth = LongestBarLabel() * kColumn;
constexpr int kBarCellMargin = 4;
constexpr int kBarNarrowestCell = kBarLabelWidth + 2 * kBarCellMargin;

// The seven cells of 120 pixels, labels 16 pixels in, where the game is wide
// enough for them; a narrower game shares its width among the seven, and one
// too narrow for seven of the narrowest cells puts them in rows of fewer. The
// cells are hit-tested from the first label to the end of the row's last cell.
struct BarLayout {
  int cellWidth = kTopBarCellWidth;
  int perRow = kTopBarCells;
  int rows = 1;
  int labelX = kBarLabelX;
};

BarLayout TopBarLayout() {
  BarLayout l;
  const int width = std::max(state::gScreenWidth, 1);
  l.perRow = std::clamp(width / kBarNarrowestCell, 1, kTopBarCells);
  l.rows = (kTopBarCells + l.perRow - 1) / l.perRow;
  l.cellWidth = std::min(kTopBarCellWidth, width / l.perRow);
  l.labelX = std::clamp((l.cellWidth - kBarLabelWidth) / 2, 0, kBarLabelX);
  return l;
}

// What a cell's label shows: all of it, unless a game narrower than one
// cell leaves less room.
std::string_view BarLabel(int index, const BarLayout& l) {
  const int columns = std::min(kBarTextWidth, l.cellWidth - l.labelX + kReservedColumns * kColumn) / kColumn -
                      kReservedColumns;
  return std::string_view(gTopBarLabels[index]).substr(0, static_cast<std::size_t>(std::max(columns, 0)));
}

// Quick-button actions the menu runs.
enum Action { kSkip = 1, kHideWindow = 2, kListBacklog = 3, kAuto = 4, kConfig = 9, kPanic = 16 };

void (*gScreenModeChanger)(int mode) = nullptr;
KORU_FRESH_STATE(ScreenModeChanger, gScreenModeChanger);

bool Popup() { return gSystemMenuMode == kMenuPopup; }
int PopupRows() { return state::gConfig.quickSavePage != 0 ? kPopupRows : kPopupRows - 2; }
bool InReplay() { return gVarBankS[SysSlot::PlayState] == 2; }
// A game without a title script has no title to go back to: the item would wipe
// to black and let the story run on.
bool HasTitleScript() { return resources::FindScriptArchiveEntry(kTitleScript).has_value(); }

// The bar drawn into `soft` at `across` and `down` times its size: at 1 the bar
// itself, its labels in the fixed font's cells; otherwise with the same face at
// the size its height is scaled to.
void PaintBar(int soft, double across, double down) {
  const BarLayout l = TopBarLayout();
  const auto atX = [across](int v) { return static_cast<int>(std::lround(v * across)); };
  const auto atY = [down](int v) { return static_cast<int>(std::lround(v * down)); };
  const int points = atY(script::kDebugFontPoints);
  platform::KitFillSoftImage(soft, kMenuGrey, kMenuGrey, kMenuGrey, kMenuGrey);
  for (int i = 0; i < kTopBarCells; ++i) {
    // The last cell ends a replay; outside one it has no label.
    if (i == kTopBarCells - 1 && !InReplay()) continue;
    uint32_t colour = gSystemMenuEnabled[i] != 0 ? kTextBlack : kTextGrey;
    const MenuRect r = TopBarCellRect(i + 1);
    if (gSystemMenuHover == i + 1) {
      presentation::FillSoftImageRect(soft, atX(r.left), atY(r.top), kBarHoverFill, atY(r.bottom), atX(r.right));
      colour = kTextWhite;
    }
    const std::string_view label = BarLabel(i, l);
    const int x = r.left + l.labelX, y = r.top + kBarLabelY;
    if (across == 1.0 && down == 1.0) {
      script::DrawDebugText(label, x, y, soft, colour, kBarTextWidth);
    } else {
      script::DrawScaledStringToSoftImage(label, atX(x), atY(y), points, soft, colour);
    }
  }
}

// The window shows the game picture enlarged (or reduced) by the window scale,
// in the desktop-size window by well over two: the bar goes to it drawn at its
// own pixels as well, so that its labels are set by the face rather than
// enlarged from 16 pixels.
void HandBarToWindow() {
  const double scale = state::gWindowScale;
  if (gSystemMenuMode != kMenuTopBar || scale == 1.0 || !(scale > 0.0)) {
    platform::KitSetScreenOverlay(-1, 0, 0, 0, 0);
    return;
  }
  const int width = state::gScreenWidth;
  const int height = TopBarLayout().rows * kTopBarHeight;
  // As many pixels as the window shows the bar's place over, so that they are
  // shown one for one: the scale, rounded where the window's edges fall.
  int pixelWidth = 0, pixelHeight = 0;
  platform::KitGetShownSize(state::gDrawOriginX, 0, width, height, &pixelWidth, &pixelHeight);
  if (pixelWidth <= 0 || pixelHeight <= 0) {
    platform::KitSetScreenOverlay(-1, 0, 0, 0, 0);
    return;
  }
  const int soft = platform::KitCreateSoftImageNoAlpha(pixelWidth, pixelHeight);
  PaintBar(soft, static_cast<double>(pixelWidth) / width, static_cast<double>(pixelHeight) / height);
  platform::KitSetScreenOverlay(soft, state::gDrawOriginX, 0, width, height);
  platform::KitDeleteSoftImage(soft);
}

// The menu's image with the hovered row or cell marked, and its graph made anew.
void Render() {
  const int soft = gSystemMenuSoft;
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(soft, &w, &h) != 0) return;
  if (Popup()) {
    platform::KitFillSoftImage(soft, kMenuGrey, kMenuGrey, kMenuGrey, kMenuGrey);
    presentation::DrawSoftImageRectOutline(soft, 0, 0, kTextBlack, h, w);
    for (int i = 0; i < PopupRows(); ++i) {
      uint32_t colour = gSystemMenuEnabled[i] != 0 ? kTextBlack : kTextGrey;
      if (gSystemMenuHover == i + 1) {
        const int top = i * kPopupRowHeight;
        presentation::FillSoftImageRect(soft, 1, top + 1, kPopupHoverFill, top + 21, kPopupWidth - 1);
        colour = kTextWhite;
      }
      script::DrawDebugText(gPopupMenuLabels[i], 8, i * kPopupRowHeight + 4, soft, colour, kPopupTextWidth);
    }
  } else {
    PaintBar(soft, 1.0, 1.0);
  }
  platform::KitReleaseGraph(gSystemMenuGraph);
  gSystemMenuGraph = platform::KitCreateGraphFromSoftImage(soft);
  HandBarToWindow();
}

void SetHover(int hover) {
  if (hover == gSystemMenuHover) return;
  gSystemMenuHover = hover;
  Render();
}

void ReleaseImages() {
  platform::KitReleaseGraph(gSystemMenuGraph);
  platform::KitReleaseSoftImage(gSystemMenuSoft);
  platform::KitSetScreenOverlay(-1, 0, 0, 0, 0);
}

bool FullScreenPresentationRuns() {
  using namespace presentation;
  return gFrameAnim.fps != 0 || (gMovieMode == 2 && gMovieGraph != -1 && gMovieEnded == 0);
}

// A right click with no menu open, by the player's right-click setting.
bool RightClickWithoutMenu() {
  if (gVarBankS[SysSlot::PlayState] == 0 || state::gGameMode == state::kModeBattle ||
      state::gSubScreen != state::kSubNone) {
    return false;
  }
  switch (gVarBankG[SettingSlot::RightClickAction]) {
    case 0:
      if (gVarBankS[SysSlot::MenuLock] < 3) OpenSystemMenu(kMenuPopup);
      return true;
    case 1: ExecuteQuickButton(kHideWindow); return true;
    case 2: ExecuteQuickButton(kSkip); return true;
    case 3:
      switch (state::gRightClickOption) {
        case 0: ExecuteQuickButton(kConfig); break;
        case 1: ExecuteQuickButton(kPanic); break;
        case 2: ExecuteQuickButton(kAuto); break;
        default: break;
      }
      return true;
    case 4: ExecuteQuickButton(kPanic); return true;
    default: return false;
  }
}

void RunPopupRow(int row) {
  const QuickButtonOps& ops = QuickOps();
  switch (row) {
    case 1: ExecuteQuickButton(kHideWindow); break;
    case 2: ExecuteQuickButton(kSkip); break;
    case 3: ExecuteQuickButton(kAuto); break;
    case 4: ExecuteQuickButton(kListBacklog); break;
    case 5:
      if (ops.writeQuickSave() == 0) ops.openConfirmPanel(state::gConfirmQuickSaveText, kConfirmNotice);
      break;
    case 6: ops.loadLatestQuickSave(); break;
    default: break;
  }
}

void RunBarCell(int cell) {
  const QuickButtonOps& ops = QuickOps();
  switch (cell) {
    case 1: OpenConfirmPanel(state::gConfirmExitText, kConfirmExit); break;
    case 2: OpenConfirmPanel(state::gConfirmTitleText, kConfirmTitle); break;
    case 3: ops.openSaveLoadScreen(1, 0); break;
    case 4: ops.openSaveLoadScreen(0, 0); break;
    case 5: ops.openConfigScreen(0); break;
    case 6: ChangeScreenMode(0); break;
    case 7:
      if (InReplay()) OpenConfirmPanel(state::gConfirmEndReplayText, kConfirmEndReplay);
      break;
    default: break;
  }
}

// The staff roll replaces the window menu by its one way out until it is over,
// its fade included.
bool StaffRollHoldsMenu() { return state::gGameMode == state::kModeStaffRoll; }

// The title itself is up: a scene replayed from a gallery opened there is not.
bool AtTheTitle() { return state::gTitleMode == 1 && !InReplay(); }

// What a refresh is told by what is open now: 3 while the system menu, a panel,
// the gallery or a full-screen picture sequence holds the game, or the message
// window is hidden.
int OpenScreensType() {
  const bool open = gSystemMenuMode != kMenuNone || state::gConfirmKind != 0 ||
                    state::gGameMode == state::kModeGallery || FullScreenPresentationRuns() ||
                    state::gSubScreen == state::kSubWindowHidden;
  return open ? 3 : 0;
}

struct MenuFlags {
  int quit = 1, title = 1, group = 1, save = 1, load = 1;
};

// "セーブ" as the menu allows saving (the last refresh) and the game stands:
// only a game in play can be saved.
int SaveItemEnabled(int saveAllowed) { return saveAllowed != 0 && SaveScreenOffered() ? 1 : 0; }

// The window menu's items enabled or greyed for `type` (as UpdateWindowMenuState)
// and the state the game is in: quit, title, the group (settings, end, end of
// replay, maximise, standard size), save, load.
MenuFlags ApplyWindowMenuFlags(int type) {
  MenuFlags f;
  // Quitting stays open on the configuration screen, as the screen leaves it when
  // it opens: a later refresh or a strip built anew under it must not take it away.
  if (gWindowMenuEnabled == 0) f.quit = 0;
  auto lockTo = [&](int level) {
    if (level >= 1) f.save = 0;
    if (level >= 2) f.load = 0;
    if (level >= 3) f.title = f.group = 0;
  };
  if (type >= 1 && type <= 3) lockTo(type);
  const int lock = gVarBankS[SysSlot::MenuLock];
  if (lock >= 1 && lock <= 3) lockTo(lock);
  if (state::gSubScreen > state::kSubWindowHidden) {
    f.title = f.group = f.save = f.load = 0;
    if (state::gSubScreen == state::kSubSaveLoad) f.title = 1;
  }
  if (AtTheTitle()) f.title = 0;
  // The roll's one item always leads out of it.
  if (StaffRollHoldsMenu()) f.title = 1;
  // Nothing leads to a title the game does not have.
  if (!HasTitleScript()) f.title = 0;
  // A replay that ended in any way takes its item along.
  if (!InReplay()) platform::KitDeleteMenuItem(kItemEnd);
  platform::KitEnableMenuItem(kItemQuitGame, f.quit);
  platform::KitEnableMenuItem(kItemSave, SaveItemEnabled(f.save));
  platform::KitEnableMenuItem(kItemLoad, f.load);
  platform::KitEnableMenuItem(kItemSettings, f.group);
  platform::KitEnableMenuItem(kItemEnd, f.group);
  platform::KitEnableMenuItem(kItemEndReplay, f.group);
  platform::KitEnableMenuItem(kItemBackToTitle, f.title);
  platform::KitEnableMenuItem(kItemMaximise, f.group);
  platform::KitEnableMenuItem(kItemStandardSize, f.group);
  return f;
}

}  // namespace

MenuRect TopBarCellRect(int cell) {
  const BarLayout l = TopBarLayout();
  const int i = std::clamp(cell, 1, kTopBarCells) - 1;
  const int left = i % l.perRow * l.cellWidth;
  const int top = i / l.perRow * kTopBarHeight;
  return MenuRect{left, top, left + l.cellWidth, top + kTopBarHeight};
}

void SetScreenModeChanger(void (*change)(int mode)) { gScreenModeChanger = change; }

void ChangeScreenMode(int mode) {
  if (!gScreenModeChanger) return;
  gScreenModeChanger(mode);
  // Full screen refused (no display mode suits the game, or the system would
  // not switch) is told, as other refused actions are, not passed over.
  if (mode == 1 && state::gScreenMode != 1) OpenConfirmPanel(state::gConfirmNoFullScreenText, kConfirmOkOnly);
}

void OpenSystemMenu(int mode) {
  if (mode != kMenuPopup && mode != kMenuTopBar) return;
  ReleaseImages();
  gSystemMenuMode = mode;
  UpdateWindowMenuState(3);
  const bool popup = Popup();
  std::fill(std::begin(gSystemMenuEnabled), std::end(gSystemMenuEnabled), 1);
  auto off = [](int index) { gSystemMenuEnabled[index] = 0; };
  switch (gVarBankS[SysSlot::MenuLock]) {
    case 1: off(popup ? 4 : 2); break;
    case 2:
      off(popup ? 4 : 2);
      off(popup ? 5 : 3);
      break;
    case 3:
      off(popup ? 4 : 2);
      off(popup ? 5 : 3);
      if (!popup) off(4);
      break;
    default: break;
  }
  // Skipping unread text is not allowed: no skip row on an unread line.
  if (popup && gVarBankS[SysSlot::LineAlreadyRead] == 0 && gVarBankG[SettingSlot::SkipMode] < 2) off(1);
  // At the title: no skipping in the popup, no way to the title on the bar
  // (a replay chosen there has it, as the window menu has).
  if (popup ? state::gTitleMode == 1 : AtTheTitle()) off(1);
  // The bar's save cell as the window menu's "セーブ".
  if (!popup && !SaveScreenOffered()) off(2);
  // The bar's title cell as the window menu's "タイトルへ戻る".
  if (!popup && !HasTitleScript()) off(1);
  if (!popup && (state::gSubScreen == state::kSubConfig || state::gSubScreen == state::kSubSaveLoad)) {
    for (int i = 2; i <= 6; ++i) off(i);
  }
  if (popup) {
    const int height = PopupRows() * kPopupRowHeight + 2;
    gSystemMenuSoft = platform::KitCreateSoftImageNoAlpha(kPopupWidth, height);
    // At the mouse, kept inside the screen on every side.
    gSystemMenuX = std::max(0, std::min(state::gMouseX, state::gScreenWidth - kPopupWidth));
    gSystemMenuY = std::max(0, std::min(state::gMouseY, state::gScreenHeight - height));
  } else {
    gSystemMenuSoft = platform::KitCreateSoftImageNoAlpha(state::gScreenWidth, TopBarLayout().rows * kTopBarHeight);
  }
  gSystemMenuHover = 0;
  Render();
}

void CloseSystemMenu() {
  ReleaseImages();
  gSystemMenuMode = kMenuNone;
  gSystemMenuHover = 0;
  UpdateWindowMenuState(0);
}

void DrawSystemMenu() {
  if (gSystemMenuMode == kMenuPopup) {
    platform::KitDrawGraph(state::gDrawOriginX + gSystemMenuX, state::gDrawOriginY + gSystemMenuY, gSystemMenuGraph, 0);
  } else if (gSystemMenuMode == kMenuTopBar) {
    platform::KitDrawGraph(state::gDrawOriginX, 0, gSystemMenuGraph, 0);
    platform::KitDrawScreenOverlay();
  }
}

void TrackSystemMenuHover() {
  switch (gSystemMenuMode) {
    case kMenuNone:
      if (state::gRawMouseY < kTopBarHeight && state::gScreenMode != 0) OpenSystemMenu(kMenuTopBar);
      return;
    case kMenuPopup: {
      // Half-open rows: a four-row popup has no fifth row below it.
      const int dx = state::gMouseX - gSystemMenuX;
      const int dy = state::gMouseY - gSystemMenuY;
      int hover = 0;
      if (dx >= 0 && dx < kPopupWidth && dy >= 0 && dy < PopupRows() * kPopupRowHeight) {
        const int row = dy / kPopupRowHeight + 1;
        if (gSystemMenuEnabled[row - 1] != 0) hover = row;
      }
      SetHover(hover);
      return;
    }
    case kMenuTopBar: {
      const BarLayout l = TopBarLayout();
      if (state::gRawMouseY >= l.rows * kTopBarHeight) {
        CloseSystemMenu();
        return;
      }
      // Only the seven cells, and only where the bar lies on the screen.
      const int x = state::gRawMouseX - state::gDrawOriginX;
      if (x < l.labelX || x >= l.perRow * l.cellWidth || x >= state::gScreenWidth) return;
      const int cell = std::max(state::gRawMouseY, 0) / kTopBarHeight * l.perRow + x / l.cellWidth + 1;
      if (cell > kTopBarCells) return;
      SetHover(gSystemMenuEnabled[cell - 1] != 0 ? cell : 0);
      return;
    }
    default: return;
  }
}

bool HandleSystemMenuClick(int buttons) {
  if (FullScreenPresentationRuns() || state::gConfirmKind != 0 || presentation::gEffectWaitMode != 0) return false;
  const bool right = (buttons & platform::kMouseRight) != 0;
  const bool left = (buttons & platform::kMouseLeft) != 0;
  if (right && state::gSkipActive != 0) {
    state::gSkipActive = 0;
    state::gSkipRequested = 0;
    gVarBankS[SysSlot::SkipActive] = 0;
    return true;
  }
  if (right && state::gAutoLevel != 0) {
    state::gAutoLevel = 0;
    return true;
  }
  switch (gSystemMenuMode) {
    case kMenuNone: return right && RightClickWithoutMenu();
    case kMenuPopup: {
      // The menu is closed before the chosen row runs.
      const int row = gSystemMenuHover;
      CloseSystemMenu();
      if (right) return true;
      if (!left || row == 0) return false;
      RunPopupRow(row);
      return true;
    }
    case kMenuTopBar: {
      const int cell = gSystemMenuHover;
      if (right || cell == 0) return false;
      CloseSystemMenu();
      RunBarCell(cell);
      return true;
    }
    default: return false;
  }
}

void BuildWindowMenuBar(int add) {
  platform::KitClearMenu();
  state::gStandardSizeItemAdded = 0;
  if (state::gScreenMode != 0 || add == 0) return;
  if (StaffRollHoldsMenu()) {
    platform::KitAddMenuItem("", kItemBackToTitle);
    return;
  }
  for (const char* item : {kItemQuitGame, kItemBackToTitle, kItemSave, kItemLoad, kItemSettings, kItemMaximise}) {
    platform::KitAddMenuItem("", item);
  }
  if (state::gWindowScale != 1.0) {
    platform::KitAddMenuItem("", kItemStandardSize);
    state::gStandardSizeItemAdded = 1;
  }
  if (InReplay()) platform::KitAddMenuItem(kItemEnd, kItemEndReplay);
  // A strip built anew (every way back to the window) shows what a refresh
  // would: the items follow the state the game is in, not the build.
  ApplyWindowMenuFlags(OpenScreensType());
}

void ShowEndReplayMenuItem(int shown) {
  if (shown == 0) {
    // Its parent goes with it: "終了" alone would stay on the strip and ask to quit.
    platform::KitDeleteMenuItem(kItemEnd);
  } else if (state::gScreenMode == 0 && !StaffRollHoldsMenu()) {
    platform::KitAddMenuItem(kItemEnd, kItemEndReplay);
  }
}

void UpdateWindowMenuState(int type) {
  // What stays open in front has the last word: a screen or panel closing over
  // the gallery leaves the gallery's items, not a game's.
  const MenuFlags flags = ApplyWindowMenuFlags(std::max(type, OpenScreensType()));
  gQuickSaveForbidden = flags.save == 0 ? 1 : 0;
  presentation::gQuickButtonHover = 0;
}

void FollowPlayStateInWindowMenu() {
  platform::KitEnableMenuItem(kItemSave, SaveItemEnabled(gQuickSaveForbidden == 0));
}

}  // namespace koru::screens
