/*
 * Loads the configuration record and the user's settings into global state at start. LoadSettings
 * enters the data folder when one exists, reads up to kConfigRecordSize bytes of the record and
 * passes them to ApplyConfigRecord, which decodes them through the field table into gConfig,
 * derives the values that depend on screen size or replace zeros, copies them into the globals and
 * fills the ConfigItem table. ReadUserSettings then reads the registry values with gConfig's
 * defaults, so it must follow ApplyConfigRecord.
 */
#include "state/config_record.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/embedded.h"
#include "platform/regular_file.h"
#include "platform/sjis.h"
#include "state/config_fields.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::state {
namespace {

// stat follows links, so a link to a folder counts; any stat failure answers false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "ハルシオン" in Shift-JIS; on disk the folder carries its UTF-8 name.
constexpr char kDataFolderSjis[] = "\x83\x6E\x83\x8B\x83\x56\x83\x49\x83\x93";

// "ハルシオン" of the current folder when that is a folder, else "".
std::string DataSubfolder() {
  const std::string sub = platform::SjisPathToUtf8(kDataFolderSjis);
  return IsFolder(sub) ? sub : std::string();
}

constexpr int32_t kScreenPresets[4][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}};

bool AllAboveZero(const ConfigRect& r) { return r.left > 0 && r.top > 0 && r.right > 0 && r.bottom > 0; }

// Coordinates are written even for absent items; only the kind tells them apart.
void PutItem(int item, const ConfigRect& r, bool present) {
  gConfigItemLefts[item] = r.left;
  gConfigItemTops[item] = r.top;
  gConfigItemRights[item] = r.right;
  gConfigItemBottoms[item] = r.bottom;
  gConfigItemKinds[item] = present ? 1 : 0;
}

// The items the record covers; "_system" fills the others later.
void FillConfigItems(const ConfigRecord& c) {
  // Kinds and hover pictures are cleared for all items, but coordinates only where PutItem writes,
  // so other items keep whatever they held.
  for (int i = 0; i < kConfigItemCount; ++i) {
    gConfigItemKinds[i] = 0;
    gConfigItemHoverPictures[i] = 0;
  }
  // Items 72 and 71 are always present; items 230 and 228-239 need only a nonzero left, so a
  // negative left also counts.
  PutItem(72, c.rect72, true);
  PutItem(230, c.rect230, c.rect230.left != 0);
  for (int i = 0; i < 32; ++i) PutItem(i, c.rects0to31[i], AllAboveZero(c.rects0to31[i]));
  PutItem(71, c.rect71, true);
  // The voice-filter switches and the 4-way options follow the rule of the
  // other rect lists, and exist only with their voice prefix or variable.
  for (int i = 0; i < 16; ++i) {
    const ConfigNamedRect& n = c.namedRects[i];
    // Needs every coordinate above 0 and a nonempty prefix: an empty prefix with rect 10,10,50,30
    // leaves item 32 + i absent.
    PutItem(32 + i, n.rect, AllAboveZero(n.rect) && !n.prefix.empty());
  }
  for (int g = 0; g < 4; ++g) {
    for (int j = 0; j < 4; ++j) {
      const ConfigRect& r = c.rectGroups[g].rects[j];
      // Group g, choice j is item 48 + 4 * g + j, so the groups cover items 48-63; a variable of 0
      // hides all four choices.
      PutItem(48 + 4 * g + j, r, AllAboveZero(r) && c.rectGroups[g].variable != 0);
    }
  }
  for (int i = 0; i < 7; ++i) PutItem(82 + i, c.rects82to88[i], AllAboveZero(c.rects82to88[i]));
  for (int i = 0; i < 7; ++i) PutItem(64 + i, c.rects64to70[i], AllAboveZero(c.rects64to70[i]));
  // Since loopSeUsesSeVolume is the low byte of this left, a record setting only that flag to 1
  // gives a left of 1 and makes item 275 present.
  PutItem(275, c.rect275, c.rect275.left > 0);
  for (int i = 0; i < 9; ++i) PutItem(73 + i, c.rects73to81[i], AllAboveZero(c.rects73to81[i]));
  PutItem(228, c.rect228, c.rect228.left != 0);
  PutItem(229, c.rect229, c.rect229.left != 0);
  PutItem(231, c.rect231, c.rect231.left != 0);
  PutItem(232, c.rect232, c.rect231.left != 0);  // both follow the first
  for (int i = 0; i < 4; ++i) PutItem(233 + i, c.rects233to236[i], c.rects233to236[i].left != 0);
  PutItem(237, c.rect237, c.rect237.left != 0);
  PutItem(238, c.rect238, c.rect238.left != 0);
  PutItem(239, c.rect239, c.rect239.left != 0);
}

