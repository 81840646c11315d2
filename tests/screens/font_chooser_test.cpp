// The font chooser on the headless kit with a face list set by the test (never
// the machine's own): its layout for few and many faces, the hover codes, page
// turning, what cancelling puts back, and what Apply keeps.
#include "screens/font_chooser.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "resources/resource_fixtures.h"
#include "state/config_record.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "script/debug_font.h"
#include "support/headless.h"

namespace koru::screens {
namespace {

class FontChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshHeadlessKit(640, 480);
    folder_ = std::make_unique<test::TempDataFolder>();
    platform::SetSettingsFolderForTests((folder_->root / "settings").string());
    state::gRegistryKey = "KoruTest";
    state::gRegistrySection = "Fonts";
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gFontName = "Face 3";
    state::gFontBold = 0;
    state::gFontAdjust = 0;
    state::gFontYAdjust = 0;
    gFontChooser = FontChooserState{};
  }
  void TearDown() override {
    folder_.reset();
  }

  static void Faces(int n) {
    presentation::gFontNames.Clear();
    presentation::gFontNamesListed = true;
    for (int i = 1; i <= n; ++i) presentation::gFontNames.Add("Face " + std::to_string(i));
  }
  // The hover code at (dx, dy) from the panel's corner.
  static int CodeAt(int dx, int dy) {
    state::gMouseX = gFontChooser.x + dx;
    state::gMouseY = gFontChooser.y + dy;
    TrackFontChooserHover();
    return gFontChooser.hovered;
  }
  static void ClickAt(int dx, int dy, int buttons = platform::kMouseLeft) {
    CodeAt(dx, dy);
    HandleFontChooserClick(buttons);
  }
  static std::pair<int, int> PanelSize() {
    int w = 0, h = 0;
    platform::KitGetSoftImageSize(gFontChooser.soft, &w, &h);
    return {w, h};
  }
  // Entry i of the page (0-47): its first column's middle.
  static std::pair<int, int> Entry(int i) { return {i / 16 * 200 + 20, i % 16 * 20 + 40}; }

  std::unique_ptr<test::TempDataFolder> folder_;
};

TEST_F(FontChooserTest, TenFacesMakeOnePageWithoutArrows) {
  Faces(10);
  OpenFontChooser();
  ASSERT_TRUE(gFontChooser.open);
  EXPECT_EQ(PanelSize(), (std::pair{400, 232}));
  EXPECT_EQ(gFontChooser.x, 112);
  EXPECT_EQ(gFontChooser.y, 124);
  EXPECT_EQ(gFontChooser.pages, 1);
  EXPECT_EQ(gFontChooser.selected, 3);
  // The panel's own colour inside a 1-pixel white outline.
  const uint8_t* px = platform::KitGetSoftImagePixels(gFontChooser.soft);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{255, 255, 255, 255}));
  const uint8_t* inside = px + (5 * 400 + 5) * 4;
  // Opaque: the screen behind does not show through.
  EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2], inside[3]}), (std::vector<int>{64, 64, 64, 255}));

  const struct {
    int dx, dy, code;
  } cases[] = {
      {185, 5, 0},   {186, 5, kFontCodeBold},   {225, 31, kFontCodeBold},  {226, 5, 0},
      {234, 5, kFontCodeApply},  {273, 5, kFontCodeApply},  {274, 5, 0},  {282, 5, kFontCodeClose},
      {321, 5, kFontCodeClose},  {322, 5, 0},   {360, 5, 0},  {380, 5, 0},  {10, 32, 1},
      {199, 231, 10}, {210, 40, 0},  {-1, 40, 0},  {10, 232, 0},          {400, 5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeAt(c.dx, c.dy), c.code) << c.dx << "," << c.dy;
}

// The header's buttons stand apart: bold, apply and close are three runs of text with
// clear space between them, each answering under its own text.
TEST_F(FontChooserTest, TheHeaderButtonsStandApart) {
  Faces(10);
  OpenFontChooser();
  const uint8_t* px = platform::KitGetSoftImagePixels(gFontChooser.soft);
  ASSERT_NE(px, nullptr);
  const auto [w, h] = PanelSize();
  // Columns of the header's text rows that hold any text.
  std::vector<bool> ink(static_cast<std::size_t>(w), false);
  for (int y = 4; y < 4 + 16; ++y) {
    for (int x = 1; x < w - 1; ++x) {
      const uint8_t* p = px + (y * w + x) * 4;
      if (p[0] != 64 || p[1] != 64 || p[2] != 64) ink[static_cast<std::size_t>(x)] = true;
    }
  }
  // Runs of text at least 8 clear columns apart.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < w; ++x) {
    if (!ink[static_cast<std::size_t>(x)]) continue;
    if (!runs.empty() && x - runs.back().second <= 8) {
      runs.back().second = x;
    } else {
      runs.push_back({x, x});
    }
  }
  ASSERT_EQ(runs.size(), 3u);
  const int codes[] = {kFontCodeBold, kFontCodeApply, kFontCodeClose};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(CodeAt((runs[i].first + runs[i].second) / 2, 10), codes[i]) << i;
  }
}

