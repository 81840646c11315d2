// The quick buttons on or beside the message window: drawing with hover zoom
// and the hover from the mouse (the clicks and the 16 actions are the screens'
// part, screens/quick_button_actions.h).
#include <algorithm>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
namespace G = state::WindowGeometry;

constexpr int kButtonSkip = 1;
constexpr int kButtonAuto = 4;
constexpr int kButtonOnPicture2 = 2;  // the toggle style marks button 2 with its own picture

bool InReplay() { return gVarBankS[SysSlot::PlayState] == 2; }
bool Playing() { return gVarBankS[SysSlot::PlayState] == 1; }
// Buttons 5 to 8 are hidden or dimmed during a replay, by the config's replay mode, and are never
// hovered there.
bool IsSaveLoadButton(int n) { return n >= 5 && n <= 8; }
bool ToggleStyle() { return state::gSystemDefs.quickButtonType == 1; }

// Buttons are numbered from 1, so button n keeps its state at index n - 1.
int32_t& State(int n) { return gQuickButtonStates[static_cast<std::size_t>(n - 1)]; }
bool Present(int n) { return State(n) != kQuickAbsent; }

// The modes in which the buttons live: the scene, a choice, a click map drawn over the scene.
bool ButtonsLive() {
  const int mode = state::gGameMode;
  return mode == state::kModeScene || mode == state::kModeChoice ||
         (mode == state::kModeClickMap && gClickMapOverScene != 0);
}

bool WindowShown() { return gVarBankS[SysSlot::MessageWindowShown] != 0; }

bool HoverRefused(int n) {
  const int lock = gVarBankS[SysSlot::MenuLock];
  // Skip refuses hover while the skip-mode setting is 0 and the line is unread; 5 and 7 need lock
  // 0 and normal play, 6 and 8 a lock below 2 and normal play; forced auto refuses every button.
  if (n == kButtonSkip && gVarBankG[SettingSlot::SkipMode] == 0 && gVarBankS[SysSlot::LineAlreadyRead] == 0) {
    return true;
  }
  if ((n == 5 || n == 7) && (lock >= 1 || !Playing())) return true;
  if ((n == 6 || n == 8) && (lock >= 2 || !Playing())) return true;
  return gVarBankS[SysSlot::ForcedAuto] != 0;
}

}  // namespace

bool QuickButtonsLive() { return ButtonsLive(); }

