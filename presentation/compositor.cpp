/*
 * Composes each frame of the game screen. ComposeFrame clears the screen and probes for lost
 * graphs, then draws exactly one base: a playing movie or picture sequence, a sub-screen picture,
 * a mode's own screen, or the layered scene. After the base it draws the open sub-screen, the
 * confirm panel, the system menu and a running transition, and last the letterbox bars. Every
 * drawing step goes through the replaceable table returned by Steps(). The choice of what to draw
 * rests on shared globals: game mode, sub-screen, the variable banks and the movie and
 * frame-sequence state.
 */
#include "presentation/compositor.h"

#include <algorithm>
#include <cstdio>

#include "core/config_record.h"
#include "core/display_mode.h"
#include "core/game_state.h"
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
#include "presentation/graphics_restore.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/battle.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/hooks.h"
#include "screens/save_load_screen.h"
#include "screens/selection_tree.h"
#include "screens/staff_roll.h"
#include "screens/system_menu.h"
#include "script/movies.h"
#include "script/sys_slots.h"
#include "script/variables.h"

namespace koru::presentation {

// Entries are given by position, so their order must follow the fields of ComposeSteps.
ComposeSteps DefaultComposeSteps() {
  return ComposeSteps{
      DrawBackgroundLayer,
      DrawOverlayAtLayer,
      DrawObjectsAtLayer,
      DrawEffectLayer,
      DrawCharacterSprites,
      DrawMessageCells,
      DrawQuickButtons,
      screens::DrawGameWindowHook,
      DrawChoices,
      DrawClickMap,
      screens::UpdateAndDrawBattle,
      screens::DrawViewScreen,
      screens::DrawStaffRoll,
      screens::DrawSelectionTree,
      screens::DrawListBacklog,
      screens::DrawConfigScreen,
      screens::DrawSaveLoadScreen,
      screens::DrawConfirmPanel,
      screens::DrawSystemMenu,
      core::SetScreenMode,
      screens::UpdateWindowMenuState,
  };
}

// Built once on first call; callers get a reference, so replacing an entry changes every later
// frame.
ComposeSteps& Steps() {
  static ComposeSteps steps = DefaultComposeSteps();
  return steps;
}

namespace {

using platform::KitDrawGraph;
using platform::KitSetBlendMode;
using script::gVarBankG;
using script::gVarBankS;
namespace SysSlot = script::SysSlot;
namespace SettingSlot = script::SettingSlot;

// Game drawing is shifted by this origin, and the letterbox fills the margin it leaves.
int X0() { return core::gDrawOriginX; }
int Y0() { return core::gDrawOriginY; }

// Every translucent draw below goes through this, and the frame puts the alpha back to 255 after
// it.
void Blend(int alpha) { KitSetBlendMode(1, alpha); }

// Step 1: a draw of the 1 x 1 probe fails only when the graphs were lost, and
// then the display goes back to a window. The probe is made on first use.
void Probe() {
  platform::KitClearScreen();
  if (gProbeGraph < 0) gProbeGraph = platform::KitCreateGraph(1, 1, 0);
  // Drawn at alpha 0, so the probe pixel never shows.
  Blend(0);
  if (KitDrawGraph(0, 0, gProbeGraph, 0) == -1) Steps().setScreenMode(0);
  Blend(255);
  platform::KitSetDrawBrightness(255, 255, 255);
}

void DrawStretchedOverScreen(int graph) {
  platform::KitDrawGraphStretched(X0(), Y0(), X0() + core::gScreenWidth, Y0() + core::gScreenHeight, graph, 0);
}

// Example: name "op", number 7, digits 3 gives "kr_jpg\op007.JPG"; clamping digits to 1..5 keeps
// the text well inside the buffer.
std::string FramePath(const std::string& name, int number, int digits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*d", std::clamp(digits, 1, 5), number);
  return "kr_jpg\\" + name + buffer + ".JPG";
}

// Step 2: a playing movie or picture sequence fills the frame alone. True
// when it was drawn.
bool DrawFullScreenPresentation() {
  using namespace script;
  // A stopped movie is paused, marked ended and its blocking effect cleared, but it is still drawn
  // this frame; ReleaseEndedMovie lets it go on a later frame.
  if (gMovieMode == 2 && gMovieEnded == 0 && gMovieGraph != -1) {
    if (platform::KitIsGraphMoviePlaying(gMovieGraph) != 1) {
      platform::KitPauseGraphMovie(gMovieGraph, 0);
      gMovieEnded = 1;
      core::gBlockingEffect = core::kEffectNone;
    }
    DrawStretchedOverScreen(gMovieGraph);
    return true;
  }
  // A picture sequence runs only with no movie mode and a non-zero rate.
  if (gMovieMode != 0 || gFrameAnim.fps == 0) return false;
  const int64_t elapsed = static_cast<int64_t>(platform::KitGetMilliseconds()) - gFrameAnim.startTime;
  // Example: 2500 ms elapsed at 12 fps gives frame 30, which loads file number 31.
  const int frame = static_cast<int>(elapsed * gFrameAnim.fps / 1000);
  // A file is loaded only when the frame index changes, and the previous graph is deleted first.
  if (frame != gFrameAnim.frame) {
    gFrameAnim.frame = frame;
    platform::KitDeleteGraph(gFrameAnim.graph);
    gFrameAnim.graph = platform::KitLoadGraph(FramePath(gFrameAnimName, frame + 1, gFrameAnim.digits), 0);
    // A missing file ends the sequence and returns false, so the scene is drawn in its place on
    // this same frame.
    if (gFrameAnim.graph == -1) {
      gFrameAnim.fps = 0;
      core::gBlockingEffect = core::kEffectNone;
      Steps().updateWindowMenuState(0);
      return false;
    }
  }
  DrawStretchedOverScreen(gFrameAnim.graph);
  return true;
}

// Step 5.8.1: advances the window fade and gives the window's and the text's
// opacity for this frame. False when the window is neither shown nor fading.
bool WindowAlphas(int& windowAlpha, int& textAlpha) {
  WindowFade& f = gWindowFade;
  const int opacity = gVarBankG[SettingSlot::WindowOpacity];
  // With no fade running, the window uses the opacity setting and the text is opaque, but only
  // when the shown flag is set.
  if (f.framesLeft <= 0) {
    windowAlpha = opacity;
    textAlpha = 255;
    return gVarBankS[SysSlot::MessageWindowShown] != 0;
  }
  // The fade level is fixed point in 0 .. 0xFFFF.
  f.alpha += f.step;
  if (--f.framesLeft == 0) {
    f.alpha = f.target;
    // Only a fade to full sets the shown flag; a fade to 0 leaves the flag as it is.
    if (f.target == 0xFFFF) gVarBankS[SysSlot::MessageWindowShown] = 1;
  }
  const int64_t level = std::clamp(f.alpha, 0, 0xFFFF);
  // Example: level 0x8000 and opacity 200 give window alpha 100 and text alpha 128.
  windowAlpha = static_cast<int>(level * opacity >> 16);
  textAlpha = static_cast<int>(level >> 8);
  return true;
}

// Step 5.8.2: the window, the text, the face, the name plate, the quick buttons.
void DrawMessageWindow(int windowAlpha, int textAlpha) {
  const int wx = X0() + gVarBankS[SysSlot::TextWindow + 2];
  const int wy = Y0() + gVarBankS[SysSlot::TextWindow + 3];
  // In window style 1 the window pictures are skipped, but the text, face and name plate still
  // draw.
  const bool fullText = gVarBankS[SysSlot::WindowStyle] == 1;
  Blend(windowAlpha);
  if (!fullText) KitDrawGraph(wx, wy, gTextWindowGraph, 1);
  Blend(textAlpha);
  Steps().drawMessageCells(textAlpha);
  // The text alpha is set again after the cell step, so the face draws at text opacity whatever
  // the step left behind.
  Blend(textAlpha);
  if (gFaceState != 0) {
    const int fx = X0() + gFaceX, fy = Y0() + gFaceY;
    KitDrawGraph(fx, fy, gFaceGraph, 1);
    if (gFacePartGraph != -1) KitDrawGraph(fx + gFacePartDx, fy + gFacePartDy, gFacePartGraph, 1);
    if (!fullText && gTextWindowFaceGraph != -1) KitDrawGraph(wx, wy, gTextWindowFaceGraph, 1);
  }
  // The second window layer goes over the face, and only while the window is visible.
  if (windowAlpha != 0 && !fullText && gTextWindow2Graph != -1) KitDrawGraph(wx, wy, gTextWindow2Graph, 1);
  if (gNamePlateState != 0) {
    const core::ConfigRecord& c = core::gConfig;
    // The alternate style puts the name text straight at a config offset from the window.
    // Otherwise a base plate is drawn at the window opacity at slots 12 and 13, with the text
    // offset from that plate.
    if (c.namePlateAltStyle != 0) {
      KitDrawGraph(wx + c.namePlateTextX, wy + c.namePlateTextY, gNamePlateGraph, 1);
    } else {
      const int px = wx + gVarBankS[SysSlot::TextWindow + 12];
      const int py = wy + gVarBankS[SysSlot::TextWindow + 13];
      Blend(gVarBankG[SettingSlot::WindowOpacity]);
      KitDrawGraph(px, py, gNamePlateBaseGraph, 1);
      Blend(textAlpha);
      KitDrawGraph(px + c.namePlateTextX, py + c.namePlateTextY, gNamePlateGraph, 1);
    }
  }
  Steps().drawQuickButtons(0);
  Steps().drawGameWindowHook();
}

// Step 5. False when the rest of the frame up to the letterbox is left out
// (the rewind backlog shows the scene and the window alone).
bool DrawScene() {
  ComposeSteps& s = Steps();
  // The shake offsets are worked out before any layer draws.
  UpdateScreenShake();
  s.drawBackgroundLayer();
  s.drawObjectsAtLayer(1);
  s.drawEffectLayer(0);
  s.drawCharacterSprites();
  s.drawEffectLayer(1);
  Blend(255);
  s.drawOverlayAtLayer(0);
  s.drawObjectsAtLayer(2);
  // The list backlog needs only the layers; returning true lets it draw over them.
  if (core::gSubScreen == core::kSubListBacklog) return true;

  int windowAlpha = 0, textAlpha = 0;
  if (WindowAlphas(windowAlpha, textAlpha)) DrawMessageWindow(windowAlpha, textAlpha);
  // A click map over the scene comes straight after the window. It skips the click-wait icon,
  // layer 3 objects, overlay layer 2 and the choices.
  if (core::gGameMode == core::kModeClickMap) {
    s.drawClickMap();
    return true;
  }
  DrawClickWaitIcon();
  s.drawObjectsAtLayer(3);
  s.drawOverlayAtLayer(2);
  // Returning false makes ComposeContent skip the sub-screens, panel, menu, transition and movie
  // release; the letterbox is still drawn.
  if (core::gSubScreen == core::kSubRewindBacklog) return false;
  if (core::gGameMode == core::kModeChoice) s.drawChoices();
  return true;
}

// Step 9: a movie that stopped last frame is let go.
void ReleaseEndedMovie() {
  using namespace script;
  if (gMovieEnded == 0) return;
  gMovieEnded = 0;
  // Clearing the rate also stops any picture sequence.
  gFrameAnim.fps = 0;
  platform::SleepMilliseconds(100);
  platform::KitDeleteGraph(gMovieGraph);
  gMovieGraph = -1;
  platform::SleepMilliseconds(100);
}

// Step 10: black bars around the game screen; the top bar stays off while the
// system menu is open, so the menu bar area shows.
void DrawLetterbox() {
  Blend(255);
  const int dw = core::gDisplayWidth, dh = core::gDisplayHeight;
  // Bit 0 draws the side bars and bit 1 the top and bottom bars, each as wide as the origin
  // offset.
  if (core::gLetterboxBars & 1) {
    platform::KitDrawBox(0, 0, X0(), dh, 0, 1);
    platform::KitDrawBox(dw - X0(), 0, dw, dh, 0, 1);
  }
  if (core::gLetterboxBars & 2) {
    if (screens::gSystemMenuMode == 0) platform::KitDrawBox(0, 0, dw, Y0(), 0, 1);
    platform::KitDrawBox(0, dh - Y0(), dw, dh, 0, 1);
  }
  core::gLagFrames = 0;
}

// Steps 2 to 9; the letterbox follows whatever this drew.
void ComposeContent() {
  ComposeSteps& s = Steps();
  // This returns before ReleaseEndedMovie. An ended movie fails the gMovieEnded test on the next
  // frame, so that frame draws the scene and releases it.
  if (DrawFullScreenPresentation()) return;
  // A sub-screen picture replaces all content; only the letterbox follows it.
  if (core::gSubScreen == core::kSubPicture) {
    KitDrawGraph(X0(), Y0(), gSubScreenPictureGraph, 0);
    return;
  }
  switch (core::gGameMode) {
    case core::kModeClickMap:
      // A click map with its own picture draws alone; one over the scene goes through DrawScene.
      if (gClickMapOverScene == 0) {
        s.drawClickMap();
      } else if (!DrawScene()) {
        return;
      }
      break;
    case core::kModeBattle:
      s.updateAndDrawBattle();
      break;
    case core::kModeGallery:
      s.drawViewScreen();
      break;
    case core::kModeStaffRoll:
      s.drawStaffRoll();
      break;
    case core::kModeSelectionTree:
      s.drawSelectionTree();
      break;
    default:
      if (!DrawScene()) return;
      break;
  }
  switch (core::gSubScreen) {
    case core::kSubListBacklog:
      s.drawListBacklog();
      break;
    case core::kSubConfig:
      s.drawConfigScreen();
      break;
    case core::kSubSaveLoad:
      s.drawSaveLoadScreen();
      break;
    default:
      break;
  }
  // The panel, then the menu, then the transition are drawn in that order, so each covers what
  // came before.
  if (core::gConfirmKind != 0) s.drawConfirmPanel();
  if (screens::gSystemMenuMode != 0) s.drawSystemMenu();
  if (gTransition.type != 0) StepTransition();
  Blend(255);
  ReleaseEndedMovie();
}

}  // namespace

void ComposeFrame() {
  Probe();
  ComposeContent();
  DrawLetterbox();
}

void UpdateScreenShake() {
  // Clearing first leaves only the current mode's offsets non-zero.
  for (int32_t& o : gShakeOffsets) o = 0;
  Shake& s = gShake;
  const int amplitude = s.amplitude;
  // Random offset in -amplitude .. amplitude - 1; none for an amplitude of 0.
  auto swing = [amplitude] { return amplitude > 0 ? platform::NextRandom() % (2 * amplitude) - amplitude : 0; };
  if (s.mode >= 1 && s.mode <= 3 && (s.divisor <= 0 || s.remaining <= 0)) {
    // Nothing left to decay from: the shake is over before it moves.
    s.mode = 0;
    core::gBlockingEffect = core::kEffectNone;
    return;
  }
  const int64_t decay = s.remaining;
  switch (s.mode) {
    case 1:
    case 2: {
      // Example: amplitude 8, divisor 10, remaining 5 gives 4, negated to -4 because 5 is odd. The
      // sign flips each time remaining drops.
      int32_t offset = static_cast<int32_t>(amplitude * decay / s.divisor);
      if (s.remaining & 1) offset = -offset;
      gShakeOffsets[s.mode == 1 ? 2 : 3] = offset;
      break;
    }
    case 3:
      // The random swing shrinks with the remaining count, like modes 1 and 2.
      gShakeOffsets[2] = static_cast<int32_t>(swing() * decay / s.divisor);
      gShakeOffsets[3] = static_cast<int32_t>(swing() * decay / s.divisor);
      break;
    case 4:
      gShakeOffsets[0] = swing();
      gShakeOffsets[1] = swing();
      break;
    default:
      break;
  }
  // The remaining count drops once every three calls. Mode 4 with remaining 0 never counts down
  // and keeps shaking until changed.
  if (s.remaining > 0 && ++s.frameCounter >= 3) {
    s.frameCounter = 0;
    if (--s.remaining == 0) {
      s.mode = 0;
      core::gBlockingEffect = core::kEffectNone;
    }
  }
}

void DrawClickWaitIcon() {
  Blend(255);
  // The icon shows only in scene mode with no sub-screen, while waiting for a page click, not
  // skipping, with text state 0.
  if (core::gSubScreen != core::kSubNone || core::gGameMode != core::kModeScene ||
      core::gScriptWait != core::kWaitPageClick || core::gSkipActive != 0 || core::gTextState != 0) {
    return;
  }
  const core::ConfigRecord& c = core::gConfig;
  const int frames = std::max(c.clickWaitFrames, 1);
  // A ticks-per-frame value of 0 or less holds the icon on one cell.
  if (c.clickWaitTicksPerFrame > 0 && ++gClickWaitTicks >= c.clickWaitTicksPerFrame) {
    ++gClickWaitFrame;
    gClickWaitTicks = 0;
  }
  // Ping-pong runs 0 .. frames - 1 and back without repeating the ends; a
  // strip of one cell has a period of one, not zero.
  const int period = std::max(c.clickWaitPingPong != 0 ? 2 * frames - 2 : frames, 1);
  if (gClickWaitFrame < 0 || gClickWaitFrame >= period) gClickWaitFrame = 0;
  // Example: 4 cells with ping-pong give period 6; frame 4 shows cell 2 and frame 5 shows cell 1.
  const int cell = gClickWaitFrame < frames ? gClickWaitFrame : 2 * frames - 2 - gClickWaitFrame;

  int ix = 0, iy = 0;
  // Style 0 takes its position from the config, and styles 1 and 2 from slots 0 and 1. Other
  // styles draw no icon. The position is relative to the window at slots 2 and 3.
  switch (gVarBankS[SysSlot::WindowStyle]) {
    case 0:
      ix = c.clickWaitX;
      iy = c.clickWaitY;
      break;
    case 1:
    case 2:
      ix = gVarBankS[SysSlot::TextWindow];
      iy = gVarBankS[SysSlot::TextWindow + 1];
      break;
    default:
      return;
  }
  platform::KitDrawGraphPart(X0() + gVarBankS[SysSlot::TextWindow + 2] + ix,
                             Y0() + gVarBankS[SysSlot::TextWindow + 3] + iy, cell * gClickIconWidth, 0,
                             gClickIconWidth, gClickIconHeight, gClickIconGraph, 1, 0);
}

int CaptureScreenToSoftImage() {
  // Each call replaces the previous capture and returns the copy call's result.
  platform::KitDeleteSoftImage(gScreenCapture);
  gScreenCapture = platform::KitCreateSoftImage(core::gScreenWidth, core::gScreenHeight);
  return platform::KitCopyScreenToSoftImage(X0(), Y0(), X0() + core::gScreenWidth, Y0() + core::gScreenHeight,
                                            gScreenCapture);
}

}  // namespace koru::presentation