platform::Bitmap24 LoadHeartBitmap() {
  platform::Bitmap24 heart;
  const embedded::Blob blob = embedded::Find("HEART_BMP");
  platform::DecodeBmp24(blob.data, blob.size, &heart);
  return heart;
}

// The user's settings, in the order they have always been read.
void ReadUserSettings() {
  using state::gVarBankG;
  namespace G = state::SettingSlot;
  const ConfigRecord& c = gConfig;
  gScreenMode = ReadUserInt("CFG_SCR", c.settingDefaults[kSettingDefaultScreenMode]);
  // Kept in a local because ApplySettingDefaults below overwrites SoundInBackground with the
  // record default; the user's value is stored again after it.
  const int32_t soundGlobal = ReadUserInt("SOUND_GLOBAL", c.settingDefaults[kSettingDefaultSoundGlobal]);
  gFullScreenWidth = ReadUserInt("FS_X", 0);
  gFullScreenHeight = ReadUserInt("FS_Y", 0);
  gFontPrimitive = ReadUserInt("FONT_PRIMITIVE", 0);
  for (int i = 0; i < 4; ++i) gNameSlots[i] = ReadUserString("NAME" + std::to_string(i + 1), gDefaultNames[i]);
  gVarBankG[G::MovieType] = ReadUserInt("MOVIE_TYPE", 0);
  gAnimSafe = ReadUserInt("ANIM_SAFE", 3);
  gFontName = ReadUserString("FONT_NAME", "");
  gFontBold = ReadUserInt("FONT_BOLD", 0);
  gFontAdjust = ReadUserInt("FONT_ADJ", 0);
  gFontYAdjust = ReadUserInt("FONT_Y_ADJ", 0);

  gNamesChanged = 0;
  for (int i = 0; i < 4; ++i) {
    if (gNameSlots[i] != gDefaultNames[i]) gNamesChanged = 1;
  }
  state::gVarBankS[state::SysSlot::NamesChanged] = gNamesChanged;

  gFontSize = c.fontSizeBase + gFontAdjust;
  // The sound-in-background setting is the user's, kept beside the record's default.
  ApplySettingDefaults();
  gVarBankG[G::SoundInBackground] = soundGlobal;
}

}  // namespace

void ApplySettingDefaults() {
  using state::gVarBankG;
  namespace G = state::SettingSlot;
  const ConfigRecord& c = gConfig;
  gVarBankG[G::RightClickAction] = c.settingDefaults[kSettingDefaultRightClick];
  gVarBankG[G::VoiceContinues] = c.settingDefaults[kSettingDefaultVoiceContinues];
  gVarBankG[G::ReadTextColour] = c.settingDefaults[kSettingDefaultReadTextColour];
  gVarBankG[G::SkipAfterChoice] = c.settingDefaults[kSettingDefaultSkipAfterChoice];
  gVarBankG[G::BacklogStyle] = c.settingDefaults[kSettingDefaultBacklogStyle];
  gVarBankG[G::SoundInBackground] = c.settingDefaults[kSettingDefaultSoundGlobal];
  gVarBankG[G::WindowOpacity] = c.defaultWindowOpacity;
  gVarBankG[G::WindowTint0 + 2] = c.settingDefaults[kSettingDefaultWindowTint2];
  gVarBankG[G::WindowTint0 + 1] = c.settingDefaults[kSettingDefaultWindowTint1];
  gVarBankG[G::WindowTint0] = c.settingDefaults[kSettingDefaultWindowTint0];
  const int32_t autoSpeed = c.settingDefaults[kSettingDefaultAutoSpeed];
  const int32_t textSpeed = c.settingDefaults[kSettingDefaultTextSpeed];
  // Any value other than 0 is used as stored.
  gVarBankG[G::AutoSpeed] = autoSpeed == 0 ? 127 : autoSpeed;
  gVarBankG[G::TextSpeed] = textSpeed == 0 ? 100 : textSpeed;
  gVarBankG[G::SkipMode] = c.settingDefaults[kSettingDefaultSkipMode];
}

