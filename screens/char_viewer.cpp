/*
 * Runs the character viewer screen, which shows game characters with a chosen body and face over a
 * chosen background and lets the player step through them with on-screen arrows. A definition is
 * read first: ResetCharViewerDefinition, then ReadCharViewerHeaderKey for header keys and
 * ReadCharViewerItemLine for each character's lines. SetUpCharViewer then prepares the view state,
 * loads the pictures, shows the first choice and opens the message text. Each frame,
 * DrawCharViewer draws the background, the characters, the optional message window and the fading
 * controls. Clicks pass through HitTestCharViewer to a hit code, which HandleCharViewerClick turns
 * into a step. All shared state lives in the gCharViewer* globals, and gOpen guards closing and
 * rebuilding.
 */
#include "screens/char_viewer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/folder_file.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "resources/picture_sets.h"
#include "screens/gallery.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using resources::GetParamFieldNumber;
using state::gVarBankS;
namespace Geometry = state::WindowGeometry;

// The controls' fade is a percentage: 0 is fully shown and 100 fully gone. It moves 20 per
// DrawCharViewer call, so hiding or showing takes five frames.
constexpr int kFadeStep = 20;
constexpr int kFadeGone = 100;
constexpr int kScrollBand = 100;  // the top and bottom bands of scroll mode
// Pixels the mouse must move vertically from the press point before a press in the scroll band
// becomes a drag.
constexpr int kDragSlack = 5;
// Pixels the sprite moves per wheel call, however many steps the wheel reports.
constexpr int kWheelStep = 100;
// Values of gCharViewerScrollState; 0 means no press is in progress.
constexpr int kScrollPressed = 5;
constexpr int kScrollDragging = 6;
// The message window is made for this many lines: a message file keeps at most two after its name
// line, and only lines beyond two raise the block.
constexpr int kMessageLines = 2;
// Only this many leading bytes of the message file are read.
constexpr std::size_t kMessageFileLimit = 64 * 1024;
constexpr uint32_t kWhite = 0xFFFFFF;
// Used only when the viewer closes and the saved background comes back; the other SetBackground
// calls here pass -1.
constexpr int kBackgroundTransition = 1;

// "　": the name of a message file whose first line is empty.
constexpr char kFullWidthBlank[] = "\x81\x40";
// "メッセージ機能の説明" and the two lines shown while there is no message file.
constexpr char kExplanationTitle[] = "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x8b\x40\x94\x5c\x82\xcc\x90\xe0\x96\xbe";
// The first line in two parts, "インストールフォルダに" and "以下のファイルを作成すると":
// a window whose line cannot hold it whole breaks it there rather than leaving its
// last character alone on a line.
constexpr char kExplanationLine1Head[] =
    "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x83\x74\x83\x48\x83\x8b\x83\x5f\x82\xc9";
constexpr char kExplanationLine1Tail[] =
    "\x88\xc8\x89\xba\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xb7\x82\xe9\x82\xc6";
constexpr char kExplanationLine2[] =  // "『メッセージ．ＴＸＴ 』の内容が表示されます。"
    "\x81\x77\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x81\x44\x82\x73\x82\x77\x82\x73\x20\x81\x78\x82\xcc\x93\xe0"
    "\x97\x65\x82\xaa\x95\x5c\x8e\xa6\x82\xb3\x82\xea\x82\xdc\x82\xb7\x81\x42";

// The pictures loaded by name (the panel, the darkening picture and the title
// plate are made apart).
struct NamedPicture {
  // Slot in both gCharViewerPictures and gCharViewerGraphs.
  int index;
  const char* name;
};
// Each hovered variant sits kCvOn slots after its normal picture, which is how Hovered and
// DrawButtonPicture find it.
constexpr NamedPicture kControlPictures[] = {
    {kCvLeft, "charview_left"},        {kCvItem, "charview_item"},        {kCvRight, "charview_right"},
    {kCvHide, "charview_hide"},        {kCvBack, "charview_back"},        {kCvOn + kCvLeft, "charview_left_on"},
    {kCvOn + kCvItem, "charview_item_on"}, {kCvOn + kCvRight, "charview_right_on"},
    {kCvOn + kCvHide, "charview_hide_on"}, {kCvOn + kCvBack, "charview_back_on"},
};
// Loaded only when charview_ax_c can be loaded, so a set without axis pictures leaves these slots
// as they were.
constexpr NamedPicture kAxisPictures[] = {
    {kCvAxis, "charview_ax_l"},      {kCvAxis + 1, "charview_ax_c"},   {kCvAxis + 2, "charview_ax_r"},
    {kCvAxisOn, "charview_ax_l_on"}, {kCvAxisOn + 1, "charview_ax_c_on"}, {kCvAxisOn + 2, "charview_ax_r_on"},
};
// Loaded as a group only when charview_text exists.
constexpr NamedPicture kTextPictures[] = {
    {kCvText, "charview_text"},  {kCvTextOn, "charview_text_on"}, {kCvTextHover, "charview_text_onm"},
    {kCvWindow, "charview_TW"},  {kCvWindow2, "charview_TW2"},    {kCvHelp, "charview_help"},
    {kCvHelpOn, "charview_help_on"},
};

// True between SetUpCharViewer and CloseCharViewer; CloseCharViewer and RebuildCharViewerGraphs do
// nothing while it is false.
bool gOpen = false;
KORU_FRESH_STATE(CharViewerLocals, gOpen);

int X0() { return state::gDrawOriginX; }
int Y0() { return state::gDrawOriginY; }
int W() { return state::gScreenWidth; }
int H() { return state::gScreenHeight; }
int Pitch() { return state::gConfig.charPitch; }

// The modulo stays non-negative for steps below zero. For example, Wrap(-1, 5) gives 4 and Wrap(5,
// 5) gives 0. Callers check that count is at least 1 before calling.
int Wrap(int value, int count) { return ((value % count) + count) % count; }