TEST_F(FontChooserTest, HundredFacesMakeThreeColumnsAndThreePagesThatWrap) {
  Faces(100);
  OpenFontChooser();
  EXPECT_EQ(PanelSize(), (std::pair{600, 352}));
  EXPECT_EQ(gFontChooser.columns, 3);
  EXPECT_EQ(gFontChooser.rows, 16);
  EXPECT_EQ(gFontChooser.pages, 3);
  EXPECT_EQ(CodeAt(410, 40), 33);
  EXPECT_EQ(CodeAt(360, 5), kFontCodePreviousPage);
  EXPECT_EQ(CodeAt(380, 5), kFontCodeNextPage);

  ClickAt(360, 5);  // back from the first page: the last
  EXPECT_EQ(gFontChooser.page, 2);
  // The last page shows entries 97-100: only those answer.
  for (int i = 0; i < 6; ++i) {
    const auto [x, y] = Entry(i);
    EXPECT_EQ(CodeAt(x, y), i < 4 ? i + 1 : 0) << i;
  }
  ClickAt(380, 5);  // on from the last: the first
  EXPECT_EQ(gFontChooser.page, 0);
  ClickAt(380, 5);
  EXPECT_EQ(gFontChooser.page, 1);
  const auto [x, y] = Entry(20);
  ClickAt(x, y);
  EXPECT_EQ(gFontChooser.selected, 48 + 21);
  EXPECT_TRUE(gFontChooser.open);

  // Between 17 and 47 faces: one column per 16 and 16 rows, one page.
  Faces(40);
  OpenFontChooser();
  EXPECT_EQ(PanelSize(), (std::pair{600, 352}));
  EXPECT_EQ(gFontChooser.pages, 1);
}

TEST_F(FontChooserTest, LeavingWithoutApplyPutsBoldAndTheAdjustmentsBack) {
  Faces(10);
  state::gFontAdjust = 2;
  state::gFontYAdjust = -1;
  const struct {
    const char* name;
    int dx, dy, buttons;
  } ways[] = {{"right click", 10, 40, platform::kMouseRight},
              {"click on nothing", 220, 40, platform::kMouseLeft},
              {"the close button", 290, 5, platform::kMouseLeft}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    OpenFontChooser();
    ClickAt(200, 5);
    EXPECT_EQ(state::gFontBold, 1);
    state::gFontAdjust = 9;
    ClickAt(way.dx, way.dy, way.buttons);
    EXPECT_FALSE(gFontChooser.open);
    EXPECT_EQ(gFontChooser.soft, -1);
    EXPECT_EQ(state::gFontBold, 0);
    EXPECT_EQ(state::gFontAdjust, 2);
    EXPECT_EQ(state::gFontYAdjust, -1);
  }
}

TEST_F(FontChooserTest, ApplyTakesTheChosenFaceOrKeepsOneThatIsNotInstalled) {
  Faces(4);
  // A small atlas, and the one in use back afterwards.
  const int32_t size = state::gFontSize;
  std::vector<uint8_t> atlas = presentation::gGlyphAtlas;
  state::gFontSize = 8;
  presentation::SetGlyphCellSize();
  presentation::gPageLines.Clear();
  state::gFontName = "Missing Face";
  OpenFontChooser();
  EXPECT_EQ(gFontChooser.selected, 0) << "nothing selected";
  ClickAt(240, 5);
  EXPECT_FALSE(gFontChooser.open);
  EXPECT_EQ(state::gFontName, "Missing Face");
  EXPECT_EQ(state::ReadUserString("FONT_NAME", ""), "Missing Face");

  OpenFontChooser();
  ClickAt(200, 5);  // bold
  const auto [x, y] = Entry(1);
  ClickAt(x, y);
  ClickAt(240, 5);
  EXPECT_FALSE(gFontChooser.open);
  EXPECT_EQ(state::gFontName, "Face 2");
  EXPECT_EQ(state::gFontBold, 1) << "applied settings stay";
  EXPECT_EQ(state::ReadUserString("FONT_NAME", ""), "Face 2");
  EXPECT_EQ(state::ReadUserInt("FONT_BOLD", 0), 1);
  state::gFontSize = size;
  presentation::SetGlyphCellSize();
  presentation::gGlyphAtlas.assign(atlas.size(), 0);
  std::copy(atlas.begin(), atlas.end(), presentation::gGlyphAtlas.begin());
}

// What ink a text leaves, across and down, drawn by the fixed font's face at
// `points` (the chooser's smallest size for a name that does not fit).
struct TextInk {
  std::vector<bool> columns;  // from x 0
  int height = 0;             // rows from the first to the last with ink
};

