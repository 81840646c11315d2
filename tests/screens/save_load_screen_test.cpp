// The save and load screen on a game run through the dispatcher, with the
// pointer and buttons handed to its own handlers: the slot grid and text
// layout, what can be hovered, the pages, and the file modes (save, overwrite,
// delete, copy, move) with the newest-save marker, including what a failed
// file operation leaves behind and how it is told, and the panels' budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/file_calls.h"
#include "platform/kit_draw.h"
#include "platform/kit_soft_image.h"
#include "platform/settings_store.h"
#include "presentation/effects.h"
#include "presentation/screen_capture.h"
#include "presentation/transitions.h"
#include "resources/file_layer.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/slot_files.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "support/file_call_counts.h"
#include "support/png_archive.h"
#include "tests/presentation/choice_test_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;
using state::ConfigRect;
using state::gVarBankS;
namespace S = state::SysSlot;

constexpr int kThumbW = 4, kThumbH = 3;

ConfigRect Rect(int x1, int y1, int x2, int y2) { return ConfigRect{x1, y1, x2, y2}; }

class SaveLoadScreenTest : public ChoiceTest {
 protected:
  void SetUp() override {
    ChoiceTest::SetUp();
    state::ConfigRecord& c = state::gConfig;
    c.thumbnailWidth = kThumbW;
    c.thumbnailHeight = kThumbH;
    c.thumbnailShown = 1;
    // Four slots a page (2 x 2), five pages; slots 9-12 are the quick-save page.
    c.slotColumns = 2;
    c.slotRows = 2;
    c.savePages = 5;
    c.quickSavePage = 3;
    c.autoSavePage = 0;
    c.slotColumnMajor = 0;
    c.slotPanelWidth = 100;
    c.slotPanelHeight = 50;
    c.slotGridX = 10;
    c.slotGridY = 100;
    c.slotStepX = 110;
    c.slotStepY = 60;
    c.pageTabX = 10;
    c.pageTabY = 20;
    c.pageTabStepX = 30;
    c.pageTabWidth = 25;
    c.pageTabHeight = 20;
    c.deleteButtonRect = Rect(400, 400, 450, 420);
    c.backButtonRect = Rect(460, 400, 510, 420);
    c.prevPageRect = Rect(300, 440, 330, 460);
    c.nextPageRect = Rect(340, 440, 370, 460);
    c.copyButtonRect = Rect(400, 440, 450, 460);
    c.moveButtonRect = Rect(460, 440, 510, 460);
    c.toSaveRect = Rect(520, 400, 570, 420);
    c.toLoadRect = Rect(520, 440, 570, 460);
    platform::SetSettingsFolderForTests((folder_ / "settings").string());
    fs::create_directories(folder_ / "save");
    screens::gSaveFolder = (folder_ / "save").string();
    screens::gSlotsPerPage = 0;
    screens::gLatestSaveSlot = 0;
    screens::gRememberedSavePage = screens::gRememberedLoadPage = 0;
    for (int i = 0; i < screens::kSaveSlotTableSize; ++i) {
      screens::gSlotExists[i] = 0;
      screens::gSlotHeaders[i].clear();
    }
    gVarBankS[S::PlayState] = 1;
    presentation::gEffectWaitMode = 0;
  }
  // A game standing at its first page, where it may be saved.
  void AtFirstPage() {
    Run1("!V1=7\none\ntwo\n*END\n");
    for (int f = 0; f < 20 && state::gScriptWait == state::kWaitNone; ++f) Frame();
    ASSERT_EQ(state::gScriptWait, state::kWaitPageClick);
  }

