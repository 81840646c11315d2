// Saving a running scene into a slot and loading it back, on scripts compiled
// from source and run through the dispatcher: refusals, what a load keeps and
// restores, the resume point, choices, damaged files and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <span>

#include "core/compositor.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/atomic_file.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "presentation/background.h"
#include "presentation/backlog_store.h"
#include "presentation/effects.h"
#include "presentation/message_cells.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/screen_capture.h"
#include "presentation/sprites.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/quick_saves.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
#include "script/container.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "support/png_archive.h"
#include "support/script_errors.h"
#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

using state::gVarBankB;
using state::gVarBankS;
using state::gVarBankV;
namespace S = state::SysSlot;
using screens::LoadGame;
using screens::SaveGame;

constexpr int kThumbW = 8;
constexpr int kThumbH = 6;

std::vector<std::string> gRestoreCalls;

screens::RestoreOps RecordingRestoreOps() {
  screens::RestoreOps ops;
  ops.resetAllEffectSlots = [] { gRestoreCalls.push_back("reset effects"); };
  ops.startEffect = [](const std::string& name, int slot, int runNow) {
    gRestoreCalls.push_back("effect " + name + " " + std::to_string(slot) + " " + std::to_string(runNow));
  };
  ops.startBgFrameAnimation = [](const std::string& name) { gRestoreCalls.push_back("bg anim " + name); };
  ops.restoreCharSlots = [] { gRestoreCalls.push_back("char slots"); };
  ops.showSpriteSet = [](int transition) {
    gRestoreCalls.push_back("sprite set " + std::to_string(transition));
    gVarBankS[60] = -77;  // what showing the set computes is replaced by the saved state
  };
  ops.restoreObjects = [] { gRestoreCalls.push_back("objects"); };
  ops.setFacePicture = [](const std::string& name, int transition) {
    gRestoreCalls.push_back("face " + name + " " + std::to_string(transition));
  };
  return ops;
}

class SaveGameTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    state::gScreenWidth = 64;  // the headless back buffer
    state::gScreenHeight = 48;
    state::gConfig.thumbnailWidth = kThumbW;
    state::gConfig.thumbnailHeight = kThumbH;
    state::gConfig.slotColumns = 2;
    state::gConfig.slotRows = 2;
    state::gConfig.savePages = 5;
    state::gConfig.quickSavePage = 3;  // slots 9-12
    state::gConfig.autoSavePage = 4;   // slots 13-16
    platform::SetSettingsFolderForTests((folder_ / "settings").string());
    std::filesystem::create_directories(folder_ / "save");
    screens::gSaveFolder = (folder_ / "save").string();
    screens::gSlotsPerPage = 0;
    screens::gLatestSaveSlot = 0;
    screens::gSaveLoadPage = 0;
    for (int i = 0; i < screens::kSaveSlotTableSize; ++i) {
      screens::gSlotExists[i] = 0;
      screens::gSlotHeaders[i].clear();
    }
    screens::Restore() = RecordingRestoreOps();
    gRestoreCalls.clear();
    gVarBankS[S::PlayState] = 1;
    presentation::gEffectWaitMode = 0;
    presentation::gSpriteCount = 0;
    presentation::gFaceName.clear();
    presentation::gSpeakerPlateName.clear();
    presentation::gPageLines.Clear();
    for (platform::StringList& list : presentation::gBacklogLists) list.Clear();
    for (std::string& name : state::gNameSlots) name.clear();
    for (std::string& name : presentation::gEffectNames) name.clear();
    for (std::string& name : presentation::gEffectBaseNames) name.clear();
  }
  std::vector<uint8_t> FileBytes(int slot) const {
    std::ifstream in(screens::SaveFilePath(slot), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteFile(int slot, const std::vector<uint8_t>& bytes) const {
    std::ofstream(screens::SaveFilePath(slot), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Where S `index` lies in a slot file of the test's thumbnail size.
  static std::size_t SOffset(int index) {
    return screens::kSaveTextBlockSize + kThumbW * kThumbH * 4 + screens::kBanksSAt + 4 * static_cast<std::size_t>(index);
  }
  static void PutS(std::vector<uint8_t>& bytes, int index, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes[SOffset(index) + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  // Frames until the scenario waits for a click (the wait then stays).
  void PlayToWait(int frames = 50) {
    for (int f = 0; f < frames && state::gScriptWait == state::kWaitNone && state::gGameMode == state::kModeScene; ++f) {
      Frame();
    }
  }
  // The player clicks the wait away and the scenario runs to its next wait.
  void Click() {
    state::gScriptWait = state::kWaitNone;
    PlayToWait();
  }

};

constexpr const char* kThreePages = "!V1=1\none\n!V1=2\ntwo\n!V1=3\nthree\n*END\n";

TEST_F(SaveGameTest, RefusedWhileAnEffectWaitsOrNoGameIsInPlay) {
  Run1(kThreePages);
  PlayToWait();
  presentation::gEffectWaitMode = 1;
  EXPECT_EQ(SaveGame(1), 1);
  EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(0)));
  EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(1)));
  EXPECT_EQ(SaveGame(0), 0);  // the global data is kept even then (at exit, say)
  EXPECT_TRUE(std::filesystem::exists(screens::SaveFilePath(0)));
  std::filesystem::remove(screens::SaveFilePath(0));
  presentation::gEffectWaitMode = 0;

  gVarBankS[S::PlayState] = 2;  // a scene replay
  EXPECT_EQ(SaveGame(1), 1);
  EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(1)));
  EXPECT_EQ(SaveGame(0), 0);  // the global data is always written
  EXPECT_TRUE(std::filesystem::exists(screens::SaveFilePath(0)));
  gVarBankS[S::PlayState] = 1;
  EXPECT_EQ(SaveGame(201), 1);
  EXPECT_EQ(SaveGame(-1), 1);
  EXPECT_EQ(screens::gSlotExists[0], 0);
}

