// The rewind backlog (the list backlog is screens/list_backlog.cpp).
#include "screens/backlog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/string_list.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "resources/param_fields.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using presentation::gBacklogLists;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace BgView = presentation::BgView;

// The rewound pages' background and characters change without a transition.
constexpr int kInstantChange = 4;
// The rewind backlog copies the scene into gRewindBacklog on opening: sprites, background view,
// speaker, name plate and face. It then draws stored pages from the backlog lists in place of the
// scene. The wheel and clicks move `position`, where 1 is the newest page and the entry shown is
// the page count minus the position. Closing restores the copied scene through ShowRewindEntry(1).
// Stored pages are drawn in the text colour held at this slot.
constexpr int kRewindColour = SysSlot::TextColours + 5;

// Returns a reference, so assigning to Bg(...) writes the background view slot itself.
int32_t& Bg(int element) { return presentation::BgViewSlot(element); }

// Always yields at least one piece: "" gives one empty piece, and "a,,b" gives "a", "" and "b".
platform::StringList SplitAt(const std::string& text, char separator) {
  platform::StringList pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1) {
    pieces.Add(text.substr(start, at - start));
  }
  pieces.Add(text.substr(start));
  return pieces;
}

// Pages are counted by the text list; the background list is checked against this count when a
// page is shown.
int PageCount() { return gBacklogLists[presentation::kBacklogText].Count(); }

// The stored page's characters: at most five names in order; a number is the
// position of the sprite command the page was shown with, not a character.
void ShowStoredSprites(const std::string& entry) {
  using namespace presentation;
  // Clears every name first so a page with fewer names leaves none of the previous page's behind.
  for (int q = 0; q < kRewindSpritePositions; ++q) gSpriteNames[q].clear();
  int filled = 0;
  if (!entry.empty()) {
    for (const std::string& piece : SplitAt(entry, ',').items) {
      // For "3,GIRL,OLD" the command position becomes 3, the names are GIRL and OLD, and the count
      // is 2; names past the fifth are dropped.
      if (!piece.empty() && std::isdigit(static_cast<unsigned char>(piece[0])) != 0) {
        gLastSpriteCommandPos = static_cast<int32_t>(std::strtol(piece.c_str(), nullptr, 10));
        continue;
      }
      if (filled < kRewindSpritePositions) gSpriteNames[filled++] = piece;
    }
  }
  gSpriteCount = filled;
  ShowSpriteSet(kInstantChange);
}

void ShowStoredPage(int i) {
  using namespace presentation;
  const int32_t colour = gVarBankS[kRewindColour];
  RenderTextLinesInstant(colour, SplitAt(gBacklogLists[kBacklogText].At(i), '\n'));
  // Pages beyond the background list keep the current background and skip the speaker and voice.
  const bool hasScene = i < gBacklogLists[kBacklogBackground].Count();
  if (hasScene) {
    const std::string& bg = gBacklogLists[kBacklogBackground].At(i);
    const int32_t zoom = resources::GetParamFieldNumber(bg, 1);
    // Field 0 is the picture, field 1 the zoom and fields 2 and 3 the centre. A zero zoom while a
    // view is on sets state 3 instead of leaving it on.
    if (zoom != 0) {
      if (Bg(BgView::State) == 0) Bg(BgView::State) = 1;
      Bg(BgView::Zoom) = zoom;
      Bg(BgView::CentreX) = resources::GetParamFieldNumber(bg, 2);
      Bg(BgView::CentreY) = resources::GetParamFieldNumber(bg, 3);
    } else if (Bg(BgView::State) != 0) {
      Bg(BgView::State) = 3;
    }
    SetBackground(resources::GetParamField(bg, 0), kInstantChange);
  }
  ShowStoredSprites(gBacklogLists[kBacklogSprites].At(i));
  if (hasScene) {
    const std::string& speaker = gBacklogLists[kBacklogVoices].At(i);
    // In the voices entry, field 0 is the speaker's name and field 1 the voice; an empty voice
    // plays nothing.
    const std::string voice = resources::GetParamField(speaker, 1);
    if (!voice.empty()) sound::PlayVoice(voice);
    SetSpeakerName(resources::GetParamField(speaker, 0), colour);
  }
}

void RestoreScene() {
  using namespace presentation;
  const RewindBacklogState& r = gRewindBacklog;
  RenderTextLinesInstant(r.textColour, gPageLines);
  Bg(BgView::Zoom) = r.bgZoom;
  Bg(BgView::CentreX) = r.bgCentreX;
  Bg(BgView::CentreY) = r.bgCentreY;
  // Relies on gBgName having been put back from the saved name before this runs.
  if (r.bgState == 3) {
    // A view the next background leaves (the end of a scroll) stays one.
    Bg(BgView::State) = 3;
    ShowBackgroundAgain(kInstantChange);
  } else {
    // Only a change between on and off touches the state: on to off gives 3, off to on gives 1.
    if (Bg(BgView::State) != 0 && r.bgState == 0) {
      Bg(BgView::State) = 3;
    } else if (Bg(BgView::State) == 0 && r.bgState != 0) {
      Bg(BgView::State) = 1;
    }
    SetBackground(std::string(gBgName), kInstantChange);
  }
  // A count of -1 is free mode; otherwise only the first five saved names are shown as a set.
  if (r.spriteCount == -1) {
    // Free mode: every slot at its point again, scaled and faded as it was.
    std::copy(r.spriteNames.begin(), r.spriteNames.end(), gSpriteNames);
    std::copy(r.spriteState.begin(), r.spriteState.end(), gVarBankS + kSpriteStateFirst);
    gSpriteCount = -1;
    gKeptPositions = r.keptPositions;
    RestoreCharSlots();
    gSpriteZooms = r.spriteZooms;
    gSpriteAlphas = r.spriteAlphas;
  } else {
    std::copy_n(r.spriteNames.begin(), kRewindSpritePositions, gSpriteNames);
    gSpriteCount = r.spriteCount;
    ShowSpriteSet(kInstantChange);
    std::copy(r.spriteState.begin(), r.spriteState.end(), gVarBankS + kSpriteStateFirst);
  }
  SetSpeakerName(r.speakerName, r.textColour);
  gNamePlateState = r.namePlateState;
}

