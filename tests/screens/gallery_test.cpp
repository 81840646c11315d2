// The gallery: "_view" definitions and their pictures in scratch archives, opened by
// VIEWER in scripts run through the dispatcher and driven through the input poll; the
// picture numbering, unlocking, pages, highlights, music buttons, the picture viewer,
// the character viewer and scene replays.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/input.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/menu.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/set_definitions.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/engine_archive_writer.h"
#include "resources/picture_sets.h"
#include "screens/char_viewer.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/picture_viewer.h"
#include "screens/save_files.h"
#include "screens/system_menu.h"
#include "sound/wady.h"
#include "sound/wady_stream.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/seen_pictures.h"
#include "support/menu_strip.h"
#include "support/png_archive.h"
#include "tests/core/interpreter_support.h"
#include "tests/sound/sound_test_support.h"

namespace koru::test {
namespace {

using namespace screens;
using state::gVarBankS;
namespace S = state::SysSlot;
using Kind = platform::ScriptedEvent::Kind;

struct Picture {
  const char* name;
  int width, height;
  uint32_t colour;
};
constexpr Picture kPictures[] = {
    {"PAGE", 64, 48, 0xFF000010},  {"PAGE_ON", 64, 48, 0xFF0000F0}, {"PLATE", 8, 6, 0xFF800000},
    {"PLATE2", 8, 6, 0xFF008000},  {"TH", 8, 6, 0xFF404040},       {"P1", 64, 48, 0xFF000001},
    {"P2", 64, 48, 0xFF000002},    {"P3", 64, 48, 0xFF000003},       {"TALL", 64, 200, 0xFF000004},
    {"WIDE", 128, 48, 0xFF000005}, {"DUP", 64, 48, 0xFF000006},      {"TR1", 4, 4, 0xFF000011},
    {"TR2", 4, 4, 0xFF000012},     {"TR3", 4, 4, 0xFF000013},        {"TR4", 4, 4, 0xFF000014},
    {"BGA", 64, 48, 0xFF202020},   {"CHA1", 10, 20, 0xFF0000A1},     {"CHA2", 10, 20, 0xFF0000A2},
    {"CHB1", 10, 20, 0xFF0000B1},  {"BIG", 10, 120, 0xFF0000C1},     {"CHARVIEW_ITEM", 16, 8, 0xFF111111},
    {"SMALL", 32, 24, 0xFF000007},  {"BIGCH1", 10, 1200, 0xFF0000C2},  {"SYS_PANEL", 40, 20, 0xFF303030},
    {"SYS_PANEL_Y1", 8, 4, 0xFF505050}, {"SYS_PANEL_N1", 8, 4, 0xFF707070},
};

// Page 1 (pictures, thumbnails): two sets. Page 2 (no GRA): one item of three pictures.
// Page 3: scene replays. Page 4: a music room. Page 5: characters.
constexpr char kDefinition[] =
    "#RULE_VIEWER\n"
    ":VIEW_0\n{\n"
    "M0:60,40,64,44\nM1:0,44,4,48\nM4:4,44,8,48\n"
    "TRACKS:0,0,TR1,TR2,TR3,TR4\nTR_LIMITED:2,120\nTR_LIMITED:3,121\nTR_LIMITED:30,1\n"
    "TR_PREV:20,44,24,48\nTR_NEXT:24,44,28,48\n}\n"
    ":VIEW_1\n{\nTYPE:0\nGRA:PAGE,PAGE_ON\nSET:2\nTHM_SIZE:8,6\n"
    "1:0,0\n2:10,0\n3:20,0\n50:30,0\n51:40,40\n"
    "PLATE:PLATE\nPLATE2:PLATE2\nNEXT:40,0,44,4\nPREV:44,0,48,4\nP1:48,0,52,4\nP2:52,0,56,4\nP3:56,0,60,4\n"
    "LOOP:0\n}\n"
    "{\n1:TH,P1,P2\n2:TH,P3,DUP\n3:TH,NEVER\n50:TH,P1\n51:TH,P2\n}\n"
    "{\n0:TH,DUP◎,TALL↓,WIDE→\n0:TH,WIDE→\n}\n"
    ":VIEW_2\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:TH,P1,P2\n}\n"
    ":VIEW_3\n{\nTYPE:1\nGRA:PAGE,PAGE_ON\nSET:1\nTHM_SIZE:8,6\n1:0,0\n2:10,0\n3:20,0\n}\n"
    "{\n1:130,SCENE.PART,A caption,TH\n2:131,SCENE,Locked,TH\n3:132,SCENE.WAIT,Waits,TH\n}\n"
    ":VIEW_4\n{\nTYPE:3\nGRA:PAGE,PAGE_ON\nSET:1\nTHM_SIZE:8,6\n1:0,0\n2:10,0\n"
    "NEXT:40,0,44,4\nPREV:44,0,48,4\nPLAY:48,0,52,4\nSTOP:52,0,56,4\nPAUSE:56,0,60,4\n}\n{\n}\n"
    ":VIEW_5\n{\nTYPE:4\nGRA:BACK A,BGA\nCHARA:A,CH,B,CH,C,CH\nSET:3\nCHR_FIX:0,5,0,0\n"
    "SEL_X:40,44,56,4\nSEL_Y:0,8,16,24,8\nHIDE:0,40,8,48\n}\n"
    "{\nBODY:ONE,A,TWO,B\nFACE:SMILE,1,CRY,2\n}\n"
    "{\nBODY:ONE,B\nFACE:SMILE,1\nCONDITION:140\n}\n"
    "{\nBODY:ONE,A\nFACE:SMILE,1\n}\n";

constexpr char kScene[] = "!V3=1\n*EXIT_KAISO\n:part\n!V4=1\n*EXIT_KAISO\n:wait\n!V5=1\n*CLICK\n!V6=1\n*EXIT_KAISO\n";

class GalleryTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    core::ResetInputState();
    state::gTitleMode = 0;  // the extras' title mode would keep clicks from the screens
    core::InterpOps().endReplay = core::DefaultInterpreterOps().endReplay;
    ASSERT_NO_FATAL_FAILURE(WritePictures());
    std::filesystem::create_directories(folder_ / "save");
    screens::gSaveFolder.clear();
    state::gScreenWidth = 64;
    state::gScreenHeight = 48;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gMouseX = state::gMouseY = -1;
    std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  }
  // The pictures of the tests and `more`.
  static void WritePictures(std::vector<PngPicture> more = {}) {
    for (const Picture& p : kPictures) {
      more.push_back(
          {p.name, p.width, p.height, std::vector<uint32_t>(static_cast<std::size_t>(p.width) * p.height, p.colour)});
    }
    ASSERT_NO_FATAL_FAILURE(WritePngArchive(more));
  }
  // The sound system on the null mixer (a new kit, which looks for its pictures again),
  // with `tracks` pieces of music and the system sounds the screens play; before the
  // scripts, which read the archive indexes.
  void UseSoundSystem(int tracks) {
    const core::FrameOps ops = core::Ops();
    backend_ = &FreshSoundSystem();
    core::Ops() = ops;
    gClockForSteps = backend_;
    core::ResetInputState();
    ASSERT_NO_FATAL_FAILURE(WritePictures());
    if (tracks > 0) {
      std::vector<resources::EngineArchiveSource> music;
      for (int n = 1; n <= tracks; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "M%02d", n);
        music.push_back({name, sound::EncodeWady(MakeTone(8000, 1, 3.0, 220.0 * n), 8000), 0});
      }
      std::string error;
      const auto archive = resources::BuildEngineArchive("KRB2", music, false, &error);
      ASSERT_TRUE(archive) << error;
      WriteBytes(folder_ / "kr_bgm.kru", *archive);
    }
    for (const char* name : {"SSE01", "SSE05"}) {
      WriteBytes(folder_ / "kr_se" / (std::string(name) + ".ogg"), platform::EncodeWav(MakeTone(11025, 1, 0.2)));
    }
  }
  static std::vector<std::string> Started() {
    std::vector<std::string> paths;
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play) paths.push_back(e.path);
    }
    return paths;
  }

  // The definition and a start script; the picture list as start-up makes it.
  void Load(const std::string& start, const std::string& definition = kDefinition) {
    ASSERT_NO_FATAL_FAILURE(Scripts({{"_view", definition}, {"scene", kScene}, {"_start", start}}));
    BuildCgNameList();
    Start();
  }
  void Open(int page, const std::string& before = "") {
    ASSERT_NO_FATAL_FAILURE(Load(before + "*VIEWER " + std::to_string(page) + "\n!V1=1\n*END\n"));
    Frame();
    ASSERT_EQ(state::gGameMode, state::kModeGallery);
    Settle();
  }
  void Frame() { PresentedFrame(); }
  static int Bit(const std::string& name) { return state::gCgNameList.IndexOf(name); }
  static bool Seen(int bit) { return state::TestCgSeenFlag(bit) != 0; }
  static int32_t State(int set, int item) { return gViewItemStates[set][item - 1]; }
};

