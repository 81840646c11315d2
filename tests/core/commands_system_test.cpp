// The screen, flag and system commands and the timed sync events compiled from
// source and run through the dispatcher: what each leaves in the banks, the
// save files and the sound record, and what each refuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/kit_file.h"
#include "platform/kit_sound.h"
#include "platform/menu.h"
#include "platform/web_address.h"
#include "presentation/background.h"
#include "presentation/picture_cache.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "resources/engine_archive_writer.h"
#include "resources/file_layer.h"
#include "screens/dialogs.h"
#include "screens/gallery.h"
#include "screens/save_files.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "screens/scene_reset.h"
#include "screens/system_menu.h"
#include "script/sync_events.h"
#include "sound/channels.h"
#include "sound/wady.h"
#include "sound/wady_stream.h"
#include "state/seen_pictures.h"
#include "support/fake_pictures.h"
#include "tests/core/sound_interpreter_support.h"
#include "tests/resources/resource_fixtures.h"

namespace koru::test {
namespace {

using state::gVarBankS;
using state::gVarBankV;
namespace SysSlot = state::SysSlot;

class SystemCommandTest : public SoundInterpreterTest {
 protected:
  void SetUp() override {
    SoundInterpreterTest::SetUp();
    core::Ops().isVoicePlaying = sound::IsVoicePlaying;
    std::filesystem::create_directories(folder_ / "save");
    screens::gSaveFolder.clear();
    script::ClearSyncEvents();
    for (auto& name : presentation::gSpriteNames) name.clear();
    state::gCgNameList.Clear();
  }
  void Sound(const std::string& relative, double seconds) {
    WriteBytes(folder_ / relative, platform::EncodeWav(MakeTone(11025, 1, seconds)));
  }
  static std::vector<std::string> Started() {
    std::vector<std::string> paths;
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play) paths.push_back(e.path);
    }
    return paths;
  }
  bool GlobalFileWritten() const { return std::filesystem::exists(folder_ / "save" / "save00.sav"); }
  void ForgetGlobalFile() const { std::filesystem::remove(folder_ / "save" / "save00.sav"); }
};

// --- Timed sync events -----------------------------------------------------------------

TEST_F(SystemCommandTest, SyncEventsFireAtTheirTimesAfterTheVoiceStarts) {
  Sound("kr_cv/LINE.ogg", 2.0);
  Sound("kr_se/DOOR.ogg", 0.2);
  Sound("kr_se/BELL.ogg", 0.2);
  Run1("*CV LINE\n*SYNC 400,T,MIO_SMILE,1,0\n*SYNC 150,S,DOOR\n*SYNC 150,S,BELL\n*SYNC 300,B,S123,0\n*UNTIL CV\n!V1=1\n*STOP");
  resources::gVoiceArchivePresent[0] = 1;
  const uint32_t start = backend_->Milliseconds() + 16;
  Frames(1);
  EXPECT_EQ(script::gSyncBaseTime, static_cast<int32_t>(start));
  EXPECT_EQ(script::gSyncEventCount, 4);
  EXPECT_EQ(Started(), std::vector<std::string>{"kr_cv\\LINE.ogg"});

  while (backend_->Milliseconds() < start + 150) Frames(1);
  // The two sounds due at 150 ms both start in the frame they fall due, the later added first.
  EXPECT_EQ(Started(), (std::vector<std::string>{"kr_cv\\LINE.ogg", "kr_se\\BELL.ogg", "kr_se\\DOOR.ogg"}));
  EXPECT_NE(presentation::gBgName, "S123");
  while (backend_->Milliseconds() < start + 300) Frames(1);
  EXPECT_EQ(presentation::gBgName, "S123");
  EXPECT_TRUE(presentation::gSpriteNames[1].empty());
  while (backend_->Milliseconds() < start + 400) Frames(1);
  EXPECT_EQ(presentation::gSpriteNames[1], "MIO_SMILE");
  EXPECT_EQ(script::gSyncEventNext, 4);
}