  static void Mark(int slot, const std::string& text) {
    std::ofstream(screens::SaveFilePath(slot), std::ios::binary) << text;
  }
  static std::string Contents(int slot) {
    std::ifstream in(screens::SaveFilePath(slot), std::ios::binary);
    if (!in) return "<none>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A file that reads as a slot with the header "2024/05/06 07:08:09\n" + text.
  static void MarkHeader(int slot, const std::string& text) {
    Mark(slot, std::string("\0\0", 2) + "2024/05/06 07:08:09\n" + text + std::string(1, '\0') + "rest");
  }

  // The pointer over the middle of a rectangle, the hover worked out, and a press.
  static void PointAt(const ConfigRect& r) {
    state::gMouseX = (r.left + r.right) / 2;
    state::gMouseY = (r.top + r.bottom) / 2;
    screens::TrackSaveLoadHover();
  }
  static ConfigRect Panel(int position) {
    int left = 0, top = 0;
    screens::SlotPanelCorner(position, left, top);
    return Rect(left, top, left + 100, top + 50);
  }
  static void Press(const ConfigRect& r) {
    PointAt(r);
    screens::HandleSaveLoadClick(platform::kMouseLeft);
  }
  // The panel asked; the player says yes.
  static void Yes() {
    ASSERT_NE(state::gConfirmKind, 0);
    screens::ExecuteSaveLoadAction();
    screens::CloseConfirmPanel();
  }

};

// --- Layout -----------------------------------------------------------------------------

struct CornerCase {
  int columnMajor, columns, rows, position, left, top;
};

TEST(SlotPanelLayout, RowAndColumnMajorCorners) {
  const state::ConfigRecord saved = state::gConfig;
  state::gConfig.slotGridX = 10;
  state::gConfig.slotGridY = 20;
  state::gConfig.slotStepX = 100;
  state::gConfig.slotStepY = 50;
  const CornerCase cases[] = {
      {1, 3, 2, 4, 10 + 200, 20},       // third column, first row
      {0, 3, 2, 4, 10 + 100, 20 + 50},  // second column, second row
      {1, 3, 2, 1, 10, 20 + 50},
      {0, 3, 2, 0, 10, 20},
      {0, 2, 5, 9, 10 + 100, 20 + 200},
  };
  for (const CornerCase& c : cases) {
    state::gConfig.slotColumnMajor = c.columnMajor;
    state::gConfig.slotColumns = c.columns;
    state::gConfig.slotRows = c.rows;
    int left = 0, top = 0;
    screens::SlotPanelCorner(c.position, left, top);
    EXPECT_EQ(left, c.left) << c.columnMajor << " " << c.position;
    EXPECT_EQ(top, c.top) << c.columnMajor << " " << c.position;
  }
  state::gConfig = saved;
}

struct SplitCase {
  const char* name;
  const char* text;  // UTF-8
  int bytesPerLine;
  std::vector<std::string> lines;  // the first lines; the rest are empty
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SlotTextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SlotTextSplit, AtMarksAndByBytes) {
  const std::string text = platform::Utf8ToSjis(GetParam().text).value();
  const std::array<std::string, screens::kSlotTextLines> lines = screens::SplitSlotText(text, GetParam().bytesPerLine);
  std::array<std::string, screens::kSlotTextLines> expected;
  for (std::size_t k = 0; k < GetParam().lines.size(); ++k) {
    expected[k] = platform::Utf8ToSjis(GetParam().lines[k]).value();
  }
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SlotTextSplit,
    ::testing::Values(
        SplitCase{"MarksGiveLinesAndAnEmptyOne", "A\\NB\\N\\NC", 0, {"A", "B", "", "C"}},
        SplitCase{"TenBytesBeforeALeadByte", "あいうえおかきくけこ", 10, {"あいうえお", "かきくけこ"}},
        SplitCase{"NineBytesTakeEight", "あいうえおかきくけこ", 9, {"あいうえ", "おかきく", "けこ"}},
        SplitCase{"OneByteTextTakesOneLess", "abcdefghijkl", 10, {"abcdefghi", "jkl"}},
        SplitCase{"NeverCutsACharacter", "aあいうえxyz", 9, {"aあいう", "えxyz"}},
        SplitCase{"WidthOfOneStillMovesOn", "あい", 1, {"あ", "い"}},
        SplitCase{"MarkWinsOverTheWidth", "あいうえお\\Nか", 4, {"あいうえお", "か"}},
        SplitCase{"TrailBackslashIsNoMark", "ソN", 0, {"ソN"}},
        SplitCase{"NullText", "(null)", 0, {}},
        SplitCase{"AtMostTenLines", "1\\N2\\N3\\N4\\N5\\N6\\N7\\N8\\N9\\N10\\N11", 0,
                  {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// Columns x rows x pages are bytes of the record: cut to 200 slots and 20 pages.
TEST(SlotPaging, OversizedLayoutsAreCut) {
  const state::ConfigRecord saved = state::gConfig;
  const struct {
    int columns, rows, pages;
    int perPage, pagesAfter;
  } cases[] = {
      {2, 5, 0, 10, 10},      {0, 0, 3, 10, 3},          {2, 5, 30, 10, 20},
      {20, 20, 50, 200, 1},   {255, 255, 255, 200, 1},   {10, 10, 9, 100, 2},
  };
  for (const auto& c : cases) {
    state::gConfig.slotColumns = c.columns;
    state::gConfig.slotRows = c.rows;
    state::gConfig.savePages = c.pages;
    screens::EnsureSlotPaging();
    EXPECT_EQ(screens::gSlotsPerPage, c.perPage) << c.columns << "x" << c.rows;
    EXPECT_EQ(state::gConfig.savePages, c.pagesAfter) << c.columns << "x" << c.rows << "x" << c.pages;
    EXPECT_LE(screens::gSaveSlotTotal, screens::kSaveSlotTableSize);
  }
  state::gConfig = saved;
  screens::gSlotsPerPage = 0;
}

// --- Opening, pages and hover ---------------------------------------------------------------

TEST_F(SaveLoadScreenTest, OpeningReadsTheSettingsWithinTheirLimits) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(3, "x");
  state::WriteUserInt("LATEST_SAVE", 999);
  state::WriteUserInt("LATEST_SAVE_PAGE", 25);
  screens::OpenSaveLoadScreen(1, 1);
  ASSERT_EQ(state::gSubScreen, state::kSubSaveLoad);
  EXPECT_EQ(screens::gLatestSaveSlot, 0);
  EXPECT_EQ(screens::gSaveLoadPage, 0);
  EXPECT_EQ(screens::gSlotExists[2], 1);
  screens::CloseSaveLoadScreen();
  EXPECT_EQ(state::gSubScreen, state::kSubNone);

  // A latest save whose file is gone is none.
  state::WriteUserInt("LATEST_SAVE", 4);
  screens::OpenSaveLoadScreen(0, 1);
  EXPECT_EQ(screens::gLatestSaveSlot, 0);
  screens::CloseSaveLoadScreen();

  // The save screen is locked with the menu lock; the load screen's To-save button never answers.
  gVarBankS[S::MenuLock] = 1;
  screens::OpenSaveLoadScreen(1, 1);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  screens::OpenSaveLoadScreen(0, 1);
  ASSERT_EQ(state::gSubScreen, state::kSubSaveLoad);
  PointAt(state::gConfig.toSaveRect);
  EXPECT_EQ(screens::gSaveLoadHover, 0);
  PointAt(state::gConfig.toLoadRect);
  EXPECT_EQ(screens::gSaveLoadHover, 28);
}

// Saving is offered only in a game in play that no menu lock keeps from
// saving: elsewhere the save screen does not open, and the load screen's
// To-save button neither answers the pointer nor switches.
TEST_F(SaveLoadScreenTest, TheSaveScreenOnlyWhereSavingIsAllowed) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  const struct {
    int s0, s1;
    bool offered;
  } cases[] = {{0, 1, true}, {1, 1, false}, {2, 1, false}, {0, 0, false}, {0, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "S0 " << c.s0 << ", S1 " << c.s1);
    gVarBankS[S::MenuLock] = c.s0;
    gVarBankS[S::PlayState] = c.s1;
    screens::OpenSaveLoadScreen(1, 1);
    EXPECT_EQ(state::gSubScreen == state::kSubSaveLoad, c.offered);
    screens::CloseSaveLoadScreen();
    screens::OpenSaveLoadScreen(0, 1);
    ASSERT_EQ(state::gSubScreen, state::kSubSaveLoad);
    PointAt(state::gConfig.toSaveRect);
    EXPECT_EQ(screens::gSaveLoadHover == 27, c.offered);
    Press(state::gConfig.toSaveRect);
    EXPECT_EQ(screens::gSaveLoadIsSave, c.offered ? 1 : 0);
    screens::CloseSaveLoadScreen();
  }
}

// The header's text stops where the bytes read stop; a short file shows no thumbnail;
// a thumbnail read from a file is opaque.
TEST_F(SaveLoadScreenTest, HeadersAndThumbnailsFromWhatTheFilesHold) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  Mark(1, std::string("\0\0", 2) + "2024/05/06 07:08:09\nno end");
  std::string full(screens::kSaveTextBlockSize + kThumbW * kThumbH * 4, '\0');
  full.replace(2, 21, "2024/05/06 07:08:09\nT");
  for (std::size_t i = 0; i < kThumbW * kThumbH * 4; ++i) {
    full[screens::kSaveTextBlockSize + i] = static_cast<char>(i % 4 == 3 ? 0 : 90);  // see-through
  }
  Mark(2, full);
  screens::OpenSaveLoadScreen(0, 1);
  EXPECT_EQ(screens::gSlotHeaders[0], "2024/05/06 07:08:09\nno end");
  EXPECT_EQ(screens::ShowSlotThumbnail(1), 0);
  const uint8_t* px = platform::KitGetSoftImagePixels(screens::gSaveThumbnailImage);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(px[3], 0);
  EXPECT_EQ(screens::ShowSlotThumbnail(2), 1);
  EXPECT_EQ(px[0], 90);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(screens::ShowSlotThumbnail(0), 0);  // slot 0 changes nothing
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(screens::ShowSlotThumbnail(3), 0);  // no file: cleared
  EXPECT_EQ(px[3], 0);
  screens::CloseSaveLoadScreen();

  // A record with no usable thumbnail size shows none, and the panels still draw.
  state::gConfig.thumbnailWidth = -4;
  screens::OpenSaveLoadScreen(0, 1);
  EXPECT_EQ(screens::gSaveThumbnailImage, -1);
  EXPECT_EQ(screens::ShowSlotThumbnail(2), 0);
  EXPECT_GE(screens::gSlotPanelGraphs[1], 0);
}

// On the load screen an empty slot cannot be hovered, except as the target of a copy or move.
TEST_F(SaveLoadScreenTest, EmptySlotsOnTheLoadScreen) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(1, "one");
  screens::OpenSaveLoadScreen(0, 1);
  for (int mode = 0; mode <= 5; ++mode) {
    screens::gSaveLoadMode = mode;
    PointAt(Panel(0));
    EXPECT_EQ(screens::gSaveLoadHover, 100) << mode;
    PointAt(Panel(1));
    EXPECT_EQ(screens::gSaveLoadHover, mode >= 4 ? 101 : 0) << mode;
  }
  // The save screen offers every slot.
  screens::gSaveLoadMode = 0;
  Press(state::gConfig.toSaveRect);
  ASSERT_EQ(screens::gSaveLoadIsSave, 1);
  PointAt(Panel(1));
  EXPECT_EQ(screens::gSaveLoadHover, 101);
}

// Previous and Next run round; a tab shows its page and is remembered unless the
// save screen may not save there; the mode stays across pages.
TEST_F(SaveLoadScreenTest, PagesRunRoundAndTabsAreRemembered) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  screens::OpenSaveLoadScreen(1, 1);
  Press(state::gConfig.copyButtonRect);
  Press(state::gConfig.prevPageRect);
  EXPECT_EQ(screens::gSaveLoadPage, 4);
  Press(state::gConfig.nextPageRect);
  EXPECT_EQ(screens::gSaveLoadPage, 0);
  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadCopyPickSource);
  Press(Rect(10 + 30 * 1, 20, 35 + 30 * 1, 40));  // page 2
  EXPECT_EQ(screens::gSaveLoadPage, 1);
  EXPECT_EQ(screens::gRememberedSavePage, 1);
  Press(Rect(10 + 30 * 2, 20, 35 + 30 * 2, 40));  // page 3, the quick-save page
  EXPECT_EQ(screens::gSaveLoadPage, 2);
  EXPECT_EQ(screens::gRememberedSavePage, 1);
  EXPECT_EQ(screens::gRememberedLoadPage, 2);
  // The right button leaves the mode first, then the screen.
  screens::HandleSaveLoadClick(platform::kMouseRight);
  EXPECT_EQ(screens::gSaveLoadMode, 0);
  EXPECT_EQ(state::gSubScreen, state::kSubSaveLoad);
  screens::HandleSaveLoadClick(platform::kMouseRight);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
}

