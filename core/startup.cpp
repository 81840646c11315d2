#include "core/startup.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/definition_reader.h"
#include "core/display_mode.h"
#include "core/frame_loop.h"
#include "core/new_game.h"
#include "platform/atomic_file.h"
#include "platform/font_face.h"
#include "platform/instance_lock.h"
#include "platform/kit_draw.h"
#include "platform/kit_input.h"
#include "platform/kit_log.h"
#include "platform/kit_window.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "presentation/backlog_store.h"
#include "presentation/effects.h"
#include "presentation/font_atlas.h"
#include "presentation/hooks.h"
#include "presentation/message_layout.h"
#include "presentation/message_window.h"
#include "presentation/picture_cache.h"
#include "presentation/set_definitions.h"
#include "presentation/text_draw.h"
#include "resources/engine_archive.h"
#include "screens/gallery.h"
#include "screens/graphics_restore.h"
#include "screens/message_box.h"
#include "screens/save_game.h"
#include "screens/slot_files.h"
#include "screens/system_menu.h"
#include "script/logs.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_scope.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core {
namespace {

constexpr char kLogStart[] = "\x8f\x89\x8a\xfa\x89\xbb\x8aJ\x8en";  // "初期化開始"
constexpr char kLogKitUp[] = "DXLIB\x8f\x89\x8a\xfa\x89\xbb\x90\xac\x8c\xf7";  // "DXLIB初期化成功"
constexpr char kLogGlobalData[] =  // "共通データ読み込み開始"
    "\x8b\xa4\x92\xca\x83" "f\x81[\x83^\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x8aJ\x8en";
constexpr char kLogScreenMode[] =  // "スクリーンモード変更"
    "\x83X\x83N\x83\x8a\x81[\x83\x93\x83\x82\x81[\x83h\x95\xcf\x8dX";
constexpr char kLogSoundStart[] =  // "DXサウンド初期化開始"
    "DX\x83T\x83" "E\x83\x93\x83h\x8f\x89\x8a\xfa\x89\xbb\x8aJ\x8en";
constexpr char kLogSoundFailed[] =  // "DXサウンド初期化失敗"
    "DX\x83T\x83" "E\x83\x93\x83h\x8f\x89\x8a\xfa\x89\xbb\x8e\xb8\x94s";
constexpr char kLogIndexStart[] = "FAT\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x8aJ\x8en";  // "FAT読み込み開始"
constexpr char kLogIndexEnd[] = "FAT\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x8fI\x97\xb9";  // "FAT読み込み終了"
constexpr char kLogBuffers[] = "\x83o\x83" "b\x83t\x83@\x8d\xec\x90\xac\x8aJ\x8en";  // "バッファ作成開始"
constexpr char kLogFirstScript[] = "\x8f\x89\x8a\xfa\x83X\x83N\x83\x8a\x83v\x83g";  // "初期スクリプト"
constexpr char kLogFont1[] = "\x83t\x83H\x83\x93\x83g1";  // "フォント1"
constexpr char kLogWindow[] = "\x83" "E\x83" "B\x83\x93\x83h\x83" "E\x8a\xd6\x8cW";  // "ウィンドウ関係"
constexpr char kLogFont2[] = "\x83t\x83H\x83\x93\x83g2";  // "フォント2"
constexpr char kLogGallery[] = "\x8a\xd3\x8f\xdc\x83" "f\x81[\x83^";  // "鑑賞データ"
constexpr char kLogFont3[] = "\x83t\x83H\x83\x93\x83g3";  // "フォント3"
constexpr char kLogTitle[] = "\x83^\x83" "C\x83g\x83\x8b\x8f\x89\x8a\xfa\x89\xbb";  // "タイトル初期化"
constexpr char kLogSpriteSets[] = " _SPRSET";
constexpr char kLogBgSets[] = " _BGSET";
constexpr char kLogDone[] = "\x8f\x89\x8a\xfa\x89\xbb\x8a\xae\x97\xb9";  // "初期化完了"

// "全画面モードを解除しました。\n全画面で問題が生じる環境では最大化をご利用ください。"
constexpr char kMsgFullScreenOff[] =
    "\x91S\x89\xe6\x96\xca\x83\x82\x81[\x83h\x82\xf0\x89\xf0\x8f\x9c\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\n"
    "\x91S\x89\xe6\x96\xca\x82\xc5\x96\xe2\x91\xe8\x82\xaa\x90\xb6\x82\xb6\x82\xe9\x8a\xc2\x8b\xab\x82\xc5\x82\xcd"
    "\x8d\xc5\x91\xe5\x89\xbb\x82\xf0\x82\xb2\x97\x98\x97p\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "B";
// "起動に必要なファイルがみつかりません。": a missing script archive and a
// missing first script look the same to the player.
constexpr char kMsgMissingFiles[] =
    "\x8bN\x93\xae\x82\xc9\x95K\x97v\x82\xc8\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x82\xdd\x82\xc2\x82\xa9\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1\x81" "B";

constexpr char kFaceMincho[] = "\x82l\x82r \x96\xbe\x92\xa9";  // "ＭＳ 明朝"
constexpr char kFaceGothic[] = "\x82l\x82r \x83S\x83V\x83" "b\x83N";  // "ＭＳ ゴシック"
constexpr char kFaceMeiryo[] = "\x83\x81\x83" "C\x83\x8a\x83I";  // "メイリオ"

constexpr int kKeyLeftShift = 42;
constexpr int kKeyRightShift = 54;

bool StartupLogOn() { return gStartupLogA != 0 || gStartupLogB != 0; }

// Ends the start: `message` for the player's screen, `why` for standard error
// when the game could not come up (the program then ends with status 1).
void Fail(const char* message, const char* why) {
  if (why) {
    std::fprintf(stderr, "koru: %s\n", why);
    gStartupFailed = true;
  }
  if (message) screens::ShowStartupMessageBox(message);
  state::gQuitRequested = 1;
}

uint32_t SeedFromLocalTime() {
  const platform::LocalDateTime t = platform::KitGetLocalDateTime();
  return static_cast<uint32_t>(t.day * 86400 + t.hour * 3600 + t.minute * 60 + t.second);
}

// The files the engine itself writes in the data folder.
bool OwnDataFile(std::string_view name) {
  return name == presentation::kFontAtlasFileName || name == platform::SjisPathToUtf8(kStartupLogFileName);
}

// What a crash cut short in the folders the engine writes: the save folder's
// rotation, stranded swap and temporaries, and the temporaries of this game's
// settings file and of the data folder's own files. One start of a game runs
// at a time (it holds the lock), so nothing in its save and data folders can
// belong to a write still going on; its settings file may be shared by copies
// of the game in other folders, and is tidied only by a start that finds no
// other copy running.
void RecoverFolders() {
  screens::RecoverSaveFolder();
  platform::TidySettingsFile(state::gRegistryKey);
  platform::RemoveLeftoverTemporaries(gCurrentFolder, OwnDataFile);
}

void TakeFolders() {
  char cwd[4096];
  gCurrentFolder = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  screens::gSaveFolder = gCurrentFolder + "/save";
}

// Made once the start knows it will write there: a folder that turns out to
// hold no game is left as it was found. A game never played before takes its
// lock here, before anything is written or tidied; false when another start
// of it holds the lock (which says so): this start then ends, writing nothing.
bool MakeSaveFolder() {
  std::error_code ignored;
  std::filesystem::create_directory(screens::gSaveFolder, ignored);
  if (!platform::AcquireInstanceLock(screens::gSaveFolder + "/" + kInstanceLockFile)) {
    gStartupFailed = true;
    state::gQuitRequested = 1;
    return false;
  }
  RecoverFolders();
  return true;
}

void LoadGlobalData() {
  using state::gVarBankG;
  namespace G = state::SettingSlot;
  // -1 marks a speed the global data did not give, so that the defaults fill it later.
  gVarBankG[G::AutoSpeed] = -1;
  gVarBankG[G::TextSpeed] = -1;
  // The registry's movie type wins over the saved one.
  const int32_t movieType = gVarBankG[G::MovieType];
  screens::LoadGame(0);
  gVarBankG[G::MovieType] = movieType;
  gGlobalDataLoaded = true;
}

void ApplySpeedDefaults() {
  using state::gVarBankG;
  namespace G = state::SettingSlot;
  if (gVarBankG[G::AutoSpeed] == -1) {
    const int32_t v = state::gConfig.settingDefaults[state::kSettingDefaultAutoSpeed];
    gVarBankG[G::AutoSpeed] = v == 0 ? 127 : v;
  }
  if (gVarBankG[G::TextSpeed] == -1) {
    const int32_t v = state::gConfig.settingDefaults[state::kSettingDefaultTextSpeed];
    gVarBankG[G::TextSpeed] = v == 0 ? 100 : v;
  }
}

void ChooseFonts() {
  using namespace presentation;
  gDefaultFontFace.clear();
  if (state::gConfig.fontFace == 0) gDefaultFontFace = kFaceMincho;
  if (state::gConfig.fontFace == 1) gDefaultFontFace = kFaceGothic;
  // Installed under any of its names: the list holds each face once, by its name in
  // the player's language, which outside Japanese is not this one.
  if (state::gConfig.preferMeiryo != 0 && !platform::ListedNameOfFace(kFaceMeiryo).empty()) {
    gDefaultFontFace = kFaceMeiryo;
  }
  if (gFontName.empty()) gFontName = gDefaultFontFace;
  gFontSize = UsableFontSize(state::gConfig.fontSizeBase, gFontAdjust);
  SetGlyphCellSize();
}

}  // namespace

