// What a load puts back, played through the program's own entry on a copy of the
// sample: the music and the loop sound that played when the game was saved, by
// each way a saved game comes back (the quick load, the load screen, and the
// title's "ロード" after a new start); and the layout a script reads, after a
// set-mode scene that CHAR took over was saved and loaded, so that the next SPR
// stands its characters where play without the load stands them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_calls.h"
#include "platform/kit_sound.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "screens/dialogs.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace SysSlot = state::SysSlot;

// Saved while music 2 and the gulls' loop play; the next page changes both.
constexpr char kMusicScene[] =
    "!S1=1\n*MUSIC 2\n*SELOOP GULLS,0\n*BG HARBOUR,0\nA line to save on.\n*MUSIC 1\n*SEOFF 0\nThe next line.\n";

// The title's plate that opens the load screen.
constexpr int kTitleLoadItem = 1;

class LoadRestores : public SampleChapterTest {
 protected:
  // A page waits for the player, shown whole, with nothing over it.
  bool PageShown(uint32_t presents) const {
    return state::gScriptWait == state::kWaitPageClick && state::gTextState == 0 &&
           state::gSubScreen == state::kSubNone && state::gConfirmKind == 0 &&
           presentation::gWindowFade.framesLeft == 0 && Ready(presents);
  }
  static bool PageSays(const std::string& text) { return PageLine() == text; }
  void MenuChoice(uint32_t at, const char* item) {
    backend_->QueueMenuChoice(at, item);
    busyUntil_ = at + 3;
  }
  // Saves into the first slot of the save screen's first page from a page shown:
  // true once the screen is closed again.
  bool SavedThroughTheScreen(uint32_t presents) {
    if (!Ready(presents)) return false;
    if (state::gSubScreen != state::kSubSaveLoad) {
      if (saveOpened_) return PageShown(presents);
      if (PageShown(presents)) {
        MenuChoice(presents, screens::kItemSave);
        saveOpened_ = true;
      }
      return false;
    }
    if (screens::gSlotExists[0] == 0) {
      ClickAt(presents, PanelPoint(0).first, PanelPoint(0).second);
    } else {
      ClickAt(presents, 320, 240, platform::kMouseRight);
    }
    return false;
  }
  // Loads the first slot of the load screen once it is open: true once asked and answered.
  bool LoadedFromTheScreen(uint32_t presents) {
    if (!Ready(presents)) return false;
    if (state::gConfirmKind == screens::kConfirmLoad) {
      if (ClickYes(presents)) busyUntil_ = presents + 3;
      return false;
    }
    if (state::gSubScreen == state::kSubSaveLoad && !loadAsked_) {
      ClickAt(presents, PanelPoint(0).first, PanelPoint(0).second);
      loadAsked_ = true;
      return false;
    }
    return loadAsked_ && state::gSubScreen == state::kSubNone && state::gConfirmKind == 0;
  }

  // What plays once the loaded page is shown.
  struct Heard {
    bool taken = false;
    int32_t music = -1;
    bool streaming = false;
    std::string loopName;
    bool loopPlaying = false;
  };
  static Heard Listen() {
    Heard h;
    h.taken = true;
    h.music = state::gVarBankS[SysSlot::CurrentBgm];
    h.streaming = sound::gStreamPlayState == sound::kStreamPlaying;
    h.loopName = sound::gLoopSoundName;
    h.loopPlaying = sound::gLoopSounds[0] >= 0 && platform::KitIsSoundPlaying(sound::gLoopSounds[0]) == 1;
    return h;
  }
  static void ExpectSavedSound(const Heard& h) {
    ASSERT_TRUE(h.taken) << "the loaded page never showed";
    EXPECT_EQ(h.music, 2);
    EXPECT_TRUE(h.streaming);
    EXPECT_EQ(h.loopName, "GULLS");
    EXPECT_TRUE(h.loopPlaying);
  }

  bool saveOpened_ = false;
  bool loadAsked_ = false;
};