// These two labels mark the added nobody entry and a character whose CONDITION failed; neither has
// a sprite to look up.
bool NoSprite(const std::string& label) { return label == kCharViewerNobody || label == kCharViewerUnknown; }

// Pairs label, name part of a BODY, FACE, CHARA or GRA value, at most `limit`.
int ReadPairs(std::string_view value, int limit, std::string* labels, std::string* names) {
  // Up to 2*limit fields are read, and a trailing label without a name still counts as a pair. For
  // example, 5 fields make 3 pairs, and the third name is empty. Both arrays must hold limit
  // entries.
  const std::vector<std::string> fields = resources::GetParamFields(value, 2 * limit);
  const int pairs = static_cast<int>(fields.size() + 1) / 2;
  for (int i = 0; i < pairs; ++i) {
    labels[i] = fields[static_cast<std::size_t>(2 * i)];
    names[i] = static_cast<std::size_t>(2 * i + 1) < fields.size() ? fields[static_cast<std::size_t>(2 * i + 1)]
                                                                    : std::string();
  }
  return pairs;
}

template <std::size_t N>
void ReadNumbers(std::string_view value, std::array<int32_t, N>& out) {
  // Every element is set, one field per index, so a value shorter than the array still overwrites
  // the later elements.
  for (std::size_t i = 0; i < N; ++i) out[i] = GetParamFieldNumber(value, static_cast<int>(i));
}

// The character a position shows: the fixed one when CHR_FIX names one of the list.
int CharacterOf(int position) {
  // CHR_FIX's first number is 1-based. For example, 3 with five characters fixes character index 2
  // at every position. Otherwise the position's own choice is clamped to the table size, not to
  // the character count.
  const int fixed = gCharViewerFixed[0];
  if (fixed >= 1 && fixed <= gCharViewerCharCount) return fixed - 1;
  return std::clamp(gCharViewerChar[static_cast<std::size_t>(position)], 0, kCharViewerChars - 1);
}

// A body or face choice: the fixed one when it lies in the character's list.
int PartOf(int row, int choice, int count) {
  // Rows are 1 for body and 2 for face, and the fixed number is 1-based. A fixed value outside
  // 1..count leaves the player's choice in force.
  const int fixed = gCharViewerFixed[static_cast<std::size_t>(row)];
  return fixed >= 1 && fixed <= count ? fixed - 1 : choice;
}

int BodyOf(int position) {
  const int c = CharacterOf(position);
  // The count comes from the character actually shown, which may be the fixed one rather than the
  // position's own.
  return PartOf(1, gCharViewerBody[static_cast<std::size_t>(position)], gCharViewerBodyCounts[static_cast<std::size_t>(c)]);
}

int FaceOf(int position) {
  const int c = CharacterOf(position);
  return PartOf(2, gCharViewerFace[static_cast<std::size_t>(position)], gCharViewerFaceCounts[static_cast<std::size_t>(c)]);
}

// Gives an empty string for any index out of range, so a character with no bodies or faces
// composes its sprite name from the character name alone. The static keeps the returned reference
// valid.
const std::string& Listed(const CharViewerPartTable<std::string>& table, int c, int i, int count) {
  static const std::string none;
  return i >= 0 && i < count && i < kCharViewerParts ? table[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)]
                                                      : none;
}

void WriteLabel(int row, const std::string& text) {
  const int soft = gCharViewerLabelImages[static_cast<std::size_t>(row)];
  if (text.empty()) return;
  // The text is centred assuming each byte is half a pitch wide. For example, width 200, 8 bytes
  // and pitch 20 give a text width of 80 and x = 60. An empty text returns first and leaves the
  // image cleared.
  const int x = (gCharViewerLabelWidth - static_cast<int>(text.size()) * Pitch() / 2) / 2;
  presentation::DrawStringToSoftImage(text, x, 0, soft, Pitch());
}

// Fills all four channels with zero, clearing the label before the next write.
void ClearLabel(int row) { platform::KitFillSoftImage(gCharViewerLabelImages[static_cast<std::size_t>(row)], 0, 0, 0, 0); }

void LoadNamed(const NamedPicture& p) {
  gCharViewerPictures[static_cast<std::size_t>(p.index)] = resources::LoadPicture(p.name);
}

// The control pictures must load first, because the label images take their size from
// charview_item at the end.
void LoadPictures() {
  for (const NamedPicture& p : kControlPictures) LoadNamed(p);
  // The big panel is used only in scroll mode and only when it exists.
  const bool big = gCharViewerScrollMode != 0 && resources::CanLoadPicture("bigcv_panel");
  gCharViewerPictures[kCvPanel] = resources::LoadPicture(big ? "bigcv_panel" : "charview_panel");
  if (resources::CanLoadPicture("charview_ax_c")) {
    for (const NamedPicture& p : kAxisPictures) LoadNamed(p);
  }
  // The darkening picture is a screen-sized image filled with the colour packed by CHR_DARK,
  // unpacked in the same channel order it was packed.
  if (gCharViewerDarkGiven != 0) {
    const int dark = platform::KitCreateSoftImage(W(), H());
    const uint32_t c = gCharViewerDarkColour;
    platform::KitFillSoftImage(dark, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF);
    gCharViewerPictures[kCvDark] = dark;
  }
  if (resources::CanLoadPicture("charview_text")) {
    for (const NamedPicture& p : kTextPictures) LoadNamed(p);
  }
  // The title image is sized like the game's name area and starts cleared; DrawCharViewerTitle
  // writes names into it.
  gCharViewerPictures[kCvTitle] = platform::KitCreateSoftImage(state::gConfig.textAreaWidth, state::gConfig.namePlateHeight);
  platform::KitFillSoftImage(gCharViewerPictures[kCvTitle], 0, 0, 0, 0);
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(gCharViewerPictures[kCvItem], &w, &h);
  gCharViewerLabelWidth = w;
  // One label image per selector row, each as large as the item picture the label is drawn over.
  for (int32_t& soft : gCharViewerLabelImages) {
    soft = platform::KitCreateSoftImage(w, h);
    platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  }
}