// --- Definitions and unlock state -------------------------------------------------------

TEST_F(GalleryTest, OneWalkNumbersThePicturesForTheListTheUnlockAndThePages) {
  struct Case {
    const char* name;
    std::string definition;
    std::vector<std::string> list;
    int page;        // opened after marking `marked`
    const char* marked;
    int pictures;    // of item 1 on that page
    int32_t state;
  };
  const std::string twoPages =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:A1,A2,A3\n}\n"
      ":VIEW_2\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:B1,B2\n2:B3,B4\n}\n";
  const std::string graOnPageOne =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nGRA:PAGE\nSET:1\n1:0,0\n}\n{\n1:TH1,P1,P2\n}\n"
      ":VIEW_2\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:TH1,P1,P2\n}\n";
  // A page whose header gives no TYPE is a page of pictures, in the list as on screen.
  const std::string noType =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:A1\n}\n"
      ":VIEW_2\n{\nSET:1\n1:0,0\n}\n{\n1:B1,B2\n}\n";
  // GRA means thumbnails only after a TYPE; a TYPE repeated after it changes nothing.
  const std::string typeAgain =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nGRA:PAGE\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:TH,P1,P2\n}\n"
      ":VIEW_2\n{\nGRA:PAGE\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:TH2,P3\n}\n";
  const Case cases[] = {
      {"a page without TYPE", noType, {"A1", "B1", "B2"}, 2, "B2", 2, kItemPartly},
      {"a TYPE again after GRA", typeAgain, {"P1", "P2", "TH2", "P3"}, 1, "P2", 2, kItemPartly},
      {"GRA before TYPE", typeAgain, {"P1", "P2", "TH2", "P3"}, 2, "TH2", 2, kItemPartly},
      // "B1" is bit 3 of the list, and that bit is the one page 2 reads.
      {"page 2 counts on from page 1", twoPages, {"A1", "A2", "A3", "B1", "B2", "B3", "B4"}, 2, "B1", 2, kItemPartly},
      {"a thumbnail is not a picture", graOnPageOne, {"P1", "P2", "TH1", "P1", "P2"}, 1, "P2", 2, kItemPartly},
      {"without GRA the first field is a picture", graOnPageOne, {"P1", "P2", "TH1", "P1", "P2"}, 2, "TH1", 3,
       kItemPartly},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
    ASSERT_NO_FATAL_FAILURE(Load("*END\n", c.definition));
    EXPECT_EQ(state::gCgNameList.items, c.list);
    const int bit = Bit(c.marked);
    state::MarkCgSeen(c.marked);
    EXPECT_TRUE(Seen(bit));
    EXPECT_EQ(state::TestGlobalFlag(state::kGlobalFlagPictureRegistered), 1);
    OpenViewPage(c.page);
    ASSERT_EQ(state::gGameMode, state::kModeGallery);
    EXPECT_EQ(gViewItemPictureCounts[0][0], c.pictures);
    EXPECT_EQ(State(0, 1), c.state);
    CloseView();
  }

  // The unlock walks the same pages: every one of them whole.
  for (const auto& [definition, page] : {std::pair{noType, 2}, std::pair{typeAgain, 1}, std::pair{typeAgain, 2}}) {
    SCOPED_TRACE(page);
    std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
    ASSERT_NO_FATAL_FAILURE(Load("*END\n", definition));
    UnlockAllGallery();
    OpenViewPage(page);
    ASSERT_EQ(state::gGameMode, state::kModeGallery);
    EXPECT_GT(gViewPictureTotal, 0);
    EXPECT_EQ(gViewPictureSeenTotal, gViewPictureTotal);
    EXPECT_EQ(State(0, 1), kItemComplete);
    CloseView();
  }
}

