// A message page on a headless kit with a stub glyph atlas (no font needed for
// atlas cells), a 20-column, 3-line window with 24-pixel characters and 30-pixel lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sjis.h"
#include "presentation/backlog_store.h"
#include "presentation/font_atlas.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/text_draw.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"

namespace koru::test {

// Converts the UTF-8 text of a test to the Shift-JIS the engine reads, and unwraps the conversion
// result with value(), so expected text can be written in UTF-8.
inline std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

// Concatenates n copies of s; an n of zero or below gives an empty string.
inline std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One cell of the laid-out page, gathered from the parallel cell arrays; the defaulted == compares
// every field, so a test can compare whole rows at once.
struct CellRow {
  int kind;
  int x;
  int y;
  int line;
  int command;
  int countdown;
  bool operator==(const CellRow&) const = default;
};

// Lets googletest print a CellRow field by field when a comparison fails, instead of as raw bytes.
inline void PrintTo(const CellRow& c, std::ostream* os) {
  *os << "{kind " << c.kind << ", x " << c.x << ", y " << c.y << ", line " << c.line << ", command " << c.command
      << ", countdown " << c.countdown << "}";
}

// Builds one row per laid-out cell: entry i of each parallel array forms row i, for the first
// gCellCount entries.
inline std::vector<CellRow> Cells() {
  using namespace presentation;
  std::vector<CellRow> rows;
  for (int i = 0; i < gCellCount; ++i) {
    rows.push_back({gCellKinds[i], gCellX[i], gCellY[i], gCellLines[i], gCellCommands[i], gCellCountdowns[i]});
  }
  return rows;
}

class MessagePageTest : public ::testing::Test {
 protected:
  static constexpr int kCharsPerLine = 20;
  static constexpr int kLinesPerPage = 3;
  static constexpr int kPitch = 24;
  static constexpr int kLinePitch = 30;

  // The engine keeps its state in globals, so every test resets them here before it lays out any
  // text.
  void SetUp() override {
    backend_ = &FreshHeadlessKit();
    using namespace presentation;
    state::gConfig = state::ConfigRecord{};
    state::gSubScreen = state::kSubNone;
    state::gGameMode = state::kModeScene;
    state::gSkipActive = 0;
    state::gAutoLevel = 0;
    state::gAutoWaitFrames = 0;
    state::gTextState = 0;
    std::fill(std::begin(state::gVarBankS), std::end(state::gVarBankS), 0);
    auto& s = state::gVarBankS;
    // The window grid of 20 characters by 3 lines with 24- and 30-pixel pitches is written
    // straight into the system slots that the layout reads.
    s[state::SysSlot::TextWindow + 8] = kCharsPerLine;
    s[state::SysSlot::TextWindow + 9] = kLinesPerPage;
    s[state::SysSlot::TextWindow + 10] = kPitch;
    s[state::SysSlot::TextWindow + 11] = kLinePitch;
    s[state::SysSlot::TextColours] = 0xFF102030;
    state::gFontName = Sjis("ＭＳ ゴシック");
    state::gFontSize = 8;
    state::gRubySize = 10;
    state::gRubyOffsetY = 7;
    for (auto& name : state::gNameSlots) name.clear();
    // Stub atlas: intensity plane of cell n all (n % 251) + 1, edge plane all 0x80.
    SetGlyphCellSize();
    gGlyphAtlas.assign(static_cast<std::size_t>(kGlyphAtlasCells) * gGlyphCellBytes, 0x80);
    // A plane is width × height bytes at the start of each cell's gGlyphCellBytes; fill_n
    // overwrites only that plane, so the rest of the cell keeps the 0x80 written by assign.
    const int plane = gGlyphCellWidth * gGlyphCellHeight;
    for (int n = 0; n < kGlyphAtlasCells; ++n) {
      std::fill_n(gGlyphAtlas.begin() + static_cast<std::ptrdiff_t>(n) * gGlyphCellBytes, plane, n % 251 + 1);
    }
    gMessageSpeed = 255;
    gTextColor = 0xFFFFFF;
    gTextSizeMode = 0;
    gFaceTextIndent = 0;
    gNamePlateState = kNamePlateHidden;
    gSpeakerPlateName.clear();
    gPendingMessage.clear();
    gPageLines.Clear();
    gCharsSinceWait = 0;
    gInlineActionCount = 0;
    for (auto& list : gBacklogLists) list.Clear();
    ClearMessagePage();
  }

  // Hands a text (UTF-8 here, Shift-JIS to the engine) to the layout.
  static void Lay(const std::string& utf8) {
    // Lay takes UTF-8 and converts it; LayBytes below passes bytes through unchanged, for
    // Shift-JIS sequences that have no UTF-8 spelling.
    presentation::gPendingMessage = Sjis(utf8);
    presentation::LayoutPendingMessage();
  }
  static void LayBytes(const std::string& sjis) {
    presentation::gPendingMessage = sjis;
    presentation::LayoutPendingMessage();
  }
  static int LineY(int line) { return line * kLinePitch + 12; }
  // Expected x of a half-width column: column × 24 / 2, so column 3 gives 36.
  static int ColumnX(int column) { return column * kPitch / 2; }

  // Set by SetUp from FreshHeadlessKit.
  platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace koru::test