// Rebuilds each picture's graph from its soft image, then uses mode 2 to rebuild the label graphs
// from what the refreshes last wrote.
void MakeGraphs() {
  for (int i = 0; i < kCharViewerPictures; ++i) {
    presentation::ReplaceGraph(gCharViewerGraphs[static_cast<std::size_t>(i)], gCharViewerPictures[static_cast<std::size_t>(i)]);
  }
  RefreshCharViewer(2);
}

// --- Clicks -------------------------------------------------------------------------------

void StepCharacter(int direction) {
  if (gCharViewerCharCount < 1) return;
  const auto p = static_cast<std::size_t>(gCharViewerAxis);
  gCharViewerChar[p] = Wrap(gCharViewerChar[p] + direction, gCharViewerCharCount);
  if (RefreshCharViewer(0) == 0) return;
  gCharViewerBody[p] = gCharViewerFace[p] = 0;
  RefreshCharViewer(0);
}

// Body (row 1) or face (row 2): on in the same direction past combinations that
// cannot be shown; after a whole round, back to the first body and face.
void StepPart(int row, int direction) {
  const auto p = static_cast<std::size_t>(gCharViewerAxis);
  const auto c = static_cast<std::size_t>(CharacterOf(gCharViewerAxis));
  const int count = row == 1 ? gCharViewerBodyCounts[c] : gCharViewerFaceCounts[c];
  if (count < 1) return;  // a character with no bodies or faces ("？？？") has nothing to step
  int32_t& choice = row == 1 ? gCharViewerBody[p] : gCharViewerFace[p];
  for (int n = 0; n < count; ++n) {
    choice = Wrap(choice + direction, count);
    if (RefreshCharViewer(0) == 0) return;
  }
  gCharViewerBody[p] = gCharViewerFace[p] = 0;
  RefreshCharViewer(0);
}

// --- Drawing ------------------------------------------------------------------------------

void DrawPicture(int index, int64_t x, int64_t y) {
  const int graph = gCharViewerGraphs[static_cast<std::size_t>(index)];
  if (graph < 0) return;
  platform::KitDrawGraph(presentation::ScreenCoordinate(X0() + x), presentation::ScreenCoordinate(Y0() + y), graph, 1);
}

void DrawThreeCharacters() {
  // The position edited is drawn last, in front of the darkening.
  static constexpr int kOrders[3][3] = {{2, 1, 0}, {0, 2, 1}, {0, 1, 2}};
  // Axis 1 draws sprite 0 last, axis 2 sprite 1 and axis 3 sprite 2, because sprite p holds axis
  // position p + 1.
  const int* order = kOrders[std::clamp(gCharViewerAxis, 1, 3) - 1];
  const int64_t fade = gCharViewerUiFade, w = W();
  for (int i = 0; i < 3; ++i) {
    const int p = order[i];
    if (i == 2 && gCharViewerGraphs[kCvDark] >= 0) {
      // The darkening fades with the controls: fade 0 gives 255, and fade 100 gives 0.
      platform::KitSetBlendMode(1, static_cast<int>((100 - fade) * 255 / 100));
      DrawPicture(kCvDark, 0, 0);
      platform::KitSetBlendMode(1, 255);
    }
    const int64_t left = presentation::gSpriteLefts[static_cast<std::size_t>(p)];
    // With the controls shown (fade 0), positions are pulled to half their spacing and shifted a
    // quarter screen left; with them gone (fade 100), x equals the sprite's own left. For example,
    // with w = 800 and left = 600, fade 0 gives 300 and fade 100 gives 600.
    const int64_t x = (left - w / 2) * (fade + 100) / 200 + w / 2 - w * (100 - fade) / 400;
    presentation::DrawSpritePositionAt(p, presentation::ScreenCoordinate(X0() + x),
                                       presentation::ScreenCoordinate(int64_t{Y0()} + presentation::gSpriteTops[static_cast<std::size_t>(p)]));
  }
}

// Scroll mode draws one sprite at the scroll offset, and the three-position layout is used only
// when an axis is set; otherwise one sprite is drawn at its own top.
void DrawCharacters() {
  platform::KitSetBlendMode(1, 255);
  if (gCharViewerScrollMode != 0) {
    presentation::DrawSpritePositionAt(0, presentation::ScreenCoordinate(int64_t{X0()} + presentation::gSpriteLefts[0]),
                                       presentation::ScreenCoordinate(int64_t{Y0()} + gCharViewerScrollOffset));
  } else if (gCharViewerAxis != 0) {
    DrawThreeCharacters();
  } else {
    presentation::DrawSpritePositionAt(0, presentation::ScreenCoordinate(int64_t{X0()} + presentation::gSpriteLefts[0]),
                                       presentation::ScreenCoordinate(int64_t{Y0()} + presentation::gSpriteTops[0]));
  }
}

// The lines of the message cells on screen.
int MessageRows() {
  int32_t rows = 0;
  // The cell count is capped at the cell table's size before the lines are scanned.
  const int count = std::min(presentation::gCellCount, presentation::kMaxMessageCells);
  for (int i = 0; i < count; ++i) rows = std::max(rows, presentation::gCellLines[static_cast<std::size_t>(i)]);
  return rows;
}

