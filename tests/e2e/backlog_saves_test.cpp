// The sample's backlog and save scene played through the program's own entry. After
// three pages the list backlog opens (Backspace), scrolls with the wheel and plays a
// page's voice again from its icon; the rewind backlog (the wheel) shows an earlier
// page with its background and speaker, a click the newer one, and a click past the
// newest puts the scene back as it was. The save screen (the window menu) saves into
// two slots, overwrites one after asking, copies a slot, moves the newest save (its
// marker follows), and deletes a slot after asking; a page later the load screen
// loads the moved save, and the frame is the one of the moment of saving. The
// headless clock stands still, so the slots' dates draw the same every run. Key
// frames are compared with tests/data/backlog_saves/.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/menu.h"
#include "presentation/background.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "screens/backlog.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

// Fixture for the backlog and save scene, on top of the sample chapter's test. It adds a check
// that a page is settled and waiting, and helpers for wheel input and clicks on a config
// rectangle.
class BacklogSavesScene : public SampleChapterTest {
 protected:
  void SetUp() override {
    // The base setup runs first, so the window menu flag and the title mode are zeroed after it,
    // whatever it leaves in them.
    SampleChapterTest::SetUp();
    // As a program starts.
    screens::gWindowMenuEnabled = 0;
    state::gTitleMode = 0;
  }
  bool Idle() const { return !backend_->HasQueuedEvents(); }
  // True only when a page waits for its click with nothing still moving. The text is done, no
  // sub-screen, blocking effect or transition is active, the window fade has no frames left and no
  // queued input is pending. Keys are sent only at this point, so none lands in the middle of a
  // change.
  bool PageShown() const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gSubScreen == state::kSubNone && state::gBlockingEffect == state::kEffectNone &&
           presentation::gTransition.type == 0 && presentation::gWindowFade.framesLeft == 0 && Idle();
  }
  // Queues a wheel event at present `at`. One notch moves the list backlog to position 2; from the
  // scene it opens the rewind backlog.
  void Wheel(uint32_t at, int notches) { backend_->Queue({at, Kind::Wheel, notches, 0}); }
  // The middle of a button.
  static std::pair<int, int> ButtonPoint(const state::ConfigRect& r) {
    // Integer halves: a rectangle from 100 to 201 across gives x 150.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void ClickAt(uint32_t at, std::pair<int, int> p) { Click(at, p.first, p.second); }
};

