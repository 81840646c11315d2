/*
 * Runs the confirmation panel. OpenConfirmPanel loads the panel, button and message pictures as
 * soft images, places the panel and its buttons around the screen centre and builds graphs from
 * them. Each frame, DrawConfirmPanel plays the opening stretch, the fading notice, the name entry
 * or the two buttons. The hover and click handlers read the same ConfirmPanelState, whose
 * animation field holds them off while it plays, and a yes runs the kind's action. The open kind
 * lives in state::gConfirmKind, and CloseConfirmPanel releases every picture and resets both.
 */
#include "screens/dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_text.h"
#include "platform/kit_text_input.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/message_cells.h"
#include "presentation/movies.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/replay_end.h"
#include "screens/save_load_screen.h"
#include "screens/scene_reset.h"
#include "screens/system_menu.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

// The button pictures, in the order ConfirmPanelState keeps them.
enum ButtonPicture { kOk = 0, kOkHover = 1, kYes = 2, kYesHover = 3, kNo = 4, kNoHover = 5 };
// Indexed by ButtonPicture, so this order must match that enum, as the panel state's buttonSofts
// and buttonGraphs do.
constexpr const char* kButtonPictures[6] = {"sys_panel_o1", "sys_panel_o2", "sys_panel_y1",
                                            "sys_panel_y2", "sys_panel_n1", "sys_panel_n2"};
constexpr char kPanelBackPicture[] = "sys_panel_back";
constexpr char kPanelPicture[] = "sys_panel";

// System sounds.

// The title mode that keeps the game's variables: back to the title without asking.
constexpr int kTitleModeTitleKeep = 2;
// Frames of the opening stretch: each one adds a sixteenth of the panel's height about its middle,
// so on frame 7 the panel is 14/16 tall, and the idle draw then shows it whole.
constexpr int kOpeningFrames = 7;
// Frames after a yes before the blink may close the panel; it closes on the next frame that shows
// yes, which is frame 24.
constexpr int kBlinkFrames = 20;
constexpr int kNameChars = 12;
// The name's glyphs are never set smaller than this to fit the panel.
constexpr int kSmallestNameFieldSize = 12;
// Pixels of panel the longest name and its cursor leave round the OK button.
constexpr int kNameFieldButtonGap = 2;
// Player name slots: gNameEntryIndex must lie in 0-3, and the user strings run NAME1 to NAME4.
constexpr int kNameSlots = 4;

ConfirmPanelState& Panel() { return gConfirmPanel; }
int Kind() { return state::gConfirmKind; }

// Only these kinds have yes and no buttons and run AcceptYes.
bool TwoButtonKind(int kind) {
  switch (kind) {
    case kConfirmExit:
    case kConfirmTitle:
    case kConfirmOversave:
    case kConfirmDelete:
    case kConfirmLoad:
    case kConfirmEndReplay:
    case kConfirmOvercopy: return true;
    default: return false;
  }
}

// The name entry and the OK panel have one button; a notice draws none but
// answers in both areas.
bool HasButton1Area(int kind) { return kind != kConfirmNameEntry && kind != kConfirmOkOnly; }

// Half-open box of one button's size at (x, y), tested against the mouse without the draw origin
// that drawing adds.
bool MouseInButton(int x, int y) {
  const ConfirmPanelState& p = Panel();
  const int mx = state::gMouseX, my = state::gMouseY;
  return mx >= x && mx < x + p.buttonWidth && my >= y && my < y + p.buttonHeight;
}

// 0 none, 1 the yes area, 2 the no or OK area; area 2 is tested first, so it wins where the two
// overlap.
int ButtonUnderMouse() {
  const ConfirmPanelState& p = Panel();
  if (MouseInButton(p.x2, p.y2)) return 2;
  if (HasButton1Area(Kind()) && MouseInButton(p.x1, p.y1)) return 1;
  return 0;
}

// The prompt's lines: a script or a _sys_mes line can only write a break as the two
// characters "\n" (found as whole characters, since a trail byte may be a
// backslash); the engine's own texts may hold line feeds.
std::vector<std::string> SplitLines(const std::string& text) {
  // Example: a written break in "Save?\nSure" gives "Save?" and "Sure"; an empty text gives one
  // empty line, and a trailing break leaves an empty last line.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t written = platform::SjisFind(text, "\\n", start);
    // Whichever break comes first ends the line; npos for both makes this the last line.
    const std::size_t at = std::min(feed, written);
    lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return lines;
    // A line feed is one byte, a written break two.
    start = at + (at == feed ? 1 : 2);
  }
}

