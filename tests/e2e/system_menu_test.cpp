// The sample's system-menu scene played through the program's own entry: the
// window menu strip shows the game's items, a right click opens the popup and
// its first row hides the window, the window menu's "back to the title" asks
// and is answered no, the full-screen top bar opens at the top edge, and the
// name entry takes a refused name and then one typed through the input method,
// which the next line uses; the quick save shows its notice. Key frames are compared
// with tests/data/system_menu/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "screens/dialogs.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

std::string Sjis(const std::string& utf8) { return platform::Utf8ToSjis(utf8).value(); }

class SystemMenuScene : public SampleChapterTest {
 protected:
  void SetUp() override {
    SampleChapterTest::SetUp();
    screens::gWindowMenuEnabled = 0;  // as a program starts
  }
  void Type(uint32_t at, Kind kind, const std::string& utf8, int cursor = 0) {
    backend_->Queue({at, kind, cursor, 0, utf8});
  }
  // The window menu's items and whether each is enabled ("-" greyed).
  static std::string MenuStrip() {
    std::string s;
    for (const platform::MenuItem& m : platform::MenuItems()) s += m.enabled ? "+" : "-";
    return s;
  }
};

TEST_F(SystemMenuScene, PopupPanelTopBarAndNameEntry) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  enum Phase { kFirstPage, kPopup, kHidden, kShowAgain, kSecondPage, kPanel, kTopBar, kNameEntry, kNamed, kDone };
  int phase = kFirstPage;
  uint32_t mark = 0;
  std::string stripAtStart, stripWithPanel, name, stored, namedPage;
  std::vector<std::string> done;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  stripAtStart = MenuStrip();
                  Click(presents, 200, 200, platform::kMouseRight);
                  phase = kPopup;
                  return;
                case kPopup:
                  if (screens::gSystemMenuMode != screens::kMenuPopup || backend_->HasQueuedEvents()) return;
                  if (screens::gSystemMenuHover == 0) return Move(presents, 210, 205);
                  ExpectBackBufferMatches("system_menu", "popup");
                  done.push_back("popup");
                  Click(presents, 210, 205);  // "窓消": hide the window
                  phase = kHidden;
                  return;
                case kHidden:
                  if (state::gSubScreen != state::kSubWindowHidden || presentation::gWindowFade.framesLeft != 0) return;
                  done.push_back("hidden");
                  Click(presents, 320, 240);
                  phase = kShowAgain;
                  return;
                case kShowAgain:
                  if (!PageShown()) return;
                  Key(presents, state::kKeyEnter);
                  phase = kSecondPage;
                  mark = presents + 2;
                  return;
                case kSecondPage:
                  if (presents < mark || !PageShown()) return;
                  backend_->QueueMenuChoice(presents, screens::kItemBackToTitle);
                  phase = kPanel;
                  mark = 0;
                  return;
                case kPanel:
                  if (state::gConfirmKind != screens::kConfirmTitle) return;
                  if (screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                  if (mark == 0) {
                    stripWithPanel = MenuStrip();
                    // Onto "no".
                    Move(presents, screens::gConfirmPanel.x2 + 20, screens::gConfirmPanel.y2 + 10);
                    mark = presents;
                    return;
                  }
                  if (screens::gConfirmPanel.hovered != 2) return;
                  ExpectBackBufferMatches("system_menu", "panel");
                  done.push_back("panel");
                  Click(presents, screens::gConfirmPanel.x2 + 20, screens::gConfirmPanel.y2 + 10);
                  phase = kTopBar;
                  mark = 0;
                  return;
                case kTopBar:
                  if (state::gConfirmKind != 0 || backend_->HasQueuedEvents()) return;
                  if (screens::gSystemMenuMode == screens::kMenuNone) {
                    if (mark != 0) {
                      // Left by moving down: back to the window.
                      state::gScreenMode = 0;
                      done.push_back("top bar");
                      Key(presents, state::kKeyEnter);
                      phase = kNameEntry;
                      mark = 0;
                      return;
                    }
                    // Full screen: the bar opens at the top edge.
                    state::gScreenMode = 1;
                    return Move(presents, 300, 6);
                  }
                  if (screens::gSystemMenuHover != 3) return Move(presents, 261, 5);  // "セーブ"
                  ExpectBackBufferMatches("system_menu", "top_bar");
                  mark = presents;
                  return Move(presents, 261, 200);
                case kNameEntry:
                  if (state::gConfirmKind != screens::kConfirmNameEntry || backend_->HasQueuedEvents()) return;
                  if (mark == 0) {
                    // The field holds the current name: taken away, then a name with
                    // one-byte characters is refused and the entry starts again.
                    Key(presents, state::kKeyBackspace);
                    Type(presents + 2, Kind::Text, "Mio");
                    Key(presents + 3, state::kKeyEnter);
                    mark = presents + 6;
                    return;
                  }
                  if (presents < mark) return;
                  if (state::gNameSlots[0] == state::gDefaultNames[0]) done.push_back("refused");
                  // Typed through the input method over the name it starts again on: one
                  // character committed, two being composed.
                  Key(presents, state::kKeyBackspace);
                  Type(presents + 2, Kind::Text, "渚");
                  Type(presents + 2, Kind::Composition, "なぎ", 2);
                  mark = presents + 4;
                  phase = kNamed;
                  return;
                case kNamed:
                  if (presents == mark) {
                    ExpectBackBufferMatches("system_menu", "name_entry");
                    done.push_back("name entry");
                    Type(presents, Kind::Composition, "");
                    Key(presents, state::kKeyEnter);
                    return;
                  }
                  if (presents < mark || !PageShown()) return;
                  name = state::gNameSlots[0];
                  stored = state::ReadUserString("NAME1", "");
                  namedPage = presentation::gPageLines.items.empty() ? "" : presentation::gPageLines.items.back();
                  done.push_back("named");
                  Key(presents, state::kKeyEnter);
                  phase = kDone;
                  return;
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  // SAVECTRL allowed the window menu: its six items, every one open to a playing game;
  // with the panel up only quitting is left.
  EXPECT_EQ(stripAtStart, "++++++");
  EXPECT_EQ(stripWithPanel, "+-----");
  EXPECT_EQ(sceneS_[SysSlot::PlayState], 1) << "no went back to the game";
  EXPECT_EQ(name, Sjis("渚"));
  EXPECT_EQ(stored, Sjis("渚"));
  ASSERT_EQ(done.size(), 7u);
  EXPECT_EQ(done[4], "refused");
  // The line after SETNAME said the name; then the scene ended at the title.
  EXPECT_NE(namedPage.find(Sjis("わたしの名前は、渚。")), std::string::npos) << platform::SjisToUtf8(namedPage).value_or("?");
  EXPECT_TRUE(titleReached_);
}