// The screen fades in unless the window menu opened it, and out on the right button;
// Back closes it at once. A mode's button is lit, steadily while its source is chosen
// and blinking every eight frames while its target is.
TEST_F(SaveLoadScreenTest, TransitionsAndModeHighlights) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(1, "one");
  screens::OpenSaveLoadScreen(1, 0);
  EXPECT_EQ(presentation::gTransition.type, 2);
  presentation::EndTransition();

  std::vector<platform::DrawCall> log;
  const ConfigRect copy = state::gConfig.copyButtonRect;
  auto copyLit = [&](int frame) {
    state::gFrameCounter = frame;
    log.clear();
    platform::KitRecordDraws(&log);
    screens::DrawSaveLoadScreen();
    platform::KitRecordDraws(nullptr);
    for (const platform::DrawCall& call : log) {
      if (call.op == "KitDrawGraphPart" && call.args[2] == copy.left && call.args[3] == copy.top) return true;
    }
    return false;
  };
  Press(copy);
  PointAt(Rect(0, 0, 2, 2));  // the pointer off the button
  EXPECT_TRUE(copyLit(0));
  EXPECT_TRUE(copyLit(8));
  Press(Panel(0));
  PointAt(Rect(0, 0, 2, 2));
  ASSERT_EQ(screens::gSaveLoadMode, screens::kSaveLoadCopyPickTarget);
  EXPECT_FALSE(copyLit(0));
  EXPECT_TRUE(copyLit(8));
  EXPECT_FALSE(copyLit(16));

  Press(state::gConfig.backButtonRect);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(presentation::gTransition.type, 0);
  screens::OpenSaveLoadScreen(1, 1);
  EXPECT_EQ(presentation::gTransition.type, 0);
  screens::HandleSaveLoadClick(platform::kMouseRight);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(presentation::gTransition.type, 1);
}

// --- Saving and the file modes ----------------------------------------------------------------