// From the newest stored page a step forward is the page being read again; from
// any older one it shows the next newer page.
void StepNewer() {
  RewindBacklogState& r = gRewindBacklog;
  // At position 1 (the newest page) a step newer closes; from position 3 it goes to 2, the entry
  // at count - 2.
  if (r.position < 2) {
    CloseRewindBacklog();
    return;
  }
  --r.position;
  ShowRewindEntry(0);
}

void StepOlder() {
  RewindBacklogState& r = gRewindBacklog;
  // Stops at position equal to the page count, which is entry 0, the oldest page; with 3 pages
  // positions run 1 to 3.
  if (PageCount() - r.position <= 0) return;
  ++r.position;
  ShowRewindEntry(0);
}

}  // namespace

void OpenRewindBacklog() {
  using namespace presentation;
  const int32_t mode = state::gGameMode;
  // Any other game mode leaves the backlog closed.
  if (mode != state::kModeScene && mode != state::kModeChoice && mode != state::kModeClickMap) return;
  // Over another screen or a panel the scene it would put back is not the one shown.
  if (state::gSubScreen != state::kSubNone || state::gConfirmKind != 0 || gRewindBacklog.open) return;
  RewindBacklogState& r = gRewindBacklog;
  // Resets every field so nothing from an earlier opening is carried over.
  r = RewindBacklogState{};
  r.open = true;
  r.textColour = gTextColor;
  r.lastSpriteCommandPos = gLastSpriteCommandPos;
  UpdateWindowMenuState(3);
  FinishMessageDisplay();
  state::gSubScreen = state::kSubRewindBacklog;

  r.spriteCount = gSpriteCount;
  std::copy(gSpriteNames, gSpriteNames + kSpriteSlots, r.spriteNames.begin());
  std::copy_n(gVarBankS + kSpriteStateFirst, kSpriteStateCount, r.spriteState.begin());
  r.spriteZooms = gSpriteZooms;
  r.spriteAlphas = gSpriteAlphas;
  r.keptPositions = gKeptPositions;
  // The stored pages show set-mode characters: free slots would stay over them.
  if (gSpriteCount == -1) ClearAllSprites(-1);
  r.bgName = gBgName;
  r.speakerName = gSpeakerPlateName;
  r.namePlateState = gNamePlateState;
  r.faceName = gFaceName;
  // The face is hidden while browsing and put back on closing if a name was saved.
  gFaceState = 0;
  gFaceName.clear();
  const state::ConfigRecord& c = state::gConfig;
  if (c.faceShiftsText != 0) {
    // The pages are laid out as the window mode lays them out, without the face.
    gVarBankS[state::WindowGeometry::CharsPerLine] = presentation::gModeCharsPerLine;
    gFaceTextIndent = 0;
  }

  // Starts on the newest stored page; with no pages the index is -1 and nothing is drawn.
  r.position = 1;
  gVarBankS[SysSlot::MessageWindowShown] = 1;
  r.bgState = Bg(BgView::State);
  r.bgZoom = Bg(BgView::Zoom);
  r.bgCentreX = Bg(BgView::CentreX);
  r.bgCentreY = Bg(BgView::CentreY);
  ShowRewindEntry(0);
}

void ShowRewindEntry(int restore) {
  if (restore != 0) {
    RestoreScene();
    return;
  }
  const int i = PageCount() - gRewindBacklog.position;
  if (i < 0) return;
  ShowStoredPage(i);
}

void CloseRewindBacklog() {
  using namespace presentation;
  RewindBacklogState& r = gRewindBacklog;
  if (!r.open) return;
  // Must come before ShowRewindEntry(1), which rebuilds the background from gBgName.
  gBgName = r.bgName;
  if (!r.faceName.empty()) SetFacePicture(r.faceName, 0);
  ShowRewindEntry(1);
  state::gSubScreen = state::kSubNone;
  // Skipping is turned off in both the state and its slot.
  state::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;
  UpdateWindowMenuState(0);
  // Put back because ShowStoredSprites overwrites it with each page's number.
  gLastSpriteCommandPos = r.lastSpriteCommandPos;
  r.open = false;
}

void ScrollRewindBacklog() {
  if (!gRewindBacklog.open) return;
  // Positive steps go older and negative steps newer; zero does nothing.
  if (state::gWheelSteps > 0) {
    StepOlder();
  } else if (state::gWheelSteps < 0) {
    StepNewer();
  }
}

void HandleRewindBacklogClick(int buttons) {
  if (!gRewindBacklog.open) return;
  // Right takes precedence: with both bits set the backlog closes.
  if ((buttons & platform::kMouseRight) != 0) {
    CloseRewindBacklog();
  } else if ((buttons & platform::kMouseLeft) != 0) {
    StepNewer();
  }
}

void ClearBacklog() {
  // Leaves gRewindBacklog as it is; only the page lines and the four lists are emptied.
  presentation::gPageLines.Clear();
  for (platform::StringList& list : presentation::gBacklogLists) list.Clear();
}

}  // namespace koru::screens