// S on the saved page, the next page, then L.
TEST_F(LoadRestores, TheQuickLoadPlaysTheSavedMusicAndLoop) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kMusicScene));
  enum { kSave, kNext, kOnNext, kLoaded, kDone } stage = kSave;
  Heard heard;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kSave:
                  if (!PageShown(presents)) return;
                  Key(presents, state::kKeyS);
                  busyUntil_ = presents + 3;
                  stage = kNext;
                  return;
                case kNext:
                  // The notice, when it is shown.
                  if (state::gConfirmKind != 0 && Ready(presents)) return Key(presents, state::kKeyEnter);
                  if (!PageShown(presents)) return;
                  Key(presents, state::kKeyEnter);
                  stage = kOnNext;
                  return;
                case kOnNext:
                  if (!PageShown(presents) || !PageSays("The next line.")) return;
                  EXPECT_EQ(state::gVarBankS[SysSlot::CurrentBgm], 1);
                  Key(presents, state::kKeyL);
                  busyUntil_ = presents + 3;
                  stage = kLoaded;
                  return;
                case kLoaded:
                  if (!PageShown(presents) || !PageSays("A line to save on.")) return;
                  heard = Listen();
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  ExpectSavedSound(heard);
}

// A quick save that fails, told on the panel with its OK, then the quick load:
// the first save is made on the saved page (music 2 and the gulls), the one
// that fails on the next page (music 1, no loop), and L on the last page
// (music 2 and the gulls again) loads the quick-save page as it is decided.
// A failure before the new page is decided (the new save's file cannot be
// made) leaves the page as it was: the load takes the first save. One after
// it (the rename of the new save into the page's first slot fails, and every
// file call after it, as on a disk gone bad) leaves the new page to be read,
// never the page before with the second save half moved in: the load takes
// the failed save's own page, its line, music and silence.
constexpr char kThreePageScene[] =
    "!S1=1\n*MUSIC 2\n*SELOOP GULLS,0\n*BG HARBOUR,0\nA line to save on.\n*MUSIC 1\n*SEOFF 0\nThe next line.\n"
    "*MUSIC 2\n*SELOOP GULLS,0\nThe last line.\n";

struct FailedQuickSaveCase {
  const char* name;
  bool decided;             // the failure comes once the new page is decided
  const char* loadedLine;   // the page the quick load shows
  int32_t music;
  bool loop;
};

void PrintTo(const FailedQuickSaveCase& c, std::ostream* os) { *os << c.name; }

class FailedQuickSave : public LoadRestores, public ::testing::WithParamInterface<FailedQuickSaveCase> {
 protected:
  // The seam fails the next quick save: its first file call, or the rename
  // into the quick-save page's first slot and every call after it.
  static void FailTheNextQuickSave(bool decided) {
    platform::gFileCalls = {};
    if (!decided) {
      platform::gFileCalls.faultAt = 1;
      return;
    }
    platform::gFileCalls.faultsGoOn = true;
    platform::gFileCalls.owns = [](platform::FileCall kind, std::string_view path) {
      if (screens::gSlotsPerPage <= 0) screens::EnsureSlotPaging();
      const int first = (state::gConfig.quickSavePage - 1) * screens::gSlotsPerPage + 1;
      platform::FileCallSeam& seam = platform::gFileCalls;
      if (seam.faultAt == 0 && kind == platform::FileCall::Rename && path == screens::SaveFilePath(first)) {
        seam.faultAt = seam.calls + 1;
      }
      return false;
    };
  }
};

