// The message window's modes, its tint and its open and close fades.
#include "presentation/message_window.h"

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
namespace G = state::WindowGeometry;

// Fade frames are the time divided by this: 600 ms gives 10 frames, and anything under 120 ms
// gives fewer than two, which the fades below treat as instant.
constexpr int kFadeMillisecondsPerFrame = 60;

// Quotient for a grid computed from the record; a pitch of 0 gives an empty grid
// rather than a division by zero.
int GridCount(int length, int pitch) { return pitch > 0 ? length / pitch : 0; }

// The characters per line and lines per page of a text area, from the record or
// worked out from the area when the record asks for that.
void SetTextGrid(int charsPerLine, int linesPerPage, int areaWidth, int areaHeight, int charPitch, int linePitch) {
  // With the auto grid flag, the record's own counts are dropped and both are worked out from the
  // area and the pitches.
  if (state::gConfig.autoTextGrid != 0) {
    // One column less than fits: a 640-pixel area at pitch 24 gives 26 - 1 = 25 characters.
    charsPerLine = GridCount(areaWidth, charPitch) - 1;
    // Ten pixels of the height are left out first: a 130-pixel area at pitch 30 gives 120 / 30 = 4
    // lines.
    linesPerPage = GridCount(areaHeight - 10, linePitch);
  }
  gVarBankS[G::CharsPerLine] = charsPerLine;
  gModeCharsPerLine = charsPerLine;
  gVarBankS[G::LinesPerPage] = linesPerPage;
}

void SetPitches(int charPitch, int linePitch) {
  gVarBankS[G::CharPitch] = charPitch;
  gVarBankS[G::LinePitch] = linePitch;
  gTextPitchX = charPitch;
  gTextPitchY = linePitch;
}

}  // namespace

void LoadTextWindowPicture(int rebuildGraph) {
  platform::KitReleaseSoftImage(gTextWindowSoft);
  gTextWindowSoft = gSystemPictureLoader("sys_tw");
  platform::SoftImage* image = platform::GetSoftImage(gTextWindowSoft);
  if (image && gVarBankG[SettingSlot::WindowTintOn] != 0) {
    // One flat colour; the alpha keeps the window's shape.
    const auto b = static_cast<uint8_t>(gVarBankG[SettingSlot::WindowTint0]);
    // Pixels are four bytes with blue first; the three tint slots fill bytes 0-2 and byte 3 is
    // left as it was.
    const auto g = static_cast<uint8_t>(gVarBankG[SettingSlot::WindowTint0 + 1]);
    const auto r = static_cast<uint8_t>(gVarBankG[SettingSlot::WindowTint0 + 2]);
    for (std::size_t i = 0; i + 3 < image->pixels.size(); i += 4) {
      image->pixels[i] = b;
      image->pixels[i + 1] = g;
      image->pixels[i + 2] = r;
    }
  }
  // Mode 0 passes 0 here because SetTextWindowMode rebuilds the window graph itself at its end.
  if (rebuildGraph != 0) ReplaceGraph(gTextWindowGraph, gTextWindowSoft);
}