TEST_F(SaveGameTest, HeaderAndLatestSave) {
  Run1(kThreePages);
  PlayToWait();
  state::gNameSlots[9] = "Harbour";
  screens::gSaveLoadPage = 1;
  ASSERT_EQ(SaveGame(6), 0);
  EXPECT_EQ(FileBytes(6).size(), 100018u + kThumbW * kThumbH * 4);
  EXPECT_EQ(screens::gSlotExists[5], 1);
  EXPECT_TRUE(std::regex_match(screens::gSlotHeaders[5], std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\nHarbour")))
      << screens::gSlotHeaders[5];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FileBytes(6).data() + 2)), screens::gSlotHeaders[5]);
  EXPECT_EQ(screens::gLatestSaveSlot, 6);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", -1), 6);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE_PAGE", -1), 1);
  EXPECT_EQ(screens::gSlotsPerPage, 4);
  EXPECT_EQ(screens::gSaveSlotTotal, 20);

  // The quick-save and auto-save pages leave the latest save alone; a title of "0" is none.
  state::gNameSlots[9] = "0";
  ASSERT_EQ(SaveGame(9), 0);
  ASSERT_EQ(SaveGame(16), 0);
  EXPECT_EQ(screens::gLatestSaveSlot, 6);
  EXPECT_EQ(state::ReadUserInt("LATEST_SAVE", -1), 6);
  EXPECT_EQ(screens::gSlotHeaders[8].back(), '\n');
  EXPECT_EQ(screens::gSlotExists[15], 1);
}