// Runs each frame while the text window is on. Mode 1 rereads the message file only when its time
// stamp has changed.
void DrawMessageWindow() {
  LoadCharViewerMessage(1);
  const int opacity = state::gVarBankG[state::SettingSlot::WindowOpacity];
  const int64_t wx = gVarBankS[Geometry::WindowX], wy = gVarBankS[Geometry::WindowY];
  const state::ConfigRecord& c = state::gConfig;
  platform::KitSetBlendMode(1, opacity);
  DrawPicture(kCvWindow, wx, wy);
  platform::KitSetBlendMode(1, 255);
  // The window is made for two lines: more are raised by half a line each, so the
  // block sits where two lines would and the last stays clear of the frame.
  const int raise = std::max(MessageRows() - kMessageLines, 0) * gVarBankS[Geometry::LinePitch] / 2;
  presentation::DrawMessageCellsShifted(255, -raise);
  if (presentation::gNamePlateState != presentation::kNamePlateHidden) {
    // In the alternative style the title is drawn at the text offset at full opacity. In the
    // standard style it is drawn at the plate position with the window's opacity, and the game's
    // plate graph goes over it.
    if (c.namePlateAltStyle != 0) {
      DrawPicture(kCvTitle, wx + c.namePlateTextX, wy + c.namePlateTextY);
    } else {
      const int64_t px = wx + gVarBankS[Geometry::NamePlateX], py = wy + gVarBankS[Geometry::NamePlateY];
      platform::KitSetBlendMode(1, opacity);
      DrawPicture(kCvTitle, px, py);
      platform::KitSetBlendMode(1, 255);
      if (presentation::gNamePlateGraph >= 0) {
        platform::KitDrawGraph(presentation::ScreenCoordinate(X0() + px + c.namePlateTextX),
                               presentation::ScreenCoordinate(Y0() + py + c.namePlateTextY), presentation::gNamePlateGraph, 1);
      }
    }
  }
  platform::KitSetBlendMode(1, opacity);
  // The second window picture goes over the text and title, and the blend mode is left at the
  // window's opacity for DrawControls or the final reset.
  DrawPicture(kCvWindow2, wx, wy);
}

int Hovered(int code, int picture) { return gViewHover == code ? picture + kCvOn : picture; }

void DrawButtonPicture(int button, int normal, int hovered) {
  const ViewRect& r = gViewButtonRects[static_cast<std::size_t>(button)];
  // A button whose rect has a negative x1 is not laid out and is not drawn.
  if (r.x1 < 0) return;
  DrawPicture(gViewHover == kHitFirstButton + button ? hovered : normal, r.x1, r.y1);
}

void DrawControls() {
  // Controls share the fade: at fade 100 the opacity is 0 and nothing is drawn.
  const int opacity = (100 - gCharViewerUiFade) * 255 / 100;
  if (opacity <= 0) return;
  platform::KitSetBlendMode(1, opacity);
  DrawPicture(kCvPanel, gCharViewerPanelX, gCharViewerPanelY);
  const auto& sx = gCharViewerSelectorX;
  const auto c = static_cast<std::size_t>(CharacterOf(gCharViewerAxis));
  for (int k = 0; k < kCharViewerRows; ++k) {
    // A row with any nonzero CHR_FIX value is neither drawn nor hit-tested, even when that value
    // is outside the list.
    if (gCharViewerFixed[static_cast<std::size_t>(k)] != 0) continue;
    const int64_t y = gCharViewerSelectorY[static_cast<std::size_t>(k)];
    DrawPicture(kCvItem, sx[1], y);
    const int label = gCharViewerLabelGraphs[static_cast<std::size_t>(k)];
    if (label >= 0) {
      platform::KitDrawGraph(presentation::ScreenCoordinate(int64_t{X0()} + sx[1]),
                             presentation::ScreenCoordinate(Y0() + y + gCharViewerLabelOffset), label, 1);
    }
    // Body and face rows show arrows only with two or more choices. The character row and the
    // background row always get 2 here, so their arrows always show.
    const int choices = k == 1 ? gCharViewerBodyCounts[c] : k == 2 ? gCharViewerFaceCounts[c] : 2;
    if (choices <= 1) continue;
    DrawPicture(Hovered(kHitCharRowLeft + 2 * k, kCvLeft), sx[0], y);
    DrawPicture(Hovered(kHitCharRowLeft + 2 * k + 1, kCvRight), sx[2], y);
  }
  DrawButtonPicture(kButtonHide, kCvHide, kCvOn + kCvHide);
  DrawButtonPicture(kButtonExit, kCvBack, kCvOn + kCvBack);
  DrawButtonPicture(kButtonHelp, kCvHelp, kCvHelpOn);
  // Axis buttons appear only outside scroll mode and only when AXIS_BTN was given. A button is lit
  // while hovered or while it is the position being edited.
  if (gCharViewerScrollMode == 0 && gCharViewerAxisGiven != 0) {
    for (int i = 0; i < 3; ++i) {
      const bool lit = gViewHover == kHitAxisFirst + i || gCharViewerAxis == i + 1;
      DrawPicture((lit ? kCvAxisOn : kCvAxis) + i, gCharViewerAxisButtons[static_cast<std::size_t>(i)], gCharViewerAxisButtons[3]);
    }
  }
  if (gCharViewerTextWinRect[0] >= 0) {
    // Hover takes precedence over the on state in choosing the picture.
    const int picture = gViewHover == kHitTextWindow ? kCvTextHover : gCharViewerTextWinOn != 0 ? kCvTextOn : kCvText;
    DrawPicture(picture, gCharViewerTextWinRect[0], gCharViewerTextWinRect[1]);
  }
}

// The box is half-open: a point on the right or bottom edge is outside.
bool InsideBox(int x, int y, int64_t left, int64_t top, int64_t width, int64_t height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

// The lines of a text file as the class library splits them (CR LF, LF or CR).
platform::StringList SplitLines(const std::string& text) {
  platform::StringList lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", from);
    if (end == std::string::npos) {
      lines.Add(text.substr(from));
      break;
    }
    lines.Add(text.substr(from, end - from));
    from = end + 1;
    if (text[end] == '\r' && from < text.size() && text[from] == '\n') ++from;
  }
  return lines;
}

