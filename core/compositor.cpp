/*
 * Composes one frame of the game screen through ComposeFrame. Probe clears the screen and tests
 * the graphs with a 1 x 1 draw, ComposeContent picks what fills the frame, and DrawLetterbox
 * paints the bars last. A playing movie, a picture sequence or a picture sub-screen takes the
 * whole frame alone. Otherwise the game mode picks the clickmap, battle, gallery, staff roll,
 * selection tree or the layered scene, and the sub-screen, confirm panel, system menu and
 * transition are drawn over it. Every layer and screen draw goes through the table Steps returns,
 * and the blend mode is kit state that each step sets before drawing.
 */
#include "core/compositor.h"

#include <algorithm>

#include "core/display_mode.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "platform/kit_movie.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/random.h"
#include "presentation/background.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/hooks.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/objects.h"
#include "presentation/screen_shake.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/graphics_restore.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::core {

// Aggregate initialisation fills the fields in declaration order, so this list must keep the
// member order of ComposeSteps. The screen-mode entry is a captureless lambda around
// core::SetScreenMode, which converts to the plain function pointer the field holds.
ComposeSteps DefaultComposeSteps() {
  return ComposeSteps{
      presentation::DrawBackgroundLayer,
      presentation::DrawOverlayAtLayer,
      presentation::DrawObjectsAtLayer,
      presentation::DrawEffectLayer,
      presentation::DrawCharacterSprites,
      presentation::DrawMessageCells,
      presentation::DrawQuickButtons,
      presentation::DrawGameWindowHook,
      presentation::DrawChoices,
      presentation::DrawClickMap,
      screens::UpdateAndDrawBattle,
      screens::DrawViewScreen,
      screens::DrawStaffRoll,
      screens::DrawSelectionTree,
      screens::DrawListBacklog,
      screens::DrawConfigScreen,
      screens::DrawSaveLoadScreen,
      screens::DrawConfirmPanel,
      screens::DrawSystemMenu,
      [](int mode) { core::SetScreenMode(mode); },
      screens::UpdateWindowMenuState,
  };
}

// One shared table, built from the defaults on the first call; writing a field changes what every
// later frame calls.
ComposeSteps& Steps() {
  static ComposeSteps steps = DefaultComposeSteps();
  return steps;
}
KORU_FRESH_STATE(ComposeSteps, Steps());