void SizeOf(int soft, int32_t& width, int32_t& height) {
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(soft, &w, &h);
  width = w;
  height = h;
}

// The message as a picture of the panel's size with the lines centred on it.
int TextMessage(const std::string& text) {
  const ConfirmPanelState& p = Panel();
  const int soft = platform::KitCreateSoftImage(p.panelWidth, p.panelHeight);
  // When the image cannot be made, this -1 becomes messageSoft.
  if (soft < 0) return -1;
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  const std::vector<std::string> lines = SplitLines(text);
  const int n = static_cast<int>(lines.size());
  // The text block is centred vertically on this: the configured height, or a quarter of the way
  // down the panel.
  const int lineHeight = state::gConfig.confirmLineHeight != 0 ? state::gConfig.confirmLineHeight : p.panelHeight / 4;
  const int pitch = state::gConfig.charPitch;
  for (int i = 0; i < n; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    // Each byte counts as half a pitch, so a double-byte character counts as a whole one; e.g.
    // panel 400, 20 bytes, pitch 24 gives x = (400 - 240) / 2 = 80.
    const int x = (p.panelWidth - static_cast<int>(line.size()) * pitch / 2) / 2;
    // Lines lie 32 pixels apart, centred on lineHeight: three lines with lineHeight 40 start at 8,
    // 40 and 72.
    presentation::DrawStringToSoftImage(line, x, 32 * i + lineHeight - 16 * (n - 1), soft, pitch);
  }
  return soft;
}

// The field opens on the current name, which Enter keeps.
void StartNameInput() {
  ConfirmPanelState& p = Panel();
  p.textInput = platform::KitCreateTextInput(kNameChars, 1, 0, 0, 0, 0);
  platform::KitSetTextInputString(p.textInput, state::gNameSlots[gNameEntryIndex]);
  platform::KitActivateTextInput(p.textInput);
}