// WCAG's relative luminance of an 0xRRGGBB colour.
double Luminance(uint32_t rgb) {
  double sum = 0;
  for (const auto& [shift, weight] : {std::pair{16, 0.2126}, {8, 0.7152}, {0, 0.0722}}) {
    const double c = ((rgb >> shift) & 0xFF) / 255.0;
    sum += weight * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

// The quick save's notice, taken with S over the sample's harbour (a key frame half-way
// through), is read at a glance while it stands at full strength: its panel hides the scene (each row of the
// panel round the words is one colour), its words are large (32 pixels of ink at
// least), and they stand out: over the box they take up on the screen, the light and
// the dark of the frame (the 95th and the 5th percentile of the pixels' luminance)
// are in a contrast of 7 to 1 at least.
TEST_F(SystemMenuScene, TheQuickSavesNoticeReadsAtAGlance) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  bool saved = false;
  int fullFrames = 0, wordsHeight = 0, sceneRows = 0;
  double contrast = 100;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (!saved) {
                if (!PageShown()) return;
                Key(presents, state::kKeyS);
                saved = true;
                return;
              }
              if (state::gConfirmKind != screens::kConfirmNotice) {
                if (fullFrames > 0) Close(presents);
                return;
              }
              const screens::ConfirmPanelState& p = screens::gConfirmPanel;
              if (p.noticeFrame < 8 || p.noticeFrame >= 24) return;  // fading in or out
              ++fullFrames;
              if (fullFrames == 8) ExpectBackBufferMatches("system_menu", "quick_save_notice");
              int w = 0, h = 0;
              if (platform::KitGetSoftImageSize(p.messageSoft, &w, &h) != 0) return;
              const uint8_t* message = platform::KitGetSoftImagePixels(p.messageSoft);
              const auto alpha = [&](int mx, int my) { return message[(static_cast<std::size_t>(my) * w + mx) * 4 + 3]; };
              // Where the message stands on the panel (a notice's picture at the layout's
              // place, uncentred), and the box its words take up.
              const int mx0 = p.messageIsPicture ? state::gConfirmImageLayout[0] : 0;
              const int my0 = p.messageIsPicture ? state::gConfirmImageLayout[1] : 0;
              int left = w, top = h, right = -1, bottom = -1, inkTop = h, inkBottom = -1;
              for (int my = 0; my < h; ++my) {
                for (int mx = 0; mx < w; ++mx) {
                  if (alpha(mx, my) == 0) continue;
                  left = std::min(left, mx), right = std::max(right, mx);
                  top = std::min(top, my), bottom = std::max(bottom, my);
                  if (alpha(mx, my) >= 128) inkTop = std::min(inkTop, my), inkBottom = std::max(inkBottom, my);
                }
              }
              if (right < 0) return;
              wordsHeight = inkBottom - inkTop + 1;
              const platform::ScreenBuffer& frame = platform::BackBuffer();
              const auto at = [&](int px, int py) {
                return frame.pixels[static_cast<std::size_t>(state::gDrawOriginY + p.panelY + py) * frame.width +
                                    state::gDrawOriginX + p.panelX + px] & 0xFFFFFFu;
              };
              std::vector<double> luminances;
              for (int my = top; my <= bottom; ++my) {
                for (int mx = left; mx <= right; ++mx) luminances.push_back(Luminance(at(mx0 + mx, my0 + my)));
              }
              std::sort(luminances.begin(), luminances.end());
              const double dark = luminances[luminances.size() * 5 / 100];
              const double light = luminances[luminances.size() * 95 / 100];
              contrast = std::min(contrast, (light + 0.05) / (dark + 0.05));
              // The panel's body round the words, clear of its rim.
              for (int py = 20; py < p.panelHeight - 20; ++py) {
                if (py >= my0 + top - 4 && py <= my0 + bottom + 4) continue;
                for (int px = 21; px < p.panelWidth - 20; ++px) {
                  if (at(px, py) != at(20, py)) {
                    ++sceneRows;
                    break;
                  }
                }
              }
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(fullFrames, 16);
  EXPECT_EQ(sceneRows, 0) << "rows of the panel that let the scene through";
  EXPECT_GE(wordsHeight, 32);
  EXPECT_GE(contrast, 7.0) << "the notice's words against its panel";
}

// S while a folder stands where the rotation keeps its journal (made while
// the game runs): the quick save is refused, and the panel says so with its
// OK, not with the notice of a save made; a click on OK takes it and the game
// goes on. The next start puts the folder aside, kept whole, and S then saves
// with its notice.
TEST_F(SystemMenuScene, AQuickSaveThatFailsIsToldAndTheNextStartClearsItsWay) {
  namespace fs = std::filesystem;
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  const fs::path save = root_ / "data" / "save";
  std::vector<int> panels;
  for (const bool blocked : {true, false}) {
    SCOPED_TRACE(blocked ? "the folder in the way" : "started again");
    if (!blocked) {
      platform::ResetKit();
      backend_ = &platform::UseHeadlessBackend();
      closed_ = false;
    }
    bool pressed = false, answered = false;
    int kind = 0;
    EXPECT_EQ(Run([&](uint32_t presents) {
                if (backend_->HasQueuedEvents() || closed_) return;
                if (!pressed) {
                  if (!PageShown()) return;
                  // Made while the game runs, after its start had cleared the folder.
                  if (blocked) fs::create_directories(save / "rotation.journal" / "inside");
                  Key(presents, state::kKeyS);
                  pressed = true;
                  return;
                }
                if (kind == 0) {
                  if (state::gConfirmKind == 0 || screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                  kind = state::gConfirmKind;
                  if (kind != screens::kConfirmOkOnly) return Close(presents);
                  const screens::ConfirmPanelState& p = screens::gConfirmPanel;
                  Click(presents, p.x2 + p.buttonWidth / 2, p.y2 + p.buttonHeight / 2);
                  answered = true;
                  return;
                }
                if (answered && state::gConfirmKind == 0 && state::gSubScreen == state::kSubNone) Close(presents);
              }),
              0);
    EXPECT_FALSE(stuck_);
    panels.push_back(kind);
  }
  EXPECT_EQ(panels, (std::vector<int>{screens::kConfirmOkOnly, screens::kConfirmNotice}));
  EXPECT_TRUE(fs::is_directory(save / "rotation.journal.aside" / "inside"));
  EXPECT_FALSE(fs::exists(save / "rotation.journal"));
  EXPECT_TRUE(fs::is_regular_file(save / "save91.sav"));
}

// A right click anywhere, in the window and in the desktop-size window with
// its bars, opens the popup wholly inside the game screen: its outline's last
// row and column are drawn, and its rows are the game's.
TEST_F(SystemMenuScene, PopupLiesWhollyInsideTheGameScreenWhereverItOpens) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP sysmenu\n"));
  struct Case {
    int screenMode;
    int x, y;  // the click, from the game screen's top left (in its bars when outside)
  };
  const std::vector<Case> cases = {
      {0, 639, 479}, {0, 0, 479}, {0, 639, 0}, {0, 320, 470}, {0, 700, 500},
      {2, 639, 479}, {2, 0, 479}, {2, 320, 470}, {2, 740, 479}, {2, -100, 479},
  };
  std::size_t next = 0;
  bool open = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (backend_->HasQueuedEvents()) return;
              if (next == cases.size()) return Close(presents);
              const Case& c = cases[next];
              if (!open) {
                if (!PageShown() || screens::gSystemMenuMode != screens::kMenuNone) return;
                if (state::gScreenMode != c.screenMode) return Key(presents, state::kKeyW);
                Click(presents, state::gDrawOriginX + c.x, state::gDrawOriginY + c.y, platform::kMouseRight);
                open = true;
                return;
              }
              if (screens::gSystemMenuMode != screens::kMenuPopup) return;
              SCOPED_TRACE(::testing::Message() << "mode " << c.screenMode << " at " << c.x << "," << c.y);
              int w = 0, h = 0;
              platform::KitGetSoftImageSize(screens::gSystemMenuSoft, &w, &h);
              const int x = screens::gSystemMenuX, y = screens::gSystemMenuY;
              const bool inside = x >= 0 && y >= 0 && x + w <= state::gScreenWidth && y + h <= state::gScreenHeight;
              EXPECT_TRUE(inside) << "popup " << w << "x" << h << " at " << x << "," << y;
              const platform::ScreenBuffer& frame = platform::BackBuffer();
              auto at = [&](int gx, int gy) {
                const int bx = state::gDrawOriginX + gx;
                const int by = state::gDrawOriginY + gy;
                if (bx < 0 || by < 0 || bx >= frame.width || by >= frame.height) return 0xDEADu;
                return frame.pixels[static_cast<std::size_t>(by) * frame.width + bx] & 0xFFFFFFu;
              };
              int outlineMissing = 0;
              for (int i = 0; i < w; ++i) outlineMissing += at(x + i, y + h - 1) != 0u;
              for (int j = 0; j < h; ++j) outlineMissing += at(x + w - 1, y + j) != 0u;
              EXPECT_EQ(outlineMissing, 0);
              EXPECT_EQ(at(x + w / 2, y + h - 2), 0xC0C0C0u);
              Click(presents, state::gDrawOriginX + c.x, state::gDrawOriginY + c.y, platform::kMouseRight);
              open = false;
              ++next;
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(next, cases.size());
}

}  // namespace
}  // namespace koru::test