TEST_F(GalleryTest, FullOpenMarksEveryPositionOfANameAndEveryReplayFlag) {
  ASSERT_NO_FATAL_FAILURE(Open(1, "*FULLOPEN\n"));
  // DUP is listed twice; both of its bits are set, so its items are whole.
  std::vector<int> dup;
  for (int i = 0; i < state::gCgNameList.Count(); ++i) {
    if (state::gCgNameList.At(i) == "DUP") dup.push_back(i);
  }
  ASSERT_EQ(dup.size(), 2u);
  for (const int bit : dup) EXPECT_TRUE(Seen(bit));
  for (const int item : {1, 2, 3, 50}) EXPECT_EQ(State(0, item), kItemComplete) << item;
  EXPECT_EQ(gViewPictureTotal, gViewPictureSeenTotal);
  EXPECT_EQ(state::TestGlobalFlag(130), 1);
  EXPECT_EQ(state::TestGlobalFlag(131), 1);

  // The unlock was written to the global data: a new start reads it back.
  CloseView();
  std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  std::memset(state::gVarBankE, 0, sizeof state::gVarBankE);
  ASSERT_EQ(screens::LoadGlobalSaveData(), screens::GlobalRead::Loaded);
  for (const int bit : dup) EXPECT_TRUE(Seen(bit));
  EXPECT_EQ(state::TestGlobalFlag(131), 1);
  OpenViewPage(1);
  EXPECT_EQ(gViewPictureTotal, gViewPictureSeenTotal);

  // Marking one name marks both of its places.
  std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  state::MarkCgSeen("dup");
  for (const int bit : dup) EXPECT_TRUE(Seen(bit));
}

TEST_F(GalleryTest, PagesReadTheirItemsAndBoundWhatTheDefinitionGives) {
  ASSERT_NO_FATAL_FAILURE(Open(1, "*GRA_ENTRY P1\n"));
  EXPECT_EQ(gViewType, kViewPictures);
  EXPECT_EQ(gViewSetCount, 2);
  EXPECT_EQ(gViewPictureFieldBase, 1);
  EXPECT_EQ(gViewItemSlots, 50);  // item 51 of the header is not an item
  EXPECT_EQ(gViewItemThumbnails[0][0], "TH");
  EXPECT_EQ(State(0, 1), kItemPartly);    // P1 of P1, P2
  EXPECT_EQ(State(0, 2), kItemLocked);
  EXPECT_EQ(State(0, 3), kItemLocked);    // a picture nobody lists in another page
  EXPECT_EQ(State(0, 50), kItemComplete);  // P1 again
  // "0" keys number the items of their block from 1.
  EXPECT_EQ(gViewItemPictureCounts[1][0], 3);
  EXPECT_EQ(gViewItemPictureCounts[1][1], 1);
  // The tracks: four pictures, tracks 2 and 3 locked by their flags; track 30 has no lock.
  EXPECT_EQ(gViewTrackLimit, 5);
  EXPECT_EQ(std::vector<int32_t>(gViewTrackLocked.begin(), gViewTrackLocked.begin() + 4),
            (std::vector<int32_t>{0, 1, 1, 0}));

  // Hits: a locked item never; item 50; tab 3 lies past the two sets; M0 is code 70.
  EXPECT_EQ(HitTestView(1, 1), 1);
  EXPECT_EQ(HitTestView(11, 1), 0);
  EXPECT_EQ(HitTestView(31, 1), 50);
  EXPECT_EQ(HitTestView(41, 1), kHitFirstButton + kButtonNext);
  EXPECT_EQ(HitTestView(57, 1), 0);
  EXPECT_EQ(HitTestView(61, 41), kHitFirstPageButton);

  // NEXT and PREV wrap round the sets; the tab past them does nothing.
  Click(41, 1);
  EXPECT_EQ(gViewSubPage, 1);
  Click(41, 1);
  EXPECT_EQ(gViewSubPage, 0);
  Click(45, 1);
  EXPECT_EQ(gViewSubPage, 1);
  Click(57, 1);
  EXPECT_EQ(gViewSubPage, 1);
}

TEST_F(GalleryTest, TrackButtonsSkipLockedTracksAndWrap) {
  ASSERT_NO_FATAL_FAILURE(Open(1));
  Click(25, 45);  // TR_NEXT from none: track 1
  EXPECT_EQ(gViewCurrentTrack, 1);
  Click(25, 45);  // 2 and 3 are locked
  EXPECT_EQ(gViewCurrentTrack, 4);
  Click(25, 45);
  EXPECT_EQ(gViewCurrentTrack, 1);
  Click(21, 45);  // TR_PREV from 1 wraps to 4
  EXPECT_EQ(gViewCurrentTrack, 4);
  EXPECT_EQ(gVarBankS[S::RequestedBgm], 4);
}

TEST_F(GalleryTest, ViewerZeroOpensThePageOpenedLastAndAPageBeyondNineNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  EXPECT_EQ(gViewPage, 1);
  Click(5, 45);  // M4: the music room
  EXPECT_EQ(gViewPage, 4);
  Click(1, 1, platform::kMouseRight);
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  Frame();
  // Closing went on behind VIEWER: the script did not open the gallery again.
  EXPECT_EQ(V(1), 1);
  OpenViewPage(0);
  EXPECT_EQ(gViewPage, 4);
  CloseView();
  OpenViewPage(10);
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(gViewPage, 4);
}

TEST_F(GalleryTest, MusicRoomStepsOverItsItemsAndPlayStops) {
  ASSERT_NO_FATAL_FAILURE(Open(4));
  Click(11, 1);  // item 2
  EXPECT_EQ(gViewCurrentTrack, 2);
  Click(41, 1);  // NEXT after the last item plays 1
  EXPECT_EQ(gViewCurrentTrack, 1);
  Click(45, 1);  // PREV below 1 plays the last
  EXPECT_EQ(gViewCurrentTrack, 2);
  EXPECT_EQ(gVarBankS[S::RequestedBgm], 2);
}