void ShowMessage(const std::string& name, const platform::StringList& lines) {
  // The game's own plate is drawn over the title in the standard style: it shows
  // the same name, not the story's last speaker. A name wider than that plate shows
  // on the title alone, whole; the game's plate then shows nothing.
  int plateWidth = 0, plateHeight = 0;
  // A size query that returns 0 means the game's plate image exists; without it, any name fits.
  const bool plate = platform::KitGetSoftImageSize(presentation::gNamePlateSoft, &plateWidth, &plateHeight) == 0;
  // Width is the visible length times half a pitch. For example, 10 units at pitch 20 need 100
  // pixels of plate.
  const bool fitsPlate = !plate || presentation::VisibleTextLength(name) * Pitch() / 2 <= plateWidth;
  presentation::SetSpeakerName(fitsPlate ? name : std::string(kFullWidthBlank), -1);
  DrawCharViewerTitle(name, kWhite);
  presentation::RenderTextLinesInstant(static_cast<int>(kWhite), lines);
}

// The built-in help, while there is no message file: its two lines when the window's
// line holds the first whole, else three (the window then raises them, so the last
// stays clear of its frame).
void ShowExplanation() {
  const std::string head = kExplanationLine1Head, tail = kExplanationLine1Tail;
  gCharViewerMessageLines.Clear();
  // The length of the joined first line is compared against twice the window's CharsPerLine
  // setting.
  if (presentation::VisibleTextLength(head + tail) <= 2 * gVarBankS[Geometry::CharsPerLine]) {
    gCharViewerMessageLines.Add(head + tail);
  } else {
    gCharViewerMessageLines.Add(head);
    gCharViewerMessageLines.Add(tail);
  }
  gCharViewerMessageLines.Add(kExplanationLine2);
  ShowMessage(kExplanationTitle, gCharViewerMessageLines);
}

}  // namespace

// --- Definition -----------------------------------------------------------------------------

void ResetCharViewerDefinition() {
  gCharViewerCharCount = 0;
  gCharViewerBodyCounts.fill(0);
  gCharViewerFaceCounts.fill(0);
  gCharViewerBackgroundCount = 0;
  gCharViewerFixed.fill(0);
  gCharViewerSelectorY.fill(0);
  gCharViewerSelectorX.fill(0);
  gCharViewerLabelOffset = gCharViewerPanelX = gCharViewerPanelY = 0;
  gCharViewerAxisButtons.fill(0);
  gCharViewerAxisGiven = 0;
  gCharViewerScrollMode = 0;
  gCharViewerScrollState = gCharViewerScrollOffset = 0;
  gCharViewerTextWinRect = {-1, -1, -1, -1};
  gCharViewerTextWinOn = 0;
  gCharViewerDarkGiven = 0;
  gCharViewerDarkColour = 0;
}

// Returns false for a key it does not know so the caller can try other handlers; a repeated key
// overwrites the earlier value.
bool ReadCharViewerHeaderKey(const std::string& key, const std::string& value) {
  if (key == "GRA") {
    gCharViewerBackgroundCount =
        ReadPairs(value, kCharViewerParts, gCharViewerBackgroundLabels.data(), gCharViewerBackgroundPictures.data());
  } else if (key == "CHARA") {
    gCharViewerCharCount = ReadPairs(value, kCharViewerChars, gCharViewerCharLabels.data(), gCharViewerCharNames.data());
  } else if (key == "CHR_PANEL") {
    gCharViewerPanelX = GetParamFieldNumber(value, 0);
    gCharViewerPanelY = GetParamFieldNumber(value, 1);
  } else if (key == "CHR_TXT_OFS") {
    gCharViewerLabelOffset = GetParamFieldNumber(value, 0);
  } else if (key == "CHR_DARK") {
    // Fields 0-2 are red, green and blue, and field 3 the fourth channel, each clamped to 0..255.
    // For example, "0,0,0,128" packs to 0x80000000.
    auto channel = [&](int n) { return static_cast<uint32_t>(std::clamp(GetParamFieldNumber(value, n), 0, 255)); };
    gCharViewerDarkColour = channel(3) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
    gCharViewerDarkGiven = 1;
  } else if (key == "AXIS_BTN") {
    ReadNumbers(value, gCharViewerAxisButtons);
    gCharViewerAxisGiven = 1;
  } else if (key == "SCROLL") {
    gCharViewerScrollMode = GetParamFieldNumber(value, 0);
  } else if (key == "CHR_FIX") {
    ReadNumbers(value, gCharViewerFixed);
  } else if (key == "TEXTWIN") {
    ReadNumbers(value, gCharViewerTextWinRect);
  } else if (key == "SEL_Y") {
    ReadNumbers(value, gCharViewerSelectorY);
  } else if (key == "SEL_X") {
    ReadNumbers(value, gCharViewerSelectorX);
  } else {
    return false;
  }
  return true;
}

// Lines for indexes outside the table, and unknown keys, are ignored.
void ReadCharViewerItemLine(int character, const std::string& key, const std::string& value) {
  if (character < 0 || character >= kCharViewerChars) return;
  const auto c = static_cast<std::size_t>(character);
  if (key == "CONDITION") {
    // When the flag is set, the line changes nothing. Otherwise the character becomes the unknown
    // entry with no bodies or faces, though a BODY or FACE line read afterwards sets its counts
    // again.
    if (state::TestGlobalFlag(GetParamFieldNumber(value, 0)) != 0) return;
    gCharViewerCharLabels[c] = gCharViewerCharNames[c] = kCharViewerUnknown;
    gCharViewerBodyCounts[c] = gCharViewerFaceCounts[c] = 0;
  } else if (key == "BODY") {
    gCharViewerBodyCounts[c] = ReadPairs(value, kCharViewerParts, gCharViewerBodyLabels[c].data(), gCharViewerBodyNames[c].data());
  } else if (key == "FACE") {
    gCharViewerFaceCounts[c] = ReadPairs(value, kCharViewerParts, gCharViewerFaceLabels[c].data(), gCharViewerFaceNames[c].data());
  }
}