void LoadSetDefinition(const char* name, int mode) {
  // A game may leave the definitions out: their absence is no error to print.
  state::HushScriptErrors(true);
  const int missing = script::LoadScriptIntoSlot(name, script::ScriptSlotId::SubSlot);
  state::HushScriptErrors(false);
  if (missing == 0) {
    presentation::ExpandSetDefinition(script::gSlotStrings[script::ScriptSlotId::SubSlot], mode);
  }
}

void LogStartupStep(const std::string& line) {
  if (!StartupLogOn()) return;
  gStartupLog.Add(line);
  std::string text;
  for (std::size_t i = 0; i < gStartupLog.items.size(); ++i) {
    if (i != 0) text += "\r\n";
    text += gStartupLog.items[i];
  }
  platform::WriteFileAtomically(platform::SjisPathToUtf8(kStartupLogFileName), text, 0644);
}

int32_t UsableFontSize(int32_t baseSize, int32_t adjustment) {
  const int32_t size = baseSize + adjustment;
  const bool fits = size + 12 > 0 && size + 22 > 0 && size + 12 <= 255 && size + 22 <= 255;
  return fits ? size : baseSize;
}

void StartUp() {
  gStartupFailed = false;
  gStartupLog.Clear();
  gRandomSeed = SeedFromLocalTime();
  platform::SeedRandom(gRandomSeed);

  gStartupLogB = state::ReadUserInt("INIT_LOG", 0);
  gStartupLogA = state::ReadDeveloperInt("KR_LOG_INIT", 0);
  script::LoadLogSwitches();
  script::gErrorLog.Clear();
  script::gSequenceLog.Clear();

  LogStartupStep(kLogStart);
  platform::KitSetLogEnabled(StartupLogOn() ? 1 : 0);

  if (platform::KitInitialize() != 0) {
    Fail(nullptr, "the window could not be opened");
    return;
  }
  LogStartupStep(kLogKitUp);
  MeasureRefreshRate();
  platform::KitSetSamplingMode(1);
  // A section without a "TYPE:" line keeps the base values a slot has: they
  // start as a load leaves them, not at zero (invisible). Done before any
  // picture is made, as the slots hold none yet.
  presentation::ResetAllEffectSlots();

  TakeFolders();

  LogStartupStep(kLogGlobalData);
  LoadGlobalData();

  if (platform::KitIsKeyDown(kKeyLeftShift) || platform::KitIsKeyDown(kKeyRightShift)) {
    // The shutdown writes the global data back.
    if (!MakeSaveFolder()) return;
    state::gScreenMode = 0;
    state::WriteUserInt("CFG_SCR", 0);
    Fail(kMsgFullScreenOff, nullptr);
    return;
  }

  LogStartupStep(kLogScreenMode);
  if (state::gScreenMode != 0) ApplySavedScreenMode(state::gScreenMode);

  LogStartupStep(kLogSoundStart);
  sound::ResetSoundSystem();
  if (!sound::gSoundReady) LogStartupStep(kLogSoundFailed);

  LogStartupStep(kLogIndexStart);
  if (resources::LoadArchiveIndexes()) {
    Fail(kMsgMissingFiles, "the script archive kr_scr.kru is missing or cannot be read");
    return;
  }
  LogStartupStep(kLogIndexEnd);
  platform::SeedRandom(gRandomSeed);
  // The window menu was built before the archives were read: its title item
  // follows whether they hold the title script.
  screens::UpdateWindowMenuState(0);

  presentation::gPageLines.Clear();
  for (platform::StringList& list : presentation::gBacklogLists) list.Clear();

  LogStartupStep(kLogBuffers);
  script::ResetScriptSlots();

  LoadSystemDefinitions();
  ApplySpeedDefaults();

  LogStartupStep(kLogFirstScript);
  // A missing first script is told once, by the start's own reason.
  state::HushScriptErrors(true);
  const int missing = script::LoadScriptIntoSlot("_start", script::ScriptSlotId::MainSlot);
  state::HushScriptErrors(false);
  if (missing != 0) {
    Fail(kMsgMissingFiles, "the first script _start is in no script archive");
    return;
  }

  // The glyph work buffers are sized per request by the atlas; the handles
  // of the layers start as none.
  LogStartupStep(kLogFont1);

  LogStartupStep(kLogWindow);
  presentation::LoadSystemParts();

  ChooseFonts();
  LogStartupStep(kLogFont2);
  presentation::LoadOrBuildFontAtlas();
  presentation::ClearHiraganaGraphs();

  LogStartupStep(kLogGallery);
  screens::BuildCgNameList();
  presentation::LoadPictureCached("");
  screens::RebuildAllGraphs(0);

  state::gGameMode = state::kModeScene;
  ResetGameVariables();

  // The debug font's cells are rendered as they are first drawn.
  LogStartupStep(kLogFont3);

  LogStartupStep(kLogTitle);
  presentation::RunGameStartupHook();

  LogStartupStep(kLogSpriteSets);
  LoadSetDefinition("_sprset", 0);
  LogStartupStep(kLogBgSets);
  LoadSetDefinition("_bgset", 1);

  const bool ours = MakeSaveFolder();
  platform::KitSetLogEnabled(0);
  if (!ours) return;
  LogStartupStep(kLogDone);
  gStartupLog.Clear();
}

}  // namespace koru::core