TextInk InkOf(int soft, int x0, int y0, int width, int height, uint32_t background) {
  TextInk ink;
  ink.columns.assign(static_cast<std::size_t>(width), false);
  const platform::SoftImage* image = platform::GetSoftImage(soft);
  int top = -1, bottom = -1;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const uint8_t* p = &image->pixels[(static_cast<std::size_t>(y) * image->width + x) * 4];
      const uint32_t colour = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      if (colour == background) continue;
      ink.columns[static_cast<std::size_t>(x - x0)] = true;
      top = top < 0 ? y : top;
      bottom = y;
    }
  }
  ink.height = top < 0 ? 0 : bottom - top + 1;
  return ink;
}

TextInk ReferenceInk(const std::string& name, int points, int offset, int width) {
  const int soft = platform::KitCreateSoftImage(width + offset + 600, 40);
  platform::KitFillSoftImage(soft, 0, 0, 0, 255);
  script::DrawScaledStringToSoftImage(name, 0, 4, points, soft, 0xFFFFFFFFu);
  TextInk ink = InkOf(soft, offset, 0, width, 40, 0);
  platform::KitDeleteSoftImage(soft);
  return ink;
}

// The panel hides what is behind it: every pixel of it is opaque, the names' too.
// Every name is drawn at ten points at least, however long: a name that does not
// fit its entry at that size shows its beginning, and while the pointer rests on it
// it moves across the entry until its end has shown, and starts again.
TEST_F(FontChooserTest, ThePanelIsOpaqueAndLongNamesStayLegibleAndShowWhole) {
  if (script::gDebugFontGlyphs.empty() && !script::BuildDebugFont()) GTEST_SKIP() << "no face for the fixed font";
  const std::vector<std::string> names = {"IPAGothic", "Noto Sans Mono CJK HK", "Source Han Code JP Regular Wide",
                                          "A Face Whose Name Runs On Far Past Its Entry"};
  presentation::gFontNames.Clear();
  presentation::gFontNamesListed = true;
  for (const std::string& name : names) presentation::gFontNames.Add(name);
  OpenFontChooser();
  const auto [w, h] = PanelSize();
  // The pixels of the panel that differ when it is drawn over red and over blue.
  auto opaque = [&] {
    std::vector<uint32_t> over[2];
    for (int k = 0; k < 2; ++k) {
      std::vector<uint32_t>& screen = platform::BackBuffer().pixels;
      std::fill(screen.begin(), screen.end(), k == 0 ? 0xFFFF0000u : 0xFF0000FFu);
      platform::KitDrawGraph(gFontChooser.x, gFontChooser.y, gFontChooser.graph, 1);
      for (int y = gFontChooser.y; y < gFontChooser.y + h; ++y) {
        for (int x = gFontChooser.x; x < gFontChooser.x + w; ++x) over[k].push_back(screen[static_cast<std::size_t>(y) * 640 + x]);
      }
    }
    int seeThrough = 0;
    for (std::size_t i = 0; i < over[0].size(); ++i) seeThrough += over[0][i] != over[1][i];
    return seeThrough;
  };
  EXPECT_EQ(opaque(), 0);
  constexpr int kRoom = 176, kSmallest = 10;
  constexpr uint32_t kGrey = 0x404040;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
    // Hovered, in yellow, which no pixel of a name shares with the panel's grey.
    const auto [x, y] = Entry(i);
    CodeAt(x, y);
    const TextInk shown = InkOf(gFontChooser.soft, 8, 32 + i * 20 + 1, kRoom, 18, kGrey);
    EXPECT_GE(shown.height, ReferenceInk(names[static_cast<std::size_t>(i)], kSmallest, 0, kRoom).height)
        << "no smaller than ten points";
  }
  // The two longest, hovered: each frame shows the name moved by the frame's offset,
  // and the offsets reach the end of the name.
  for (int i : {2, 3}) {
    const std::string& name = names[static_cast<std::size_t>(i)];
    SCOPED_TRACE(name);
    const TextInk whole = ReferenceInk(name, kSmallest, 0, 600);
    int end = 0;
    for (int x = 0; x < 600; ++x) end = whole.columns[static_cast<std::size_t>(x)] ? x + 1 : end;
    ASSERT_GT(end, kRoom) << "the name does not fit at ten points";
    const auto [x, y] = Entry(i);
    CodeAt(x, y);
    int furthest = 0, mismatched = 0;
    for (int frame = 0; frame < 1200; ++frame) {
      DrawFontChooser();
      const int offset = gFontChooser.nameOffset;
      furthest = std::max(furthest, offset);
      const TextInk shown = InkOf(gFontChooser.soft, 8, 32 + i * 20 + 1, kRoom, 18, kGrey);
      mismatched += shown.columns != ReferenceInk(name, kSmallest, offset, kRoom).columns;
      if (frame == 0) {
        EXPECT_EQ(offset, 0) << "the name starts at its beginning";
      }
    }
    EXPECT_EQ(mismatched, 0) << "frames that showed the name off its offset";
    EXPECT_GE(furthest + kRoom, end) << "the end of the name came into the entry";
    EXPECT_EQ(opaque(), 0);
  }
}

}  // namespace
}  // namespace koru::screens