TEST_P(FailedQuickSave, IsToldAndTheQuickLoadTakesThePageAsDecided) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kThreePageScene));
  enum { kFirstSave, kToNext, kFailedSave, kTold, kToLast, kLoad, kLoaded, kDone } stage = kFirstSave;
  int told = 0;
  Heard heard;
  std::string loadedLine;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kFirstSave:
                  if (!PageShown(presents) || !PageSays("A line to save on.")) return;
                  Key(presents, state::kKeyS);
                  busyUntil_ = presents + 3;
                  stage = kToNext;
                  return;
                case kToNext:
                  // The notice of the save made.
                  if (state::gConfirmKind != 0 && Ready(presents)) return Key(presents, state::kKeyEnter);
                  if (!PageShown(presents)) return;
                  Key(presents, state::kKeyEnter);
                  stage = kFailedSave;
                  return;
                case kFailedSave:
                  if (!PageShown(presents) || !PageSays("The next line.")) return;
                  FailTheNextQuickSave(GetParam().decided);
                  Key(presents, state::kKeyS);
                  busyUntil_ = presents + 3;
                  stage = kTold;
                  return;
                case kTold: {
                  if (state::gConfirmKind == 0 || !Ready(presents)) return;
                  const screens::ConfirmPanelState& p = screens::gConfirmPanel;
                  if (p.animation != screens::kPanelIdle) return;
                  told = state::gConfirmKind;
                  if (told != screens::kConfirmOkOnly) return Close(presents);
                  ClickAt(presents, p.x2 + p.buttonWidth / 2, p.y2 + p.buttonHeight / 2);
                  stage = kToLast;
                  return;
                }
                case kToLast:
                  if (!PageShown(presents) || !PageSays("The next line.")) return;
                  Key(presents, state::kKeyEnter);
                  stage = kLoad;
                  return;
                case kLoad:
                  if (!PageShown(presents) || !PageSays("The last line.")) return;
                  EXPECT_EQ(state::gVarBankS[SysSlot::CurrentBgm], 2);
                  Key(presents, state::kKeyL);
                  busyUntil_ = presents + 3;
                  stage = kLoaded;
                  return;
                case kLoaded:
                  if (!PageShown(presents) || PageSays("The last line.")) return;
                  loadedLine = PageLine();
                  heard = Listen();
                  platform::gFileCalls = {};
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  platform::gFileCalls = {};
  EXPECT_FALSE(stuck_) << "stage " << stage;
  EXPECT_EQ(told, screens::kConfirmOkOnly) << "the failed save is told with the panel's OK";
  EXPECT_EQ(loadedLine, GetParam().loadedLine);
  ASSERT_TRUE(heard.taken);
  EXPECT_EQ(heard.music, GetParam().music);
  EXPECT_TRUE(heard.streaming);
  EXPECT_EQ(heard.loopPlaying, GetParam().loop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedQuickSave,
    ::testing::Values(FailedQuickSaveCase{"BeforeItsPageIsDecided", false, "A line to save on.", 2, true},
                      FailedQuickSaveCase{"OnceItsPageIsDecided", true, "The next line.", 1, false}),
    [](const ::testing::TestParamInfo<FailedQuickSaveCase>& info) { return std::string(info.param.name); });

// The save screen's first slot on the saved page, the next page, then the load screen.
TEST_F(LoadRestores, TheLoadScreenPlaysTheSavedMusicAndLoop) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kMusicScene));
  enum { kSave, kOnNext, kLoading, kDone } stage = kSave;
  Heard heard;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kSave:
                  if (!SavedThroughTheScreen(presents)) return;
                  Key(presents, state::kKeyEnter);
                  stage = kOnNext;
                  return;
                case kOnNext:
                  if (!PageShown(presents) || !PageSays("The next line.")) return;
                  MenuChoice(presents, screens::kItemLoad);
                  stage = kLoading;
                  return;
                case kLoading:
                  if (!LoadedFromTheScreen(presents) || !PageShown(presents)) return;
                  EXPECT_TRUE(PageSays("A line to save on."));
                  heard = Listen();
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  ExpectSavedSound(heard);
}