// Save at the first page, play on, load: the banks, names, page and backlog are
// as saved, the player names, S6 and the global B bytes as they are now, and
// the script goes on from the record it was executing.
TEST_F(SaveGameTest, LoadRestoresTheMomentOfSaving) {
  Run1(kThreePages);
  PlayToWait();
  ASSERT_EQ(gVarBankV[1], 1);
  ASSERT_EQ(gRecord.texts, std::vector<std::string>{"one"});
  state::gNameSlots[0] = "Player";
  state::gNameSlots[5] = "Five";
  gVarBankS[S::NamesChanged] = 1;
  gVarBankB[100] = 7;
  gVarBankB[20000] = 3;
  gVarBankB[29999] = 4;
  gVarBankS[S::CurrentBgm] = 0;
  presentation::gPageLines.Add("one");
  presentation::gPageLines.Add("");
  presentation::gPageLines.Add("more");
  for (int page = 0; page < 2; ++page) {
    presentation::gBacklogLists[0].Add("text" + std::to_string(page));
    presentation::gBacklogLists[1].Add("bg" + std::to_string(page));
    presentation::gBacklogLists[2].Add("voice" + std::to_string(page));
    presentation::gBacklogLists[3].Add("sprites" + std::to_string(page));
  }
  presentation::gPageSpeaker = "Mio";
  presentation::gTextColumn = 6;
  presentation::gTextLine = 1;
  presentation::gSpriteCount = -1;
  sound::gLastVoiceName = "V01";
  presentation::gEffectNames[1] = "E1";
  presentation::gEffectBaseNames[1] = "B1";
  presentation::gEffectNames[3] = "E3";
  presentation::gEffectBaseNames[3] = "E3";
  const int32_t savedRecord = gVarBankS[S::ScriptPosition];
  ASSERT_EQ(SaveGame(1), 0);

  Click();
  ASSERT_EQ(gVarBankV[1], 2);
  state::gNameSlots[0] = "Other";
  state::gNameSlots[5] = "Changed";
  gVarBankS[S::NamesChanged] = 0;
  gVarBankB[100] = 8;
  gVarBankB[20000] = 5;
  gVarBankB[29999] = 6;
  presentation::gBacklogLists[0].Add("later");
  presentation::gSpriteCount = 2;
  sound::gLastVoiceName = "V02";
  gRecord = {};

  ASSERT_EQ(LoadGame(1), 0);
  EXPECT_EQ(gVarBankV[1], 1);
  EXPECT_EQ(gVarBankB[100], 7);
  EXPECT_EQ(gVarBankB[20000], 5);  // global: as it is now
  EXPECT_EQ(gVarBankB[29999], 6);
  EXPECT_EQ(gVarBankS[S::NamesChanged], 0);
  EXPECT_EQ(state::gNameSlots[0], "Other");
  EXPECT_EQ(state::gNameSlots[5], "Five");
  EXPECT_EQ(presentation::gPageLines.items, (std::vector<std::string>{"one", "", "more"}));
  EXPECT_EQ(presentation::gBacklogLists[0].items, (std::vector<std::string>{"text0", "text1"}));
  EXPECT_EQ(presentation::gBacklogLists[3].items, (std::vector<std::string>{"sprites0", "sprites1"}));
  EXPECT_EQ(presentation::gPageSpeaker, "Mio");
  EXPECT_EQ(sound::gLastVoiceName, "V01");
  EXPECT_EQ(presentation::gSpriteCount, -1);
  EXPECT_EQ(presentation::gTextColumn, 6);
  EXPECT_EQ(presentation::gTextLine, 1);
  EXPECT_EQ(script::gSlotPosition[0], savedRecord);
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(state::gScriptWait, state::kWaitNone);
  EXPECT_EQ(state::gLoadJustFinished, 1);
  EXPECT_EQ(state::gLoadInProgress, 0);
  EXPECT_EQ(gRestoreCalls, (std::vector<std::string>{"reset effects", "char slots", "effect B1 1 1", "effect E1 1 1",
                                                     "effect E3 3 1", "objects"}));

  // The saved record (the page wait) runs again; the next click shows the second page.
  PlayToWait();
  EXPECT_EQ(state::gScriptWait, state::kWaitPageClick);
  EXPECT_TRUE(gRecord.texts.empty());
  Click();
  EXPECT_EQ(gRecord.texts, std::vector<std::string>{"two"});
  EXPECT_EQ(gVarBankV[1], 2);
}

// The face comes back at once (transition 0); the plate is drawn again without
// taking the page's speaker, which a NAME tag's plate is not; the page's own
// inline voice does not play again and nothing of the page waits.
TEST_F(SaveGameTest, LoadShowsFaceAndPlateAndKeepsThePageSpeaker) {
  Run1(kThreePages);
  PlayToWait();
  presentation::gFaceName = "FACE1";
  presentation::gPageSpeaker = "Mio";
  presentation::gSpeakerPlateName = "Plate";
  presentation::gPageLines.Add("[cv a01]one[=]two");
  ASSERT_EQ(SaveGame(1), 0);
  presentation::gFaceName.clear();
  presentation::gPageSpeaker = "Other";
  presentation::gSpeakerPlateName.clear();
  ASSERT_EQ(LoadGame(1), 0);
  EXPECT_NE(std::find(gRestoreCalls.begin(), gRestoreCalls.end(), "face FACE1 0"), gRestoreCalls.end());
  EXPECT_EQ(presentation::gPageSpeaker, "Mio");
  EXPECT_EQ(presentation::gSpeakerPlateName, "Plate");
  EXPECT_EQ(presentation::gNamePlateState, presentation::kNamePlateShown);
  for (int i = 0; i < presentation::gCellCount; ++i) EXPECT_EQ(presentation::gCellCountdowns[i], 0) << i;
}