// An empty slot saves at once, a used one asks first; the quick-save page and a
// refused save write nothing.
TEST_F(SaveLoadScreenTest, SavingIntoSlots) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  screens::OpenSaveLoadScreen(1, 1);
  Press(Panel(1));
  EXPECT_EQ(state::gConfirmKind, 0);
  EXPECT_EQ(screens::gSlotExists[1], 1);
  EXPECT_EQ(Contents(2).size(), screens::SlotFileSize(kThumbW, kThumbH));
  EXPECT_EQ(screens::gLatestSaveSlot, 2);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", 0), 2);

  Press(Panel(1));
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmOversave);
  Mark(2, "changed");
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(2).size(), screens::SlotFileSize(kThumbW, kThumbH));

  gVarBankS[S::PlayState] = 0;  // no game in play: the save is refused
  Press(Panel(2));
  EXPECT_EQ(Contents(3), "<none>");
  EXPECT_EQ(screens::gSlotExists[2], 0);
  // Nor is a used slot offered for overwriting.
  Mark(2, "kept");
  Press(Panel(1));
  EXPECT_EQ(state::gConfirmKind, 0);
  EXPECT_EQ(Contents(2), "kept");
  gVarBankS[S::PlayState] = 1;

  Press(state::gConfig.nextPageRect);
  Press(state::gConfig.nextPageRect);  // the quick-save page
  Press(Panel(0));
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmOkOnly);
  EXPECT_EQ(Contents(9), "<none>");
}

// The screen holds every slot panel of a page with its graph while it is
// open, and with them its thumbnail and the slot file a save on it makes: all
// of them count toward one picture budget. Panels of a size that cannot all
// fit are not made, the error tells why, and the screen still saves without them.
TEST_F(SaveLoadScreenTest, SlotPanelsCountTogetherTowardOneBudget) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  for (const int side : {100, 4096}) {
    SCOPED_TRACE(side);
    const bool fits = side == 100;
    state::gConfig.slotPanelWidth = state::gConfig.slotPanelHeight = side;
    errors_.Clear();
    screens::OpenSaveLoadScreen(1, 1);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(screens::gSlotPanelImages[static_cast<std::size_t>(i)] >= 0, fits) << i;
      EXPECT_EQ(screens::gSlotPanelGraphs[static_cast<std::size_t>(i)] >= 0, fits) << i;
    }
    ASSERT_EQ(errors_.reports.size(), fits ? 0u : 1u);
    if (!fits) {
      EXPECT_EQ(errors_.reports[0].second,
                "Slot panels of 4096 x 4096, 4 a page, pass the 256 MiB budget with their graphs, the thumbnail "
                "and a slot file: not shown");
    }
    Press(Panel(0));
    EXPECT_EQ(state::gConfirmKind, 0);
    EXPECT_EQ(screens::gSlotExists[0], 1);
    screens::DrawSaveLoadScreen();
    screens::CloseSaveLoadScreen();
    fs::remove(screens::SaveFilePath(1));
  }
}

// Deleting the newest save takes its marker and stores LATEST_SAVE 0; delete mode
// stays until a deletion is made.
TEST_F(SaveLoadScreenTest, DeletingTheLatestSave) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  screens::OpenSaveLoadScreen(1, 1);
  Press(Panel(0));
  ASSERT_EQ(screens::gLatestSaveSlot, 1);
  Press(state::gConfig.deleteButtonRect);
  Press(Panel(1));  // empty: nothing to ask
  EXPECT_EQ(state::gConfirmKind, 0);
  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadDelete);
  Press(Panel(0));
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmDelete);
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(1), "<none>");
  EXPECT_EQ(screens::gSlotExists[0], 0);
  EXPECT_EQ(screens::gLatestSaveSlot, 0);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", -1), 0);
  EXPECT_EQ(screens::gSaveLoadMode, 0);
}

// A deletion that cannot remove the file keeps the slot: the file, its header and the
// newest-save marker stay, and delete mode ends as after any answer.
TEST_F(SaveLoadScreenTest, ADeletionThatFailsKeepsTheSlot) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  screens::OpenSaveLoadScreen(1, 1);
  Press(Panel(0));
  ASSERT_EQ(screens::gLatestSaveSlot, 1);
  const std::string saved = Contents(1);
  const std::string header = screens::gSlotHeaders[0];
  ASSERT_FALSE(header.empty());
  Press(state::gConfig.deleteButtonRect);
  Press(Panel(0));
  ASSERT_EQ(state::gConfirmKind, screens::kConfirmDelete);
  screens::gSlotDeleteFails = true;
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(1), saved);
  EXPECT_EQ(screens::gSlotExists[0], 1);
  EXPECT_EQ(screens::gSlotHeaders[0], header);
  EXPECT_EQ(screens::gLatestSaveSlot, 1);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", -1), 1);
  EXPECT_EQ(screens::gSaveLoadMode, 0);
  // The page read again from the folder still shows the save.
  screens::RefreshSaveLoadPage(0);
  EXPECT_EQ(screens::gSlotExists[0], 1);
}

// A copy onto an empty slot is made at once, onto a used one after asking; onto
// itself nothing happens and the target is still to be chosen.
TEST_F(SaveLoadScreenTest, CopyingSlots) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(1, "one");
  MarkHeader(2, "two");
  screens::OpenSaveLoadScreen(1, 1);
  Press(state::gConfig.copyButtonRect);
  Press(Panel(2));  // empty source: the mode ends
  EXPECT_EQ(screens::gSaveLoadMode, 0);
  Press(state::gConfig.copyButtonRect);
  Press(Panel(0));
  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadCopyPickTarget);
  EXPECT_EQ(screens::gSaveLoadSourceSlot, 1);
  Press(Panel(0));
  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadCopyPickTarget);
  Press(state::gConfig.nextPageRect);  // the target on another page
  Press(Panel(0));
  EXPECT_EQ(Contents(5), Contents(1));
  EXPECT_EQ(screens::gSlotExists[4], 1);
  EXPECT_EQ(screens::gSaveLoadMode, 0);

  Press(state::gConfig.prevPageRect);
  Press(state::gConfig.copyButtonRect);
  Press(Panel(0));
  Press(Panel(1));
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmOvercopy);
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(2), Contents(1));
  EXPECT_EQ(screens::gSaveLoadMode, 0);
}