namespace {

using platform::KitDrawGraph;
using platform::KitSetBlendMode;
using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

// The game screen's top-left inside the display. Every draw in this file is offset by it, and the
// letterbox bars are exactly as wide and as tall as it.
int X0() { return state::gDrawOriginX; }
int Y0() { return state::gDrawOriginY; }

// Every draw here uses kit blend mode 1; only the alpha, 0 to 255, changes from step to step.
void Blend(int alpha) { KitSetBlendMode(1, alpha); }

// Step 1: a draw of the 1 x 1 probe fails only when the graphs were lost, and
// then the display goes back to a window. The probe is made on first use.
void Probe() {
  platform::KitClearScreen();
  if (gProbeGraph < 0) gProbeGraph = platform::KitCreateGraph(1, 1, 0);
  // The probe is drawn at alpha 0 so it leaves no mark; only the draw's return value matters.
  Blend(0);
  if (KitDrawGraph(0, 0, gProbeGraph, 0) == -1) Steps().setScreenMode(0);
  // Restores full opacity and normal brightness for the steps that follow.
  Blend(255);
  platform::KitSetDrawBrightness(255, 255, 255);
}

// Example: origin (80, 0) with a 640 x 480 screen covers x 80..720, so the letterbox bars still
// frame the stretched graph.
void DrawStretchedOverScreen(int graph) {
  platform::KitDrawGraphStretched(X0(), Y0(), X0() + state::gScreenWidth, Y0() + state::gScreenHeight, graph, 0);
}

// Step 2: a playing movie or picture sequence fills the frame alone. True
// when it was drawn.
bool DrawFullScreenPresentation() {
  using namespace presentation;
  // Mode 2 with a live, unended movie. Once the kit no longer reports it playing, it is paused,
  // marked ended and the blocking wait is cleared. Its last picture is still drawn this frame, and
  // step 9 frees it on the next frame.
  if (presentation::gMovieMode == 2 && presentation::gMovieEnded == 0 && presentation::gMovieGraph != -1) {
    if (platform::KitIsGraphMoviePlaying(presentation::gMovieGraph) != 1) {
      platform::KitPauseGraphMovie(presentation::gMovieGraph, 0);
      presentation::gMovieEnded = 1;
      state::gBlockingEffect = state::kEffectNone;
    }
    DrawStretchedOverScreen(presentation::gMovieGraph);
    return true;
  }
  // Otherwise only mode 0 with a nonzero fps runs the picture sequence.
  if (presentation::gMovieMode != 0 || presentation::gFrameAnim.fps == 0) return false;
  const int64_t elapsed = platform::MillisecondsSince(presentation::gFrameAnim.startTime);
  // The index comes from wall-clock time, not from a count of frames, so slow frames skip
  // pictures. Example: 1400 ms at 15 fps gives 1400 * 15 / 1000 = 21.
  const int frame = static_cast<int>(elapsed * presentation::gFrameAnim.fps / 1000);
  // A picture is loaded only when the index changes, and the old graph is deleted first. File
  // numbers start at 1, so index 21 loads picture 22.
  if (frame != presentation::gFrameAnim.frame) {
    presentation::gFrameAnim.frame = frame;
    platform::KitDeleteGraph(presentation::gFrameAnim.graph);
    presentation::gFrameAnim.graph = platform::KitLoadGraph(AnimFramePath(presentation::gFrameAnimName, frame + 1, gFrameAnim.digits), 0);
    // A missing picture ends the sequence: fps 0 stops it in later frames, the blocking wait is
    // released and the window menu state is refreshed. The false return lets the normal content be
    // drawn in this same frame.
    if (gFrameAnim.graph == -1) {
      gFrameAnim.fps = 0;
      state::gBlockingEffect = state::kEffectNone;
      Steps().updateWindowMenuState(0);
      return false;
    }
  }
  DrawStretchedOverScreen(presentation::gFrameAnim.graph);
  return true;
}

// Step 5.8.1: advances the window fade and gives the window's and the text's
// opacity for this frame. False when the window is neither shown nor fading.
bool WindowAlphas(int& windowAlpha, int& textAlpha) {
  presentation::WindowFade& f = presentation::gWindowFade;
  const int opacity = gVarBankG[SettingSlot::WindowOpacity];
  // With no fade running, the window takes the configured opacity and the text is opaque. Whether
  // anything is drawn then depends only on the shown flag.
  if (f.framesLeft <= 0) {
    windowAlpha = opacity;
    textAlpha = 255;
    return gVarBankS[SysSlot::MessageWindowShown] != 0;
  }
  // The alpha runs on a 0..0xFFFF scale and steps once per call. On the last frame it snaps to the
  // target so rounding in the step cannot leave it short, and reaching fully opaque marks the
  // window shown.
  f.alpha += f.step;
  if (--f.framesLeft == 0) {
    f.alpha = f.target;
    if (f.target == 0xFFFF) gVarBankS[SysSlot::MessageWindowShown] = 1;
  }
  // Clamped because a step may overshoot before the last frame. Example: level 0x8000 with opacity
  // 200 gives a window alpha of 0x8000 * 200 >> 16 = 100 and a text alpha of 0x8000 >> 8 = 128.
  const int64_t level = std::clamp(f.alpha, 0, 0xFFFF);
  windowAlpha = static_cast<int>(level * opacity >> 16);
  textAlpha = static_cast<int>(level >> 8);
  // A running fade draws even while the shown flag is 0, so a fade-in is visible before it ends.
  return true;
}

// Step 5.8.2: the window, the text, the face, the name plate, the quick buttons.
void DrawMessageWindow(int windowAlpha, int textAlpha) {
  const int wx = X0() + gVarBankS[state::WindowGeometry::WindowX];
  const int wy = Y0() + gVarBankS[state::WindowGeometry::WindowY];
  // Style 1 skips the window frame, the face frame and the second window layer; the text, face and
  // name plate are still drawn.
  const bool fullText = gVarBankS[SysSlot::WindowStyle] == 1;
  Blend(windowAlpha);
  // Drawn at one opacity frame after frame: a copy made at that opacity is drawn without a mask.
  platform::KitKeepOpacityCopy(presentation::gTextWindowGraph);
  if (!fullText) KitDrawGraph(wx, wy, presentation::gTextWindowGraph, 1);
  Blend(textAlpha);
  Steps().drawMessageCells(textAlpha);
  // Set again after drawMessageCells so the face is drawn at the text alpha whatever blend that
  // step leaves.
  Blend(textAlpha);
  if (presentation::gFaceState != 0) {
    const int fx = X0() + presentation::gFaceX, fy = Y0() + presentation::gFaceY;
    KitDrawGraph(fx, fy, presentation::gFaceGraph, 1);
    if (presentation::gFacePartGraph != -1) KitDrawGraph(fx + presentation::gFacePartDx, fy + presentation::gFacePartDy, presentation::gFacePartGraph, 1);
    if (!fullText && presentation::gTextWindowFaceGraph != -1) KitDrawGraph(wx, wy, presentation::gTextWindowFaceGraph, 1);
  }
  // The second window layer is also left out while the window alpha is 0.
  if (windowAlpha != 0 && !fullText && presentation::gTextWindow2Graph != -1) KitDrawGraph(wx, wy, presentation::gTextWindow2Graph, 1);
  if (presentation::gNamePlateState != 0) {
    const state::ConfigRecord& c = state::gConfig;
    // The alternate style draws only the name text, at the config offsets from the window. The
    // normal style draws a base plate at the S bank position using the opacity setting rather than
    // the fading alpha, then the text over it at the text alpha.
    if (c.namePlateAltStyle != 0) {
      KitDrawGraph(wx + c.namePlateTextX, wy + c.namePlateTextY, presentation::gNamePlateGraph, 1);
    } else {
      const int px = wx + gVarBankS[state::WindowGeometry::NamePlateX];
      const int py = wy + gVarBankS[state::WindowGeometry::NamePlateY];
      Blend(gVarBankG[SettingSlot::WindowOpacity]);
      KitDrawGraph(px, py, presentation::gNamePlateBaseGraph, 1);
      Blend(textAlpha);
      KitDrawGraph(px + c.namePlateTextX, py + c.namePlateTextY, presentation::gNamePlateGraph, 1);
    }
  }
  // The quick buttons get a y offset of 0, and the per-game window hook draws last.
  Steps().drawQuickButtons(0);
  Steps().drawGameWindowHook();
}

// Step 5. False when the rest of the frame up to the letterbox is left out
// (the rewind backlog shows the scene and the window alone).
bool DrawScene() {
  ComposeSteps& s = Steps();
  presentation::UpdateScreenShake();
  // Back to front: background, objects at key 1, effect layer 0, sprites, effect layer 1, overlay
  // key 0, objects key 2; each later draw covers the earlier ones.
  s.drawBackgroundLayer();
  s.drawObjectsAtLayer(1);
  s.drawEffectLayer(0);
  s.drawCharacterSprites();
  s.drawEffectLayer(1);
  Blend(255);
  s.drawOverlayAtLayer(0);
  s.drawObjectsAtLayer(2);
  // With the list backlog open only the scene layers are drawn; ComposeContent then draws the
  // backlog over them.
  if (state::gSubScreen == state::kSubListBacklog) return true;

  int windowAlpha = 0, textAlpha = 0;
  if (WindowAlphas(windowAlpha, textAlpha)) DrawMessageWindow(windowAlpha, textAlpha);
  // A clickmap over the scene stops after the window, so the click icon, upper layers and choices
  // are not drawn.
  if (state::gGameMode == state::kModeClickMap) {
    s.drawClickMap();
    return true;
  }
  DrawClickWaitIcon();
  s.drawObjectsAtLayer(3);
  s.drawOverlayAtLayer(2);
  // False makes ComposeContent skip the sub-screens, panels, menu, transition and movie release;
  // the letterbox is still drawn.
  if (state::gSubScreen == state::kSubRewindBacklog) return false;
  if (state::gGameMode == state::kModeChoice) s.drawChoices();
  return true;
}

// Step 9: a movie that stopped last frame is let go.
void ReleaseEndedMovie() {
  using namespace presentation;
  // Runs on the frame after the movie was marked ended, because that frame returned early after
  // drawing the movie's last picture.
  if (presentation::gMovieEnded == 0) return;
  presentation::gMovieEnded = 0;
  // Clearing fps also stops any picture sequence.
  presentation::gFrameAnim.fps = 0;
  // The graph is deleted between two 100 ms sleeps, so a frame that releases a movie takes at
  // least 200 ms longer.
  platform::SleepMilliseconds(100);
  platform::KitDeleteGraph(presentation::gMovieGraph);
  presentation::gMovieGraph = -1;
  platform::SleepMilliseconds(100);
}

// Step 10: black bars around the game screen; the top bar stays off while the
// system menu is open, so the menu bar area shows.
void DrawLetterbox() {
  Blend(255);
  const int dw = state::gDisplayWidth, dh = state::gDisplayHeight;
  // Bit 1 draws the left and right bars, each X0 wide. Example: an 800-wide display with origin x
  // 80 gets bars over 0..80 and 720..800. Bit 2 draws the top and bottom bars, each Y0 tall.
  if (state::gLetterboxBars & 1) {
    platform::KitDrawBox(0, 0, X0(), dh, 0, 1);
    platform::KitDrawBox(dw - X0(), 0, dw, dh, 0, 1);
  }
  if (state::gLetterboxBars & 2) {
    if (screens::gSystemMenuMode == 0) platform::KitDrawBox(0, 0, dw, Y0(), 0, 1);
    platform::KitDrawBox(0, dh - Y0(), dw, dh, 0, 1);
  }
  // Each composed frame resets the lag frame count.
  state::gLagFrames = 0;
}

// Steps 2 to 9; the letterbox follows whatever this drew.
void ComposeContent() {
  ComposeSteps& s = Steps();
  // A full-screen movie or sequence returns before the sub-screens and panels; the letterbox still
  // follows.
  if (DrawFullScreenPresentation()) return;
  // A picture sub-screen is drawn unscaled at the origin and also skips everything after it.
  if (state::gSubScreen == state::kSubPicture) {
    KitDrawGraph(X0(), Y0(), presentation::gSubScreenPictureGraph, 0);
    return;
  }
  switch (state::gGameMode) {
    case state::kModeClickMap:
      // When gClickMapOverScene is 0 the clickmap is drawn alone; otherwise DrawScene draws the
      // scene and calls the clickmap after the window.
      if (presentation::gClickMapOverScene == 0) {
        s.drawClickMap();
      } else if (!DrawScene()) {
        return;
      }
      break;
    case state::kModeBattle:
      s.updateAndDrawBattle();
      break;
    case state::kModeGallery:
      s.drawViewScreen();
      break;
    case state::kModeStaffRoll:
      s.drawStaffRoll();
      break;
    case state::kModeSelectionTree:
      s.drawSelectionTree();
      break;
    default:
      if (!DrawScene()) return;
      break;
  }
  switch (state::gSubScreen) {
    case state::kSubListBacklog:
      s.drawListBacklog();
      break;
    case state::kSubConfig:
      s.drawConfigScreen();
      break;
    case state::kSubSaveLoad:
      s.drawSaveLoadScreen();
      break;
    default:
      break;
  }
  // The panel, the menu and the transition come last so they cover everything. The transition
  // advances only on frames that reach this point.
  if (state::gConfirmKind != 0) s.drawConfirmPanel();
  if (screens::gSystemMenuMode != 0) s.drawSystemMenu();
  if (presentation::gTransition.type != 0) presentation::StepTransition();
  Blend(255);
  ReleaseEndedMovie();
}

}  // namespace