// --- The viewer -------------------------------------------------------------------------------

void SetUpCharViewer() {
  gCharViewerAxis = 0;
  gCharViewerChar.fill(0);
  gCharViewerBody.fill(0);
  gCharViewerFace.fill(0);
  gCharViewerBackground = 0;
  gCharViewerHidden = gCharViewerUiFade = 0;
  gCharViewerScrollState = gCharViewerScrollOffset = 0;
  gCharViewerTextWinOn = 0;
  gCharViewerMessageStamp = 0;
  // With AXIS_BTN, the nobody entry is appended after the listed characters. For example, five
  // characters put nobody at index 5 and make the count 6. Editing starts at the middle position,
  // and positions 1 and 3 start as nobody.
  if (gCharViewerAxisGiven != 0) {
    // Three positions: "なし" is one more entry, which must fit the forty.
    gCharViewerCharCount = std::min(gCharViewerCharCount, kCharViewerChars - 1);
    const auto nobody = static_cast<std::size_t>(gCharViewerCharCount);
    gCharViewerCharLabels[nobody] = kCharViewerNobody;
    gCharViewerCharNames[nobody].clear();
    gCharViewerBodyCounts[nobody] = gCharViewerFaceCounts[nobody] = 0;
    ++gCharViewerCharCount;
    gCharViewerAxis = 2;
    gCharViewerChar[1] = gCharViewerChar[3] = static_cast<int32_t>(nobody);
  }
  LoadPictures();
  gOpen = true;
  // Mode 0 writes the sprites and labels, and mode 1 writes the background, all before MakeGraphs
  // reads the label images.
  RefreshCharViewer(0);
  RefreshCharViewer(1);
  // The graphs, the labels' among them, are made from what the refreshes wrote: the
  // viewer opens showing its choice.
  MakeGraphs();
  gCharViewerMessageLines.Clear();
  // Mode 0 loads the message whatever the stored stamp, so the viewer opens with the file's
  // current text or the explanation.
  LoadCharViewerMessage(0);
}

void CloseCharViewer() {
  // A second close, or a close without setup, returns here.
  if (!gOpen) return;
  gOpen = false;
  for (int i = 0; i < kCharViewerPictures; ++i) {
    platform::KitReleaseGraph(gCharViewerGraphs[static_cast<std::size_t>(i)]);
    platform::KitReleaseSoftImage(gCharViewerPictures[static_cast<std::size_t>(i)]);
  }
  for (int k = 0; k < kCharViewerRows; ++k) {
    platform::KitReleaseGraph(gCharViewerLabelGraphs[static_cast<std::size_t>(k)]);
    platform::KitReleaseSoftImage(gCharViewerLabelImages[static_cast<std::size_t>(k)]);
  }
  presentation::ClearAllSprites(-1);
  for (std::string& name : presentation::gSpriteNames) name.clear();
  // The background saved before the viewer opened comes back with a transition, and the message
  // text and speaker name are emptied.
  presentation::SetBackground(gViewSavedBg, kBackgroundTransition);
  gCharViewerMessageLines.Clear();
  presentation::RenderTextLinesInstant(static_cast<int>(kWhite), gCharViewerMessageLines);
  presentation::SetSpeakerName(std::string(), -1);
}

// Recreates every graph from the soft images still held, then the background and sprite graphs.
void RebuildCharViewerGraphs() {
  if (!gOpen) return;
  MakeGraphs();
  // The background layer makes its graph only for a picture it does not hold yet.
  platform::KitReleaseGraph(presentation::gBgGraph);
  presentation::gBgSoftImage = -1;
  presentation::SetBackground(presentation::gBgName, -1);
  presentation::ShowSpriteSet(-1);
}

std::string ComposeCharViewerSpriteName(int position) {
  // Positions run from 0 (single view) to 3; a position outside that range is clamped.
  position = std::clamp(position, 0, 3);
  const int c = CharacterOf(position);
  const auto k = static_cast<std::size_t>(c);
  // The character name, body name and face name are joined and upper-cased. For example, "abc",
  // "_01" and "_a" give "ABC_01_A". The result is kept in gCharViewerSpriteName and returned.
  gCharViewerSpriteName =
      platform::SjisToUpper(gCharViewerCharNames[k] + Listed(gCharViewerBodyNames, c, BodyOf(position), gCharViewerBodyCounts[k]) +
                            Listed(gCharViewerFaceNames, c, FaceOf(position), gCharViewerFaceCounts[k]));
  return gCharViewerSpriteName;
}