TEST_F(SystemCommandTest, ANewVoiceDropsTheEventsNotYetFired) {
  Sound("kr_cv/ONE.ogg", 1.0);
  Sound("kr_cv/TWO.ogg", 1.0);
  Sound("kr_se/DOOR.ogg", 0.2);
  Run1("*CV ONE\n*SYNC 100,S,DOOR\n*SYNC 500,S,DOOR\n*CLICK\n*CV TWO\n*SYNC 1000,S,DOOR\n*STOP");
  resources::gVoiceArchivePresent[0] = 1;
  Frames(13);  // the click wait holds the script for 200 ms; the events go on
  state::gScriptWait = state::kWaitNone;
  Frames(30);
  // One DOOR from the first line; the second line's event lies beyond these frames.
  EXPECT_EQ(Started(), (std::vector<std::string>{"kr_cv\\ONE.ogg", "kr_se\\DOOR.ogg", "kr_cv\\TWO.ogg"}));
  EXPECT_EQ(script::gSyncEventCount, 1);
  EXPECT_EQ(script::gSyncEventTimes[0], 1000);
}

// A sprite event stands its character at its place: a position beyond the
// characters standing joins the set, and the positions it adds before it
// stand empty, whatever names they kept from earlier scenes.
TEST_F(SystemCommandTest, ASpriteEventStandsItsCharacter) {
  FakePictures::Reset();
  Sound("kr_cv/LINE.ogg", 2.0);
  presentation::gSpriteCount = 0;
  presentation::gSpriteNames[0] = "8X8_EARLIER";
  Run1("*CV LINE\n*SYNC 100,T,8X8_GULL,1,0\n*UNTIL CV\n*STOP");
  resources::gVoiceArchivePresent[0] = 1;
  const uint32_t start = backend_->Milliseconds() + 16;
  Frames(1);
  while (backend_->Milliseconds() < start + 100) Frames(1);
  EXPECT_EQ(presentation::gSpriteNames[1], "8X8_GULL");
  EXPECT_EQ(presentation::gSpriteCount, 2);
  EXPECT_EQ(presentation::gSpritePartCounts[1], 1);
  EXPECT_EQ(presentation::gSpriteCacheNames[static_cast<std::size_t>(presentation::gSpriteCacheIndices[1][0])], "8X8_GULL");
  EXPECT_TRUE(presentation::gSpriteNames[0].empty());
  EXPECT_EQ(presentation::gSpritePartCounts[0], 0);
  FakePictures::Restore();
}

// The compiler writes an effect event as its name and an effect slot: both are
// read, so the records after it are read where they begin.
TEST_F(SystemCommandTest, AnEffectEventReadsItsSlotAndTheTextAfterItRuns) {
  Run1("*SYNC 100,M,SWEAT,2\n*SYNC 200,F,FACE_A\n*SYNC 300,W\nHello\n*SYNC 50,T,FAR,45,0\n*STOP");
  Frames(1);
  EXPECT_EQ(gRecord.texts, std::vector<std::string>{"Hello"});
  state::gScriptWait = state::kWaitNone;
  Frames(1);
  ASSERT_EQ(script::gSyncEventCount, 4);
  EXPECT_EQ(script::gSyncEventKinds[1], script::kSyncEffect);
  EXPECT_EQ(script::gSyncEventTexts[1], "SWEAT");
  EXPECT_EQ(script::gSyncEventParams[1], 2);
  EXPECT_EQ(script::gSyncEventKinds[2], script::kSyncFace);
  EXPECT_EQ(script::gSyncEventKinds[3], script::kSyncCounter);
  // A sprite position past the forty sprites changes no sprite.
  script::gSyncBaseTime = static_cast<int32_t>(backend_->Milliseconds()) - 1000;
  Frames(1);
  EXPECT_EQ(script::gSyncEventNext, 4);
  for (const auto& name : presentation::gSpriteNames) EXPECT_TRUE(name.empty());
}

// --- Names, titles and screens ---------------------------------------------------------