// PLAY starts the track chosen last (the first when none was) and stops one that plays;
// PAUSE holds the music and lets it go on; STOP stops it.
TEST_F(GalleryTest, MusicRoomPlayPauseAndStop) {
  ASSERT_NO_FATAL_FAILURE(UseSoundSystem(2));
  ASSERT_NO_FATAL_FAILURE(Open(4));
  constexpr int kPlay = 49, kStop = 53, kPause = 57, kItem2 = 11;
  struct Step {
    const char* click;
    int x;
    int32_t stream, playing, chosen;  // the stream's state, the music playing, the track chosen
  };
  const Step steps[] = {
      {"PLAY with no track chosen", kPlay, sound::kStreamPlaying, 1, 1},
      {"item 2", kItem2, sound::kStreamPlaying, 2, 2},
      {"STOP", kStop, sound::kStreamStopped, 0, 2},
      {"PAUSE while stopped", kPause, sound::kStreamStopped, 0, 2},
      {"PLAY the chosen track", kPlay, sound::kStreamPlaying, 2, 2},
      {"PAUSE", kPause, sound::kStreamPaused, 2, 2},
      {"PAUSE again goes on", kPause, sound::kStreamPlaying, 2, 2},
      {"PAUSE", kPause, sound::kStreamPaused, 2, 2},
      {"PLAY goes on", kPlay, sound::kStreamPlaying, 2, 2},
      {"PLAY while playing", kPlay, sound::kStreamStopped, 0, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.click);
    Click(step.x, 1);
    EXPECT_EQ(sound::gStreamPlayState, step.stream);
    EXPECT_EQ(gVarBankS[S::CurrentBgm], step.playing);
    EXPECT_EQ(gViewCurrentTrack, step.chosen);
  }
}

TEST_F(GalleryTest, HighlightsFadeByFrames) {
  struct Case {
    int fadeType;
    std::vector<int32_t> items;    // item 1's fade on the frames after the pointer left
    std::vector<int32_t> buttons;  // NEXT's
  };
  const Case cases[] = {{0, {14, 13, 12}, {14, 12, 10}}, {1, {0, 0, 0}, {0, 0, 0}}};
  ASSERT_NO_FATAL_FAILURE(Open(1, "*GRA_ENTRY P1\n"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fadeType);
    gViewFadeType = c.fadeType;
    Move(1, 1);
    Move(41, 1);
    EXPECT_EQ(gViewItemFades[0], c.fadeType == 0 ? 15 : 0);
    std::vector<int32_t> items, buttons;
    Move(30, 40);
    for (int f = 0; f < 3; ++f) {
      items.push_back(gViewItemFades[0]);
      buttons.push_back(gViewButtonFades[kButtonNext]);
      Frame();
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(buttons, c.buttons);
  }
}

// PER_NUM 100 shows the page's percentage as the picture of its number; a SABUN_FONT
// counter writes "seen:pictures" with the font's glyphs, the separator the eleventh,
// onto the page picture alone: at the item's corner or right-aligned to SABUN_POS.
TEST_F(GalleryTest, PercentPicturesAndTheCounterFont) {
  struct Case {
    const char* seen;  // GRA_ENTRY lines
    int counterType;
    uint32_t percent;           // the colour of the percent picture shown
    std::vector<int> glyphs;    // drawn left to right
    int x;                      // of the first glyph
  };
  // An opaque picture pasted by its alpha: each channel c becomes c x 255 >> 8.
  auto pasted = [](uint32_t rgb) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) out |= ((rgb >> shift & 0xFF) * 255 >> 8) << shift;
    return out;
  };
  // Glyph g of the font: 2 x 2 pixels of blue 10 + 20 g.
  PngPicture font{"GLYPHS", 2, 22, {}};
  for (int g = 0; g < 11; ++g) {
    font.pixels.insert(font.pixels.end(), 4, 0xFF800000u | static_cast<uint32_t>(10 + 20 * g));
  }
  ASSERT_NO_FATAL_FAILURE(WritePictures({font, {"PERCENT000", 4, 4, std::vector<uint32_t>(16, 0xFF00A000)},
                                         {"PERCENT050", 4, 4, std::vector<uint32_t>(16, 0xFF00A050)},
                                         {"PERCENT100", 4, 4, std::vector<uint32_t>(16, 0xFF00A100)}}));
  const Case cases[] = {
      {"", 1, 0x00A000, {0, 10, 2}, 10},
      {"*GRA_ENTRY P1\n", 1, 0x00A050, {1, 10, 2}, 10},
      {"*GRA_ENTRY P1\n*GRA_ENTRY P2\n", 2, 0x00A100, {2, 10, 2}, 10 + 30 - 2 * 3},
  };
  std::string filler;  // each definition of its own length: the archive reader keeps what it read
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seen);
    std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
    filler += "Z";
    const std::string definition =
        "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nGRA:PAGE,PAGE_ON\nSET:1\nTHM_SIZE:8,6\n1:10,0\n" + filler +
        ":0\nPER_NUM:100\nPER_POS:40,30\nSABUN_FONT:GLYPHS\nSABUN_POS:30,10\nSABUN_TYPE:" +
        std::to_string(c.counterType) + "\n}\n{\n1:TH,P1,P2\n}\n";
    ASSERT_NO_FATAL_FAILURE(Load(std::string(c.seen) + "*VIEWER 1\n*END\n", definition));
    for (int f = 0; f < 50 && state::gGameMode != state::kModeGallery; ++f) Frame();
    Settle();
    ASSERT_EQ(gViewPercentMode, 1);
    Move(60, 46);  // over nothing
    const std::vector<uint32_t>& frame = platform::BackBuffer().pixels;
    auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y) * 64 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(41, 31), pasted(c.percent));
    for (std::size_t i = 0; i < c.glyphs.size(); ++i) {
      const int x = c.x + 2 * static_cast<int>(i);
      EXPECT_EQ(at(x, 10), pasted(0x800000u | static_cast<uint32_t>(10 + 20 * c.glyphs[i]))) << i;
      EXPECT_EQ(at(x + 1, 11), at(x, 10)) << i;
    }
    EXPECT_EQ(at(c.x + 6, 10), 0x000010u);  // the page after the third glyph
    // The highlight picture has no counter.
    const uint8_t* hover = platform::KitGetSoftImagePixels(gViewHoverImage);
    ASSERT_NE(hover, nullptr);
    const uint8_t* pixel = hover + 4 * (10 * 64 + c.x);
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}), (std::vector<int>{0xF0, 0, 0}));  // blue, green, red
    CloseView();
  }
}