TEST_F(SaveGameTest, SpriteSetShownAgainUnderTheSavedPositions) {
  Run1(kThreePages);
  PlayToWait();
  presentation::gSpriteCount = 2;
  gVarBankS[60] = 123;
  gVarBankS[S::WindowStyle] = 1;
  ASSERT_EQ(SaveGame(2), 0);
  gVarBankS[60] = 0;
  ASSERT_EQ(LoadGame(2), 0);
  EXPECT_EQ(gRestoreCalls, (std::vector<std::string>{"reset effects", "sprite set -1", "objects"}));
  EXPECT_EQ(gVarBankS[60], 123);
  EXPECT_EQ(presentation::gSpriteCount, 2);
}

// Saved while a SELECT inside a block is open: the load runs the SELECT again
// and the choice comes back at the same depth; its items leave the block.
TEST_F(SaveGameTest, ChoiceComesBackAtItsBlockDepth) {
  Run1("!V1=1\n*IF V1=1\n{\n*SELECT\n{\n<Yes\n!V2=1\n<No\n!V2=2\n}\n!V3=V2+10\n}\n!V4=1\n*END\n");
  Frame();
  ASSERT_EQ(gRecord.choices, 1);
  ASSERT_EQ(state::gGameMode, state::kModeChoice);
  ASSERT_EQ(script::gBlockDepth, 2);
  ASSERT_EQ(SaveGame(3), 0);
  EXPECT_EQ(gVarBankS[S::BlockDepth], 1);  // the open choice is not counted

  // Play on: "No".
  script::gSlotPosition[0] = script::gChoiceTargets[2][1];
  state::gGameMode = state::kModeScene;
  Play();
  ASSERT_EQ(gVarBankV[3], 12);
  ASSERT_EQ(script::gBlockDepth, 0);

  ASSERT_EQ(LoadGame(3), 0);
  EXPECT_EQ(script::gBlockDepth, 1);
  EXPECT_EQ(gVarBankV[3], 0);
  // The load's transition holds the script for some frames.
  for (int f = 0; f < 100 && gRecord.choices < 2; ++f) Frame();
  EXPECT_EQ(gRecord.choices, 2);
  EXPECT_EQ(state::gGameMode, state::kModeChoice);
  EXPECT_EQ(script::gBlockDepth, 2);
  EXPECT_EQ(script::gChoiceCounts[2], 2);

  // "Yes" this time.
  script::gSlotPosition[0] = script::gChoiceTargets[2][0];
  state::gGameMode = state::kModeScene;
  Play();
  EXPECT_EQ(gVarBankV[3], 11);
  EXPECT_EQ(gVarBankV[4], 1);
  EXPECT_EQ(script::gBlockDepth, 0);
}

// A damaged or foreign file is refused before anything changes.
TEST_F(SaveGameTest, DamagedFilesAreRefusedWithTheGameIntact) {
  Run1(kThreePages);
  PlayToWait();
  ASSERT_EQ(SaveGame(1), 0);
  const std::vector<uint8_t> good = FileBytes(1);
  Click();
  ASSERT_EQ(gVarBankV[1], 2);
  presentation::gOverlayPictureName = "KEEP";
  const int position = script::gSlotPosition[0];
  const int32_t recordPosition = gVarBankS[S::ScriptPosition];

  auto withS = [&](int index, int32_t value) {
    std::vector<uint8_t> b = good;
    PutS(b, index, value);
    return b;
  };
  std::vector<uint8_t> negativePages = good;
  negativePages[0] = negativePages[1] = 0xFF;
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte too long", [&] { auto b = good; b.push_back(0); return b; }()},
      {"text block only", std::vector<uint8_t>(good.begin(), good.begin() + 32768)},
      {"negative page count", negativePages},
      {"call depth 11", withS(S::CallDepth, 11)},
      {"call depth -1", withS(S::CallDepth, -1)},
      {"block depth 11", withS(S::BlockDepth, 11)},
      {"sprite count 6", withS(807, 6)},
      {"position inside a record, no line", [&] { auto b = withS(S::ScriptPosition, recordPosition + 1); PutS(b, S::CurrentLine, 0); return b; }()},
      {"position past the code, no line", [&] { auto b = withS(S::ScriptPosition, 60000); PutS(b, S::CurrentLine, 0); return b; }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(1, c.bytes);
    EXPECT_EQ(LoadGame(1), 1);
    EXPECT_EQ(gVarBankV[1], 2);
    EXPECT_EQ(script::gSlotPosition[0], position);
    EXPECT_EQ(presentation::gOverlayPictureName, "KEEP");
    EXPECT_TRUE(gRestoreCalls.empty());
    EXPECT_EQ(FileBytes(1), c.bytes);  // the file is kept as it is
  }
  std::filesystem::remove(screens::SaveFilePath(1));
  EXPECT_EQ(LoadGame(1), 1);
  EXPECT_EQ(LoadGame(-1), 1);
  EXPECT_EQ(LoadGame(201), 1);
  EXPECT_EQ(gVarBankV[1], 2);
}