// Shift-JIS made of double-byte characters only.
bool AllDoubleByte(const std::string& name) {
  // An odd length cannot be all pairs; only the first byte of each pair is checked.
  if (name.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < name.size(); i += 2) {
    if (!platform::IsSjisLeadByte(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

// Enter in the entry, or its OK button. A name with a one-byte character, or
// one with a character that has no Shift-JIS form, is refused: the entry
// starts again on the next frame, on the name as it was.
void AcceptName() {
  ConfirmPanelState& p = Panel();
  std::string name;
  // Any non-zero result is refused just like a one-byte name.
  const bool converted = platform::KitGetTextInputString(p.textInput, &name) == 0;
  // An emptied field takes the slot's default name.
  if (converted && name.empty()) name = state::gDefaultNames[gNameEntryIndex];
  if (!converted || !AllDoubleByte(name)) {
    platform::KitDeleteAllTextInputs();
    return;
  }
  state::gNameSlots[gNameEntryIndex] = name;
  WriteNameSettings();
  CloseConfirmPanel();
}

// Where the name's line starts in the panel: across, and down.
constexpr int kNameFieldX = 80;
// For a 160-pixel panel the line starts 100 pixels down.
int NameFieldY() { return Panel().panelHeight * 3 / 4 - 20; }

// The size of the name's glyphs: the prompt's full-width characters above it (not
// the kit's small default), or smaller where the longest name the entry takes
// (kNameChars full-width characters, the cursor after them) would otherwise run
// out of the panel, or under the OK button or against it: a gap is left round it.
int NameFieldSize() {
  const ConfirmPanelState& p = Panel();
  const int left = p.panelX + kNameFieldX, top = p.panelY + NameFieldY();
  // The OK button's box, widened by the gap on every side.
  const int buttonLeft = p.x2 - kNameFieldButtonGap, buttonTop = p.y2 - kNameFieldButtonGap;
  const int buttonRight = p.x2 + p.buttonWidth + kNameFieldButtonGap;
  const int buttonBottom = p.y2 + p.buttonHeight + kNameFieldButtonGap;
  std::string longest;
  // Full-width blanks stand for the widest line of kNameChars characters.
  for (int i = 0; i < kNameChars; ++i) longest += "\x81\x40";  // full-width blanks
  // Starts at the prompt's pitch. A pitch of 12 or less is returned unchecked, and the loop stops
  // at 12 even when nothing fits.
  int size = std::max(state::gConfig.charPitch, 1);
  for (; size > kSmallestNameFieldSize; --size) {
    // One more pixel for the cursor after the last character.
    const int right = left + platform::MeasureTextAt(longest, size) + 1;
    const int bottom = top + size;
    const bool inPanel = right <= p.panelX + p.panelWidth && bottom <= p.panelY + p.panelHeight;
    // Clear when the line lies wholly to one side of the widened box.
    const bool clearOfButton = right <= buttonLeft || left >= buttonRight || bottom <= buttonTop || top >= buttonBottom;
    if (inPanel && clearOfButton) break;
  }
  return size;
}

void DrawNameEntry(int px, int py) {
  ConfirmPanelState& p = Panel();
  // Input states: -1 remakes the field on the current name, 0 is still editing, 1 accepts, and 2
  // writes the default name back and closes.
  switch (platform::KitGetTextInputState(p.textInput)) {
    case -1:
      platform::KitDeleteTextInput(p.textInput);
      StartNameInput();
      break;
    case 0: {
      const int kitSize = platform::KitGetDefaultFontSize();
      // The kit's default size is changed only for this draw and then restored, so other kit text
      // keeps its size.
      platform::KitSetDefaultFontSize(NameFieldSize());
      platform::KitDrawTextInput(px + kNameFieldX, py + NameFieldY(), p.textInput);
      // The IME's conversion text sits 30 pixels in from the panel's left and 30 above its bottom.
      platform::KitDrawImeText(px + 30, py + p.panelHeight - 30);
      platform::KitSetDefaultFontSize(kitSize);
      break;
    }
    case 1: AcceptName(); break;
    case 2:
      state::gNameSlots[gNameEntryIndex] = state::gDefaultNames[gNameEntryIndex];
      WriteNameSettings();
      CloseConfirmPanel();
      break;
    default: break;
  }
}

void DrawNotice(int px, int py) {
  ConfirmPanelState& p = Panel();
  // One step per drawn frame; the whole notice lasts 32 frames.
  const int n = ++p.noticeFrame;
  int alpha = 0;
  // Alpha rises by 32 over frames 1-7 (32 to 224), holds 255 for 8-23, falls from 255 at 24 to 31
  // at 31, and is 0 from 32 on.
  if (n < 8) {
    alpha = n * 32;
  } else if (n < 24) {
    alpha = 255;
  } else if (n < 32) {
    alpha = 255 - (n - 24) * 32;
  }
  platform::KitSetBlendMode(1, alpha);
  platform::KitDrawGraph(px, py, p.panelGraph, 1);
  if (p.messageIsPicture) {
    // Unlike the main draw, a picture here starts at the layout offset, never centred.
    platform::KitDrawGraph(px + state::gConfirmImageLayout[0], py + state::gConfirmImageLayout[1], p.messageGraph, 1);
  } else {
    platform::KitDrawGraph(px, py, p.messageGraph, 1);
  }
  platform::KitSetBlendMode(1, 255);
  // The panel closes after drawing its first fully transparent frame.
  if (alpha == 0) CloseConfirmPanel();
}

// A button picture, or `fallback` when that picture is missing.
int ButtonGraph(int picture, int fallback) {
  const ConfirmPanelState& p = Panel();
  // Missing yes pictures fall back to the OK ones.
  return p.buttonGraphs[picture] >= 0 ? p.buttonGraphs[picture] : p.buttonGraphs[fallback];
}

void DrawTwoButtons(int x0, int y0) {
  ConfirmPanelState& p = Panel();
  bool drawYes = true;
  // Only a blink hides the yes button; the no button is drawn on every frame.
  if (p.animation == kPanelBlinking || p.animation == kPanelBlinkingToTitle) {
    ++p.animationFrame;
    // Yes shows on frames whose bit 2 is clear: 1-3, 8-11, 16-19, 24 on.
    drawYes = (p.animationFrame & 4) == 0;
    // The blink to the title never closes the panel here.
    if (p.animation == kPanelBlinking && p.animationFrame > kBlinkFrames && drawYes) {
      CloseConfirmPanel();
      return;
    }
  }
  platform::KitDrawGraph(x0 + p.x2, y0 + p.y2, p.buttonGraphs[p.hovered == 2 ? kNoHover : kNo], 1);
  if (!drawYes) return;
  const int yes = p.hovered == 1 ? ButtonGraph(kYesHover, kOkHover) : ButtonGraph(kYes, kOk);
  platform::KitDrawGraph(x0 + p.x1, y0 + p.y1, yes, 1);
}

void AcceptYes() {
  ConfirmPanelState& p = Panel();
  p.animation = kPanelBlinking;
  p.animationFrame = 0;
  switch (Kind()) {
    case kConfirmExit:
      ResetScene();
      // Quitting is only flagged here; the panel keeps blinking until DrawTwoButtons closes it.
      state::gQuitRequested = 1;
      sound::PlaySystemSound(sound::SystemSound::Click);
      break;
    case kConfirmTitle:
      ResetScene();
      gVarBankS[SysSlot::PlayState] = 0;
      presentation::SetBackground("S000", 133);
      p.animation = kPanelBlinkingToTitle;
      // The transition started by SetBackground ends before the title script starts.
      presentation::WaitTransitionEnd();
      script::StartScript(kTitleScript, 0);
      CloseConfirmPanel();
      break;
    case kConfirmOversave:
    case kConfirmDelete:
    case kConfirmLoad:
    case kConfirmOvercopy:
      ExecuteSaveLoadAction();
      sound::PlaySystemSound(sound::SystemSound::Click);
      break;
    case kConfirmEndReplay:
      EndReplay();
      sound::PlaySystemSound(sound::SystemSound::Click);
      break;
    default: break;
  }
}

void ReleasePictures() {
  ConfirmPanelState& p = Panel();
  // Handles are released but not reset; CloseConfirmPanel clears the state right after.
  for (int32_t* graph : {&p.backGraph, &p.panelGraph, &p.messageGraph}) platform::KitReleaseGraph(*graph);
  for (int32_t* soft : {&p.backSoft, &p.panelSoft, &p.messageSoft}) platform::KitReleaseSoftImage(*soft);
  for (int i = 0; i < 6; ++i) {
    platform::KitReleaseGraph(p.buttonGraphs[i]);
    platform::KitReleaseSoftImage(p.buttonSofts[i]);
  }
}

}  // namespace

void OpenConfirmPanel(const std::string& text, int kind) {
  // Kinds outside 1-10 are ignored.
  if (kind < kConfirmNameEntry || kind > kConfirmOkOnly) return;
  // No panel opens while the frame animation runs at a non-zero rate.
  if (presentation::gFrameAnim.fps != 0) return;
  // There are four player names.
  if (kind == kConfirmNameEntry && (gNameEntryIndex < 0 || gNameEntryIndex >= kNameSlots)) return;
  // In this title mode, going to the title and ending the replay ask nothing: the action runs and
  // no panel opens.
  if (state::gTitleMode == kTitleModeTitleKeep) {
    if (kind == kConfirmTitle) {
      ResetScene();
      gVarBankS[SysSlot::PlayState] = 0;
      presentation::SetBackground("S000", 133);
      script::StartScript(kTitleScript, 0);
      return;
    }
    if (kind == kConfirmEndReplay) {
      EndReplay();
      return;
    }
  }
  // An open panel is closed first, so its pictures and text input are released before the state is
  // reset.
  if (state::gConfirmKind != kConfirmNone) CloseConfirmPanel();

  sound::PlaySystemSound(sound::SystemSound::Open);
  UpdateWindowMenuState(3);
  ConfirmPanelState& p = Panel();
  p = ConfirmPanelState{};
  presentation::FinishMessageDisplay();
  state::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;

  // Only the back picture is optional; the panel and the six buttons are always loaded.
  if (resources::CanLoadPicture(kPanelBackPicture)) p.backSoft = resources::LoadSystemPicture(kPanelBackPicture);
  p.panelSoft = resources::LoadSystemPicture(kPanelPicture);
  for (int i = 0; i < 6; ++i) p.buttonSofts[i] = resources::LoadSystemPicture(kButtonPictures[i]);
  SizeOf(p.panelSoft, p.panelWidth, p.panelHeight);
  // Every button is taken to have the no button's size.
  SizeOf(p.buttonSofts[kNo], p.buttonWidth, p.buttonHeight);

  if (!text.empty() && text[0] == '>') {
    p.messageIsPicture = true;
    // Only the width is kept; the height is read and dropped.
    p.messageSoft = resources::LoadPicture(text.substr(1));
    int32_t height = 0;
    SizeOf(p.messageSoft, p.messageWidth, height);
  } else {
    p.messageSoft = TextMessage(text);
  }

  const int w = state::gScreenWidth, h = state::gScreenHeight;
  const state::ConfigRecord& c = state::gConfig;
  p.panelX = (w - p.panelWidth) / 2;
  p.panelY = (h - p.panelHeight) / 2;
  // Yes is centred at a quarter of the panel's width and no at three quarters, both 16 pixels
  // above its bottom, then moved by the config offsets. E.g. screen 800x600, panel 400x200, button
  // 80x32: the panel lies at 200,200, x1 is 260, x2 460, and y1 and y2 are 352.
  p.x1 = p.panelX + p.panelWidth / 4 - p.buttonWidth / 2 + c.confirmYesDX;
  p.x2 = p.panelX + 3 * p.panelWidth / 4 - p.buttonWidth / 2 + c.confirmNoDX;
  p.y1 = p.panelY + p.panelHeight - p.buttonHeight + c.confirmYesDY - 16;
  p.y2 = p.panelY + p.panelHeight - p.buttonHeight + c.confirmNoDY - 16;
  // The single OK button goes midway between them: 360 in the example above.
  if (kind == kConfirmOkOnly) p.x2 = (p.x1 + p.x2) / 2;
  if (gVarBankG[SettingSlot::CursorToDefault] != 0) {
    // The pointer goes one pixel inside the x1,y1 corner; unlike the hit tests, this adds the draw
    // origin.
    platform::KitSetMousePosition(state::gDrawOriginX + p.x1 + 1, state::gDrawOriginY + p.y1 + 1);
  }

  RebuildConfirmPanelGraphs();
  state::gConfirmKind = kind;
  p.hovered = 0;
  // The name entry starts editing at once and the notice starts its fade; the other kinds play the
  // opening stretch.
  if (kind == kConfirmNameEntry) {
    StartNameInput();
  } else if (kind == kConfirmNotice) {
    p.noticeFrame = 0;
  } else {
    p.animation = kPanelOpening;
    p.animationFrame = 0;
  }
}

void DrawConfirmPanel() {
  const int kind = Kind();
  if (kind == kConfirmNone) return;
  ConfirmPanelState& p = Panel();
  const int x0 = state::gDrawOriginX, y0 = state::gDrawOriginY;
  const int px = x0 + p.panelX, py = y0 + p.panelY;
  // A notice draws only itself as it fades, with no back picture and no buttons.
  if (kind == kConfirmNotice) return DrawNotice(px, py);

  platform::KitSetBlendMode(1, 255);
  platform::KitDrawGraph(x0, y0, p.backGraph, 1);
  if (p.animation == kPanelOpening) {
    const int c = ++p.animationFrame;
    // The half-height grows by a sixteenth of the panel's height per frame, e.g. a 160-pixel panel
    // is 20 tall on frame 1 and 140 on frame 7; no message or buttons are drawn while it opens.
    const int f = c * p.panelHeight / 16;
    const int middle = py + p.panelHeight / 2;
    platform::KitDrawGraphStretched(px, middle - f, px + p.panelWidth, middle + f, p.panelGraph, 1);
    if (c >= kOpeningFrames) p.animation = kPanelIdle;
    return;
  }
  platform::KitDrawGraph(px, py, p.panelGraph, 1);
  if (p.messageIsPicture) {
    const int (&layout)[3] = state::gConfirmImageLayout;
    // A non-zero layout[2] centres the picture on the layout x rather than starting it there.
    const int centring = layout[2] != 0 ? p.messageWidth / 2 : 0;
    platform::KitDrawGraph(px + layout[0] - centring, py + layout[1], p.messageGraph, 1);
  } else {
    platform::KitDrawGraph(px, py, p.messageGraph, 1);
  }
  if (kind == kConfirmNameEntry) {
    // The name entry's OK button takes the second button's place, so area 2 answers it.
    platform::KitDrawGraph(x0 + p.x2, y0 + p.y2, p.buttonGraphs[p.hovered == 2 ? kOkHover : kOk], 1);
    DrawNameEntry(px, py);
  } else if (kind == kConfirmOkOnly) {
    platform::KitDrawGraph(x0 + p.x2, y0 + p.y2, p.buttonGraphs[p.hovered == 2 ? kOkHover : kOk], 1);
  } else if (TwoButtonKind(kind)) {
    DrawTwoButtons(x0, y0);
  }
}

void TrackConfirmPanelHover() {
  if (Kind() == kConfirmNone) return;
  ConfirmPanelState& p = Panel();
  // Hover is not tracked during the opening or a blink.
  if (p.animation != kPanelIdle) return;
  const int hovered = ButtonUnderMouse();
  if (hovered == p.hovered) return;
  p.hovered = hovered;
  // The sound plays on entering a button, not on leaving it.
  if (hovered != 0) sound::PlaySystemSound(sound::SystemSound::Hover);
}

void HandleConfirmPanelClick(int buttons) {
  const int kind = Kind();
  if (kind == kConfirmNone) return;
  ConfirmPanelState& p = Panel();
  // Clicks are ignored while a chosen yes blinks.
  if (p.animation == kPanelBlinking || p.animation == kPanelBlinkingToTitle) return;
  // A click during the opening ends it and is then handled at once.
  if (p.animation == kPanelOpening) p.animation = kPanelIdle;
  // The right button cancels any kind, the name entry too, and stores no name.
  if ((buttons & platform::kMouseRight) != 0) {
    sound::PlaySystemSound(sound::SystemSound::Cancel);
    CloseConfirmPanel();
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0) return;
  const int button = ButtonUnderMouse();
  if (button == 2) {
    if (kind == kConfirmNameEntry) {
      AcceptName();
    } else {
      sound::PlaySystemSound(sound::SystemSound::Cancel);
      CloseConfirmPanel();
    }
  } else if (button == 1 && TwoButtonKind(kind)) {
    AcceptYes();
  }
}

void CloseConfirmPanel() {
  ConfirmPanelState& p = Panel();
  ReleasePictures();
  if (p.textInput >= 0) platform::KitDeleteTextInput(p.textInput);
  p = ConfirmPanelState{};
  state::gConfirmKind = kConfirmNone;
  // The window menu is restored only when no sub-screen is open.
  if (state::gSubScreen == state::kSubNone) UpdateWindowMenuState(0);
}

void RebuildConfirmPanelGraphs() {
  ConfirmPanelState& p = Panel();
  // Each graph is released before it is remade, so repeated calls replace graphs rather than add
  // them.
  auto remake = [](int32_t& graph, int32_t soft) {
    platform::KitReleaseGraph(graph);
    graph = platform::KitCreateGraphFromSoftImage(soft);
  };
  remake(p.backGraph, p.backSoft);
  remake(p.panelGraph, p.panelSoft);
  remake(p.messageGraph, p.messageSoft);
  for (int i = 0; i < 6; ++i) remake(p.buttonGraphs[i], p.buttonSofts[i]);
}

void WriteNameSettings() {
  // The names-changed flag is 1 when any of the four names differs from its default.
  int changed = 0;
  for (int i = 0; i < kNameSlots; ++i) {
    if (state::gNameSlots[i] != state::gDefaultNames[i]) changed = 1;
  }
  state::gNamesChanged = changed;
  gVarBankS[SysSlot::NamesChanged] = changed;
  // Writes the edited slot's NAME string and each one after it; e.g. index 1 writes NAME2 to
  // NAME4, and a negative index writes all four.
  for (int k = std::max(gNameEntryIndex, 0) + 1; k <= kNameSlots; ++k) {
    state::WriteUserString("NAME" + std::to_string(k), state::gNameSlots[k - 1]);
  }
}

}  // namespace koru::screens
