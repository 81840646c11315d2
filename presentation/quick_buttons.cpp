// The quick buttons on or beside the message window: drawing with hover zoom,
// the hover from the mouse, clicks and the 16 actions.
#include <algorithm>

#include "core/config_record.h"
#include "core/display_mode.h"
#include "core/game_state.h"
#include "core/input.h"
#include "core/system_definitions.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "screens/backlog.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/hooks.h"
#include "screens/quick_saves.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "script/movies.h"
#include "script/variables.h"
#include "sound/channels.h"

namespace koru::presentation {

namespace {

using script::gVarBankG;
using script::gVarBankS;
namespace SysSlot = script::SysSlot;
namespace SettingSlot = script::SettingSlot;
namespace G = WindowGeometry;

constexpr int kSoundHover = 4;
constexpr int kSoundClick = 9;
constexpr int kButtonSkip = 1;
constexpr int kButtonAuto = 4;
constexpr int kButtonOnPicture2 = 2;  // the toggle style marks button 2 with its own picture

bool InReplay() { return gVarBankS[SysSlot::PlayState] == 2; }
bool Playing() { return gVarBankS[SysSlot::PlayState] == 1; }
bool IsSaveLoadButton(int n) { return n >= 5 && n <= 8; }
bool ToggleStyle() { return core::gSystemDefs.quickButtonType == 1; }

int32_t& State(int n) { return gQuickButtonStates[static_cast<std::size_t>(n - 1)]; }
bool Present(int n) { return State(n) != kQuickAbsent; }

// The modes in which the buttons live: the scene, a choice, a click map drawn over the scene.
bool ButtonsLive() {
  const int mode = core::gGameMode;
  return mode == core::kModeScene || mode == core::kModeChoice ||
         (mode == core::kModeClickMap && gClickMapOverScene != 0);
}

bool WindowShown() { return gVarBankS[SysSlot::MessageWindowShown] != 0; }

bool HoverRefused(int n) {
  const int lock = gVarBankS[SysSlot::MenuLock];
  if (n == kButtonSkip && gVarBankG[SettingSlot::SkipMode] == 0 && gVarBankS[SysSlot::LineAlreadyRead] == 0) {
    return true;
  }
  if ((n == 5 || n == 7) && (lock >= 1 || !Playing())) return true;
  if ((n == 6 || n == 8) && (lock >= 2 || !Playing())) return true;
  return gVarBankS[SysSlot::ForcedAuto] != 0;
}

void SetSkip(int on) {
  core::gSkipActive = on;
  gVarBankS[SysSlot::SkipActive] = on;
}

void ToggleSkip(const QuickButtonOps& ops) {
  core::gAutoLevel = 0;
  core::gAutoWaitFrames = 0;
  const bool lineRead = gVarBankS[SysSlot::LineAlreadyRead] != 0;
  const int skip = core::gSkipActive != 0 ? 0 : 1;  // the state a toggle gives
  switch (gVarBankG[SettingSlot::SkipMode]) {
    case 0:
      SetSkip(lineRead ? skip : 0);
      core::gSkipRequested = 0;
      break;
    case 1:
      // On unread text the request is kept for when read text comes again.
      if (lineRead) {
        SetSkip(skip);
        core::gSkipRequested = skip;
      } else {
        core::gSkipRequested = core::gSkipRequested != 0 ? 0 : 1;
        SetSkip(0);
      }
      break;
    default:
      SetSkip(skip);
      core::gSkipRequested = 0;
      break;
  }
  if (core::gSkipActive != 0) ops.stopVoice();
}

void ToggleAuto() {
  SetSkip(0);
  if (core::gAutoLevel != 0) {
    core::gAutoWaitFrames = 0;
    core::gAutoLevel = 0;
    if (core::gTextState == 1) core::gTextState = 2;
    return;
  }
  const core::SystemDefinitions& d = core::gSystemDefs;
  int speed = gVarBankG[SettingSlot::AutoSpeed];
  if (d.autoSpeedCount > 0) {
    // With speed buttons the setting is a button number.
    const int buttons = std::min(d.autoSpeedCount, core::kMaxSpeedButtons);
    speed = d.autoSpeedValues[std::clamp(speed, 0, buttons - 1)];
  }
  core::gAutoLevel = (255 - speed) / 16 + 1;
  if (core::gScriptWait != core::kWaitNone) SetAutoModeWait(10);
}

void ShowPanicPicture(const QuickButtonOps& ops) {
  FinishMessageDisplay();
  core::gSubScreen = core::kSubPicture;
  ops.applySoundVolumes();
  platform::KitDeleteGraph(gSubScreenPictureGraph);
  gSubScreenPictureGraph = ops.loadGraph("PANIC.BMP", 0);
  if (gSubScreenPictureGraph == -1) core::gSubScreen = core::kSubNone;
}

bool FullScreenPresentationRuns() {
  using namespace script;
  return gFrameAnim.fps != 0 || (gMovieMode == 2 && gMovieGraph != -1 && gMovieEnded == 0);
}

}  // namespace

QuickButtonOps DefaultQuickButtonOps() {
  return QuickButtonOps{
      sound::PlaySystemSound,
      sound::PlayVoice,
      sound::StopVoice,
      sound::ApplySoundVolumes,
      screens::OpenListBacklog,
      screens::WriteQuickSave,
      screens::LoadLatestQuickSave,
      screens::OpenSaveLoadScreen,
      screens::OpenConfigScreen,
      screens::OpenConfirmPanel,
      screens::UpdateWindowMenuState,
      screens::RunQuickButtonHook,
      platform::KitLoadGraph,
  };
}

QuickButtonOps& QuickOps() {
  static QuickButtonOps ops = DefaultQuickButtonOps();
  return ops;
}

void DrawQuickButtons(int offsetY) {
  const core::ConfigRecord& c = core::gConfig;
  const core::SystemDefinitions& d = core::gSystemDefs;
  int baseX = core::gDrawOriginX, baseY = core::gDrawOriginY + offsetY;
  if (c.quickButtonsAbsolute == 0) {
    baseX += gVarBankS[G::WindowX];
    baseY += gVarBankS[G::WindowY];
  }
  if (Present(kButtonSkip)) {
    if (core::gSkipActive != 0) State(kButtonSkip) = kQuickOn;
    else if (gQuickButtonHover != kButtonSkip) State(kButtonSkip) = kQuickNormal;
  }
  if (Present(kButtonAuto)) {
    if (core::gAutoLevel != 0) State(kButtonAuto) = kQuickOn;
    else if (gQuickButtonHover != kButtonAuto) State(kButtonAuto) = kQuickNormal;
  }
  const int zoomMax = core::gQuickButtonZoomMax;
  for (int n = 1; n <= kQuickButtons; ++n) {
    if (!Present(n)) continue;
    const int i = n - 1;
    int opacity = 255;
    if (InReplay() && IsSaveLoadButton(n)) {
      if (c.replayQuickButtonMode == 1) continue;
      if (c.replayQuickButtonMode == 2) opacity = 128;
    }
    if (Playing() && n == 11) continue;
    int& zoom = gQuickButtonZoom[i];
    if (zoomMax != 0) zoom = gQuickButtonHover == n ? std::min(zoom + 10, zoomMax) : std::max(zoom - 5, 0);
    const int state = std::clamp(State(n), 0, 2);
    const auto& graphs = gQuickButtonGraphs[static_cast<std::size_t>(i)];
    const int x = baseX + c.quickButtonPos[i].x, y = baseY + c.quickButtonPos[i].y;
    const int w = gQuickButtonWidths[i], h = gQuickButtonHeights[i];
    platform::KitSetBlendMode(1, opacity);
    if (zoom > 0) {
      const int cx = x + w / 2, cy = y + h / 2;
      const int hw = w * (100 + zoom) / 200, hh = h * (100 + zoom) / 200;
      platform::KitDrawGraphStretched(cx - hw, cy - hh, cx + hw, cy + hh, graphs[static_cast<std::size_t>(state)], 1);
    } else if (ToggleStyle()) {
      platform::KitDrawGraph(x, y, graphs[state >= kQuickOn ? 2 : 0], 1);
    } else if (state == kQuickHover) {
      platform::KitDrawGraph(x + d.quickButtonOnOffsetX, y + d.quickButtonOnOffsetY, graphs[1], 1);
    } else {
      platform::KitDrawGraph(x, y, graphs[static_cast<std::size_t>(state)], 1);
    }
  }
  platform::KitSetBlendMode(1, 255);
  const int hover = gQuickButtonHover;
  if (ToggleStyle() && hover >= 1 && hover <= kQuickButtons) {
    const int graph = gQuickButtonToggleGraphs[hover == kButtonOnPicture2 ? 1 : 0];
    platform::KitDrawGraph(baseX + c.quickButtonPos[hover - 1].x + d.quickButtonOnOffsetX,
                           baseY + c.quickButtonPos[hover - 1].y + d.quickButtonOnOffsetY, graph, 1);
  }
}

void TrackQuickButtonHover() {
  if (core::gSubScreen >= core::kSubRewindBacklog || !WindowShown()) return;
  for (int32_t& state : gQuickButtonStates) {
    if (state > kQuickNormal) state = kQuickNormal;
  }
  if (Present(kButtonSkip) && (core::gSkipActive != 0 || core::gSkipRequested != 0)) State(kButtonSkip) = kQuickOn;
  if (Present(kButtonAuto) && core::gAutoLevel != 0) State(kButtonAuto) = kQuickOn;
  if (!ButtonsLive() || core::gBlockingEffect != core::kEffectNone) return;

  const core::ConfigRecord& c = core::gConfig;
  // The mouse in game-screen coordinates, as the input poll took it this frame.
  int mx = core::gMouseX, my = core::gMouseY;
  if (c.quickButtonsAbsolute == 0) {
    mx -= gVarBankS[G::WindowX];
    my -= gVarBankS[G::WindowY];
  }
  int hover = 0;
  for (int n = 1; n <= kQuickButtons && hover == 0; ++n) {
    if (!Present(n) || (InReplay() && IsSaveLoadButton(n))) continue;
    const core::ConfigPoint& p = c.quickButtonPos[n - 1];
    if (mx >= p.x && mx < p.x + gQuickButtonWidths[n - 1] && my >= p.y && my < p.y + gQuickButtonHeights[n - 1]) {
      hover = n;
    }
  }
  if (hover != 0 && HoverRefused(hover)) hover = 0;
  const int previous = gQuickButtonHover;
  gQuickButtonHover = hover;
  if (hover == 0) return;
  State(hover) = kQuickHover;
  if (hover != previous) QuickOps().playSystemSound(kSoundHover);
}

int HandleQuickButtonClick(int) {
  if (!ButtonsLive() || core::gBlockingEffect == core::kEffectEffect || !WindowShown()) return 0;
  TrackQuickButtonHover();
  const int n = gQuickButtonHover;
  if (n < 1 || n > kQuickButtons) return 0;
  if (gQuickButtonSofts[static_cast<std::size_t>(n - 1)][2] >= 0) State(n) = kQuickOn;
  ExecuteQuickButton(n);
  return 1;
}

void HandleQuickButtonRelease() {}

void ExecuteQuickButton(int action) {
  if (action < 1 || action > kQuickButtons) return;
  if (core::gSubScreen != core::kSubNone || core::gGameMode == core::kModeStopped ||
      core::gGameMode > core::kModeBattle || gEffectWaitMode != 0 || FullScreenPresentationRuns() ||
      core::gConfirmKind != 0) {
    return;
  }
  const QuickButtonOps& ops = QuickOps();
  ops.playSystemSound(kSoundClick);
  const int lock = gVarBankS[SysSlot::MenuLock];
  switch (action) {
    case 1:
      ToggleSkip(ops);
      break;
    case 2:
      if (WindowShown()) {
        ops.updateWindowMenuState(3);
        StartWindowCloseFade(1000);
        core::gSubScreen = core::kSubWindowHidden;
      }
      break;
    case 3:
      FinishMessageDisplay();
      ops.openListBacklog();
      break;
    case 4:
      ToggleAuto();
      break;
    case 5:
      if (lock == 0 && Playing()) {
        FinishMessageDisplay();
        if (ops.writeQuickSave() == 0) ops.openConfirmPanel(core::gConfirmQuickSaveText, screens::kConfirmNotice);
      }
      break;
    case 6:
      if (lock <= 1) {
        FinishMessageDisplay();
        ops.loadLatestQuickSave();
      }
      break;
    case 7:
      if (lock == 0) ops.openSaveLoadScreen(1, 0);
      break;
    case 8:
      FinishMessageDisplay();
      if (lock <= 1) ops.openSaveLoadScreen(0, 0);
      break;
    case 9:
      if (lock <= 2) ops.openConfigScreen(1);
      break;
    case 10:
      ops.playVoice(sound::gLastVoiceName);
      break;
    case 11:
    case 14:
    case 15:
      if (InReplay()) {
        ops.openConfirmPanel(core::gConfirmEndReplayText, screens::kConfirmEndReplay);
      } else {
        ops.openConfirmPanel(core::gConfirmExitText, screens::kConfirmExit);
      }
      break;
    case 12:
    case 13:
      FinishMessageDisplay();
      ops.runQuickButtonHook();
      break;
    case 16:
      ShowPanicPicture(ops);
      break;
    default:
      break;
  }
  gQuickButtonHover = 0;
  TrackQuickButtonHover();
}

}  // namespace koru::presentation