// A copy that cannot be completed leaves the target as it was.
TEST_F(SaveLoadScreenTest, FailedCopyKeepsTheTarget) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(1, "one");
  MarkHeader(2, "two");
  const std::string target = Contents(2);
  screens::OpenSaveLoadScreen(1, 1);
  Press(state::gConfig.copyButtonRect);
  Press(Panel(0));
  Press(Panel(1));
  platform::gAtomicWriteFailBeforeRename = true;
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(2), target);
  EXPECT_EQ(screens::gSlotExists[1], 1);

  // Nor is a file that is no regular one (here a link to the source) copied.
  platform::gAtomicWriteFailBeforeRename = false;
  fs::remove(screens::SaveFilePath(3));
  fs::create_symlink(screens::SaveFilePath(1), screens::SaveFilePath(3));
  EXPECT_FALSE(screens::CopySlotFile(3, 2, 1 << 20));
  EXPECT_EQ(Contents(2), target);
  EXPECT_FALSE(screens::CopySlotFile(1, 2, 10));  // larger than a slot file may be
  EXPECT_EQ(Contents(2), target);
}

// A move onto a used slot swaps the two files, onto an empty one renames; the
// newest-save marker follows its file either way.
TEST_F(SaveLoadScreenTest, MovingSlotsAndTheMarker) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  screens::OpenSaveLoadScreen(1, 1);
  Press(Panel(2));  // slot 3, the latest save
  MarkHeader(4, "four");
  screens::RefreshSaveLoadPage(0);
  const std::string three = Contents(3), four = Contents(4);
  ASSERT_EQ(screens::gLatestSaveSlot, 3);

  Press(state::gConfig.moveButtonRect);
  Press(Panel(2));
  Press(Panel(3));
  EXPECT_EQ(state::gConfirmKind, 0);  // moving asks nothing
  EXPECT_EQ(Contents(4), three);
  EXPECT_EQ(Contents(3), four);
  EXPECT_EQ(screens::gLatestSaveSlot, 4);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", 0), 4);
  EXPECT_EQ(screens::gSaveLoadMode, 0);

  // Moving the other file back over the latest swaps again: the marker goes with its file.
  Press(state::gConfig.moveButtonRect);
  Press(Panel(2));
  Press(Panel(3));
  EXPECT_EQ(Contents(3), three);
  EXPECT_EQ(screens::gLatestSaveSlot, 3);

  // Onto an empty slot on another page.
  Press(state::gConfig.moveButtonRect);
  Press(Panel(2));
  Press(state::gConfig.nextPageRect);
  Press(Panel(3));
  EXPECT_EQ(Contents(8), three);
  EXPECT_EQ(Contents(3), "<none>");
  EXPECT_EQ(screens::gLatestSaveSlot, 8);
  EXPECT_EQ(screens::gSlotExists[2], 0);
  EXPECT_EQ(screens::gSlotExists[7], 1);
  for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
    EXPECT_EQ(entry.path().filename().string().rfind("swap", 0), std::string::npos) << entry.path();
  }
}

// --- Moves that fail or are cut short ---------------------------------------------------

struct MoveCase {
  const char* name;
  bool ontoUsed;         // slot 2 holds a save: the two change places
  bool exchangeMissing;  // a file system that cannot exchange two names in one step
  std::map<platform::FileCall, int> needs;  // what the move must call at the least
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveFaults : public SaveLoadScreenTest, public ::testing::WithParamInterface<MoveCase> {
 protected:
  void SetUp() override {
    SaveLoadScreenTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(AtFirstPage());
    screens::OpenSaveLoadScreen(1, 1);
  }
  // Slot 1 holds a save (the latest), slot 2 another or nothing.
  void Arrange() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) fs::remove_all(entry.path(), ec);
    state::gVarBankV[1] = 1;
    ASSERT_EQ(screens::SaveGame(1), 0);
    state::gVarBankV[1] = 2;
    if (GetParam().ontoUsed) {
      ASSERT_EQ(screens::SaveGame(2), 0);
    }
    fs::remove(folder_ / "save" / "save00.sav");
    screens::RefreshSaveLoadPage(0);
    screens::gLatestSaveSlot = 1;
    one_ = Contents(1);
    two_ = Contents(2);
  }
  // Slot 1 moved onto slot 2, through the screen.
  void Move() {
    Press(state::gConfig.moveButtonRect);
    Press(Panel(0));
    Press(Panel(1));
  }
  bool Untouched() const { return Contents(1) == one_ && Contents(2) == two_; }
  bool Moved() const { return Contents(2) == one_ && Contents(1) == two_; }
  // Each slot holds what it held or what the move gives it.
  void ExpectOldOrNew() const {
    EXPECT_TRUE(Contents(1) == one_ || Contents(1) == two_) << Contents(1);
    EXPECT_TRUE(Contents(2) == two_ || Contents(2) == one_) << Contents(2);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> SlotNames() const {
    std::vector<std::string> names;
    if (Contents(1) != "<none>") names.push_back("save01.sav");
    if (Contents(2) != "<none>") names.push_back("save02.sav");
    return names;
  }
  platform::FileCallSeam Seam(int n, platform::FileFault fault) const {
    platform::FileCallSeam seam;
    seam.faultAt = n;
    seam.fault = fault;
    seam.exchangeMissing = GetParam().exchangeMissing;
    seam.owns = SaveFolderOwnFiles();
    return seam;
  }

  std::string one_, two_;
};

// Every call a move makes fails in turn: both slots keep their files, the
// marker stays, and no swap file is left.
TEST_P(MoveFaults, AFailureAtAnyCallLeavesBothSlotsAsTheyWere) {
  platform::FileCallSeam made;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(Arrange());
    platform::gFileCalls = Seam(n, platform::FileFault::Fail);
    Move();
    made = platform::gFileCalls;
    const bool reached = made.calls >= n;
    platform::gFileCalls = {};
    EXPECT_EQ(screens::gSaveLoadMode, 0);
    if (Untouched()) {
      ASSERT_TRUE(reached);
      EXPECT_EQ(screens::gLatestSaveSlot, 1);
      EXPECT_EQ(Names(), SlotNames());
    } else {
      EXPECT_TRUE(Moved());
      EXPECT_EQ(screens::gLatestSaveSlot, 2);
    }
    if (!reached) {
      EXPECT_TRUE(Moved());
      break;
    }
  }
  // Faults were put in: the move made each call it must through the file calls.
  ExpectCallsMade(made, GetParam().needs);
}

