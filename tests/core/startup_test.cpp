// The start-up sequence on the headless kit in a scratch data folder: the log
// lines it writes, its fatal notices, and the state it leaves.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/frame_loop.h"
#include "core/input.h"
#include "core/startup.h"
#include "platform/backend.h"
#include "platform/kit_log.h"
#include "platform/kit_window.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/effects.h"
#include "presentation/font_atlas.h"
#include "resources/engine_archive.h"
#include "screens/message_box.h"
#include "screens/save_files.h"
#include "script/compiler.h"
#include "script/compiler_pack.h"
#include "script/slots.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/scratch_folder.h"

namespace koru::core {
namespace {

namespace fs = std::filesystem;
using platform::ScriptedEvent;

std::string Sjis(std::string_view utf8) { return platform::Utf8ToSjis(utf8).value_or(std::string(utf8)); }

class StartUpSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetKit();
    backend_ = &platform::UseHeadlessBackend();
    Ops() = DefaultFrameOps();
    ResetInputState();
    folder_ = test::ScratchFolder() / "startup";
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "data");
    old_ = fs::current_path();
    fs::current_path(folder_ / "data");
    platform::SetSettingsFolderForTests((folder_ / "settings").string());
    state::gConfig = state::ConfigRecord{};
    state::gRegistryKey = "StartUpTest";
    state::gRegistrySection = "Test";
    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    platform::KitSetDisplayMode(state::gScreenWidth, state::gScreenHeight, 32, 60);
    state::gQuitRequested = 0;
    state::gScreenMode = 0;
    state::gGameMode = state::kModeStopped;
    gGlobalDataLoaded = false;
    gStartupLogA = gStartupLogB = 0;
    state::gFontName.clear();
    state::gFontAdjust = 0;
    screens::gShownStartupMessages.Clear();
    script::ResetScriptSlots();
    resources::gSourceScriptNames.Clear();
    resources::gSourceScriptPaths.Clear();
    script::ResetCompilerRun();
  }
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  // Compiles UTF-8 sources and packs them into "kr_scr.kru" of the data folder.
  void Scripts(const std::vector<std::pair<std::string, std::string>>& sources) {
    std::vector<script::CompiledScriptFile> files;
    const fs::path src = folder_ / "src";
    fs::create_directories(src);
    for (const auto& [name, text] : sources) {
      const fs::path path = src / (name + ".S");
      std::ofstream(path, std::ios::binary) << Sjis(text);
      resources::gSourceScriptNames.Add(platform::SjisToUpper(name));
      resources::gSourceScriptPaths.Add(path.string());
      ASSERT_EQ(script::MakeCompiledScript(name, 2), 0) << name;
      std::ifstream in(src / (name + ".CMP"), std::ios::binary);
      files.push_back({name, std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())});
    }
    std::string error;
    const auto archive = script::PackCompiledScripts(files, 0, &error);
    ASSERT_TRUE(archive) << error;
    std::ofstream(folder_ / "data" / "kr_scr.kru", std::ios::binary)
        .write(reinterpret_cast<const char*>(archive->data()), static_cast<std::streamsize>(archive->size()));
  }

  static void SetDeveloperSwitch(const char* name, int value) {
    ASSERT_TRUE(platform::WriteSettingInt(state::kDeveloperKey, state::kDeveloperSection, name, value));
  }

  // The start-up log file's bytes; nullopt when there is none.
  std::optional<std::string> LogFile() const {
    const fs::path path = folder_ / "data" / platform::SjisPathToUtf8(kStartupLogFileName);
    if (!fs::exists(path)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The log the given UTF-8 lines make, with the sound line the headless kit gives.
  static std::string LogOf(std::vector<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) {
      if (line == "DXサウンド初期化失敗" && sound::gSoundReady) continue;
      if (!text.empty()) text += "\r\n";
      text += Sjis(line);
    }
    return text;
  }

  platform::HeadlessBackend* backend_ = nullptr;
  fs::path folder_, old_;
};

const std::vector<std::string> kLinesToFirstScript = {
    "初期化開始",         "DXLIB初期化成功",  "共通データ読み込み開始", "スクリーンモード変更",
    "DXサウンド初期化開始", "DXサウンド初期化失敗", "FAT読み込み開始",      "FAT読み込み終了",
    "バッファ作成開始",    "初期スクリプト"};