void ApplyConfigRecord(const uint8_t* bytes, std::size_t size) {
  // A zero-filled full-size buffer: null or short input leaves the rest 0, and longer input is cut
  // to 4096 bytes.
  std::vector<uint8_t> record(kConfigRecordSize, 0);
  if (bytes) std::memcpy(record.data(), bytes, std::min<std::size_t>(size, record.size()));
  gConfig = DecodeConfigRecord(record.data());
  ConfigRecord& c = gConfig;

  gGameName = c.gameName;
  gWindowTitle = c.windowTitle;
  gRegistryKey = c.registryKey.empty() ? c.gameName : c.registryKey;
  gRegistrySection = c.registrySection.empty() ? c.windowTitle : c.registrySection;
  for (int i = 0; i < 4; ++i) {
    gDefaultNames[i] = c.defaultNames[i];
    gNameSlots[i] = c.defaultNames[i];
  }
  for (int i = 0; i < 32; ++i) gBgmLoopPoints[i] = c.bgmLoopPoints[i];

  // Presets 0-3 pick a fixed size, e.g. 2 gives 1024 x 768; the stored screenWidth and
  // screenHeight apply only from 4 up.
  if (c.screenSizePreset < 4) {
    gScreenWidth = kScreenPresets[c.screenSizePreset][0];
    gScreenHeight = kScreenPresets[c.screenSizePreset][1];
  } else {
    gScreenWidth = c.screenWidth;
    gScreenHeight = c.screenHeight;
  }
  gGraphWidth = gScreenWidth;
  gGraphHeight = gScreenHeight;
  gWindowSizePolicy = c.windowSizePolicy;

  // Percentages become pixels of the screen size in effect (after the preset).
  c.spriteBaseY = c.spriteBaseY * gScreenHeight / 100;
  // With an 800-wide screen a stored 25 becomes 25 * 800 / 100 = 200; integer division truncates.
  if (c.spritePosPercent == 1) {
    for (int32_t& x : c.spritePositions) x = x * gScreenWidth / 100;
  }
  if (c.rubySize == 0) c.rubySize = 10;
  if (c.rubyRise == 0) c.rubyRise = 7;
  for (int32_t& scale : c.voiceVolumeScale) {
    if (scale == 0) scale = 256;
  }
  gRubySize = c.rubySize;
  gRubyOffsetY = c.rubyRise;
  gRightClickOption = c.rightClickVariant;
  gConfigScreenOption = c.configMarkedValue;
  gQuickButtonZoomMax = c.quickButtonEffect;
  for (int i = 0; i < 16; ++i) gVoiceCharacterPrefixes[i] = platform::SjisToUpper(c.namedRects[i].prefix);
  for (int g = 0; g < 4; ++g) gConfigOptionVariables[g] = c.rectGroups[g].variable;
  for (int i = 0; i < 6; ++i) gSliderArrowGeometryA[i] = c.configScreenOffsets[i];
  // Reads only rects, prefixes and variables, none of which the derivations above change.
  FillConfigItems(c);

  if (c.heartGlyph != 0) c.heartBitmap = LoadHeartBitmap();
  c.sharpStringMode = 0;
}

std::string DataFolderPath() {
  const std::string sub = DataSubfolder();
  std::error_code error;
  // canonical needs the path to exist; any error gives an empty answer.
  const std::filesystem::path path = std::filesystem::canonical(sub.empty() ? "." : sub, error);
  return error ? std::string() : path.string();
}

bool LoadSettings() {
  const std::string dataFolder = DataSubfolder();
  // A data folder that exists but cannot be entered ends loading as if the record were missing.
  if (!dataFolder.empty() && ::chdir(dataFolder.c_str()) != 0) return true;
  // Never waits on a FIFO planted in its place: anything but a regular file is no record.
  std::FILE* f = platform::OpenRegularFileStream("_CONFIG.KRU");
  if (!f) return true;
  std::vector<uint8_t> record(kConfigRecordSize, 0);
  // A short read leaves the remaining bytes 0; only the count read is passed on.
  const std::size_t got = std::fread(record.data(), 1, record.size(), f);
  std::fclose(f);
  ApplyConfigRecord(record.data(), got);
  // Skipped when the record is missing, since the user defaults come from gConfig and
  // gDefaultNames.
  ReadUserSettings();
  return false;
}

}  // namespace koru::state