void DrawQuickButtons(int offsetY) {
  const state::ConfigRecord& c = state::gConfig;
  const state::SystemDefinitions& d = state::gSystemDefs;
  int baseX = state::gDrawOriginX, baseY = state::gDrawOriginY + offsetY;
  // Unless positions are absolute, they are relative to the message window's corner.
  if (c.quickButtonsAbsolute == 0) {
    baseX += gVarBankS[G::WindowX];
    baseY += gVarBankS[G::WindowY];
  }
  if (Present(kButtonSkip)) {
    // Skip and auto show as on while active; otherwise they drop to normal, except a hovered one,
    // which keeps its hover state.
    if (state::gSkipActive != 0) State(kButtonSkip) = kQuickOn;
    else if (gQuickButtonHover != kButtonSkip) State(kButtonSkip) = kQuickNormal;
  }
  if (Present(kButtonAuto)) {
    if (state::gAutoLevel != 0) State(kButtonAuto) = kQuickOn;
    else if (gQuickButtonHover != kButtonAuto) State(kButtonAuto) = kQuickNormal;
  }
  const int zoomMax = state::gQuickButtonZoomMax;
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
    // Zoom grows 10 a draw while hovered, up to the maximum, and shrinks 5 a draw otherwise; with
    // maximum 30 it reaches full size in 3 draws and returns in 6. A maximum of 0 leaves zoom as
    // it is.
    if (zoomMax != 0) zoom = gQuickButtonHover == n ? std::min(zoom + 10, zoomMax) : std::max(zoom - 5, 0);
    // Any state is clamped so the index picks one of the first three graphs.
    const int state = std::clamp(State(n), 0, 2);
    const auto& graphs = gQuickButtonGraphs[static_cast<std::size_t>(i)];
    const int x = baseX + c.quickButtonPos[i].x, y = baseY + c.quickButtonPos[i].y;
    const int w = gQuickButtonWidths[i], h = gQuickButtonHeights[i];
    platform::KitSetBlendMode(1, opacity);
    if (zoom > 0) {
      const int cx = x + w / 2, cy = y + h / 2;
      // Each half-size is scaled by (100 + zoom) percent about the button's centre: w 80 and zoom
      // 20 give hw 48, a picture 96 pixels wide.
      const int hw = w * (100 + zoom) / 200, hh = h * (100 + zoom) / 200;
      platform::KitDrawGraphStretched(cx - hw, cy - hh, cx + hw, cy + hh, graphs[static_cast<std::size_t>(state)], 1);
    } else if (ToggleStyle()) {
      // The toggle style draws only pictures 0 and 2; hover is shown by the overlay after the
      // loop.
      platform::KitDrawGraph(x, y, graphs[state >= kQuickOn ? 2 : 0], 1);
    } else if (state == kQuickHover) {
      platform::KitDrawGraph(x + d.quickButtonOnOffsetX, y + d.quickButtonOnOffsetY, graphs[1], 1);
    } else {
      platform::KitDrawGraph(x, y, graphs[static_cast<std::size_t>(state)], 1);
    }
  }
  // Restores full opacity so the last button's opacity does not carry into later drawing.
  platform::KitSetBlendMode(1, 255);
  const int hover = gQuickButtonHover;
  // The overlay is drawn over the hovered button at the on offset, button 2 using the second
  // toggle picture and every other button the first.
  if (ToggleStyle() && hover >= 1 && hover <= kQuickButtons) {
    const int graph = gQuickButtonToggleGraphs[hover == kButtonOnPicture2 ? 1 : 0];
    platform::KitDrawGraph(baseX + c.quickButtonPos[hover - 1].x + d.quickButtonOnOffsetX,
                           baseY + c.quickButtonPos[hover - 1].y + d.quickButtonOnOffsetY, graph, 1);
  }
}

void TrackQuickButtonHover() {
  // Inside the rewind backlog or later sub-screens, or with the window hidden, states and hover
  // stay untouched.
  if (state::gSubScreen >= state::kSubRewindBacklog || !WindowShown()) return;
  // Hover and on states fall back to normal on each call and are then set again from skip, auto
  // and the mouse.
  for (int32_t& state : gQuickButtonStates) {
    if (state > kQuickNormal) state = kQuickNormal;
  }
  if (Present(kButtonSkip) && (state::gSkipActive != 0 || state::gSkipRequested != 0)) State(kButtonSkip) = kQuickOn;
  if (Present(kButtonAuto) && state::gAutoLevel != 0) State(kButtonAuto) = kQuickOn;
  if (!ButtonsLive() || state::gBlockingEffect != state::kEffectNone) return;

  const state::ConfigRecord& c = state::gConfig;
  // The mouse in game-screen coordinates, as the input poll took it this frame.
  int mx = state::gMouseX, my = state::gMouseY;
  if (c.quickButtonsAbsolute == 0) {
    mx -= gVarBankS[G::WindowX];
    my -= gVarBankS[G::WindowY];
  }
  int hover = 0;
  // The first button in number order that contains the mouse wins; the hit box uses the unzoomed
  // size, and its right and bottom edges are outside.
  for (int n = 1; n <= kQuickButtons && hover == 0; ++n) {
    if (!Present(n) || (InReplay() && IsSaveLoadButton(n))) continue;
    const state::ConfigPoint& p = c.quickButtonPos[n - 1];
    if (mx >= p.x && mx < p.x + gQuickButtonWidths[n - 1] && my >= p.y && my < p.y + gQuickButtonHeights[n - 1]) {
      hover = n;
    }
  }
  // A refused button counts as no hover, so gQuickButtonHover becomes 0.
  if (hover != 0 && HoverRefused(hover)) hover = 0;
  const int previous = gQuickButtonHover;
  gQuickButtonHover = hover;
  if (hover == 0) return;
  State(hover) = kQuickHover;
  // The hover sound plays only on moving onto a different button, not on every call spent over the
  // same one.
  if (hover != previous) gQuickButtonHoverSound(sound::SystemSound::Hover);
}

}  // namespace koru::presentation
