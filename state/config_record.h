// The game's configuration record "_CONFIG.KRU" (4096 bytes, little-endian) and
// the data folder. LoadSettings reads the record once at start into the decoded
// copy gConfig and the globals below, fills the ConfigItem table of the
// configuration screen, and then reads the user's settings.
//
// The byte layout lives in one table (state/config_fields.h) that both the
// reader here and the record writer (tools/kru-record) use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap24.h"
#include "platform/fresh_state.h"

namespace koru::state {

struct ConfigRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct ConfigPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// Items 32-47: a rect with the 4-character voice-name prefix it belongs to.
struct ConfigNamedRect {
  std::string prefix;
  ConfigRect rect;
};

// A 4-way option: the script variable that mirrors it (0: no option) and the
// rects of its four choices.
struct ConfigRectGroup {
  int32_t variable = 0;
  ConfigRect rects[4];
};

// The decoded record: one 32-bit integer per numeric field (uint32 colours keep
// their bit pattern), texts as Shift-JIS strings. Values are as stored except
// where LoadSettings derives them (noted).
struct ConfigRecord {
  std::string gameName;
  std::string windowTitle;
  std::string registryKey;
  std::string registrySection;
  std::string defaultNames[4];
  int32_t bgmLoopPoints[32] = {};
  int32_t screenWidth = 0;   // as stored; gScreenWidth holds the size in effect
  int32_t screenHeight = 0;
  int32_t fontFace = 0;
  int32_t preferMeiryo = 0;
  int32_t fontSizeBase = 0;
  int32_t screenSizePreset = 0;
  int32_t indentMode = 0;
  int32_t autoTextGrid = 0;
  int32_t clickWaitMode = 0;
  int32_t namePlateCentred = 0;
  int32_t speakerBracketMode = 0;
  int32_t windowSizePolicy = 0;  // 0 free, 1 fixed, 2 enlarge only
  int32_t charPitch = 0;
  int32_t linePitch = 0;
  int32_t charsPerLine = 0;
  int32_t linesPerPage = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t windowX = 0;
  int32_t windowY = 0;
  int32_t textAreaWidth = 0;
  int32_t textAreaHeight = 0;
  int32_t textOffsetX = 0;
  int32_t textOffsetY = 0;
  int32_t spriteVerticalMode = 0;
  int32_t spriteAnchorPercent = 0;
  int32_t spriteBaseY = 0;  // derived: stored percent x gScreenHeight / 100
  int32_t faceAnchorX = 0;
  int32_t faceAnchorY = 0;
  int32_t faceBaseX = 0;
  int32_t faceBaseY = 0;
  int32_t faceShiftsText = 0;
  int32_t novelCharPitch = 0;
  int32_t novelLinePitch = 0;
  int32_t novelCharsPerLine = 0;
  int32_t novelLinesPerPage = 0;
  int32_t novelTextAreaWidth = 0;
  int32_t novelTextAreaHeight = 0;
  int32_t novelTextX = 0;
  int32_t novelTextY = 0;
  int32_t rubySize = 0;  // derived: 0 becomes 10
  int32_t rubyRise = 0;  // derived: 0 becomes 7
  int32_t spriteBottomOffset = 0;
  int32_t clickWaitPingPong = 0;
  int32_t clickWaitFrames = 0;
  int32_t clickWaitTicksPerFrame = 0;
  int32_t namePlateAltStyle = 0;
  int32_t namePlateX = 0;
  int32_t namePlateY = 0;
  int32_t namePlateWidth = 0;
  int32_t namePlateHeight = 0;
  int32_t namePlateTextX = 0;
  int32_t namePlateTextY = 0;
  int32_t rightClickVariant = 0;
  int32_t configMarkedValue = 0;
  int32_t heartGlyph = 0;
  int32_t extendedVolumes = 0;
  int32_t replayQuickButtonMode = 0;
  int32_t preWrapText = 0;
  int32_t clickWaitX = 0;
  int32_t clickWaitY = 0;
  int32_t quickButtonEffect = 0;
  int32_t quickButtonsAbsolute = 0;
  ConfigPoint quickButtonPos[16];
  int32_t spritePosPercent = 0;
  int32_t spritePositions[15] = {};  // derived: percent to pixels when spritePosPercent is 1
  ConfigRect rect72;
  ConfigRect rect230;
  ConfigRect rects0to31[32];
  ConfigRect rect71;
  ConfigNamedRect namedRects[16];
  ConfigRectGroup rectGroups[4];
  ConfigRect rects82to88[7];
  ConfigRect rects64to70[7];
  ConfigRect rect275;
  int32_t loopSeUsesSeVolume = 0;  // the low byte of rect275's left
  int32_t slotPanelWidth = 0;
  int32_t slotPanelHeight = 0;
  int32_t slotGridX = 0;
  int32_t slotGridY = 0;
  int32_t slotStepX = 0;
  int32_t slotStepY = 0;
  int32_t slotTextX = 0;
  int32_t slotTextY = 0;
  int32_t pageTabWidth = 0;
  int32_t pageTabHeight = 0;
  int32_t pageTabX = 0;
  int32_t pageTabY = 0;
  int32_t pageTabStepX = 0;
  int32_t pageTabStepY = 0;
  int32_t thumbnailShown = 0;
  int32_t thumbnailWidth = 0;
  int32_t thumbnailHeight = 0;
  int32_t thumbnailX = 0;
  int32_t thumbnailY = 0;
  ConfigRect backButtonRect;
  ConfigRect deleteButtonRect;
  int32_t slotColumns = 0;
  int32_t slotRows = 0;
  int32_t savePages = 0;
  int32_t autoSavePage = 0;
  int32_t quickSavePage = 0;
  int32_t slotColumnMajor = 0;
  int32_t slotTextBytesPerLine = 0;
  int32_t slotTextLinePitch = 0;
  int32_t defaultWindowOpacity = 0;
  int32_t defaultVolumes[5] = {};
  int32_t confirmYesDX = 0;
  int32_t confirmYesDY = 0;
  int32_t confirmNoDX = 0;
  int32_t confirmNoDY = 0;
  int32_t choiceTextOffsetX = 0;
  int32_t confirmLineHeight = 0;
  int32_t settingDefaults[16] = {};  // as stored; see kSettingDefault* below
  int32_t voiceVolumeScale[16] = {};  // derived: 0 becomes 256
  ConfigRect rects73to81[9];
  int32_t configScreenOffsets[6] = {};
  ConfigRect copyButtonRect;
  ConfigRect moveButtonRect;
  ConfigRect prevPageRect;
  ConfigRect nextPageRect;
  ConfigRect toSaveRect;
  ConfigRect toLoadRect;
  int32_t slotLineX = 0;
  int32_t slotLineY = 0;
  int32_t slotDateX = 0;
  int32_t slotDateY = 0;
  int32_t slotTimeX = 0;
  int32_t slotTimeY = 0;
  int32_t slotTextFontSize = 0;
  int32_t slotDateFontSize = 0;
  int32_t slotTimeFontSize = 0;  // the same byte as slotDateFontSize
  int32_t latestMarkX = 0;
  int32_t latestMarkY = 0;
  ConfigRect rect228;
  ConfigRect rect229;
  int32_t backlogBarX = 0;
  int32_t backlogBarY = 0;
  int32_t backlogTrackTop = 0;
  int32_t backlogTrackLength = 0;
  int32_t backlogThumbX = 0;
  int32_t backlogUpButtonY = 0;
  int32_t backlogDownButtonY = 0;
  int32_t backlogButtonX = 0;
  int32_t backlogTextWidth = 0;
  int32_t backlogTextHeight = 0;
  int32_t backlogTextX = 0;
  int32_t backlogTextY = 0;
  int32_t backlogLineHeight = 0;
  int32_t backlogVoiceIconX = 0;
  int32_t backlogSpacerLines = 0;
  int32_t textColours[8] = {};  // 0xRRGGBB
  int32_t keyDisabled[6] = {};  // [0] W, [1] S and L, [2] A, [3] R, [4] Up/Down, [5] Page Up/Down
  int32_t choiceCentreY = 0;
  int32_t choiceX = 0;
  int32_t choiceGap = 0;
  ConfigRect rect231;
  ConfigRect rect232;
  ConfigRect rects233to236[4];
  ConfigRect rect237;
  ConfigRect rect238;
  ConfigRect rect239;
  int32_t voiceVolumeDefaults[32] = {};