// --- The picture viewer ---------------------------------------------------------------------

TEST_F(GalleryTest, ScrollSpeedsFollowThePointersDistance) {
  const std::map<int, int> speeds = {{0, 0},   {29, 0},  {30, 2},   {49, 2},   {50, 4},    {69, 4},   {70, 8},
                                     {89, 8},  {90, 16}, {109, 16}, {110, 32}, {400, 32},  {-29, 0},  {-50, -4},
                                     {-120, -32}};
  for (const auto& [distance, speed] : speeds) EXPECT_EQ(PictureViewerSpeed(distance), speed) << distance;
}

TEST_F(GalleryTest, TheViewerShowsSeenPicturesAndSkipsTheOthers) {
  ASSERT_NO_FATAL_FAILURE(Open(1, "*GRA_ENTRY P1\n*GRA_ENTRY DUP\n*GRA_ENTRY TALL\n*GRA_ENTRY WIDE\n"));
  Click(11, 1);  // P3 (unseen), DUP
  EXPECT_EQ(gPictureViewerIndex, 3);  // past DUP
  const int32_t growing = gPictureViewerState;
  EXPECT_GT(growing, 1);
  Frame();
  EXPECT_EQ(gPictureViewerState, growing + 1);  // growing from the thumbnail
  Click(1, 1);  // the end of the item: closed
  EXPECT_EQ(gPictureViewerState, 0);

  // The second set: DUP◎ opens with its width on the screen, the wheel zooms to 100 %.
  Click(41, 1);
  Click(1, 1);
  EXPECT_EQ(gPictureViewerMotion, kMotionZoomed);
  EXPECT_EQ(gPictureViewerZoom, 1000);  // DUP is as wide as the screen
  ZoomPictureViewer(-1);
  EXPECT_EQ(gPictureViewerZoom, 1000);
  // TALL↓: its top at the top, the pointer 50 below the middle.
  Click(1, 1);
  EXPECT_EQ(gPictureViewerMotion, kMotionDown);
  EXPECT_EQ(gPictureViewerScrolling, 1);
  Frame();
  Frame();
  EXPECT_EQ(gPictureViewerSpeedY, -4);
  EXPECT_LT(gPictureViewerY, 0);
  // The click ends the scroll; the next scroll picture keeps the place and the
  // pointer (only its height bounds it: WIDE is as tall as the screen).
  int px = 0, py = 0;
  Click(1, 1);
  EXPECT_EQ(gPictureViewerChained, 1);
  EXPECT_EQ(gPictureViewerMotion, kMotionRight);
  EXPECT_EQ(gPictureViewerY, 0);
  platform::KitGetMousePosition(&px, &py);
  EXPECT_EQ(px, 1);
  Click(1, 1, platform::kMouseRight);
  EXPECT_EQ(gPictureViewerState, 0);
  EXPECT_EQ(gPictureViewerIndex, 1);
}

// With LOOP the click after the last picture leaves it on the screen, and the next one
// starts the item again; the viewer stays open.
TEST_F(GalleryTest, LoopShowsTheFirstPictureAgainAfterOneClickOnTheLast) {
  const std::string definition =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\nTHM_SIZE:8,6\n1:0,0\nLOOP:1\n}\n{\n1:P1,P3,P2\n}\n";
  ASSERT_NO_FATAL_FAILURE(Load("*GRA_ENTRY P1\n*GRA_ENTRY P2\n*VIEWER 1\n*END\n", definition));
  for (int f = 0; f < 50 && state::gGameMode != state::kModeGallery; ++f) Frame();
  Settle();
  auto shown = [] { return platform::BackBuffer().pixels[48 / 2 * 64 + 64 / 2] & 0xFFFFFF; };
  std::vector<uint32_t> pictures;
  for (int click = 0; click < 5; ++click) {
    Click(1, 1);
    for (int f = 0; f < 16; ++f) Frame();  // grown to the whole screen
    ASSERT_NE(gPictureViewerState, 0) << click;
    pictures.push_back(shown());
  }
  // P3 was never seen.
  EXPECT_EQ(pictures, (std::vector<uint32_t>{0x000001, 0x000002, 0x000002, 0x000001, 0x000002}));
}

TEST_F(GalleryTest, ScrollPicturesStartByTheirArrow) {
  struct Case {
    const char* mark;
    const char* name;
    int x, y, pointerX, pointerY;
  };
  // The screen is 64 x 48; TALL is 64 x 200, WIDE 128 x 48, SMALL smaller than the screen.
  const Case cases[] = {{"↑", "TALL", 0, 48 - 200, 32, 24 - 50}, {"↓", "TALL", 0, 0, 32, 24 + 50},
                        {"→", "WIDE", 0, 0, 32 - 50, 24},       {"←", "WIDE", 64 - 128, 0, 32 + 50, 24},
                        {"↓", "SMALL", 0, 0, 32, 24 + 50}};
  std::string filler;  // each definition of its own length: the archive reader keeps what it read
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + c.mark);
    std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
    filler += "Z";
    const std::string definition = std::string("#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:0\nSET:1\nTHM_SIZE:8,6\n1:0,0\n") +
                                   filler + ":0\n}\n{\n1:" + c.name + c.mark + "\n}\n";
    ASSERT_NO_FATAL_FAILURE(Load("*VIEWER 1\n*END\n", definition));
    state::MarkCgSeen(c.name);
    for (int f = 0; f < 50 && state::gGameMode != state::kModeGallery; ++f) Frame();
    Settle();
    OpenPictureViewer(1);  // as a click on the item does, before any frame moves it
    ASSERT_EQ(gPictureViewerScrolling, 1);
    EXPECT_EQ(gPictureViewerX, c.x);
    EXPECT_EQ(gPictureViewerY, c.y);
    int x = 0, y = 0;
    platform::KitGetMousePosition(&x, &y);
    EXPECT_EQ(x, c.pointerX);
    EXPECT_EQ(y, c.pointerY);
    // Drawn, it stays inside its bounds whatever the speed: a picture smaller than the
    // screen at 0.
    for (const int speed : {1000, -1000}) {
      gPictureViewerSpeedX = gPictureViewerSpeedY = speed;
      DrawPictureViewer();
      EXPECT_EQ(gPictureViewerX, speed > 0 ? 0 : std::min(64 - gPictureViewerWidth, 0));
      EXPECT_EQ(gPictureViewerY, speed > 0 ? 0 : std::min(48 - gPictureViewerHeight, 0));
    }
    CloseView();
  }
}