TEST_F(StartUpSequence, MissingFirstScriptEndsTheLogAtItsStep) {
  Scripts({{"other", "テキスト\n"}});
  SetDeveloperSwitch("KR_LOG_INIT", 1);
  testing::internal::CaptureStderr();
  StartUp();
  // One mistake, one line: the start's own reason, not the script load's report too
  // (the notice follows, as the headless kit shows it).
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "koru: the first script _start is in no script archive\n起動に必要なファイルがみつかりません。\n");
  EXPECT_EQ(state::gQuitRequested, 1);
  ASSERT_EQ(screens::gShownStartupMessages.Count(), 1);
  EXPECT_EQ(screens::gShownStartupMessages.At(0), Sjis("起動に必要なファイルがみつかりません。"));
  const auto log = LogFile();
  ASSERT_TRUE(log);
  EXPECT_EQ(*log, LogOf(kLinesToFirstScript));
  EXPECT_TRUE(platform::KitIsLogEnabled());  // the kit's own log stays on for a failed start
  // A folder without its game gets no save folder.
  EXPECT_FALSE(fs::exists(folder_ / "data" / "save"));
  EXPECT_EQ(screens::gSaveFolder, (fs::current_path() / "save").string());
}

// A game never played before has no save folder to hold its lock as it
// starts: the start takes the lock as it makes the folder. When another start
// of the game got there first and holds it, this one ends there, saying so,
// and tidies nothing that the other may be writing; it failed, so its
// shutdown writes no global data over the other's.
TEST_F(StartUpSequence, ANewGameWhoseLockIsTakenEndsAsItMakesTheSaveFolder) {
  Scripts({{"_start", "テキスト\n"}});
  const fs::path save = folder_ / "data" / "save";
  fs::create_directories(save);
  const int other = ::open((save / kInstanceLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  std::ofstream(save / "save05.sav.0123456789abcdef.tmp") << "a save being written";
  testing::internal::CaptureStderr();
  StartUp();
  const std::string err = testing::internal::GetCapturedStderr();
  ::close(other);
  EXPECT_EQ(state::gQuitRequested, 1);
  EXPECT_TRUE(gStartupFailed);
  EXPECT_NE(err.find("already running"), std::string::npos) << err;
  EXPECT_NE(err.find((save / kInstanceLockFile).string()), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(save / "save05.sav.0123456789abcdef.tmp"));
}

TEST_F(StartUpSequence, MissingScriptArchiveShowsTheSameNotice) {
  ASSERT_TRUE(platform::WriteSettingInt(state::gRegistryKey, state::gRegistrySection, "INIT_LOG", 1));
  StartUp();
  EXPECT_EQ(state::gQuitRequested, 1);
  ASSERT_EQ(screens::gShownStartupMessages.Count(), 1);
  EXPECT_EQ(screens::gShownStartupMessages.At(0), Sjis("起動に必要なファイルがみつかりません。"));
  const auto log = LogFile();
  ASSERT_TRUE(log);
  EXPECT_EQ(*log, LogOf({"初期化開始", "DXLIB初期化成功", "共通データ読み込み開始", "スクリーンモード変更",
                         "DXサウンド初期化開始", "DXサウンド初期化失敗", "FAT読み込み開始"}));
}

TEST_F(StartUpSequence, RightShiftAloneLeavesFullScreen) {
  Scripts({{"_start", "テキスト\n"}});
  SetDeveloperSwitch("KR_LOG_INIT", 1);
  ASSERT_TRUE(platform::WriteSettingInt(state::gRegistryKey, state::gRegistrySection, "CFG_SCR", 1));
  state::gScreenMode = 1;
  backend_->Queue(ScriptedEvent{0, ScriptedEvent::Kind::KeyDown, 54, 0});
  StartUp();
  EXPECT_EQ(state::gQuitRequested, 1);
  EXPECT_EQ(state::gScreenMode, 0);
  EXPECT_EQ(platform::ReadSettingInt(state::gRegistryKey, state::gRegistrySection, "CFG_SCR", -1), 0);
  ASSERT_EQ(screens::gShownStartupMessages.Count(), 1);
  EXPECT_EQ(screens::gShownStartupMessages.At(0),
            Sjis("全画面モードを解除しました。\n全画面で問題が生じる環境では最大化をご利用ください。"));
  // The global data was read before the escape, so shutdown may write it back.
  EXPECT_TRUE(gGlobalDataLoaded);
  EXPECT_EQ(*LogFile(), LogOf({"初期化開始", "DXLIB初期化成功", "共通データ読み込み開始"}));
}

TEST_F(StartUpSequence, FullStartWithTheLogsOff) {
  Scripts({{"_start", "テキスト\n"}});
  state::gConfig.settingDefaults[state::kSettingDefaultTextSpeed] = 0;
  state::gConfig.settingDefaults[state::kSettingDefaultAutoSpeed] = 90;
  state::gVarBankG[state::SettingSlot::MovieType] = 2;
  StartUp();
  EXPECT_EQ(state::gQuitRequested, 0);
  EXPECT_TRUE(fs::is_directory(folder_ / "data" / "save"));
  EXPECT_TRUE(screens::gShownStartupMessages.items.empty());
  EXPECT_FALSE(LogFile());
  EXPECT_FALSE(platform::KitIsLogEnabled());
  EXPECT_EQ(state::gGameMode, state::kModeScene);
  EXPECT_EQ(script::gSlotScriptName[0], "_START");
  // Speeds the global data did not give take the defaults; the movie type is the registry's.
  EXPECT_EQ(state::gVarBankG[state::SettingSlot::TextSpeed], 100);
  EXPECT_EQ(state::gVarBankG[state::SettingSlot::AutoSpeed], 90);
  EXPECT_EQ(state::gVarBankG[state::SettingSlot::MovieType], 2);
  // The font: the record's face 0 is Mincho, and the atlas was built for it; its
  // file is written after the first frame, off the start.
  EXPECT_EQ(state::gFontName, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(presentation::gDefaultFontFace, state::gFontName);
  EXPECT_FALSE(fs::exists(folder_ / "data" / "_FONTSET.KRU"));
  presentation::SaveBuiltFontAtlas();
  EXPECT_TRUE(fs::exists(folder_ / "data" / "_FONTSET.KRU"));
  // The installed faces are listed when the font chooser first needs them, not
  // before the first frame; the list leaves out the vertical-writing faces.
  EXPECT_FALSE(presentation::gFontNamesListed);
  for (const std::string& name : presentation::FontNames().items) EXPECT_NE(name.front(), '@');
  EXPECT_TRUE(presentation::gFontNamesListed);
  // Both seedings used the time of the start.
  const platform::LocalDateTime t = platform::KitGetLocalDateTime();
  const uint32_t now = static_cast<uint32_t>(t.day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
  EXPECT_LE(gRandomSeed, now);
  EXPECT_GE(gRandomSeed + 60, now);
}

// Every effect slot starts in its reset state, as a load leaves it: a section
// without a "TYPE:" line keeps the base values, and those must draw.
TEST_F(StartUpSequence, EffectSlotsStartInTheirResetState) {
  using namespace presentation;
  Scripts({{"_start", "テキスト\n"}});
  // What a fresh process holds before anything set the tables.
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    gEffectAlphas[slot] = gEffectZooms[slot] = gEffectLayers[slot] = gEffectTicksPerFrame[slot] = gEffectRegD[slot] = 0;
  }
  StartUp();
  ASSERT_EQ(state::gQuitRequested, 0);
  for (int slot = 0; slot < kEffectSlots; ++slot) {
    EXPECT_EQ(gEffectAlphas[slot], 255) << slot;
    EXPECT_EQ(gEffectZooms[slot], 1000) << slot;
    EXPECT_EQ(gEffectLayers[slot], 1) << slot;
    EXPECT_EQ(gEffectTicksPerFrame[slot], 2) << slot;
    EXPECT_EQ(gEffectRegD[slot], 1000) << slot;
    EXPECT_EQ(gEffectSlotStates[slot], kEffectFree) << slot;
  }
}

TEST_F(StartUpSequence, FullStartLogsEveryStep) {
  Scripts({{"_start", "テキスト\n"}});
  ASSERT_TRUE(platform::WriteSettingInt(state::gRegistryKey, state::gRegistrySection, "INIT_LOG", 1));
  StartUp();
  EXPECT_EQ(state::gQuitRequested, 0);
  std::vector<std::string> lines = kLinesToFirstScript;
  for (const char* line : {"フォント1", "ウィンドウ関係", "フォント2", "鑑賞データ", "フォント3", "タイトル初期化",
                           " _SPRSET", " _BGSET", "初期化完了"}) {
    lines.push_back(line);
  }
  EXPECT_EQ(*LogFile(), LogOf(lines));
  EXPECT_TRUE(gStartupLog.items.empty());  // freed at the end
}

TEST(StartUpFontSize, AdjustmentsOutsideTheCellBytesAreIgnored) {
  struct Case {
    int32_t base, adjustment, expected;
  };
  const Case cases[] = {
      {20, 2, 22},    {20, -2, 18},
      {20, -31, -11},  // a cell 1 wide still fits
      {20, -32, 20},   // 0 wide: the adjustment is dropped
      {20, 213, 233},  // 255 high still fits
      {20, 214, 20},   // 256 high does not
      {0, -12, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsableFontSize(c.base, c.adjustment), c.expected) << c.base << " " << c.adjustment;
  }
}

}  // namespace
}  // namespace koru::core