// The callback runs once per present and acts as a state machine. Each case waits, returning
// early, until its condition holds, then queues input and moves `phase` forward.
TEST_F(BacklogSavesScene, BothBacklogsAndTheSaveAndLoadScreens) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP backlog_saves\n"));
  enum Phase {
    kReading, kList, kListScrolled, kVoice, kListClosed, kRewind, kRewindOlder, kRewindBack,
    kSaveScreen, kSave1, kSave2, kOversave, kOversaveYes, kCopySource, kCopyTarget, kCopied,
    kMoveSource, kMoveTarget, kMoved, kDeleteSlot, kDeleteYes, kDeleted, kSaveShown, kSaveClosed,
    kNextPage, kLoadScreen, kLoadYes, kLoaded, kDone
  };
  int phase = kReading;
  int pages = 0;
  // Presents before this count are skipped so the engine can take queued input. With mark =
  // presents + 3, the next two presents do nothing and the third acts.
  uint32_t mark = 0;
  // Delays a step by one pass in kOversave and kLoadScreen. kOversave sets it back to false, so
  // kLoadScreen starts with it clear.
  bool pointed = false;
  // The fourth page without its icon. It must come back after the rewind backlog closes, differ a
  // page later, and come back again after the load.
  std::vector<uint32_t> sceneFrame;
  // Milestones, compared in order at the end, so a skipped step shows by name.
  std::vector<std::string> done;
  const state::ConfigRecord& c = state::gConfig;

  EXPECT_EQ(Run([&](uint32_t presents) {
              // If the scene falls through to the title, the run is closed rather than left
              // waiting.
              if (AtTitle()) return Close(presents);
              if (presents < mark || !Idle()) return;
              switch (phase) {
                case kReading:
                  if (!PageShown()) return;
                  // Three Enter presses, each on a settled page. The fourth settled page is the
                  // one captured and saved.
                  if (pages < 3) {
                    Key(presents, state::kKeyEnter);
                    mark = presents + 3;
                    ++pages;
                    return;
                  }
                  sceneFrame = FrameWithoutIcon();
                  Key(presents, state::kKeyBackspace);
                  phase = kList;
                  return;
                case kList:
                  if (state::gSubScreen != state::kSubListBacklog) return;
                  ExpectBackBufferMatches("backlog_saves", "list_backlog");
                  done.push_back("list");
                  Wheel(presents, 1);
                  mark = presents + 2;
                  phase = kListScrolled;
                  return;
                case kListScrolled: {
                  EXPECT_EQ(screens::gListBacklog.position, 2);
                  // The grandfather's page: his voice's icon on his header's row.
                  int row = -1;
                  // The last row whose voice is GRANDPA01 wins; -1 remains if none has it.
                  for (int r = 0; r < screens::gListBacklog.rows; ++r) {
                    if (screens::gListBacklog.rowVoices[static_cast<std::size_t>(r)] == "GRANDPA01") row = r;
                  }
                  ASSERT_GE(row, 0);
                  // The pointer goes 12 pixels into the icon's row. With a line height of 30, row
                  // 2 puts it at backlogTextY + 72.
                  Move(presents, c.backlogVoiceIconX + 12, c.backlogTextY + c.backlogLineHeight * row + 12);
                  mark = presents + 2;
                  phase = kVoice;
                  return;
                }
                case kVoice:
                  // Waits until the move above shows as a hover value of at least 10 before the
                  // frame is compared.
                  if (screens::gListBacklog.hover < 10) return;
                  ExpectBackBufferMatches("backlog_saves", "list_voice_hover");
                  // The voice is stopped before the click. kListClosed then waits for gVoiceSound
                  // to be non-negative, a voice started by the click.
                  sound::StopVoice();
                  Click(presents, state::gMouseX, state::gMouseY);
                  mark = presents + 2;
                  phase = kListClosed;
                  return;
                case kListClosed:
                  if (sound::gVoiceSound < 0) return;
                  done.push_back("voice");
                  // A right click closes the list backlog, and kRewind waits for no sub-screen
                  // before using the wheel.
                  Click(presents, 300, 200, platform::kMouseRight);
                  mark = presents + 2;
                  phase = kRewind;
                  return;
                case kRewind:
                  if (state::gSubScreen != state::kSubNone) return;
                  Wheel(presents, 1);
                  mark = presents + 2;
                  phase = kRewindOlder;
                  return;
                case kRewindOlder:
                  if (state::gSubScreen != state::kSubRewindBacklog) return;
                  // The first notch stops at position 1, the lighthouse page. One more notch
                  // reaches the harbour page, which is the one compared.
                  if (screens::gRewindBacklog.position == 1) {
                    EXPECT_EQ(presentation::gBgName, "LIGHTHOUSE");
                    Wheel(presents, 1);
                    mark = presents + 2;
                    return;
                  }
                  EXPECT_EQ(presentation::gBgName, "HARBOUR");
                  ExpectBackBufferMatches("backlog_saves", "rewind");
                  done.push_back("rewind");
                  Click(presents, 300, 200);  // the newer page, then past the newest: the scene
                  mark = presents + 3;
                  phase = kRewindBack;
                  return;
                case kRewindBack:
                  // After the first click the rewind backlog is still open at position 1. A second
                  // click goes past the newest page and closes it.
                  if (state::gSubScreen == state::kSubRewindBacklog) {
                    EXPECT_EQ(screens::gRewindBacklog.position, 1);
                    EXPECT_EQ(presentation::gBgName, "LIGHTHOUSE");
                    Click(presents, 300, 200);
                    mark = presents + 3;
                    return;
                  }
                  if (!PageShown()) return;
                  EXPECT_TRUE(FrameWithoutIcon() == sceneFrame) << "the scene did not come back as it was";
                  done.push_back("rewind closed");
                  backend_->QueueMenuChoice(presents, screens::kItemSave);
                  phase = kSaveScreen;
                  return;
                case kSaveScreen:
                  if (state::gSubScreen != state::kSubSaveLoad) return;
                  // Panel 0 takes the first save, and the next case waits until its slot exists.
                  ClickAt(presents, PanelPoint(0));
                  phase = kSave1;
                  return;
                case kSave1:
                  if (screens::gSlotExists[0] == 0) return;
                  ClickAt(presents, PanelPoint(1));
                  phase = kSave2;
                  return;
                case kSave2:
                  if (screens::gSlotExists[1] == 0) return;
                  // Saving into panel 0 again asks before overwriting.
                  ClickAt(presents, PanelPoint(0));
                  phase = kOversave;
                  return;
                case kOversave:
                  if (state::gConfirmKind != screens::kConfirmOversave) return;
                  // Once the confirm panel has finished opening, one more present passes before
                  // the frame is compared.
                  if (screens::gConfirmPanel.animation != screens::kPanelIdle) return;
                  // The frame after the one that ended the opening.
                  if (!pointed) {
                    pointed = true;
                    mark = presents + 1;
                    return;
                  }
                  pointed = false;
                  ExpectBackBufferMatches("backlog_saves", "oversave_asked");
                  // ClickYes can return false; the phase then stays and the click is tried on a
                  // later present.
                  if (ClickYes(presents)) phase = kOversaveYes;
                  return;
                case kOversaveYes:
                  if (state::gConfirmKind != 0) return;
                  // Slot numbers run one above panel indexes. The oversave into panel 0 makes slot
                  // 1 the newest, and the move to panel 3 below makes it 4.
                  EXPECT_EQ(screens::gLatestSaveSlot, 1);
                  ClickAt(presents, ButtonPoint(c.copyButtonRect));
                  phase = kCopySource;
                  return;
                case kCopySource:
                  // Acts with no wait of its own: the copy button's click only has to pass the
                  // idle gate.
                  ClickAt(presents, PanelPoint(0));
                  phase = kCopyTarget;
                  return;
                case kCopyTarget:
                  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadCopyPickTarget);
                  ClickAt(presents, PanelPoint(2));
                  phase = kCopied;
                  return;
                case kCopied:
                  if (screens::gSlotExists[2] == 0) return;
                  done.push_back("copied");
                  ClickAt(presents, ButtonPoint(c.moveButtonRect));
                  phase = kMoveSource;
                  return;
                case kMoveSource:
                  // Panel 0 holds slot 1, the newest save, so moving it to panel 3 empties panel 0
                  // and carries the latest marker to 4.
                  ClickAt(presents, PanelPoint(0));  // the newest save
                  phase = kMoveTarget;
                  return;
                case kMoveTarget:
                  EXPECT_EQ(screens::gSaveLoadMode, screens::kSaveLoadMovePickTarget);
                  ClickAt(presents, PanelPoint(3));
                  phase = kMoved;
                  return;
                case kMoved:
                  if (screens::gSlotExists[3] == 0) return;
                  EXPECT_EQ(screens::gSlotExists[0], 0);
                  EXPECT_EQ(screens::gLatestSaveSlot, 4);
                  done.push_back("moved");
                  ClickAt(presents, ButtonPoint(c.deleteButtonRect));
                  phase = kDeleteSlot;
                  return;
                case kDeleteSlot:
                  // Deletes the copy in panel 2, which asks before deleting.
                  ClickAt(presents, PanelPoint(2));
                  phase = kDeleteYes;
                  return;
                case kDeleteYes:
                  if (state::gConfirmKind != screens::kConfirmDelete) return;
                  if (ClickYes(presents)) phase = kDeleted;
                  return;
                case kDeleted:
                  if (state::gConfirmKind != 0 || screens::gSlotExists[2] != 0) return;
                  done.push_back("deleted");
                  // The pointer rests on panel 3 so the compared frame shows its hover.
                  Move(presents, PanelPoint(3).first, PanelPoint(3).second);
                  mark = presents + 2;
                  phase = kSaveShown;
                  return;
                case kSaveShown:
                  ExpectBackBufferMatches("backlog_saves", "save_screen");
                  ClickAt(presents, ButtonPoint(c.backButtonRect));
                  phase = kSaveClosed;
                  return;
                case kSaveClosed:
                  if (!PageShown()) return;
                  // One page further, so the load must really restore the saved page, which
                  // kNextPage checks differs from this one.
                  Key(presents, state::kKeyEnter);
                  mark = presents + 3;
                  phase = kNextPage;
                  return;
                case kNextPage:
                  if (!PageShown()) return;
                  EXPECT_FALSE(FrameWithoutIcon() == sceneFrame);
                  backend_->QueueMenuChoice(presents, screens::kItemLoad);
                  phase = kLoadScreen;
                  return;
                case kLoadScreen:
                  if (state::gSubScreen != state::kSubSaveLoad) return;
                  if (!pointed) {
                    Move(presents, PanelPoint(3).first, PanelPoint(3).second);
                    mark = presents + 2;
                    pointed = true;
                    return;
                  }
                  ExpectBackBufferMatches("backlog_saves", "load_screen");
                  // Loads the moved save in panel 3. It was saved on the captured page, so after
                  // the load the frame must equal sceneFrame.
                  ClickAt(presents, PanelPoint(3));
                  phase = kLoadYes;
                  return;
                case kLoadYes:
                  if (state::gConfirmKind != screens::kConfirmLoad) return;
                  if (ClickYes(presents)) phase = kLoaded;
                  return;
                case kLoaded:
                  if (state::gConfirmKind != 0 || !PageShown()) return;
                  EXPECT_TRUE(FrameWithoutIcon() == sceneFrame) << "the loaded frame differs from the saved one";
                  done.push_back("loaded");
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  // On failure the phase the run stopped in is printed.
  EXPECT_FALSE(stuck_) << "phase " << phase;
  EXPECT_EQ(done, (std::vector<std::string>{"list", "voice", "rewind", "rewind closed", "copied", "moved", "deleted",
                                            "loaded"}));
  // The latest-save marker is also kept as a user value, and it ends at the moved slot, 4.
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", 0), 4);
}

// Rows of ink on the page's text: runs of rows with a light pixel between the columns the
// glyphs take, in the message window. Lines drawn apart give one run each, as many as the
// page has lines.
int InkBands() {
  const platform::ScreenBuffer& frame = platform::BackBuffer();
  // The horizontal span starts empty, with left at the frame width and right at 0. Only cells with
  // a positive line number widen it, each reaching charPitch past its x.
  int left = frame.width, right = 0;
  std::set<int> lines;
  for (int i = 0; i < presentation::gCellCount; ++i) {
    if (presentation::gCellLines[static_cast<std::size_t>(i)] <= 0) continue;
    lines.insert(presentation::gCellLines[static_cast<std::size_t>(i)]);
    left = std::min(left, presentation::gCellX[static_cast<std::size_t>(i)]);
    right = std::max(right, presentation::gCellX[static_cast<std::size_t>(i)] + state::gConfig.charPitch);
  }
  // Cell x values are taken relative to the window origin held in the variable bank.
  const int windowX = state::gVarBankS[state::WindowGeometry::WindowX];
  const int windowY = state::gVarBankS[state::WindowGeometry::WindowY];
  int bands = 0;
  bool inked = false;
  // Only the window's height of rows is scanned, clamped to the frame.
  for (int y = windowY; y < windowY + state::gConfig.windowHeight && y < frame.height; ++y) {
    bool ink = false;
    for (int x = windowX + left; x < windowX + right && x < frame.width && !ink; ++x) {
      const uint32_t p = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      // Pixels are read as 0xXXRRGGBB, and a pixel counts as ink when red, green and blue are each
      // 0xC0 or more. 0xFFC0C0C0 counts; 0xFFBFFFFF does not, since its red is 0xBF.
      ink = ((p >> 16) & 0xFF) >= 0xC0 && ((p >> 8) & 0xFF) >= 0xC0 && (p & 0xFF) >= 0xC0;
    }
    // A band starts on each inked row that follows an uninked one. Rows marked ..XX..XXX give 2.
    if (ink && !inked) ++bands;
    inked = ink;
  }
  // Two lines that touch merge into one band, leaving fewer bands than distinct line numbers. With
  // no cells both counts are 0, and the caller's EXPECT_GT fails instead.
  EXPECT_EQ(bands, static_cast<int>(lines.size())) << "lines run into each other";
  return bands;
}

// The scene's pages, the lighthouse stairs' the longest of the sample, each shown whole:
// its lines stay apart, with no page squeezed.
TEST_F(BacklogSavesScene, EveryPageKeepsItsLinesApart) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP backlog_saves\n"));
  int pages = 0;
  EXPECT_EQ(Run([&](uint32_t presents) {
              // Five settled pages are checked, then the run closes.
              if (AtTitle() || pages == 5) return Close(presents);
              if (!PageShown()) return;
              SCOPED_TRACE("page " + std::to_string(pages));
              // Each page must fit without overflow and draw at least one separate band of ink.
              EXPECT_EQ(presentation::gTextPageOverflow, 0);
              EXPECT_GT(InkBands(), 0);
              ++pages;
              Key(presents, state::kKeyEnter);
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_EQ(pages, 5);
}

}  // namespace
}  // namespace koru::test