// Mode 2 rebuilds only the label graphs, mode 1 shows the background, and other modes show the
// sprites. The sprite modes return 1, leaving the shown sprites and labels as they were, when a
// needed sprite is missing; StepCharacter and StepPart use that return value to try another
// choice. Mode 0 writes label images but not their graphs, so callers follow it with mode 2 or
// MakeGraphs.
int RefreshCharViewer(int mode) {
  if (mode == 2) {
    for (int k = 0; k < kCharViewerRows; ++k) {
      presentation::ReplaceGraph(gCharViewerLabelGraphs[static_cast<std::size_t>(k)],
                                 gCharViewerLabelImages[static_cast<std::size_t>(k)]);
    }
    return 0;
  }
  if (mode == 1) {
    ClearLabel(3);
    // With no backgrounds, only the label is cleared; the stored index is wrapped again each time,
    // so it may run past the count.
    if (gCharViewerBackgroundCount < 1) return 0;
    const auto b = static_cast<std::size_t>(Wrap(gCharViewerBackground, gCharViewerBackgroundCount));
    WriteLabel(3, gCharViewerBackgroundLabels[b]);
    presentation::SetBackground(gCharViewerBackgroundPictures[b], -1);
    return 0;
  }
  std::string names[3];
  if (gCharViewerAxis != 0) {
    for (int p = 1; p <= 3; ++p) {
      if (NoSprite(gCharViewerCharLabels[static_cast<std::size_t>(CharacterOf(p))])) continue;
      names[p - 1] = ComposeCharViewerSpriteName(p);
      // In the three-position view, every shown position must name a sprite set. Nobody and
      // unknown positions keep an empty name and are skipped.
      if (resources::gSpriteSetList.IndexOf(names[p - 1]) < 0) return 1;
    }
    presentation::gSpriteCount = 3;
  } else {
    // "なし" and "？？？" show no one (and have no picture to look for).
    if (!NoSprite(gCharViewerCharLabels[static_cast<std::size_t>(CharacterOf(0))])) {
      names[0] = ComposeCharViewerSpriteName(0);
      // A name starting with '#' must be a sprite set, and any other name must be a loadable
      // picture.
      const bool found = names[0][0] == '#' ? resources::gSpriteSetList.IndexOf(names[0]) >= 0
                                            : !names[0].empty() && resources::CanLoadPicture(names[0]);
      if (!found) return 1;
    }
    presentation::gSpriteCount = 1;
  }
  for (int p = 0; p < presentation::kSpritePositions; ++p) presentation::gSpriteNames[p] = p < 3 ? names[p] : std::string();
  presentation::ShowSpriteSet(-1);
  // Sprite 0's height bounds the scroll offset, and scroll mode shows only sprite 0.
  gCharViewerSpriteHeight = presentation::gSpriteHeights[0];
  for (int row = 0; row < 3; ++row) ClearLabel(row);
  const int position = gCharViewerAxis;
  const int c = CharacterOf(position);
  const auto k = static_cast<std::size_t>(c);
  // Labels describe the position being edited (position 0 in the single view). Body and face
  // labels are written only for a real character.
  WriteLabel(0, gCharViewerCharLabels[k]);
  if (!NoSprite(gCharViewerCharLabels[k])) {
    WriteLabel(1, Listed(gCharViewerBodyLabels, c, BodyOf(position), gCharViewerBodyCounts[k]));
    WriteLabel(2, Listed(gCharViewerFaceLabels, c, FaceOf(position), gCharViewerFaceCounts[k]));
  }
  return 0;
}

void DrawCharViewerTitle(const std::string& text, uint32_t colour) {
  const int soft = gCharViewerPictures[kCvTitle];
  platform::KitFillSoftImage(soft, 0, 0, 0, 0);
  // An empty text hides the plate and leaves the cleared image without rebuilding its graph.
  if (text.empty()) {
    presentation::gNamePlateState = presentation::kNamePlateHidden;
    return;
  }
  // Placed as the game's own plate places a name.
  const state::ConfigRecord& c = state::gConfig;
  presentation::DrawPlateName(text, colour, soft, Pitch(), c.namePlateCentred != 0, c.namePlateWidth);
  presentation::gNamePlateState = presentation::kNamePlateShown;
  presentation::ReplaceGraph(gCharViewerGraphs[kCvTitle], soft);
}

void LoadCharViewerMessage(int mode) {
  const std::string name = platform::SjisPathToUtf8(kCharViewerMessageFile);
  // The file is looked for in the current folder, ignoring case.
  const std::optional<platform::FolderFile> file = platform::FindFileIgnoringCase(".", name);
  if (file) {
    // A file put back with an older time is news too.
    if (mode != 0 && file->stamp == gCharViewerMessageStamp) return;
    gCharViewerMessageStamp = file->stamp;
    // A failed read yields empty text and so no lines, which shows a blank speaker.
    gCharViewerMessageLines = SplitLines(platform::ReadFileHead(file->path, kMessageFileLimit).value_or(std::string()));
    if (gCharViewerMessageLines.Count() == 0) {
      presentation::SetSpeakerName(kFullWidthBlank, -1);
      return;
    }
    // The first line names the speaker; an empty one becomes the full-width blank. Only the next
    // two lines are kept.
    std::string speaker = gCharViewerMessageLines.At(0);
    if (speaker.empty()) speaker = kFullWidthBlank;
    gCharViewerMessageLines.items.erase(gCharViewerMessageLines.items.begin());
    if (gCharViewerMessageLines.Count() > kMessageLines) gCharViewerMessageLines.items.resize(kMessageLines);
    ShowMessage(speaker, gCharViewerMessageLines);
    return;
  }
  // Without a file, a refresh shows the explanation only if a file was shown before (stamp
  // nonzero). The stamp of 0 then marks the explanation as shown.
  if (mode != 0 && gCharViewerMessageStamp == 0) return;
  ShowExplanation();
  gCharViewerMessageStamp = 0;
}

int HitTestCharViewer(int x, int y) {
  // While the controls are hidden, only the scroll bands can be hit, and only in scroll mode.
  const bool shown = gCharViewerHidden == 0;
  if (shown) {
    const auto& sx = gCharViewerSelectorX;
    for (int k = 0; k < kCharViewerRows; ++k) {
      if (gCharViewerFixed[static_cast<std::size_t>(k)] != 0) continue;
      const int64_t top = gCharViewerSelectorY[static_cast<std::size_t>(k)], height = gCharViewerSelectorY[4];
      // The left and right arrows share width sx[3], and SEL_Y's fifth value is the row height.
      // The left arrow returns the even code and the right arrow the odd one.
      if (InsideBox(x, y, sx[0], top, sx[3], height)) return kHitCharRowLeft + 2 * k;
      if (InsideBox(x, y, sx[2], top, sx[3], height)) return kHitCharRowLeft + 2 * k + 1;
    }
    if (gCharViewerAxis != 0) {
      const auto& a = gCharViewerAxisButtons;
      for (int i = 0; i < 3; ++i) {
        // The position already being edited is not hit-testable; a[3], a[4] and a[5] are the
        // shared top, width and height.
        if (i + 1 != gCharViewerAxis && InsideBox(x, y, a[static_cast<std::size_t>(i)], a[3], a[4], a[5])) {
          return kHitAxisFirst + i;
        }
      }
    }
    const auto& t = gCharViewerTextWinRect;
    // The text-window rect holds corners, with right and bottom exclusive, unlike the other boxes,
    // which use widths.
    if (t[0] >= 0 && x >= t[0] && x < t[2] && y >= t[1] && y < t[3]) return kHitTextWindow;
  }
  if (gCharViewerScrollMode == 0) return 0;
  // Scroll mode splits the screen into a top band, a bottom band and a middle; for example, with H
  // = 600, y = 50 is the top band and y = 550 the bottom band.
  if (y < kScrollBand) return kHitScrollTop;
  if (y > H() - kScrollBand) return kHitScrollBottom;
  return kHitScrollMiddle;
}