// The move stops at every call as a kill would. Where the file system
// exchanges names in one step each slot holds its old or its new file at once;
// otherwise the start-up's recovery puts a stranded swap file back. Either way
// no save is lost and nothing but the slot files is left.
TEST_P(MoveFaults, ACrashAtAnyCallLosesNoSave) {
  int crashes = 0;
  platform::FileCallSeam made;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(Arrange());
    platform::gFileCalls = Seam(n, platform::FileFault::Crash);
    bool crashed = false;
    try {
      Move();
    } catch (const platform::FileCallCrash&) {
      crashed = true;
    }
    made = platform::gFileCalls;
    platform::gFileCalls = {};
    if (!GetParam().exchangeMissing) ExpectOldOrNew();
    screens::RecoverSaveFolder();
    ExpectOldOrNew();
    EXPECT_EQ(Names(), SlotNames());
    std::multiset<std::string> saves = {Contents(1), Contents(2)};
    EXPECT_EQ(saves, (std::multiset<std::string>{one_, two_}));
    if (!crashed) {
      EXPECT_TRUE(Moved());
      break;
    }
    ++crashes;
  }
  int needed = 0;
  for (const auto& [kind, least] : GetParam().needs) needed += least;
  EXPECT_GE(crashes, needed);
  ExpectCallsMade(made, GetParam().needs);
}