// --- Scene replay ----------------------------------------------------------------------------

TEST_F(GalleryTest, AReplayStartsAtItsLabelAndComesBackToItsPage) {
  state::SetGlobalFlag(130);
  state::gScreenMode = 0;
  BuildWindowMenuBar(1);
  // "回想終了" under "終了": both stand on the strip only while a replay runs.
  ASSERT_NO_FATAL_FAILURE(Open(3));
  EXPECT_EQ(State(0, 1), kItemComplete);
  EXPECT_EQ(State(0, 2), kItemLocked);
  Click(1, 1);
  EXPECT_EQ(gVarBankS[S::PlayState], 2);
  EXPECT_EQ(EndReplayItems(), 2);
  for (int f = 0; f < 50 && state::gGameMode != state::kModeGallery; ++f) Frame();
  Settle();
  EXPECT_EQ(V(4), 1);  // the label's line ran, not the script's first
  EXPECT_EQ(V(3), 0);
  // EXIT_KAISO brought the gallery back on the same page.
  EXPECT_EQ(state::gGameMode, state::kModeGallery);
  EXPECT_EQ(gViewPage, 3);
  EXPECT_EQ(gViewReplaying, 0);
  EXPECT_EQ(gVarBankS[S::PlayState], 0);
  EXPECT_EQ(EndReplayItems(), 0);
  // Leaving goes on behind VIEWER.
  Click(1, 1, platform::kMouseRight);
  Frame();
  EXPECT_EQ(V(1), 1);
}

// The window menu's end of a replay asks first, and the yes returns to the gallery's page
// with the confirming sound; when the title mode keeps the game it returns at once.
TEST_F(GalleryTest, EndingAReplayFromTheMenuReturnsToItsPage) {
  struct Case {
    int titleMode;
    bool asks;
  };
  ASSERT_NO_FATAL_FAILURE(UseSoundSystem(0));
  state::SetGlobalFlag(132);
  for (const Case& c : {Case{0, true}, Case{2, false}}) {
    SCOPED_TRACE(c.titleMode);
    state::gTitleMode = 0;
    state::gVarBankV[5] = state::gVarBankV[6] = 0;
    ASSERT_NO_FATAL_FAILURE(Open(3));
    Click(21, 1);  // the scene that waits for a click
    for (int f = 0; f < 50 && V(5) == 0; ++f) Frame();
    Settle();
    ASSERT_EQ(V(5), 1);
    ASSERT_EQ(state::gGameMode, state::kModeScene);
    ASSERT_EQ(gViewReplaying, 1);
    state::gTitleMode = c.titleMode;
    platform::KitClearSoundEvents();
    ASSERT_TRUE(platform::ChooseMenuItem(kItemEndReplay));
    Frame();
    if (c.asks) {
      EXPECT_EQ(state::gConfirmKind, kConfirmEndReplay);
      EXPECT_EQ(state::gGameMode, state::kModeScene);
      EXPECT_EQ(Started(), std::vector<std::string>{"kr_se\\SSE05.ogg"});
      // Yes: the panel's first button, below its left half.
      Click(gConfirmPanel.x1 + 1, gConfirmPanel.y1 + 1);
      EXPECT_EQ(Started(), (std::vector<std::string>{"kr_se\\SSE05.ogg", "kr_se\\SSE01.ogg"}));
    } else {
      EXPECT_EQ(state::gConfirmKind, 0);
      EXPECT_TRUE(Started().empty());
    }
    EXPECT_EQ(state::gGameMode, state::kModeGallery);
    EXPECT_EQ(gViewPage, 3);
    EXPECT_EQ(gViewReplaying, 0);
    EXPECT_EQ(gVarBankS[S::PlayState], 0);
    for (int f = 0; f < 30 && state::gConfirmKind != 0; ++f) Frame();  // the yes blinks, then the panel closes
    EXPECT_EQ(state::gConfirmKind, 0);
    Frame();
    EXPECT_EQ(V(6), 0);  // the rest of the scene never ran
    CloseView();
    Settle();
  }
}

// --- The character viewer -------------------------------------------------------------------

TEST_F(GalleryTest, CharacterViewerComposesNamesAndKeepsConditionsAndFixesInBounds) {
  resources::gSpriteSetList.Clear();
  ASSERT_NO_FATAL_FAILURE(Open(5));
  // CHR_FIX 5 for the body lies beyond every list: ignored, the choice counts.
  EXPECT_EQ(ComposeCharViewerSpriteName(0), "CHA1");
  EXPECT_EQ(presentation::gSpriteNames[0], "CHA1");
  // The second character's condition is not met: "？？？", no bodies or faces.
  EXPECT_EQ(gCharViewerCharLabels[1], kCharViewerUnknown);
  EXPECT_EQ(gCharViewerBodyCounts[1], 0);
  EXPECT_EQ(gCharViewerFaceCounts[1], 0);
  gCharViewerChar[0] = 1;
  EXPECT_EQ(RefreshCharViewer(0), 0);  // shows no one
  EXPECT_EQ(presentation::gSpriteNames[0], "");
  HandleCharViewerClick(platform::kMouseLeft, kHitCharRowLeft + 5);  // a face of "？？？": nothing to step
  EXPECT_EQ(gCharViewerFace[0], 0);
  // A combination that cannot be found is refused; the previous sprite stays.
  gCharViewerChar[0] = 2;
  gCharViewerBody[0] = 0;
  EXPECT_EQ(RefreshCharViewer(0), 0);  // CHA1 again
  resources::gSpriteSetList.Clear();
  gCharViewerCharNames[2] = "NO";
  EXPECT_EQ(RefreshCharViewer(0), 1);
  EXPECT_EQ(presentation::gSpriteNames[0], "CHA1");
}