// Saved in one run of the program; the next run starts at the title (which plays
// music 1 of its own) and loads it from the title's "ロード". The scene runs on
// the first start only: the global flag it sets sends the next start to the
// title, and the script the save continues stays as it was saved.
TEST_F(LoadRestores, ANewStartLoadsTheSavedMusicAndLoopFromTheTitle) {
  ASSERT_NO_FATAL_FAILURE(StartWith(std::string("*IF E900=1 @JMP stitle\n*FLAGSET E,900,900,1\n") + kMusicScene));
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (SavedThroughTheScreen(presents)) Close(presents);
            }),
            0);
  ASSERT_FALSE(stuck_);
  ASSERT_NE(screens::gSlotExists[0], 0);

  closed_ = false;
  busyUntil_ = 0;
  enum { kTitle, kLoading, kDone } stage = kTitle;
  Heard heard;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kTitle:
                  if (!AtTitle() || presentation::gChoiceItemCount == 0 || !Ready(presents)) return;
                  EXPECT_EQ(state::gVarBankS[SysSlot::CurrentBgm], 1);
                  if (Chose(presents, kTitleLoadItem)) stage = kLoading;
                  return;
                case kLoading:
                  if (!LoadedFromTheScreen(presents) || !PageShown(presents)) return;
                  EXPECT_TRUE(PageSays("A line to save on."));
                  heard = Listen();
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  ExpectSavedSound(heard);
}

