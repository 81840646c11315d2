#include "presentation/page_clear.h"

#include "presentation/backlog_store.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/text_draw.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;


// What the page clear and the instant renderer both start from: no cells, the
// first line and column, no speed override or appear effect.
void ResetPage() {
  ReleaseMessageCells();
  gCellCount = 0;
  gFirstPendingCell = 0;
  gTextLine = 0;
  gTextColumn = 0;
  gMessageSpeedOverride = 0;
  gTextAppearEffect = 0;
}

}  // namespace

void ReleaseMessageCells() {
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = 0; i < count; ++i) {
    ReleaseCellPictures(i);
    gCellKinds[i] = kCellGlyph;
    gCellAppearEffects[i] = 0;
    gCellLines[i] = 0;
    gCellCommands[i] = 0;
  }
}

void ClearMessagePage() {
  ResetPage();
  gInlineActionCount = 0;
  gCellClickState = kCellClickIdle;
  gTextPageOverflow = 0;
  gTextStartDelay = (gMessageSpeed > 254 || state::gSkipActive) ? 0 : 255;

  if (gVarBankS[SysSlot::PlayState] != 0 && state::gGameMode != state::kModeBattle) RecordBacklogPage(gPageLines);
  gPageLines.Clear();
  gPageSpeaker.clear();
  gPageVoices.clear();
  TrimBacklogStore();

  if (state::gConfig.namePlateAltStyle == 0) {
    if (gNamePlateState == kNamePlateShown) {
      if (gVarBankS[SysSlot::AppendArchives] == 1) {
        gNamePlateState = kNamePlateHidden;
        gSpeakerPlateName.clear();
      } else {
        gNamePlateState = kNamePlateKept;  // until the next text arrives
      }
    }
  } else if (gNamePlateState == kNamePlateShown) {
    gNamePlateState = kNamePlateHidden;
    gSpeakerPlateName.clear();
  }
}

void RenderTextLinesInstant(int colour, const platform::StringList& lines) {
  ResetPage();
  // The actions of a page shown at once never fire: their numbers are free
  // again for the text that follows.
  gInlineActionCount = 0;
  gTextStartDelay = 0;
  const int32_t laterColour = gTextColor;
  gTextColor = colour;
  for (const std::string& line : lines.items) {
    std::size_t pos = 0;
    LayoutStep last = LayoutStep::Skipped;
    bool twoByte = false;
    while (pos < line.size()) {
      const std::size_t start = pos;
      last = LayOutNext(line, pos, 255, true);
      twoByte = pos - start == 2;
    }
    if (line.empty()) continue;
    if (last == LayoutStep::Glyph && twoByte) {
      gTextColumn = state::gConfig.indentMode != 0 ? 2 : 0;
      ++gTextLine;
      if (gTextLine >= gVarBankS[state::WindowGeometry::LinesPerPage]) break;
    } else {
      state::gTextState = 0;
    }
  }
  gTextColor = laterColour;
  // The page is shown as it stood: every cell at once, and nothing its tags
  // would do (voices, pictures, waits) happens again. A new-page mark still
  // ends the text before it, which would otherwise lie under the text after it.
  const int count = gCellCount < kMaxMessageCells ? gCellCount : kMaxMessageCells;
  for (int i = 0; i < count; ++i) {
    gCellCountdowns[static_cast<std::size_t>(i)] = 0;
    if (gCellKinds[static_cast<std::size_t>(i)] == kCellCommand &&
        gCellCommands[static_cast<std::size_t>(i)] == kCommandNewPage) {
      gFirstPendingCell = i + 1;
    }
  }
}

}  // namespace koru::presentation