TEST_F(SystemCommandTest, TitleIsWrittenIntoTheSaveHeaderAndTheThumbnailNameIsKept) {
  Run1("*TITLEMODE 0\n*TITLE Chapter1\n*SAVE_THMB THM_HARBOUR\n*STOP");
  Frames(1);
  EXPECT_EQ(state::gNameSlots[9], "CHAPTER1");
  EXPECT_EQ(screens::gSaveThumbnailName, "THM_HARBOUR");
  ASSERT_EQ(screens::SaveGame(3), 0);
  screens::SlotSave save;
  const auto bytes = ReadBytes(folder_ / "save" / "save03.sav");
  ASSERT_TRUE(screens::DecodeSlotSave(bytes, state::gConfig.thumbnailWidth, state::gConfig.thumbnailHeight, save));
  EXPECT_TRUE(save.header.ends_with("\nCHAPTER1")) << save.header;
  EXPECT_EQ(save.thumbnailName, "THM_HARBOUR");
}

TEST_F(SystemCommandTest, SetNameChoosesThePlayerNameAndRefusesOthers) {
  Run1("*SETNAME ,2\n!V1=1\n*SETNAME ,9\n!V2=1\n*STOP");
  screens::gNameEntryIndex = 0;
  Frame();
  EXPECT_EQ(screens::gNameEntryIndex, 2);
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmNameEntry);
  EXPECT_EQ(V(1), 0);  // the entry holds the frame
  Frame();
  EXPECT_EQ(V(1), 0);  // and every frame while it is open
  screens::CloseConfirmPanel();
  Frame();
  Frame();
  EXPECT_EQ(state::gConfirmKind, 0);
  EXPECT_EQ(screens::gNameEntryIndex, 2);  // name 9 does not exist
  EXPECT_EQ(V(2), 1);
}

TEST_F(SystemCommandTest, ScreenCommandsEndTheFramesStepping) {
  for (const std::string command : {"CONFIG", "VIEWER 2", "LOAD 0", "LOAD 5", "GAME", "MAINTENANCE 1", "EXITGAME",
                                    "SPECIAL 3", "MAP NOSUCH", "SELTREE", "GAMECLR"}) {
    Run1("!V1=0\n*" + command + "\n!V1=1\n*STOP");
    Frame();
    EXPECT_EQ(V(1), 0) << command;
    // The screen or panel the command opened is closed again (EXITGAME asks; the player says no).
    screens::CloseConfirmPanel();
    screens::ResetScene();
    // Whatever transition the screen started runs out; then the script goes on
    // (LOAD 5 finds no save).
    for (int f = 0; f < 120 && V(1) == 0; ++f) Frame();
    EXPECT_EQ(V(1), 1) << command;
  }
}