TEST_F(GalleryTest, HidingTheControlsFadesThemOverFiveFrames) {
  ASSERT_NO_FATAL_FAILURE(Open(5));
  Click(1, 41);  // HIDE
  EXPECT_EQ(gCharViewerHidden, 1);
  std::vector<int32_t> fades = {gCharViewerUiFade};
  for (int f = 0; f < 5; ++f) {
    Frame();
    fades.push_back(gCharViewerUiFade);
  }
  EXPECT_EQ(fades.back(), 100);
  // Any click shows them again (and does nothing else).
  Click(41, 9);
  EXPECT_EQ(gCharViewerHidden, 0);
  EXPECT_EQ(gCharViewerBody[0], 0);
}

// SCROLL: one tall character that the pointer scrolls. Near the top of the screen a click
// shows its top, near the bottom its bottom; dragging from the middle maps the pointer's
// height to the visible part, and the wheel moves it by 100.
TEST_F(GalleryTest, ScrollModeShowsATallCharacterWhereThePointerAsks) {
  UseGameSizedKit();
  ASSERT_NO_FATAL_FAILURE(WritePictures());  // for the new kit
  state::gScreenWidth = 640;
  state::gScreenHeight = 480;
  const std::string definition =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:4\nGRA:BACK,BGA\nCHARA:A,BIG\nSET:1\nSCROLL:1\n"
      "HIDE:600,200,640,240\n}\n{\nBODY:ONE,CH\nFACE:SMILE,1\n}\n";
  ASSERT_NO_FATAL_FAILURE(Load("*VIEWER 1\n*END\n", definition));
  for (int f = 0; f < 50 && state::gGameMode != state::kModeGallery; ++f) Frame();
  Settle();
  ASSERT_EQ(presentation::gSpriteNames[0], "BIGCH1");
  ASSERT_EQ(gCharViewerSpriteHeight, 1200);
  constexpr int kBottom = 480 - 1200;

  // The bands: 100 pixels at the top and at the bottom, the middle between.
  const std::map<int, int> bands = {{0, kHitScrollTop},     {99, kHitScrollTop},       {100, kHitScrollMiddle},
                                    {380, kHitScrollMiddle}, {381, kHitScrollBottom}, {479, kHitScrollBottom}};
  for (const auto& [y, code] : bands) EXPECT_EQ(HitTestView(320, y), code) << y;
  EXPECT_EQ(HitTestView(610, 210), kHitFirstButton + kButtonHide);

  Click(320, 420);
  EXPECT_EQ(gCharViewerScrollOffset, kBottom);
  Click(320, 50);
  EXPECT_EQ(gCharViewerScrollOffset, 0);

  // The wheel: down shows lower parts down to the bottom, up goes back to the top.
  auto wheel = [&](int notches) {
    backend_->Queue({backend_->PresentCount(), Kind::Wheel, notches, 0});
    Frame();
  };
  std::vector<int32_t> offsets;
  for (const int notches : {-1, -1, -1, -1, -1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1, 1}) {
    wheel(notches);
    offsets.push_back(gCharViewerScrollOffset);
  }
  EXPECT_EQ(offsets, (std::vector<int32_t>{-100, -200, -300, -400, -500, -600, -700, kBottom, -620, -520, -420, -320,
                                           -220, -120, -20, 0}));

  // A press in the middle; the pointer moved more than 5 pixels drags, then maps its height.
  backend_->Queue({backend_->PresentCount(), Kind::MouseMove, 320, 240});
  backend_->Queue({backend_->PresentCount(), Kind::ButtonDown, platform::kMouseLeft, 0});
  Frame();
  EXPECT_EQ(gCharViewerScrollState, 5);
  Move(320, 245);
  EXPECT_EQ(gCharViewerScrollState, 5);
  EXPECT_EQ(gCharViewerScrollOffset, 0);
  Move(320, 246);
  EXPECT_EQ(gCharViewerScrollState, 6);
  Move(320, 120);
  EXPECT_EQ(gCharViewerScrollOffset, (480 - 120) * 1000 / 480 * kBottom / 1000);
  Move(320, 0);
  EXPECT_EQ(gCharViewerScrollOffset, kBottom);
  backend_->Queue({backend_->PresentCount(), Kind::ButtonUp, platform::kMouseLeft, 0});
  Frame();
  EXPECT_EQ(gCharViewerScrollState, 0);
  Move(320, 300);
  EXPECT_EQ(gCharViewerScrollOffset, kBottom);

  // With the controls hidden a left click still scrolls and they stay hidden; the right
  // button shows them again.
  Click(610, 210);
  ASSERT_EQ(gCharViewerHidden, 1);
  EXPECT_EQ(HitTestView(610, 210), kHitScrollMiddle);
  Click(320, 50);
  EXPECT_EQ(gCharViewerScrollOffset, 0);
  EXPECT_EQ(gCharViewerHidden, 1);
  Click(320, 420, platform::kMouseRight);
  EXPECT_EQ(gCharViewerHidden, 0);
  EXPECT_EQ(state::gGameMode, state::kModeGallery);
  EXPECT_EQ(gCharViewerScrollOffset, 0);

  // The character is drawn at its left and the scroll offset as its top.
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  DrawCharViewer();
  platform::KitRecordDraws(nullptr);
  bool drawn = false;
  for (const platform::DrawCall& c : log) {
    const platform::Graph* g = c.op == "KitDrawGraph" ? platform::GetGraph(c.args[2]) : nullptr;
    if (g && g->height == 1200) drawn = c.args[0] == presentation::gSpriteLefts[0] && c.args[1] == 0;
  }
  EXPECT_TRUE(drawn);
}