// Exchanging the two names, or renaming onto the empty slot; through a file,
// three renames; the folder synced after either.
using platform::FileCall;
INSTANTIATE_TEST_SUITE_P(
    Table, MoveFaults,
    ::testing::Values(MoveCase{"Swap", true, false, {{FileCall::Exchange, 1}, {FileCall::SyncFolder, 1}}},
                      MoveCase{"SwapThroughAFile", true, true, {{FileCall::Rename, 3}, {FileCall::SyncFolder, 1}}},
                      MoveCase{"OntoAnEmptySlot", false, false, {{FileCall::Rename, 1}, {FileCall::SyncFolder, 1}}}),
                         [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// A swap file that a crash stranded goes back to its slot only when it reads as
// a save of this game: one under an earlier build's name, which does not tell
// its slots, is kept unless it is empty, and so is one of any other bytes. A
// link or a folder named like a swap file or a temporary is left alone, and so
// is a temporary of a file that is not the engine's own.
TEST_F(SaveLoadScreenTest, RecoveryKeepsWhatItCannotPlace) {
  const fs::path save = folder_ / "save";
  const std::vector<uint8_t> saved = screens::EncodeSlotSave(screens::SlotSave{}, kThumbW, kThumbH);
  std::string noise(12345, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
  const std::string sizedNoise(saved.size(), '\x7f');
  std::ofstream(save / "swap.Ab12Cd") << "a save with no known slot";
  std::ofstream(save / "swap.Zz99Yy");
  std::ofstream(save / "outside") << "outside";
  fs::create_symlink(save / "outside", save / "swap.1.2.0000abcd");
  fs::create_symlink(save / "outside", save / "save05.sav.0123456789abcdef.tmp");
  fs::create_directories(save / "save06.sav.fedcba9876543210.tmp");
  std::ofstream(save / "save07.sav.0123456789abcdef.tmp") << "cut short";
  std::ofstream(save / "save00.sav.0123456789abcdef.tmp") << "global data cut short";
  std::ofstream(save / "notes.txt.0123456789abcdef.tmp") << "the player's own";
  std::ofstream(save / "save7.sav.0123456789abcdef.tmp") << "not a slot's name";
  std::ofstream(save / "swap.3.4.deadbeef", std::ios::binary).write(reinterpret_cast<const char*>(saved.data()),
                                                                    static_cast<std::streamsize>(saved.size()));
  std::ofstream(save / "swap.5.6.0badf00d", std::ios::binary) << noise;
  std::ofstream(save / "swap.8.9.0badf00d", std::ios::binary) << sizedNoise;
  MarkHeader(3, "three");
  MarkHeader(5, "five");
  MarkHeader(8, "eight");
  screens::RecoverSaveFolder();
  // The move onto slot 4 was cut short after its first step: slot 4's save goes back.
  EXPECT_EQ(Contents(4), std::string(saved.begin(), saved.end()));
  EXPECT_FALSE(fs::exists(save / "swap.3.4.deadbeef"));
  // Bytes that are no save stay aside; their slots stay empty.
  EXPECT_EQ(Contents(6), "<none>");
  EXPECT_EQ(Contents(9), "<none>");
  std::error_code ec;
  EXPECT_EQ(fs::file_size(save / "swap.5.6.0badf00d", ec), 12345u);
  EXPECT_EQ(fs::file_size(save / "swap.8.9.0badf00d", ec), saved.size());
  EXPECT_TRUE(fs::exists(save / "swap.Ab12Cd"));
  EXPECT_FALSE(fs::exists(save / "swap.Zz99Yy"));
  EXPECT_TRUE(fs::is_symlink(save / "swap.1.2.0000abcd"));
  EXPECT_TRUE(fs::is_symlink(save / "save05.sav.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::is_directory(save / "save06.sav.fedcba9876543210.tmp"));
  EXPECT_FALSE(fs::exists(save / "save07.sav.0123456789abcdef.tmp"));
  EXPECT_FALSE(fs::exists(save / "save00.sav.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(save / "notes.txt.0123456789abcdef.tmp"));
  EXPECT_TRUE(fs::exists(save / "save7.sav.0123456789abcdef.tmp"));
  std::ifstream outside(save / "outside");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(outside)), std::istreambuf_iterator<char>()), "outside");
}

// The confirmed action takes the slot the panel asked about, not what the pointer
// is on by then; a slot outside the tables does nothing.
TEST_F(SaveLoadScreenTest, TheActionKeepsTheSlotItAskedAbout) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  MarkHeader(1, "one");
  MarkHeader(2, "two");
  screens::OpenSaveLoadScreen(1, 1);
  Press(state::gConfig.deleteButtonRect);
  Press(Panel(0));
  ASSERT_EQ(state::gConfirmKind, screens::kConfirmDelete);
  screens::gSaveLoadHover = 101;
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(Contents(1), "<none>");
  EXPECT_NE(Contents(2), "<none>");

  Press(state::gConfig.deleteButtonRect);
  Press(Panel(1));
  screens::gSaveLoadActionSlot = 201;
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_NE(Contents(2), "<none>");
}

// A confirmed load continues the saved game and closes the screen.
TEST_F(SaveLoadScreenTest, LoadingFromTheLoadScreen) {
  ASSERT_NO_FATAL_FAILURE(AtFirstPage());
  ASSERT_EQ(screens::SaveGame(1), 0);
  state::gVarBankV[1] = 99;
  screens::OpenSaveLoadScreen(0, 1);
  Press(Panel(0));
  ASSERT_EQ(state::gConfirmKind, screens::kConfirmLoad);
  ASSERT_NO_FATAL_FAILURE(Yes());
  EXPECT_EQ(state::gVarBankV[1], 7);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
}

// --- Operations the files refuse --------------------------------------------------------

// What the player does on the save screen, each on page 0, where slot 1 holds
// the save "one" and slot 2 the save "two"; "new" is the running game.
enum class ScreenOp { SaveIntoAnEmptySlot, SaveOverASave, CopyOntoAnEmptySlot, CopyOverASave, MoveOntoAnEmptySlot,
                      MoveOntoASave, Delete };

struct ScreenOpCase {
  const char* name;
  ScreenOp op;
  std::map<int, std::string> after;          // slot -> the save it holds once the operation is made
  std::map<platform::FileCall, int> needs;   // what it must call on its own files at the least
};

void PrintTo(const ScreenOpCase& c, std::ostream* os) { *os << c.name; }

class ScreenOperations : public SaveLoadScreenTest, public ::testing::WithParamInterface<ScreenOpCase> {
 protected:
  void SetUp() override {
    SaveLoadScreenTest::SetUp();
    // The confirmation panel's pictures, so that its yes button can be clicked.
    std::vector<PngPicture> pictures = {{"SYS_PANEL", 200, 100, std::vector<uint32_t>(200 * 100, 0xFF203040u)}};
    for (const char* name : {"SYS_PANEL_O1", "SYS_PANEL_O2", "SYS_PANEL_Y1", "SYS_PANEL_Y2", "SYS_PANEL_N1", "SYS_PANEL_N2"}) {
      pictures.push_back({name, 40, 20, std::vector<uint32_t>(40 * 20, 0xFF808080u)});
    }
    ASSERT_NO_FATAL_FAILURE(WritePngArchive(pictures));
    ASSERT_NO_FATAL_FAILURE(AtFirstPage());
    // The two saves, made once and put back as they are before each try.
    for (const auto& [slot, title] : {std::pair{1, "one"}, std::pair{2, "two"}}) {
      state::gNameSlots[9] = title;
      ASSERT_EQ(screens::SaveGame(slot), 0);
      saves_[slot] = Contents(slot);
    }
    state::gNameSlots[9] = "new";
  }

  static const std::map<int, std::string>& Before() {
    static const std::map<int, std::string> before = {{1, "one"}, {2, "two"}};
    return before;
  }
  // Nothing in the save folder but slots 1 and 2, and the save screen open on page 0.
  void Arrange() {
    screens::CloseConfirmPanel();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_ / "save")) fs::remove_all(entry.path(), ec);
    for (const auto& [slot, bytes] : saves_) Mark(slot, bytes);
    screens::gLatestSaveSlot = 0;
    if (state::gSubScreen == state::kSubSaveLoad) {
      screens::RefreshSaveLoadPage(0);
    } else {
      screens::OpenSaveLoadScreen(1, 1);
    }
  }
  // The game starts again and the save screen opens.
  static void Restart() {
    screens::CloseConfirmPanel();
    screens::CloseSaveLoadScreen();
    screens::RecoverSaveFolder();
    screens::OpenSaveLoadScreen(1, 1);
  }
  // The panel's yes button, clicked as the player clicks it.
  static void ClickYes() {
    ASSERT_NE(state::gConfirmKind, 0);
    ASSERT_GT(screens::gConfirmPanel.buttonWidth, 0);
    state::gMouseX = screens::gConfirmPanel.x1 + 1;
    state::gMouseY = screens::gConfirmPanel.y1 + 1;
    screens::HandleConfirmPanelClick(platform::kMouseLeft);
  }
  static void Do(ScreenOp op) {
    const state::ConfigRecord& c = state::gConfig;
    switch (op) {
      case ScreenOp::SaveIntoAnEmptySlot: Press(Panel(2)); return;
      case ScreenOp::SaveOverASave: Press(Panel(1)); return ClickYes();
      case ScreenOp::CopyOntoAnEmptySlot: Press(c.copyButtonRect); Press(Panel(0)); Press(Panel(2)); return;
      case ScreenOp::CopyOverASave: Press(c.copyButtonRect); Press(Panel(0)); Press(Panel(1)); return ClickYes();
      case ScreenOp::MoveOntoAnEmptySlot: Press(c.moveButtonRect); Press(Panel(0)); Press(Panel(2)); return;
      case ScreenOp::MoveOntoASave: Press(c.moveButtonRect); Press(Panel(0)); Press(Panel(1)); return;
      case ScreenOp::Delete: Press(c.deleteButtonRect); Press(Panel(0)); return ClickYes();
    }
  }
  // The scene title of a slot file's save; what the file holds when it is none.
  static std::string TitleOf(const std::string& bytes) {
    screens::SlotSave save;
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!screens::DecodeSlotSave(span, kThumbW, kThumbH, save, false)) return bytes;
    return save.header.substr(save.header.find('\n') + 1);
  }
  // Slots 1 to 4 as their files hold them, and as the page shows them.
  static std::map<int, std::string> Folder() {
    std::map<int, std::string> files;
    for (int slot = 1; slot <= 4; ++slot) {
      if (Contents(slot) != "<none>") files[slot] = TitleOf(Contents(slot));
    }
    return files;
  }
  static std::map<int, std::string> Shown() {
    std::map<int, std::string> shown;
    for (int slot = 1; slot <= 4; ++slot) {
      const std::string& header = screens::gSlotHeaders[slot - 1];
      if (screens::gSlotExists[slot - 1] != 0) shown[slot] = header.substr(header.find('\n') + 1);
    }
    return shown;
  }
  // Whether the player is told that what was asked failed.
  static bool Told() { return state::gConfirmKind == screens::kConfirmOkOnly; }

  std::map<int, std::string> saves_;
};