// Call once per frame; the probe clears the screen first, so nothing drawn earlier in the frame
// survives.
void ComposeFrame() {
  Probe();
  ComposeContent();
  DrawLetterbox();
}

void DrawClickWaitIcon() {
  // Full opacity is set even when no icon is drawn.
  Blend(255);
  // While any condition fails the animation counters do not move, so the icon resumes from the
  // cell where it stopped.
  if (state::gSubScreen != state::kSubNone || state::gGameMode != state::kModeScene ||
      state::gScriptWait != state::kWaitPageClick || state::gSkipActive != 0 || state::gTextState != 0) {
    return;
  }
  const state::ConfigRecord& c = state::gConfig;
  // At least one cell, so a config value of 0 still gives a valid strip.
  const int frames = std::max(c.clickWaitFrames, 1);
  // A tick count of 0 or less freezes the icon on its current cell.
  if (c.clickWaitTicksPerFrame > 0 && ++gClickWaitTicks >= c.clickWaitTicksPerFrame) {
    ++gClickWaitFrame;
    gClickWaitTicks = 0;
  }
  // Ping-pong runs 0 .. frames - 1 and back without repeating the ends; a
  // strip of one cell has a period of one, not zero.
  const int period = std::max(c.clickWaitPingPong != 0 ? 2 * frames - 2 : frames, 1);
  // This also brings the frame back into range after the cell count or the ping-pong setting
  // changes.
  if (gClickWaitFrame < 0 || gClickWaitFrame >= period) gClickWaitFrame = 0;
  // Example: 4 cells in ping-pong give a period of 6 and cells 0, 1, 2, 3, 2, 1; frame 4 maps to 2
  // * 4 - 2 - 4 = 2.
  const int cell = gClickWaitFrame < frames ? gClickWaitFrame : 2 * frames - 2 - gClickWaitFrame;

  int ix = 0, iy = 0;
  // Style 0 takes the offset from the config, and styles 1 and 2 take it from the S bank; both are
  // offsets from the window. Any other style draws no icon.
  switch (gVarBankS[SysSlot::WindowStyle]) {
    case 0:
      ix = c.clickWaitX;
      iy = c.clickWaitY;
      break;
    case 1:
    case 2:
      ix = gVarBankS[state::WindowGeometry::ClickIconX];
      iy = gVarBankS[state::WindowGeometry::ClickIconY];
      break;
    default:
      return;
  }
  // The cell is cut from a horizontal strip: cell 3 of a 32-wide icon starts at x 96.
  platform::KitDrawGraphPart(X0() + gVarBankS[state::WindowGeometry::WindowX] + ix,
                             Y0() + gVarBankS[state::WindowGeometry::WindowY] + iy, cell * presentation::gClickIconWidth, 0,
                             presentation::gClickIconWidth, presentation::gClickIconHeight, presentation::gClickIconGraph, 1, 0);
}

}  // namespace koru::core