TEST_F(GalleryTest, ThreeCharactersDrawTheEditedOneLastOverTheDarkening) {
  // A three-character page of compounds of the sprite set.
  resources::gSpriteSetList.Clear();
  for (const char* line : {"#CHA1", "CHA1", "#CHB1", "CHB1"}) resources::gSpriteSetList.Add(line);
  const std::string definition =
      "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_1\n{\nTYPE:4\nGRA:BACK,BGA\nCHARA:A,#CH,B,#CH\nSET:2\n"
      "AXIS_BTN:0,10,20,40,8,8\nCHR_DARK:0,0,0,$80\n}\n{\nBODY:ONE,A\nFACE:SMILE,1\n}\n{\nBODY:ONE,B\nFACE:SMILE,1\n}\n";
  ASSERT_NO_FATAL_FAILURE(Load("*VIEWER 1\n*END\n", definition));
  Frame();
  Settle();
  ASSERT_EQ(state::gGameMode, state::kModeGallery);
  EXPECT_EQ(gCharViewerCharCount, 3);  // with "なし"
  EXPECT_EQ(gCharViewerAxis, 2);
  EXPECT_EQ(presentation::gSpriteCount, 3);
  EXPECT_EQ(presentation::gSpriteNames[0], "");  // なし left and right
  EXPECT_EQ(presentation::gSpriteNames[1], "#CHA1");
  // Left and right get characters; the centre one is edited and drawn last.
  gCharViewerChar[1] = 0;
  gCharViewerChar[3] = 1;
  ASSERT_EQ(RefreshCharViewer(0), 0);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  DrawCharViewer();
  platform::KitRecordDraws(nullptr);
  std::vector<std::string> order;
  for (const platform::DrawCall& c : log) {
    if (c.op != "KitDrawGraph") continue;
    const platform::Graph* g = platform::GetGraph(c.args[2]);
    const uint32_t colour = g && !g->pixels.empty() ? g->pixels[0] : 0;
    if (g && g->width == 64 && g->height == 48 && (colour & 0xFFFFFF) != 0x202020) {
      order.push_back("dark");
    } else if ((colour & 0xFFFFFF) == 0xA1) {
      order.push_back("A");
    } else if ((colour & 0xFFFFFF) == 0xB1) {
      order.push_back("B");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "dark", "A"}));
  // The maximum: at most 39 characters and "なし" when AXIS_BTN is given.
  std::string many = "CHARA:";
  for (int i = 0; i < 45; ++i) many += "L,N,";
  ResetCharViewerDefinition();
  ReadCharViewerHeaderKey("CHARA", many.substr(6));
  ReadCharViewerHeaderKey("AXIS_BTN", "0,10,20,40,8,8");
  EXPECT_EQ(gCharViewerCharCount, kCharViewerChars);
  CloseView();
  SetUpCharViewer();
  EXPECT_EQ(gCharViewerCharCount, kCharViewerChars);
  EXPECT_EQ(gCharViewerCharLabels[kCharViewerChars - 1], kCharViewerNobody);
  CloseCharViewer();
}

TEST_F(GalleryTest, TheMessageFileIsReadAgainWhenItChangesAndExplainedWhenGone) {
  const std::string file = platform::SjisPathToUtf8(kCharViewerMessageFile);
  const auto base = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1000);
  auto write = [&](const std::string& text, int seconds) {
    std::ofstream(file, std::ios::binary) << text;
    std::filesystem::last_write_time(file, base + std::chrono::seconds(seconds));
  };
  write("NAME\nLINE ONE\nLINE TWO\nLINE THREE\n", 10);
  ASSERT_NO_FATAL_FAILURE(Open(5));
  EXPECT_EQ(gCharViewerMessageLines.items, (std::vector<std::string>{"LINE ONE", "LINE TWO"}));
  EXPECT_EQ(presentation::gSpeakerPlateName, "NAME");
  gCharViewerTextWinOn = 1;

  // Another name, a new time: the next frame shows it.
  write("OTHER\r\nNEW\r\n", 20);
  Frame();
  EXPECT_EQ(gCharViewerMessageLines.items, (std::vector<std::string>{"NEW"}));
  EXPECT_EQ(presentation::gSpeakerPlateName, "OTHER");
  // The same time: not read again.
  write("THIRD\nX\n", 20);
  Frame();
  EXPECT_EQ(presentation::gSpeakerPlateName, "OTHER");
  // Put back with an older time, it is news all the same.
  write("FOURTH\nY\n", 5);
  Frame();
  EXPECT_EQ(presentation::gSpeakerPlateName, "FOURTH");
  // A name in another case is the same file.
  std::filesystem::remove(file);
  write("", 30);
  std::filesystem::rename(file, file.substr(0, file.size() - 3) + "TXT");
  Frame();
  EXPECT_EQ(presentation::gSpeakerPlateName, "\x81\x40");  // an empty file: a blank name, the lines stay
  EXPECT_EQ(gCharViewerMessageLines.Count(), 0);
  // Gone: the explanation, its two lines in a window of 24 columns.
  gVarBankS[state::WindowGeometry::CharsPerLine] = 24;
  std::filesystem::remove(file.substr(0, file.size() - 3) + "TXT");
  Frame();
  ASSERT_EQ(gCharViewerMessageLines.Count(), 2);
  EXPECT_EQ(gCharViewerMessageStamp, 0);
  EXPECT_NE(presentation::gSpeakerPlateName, "FOURTH");
  // A narrower window breaks the first line in two rather than leaving its last
  // character alone on a line.
  const std::vector<std::string> wide = gCharViewerMessageLines.items;
  gVarBankS[state::WindowGeometry::CharsPerLine] = 23;
  LoadCharViewerMessage(0);
  ASSERT_EQ(gCharViewerMessageLines.Count(), 3);
  EXPECT_EQ(gCharViewerMessageLines.At(0) + gCharViewerMessageLines.At(1), wide[0]);
  EXPECT_EQ(gCharViewerMessageLines.At(2), wide[1]);
  EXPECT_GT(gCharViewerMessageLines.At(1).size(), 2u);
  // A link planted in its place is not followed.
  std::ofstream("target.txt") << "LINKED\nZ\n";
  std::filesystem::create_symlink("target.txt", file);
  Frame();
  EXPECT_NE(presentation::gSpeakerPlateName, "LINKED");
}

}  // namespace
}  // namespace koru::test