TEST_F(SaveGameTest, MissingMainScriptIsRefused) {
  Run1(kThreePages);
  PlayToWait();
  script::gSlotScriptName[0] = "NOSUCH";
  ASSERT_EQ(SaveGame(1), 0);
  script::gSlotScriptName[0] = "_START";
  EXPECT_EQ(LoadGame(1), 1);
  EXPECT_EQ(gVarBankV[1], 1);
  EXPECT_TRUE(gRestoreCalls.empty());
}

// A script changed since the save: the load goes on at the first record after the saved line.
TEST_F(SaveGameTest, MovedLinesContinueAfterTheSavedLine) {
  Scripts({{"_start", "!V1=1\none\n!V1=2\ntwo\n*END\n"}});
  Start();
  PlayToWait();
  ASSERT_EQ(SaveGame(1), 0);
  const int32_t savedLine = gVarBankS[S::CurrentLine];
  ASSERT_NE(savedLine, 0);

  Scripts({{"_start", "!V8=8\n!V9=9\n!V1=1\none\n!V1=2\ntwo\n*END\n"}});
  ASSERT_EQ(LoadGame(1), 0);
  const std::span<const uint8_t> code(script::gSlotCode[0], static_cast<std::size_t>(script::gSlotCodeLength[0]));
  EXPECT_EQ(script::gSlotPosition[0], script::FindRecordForLine(code, savedLine + 1));
  script::RecordHead head;
  ASSERT_TRUE(script::ReadRecordHead(code, script::gSlotPosition[0], head));
  EXPECT_EQ(head.sourceLine, savedLine + 1);
}

TEST_F(SaveGameTest, FailedSlotWriteKeepsTheOldSave) {
  Run1(kThreePages);
  PlayToWait();
  ASSERT_EQ(SaveGame(4), 0);
  const std::vector<uint8_t> before = FileBytes(4);
  const std::string header = screens::gSlotHeaders[3];
  Click();
  state::gNameSlots[9] = "Later";
  platform::gAtomicWriteFailBeforeRename = true;
  EXPECT_EQ(SaveGame(4), 1);
  EXPECT_EQ(SaveGame(5), 1);
  platform::gAtomicWriteFailBeforeRename = false;
  EXPECT_EQ(FileBytes(4), before);
  EXPECT_EQ(screens::gSlotHeaders[3], header);
  EXPECT_EQ(screens::gSlotExists[4], 0);
  EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(5)));
  EXPECT_EQ(screens::gLatestSaveSlot, 4);
  ASSERT_EQ(LoadGame(4), 0);
  EXPECT_EQ(gVarBankV[1], 1);
}