bool HandleCharViewerClick(int buttons, int hit) {
  // A click on nothing while the controls are hidden shows them again. In scroll mode only a right
  // click does that, so left clicks stay free for scrolling.
  if (hit == 0) {
    if (gCharViewerHidden == 0) return false;
    // In scroll mode the left button still scrolls the hidden viewer.
    if (gCharViewerScrollMode != 0 && (buttons & platform::kMouseRight) == 0) return false;
    gCharViewerHidden = 0;
    return true;
  }
  if ((buttons & platform::kMouseLeft) == 0) return false;
  if (hit >= kHitCharRowLeft && hit < kHitAxisFirst) {
    // Each row has two codes. For example, kHitCharRowLeft + 5 is row 2 (face) stepping +1, and
    // row 3 steps the background.
    const int row = (hit - kHitCharRowLeft) / 2;
    const int direction = (hit - kHitCharRowLeft) % 2 == 0 ? -1 : 1;
    if (row == 0) {
      StepCharacter(direction);
    } else if (row < 3) {
      StepPart(row, direction);
    } else if (gCharViewerBackgroundCount > 0) {
      gCharViewerBackground = Wrap(gCharViewerBackground + direction, gCharViewerBackgroundCount);
      RefreshCharViewer(1);
    }
  } else if (hit >= kHitAxisFirst && hit < kHitTextWindow) {
    gCharViewerAxis = hit - kHitAxisFirst + 1;
    RefreshCharViewer(0);
  } else if (hit == kHitTextWindow) {
    gCharViewerTextWinOn = gCharViewerTextWinOn != 0 ? 0 : 1;
  } else if (hit == kHitScrollTop) {
    gCharViewerScrollOffset = 0;
  } else if (hit == kHitScrollBottom) {
    // Aligns the sprite's bottom with the screen's; for a sprite taller than the screen the offset
    // is negative.
    gCharViewerScrollOffset = H() - gCharViewerSpriteHeight;
  } else if (hit == kHitScrollMiddle) {
    // TrackCharViewerDrag takes over from here, once the mouse moves.
    gCharViewerScrollState = kScrollPressed;
  }
  // Refreshes from the steps above wrote label images; this rebuilds their graphs so the new
  // labels appear.
  RefreshCharViewer(2);
  return true;
}

bool TrackCharViewerDrag() {
  if (gCharViewerScrollMode == 0) return false;
  // While idle, the press point follows the mouse, so a press starts measuring from the last idle
  // position.
  switch (gCharViewerScrollState) {
    case kScrollPressed:
      if (std::abs(state::gMouseY - gCharViewerScrollPressY) > kDragSlack) gCharViewerScrollState = kScrollDragging;
      return true;
    case kScrollDragging: {
      const int y = std::clamp(state::gMouseY, 0, H());
      state::gMouseY = y;
      const int64_t h = std::max(H(), 1);
      // Mouse y = 0 gives h minus the sprite height (the sprite's bottom shown), and y = h gives 0
      // (its top). For example, h = 600, sprite 1200 and y = 300 give 500 * -600 / 1000 = -300.
      gCharViewerScrollOffset = static_cast<int32_t>((h - y) * 1000 / h * (h - gCharViewerSpriteHeight) / 1000);
      return true;
    }
    default:
      gCharViewerScrollPressY = state::gMouseY;
      return false;
  }
}

// Returns the scroll state to idle, ending a press or drag.
void StopCharViewerScroll() { gCharViewerScrollState = 0; }

void ScrollCharViewer(int steps) {
  if (gCharViewerScrollMode == 0 || steps == 0) return;
  // A positive wheel moves toward the top (offset 0), and a negative one toward the bottom limit.
  // For example, H = 600 and a 1000-pixel sprite give a limit of -400.
  if (steps > 0) {
    gCharViewerScrollOffset = std::min(gCharViewerScrollOffset + kWheelStep, 0);
  } else {
    gCharViewerScrollOffset = std::max(gCharViewerScrollOffset - kWheelStep, H() - gCharViewerSpriteHeight);
  }
}

void DrawCharViewer() {
  // The fade moves toward 100 while hidden and toward 0 while shown, one step per frame.
  gCharViewerUiFade = gCharViewerHidden != 0 ? std::min(gCharViewerUiFade + kFadeStep, kFadeGone)
                                             : std::max(gCharViewerUiFade - kFadeStep, 0);
  platform::KitSetBlendMode(1, 255);
  // Drawn back to front: the background, then the characters, the message window and the controls,
  // with the blend mode reset at the end.
  if (presentation::gBgGraph >= 0) platform::KitDrawGraph(X0(), Y0(), presentation::gBgGraph, 0);
  DrawCharacters();
  if (gCharViewerTextWinOn != 0) DrawMessageWindow();
  DrawControls();
  platform::KitSetBlendMode(1, 255);
}

}  // namespace koru::screens