// A scene of the collection starts a game of its own, which starts the variables
// anew, while the music started before it plays on (the title's, in the sample). A
// quick save made on its first page holds that music: after a new start, L at the
// title (which plays music 1 of its own) loads the page with music 2 playing.
TEST_F(LoadRestores, ACollectionScenesQuickSaveBringsBackTheMusicThatPlayedOn) {
  ASSERT_NO_FATAL_FAILURE(
      StartWith("*IF E900=1 @JMP stitle\n*FLAGSET E,900,900,1\n*MUSIC 2\n*JMP backlog_saves\n"));
  int32_t musicInScene = -1;
  bool streamingInScene = false;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (musicInScene < 0) {
                if (!PageShown(presents) || script::gSlotScriptName[0] != "BACKLOG_SAVES") return;
                musicInScene = state::gVarBankS[SysSlot::CurrentBgm];
                streamingInScene = sound::gStreamPlayState == sound::kStreamPlaying;
                Key(presents, state::kKeyS);
                busyUntil_ = presents + 3;
                return;
              }
              // The quick-save page's first slot holds the newest.
              const int first = (state::gConfig.quickSavePage - 1) * screens::gSlotsPerPage + 1;
              if (Ready(presents) && state::gConfirmKind == 0 && screens::gSlotExists[first - 1] != 0) Close(presents);
            }),
            0);
  ASSERT_FALSE(stuck_);
  // The scene's game started with the variables anew: the music plays on all the same.
  EXPECT_EQ(musicInScene, 0);
  EXPECT_TRUE(streamingInScene);

  closed_ = false;
  busyUntil_ = 0;
  enum { kTitle, kLoading, kDone } stage = kTitle;
  Heard heard;
  std::string loadedScript;
  EXPECT_EQ(Run([&](uint32_t presents) {
              switch (stage) {
                case kTitle:
                  if (!AtTitle() || presentation::gChoiceItemCount == 0 || !Ready(presents)) return;
                  Key(presents, state::kKeyL);
                  busyUntil_ = presents + 3;
                  stage = kLoading;
                  return;
                case kLoading:
                  if (!PageShown(presents)) return;
                  loadedScript = script::gSlotScriptName[0];
                  heard = Listen();
                  stage = kDone;
                  return Close(presents);
                case kDone: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "stage " << stage;
  EXPECT_EQ(loadedScript, "BACKLOG_SAVES");
  ASSERT_TRUE(heard.taken) << "the loaded page never showed";
  EXPECT_EQ(heard.music, 2);
  EXPECT_TRUE(heard.streaming);
}

// A set of two, the second moved aside, that CHAR takes over, saved on the page
// after it; the set comes back on the next page.
constexpr char kLayoutScene[] =
    "!S1=1\n*BG HARBOUR,0\n*SPR MIO_A01,MIO_B01,0\n*MOV_SPR 1,32,0,40\n*CHAR 7,GULL,400,300\nSave here.\n"
    "*SPR MIO_A01,MIO_B01,0\nThe set again.\n";

class LoadedLayout : public LoadRestores {
 protected:
  // What the two pages show, the characters' S-bank elements on the first, and
  // the layout and the set's places on the second.
  struct Pages {
    std::vector<uint32_t> saved, next;
    std::vector<int32_t> savedState, loadedState;
    std::vector<int32_t> layout;
    int32_t left0 = 0, left1 = 0;
  };
  // Plays both pages; with `load`, quick-saves on the first, goes on to the second
  // and quick-loads there, then plays on from the loaded page.
  static std::vector<int32_t> SpriteState() {
    return std::vector<int32_t>(state::gVarBankS + presentation::kSpriteStateFirst,
                                state::gVarBankS + presentation::kSpriteStateFirst + presentation::kSpriteStateCount);
  }
  Pages Play(bool load) {
    closed_ = false;
    busyUntil_ = 0;
    enum { kSaved, kNotice, kBeforeLoad, kLoaded, kNext, kDone } stage = kSaved;
    Pages p;
    EXPECT_EQ(Run([&](uint32_t presents) {
                if (state::gConfirmKind != 0 && Ready(presents)) return Key(presents, state::kKeyEnter);  // the notice
                if (!PageShown(presents)) return;
                switch (stage) {
                  case kSaved:
                    if (!PageSays("Save here.")) return;
                    p.saved = FrameWithoutIcon();
                    p.savedState = SpriteState();
                    if (!load) {
                      stage = kNext;
                      return Key(presents, state::kKeyEnter);
                    }
                    stage = kNotice;
                    Key(presents, state::kKeyS);
                    busyUntil_ = presents + 3;
                    return;
                  case kNotice:
                    stage = kBeforeLoad;
                    return Key(presents, state::kKeyEnter);
                  case kBeforeLoad:
                    if (!PageSays("The set again.")) return;
                    stage = kLoaded;
                    Key(presents, state::kKeyL);
                    busyUntil_ = presents + 3;
                    return;
                  case kLoaded:
                    if (!PageSays("Save here.")) return;
                    EXPECT_TRUE(FrameWithoutIcon() == p.saved) << "the loaded page differs from the saved one";
                    p.loadedState = SpriteState();
                    stage = kNext;
                    return Key(presents, state::kKeyEnter);
                  case kNext:
                    if (!PageSays("The set again.")) return;
                    p.next = FrameWithoutIcon();
                    p.layout.assign(state::gVarBankS + SysSlot::CharPosY, state::gVarBankS + SysSlot::CharPosX + 15);
                    p.left0 = presentation::gSpriteLefts[0];
                    p.left1 = presentation::gSpriteLefts[1];
                    stage = kDone;
                    return Close(presents);
                  case kDone: return;
                }
              }),
              0);
    EXPECT_FALSE(stuck_) << "stage " << stage;
    EXPECT_EQ(stage, kDone);
    return p;
  }
};

// The loaded page has the characters' elements as saved; the set stands on the
// next page where it stands without the load, at two places, and the layout the
// script reads is the same.
TEST_F(LoadedLayout, TheNextSetStandsAsWithoutTheLoad) {
  ASSERT_NO_FATAL_FAILURE(StartWith(kLayoutScene));
  const Pages played = Play(false);
  const Pages loaded = Play(true);
  // The loaded page: every element as saved, the moved character's offset too.
  EXPECT_EQ(loaded.loadedState, loaded.savedState);
  EXPECT_EQ(played.savedState[SysSlot::CharOffsetX + 1 - presentation::kSpriteStateFirst], 40 * 256);
  ASSERT_FALSE(played.next.empty());
  ASSERT_FALSE(loaded.next.empty());
  EXPECT_NE(played.left0, played.left1);
  EXPECT_EQ(loaded.left0, played.left0);
  EXPECT_EQ(loaded.left1, played.left1);
  EXPECT_EQ(loaded.layout, played.layout);
  EXPECT_TRUE(loaded.next == played.next) << "the set stands elsewhere after the load";
}

}  // namespace
}  // namespace koru::test