// The record's thumbnail size sets the size of every slot file, which a save or
// a copy holds whole, and of the picture the save and load screen draws its
// thumbnails from, with a graph of it beside. A size whose picture, graph and
// slot file together would pass the 256 MiB budget refuses saves, quick saves
// and loads with a report, and writes nothing; the largest size of its width
// within it (8192 x 2729, 85 MiB) still saves and loads, and so does a game
// without thumbnails.
TEST_F(SaveGameTest, AThumbnailSizeBeyondTheBudgetRefusesSavesAndLoads) {
  Run1(kThreePages);
  PlayToWait();
  const struct {
    int width, height;
    bool fits;
  } sizes[] = {{8192, 8192, false}, {8192, 4096, false}, {8192, 2730, false}, {2730, 8192, false},
               {8192, 2729, true},  {0, 0, true}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + " x " + std::to_string(size.height);
    SCOPED_TRACE(name);
    state::gConfig.thumbnailWidth = size.width;
    state::gConfig.thumbnailHeight = size.height;
    std::filesystem::remove(screens::SaveFilePath(1));
    ScriptErrorCapture errors;
    if (size.fits) {
      ASSERT_EQ(SaveGame(1), 0);
      EXPECT_EQ(std::filesystem::file_size(screens::SaveFilePath(1)),
                screens::SlotFileSize(size.width, size.height));
      gVarBankV[1] = 7;
      EXPECT_EQ(LoadGame(1), 0);
      EXPECT_EQ(gVarBankV[1], 1);
      for (const auto& report : errors.reports) EXPECT_NE(report.second.rfind("Thumbnail", 0), 0u) << report.second;
      continue;
    }
    EXPECT_EQ(SaveGame(1), 1);
    EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(1)));
    EXPECT_TRUE(errors.Reported("Thumbnail of " + name + " passes the 256 MiB budget with its graph and a slot file, not saved"));
    EXPECT_EQ(screens::WriteQuickSave(), 1);
    EXPECT_FALSE(std::filesystem::exists(screens::SaveFilePath(9)));
    EXPECT_EQ(screens::gSlotExists[0], 0);
    errors.Clear();
    WriteFile(2, std::vector<uint8_t>(64, 0));
    EXPECT_EQ(LoadGame(2), 1);
    EXPECT_TRUE(errors.Reported("Thumbnail of " + name + " passes the 256 MiB budget with its graph and a slot file, not loaded"));
    EXPECT_EQ(gVarBankV[1], 1);
  }
  std::filesystem::remove(screens::SaveFilePath(1));
  std::filesystem::remove(screens::SaveFilePath(2));
}

// The thumbnail: "thm1_" + the background, else the picture the script named,
// else the screen capture, each scaled nearest-neighbour.
TEST_F(SaveGameTest, ThumbnailSources) {
  // 16 x 12 pictures whose pixel (x, y) is x + 16 y (blue) over a green naming the picture.
  auto picture = [](const std::string& name, uint32_t green) {
    PngPicture p{name, 16, 12, {}};
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) p.pixels.push_back(0xFF000000u | (green << 8) | static_cast<uint32_t>(x + 16 * y));
    }
    return p;
  };
  WritePngArchive({picture("THM1_BG1", 1), picture("SHOT", 2)});
  Run1(kThreePages);

  std::vector<uint8_t> thumb;
  auto pixel = [&thumb](int x, int y) {
    const uint8_t* p = thumb.data() + (y * kThumbW + x) * 4;
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
  };
  ASSERT_TRUE(resources::CanLoadPicture("thm1_bg1"));
  presentation::gBgName = "bg1";
  screens::gSaveThumbnailName = "SHOT";
  thumb = screens::MakeSaveThumbnail(kThumbW, kThumbH);
  ASSERT_EQ(thumb.size(), static_cast<std::size_t>(kThumbW * kThumbH * 4));
  // Steps of 16 * 256 / 8 = 512 and 12 * 256 / 6 = 512: every second pixel.
  EXPECT_EQ(pixel(0, 0), 0xFF000100u);
  EXPECT_EQ(pixel(3, 2), 0xFF000100u | (6 + 16 * 4));
  EXPECT_EQ(pixel(7, 5), 0xFF000100u | (14 + 16 * 10));

  presentation::gBgName = "NOTHUMB";
  thumb = screens::MakeSaveThumbnail(kThumbW, kThumbH);
  EXPECT_EQ(pixel(3, 2), 0xFF000200u | (6 + 16 * 4));

  screens::gSaveThumbnailName.clear();
  platform::ScreenBuffer& screen = platform::BackBuffer();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) screen.pixels[static_cast<std::size_t>(y * screen.width + x)] = 0x00030000u | (y << 8) | x;
  }
  thumb = screens::MakeSaveThumbnail(kThumbW, kThumbH);
  EXPECT_EQ(pixel(1, 1), 0xFF030808u);  // 64 * 16 / 8 = 128: every eighth pixel
  EXPECT_EQ(pixel(7, 5), 0xFF032838u);
  EXPECT_TRUE(screens::MakeSaveThumbnail(0, kThumbH).empty());

  // The file carries it at offset 32768.
  ASSERT_EQ(SaveGame(1), 0);
  const std::vector<uint8_t> file = FileBytes(1);
  EXPECT_TRUE(std::equal(thumb.begin(), thumb.end(), file.begin() + 32768));
}

}  // namespace
}  // namespace koru::test