void SetTextWindowMode(int mode) {
  // Setting the current mode again reloads nothing.
  if (mode == gVarBankS[SysSlot::WindowStyle]) return;
  gVarBankS[SysSlot::WindowStyle] = mode;
  const state::ConfigRecord& c = state::gConfig;
  switch (mode) {
    case 0: {
      gVarBankS[G::WindowX] = c.windowX;
      gVarBankS[G::WindowY] = c.windowY;
      gVarBankS[G::TextOffsetX] = c.textOffsetX;
      gVarBankS[G::TextOffsetY] = c.textOffsetY;
      gVarBankS[G::TextAreaWidth] = c.textAreaWidth;
      gVarBankS[G::TextAreaHeight] = c.textAreaHeight;
      SetTextGrid(c.charsPerLine, c.linesPerPage, c.textAreaWidth, c.textAreaHeight, c.charPitch, c.linePitch);
      SetPitches(c.charPitch, c.linePitch);
      gVarBankS[G::NamePlateX] = c.namePlateX;
      gVarBankS[G::NamePlateY] = c.namePlateY;
      LoadTextWindowPicture(0);
      platform::KitReleaseSoftImage(gTextWindow2Soft);
      gTextWindow2Soft = gSystemPictureLoader("sys_tw2");
      platform::KitReleaseSoftImage(gTextWindowFaceSoft);
      gTextWindowFaceSoft = gSystemPictureLoader("sys_tw_face");
      ReplaceGraph(gTextWindow2Graph, gTextWindow2Soft);
      ReplaceGraph(gTextWindowFaceGraph, gTextWindowFaceSoft);
      // A nonzero result means no size was read, so the record's window size stands in.
      if (platform::KitGetSoftImageSize(gTextWindowSoft, &gTextWindowWidth, &gTextWindowHeight) != 0) {
        gTextWindowWidth = c.windowWidth;
        gTextWindowHeight = c.windowHeight;
      }
      break;
    }
    // Full-screen text puts the window at the origin and uses the record's novel fields; no
    // picture is loaded, and the window graph is not rebuilt below.
    case 1:
      gVarBankS[G::WindowX] = 0;
      gVarBankS[G::WindowY] = 0;
      gVarBankS[G::TextOffsetX] = c.novelTextX;
      gVarBankS[G::TextOffsetY] = c.novelTextY;
      gVarBankS[G::TextAreaWidth] = c.novelTextAreaWidth;
      gVarBankS[G::TextAreaHeight] = c.novelTextAreaHeight;
      SetTextGrid(c.novelCharsPerLine, c.novelLinesPerPage, c.novelTextAreaWidth, c.novelTextAreaHeight,
                  c.novelCharPitch, c.novelLinePitch);
      SetPitches(c.novelCharPitch, c.novelLinePitch);
      break;
    case 2: {
      // Only the pitches change; position, text area and grid stay as the mode before left them,
      // and the custom picture is not tinted.
      SetPitches(c.charPitch, c.linePitch);
      platform::KitReleaseSoftImage(gTextWindowSoft);
      gTextWindowSoft = gSystemPictureLoader(gCustomWindowPictureName);
      int w = 0, h = 0;
      if (platform::KitGetSoftImageSize(gTextWindowSoft, &w, &h) == 0) {
        gTextWindowWidth = w;
        gTextWindowHeight = h;
      }
      break;
    }
    default:
      break;
  }
  // Every mode but 1 rebuilds the window graph from gTextWindowSoft, including modes the switch
  // does not know.
  if (mode != 1) ReplaceGraph(gTextWindowGraph, gTextWindowSoft);
}

bool WindowFadeRunning() { return gWindowFade.framesLeft != 0; }

void StartWindowOpenFade(int time) {
  if (gVarBankS[SysSlot::MessageWindowShown] == 1) return;
  const int frames = time / kFadeMillisecondsPerFrame;
  WindowFade& f = gWindowFade;
  if (frames < 2 || state::gSkipActive != 0) {
    gVarBankS[SysSlot::MessageWindowShown] = 1;
    f.alpha = 0xFFFF;
    f.framesLeft = 0;
    return;
  }
  // The step starts from the current level, so an open that interrupts a close goes on from where
  // it stands: from 0 over 10 frames the step is 6553.
  f.step = (0xFFFF - f.alpha) / frames;
  f.target = 0xFFFF;
  f.framesLeft = frames;
}

void StartWindowCloseFade(int time) {
  WindowFade& f = gWindowFade;
  // Only a hidden window with no fade running is left alone; a close started during an opening
  // fade turns it round.
  if (gVarBankS[SysSlot::MessageWindowShown] == 0 && f.framesLeft == 0) return;
  const int frames = time / kFadeMillisecondsPerFrame;
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  if (frames < 2 || state::gSkipActive != 0) {
    f.alpha = 0;
    f.framesLeft = 0;
    return;
  }
  // The step is negative and starts from the current level: 0xFFFF over 5 frames gives -13107.
  f.step = -f.alpha / frames;
  f.target = 0;
  f.framesLeft = frames;
}

}  // namespace koru::presentation
