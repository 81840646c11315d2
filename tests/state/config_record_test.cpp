/*
 * Checks the config record in four layers. The field table's layout must be sound. Each
 * description line must produce bytes at its offset in a record built by RecordFrom. A record
 * written by the external writer tool must come back field by field through LoadSettings. The
 * values LoadSettings derives must follow their rules: screen presets, percent positions, item
 * presence, defaults and the settings store. The fixture tests share gConfig and the many state
 * globals that LoadSettings fills. Each one therefore builds its record with Load or WriteRecord
 * before checking. LoadSettings returns false when it read a record and true when none was found.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/embedded.h"
#include "platform/settings_store.h"
#include "platform/sjis.h"
#include "state/config_fields.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "tests/state/config_test_support.h"

namespace koru::state {
namespace {

namespace fs = std::filesystem;
using state::gVarBankG;
using test::RecordFrom;

// The layout itself: fields in offset order inside the record, each element
// within its stride, and no two fields on the same bytes except the two that
// share them on purpose.
TEST(ConfigFields, LayoutIsConsistent) {
  // names counts how often each field name appears, so a duplicate shows as a count above zero on
  // its second visit. owner records, for each record byte, the first field that claimed it.
  std::map<std::string_view, int> names;
  std::vector<std::string_view> owner(state::kConfigRecordSize);
  uint16_t previous = 0;
  for (const RecordField& f : RecordFields()) {
    EXPECT_EQ(names[f.name]++, 0) << "twice: " << f.name;
    // Equal offsets are allowed, because the two fields that share bytes start where their
    // partners do.
    EXPECT_GE(f.offset, previous) << f.name;
    previous = f.offset;
    EXPECT_GE(f.count, 1) << f.name;
    for (const FieldPart& p : f.parts) {
      // A part that reached past the stride would spill into the next element of the same field.
      EXPECT_LE(p.offset + p.width, f.stride) << f.name;
      for (int e = 0; e < f.count; ++e) {
        // PartOffset gives the absolute byte of part p in element e. The loop covers every
        // element, not only the first.
        const std::size_t at = PartOffset(f, e, p);
        // ASSERT rather than EXPECT, so that an out-of-range field stops before owner is indexed
        // past the bytes checked here.
        ASSERT_LE(at + p.width, 0x800u) << f.name;
        for (std::size_t b = at; b < at + p.width; ++b) {
          // A byte claimed a second time is an error, except for the two alias pairs.
          // loopSeUsesSeVolume reads a byte of rect275, and slotTimeFontSize reads the byte of
          // slotDateFontSize.
          if (!owner[b].empty()) {
            const bool shared = (f.name == "loopSeUsesSeVolume" && owner[b] == "rect275") ||
                                (f.name == "slotTimeFontSize" && owner[b] == "slotDateFontSize");
            EXPECT_TRUE(shared) << f.name << " overlaps " << owner[b] << " at " << b;
          } else {
            owner[b] = f.name;
          }
        }
      }
    }
  }
  // A repeated name adds one list entry but no new map key, so the sizes differ.
  EXPECT_EQ(state::RecordFields().size(), names.size());
}

// Each row of the record's layout, checked at its own offset: the bytes a
// description line puts in the file.
TEST(ConfigFields, ValuesLandAtTheirOffsets) {
  // Multi-byte numbers are little-endian. screenWidth -2 becomes FE FF, screenHeight 258 (0x0102)
  // becomes 02 01, and rectGroups' 300 becomes 2C 01. A $-prefixed value is hex, so textColours
  // $123456 is stored as 56 34 12 00. In rectGroups[3], the variable takes the first two bytes at
  // 0x526 and the sixteen rect values follow, so the last value lands at 0x526 + 32 = 0x546.
  const struct {
    const char* line;
    std::size_t offset;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"gameName = AB", 0x000, {'A', 'B', 0}},
      {"windowTitle = T", 0x040, {'T', 0}},
      {"registryKey = K", 0x080, {'K', 0}},
      {"registrySection = S", 0x0a0, {'S', 0}},
      {"defaultNames[3] = N", 0x0f0, {'N', 0}},
      {"bgmLoopPoints[31] = 65535", 0x1be, {0xFF, 0xFF}},
      {"screenWidth = -2", 0x200, {0xFE, 0xFF}},
      {"screenHeight = 258", 0x202, {0x02, 0x01}},
      {"fontFace = 1", 0x204, {1}},
      {"preferMeiryo = 2", 0x205, {2}},
      {"fontSizeBase = 24", 0x206, {24}},
      {"screenSizePreset = 3", 0x208, {3}},
      {"indentMode = 1", 0x20a, {1}},
      {"windowSizePolicy = 2", 0x20f, {2}},
      {"charPitch = 3", 0x210, {3, 0}},
      {"textOffsetY = 4", 0x226, {4, 0}},
      {"spriteVerticalMode = 2", 0x228, {2}},
      {"spriteBaseY = 90", 0x22a, {90}},
      {"faceBaseX = -1", 0x22d, {0xFF}},
      {"faceShiftsText = 1", 0x22f, {1}},
      {"novelLinesPerPage = 9", 0x236, {9, 0}},
      {"novelTextY = 5", 0x246, {5, 0}},
      {"rubyRise = 6", 0x249, {6}},
      {"spriteBottomOffset = -3", 0x24a, {0xFD, 0xFF}},
      {"clickWaitTicksPerFrame = 7", 0x24e, {7}},
      {"namePlateAltStyle = 1", 0x24f, {1}},
      {"namePlateTextY = 8", 0x25e, {8, 0}},
      {"rightClickVariant = 2", 0x261, {2}},
      {"configMarkedValue = 1", 0x262, {1}},
      {"heartGlyph = 1", 0x264, {1}},
      {"preWrapText = 1", 0x267, {1}},
      {"clickWaitY = 9", 0x26a, {9, 0}},
      {"quickButtonEffect = 30", 0x26e, {30}},
      {"quickButtonPos[15] = 1, 2", 0x2ac, {1, 0, 2, 0}},
      {"spritePosPercent = 1", 0x2c0, {1}},
      {"spritePositions[14] = 99", 0x2de, {99, 0}},
      {"rect72 = 1, 2, 3, 4", 0x2e0, {1, 0, 2, 0, 3, 0, 4, 0}},
      {"rect230 = 5, 0, 0, 0", 0x2e8, {5, 0}},
      {"rects0to31[31] = 6, 0, 0, 0", 0x3f0, {6, 0}},
      {"rect71 = 7, 0, 0, 0", 0x3f8, {7, 0}},
      {"namedRects[15] = AB, 8, 0, 0, 0", 0x4b4, {'A', 'B', 0, 0, 8, 0}},
      {"rectGroups[3] = 300, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", 0x526,
       {0x2C, 0x01, 1, 0, 2, 0, 3, 0, 4, 0}},
      {"rectGroups[3] = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9", 0x546, {9, 0}},
      {"rects82to88[6] = 10, 0, 0, 0", 0x578, {10, 0}},
      {"rects64to70[6] = 11, 0, 0, 0", 0x5b0, {11, 0}},
      {"rect275 = 12, 0, 0, 0", 0x5b8, {12, 0}},
      {"loopSeUsesSeVolume = 1", 0x5b8, {1}},
      {"slotPanelWidth = 13", 0x5c0, {13, 0}},
      {"pageTabStepY = 14", 0x5da, {14, 0}},
      {"thumbnailShown = 1", 0x5dc, {1}},
      {"thumbnailY = 15", 0x5e6, {15, 0}},
      {"deleteButtonRect = 16, 0, 0, 0", 0x5f0, {16, 0}},
      {"slotColumns = 2", 0x5f8, {2}},
      {"slotTextLinePitch = 17", 0x5ff, {17}},
      {"defaultWindowOpacity = 200", 0x608, {200}},
      {"defaultVolumes[4] = 18", 0x60d, {18}},
      {"confirmNoDY = 19", 0x616, {19, 0}},
      {"choiceTextOffsetX = 20", 0x618, {20, 0}},
      {"confirmLineHeight = 21", 0x61c, {21, 0}},
      {"settingDefaults[13] = 2", 0x62d, {2}},
      {"voiceVolumeScale[15] = 22", 0x63f, {22}},
      {"rects73to81[8] = 23, 0, 0, 0", 0x680, {23, 0}},
      {"configScreenOffsets[5] = 24", 0x692, {24, 0}},
      {"toLoadRect = 25, 0, 0, 0", 0x6c8, {25, 0}},
      {"slotTimeY = 26", 0x6da, {26, 0}},
      {"slotTextFontSize = 27", 0x6de, {27}},
      {"slotDateFontSize = 28", 0x6df, {28}},
      {"slotTimeFontSize = 28", 0x6df, {28}},
      {"latestMarkY = 29", 0x6e2, {29, 0}},
      {"rect228 = 30, 0, 0, 0", 0x6f0, {30, 0}},
      {"rect229 = 31, 0, 0, 0", 0x6f8, {31, 0}},
      {"backlogBarX = 32", 0x700, {32, 0}},
      {"backlogVoiceIconX = 33", 0x71a, {33, 0}},
      {"backlogSpacerLines = 1", 0x71c, {1}},
      {"textColours[7] = $123456", 0x73c, {0x56, 0x34, 0x12, 0}},
      {"keyDisabled[5] = 1", 0x745, {1}},
      {"choiceCentreY = 34", 0x750, {34, 0}},
      {"choiceX = 35", 0x752, {35, 0}},
      {"choiceGap = 36", 0x754, {36}},
      {"rect232 = 37, 0, 0, 0", 0x768, {37, 0}},
      {"rects233to236[3] = 38, 0, 0, 0", 0x788, {38, 0}},
      {"rect237 = 39, 0, 0, 0", 0x790, {39, 0}},
      {"rect239 = 40, 0, 0, 0", 0x7a0, {40, 0}},
      {"voiceVolumeDefaults[31] = 41", 0x7ff, {41}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<uint8_t> record = RecordFrom(c.line);
    // The record is 4096 bytes, although every offset checked lies below 0x800.
    ASSERT_EQ(record.size(), 4096u);
    for (std::size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(record[c.offset + i], c.bytes[i]) << "byte " << i;
    // Nothing else is touched, apart from the zero padding of texts.
    int nonZero = 0;
    // Every other byte must stay zero. Counting the non-zero bytes in the whole record and in the
    // expected bytes catches a stray write anywhere. Text padding and zero parts add nothing to
    // either count.
    for (uint8_t b : record) nonZero += b != 0;
    int expected = 0;
    for (uint8_t b : c.bytes) expected += b != 0;
    EXPECT_EQ(nonZero, expected);
  }
}

// The fixture supplies root_, Load and WriteRecord from config_test_support. It needs nothing of
// its own.
class ConfigRecordTest : public test::ConfigFolderTest {};

// A value for every part of every field, distinct and never 0, written by the
// record writer command from a text description; LoadSettings must give each
// back as written (derived fields as derived).
TEST_F(ConfigRecordTest, EveryFieldComesBackAsWrittenThroughTheWriterCommand) {
  // want mirrors what gConfig should hold after loading. It is filled through the same FieldRef
  // view that is used to compare at the end.
  state::ConfigRecord want;
  std::string description = "# every field\n";
  // seed rises once per part, so each generated value differs from its neighbours.
  int seed = 0;
  for (const RecordField& f : RecordFields()) {
    // These two names cover bytes that other fields own, so writing them too would give the same
    // bytes two values.
    if (f.name == "loopSeUsesSeVolume" || f.name == "slotTimeFontSize") continue;  // bytes of other fields
    for (int e = 0; e < f.count; ++e) {
      // Only arrays get an index, for example "defaultNames[3] =" but "gameName =".
      description += std::string(f.name) + (f.count > 1 ? "[" + std::to_string(e) + "]" : "") + " =";
      for (std::size_t p = 0; p < f.parts.size(); ++p) {
        const FieldPart& part = f.parts[p];
        const FieldRef ref = f.at(want, e, static_cast<int>(p));
        ++seed;
        description += p == 0 ? " " : ", ";
        if (part.type == FieldType::kText) {
          // Wide fields get a Japanese character (UTF-8 here, Shift-JIS in the record).
          const std::string digits = std::to_string(seed);
          // Texts 16 bytes wide or more get a multibyte UTF-8 character plus the seed. want holds
          // the Shift-JIS bytes the loader is expected to return. Narrower texts get "v" and the
          // seed's last two digits so they fit.
          if (part.width >= 16) {
            description += "\"\xE5\x90\x8D, " + digits + "\"";
            *ref.text = "\x96\xBC, " + digits;
          } else {
            description += "v" + digits.substr(digits.size() - 2);
            *ref.text = "v" + digits.substr(digits.size() - 2);
          }
        } else {
          // Each number is spread across its type's range with lo + seed * 7919 mod (hi - lo + 1).
          // For a 0..255 part with seed 1 this gives 7919 mod 256 = 239. A zero becomes 1 so that
          // every value is non-zero.
          const int64_t lo = PartMinimum(part.type);
          const int64_t hi = PartMaximum(part.type);
          int64_t v = lo + (static_cast<int64_t>(seed) * 7919) % (hi - lo + 1);
          if (v == 0) v = 1;
          description += std::to_string(v);
          *ref.number = static_cast<int32_t>(v);
        }
      }
      description += "\n";
    }
  }
  // The screen size and the switches with derivations, chosen on purpose.
  description += "screenSizePreset = 200\nscreenWidth = 1000\nscreenHeight = 700\nspritePosPercent = 2\n"
                 "heartGlyph = 1\nspriteBaseY = 50\n";
  // Preset 200 is not one of the known presets, so the record's 1000 x 700 stays in effect. With
  // spritePosPercent 2, spriteBaseY 50 is expected back as 350, while spritePositions keep their
  // generated values.
  want.screenSizePreset = 200;
  want.screenWidth = 1000;
  want.screenHeight = 700;
  want.spritePosPercent = 2;
  want.heartGlyph = 1;
  want.spriteBaseY = 350;  // 50 % of 700
  // The alias reads the low byte of rect275.left.
  want.loopSeUsesSeVolume = want.rect275.left & 0xFF;
  want.slotTimeFontSize = want.slotDateFontSize;
  // Later lines of the same field win only when they agree; these replace the
  // generated values, so drop those lines first.
  for (const char* name : {"screenSizePreset", "screenWidth", "screenHeight", "spritePosPercent", "heartGlyph",
                           "spriteBaseY"}) {
    // The match is anchored at a line start by its newline. The erase runs from just after that
    // newline through the line's own newline, removing exactly one generated line. For example,
    // with at = 10 and the line ending at 30, it removes characters 11 to 30. The first match is
    // always the generated line, because the chosen lines were appended after it.
    const std::string prefix = "\n" + std::string(name) + " =";
    const std::size_t at = description.find(prefix);
    ASSERT_NE(at, std::string::npos);
    description.erase(at + 1, description.find('\n', at + 1) - at);
  }

  const fs::path text = root_ / "record.txt";
  std::ofstream(text) << description;
  // The tool path, the input text and the output record are each wrapped in single quotes for the
  // shell. The tool writes the record where the fixture's data folder expects it.
  const std::string command =
      std::string("'") + KORU_TOOLS_DIR + "/kru-record' '" + text.string() + "' '" + (root_ / "data/_CONFIG.KRU").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // False means a record was found and read.
  ASSERT_FALSE(state::LoadSettings());

  // Every part of every field is compared, texts by string and numbers by value, so the two
  // aliases are checked against their derived values too.
  for (const RecordField& f : RecordFields()) {
    for (int e = 0; e < f.count; ++e) {
      for (std::size_t p = 0; p < f.parts.size(); ++p) {
        const FieldRef got = f.at(gConfig, e, static_cast<int>(p));
        const FieldRef expected = f.at(want, e, static_cast<int>(p));
        const std::string where = std::string(f.name) + "[" + std::to_string(e) + "] " + f.parts[p].name;
        if (got.text) {
          EXPECT_EQ(*got.text, *expected.text) << where;
        } else {
          EXPECT_EQ(*got.number, *expected.number) << where;
        }
      }
    }
  }
  // A few by name, beside the table's own view.
  EXPECT_EQ(state::gConfig.windowTitle, want.windowTitle);
  EXPECT_EQ(state::gConfig.faceBaseY, want.faceBaseY);
  EXPECT_LT(state::gConfig.faceBaseX, 0);  // int8 keeps its sign
  EXPECT_EQ(state::gConfig.rectGroups[3].rects[3].bottom, want.rectGroups[3].rects[3].bottom);
  EXPECT_EQ(state::gConfig.textColours[7], want.textColours[7]);
  // With an unknown preset, the screen globals take the record's width and height.
  EXPECT_EQ(state::gScreenWidth, 1000);
  EXPECT_EQ(state::gScreenHeight, 700);
  EXPECT_EQ(state::gWindowSizePolicy, want.windowSizePolicy);
  EXPECT_EQ(state::gGameName, want.gameName);
  EXPECT_EQ(state::gRegistryKey, want.registryKey);
  EXPECT_EQ(state::gRegistrySection, want.registrySection);
  EXPECT_EQ(state::gDefaultNames[2], want.defaultNames[2]);
  EXPECT_EQ(state::gBgmLoopPoints[31], want.bgmLoopPoints[31]);
  EXPECT_EQ(state::gRubySize, want.rubySize);
  // The ruby offset global is filled from rubyRise, not from a field of the same name.
  EXPECT_EQ(state::gRubyOffsetY, want.rubyRise);
  EXPECT_EQ(state::gRightClickOption, want.rightClickVariant);
  EXPECT_EQ(state::gConfigScreenOption, want.configMarkedValue);
  EXPECT_EQ(state::gQuickButtonZoomMax, want.quickButtonEffect);
  EXPECT_EQ(state::gConfigOptionVariables[1], want.rectGroups[1].variable);
  EXPECT_EQ(state::gSliderArrowGeometryA[5], want.configScreenOffsets[5]);
  // Voice prefixes are uppercased in Shift-JIS. The generated narrow prefix "vNN" therefore comes
  // back as "VNN".
  EXPECT_EQ(state::gVoiceCharacterPrefixes[0], platform::SjisToUpper(want.namedRects[0].prefix));
  EXPECT_EQ(state::gVoiceCharacterPrefixes[0], "V" + want.namedRects[0].prefix.substr(1));
  EXPECT_EQ(state::gConfig.sharpStringMode, 0);
  // heartGlyph was set to 1, so the embedded heart picture is decoded. Its width is 66.
  EXPECT_EQ(state::gConfig.heartBitmap.width, 66);
}

// One preset number and the screen size it should produce.
struct PresetCase {
  int preset;
  int width;
  int height;
};

TEST_F(ConfigRecordTest, ScreenSizePresets) {
  // Presets 0 to 3 pick fixed sizes. Preset 4 and preset 255 fall back to the record's own 1111 x
  // 555.
  const PresetCase cases[] = {{0, 640, 480},  {1, 800, 600},  {2, 1024, 768},
                              {3, 1280, 720}, {4, 1111, 555}, {255, 1111, 555}};
  for (const PresetCase& c : cases) {
    SCOPED_TRACE(c.preset);
    Load("screenWidth = 1111\nscreenHeight = 555\nscreenSizePreset = " + std::to_string(c.preset));
    EXPECT_EQ(state::gScreenWidth, c.width);
    EXPECT_EQ(state::gScreenHeight, c.height);
    // The graphics size follows the screen size chosen.
    EXPECT_EQ(state::gGraphWidth, c.width);
    EXPECT_EQ(state::gGraphHeight, c.height);
    EXPECT_EQ(state::gConfig.screenWidth, 1111);  // the stored values stay as stored
  }
}

// Percentages become pixels of the screen size in effect, after the preset.
TEST_F(ConfigRecordTest, SpritePositionsAsPercentOrPixels) {
  const std::string positions = "spritePositions = 50, 25, 75, 10, 50, 90, 0, 33, 66, 100, -10, 1, 2, 3, 4\n";
  // Preset 1 sets 800 x 600, and the stored screenWidth 2000 has no effect. Positions scale by the
  // width and spriteBaseY by the height.
  Load(positions + "screenSizePreset = 1\nscreenWidth = 2000\nspritePosPercent = 1\nspriteBaseY = 50\n");
  EXPECT_EQ(state::gConfig.spritePositions[0], 400);  // 50 % of 800
  EXPECT_EQ(state::gConfig.spritePositions[1], 200);
  EXPECT_EQ(state::gConfig.spritePositions[7], 264);  // 33 % of 800
  // Negative percentages scale too: -10 % of 800 is -80.
  EXPECT_EQ(state::gConfig.spritePositions[10], -80);
  EXPECT_EQ(state::gConfig.spriteBaseY, 300);  // 50 % of 600

  // Preset 2 is 1024 x 768. Each result uses integer division, so 33 x 1024 / 100 = 337.92 is
  // truncated to 337.
  Load(positions + "screenSizePreset = 2\nspritePosPercent = 1\nspriteBaseY = 33");
  EXPECT_EQ(state::gConfig.spritePositions[0], 512);
  EXPECT_EQ(state::gConfig.spritePositions[7], 337);  // 33 x 1024 / 100, truncated
  EXPECT_EQ(state::gConfig.spriteBaseY, 253);         // 33 x 768 / 100, truncated

  for (int mode : {0, 2}) {  // anything but 1 leaves pixels as they are
    Load(positions + "screenSizePreset = 1\nspritePosPercent = " + std::to_string(mode));
    EXPECT_EQ(state::gConfig.spritePositions[0], 50);
    EXPECT_EQ(state::gConfig.spritePositions[10], -10);
  }
}

TEST_F(ConfigRecordTest, ItemPresenceRules) {
  const struct {
    const char* line;
    int item;
    int kind;
  } cases[] = {
      {"rect72 = 0, 0, 0, 0", 72, 1},  // always present
      {"rect71 = 0, 0, 0, 0", 71, 1},
      {"rect230 = 1, 0, 0, 0", 230, 1},  // left not 0
      {"rect230 = -1, 0, 0, 0", 230, 1},
      {"rect230 = 0, 5, 5, 5", 230, 0},
      {"rects0to31[5] = 1, 1, 1, 1", 5, 1},  // all four above 0
      {"rects0to31[5] = 0, 9, 9, 9", 5, 0},
      {"rects0to31[31] = 9, 9, 9, -1", 31, 0},
      {"rects64to70[0] = 1, 2, 3, 4", 64, 1},
      {"rects64to70[6] = 1, 2, 3, 0", 70, 0},
      {"rects73to81[8] = 1, 2, 3, 4", 81, 1},
      {"rects73to81[0] = 1, 0, 3, 4", 73, 0},
      {"rects82to88[6] = 1, 2, 3, 4", 88, 1},
      {"rects82to88[0] = 0, 2, 3, 4", 82, 0},
      {"namedRects[0] = A, 1, 2, 3, 4", 32, 1},  // needs its prefix too
      {"namedRects[15] = \"\", 1, 2, 3, 4", 47, 0},
      {"namedRects[3] = A, 0, 2, 3, 4", 35, 0},
      {"rectGroups[0] = 7, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", 48, 1},  // needs its variable
      {"rectGroups[0] = 7, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0", 49, 0},
      {"rectGroups[3] = 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1", 63, 0},
      {"rectGroups[3] = 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1", 63, 1},
      {"rect275 = 1, 0, 0, 0", 275, 1},  // left above 0
      {"rect275 = -1, 5, 5, 5", 275, 0},
      {"rect228 = 1, 0, 0, 0", 228, 1},
      {"rect229 = 0, 1, 1, 1", 229, 0},
      {"rect231 = 3, 0, 0, 0", 232, 1},  // 232 follows 231's left
      {"rect232 = 3, 3, 3, 3", 232, 0},
      {"rects233to236[3] = 4, 0, 0, 0", 236, 1},
      {"rect237 = 5, 0, 0, 0", 237, 1},
      {"rect238 = 6, 0, 0, 0", 238, 1},
      {"rect239 = 0, 6, 6, 6", 239, 0},
  };
  // The item numbers follow the fields. rects0to31[e] is item e. namedRects[e] is 32 + e. Group g,
  // rect r is 48 + 4g + r, so group 3, rect 3 is 63. The other numbered lists start at 64, 73 and
  // 82. The rules for presence differ by item, as the cases show: 71 and 72 are always present,
  // 230 needs a non-zero left, a named rect also needs a prefix, a group needs its variable, and
  // 232 follows rect231.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Load(c.line);
    EXPECT_EQ(state::gConfigItemKinds[c.item], c.kind);
  }
  // The rect is copied whether or not the item is present; items the record
  // does not cover keep theirs, but lose kind and hover picture.
  state::gConfigItemKinds[100] = 1;
  state::gConfigItemHoverPictures[100] = 3;
  state::gConfigItemLefts[100] = 77;
  // Left 0 makes item 2 absent, yet its four coordinates are still copied.
  Load("rects0to31[2] = 0, 7, 8, 9");
  EXPECT_EQ(state::gConfigItemLefts[2], 0);
  EXPECT_EQ(state::gConfigItemTops[2], 7);
  EXPECT_EQ(state::gConfigItemRights[2], 8);
  EXPECT_EQ(state::gConfigItemBottoms[2], 9);
  EXPECT_EQ(state::gConfigItemKinds[100], 0);
  EXPECT_EQ(state::gConfigItemHoverPictures[100], 0);
  EXPECT_EQ(state::gConfigItemLefts[100], 77);
  // After this record, only the two items that are always present remain.
  int present = 0;
  for (int kind : state::gConfigItemKinds) present += kind;
  EXPECT_EQ(present, 2);  // only 71 and 72
}

TEST_F(ConfigRecordTest, ShortAndEmptyFilesReadAsZeroFilled) {
  // The record is cut at charPitch's offset and then given one byte of it. The missing high byte
  // reads as zero, so charPitch is 9.
  std::vector<uint8_t> record = RecordFrom("gameName = Short\nfontSizeBase = 20\nwindowSizePolicy = 1");
  record.resize(0x210);
  record.push_back(9);  // one byte of charPitch
  WriteRecord(record);
  ASSERT_FALSE(state::LoadSettings());
  EXPECT_EQ(state::gGameName, "Short");
  EXPECT_EQ(state::gConfig.charPitch, 9);
  EXPECT_EQ(state::gWindowSizePolicy, 1);
  EXPECT_EQ(state::gScreenWidth, 640);  // preset 0
  EXPECT_EQ(state::gScreenHeight, 480);
  // These fields are zero in the record. The loader is expected to replace them with the values
  // checked: ruby size 10, rise 7, voice scale 256, auto speed 127 and text speed 100.
  EXPECT_EQ(state::gConfig.rubySize, 10);
  EXPECT_EQ(state::gConfig.rubyRise, 7);
  EXPECT_EQ(state::gConfig.voiceVolumeScale[15], 256);
  // Item 71 is present even in an empty layout, and item 0 is not.
  EXPECT_EQ(state::gConfigItemKinds[71], 1);
  EXPECT_EQ(state::gConfigItemKinds[0], 0);
  EXPECT_EQ(gVarBankG[state::SettingSlot::AutoSpeed], 127);
  EXPECT_EQ(gVarBankG[state::SettingSlot::TextSpeed], 100);
  EXPECT_EQ(state::gFontSize, 20);

  // An empty file loads like a record of zeros instead of failing.
  WriteRecord({});
  ASSERT_FALSE(state::LoadSettings());  // an empty record is a record of zeros
  EXPECT_EQ(state::gGameName, "");
  EXPECT_EQ(state::gWindowSizePolicy, 0);
}

TEST_F(ConfigRecordTest, MissingRecordEndsWithoutReadingSettings) {
  // gScreenMode is set first so the test can show the settings were never read: with no record, it
  // keeps 5.
  state::gScreenMode = 5;
  EXPECT_TRUE(state::LoadSettings());
  EXPECT_EQ(state::gScreenMode, 5);
  // A failed load writes no settings file either.
  EXPECT_FALSE(fs::exists(root_ / "settings"));
}

// A folder "ハルシオン" in the current folder is the data folder.
TEST_F(ConfigRecordTest, DataFolderIsHalcyonWhenItExists) {
  // The folder name bytes spell the name given in the comment above. Its record must win over the
  // one in the data folder itself.
  const fs::path data = root_ / "data" / "\xE3\x83\x8F\xE3\x83\xAB\xE3\x82\xB7\xE3\x82\xAA\xE3\x83\xB3";
  fs::create_directories(data);
  const std::vector<uint8_t> record = RecordFrom("gameName = Inner");
  std::ofstream(data / "_CONFIG.KRU", std::ios::binary)
      .write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  WriteRecord(RecordFrom("gameName = Outer"));
  ASSERT_FALSE(state::LoadSettings());
  EXPECT_EQ(state::gGameName, "Inner");
  // LoadSettings also changes the process's current folder to the chosen data folder.
  EXPECT_EQ(fs::current_path(), data);
}

TEST_F(ConfigRecordTest, TextsThatFillTheirWidthAreCutThere) {
  // Each text fills its width exactly: 64, 32 and 16 bytes. With no terminator, the reader must
  // stop at the width and not run into the next field.
  const std::string name64(64, 'N');
  Load("gameName = " + name64 + "\nwindowTitle = Title\nregistryKey = " + std::string(32, 'K') +
       "\nregistrySection = Sect\ndefaultNames[0] = " + std::string(16, 'a') + "\ndefaultNames[1] = b");
  EXPECT_EQ(state::gGameName, name64);
  EXPECT_EQ(state::gWindowTitle, "Title");
  EXPECT_EQ(state::gRegistryKey, std::string(32, 'K'));
  EXPECT_EQ(state::gDefaultNames[0], std::string(16, 'a'));
  EXPECT_EQ(state::gDefaultNames[1], "b");
}

// With no settings stored, every value starts from the record or its default.
TEST_F(ConfigRecordTest, SettingsDefaultToTheRecord) {
  // MovieType is made non-zero first, so that its reset to 0 can be seen.
  gVarBankG[state::SettingSlot::MovieType] = 9;
  Load("gameName = G\nwindowTitle = W\nfontSizeBase = 22\ndefaultWindowOpacity = 180\n"
       "defaultNames = \xE5\xA4\xAA\xE9\x83\x8E, Hana\n"  // 太郎
       "settingDefaults = 2, 3, 1, 1, 1, 1, 1, 0, 10, 20, 30, 60, 70, 2\n");
  EXPECT_EQ(state::gScreenMode, 2);
  EXPECT_EQ(gVarBankG[state::SettingSlot::SoundInBackground], 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::RightClickAction], 3);
  EXPECT_EQ(gVarBankG[state::SettingSlot::VoiceContinues], 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::ReadTextColour], 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::SkipAfterChoice], 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::BacklogStyle], 1);
  // settingDefaults[8..10] = 10, 20, 30 fill the tint slots in reverse. WindowTint0 + 2 takes 10
  // and WindowTint0 takes 30.
  EXPECT_EQ(gVarBankG[state::SettingSlot::WindowTint0 + 2], 10);
  EXPECT_EQ(gVarBankG[state::SettingSlot::WindowTint0 + 1], 20);
  EXPECT_EQ(gVarBankG[state::SettingSlot::WindowTint0], 30);
  EXPECT_EQ(gVarBankG[state::SettingSlot::AutoSpeed], 60);
  EXPECT_EQ(gVarBankG[state::SettingSlot::TextSpeed], 70);
  EXPECT_EQ(gVarBankG[state::SettingSlot::SkipMode], 2);
  // Opacity comes from defaultWindowOpacity, not from settingDefaults.
  EXPECT_EQ(gVarBankG[state::SettingSlot::WindowOpacity], 180);
  EXPECT_EQ(gVarBankG[state::SettingSlot::MovieType], 0);
  // The UTF-8 name in the description is stored and returned as Shift-JIS.
  EXPECT_EQ(state::gNameSlots[0], "\x91\xBE\x98\x59");
  EXPECT_EQ(state::gNameSlots[1], "Hana");
  // The names equal the record's defaults, so the changed flag stays 0 in both places.
  EXPECT_EQ(state::gNamesChanged, 0);
  EXPECT_EQ(state::gVarBankS[state::SysSlot::NamesChanged], 0);
  EXPECT_EQ(state::gFontSize, 22);
  EXPECT_EQ(state::gFontName, "");
  EXPECT_EQ(state::gAnimSafe, 3);
  EXPECT_EQ(state::gFullScreenWidth, 0);
  // Reading wrote nothing.
  EXPECT_FALSE(fs::exists(root_ / "settings"));
}

// The user's values live under the record's key and section, falling back to
// the game name and the window title; the developer switches under their own.
TEST_F(ConfigRecordTest, SettingsComeFromTheRecordsKeyAndSection) {
  const std::string game = "\x83\x6E\x83\x8B";  // "ハル"
  platform::WriteSettingInt(game, "Win", "CFG_SCR", 1);
  platform::WriteSettingInt(game, "Win", "SOUND_GLOBAL", 1);
  platform::WriteSettingInt(game, "Win", "FS_X", 1920);
  platform::WriteSettingInt(game, "Win", "FS_Y", 1080);
  platform::WriteSettingString(game, "Win", "NAME2", "\x8E\x9F\x98\x59");  // 次郎
  platform::WriteSettingInt(game, "Win", "MOVIE_TYPE", 2);
  platform::WriteSettingInt(game, "Win", "ANIM_SAFE", 5);
  platform::WriteSettingString(game, "Win", "FONT_NAME", "IPAGothic");
  platform::WriteSettingInt(game, "Win", "FONT_BOLD", 1);
  platform::WriteSettingInt(game, "Win", "FONT_ADJ", 4);
  platform::WriteSettingInt(game, "Win", "FONT_Y_ADJ", -2);
  platform::WriteSettingInt(game, "Win", "FONT_PRIMITIVE", 1);
  // The developer switches live under a separate key and section of their own.
  platform::WriteSettingInt("Fernwright", "KORU", "KR_LOG_SEQ", 1);

  Load("gameName = \xE3\x83\x8F\xE3\x83\xAB\nwindowTitle = Win\nfontSizeBase = 20\ndefaultNames[1] = B\n");
  EXPECT_EQ(state::gRegistryKey, game);
  EXPECT_EQ(state::gRegistrySection, "Win");
  EXPECT_EQ(state::gScreenMode, 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::SoundInBackground], 1);
  EXPECT_EQ(state::gFullScreenWidth, 1920);
  EXPECT_EQ(state::gFullScreenHeight, 1080);
  EXPECT_EQ(state::gNameSlots[1], "\x8E\x9F\x98\x59");
  // NAME2 fills slot 1 and differs from the record's "B", so the changed flag is 1 in both places.
  EXPECT_EQ(state::gNamesChanged, 1);
  EXPECT_EQ(state::gVarBankS[state::SysSlot::NamesChanged], 1);
  EXPECT_EQ(gVarBankG[state::SettingSlot::MovieType], 2);
  EXPECT_EQ(state::gAnimSafe, 5);
  EXPECT_EQ(state::gFontName, "IPAGothic");
  EXPECT_EQ(state::gFontBold, 1);
  EXPECT_EQ(state::gFontAdjust, 4);
  EXPECT_EQ(state::gFontYAdjust, -2);
  EXPECT_EQ(state::gFontPrimitive, 1);
  // The record says 20 and FONT_ADJ stores 4. The test expects 24.
  EXPECT_EQ(state::gFontSize, 24);
  EXPECT_EQ(state::ReadDeveloperInt("KR_LOG_SEQ", 0), 1);
  // A name that is not stored returns the default given.
  EXPECT_EQ(state::ReadDeveloperInt("kr_log_err", 7), 7);

  // Key and section named in the record take precedence over the fallbacks.
  Load("gameName = \xE3\x83\x8F\xE3\x83\xAB\nwindowTitle = Win\nregistryKey = Other\nregistrySection = Sec\n");
  EXPECT_EQ(state::gRegistryKey, "Other");
  EXPECT_EQ(state::gRegistrySection, "Sec");
  // The new key Other has nothing stored yet, so the screen mode falls to the record's default, 0.
  EXPECT_EQ(state::gScreenMode, 0);
  state::WriteUserInt("CFG_SCR", 2);
  state::WriteUserString("NAME1", "x");
  // The value is read back with different case in the key, section and name. The store finds it
  // anyway.
  EXPECT_EQ(platform::ReadSettingInt("other", "SEC", "cfg_scr", 0), 2);
  EXPECT_EQ(state::ReadUserString("NAME1", ""), "x");

  // A value that is not a number reads as the record's default.
  platform::WriteSettingString("Other", "Sec", "CFG_SCR", "full");
  // CFG_SCR now holds text, so the record's default 2 is used. NAME1 "x", written above under
  // Other and Sec, is still there.
  Load("registryKey = Other\nregistrySection = Sec\nsettingDefaults[0] = 2\n");
  EXPECT_EQ(state::gScreenMode, 2);
  EXPECT_EQ(state::gNamesChanged, 1);  // NAME1 "x" differs from the empty default
}

TEST_F(ConfigRecordTest, HeartPictureLoadsOnlyWhenAskedFor) {
  Load("heartGlyph = 0");
  // With heartGlyph 0, no picture is loaded, so width and pixels stay empty.
  EXPECT_EQ(state::gConfig.heartBitmap.width, 0);
  EXPECT_TRUE(state::gConfig.heartBitmap.pixels.empty());
  Load("heartGlyph = 1");
  const platform::Bitmap24& heart = state::gConfig.heartBitmap;
  // The glyph rasteriser samples the top-left 65 x 65 pixels.
  ASSERT_GE(heart.width, 65);
  ASSERT_GE(heart.height, 65);
  // Pixels are stored top-down, 3 bytes each with no row padding. Byte 0 of each pixel is blue, in
  // BMP channel order.
  ASSERT_EQ(heart.pixels.size(), static_cast<std::size_t>(heart.width) * heart.height * 3);
  auto blue = [&](int x, int y) { return heart.pixels[(static_cast<std::size_t>(y) * heart.width + x) * 3]; };
  EXPECT_EQ(blue(0, 0), 0);                              // corners are empty
  EXPECT_EQ(blue(heart.width - 1, heart.height - 1), 0);
  EXPECT_EQ(blue(heart.width / 2, heart.height / 2), 255);  // the middle is filled
  EXPECT_EQ(blue(heart.width / 2, 4), 0);                   // the notch at the top
  EXPECT_EQ(blue(heart.width / 4, heart.height / 3), 255);  // the two lobes
  EXPECT_EQ(blue(heart.width * 3 / 4, heart.height / 3), 255);
}

TEST(Bitmap24, RejectsWhatIsNoBitmap) {
  platform::Bitmap24 out;
  // A BMP signature followed by a huge file size must still be rejected.
  const uint8_t junk[] = {'B', 'M', 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 54, 0, 0, 0};
  EXPECT_FALSE(platform::DecodeBmp24(junk, sizeof junk, &out));
  EXPECT_FALSE(platform::DecodeBmp24(nullptr, 0, &out));
  // A real embedded picture cut in half must fail too. After each failure, out is left with width
  // 0.
  const embedded::Blob heart = embedded::Find("HEART_BMP");
  ASSERT_NE(heart.data, nullptr);
  EXPECT_FALSE(platform::DecodeBmp24(heart.data, heart.size / 2, &out));  // cut short
  EXPECT_EQ(out.width, 0);
}

}  // namespace
}  // namespace koru::state