// Each screen command opens its own screen, and the load screen rather than the save screen.
TEST_F(SystemCommandTest, ScreenCommandsOpenTheirOwnScreens) {
  struct Case {
    const char* command;
    std::function<bool()> opened;
  };
  const std::string view = "#RULE_VIEWER\n:VIEW_0\n{\n}\n:VIEW_2\n{\nTYPE:0\nSET:1\n1:0,0\n}\n{\n1:P1\n}\n";
  const Case cases[] = {
      {"CONFIG", [] { return state::gSubScreen == state::kSubConfig; }},
      {"LOAD 0", [] { return state::gSubScreen == state::kSubSaveLoad && screens::gSaveLoadIsSave == 0; }},
      {"VIEWER 2", [] { return state::gGameMode == state::kModeGallery && screens::gViewPage == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Scripts({{"_view", view}, {"_start", std::string("*") + c.command + "\n*STOP"}});
    Start();
    Frame();
    EXPECT_TRUE(c.opened());
    screens::ResetScene();
    Settle();  // the screen's opening transition
    ASSERT_EQ(state::gSubScreen, state::kSubNone);
    ASSERT_EQ(state::gGameMode, state::kModeScene);
  }
}

// LOAD with a slot number goes on with the game saved there, at the record it was saved on.
TEST_F(SystemCommandTest, LoadWithASlotContinuesTheSavedGame) {
  Scripts({{"_start", "*LOAD 5\n!V4=1\n*STOP"}, {"game", "!V2=42\n*CLICK\n!V3=7\n*STOP"}});
  Start("game");
  gVarBankS[SysSlot::PlayState] = 1;
  Frame();
  ASSERT_EQ(state::gScriptWait, state::kWaitClick);
  ASSERT_EQ(screens::SaveGame(5), 0);

  gVarBankV[2] = 0;
  Start();
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_EQ(V(2), 42);
  EXPECT_EQ(script::gSlotScriptName[script::ScriptSlotId::MainSlot], "GAME");
  // The saved game waits for its click again once the load's transition is over; the
  // record after LOAD never ran.
  for (int f = 0; f < 300 && state::gScriptWait == state::kWaitNone; ++f) Frame();
  EXPECT_EQ(state::gScriptWait, state::kWaitClick);
  EXPECT_EQ(V(3), 0);
  Play();
  EXPECT_EQ(V(3), 7);
  EXPECT_EQ(V(4), 0);
}

TEST_F(SystemCommandTest, GameClearSetsTheClearFlagAndSavesTheGlobalData) {
  Run1("*GAMECLR\n*STOP");
  ASSERT_FALSE(GlobalFileWritten());
  Frame();
  EXPECT_EQ(state::TestGlobalFlag(state::kGlobalFlagGameCleared), 1);
  ASSERT_TRUE(GlobalFileWritten());
  const auto bytes = ReadBytes(folder_ / "save" / "save00.sav");
  ASSERT_TRUE(screens::IsValidGlobalSaveImage(bytes));
  EXPECT_NE(bytes[screens::kGlobalEBankAt + 999 / 8] & (1 << (999 % 8)), 0);
}

// A FLAGSET on E writes the global file each time it changes what the file holds; a file
// that already holds the very bytes (a title that sets its flag to the value saved) is
// left as it is, not replaced by a copy of itself.
TEST_F(SystemCommandTest, AGlobalFlagWriteThatChangesNothingLeavesTheFileAsItIs) {
  Run1("*FLAGSET E,40,40,1\n*CLICK\n*FLAGSET E,40,40,1\n*CLICK\n*FLAGSET E,41,41,1\n*STOP");
  const std::filesystem::path file = folder_ / "save" / "save00.sav";
  Frame();
  ASSERT_TRUE(GlobalFileWritten());
  // The file as the first write left it, held open: a replacement unlinks it.
  const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  auto stillInPlace = [held] {
    struct stat st {};
    return ::fstat(held, &st) == 0 && st.st_nlink == 1;
  };
  const auto before = ReadBytes(file);
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_TRUE(stillInPlace()) << "the same bytes again: not rewritten";
  EXPECT_EQ(ReadBytes(file), before);
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_FALSE(stillInPlace()) << "a change is written";
  ::close(held);
  const auto after = ReadBytes(file);
  ASSERT_TRUE(screens::IsValidGlobalSaveImage(after));
  EXPECT_NE(after[screens::kGlobalEBankAt + 41 / 8] & (1 << (41 % 8)), 0);
}

// Whether the global file was on disk when the panel's opening sound was read: the panel
// asks only after the game was saved.
bool gSavedWhenThePanelOpened = false;
std::optional<std::vector<uint8_t>> NoteTheGlobalFileAtThePanelsSound(std::string_view path) {
  if (path.find("SSE05") != std::string_view::npos) {
    gSavedWhenThePanelOpened = std::filesystem::exists("save/save00.sav");
  }
  return resources::ReadWholeFile(path);
}

TEST_F(SystemCommandTest, ExitGameSavesBeforeItAsks) {
  Sound("kr_se/SSE05.ogg", 0.2);
  platform::KitSetFileReader(NoteTheGlobalFileAtThePanelsSound);
  gSavedWhenThePanelOpened = false;
  Run1("*EXITGAME\n!V1=1\n*STOP");
  state::SetGlobalFlag(40);
  Frame();
  platform::KitSetFileReader(resources::ReadWholeFile);
  EXPECT_EQ(state::gConfirmKind, screens::kConfirmExit);
  EXPECT_EQ(Started(), std::vector<std::string>{"kr_se\\SSE05.ogg"});
  EXPECT_TRUE(gSavedWhenThePanelOpened);
  const auto bytes = ReadBytes(folder_ / "save" / "save00.sav");
  ASSERT_TRUE(screens::IsValidGlobalSaveImage(bytes));
  EXPECT_NE(bytes[screens::kGlobalEBankAt + 40 / 8] & (1 << (40 % 8)), 0);
  // The panel holds the script while it asks.
  Frame();
  EXPECT_EQ(V(1), 0);
}

TEST_F(SystemCommandTest, GameInitClearsTheGameAndFullOpenSavesTheGlobalData) {
  Run1("!V5=3\n!F7=1\n*GAMEINIT\n!V6=V5\n*FULLOPEN\n*STOP");
  state::SetGlobalFlag(40);
  Frame();
  EXPECT_EQ(V(6), 0);
  EXPECT_EQ(state::ReadVariable(state::kVarBaseF + 7), 0);
  EXPECT_EQ(state::TestGlobalFlag(40), 1);  // global data is not a game's
  EXPECT_TRUE(GlobalFileWritten());
}

TEST_F(SystemCommandTest, SaveControlSetsTheMenuLock) {
  Run1("*SAVECTRL 2\n*STOP");
  screens::gWindowMenuEnabled = 0;
  Frame();
  EXPECT_EQ(gVarBankS[SysSlot::MenuLock], 2);
  EXPECT_EQ(screens::gWindowMenuEnabled, 1);
}

// --- Title modes ---------------------------------------------------------------------------

TEST_F(SystemCommandTest, TitleModesSetThePlayStateAndQuietTheScene) {
  struct Case {
    int mode;
    int menuLock, playState;
    bool variablesKept, overlayKept, loopKept, effectKept, musicKept;
    int32_t noSaveExists;     // S24, 5 before: the title probes for saves
    const char* saveAndLoad;  // the window menu's items, "S-" before: each mode but 2 sets them anew
  };
  Sound("kr_se/WAVES.ogg", 5.0);
  Sound("kr_se/BOOM.ogg", 5.0);
  std::string error;
  const std::vector<uint8_t> piece = sound::EncodeWady(MakeTone(8000, 1, 5.0), 8000);
  const auto music = resources::BuildEngineArchive("KRB2", {{"M01", piece, 0}}, false, &error);
  ASSERT_TRUE(music) << error;
  WriteBytes(folder_ / "kr_bgm.kru", *music);
  screens::BuildWindowMenuBar(1);
  auto menu = [] {
    std::string items;
    for (const auto& [item, letter] : {std::pair{screens::kItemSave, 'S'}, std::pair{screens::kItemLoad, 'L'}}) {
      bool enabled = false;
      for (const platform::MenuItem& m : platform::MenuItems()) enabled |= m.name == item && m.enabled;
      items += enabled ? letter : '-';
    }
    return items;
  };
  for (const Case& c : {Case{0, 0, 1, false, true, true, true, true, 0, "SL"},
                        Case{1, 1, 0, false, false, false, false, true, 1, "-L"},
                        Case{2, 1, 0, true, true, true, true, true, 5, "--"},  // at the title nothing can be saved
                        Case{3, 3, 0, false, false, false, false, false, 0, "--"}}) {
    Run1("*SELOOP WAVES,1\n*SE BOOM\n*MUSIC 1\n!V7=5\n*TITLEMODE " + std::to_string(c.mode) + "\n*STOP");
    presentation::gOverlayPictureName = "OVERLAY";
    state::gSkipActive = 1;
    gVarBankS[SysSlot::SkipActive] = 1;
    gVarBankS[SysSlot::MessageWindowShown] = 1;
    gVarBankS[SysSlot::NoSaveExists] = 5;
    platform::KitEnableMenuItem(screens::kItemSave, 1);
    platform::KitEnableMenuItem(screens::kItemLoad, 0);
    Frame();
    EXPECT_EQ(state::gTitleMode, c.mode);
    EXPECT_EQ(gVarBankS[SysSlot::MenuLock], c.menuLock) << c.mode;
    EXPECT_EQ(gVarBankS[SysSlot::PlayState], c.playState) << c.mode;
    EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 0) << c.mode;
    EXPECT_EQ(state::gSkipActive, 0) << c.mode;
    EXPECT_EQ(gVarBankS[SysSlot::SkipActive], 0) << c.mode;
    EXPECT_EQ(V(7), c.variablesKept ? 5 : 0) << c.mode;
    EXPECT_EQ(presentation::gOverlayPictureName, c.overlayKept ? "OVERLAY" : "OFF") << c.mode;
    EXPECT_EQ(sound::gLoopSounds[1] >= 0, c.loopKept) << c.mode;
    EXPECT_EQ(sound::IsSoundEffectPlaying(), c.effectKept) << c.mode;
    EXPECT_EQ(sound::gStreamPlayState == sound::kStreamPlaying, c.musicKept) << c.mode;
    EXPECT_EQ(gVarBankS[SysSlot::NoSaveExists], c.noSaveExists) << c.mode;
    EXPECT_EQ(menu(), c.saveAndLoad) << c.mode;
    sound::StopLoopSound(255);
    sound::StopSoundEffect();
    sound::PlayBgm(0);
  }
}

// --- Flags -----------------------------------------------------------------------------------

TEST_F(SystemCommandTest, FlagSetWritesItsBankWithinItsBounds) {
  Run1("!V3=9\n*FLAGSET V,1,3,7\n*FLAGSET V,3,3,0\n*FLAGSET V,9998,60000,4\n"
       "*FLAGSET S,300,301,12\n*FLAGSET F,10,12,1\n*FLAGSET F,11,11,0\n*FLAGSET E,5,6,1\n*STOP");
  Frame();
  EXPECT_EQ(V(1), 7);
  EXPECT_EQ(V(3), 7);  // a zero leaves V as it is
  EXPECT_EQ(V(9998), 4);
  EXPECT_EQ(V(9999), 4);  // and the range stops at the bank's end
  EXPECT_EQ(gVarBankS[300], 12);
  EXPECT_EQ(gVarBankS[301], 12);
  EXPECT_EQ(state::ReadVariable(state::kVarBaseF + 10), 1);
  EXPECT_EQ(state::ReadVariable(state::kVarBaseF + 11), 0);
  EXPECT_EQ(state::ReadVariable(state::kVarBaseF + 12), 1);
  EXPECT_EQ(state::TestGlobalFlag(5), 1);
  EXPECT_EQ(state::TestGlobalFlag(6), 1);
  EXPECT_TRUE(GlobalFileWritten());  // E is global data
}

TEST_F(SystemCommandTest, FlagSet2WritesExactlyItsValues) {
  Run1("*FLAGSET2 S,400,5,-6,7\n!V1=1\n*FLAGSET2 V,9998,1,2,3\n*FLAGSET2 E,20,1,0,1\n*STOP");
  gVarBankS[403] = 99;
  state::SetGlobalFlag(21);
  Frame();
  EXPECT_EQ(gVarBankS[400], 5);
  EXPECT_EQ(gVarBankS[401], -6);
  EXPECT_EQ(gVarBankS[402], 7);
  EXPECT_EQ(gVarBankS[403], 99);
  EXPECT_EQ(V(1), 1);  // the next record starts right after the three values
  EXPECT_EQ(V(9998), 1);
  EXPECT_EQ(V(9999), 2);  // the third value lies past the bank
  EXPECT_EQ(state::TestGlobalFlag(20), 1);
  EXPECT_EQ(state::TestGlobalFlag(21), 0);
  EXPECT_EQ(state::TestGlobalFlag(22), 1);
  EXPECT_TRUE(GlobalFileWritten());
}

TEST_F(SystemCommandTest, ReadFlagRangesAreKeptToTheReadBits) {
  Run1("*READFLAG 1,10,12\n*READFLAG 0,11,11\n*READFLAG 1,524286,2147483647\n*READFLAG 1,-2147483648,1\n*STOP");
  Frame();
  EXPECT_EQ(state::TestReadLineFlag(10), 1);
  EXPECT_EQ(state::TestReadLineFlag(11), 0);
  EXPECT_EQ(state::TestReadLineFlag(12), 1);
  EXPECT_EQ(state::TestReadLineFlag(524286), 1);
  EXPECT_EQ(state::TestReadLineFlag(524287), 1);
  EXPECT_EQ(state::TestReadLineFlag(0), 1);
  EXPECT_EQ(state::TestReadLineFlag(1), 1);
  EXPECT_EQ(state::TestReadLineFlag(2), 0);
  EXPECT_TRUE(GlobalFileWritten());
}

// The three commands on global flags share one rule: the loop over what of the range
// lies in the bank, then the global write, even when the loop had nothing to do. The
// banks of a game (F, V, S) are never written to the global file.
TEST_F(SystemCommandTest, GlobalFlagCommandsWriteTheGlobalDataAfterTheirLoop) {
  const struct {
    const char* command;
    bool written;
  } cases[] = {
      {"*READFLAG 1,10,12", true},          {"*READFLAG 1,600000,700000", true}, {"*READFLAG 1,20,10", true},
      {"*FLAGSET E,5,6,1", true},           {"*FLAGSET E,2000,3000,1", true},    {"*FLAGSET E,9,5,1", true},
      {"*FLAGSET2 E,20,1,0", true},         {"*FLAGSET2 E,1500,1,1", true},      {"*FLAGSET F,10,12,1", false},
      {"*FLAGSET V,1,3,7", false},          {"*FLAGSET2 S,400,5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ForgetGlobalFile();
    Run1(std::string(c.command) + "\n*STOP");
    Frame();
    EXPECT_EQ(GlobalFileWritten(), c.written);
  }
  // Nothing outside the banks was touched on the way.
  EXPECT_EQ(state::TestGlobalFlag(999), 0);
  EXPECT_EQ(state::TestReadLineFlag(524287), 0);
}

TEST_F(SystemCommandTest, SeenFlagMarksTheGalleryRangeOnlyInOrder) {
  for (const char* name : {"CG01", "CG02", "CG03", "CG04"}) state::gCgNameList.Add(name);
  Run1("*SEENFLAG 1,CG02,CG03\n*STOP");
  Frame();
  EXPECT_EQ(state::TestCgSeenFlag(0), 0);
  EXPECT_EQ(state::TestCgSeenFlag(1), 1);
  EXPECT_EQ(state::TestCgSeenFlag(2), 1);
  EXPECT_EQ(state::TestCgSeenFlag(3), 0);
  EXPECT_TRUE(GlobalFileWritten());

  ForgetGlobalFile();
  Run1("*SEENFLAG 0,CG03,CG02\n*SEENFLAG 0,CG01,NOSUCH\n*STOP");
  Frame();
  EXPECT_EQ(state::TestCgSeenFlag(1), 1);
  EXPECT_EQ(state::TestCgSeenFlag(2), 1);
  EXPECT_FALSE(GlobalFileWritten());
}

// --- WEB -------------------------------------------------------------------------------------

TEST(WebAddress, OnlyWebAddressesBecomeOneArgument) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(platform::WebOpenArguments("https://example.org/a?b=1&c=2"), (Args{"xdg-open", "https://example.org/a?b=1&c=2"}));
  EXPECT_EQ(platform::WebOpenArguments("HTTP://EXAMPLE.ORG"), (Args{"xdg-open", "HTTP://EXAMPLE.ORG"}));
  // A script line cannot hold "//": an address without a scheme opens over http.
  EXPECT_EQ(platform::WebOpenArguments("www.example.org/koru"), (Args{"xdg-open", "http://www.example.org/koru"}));
  // Shell words stay inside the one argument: no shell reads it.
  EXPECT_EQ(platform::WebOpenArguments("http://x/;rm -rf ~ $(id)"), (Args{"xdg-open", "http://x/;rm -rf ~ $(id)"}));
  for (const char* refused : {"", "file:///etc/passwd", "ftp://example.org", "--help", "-x", "javascript:alert(1)",
                              "mailto:a@b", "/etc/passwd", "https://x/\nsecond", "httpx://x", "https:"}) {
    EXPECT_TRUE(platform::WebOpenArguments(refused).empty()) << refused;
  }
}

TEST_F(SystemCommandTest, WebHandsTheAddressOverWithoutAShellAndNothingOpensHeadless) {
  Run1("*WEB www.Example.org/Koru\n!V1=1\n*STOP");
  Frame();
  EXPECT_EQ(platform::KitLastWebOpen(), (std::vector<std::string>{"xdg-open", "http://www.Example.org/Koru"}));
  EXPECT_EQ(platform::KitOpenWebAddress("https://example.org"), -1);  // the headless kit starts nothing
  EXPECT_EQ(V(1), 0);
}

}  // namespace
}  // namespace koru::test