  // No bytes in the file.
  platform::Bitmap24 heartBitmap;  // "HEART_BMP" when heartGlyph is set, else empty
  int32_t sharpStringMode = 0;
};

// Indexes into ConfigRecord::settingDefaults (record bytes 0x620-0x62f).
inline constexpr int kSettingDefaultScreenMode = 0;        // "CFG_SCR"
inline constexpr int kSettingDefaultRightClick = 1;        // G66
inline constexpr int kSettingDefaultVoiceContinues = 2;    // G63
inline constexpr int kSettingDefaultReadTextColour = 3;    // G54
inline constexpr int kSettingDefaultSkipAfterChoice = 4;   // G55
inline constexpr int kSettingDefaultBacklogStyle = 5;      // G56
inline constexpr int kSettingDefaultSoundGlobal = 6;       // "SOUND_GLOBAL", G57
inline constexpr int kSettingDefaultWindowTint2 = 8;       // G48
inline constexpr int kSettingDefaultWindowTint1 = 9;       // G47
inline constexpr int kSettingDefaultWindowTint0 = 10;      // G46
inline constexpr int kSettingDefaultAutoSpeed = 11;        // G69, 0 meaning 127
inline constexpr int kSettingDefaultTextSpeed = 12;        // G58, 0 meaning 100
inline constexpr int kSettingDefaultSkipMode = 13;         // G65

inline constexpr int kConfigRecordSize = 4096;
inline constexpr int kConfigItemCount = 300;

inline ConfigRecord gConfig;

// Globals filled from the record.
inline std::string gGameName;
inline std::string gWindowTitle;
inline std::string gRegistryKey;      // the record's key, else the game name
inline std::string gRegistrySection;  // the record's section, else the window title
inline std::string gDefaultNames[4];
inline int32_t gBgmLoopPoints[32] = {};
inline int32_t gScreenWidth = 640;
inline int32_t gScreenHeight = 480;
inline int32_t gGraphWidth = 640;   // the kit's graphics mode: the game screen size
inline int32_t gGraphHeight = 480;
// The record's windowSizePolicy: 0 free (scaled down to fit the work area),
// 1 fixed, 2 enlarge only.
inline int32_t gWindowSizePolicy = 0;
inline int32_t gRubySize = 10;
inline int32_t gRubyOffsetY = 7;
inline int32_t gRightClickOption = 0;
inline int32_t gConfigScreenOption = 0;
inline int32_t gQuickButtonZoomMax = 0;
inline std::string gVoiceCharacterPrefixes[16];  // upper-cased; "" ends the list
inline int32_t gConfigOptionVariables[4] = {};
inline int32_t gSliderArrowGeometryA[6] = {};  // left dx, dy, right dx, dy, width, height

// The ConfigItem table of the configuration screen (kind 0 absent, 1 button or
// area, 2 slider with arrows). The record fills the items it covers; the
// "_system" definitions fill the rest and the hover pictures.
inline int32_t gConfigItemLefts[kConfigItemCount] = {};
inline int32_t gConfigItemTops[kConfigItemCount] = {};
inline int32_t gConfigItemRights[kConfigItemCount] = {};
inline int32_t gConfigItemBottoms[kConfigItemCount] = {};
inline int32_t gConfigItemKinds[kConfigItemCount] = {};
inline int32_t gConfigItemHoverPictures[kConfigItemCount] = {};
inline int32_t gConfigItemHoverXs[kConfigItemCount] = {};
inline int32_t gConfigItemHoverYs[kConfigItemCount] = {};

// Globals filled from the user's settings (registry values) by LoadSettings.
inline std::string gNameSlots[10];  // [0..3] player names, [9] the scene title
inline int32_t gNamesChanged = 0;
inline int32_t gFullScreenWidth = 0;   // "FS_X"
inline int32_t gFullScreenHeight = 0;  // "FS_Y"
inline int32_t gFontPrimitive = 0;     // "FONT_PRIMITIVE"
inline int32_t gAnimSafe = 3;          // "ANIM_SAFE"
inline std::string gFontName;          // "FONT_NAME"
inline int32_t gFontBold = 0;          // "FONT_BOLD"
inline int32_t gFontAdjust = 0;        // "FONT_ADJ"
inline int32_t gFontYAdjust = 0;       // "FONT_Y_ADJ"
inline int32_t gFontSize = 0;          // fontSizeBase + gFontAdjust

// Makes the data folder the working folder and reads the record and the user's
// settings. True when the record is missing: the program must end at once.
bool LoadSettings();
// The data folder LoadSettings would make the working folder, as a full path
// with links resolved: the current folder's "ハルシオン" when that is a
// folder, else the current folder ("" when it cannot be resolved).
std::string DataFolderPath();

// Gives the user settings that have a record default that default: G66, G63,
// G54, G55, G56 and G57 from settingDefaults, G67 the window opacity, the
// window tint G48, G47, G46, the auto and text speed G69 and G58 (0 read as
// 127 and 100) and G65. A first start and the configuration screen's reset.
void ApplySettingDefaults();

// Decodes a record (any length; bytes past the end read as 0) into gConfig and
// the globals above, with every derivation, and fills the ConfigItem table.
// Reads no settings. Part of LoadSettings, open for tests and tools.
void ApplyConfigRecord(const uint8_t* bytes, std::size_t size);

KORU_FRESH_STATE(ConfigRecord, gConfig, gGameName, gWindowTitle, gRegistryKey, gRegistrySection, gDefaultNames,
    gBgmLoopPoints, gScreenWidth, gScreenHeight, gGraphWidth, gGraphHeight, gWindowSizePolicy, gRubySize, gRubyOffsetY,
    gRightClickOption, gConfigScreenOption, gQuickButtonZoomMax, gVoiceCharacterPrefixes, gConfigOptionVariables,
    gSliderArrowGeometryA, gConfigItemLefts, gConfigItemTops, gConfigItemRights, gConfigItemBottoms, gConfigItemKinds,
    gConfigItemHoverPictures, gConfigItemHoverXs, gConfigItemHoverYs, gNameSlots, gNamesChanged, gFullScreenWidth,
    gFullScreenHeight, gFontPrimitive, gAnimSafe, gFontName, gFontBold, gFontAdjust, gFontYAdjust, gFontSize);

}  // namespace koru::state