// A save folder the game may not write, or a full disk: every file call
// fails. Each operation of the screen that fails is told on the panel with
// its OK, as a quick save's failure is, and the page shows what the files
// hold; one that is made is not told. A save over a slot that failed keeps
// the old save, which loads.
TEST_P(ScreenOperations, AFailedOneIsToldAndThePageShownAsItIs) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "every call fails" : "the files take it");
    Arrange();
    if (fails) {
      platform::gFileCalls = {0, 1, platform::FileFault::Fail};
      platform::gFileCalls.faultsGoOn = true;
    }
    Do(GetParam().op);
    const bool reached = platform::gFileCalls.calls >= 1;
    platform::gFileCalls = {};
    EXPECT_EQ(Told(), fails);
    if (fails) {
      EXPECT_TRUE(reached);
    }
    EXPECT_EQ(Folder(), fails ? Before() : GetParam().after);
    EXPECT_EQ(Shown(), Folder());
    EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadNormal);
  }
  if (GetParam().op == ScreenOp::SaveOverASave) {
    screens::CloseConfirmPanel();
    ASSERT_EQ(screens::LoadGame(2), 0);
    EXPECT_EQ(state::gNameSlots[9], "two");
  }
}

// A failure of each kind at every file call of the operation in turn (the
// call fails, or the game stops there as a crash or a kill would), then two
// more saves on the screen, into an empty slot and over it, then a start: the
// operation is made whole or not at all, a failed one is told, the page never
// shows what the files do not hold, and no save is lost; nothing but slot
// files and the global data is left in the folder.
TEST_P(ScreenOperations, AFailureAtEveryCallThenMoreSavesThenAStart) {
  for (const platform::FileFault fault : {platform::FileFault::Fail, platform::FileFault::Crash}) {
    platform::FileCallSeam made;
    int faults = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(::testing::Message() << (fault == platform::FileFault::Fail ? "failure" : "crash") << " at call "
                                        << n);
      Arrange();
      platform::gFileCalls = {0, n, fault};
      platform::gFileCalls.owns = SaveFolderOwnFiles();
      bool crashed = false;
      try {
        Do(GetParam().op);
      } catch (const platform::FileCallCrash&) {
        crashed = true;
      }
      made = platform::gFileCalls;
      const bool reached = made.calls >= n;
      platform::gFileCalls = {};
      const std::map<int, std::string> outcome = Folder();
      EXPECT_TRUE(outcome == Before() || outcome == GetParam().after) << ::testing::PrintToString(outcome);
      if (crashed) {
        Restart();
      } else {
        EXPECT_EQ(Told(), reached && outcome == Before());
        EXPECT_EQ(Shown(), outcome);
      }
      std::map<int, std::string> expected = Folder();
      EXPECT_TRUE(expected == Before() || expected == GetParam().after) << ::testing::PrintToString(expected);
      screens::CloseConfirmPanel();

      state::gNameSlots[9] = "later";
      Press(Panel(3));
      state::gNameSlots[9] = "latest";
      Press(Panel(3));
      ClickYes();
      EXPECT_FALSE(Told());
      state::gNameSlots[9] = "new";
      expected[4] = "latest";
      EXPECT_EQ(Folder(), expected);

      Restart();
      EXPECT_EQ(Shown(), expected);
      EXPECT_EQ(Folder(), expected);
      for (const auto& entry : fs::directory_iterator(folder_ / "save")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.starts_with("save") && name.ends_with(".sav")) << name;
      }
      if (!reached) break;
      ++faults;
    }
    int needed = 0;
    for (const auto& [kind, least] : GetParam().needs) needed += least;
    EXPECT_GE(faults, needed);
    // Faults were put in: the operation made each call it must through the file calls.
    ExpectCallsMade(made, GetParam().needs);
  }
}

const std::map<platform::FileCall, int> kWholeFileWritten = {
    {platform::FileCall::Create, 1}, {platform::FileCall::Write, 1},  {platform::FileCall::Sync, 1},
    {platform::FileCall::Close, 1},  {platform::FileCall::Rename, 1}, {platform::FileCall::SyncFolder, 1}};

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenOperations,
    ::testing::Values(
        ScreenOpCase{"SaveIntoAnEmptySlot", ScreenOp::SaveIntoAnEmptySlot, {{1, "one"}, {2, "two"}, {3, "new"}},
                     kWholeFileWritten},
        ScreenOpCase{"SaveOverASave", ScreenOp::SaveOverASave, {{1, "one"}, {2, "new"}}, kWholeFileWritten},
        ScreenOpCase{"CopyOntoAnEmptySlot", ScreenOp::CopyOntoAnEmptySlot, {{1, "one"}, {2, "two"}, {3, "one"}},
                     kWholeFileWritten},
        ScreenOpCase{"CopyOverASave", ScreenOp::CopyOverASave, {{1, "one"}, {2, "one"}}, kWholeFileWritten},
        ScreenOpCase{"MoveOntoAnEmptySlot",
                     ScreenOp::MoveOntoAnEmptySlot,
                     {{2, "two"}, {3, "one"}},
                     {{platform::FileCall::Rename, 1}, {platform::FileCall::SyncFolder, 1}}},
        ScreenOpCase{"MoveOntoASave",
                     ScreenOp::MoveOntoASave,
                     {{1, "two"}, {2, "one"}},
                     {{platform::FileCall::Exchange, 1}, {platform::FileCall::SyncFolder, 1}}},
        ScreenOpCase{"Delete", ScreenOp::Delete, {{2, "two"}}, {{platform::FileCall::Remove, 1}}}),
    [](const ::testing::TestParamInfo<ScreenOpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace koru::test
