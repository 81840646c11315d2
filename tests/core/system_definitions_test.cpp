// The "_sys_mes" and "_system" definitions: keys, the tables they fill, the
// configuration items they place, and lines that reach past a table.
#include <gtest/gtest.h>

#include <cstring>

#include "core/definition_reader.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/font_atlas.h"
#include "presentation/message_layout.h"
#include "sound/volumes.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/png_archive.h"
#include "tests/core/interpreter_support.h"

namespace koru::core {
namespace {

using state::gVarBankG;
namespace G = state::SettingSlot;

// A configuration item as the tests read it back: its rectangle edges and kind, gathered from five
// parallel state tables; the defaulted == lets EXPECT_EQ compare whole items.
struct Item {
  int32_t left, top, right, bottom, kind;
  bool operator==(const Item&) const = default;
};
// Prints an Item so that a failed EXPECT_EQ shows its fields.
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << i.left << ", " << i.top << ", " << i.right << ", " << i.bottom << ", kind " << i.kind << "}";
}
// Reads index i of each of the five item tables without a bounds check, so i must lie inside the
// tables.
Item ItemAt(int i) {
  return {state::gConfigItemLefts[i], state::gConfigItemTops[i], state::gConfigItemRights[i], state::gConfigItemBottoms[i], state::gConfigItemKinds[i]};
}

// Every global the definitions write, emptied before each test.
class DefinitionsTest : public ::testing::Test {
 protected:
  // The tests treat kind 0 as "no item", so clearing the kinds removes every item before a test
  // places its own.
  void SetUp() override {
    std::memset(state::gConfigItemKinds, 0, sizeof state::gConfigItemKinds);
    std::memset(gVarBankG, 0, sizeof gVarBankG);
    state::gSystemDefs = {};
    // Thirty-two voice entries, matching the FLT00 to FLT31 range that VoiceEntries checks.
    for (int i = 0; i < 32; ++i) sound::gVoiceFilterX[i] = sound::gVoiceFilterY[i] = state::gVoiceFilterLinks[i] = 0;
    for (int i = 0; i < 10; ++i) sound::gVolumeDefault[i] = 0;
    for (int i = 0; i < 7; ++i) sound::gVolumeSliderOfType[i] = 0;
  }
  // Lines are applied one after another, so a line can use what an earlier one set, as the FLT
  // entries use the sizes and offsets of FILTER_BUTTON, FILTER_VOLUME and FILTER_TEST.
  static void Lines(std::initializer_list<std::string> lines) {
    for (const std::string& line : lines) ApplySystemLine(line);
  }
};

TEST_F(DefinitionsTest, SysMesKeysAreExact) {
  state::gConfirmExitText = "old";
  ApplySysMesLine("CONFIRM_EXIT,Quit now?");
  EXPECT_EQ(state::gConfirmExitText, "Quit now?");
  // The "_sys_mes" keys are matched case-sensitively, so this line changes nothing.
  ApplySysMesLine("confirm_exit,lower case is not the key");
  EXPECT_EQ(state::gConfirmExitText, "Quit now?");
  ApplySysMesLine("CONFIRM_CANTSAVE,No:saving");  // a text ends at the next separator
  EXPECT_EQ(state::gConfirmCantSaveText, "No");
  ApplySysMesLine("CONFIRM_SAVEFAILED,>SYS_NOT_SAVED");
  EXPECT_EQ(state::gConfirmSaveFailedText, ">SYS_NOT_SAVED");
  ApplySysMesLine("CONFIRM_NOQUICKSAVE,None yet");
  EXPECT_EQ(state::gConfirmNoQuickSaveText, "None yet");
  // Three numbers are stored in order, and negative values are kept.
  ApplySysMesLine("CONFIRM_GRA,10,-4,1");
  EXPECT_EQ(state::gConfirmImageLayout[0], 10);
  EXPECT_EQ(state::gConfirmImageLayout[1], -4);
  EXPECT_EQ(state::gConfirmImageLayout[2], 1);
  // An empty line is passed through to show it is handled without any crash.
  ApplySysMesLine("");
}

// A speed line reads a count, a default index, a button width and height, then one x, y, value
// triple per button. Button 0 at (100, 50) of size 20 by 10 becomes item 90 as {100, 50, 120, 60},
// and button 2 becomes item 92.
TEST_F(DefinitionsTest, SpeedButtonsPlaceItemsAndSetTheDefault) {
  state::gConfigItemKinds[81] = 1;  // the text-speed slider: the buttons decide the speed
  gVarBankG[G::TextSpeed] = 1;
  // A lower-case key and spaces after the commas are both accepted here.
  Lines({"text_spd,3,1,20,10, 100,50,40, 130,50,120, 160,50,255"});
  EXPECT_EQ(state::gSystemDefs.textSpeedCount, 3);
  EXPECT_EQ(state::gConfig.settingDefaults[state::kSettingDefaultTextSpeed], 1);
  EXPECT_EQ(ItemAt(90), (Item{100, 50, 120, 60, 1}));
  EXPECT_EQ(ItemAt(92), (Item{160, 50, 180, 60, 1}));
  EXPECT_EQ(ItemAt(93).kind, 0);
  EXPECT_EQ(state::gSystemDefs.textSpeedValues[2], 255);
  // The setting and the default both name button 1, whose value 120 becomes the message speed.
  EXPECT_EQ(presentation::gMessageSpeed, 120);

  // The auto-speed buttons start at item 95, so button 1 at (3, 4) of size 5 becomes item 96, {3,
  // 4, 8, 9}.
  Lines({"AUTO_SPD,2,0,5,5,1,2,30,3,4,60"});
  EXPECT_EQ(state::gSystemDefs.autoSpeedCount, 2);
  EXPECT_EQ(ItemAt(96), (Item{3, 4, 8, 9, 1}));
  EXPECT_EQ(state::gSystemDefs.autoSpeedValues[1], 60);

  // Six buttons do not fit the table: the line is ignored.
  Lines({"TEXT_SPD,6,0,1,1,1,1,1,2,2,2,3,3,3,4,4,4,5,5,5,6,6,6", "AUTO_SPD,-1,0,1,1"});
  // A count of 6, and on the next line a count of -1, leave the counts from before.
  EXPECT_EQ(state::gSystemDefs.textSpeedCount, 3);
  EXPECT_EQ(state::gSystemDefs.autoSpeedCount, 2);
  // Item 95 still holds auto button 0, so the rejected six-button line wrote no items.
  EXPECT_EQ(ItemAt(95), (Item{1, 2, 6, 7, 1}));  // a sixth text button would have been item 95
}

// Unknown keys and blank or space-only lines are skipped without changing any value checked below.
TEST_F(DefinitionsTest, PlainKeys) {
  Lines({"VOLUME_KNOB,4", "TW_SAMPLE_TYPE,1", "SAVE_DEL_RECT,1,2,3,4", "QB_TYPE,1", "QB_OM_OFS,-2,3",
         "BLOG_DARK,10,20,30,128", "BLOG_TYPE,2", "BLOG_EXIT,5,6,7,8", "FILTER_PAGE,10,20,110,220",
         "FILTER_REVERSE,1", "FILTER_MATCH,1", "UNKNOWN_KEY,1", "  ", ""});
  const state::SystemDefinitions& d = state::gSystemDefs;
  EXPECT_EQ(d.sliderBarStep, 4);
  EXPECT_EQ(d.sampleWindowType, 1);
  EXPECT_EQ(d.saveDeleteRect.bottom, 4);
  EXPECT_EQ(d.quickButtonType, 1);
  EXPECT_EQ(d.quickButtonOnOffsetX, -2);
  EXPECT_EQ(d.quickButtonOnOffsetY, 3);
  EXPECT_EQ(d.backlogFillColour[3], 128);
  EXPECT_EQ(d.backlogButtonType, 2);
  EXPECT_EQ(d.backlogExitRect.left, 5);
  // FILTER_PAGE gives the four edges directly, not a width and height.
  EXPECT_EQ(ItemAt(89), (Item{10, 20, 110, 220, 1}));
  EXPECT_EQ(d.filterReverse, 1);
  EXPECT_EQ(sound::gFilterMatchPrefix, 1);
  // SetUp does not clear this global, so it is reset here for later tests.
  sound::gFilterMatchPrefix = 0;
}

// Numbers at the ends of 32 bits are held to +-2^20: the rects built from
// them (right = left + width, entry + offset) must not overflow.
TEST_F(DefinitionsTest, NumbersAreHeldToARangeTheirSumsFitIn) {
  // Each value at either 32-bit extreme is clamped to plus or minus kLimit.
  Lines({"FILTER_PAGE,-2147483648,-2147483648,2147483647,2147483647", "FILTER_BUTTON,2147483647,2147483647,"
         "2147483647,2147483647,-2147483648,-2147483648", "FLT03,name,2147483647,-2147483648,0"});
  constexpr int32_t kLimit = 1 << 20;
  EXPECT_EQ(ItemAt(89), (Item{-kLimit, -kLimit, kLimit, kLimit, 1}));
  EXPECT_EQ(state::gSystemDefs.filterButton.width, kLimit);
  // The mute button's left edge is x plus offset, kLimit + kLimit = 2 * kLimit; its top is y plus
  // offset, -kLimit + kLimit = 0; its right edge adds the width, for 3 * kLimit.
  EXPECT_EQ(ItemAt(164 + 6), (Item{2 * kLimit, 0, 3 * kLimit, kLimit, 1}));
  // The second mute button uses the negative offsets: kLimit - kLimit = 0 on the left, and -kLimit
  // - kLimit = -2 * kLimit at the top.
  EXPECT_EQ(ItemAt(165 + 6), (Item{0, -2 * kLimit, kLimit, -kLimit, 1}));
}

TEST_F(DefinitionsTest, HoverPicturesStayInsideTheTable) {
  // Reading the fields as first item, count, picture, x and y, this line covers items 10 to 12.
  Lines({"CFG_OM,10,3,7,-1,2"});
  for (int i = 10; i < 13; ++i) {
    EXPECT_EQ(state::gConfigItemHoverPictures[i], 7);
    EXPECT_EQ(state::gConfigItemHoverXs[i], -1);
    EXPECT_EQ(state::gConfigItemHoverYs[i], 2);
  }
  EXPECT_EQ(state::gConfigItemHoverPictures[13], 0);
  // Item 298 with count 3 would reach past the table, so the whole line is dropped and item 298
  // stays 0. A negative first item or a negative count is dropped the same way.
  Lines({"CFG_OM,298,3,9,0,0", "CFG_OM,-1,2,9,0,0", "CFG_OM,5,-2,9,0,0"});
  EXPECT_EQ(state::gConfigItemHoverPictures[298], 0);
  EXPECT_EQ(state::gConfigItemHoverPictures[299], 0);
  EXPECT_EQ(state::gConfigItemHoverPictures[5], 0);
  // Items 298 and 299 stay inside the table, so this line is applied.
  Lines({"CFG_OM,298,2,9,0,0"});
  EXPECT_EQ(state::gConfigItemHoverPictures[299], 9);
  // SetUp does not clear the hover tables, so they are emptied here.
  for (int i = 0; i < state::kConfigItemCount; ++i) state::gConfigItemHoverPictures[i] = state::gConfigItemHoverXs[i] = state::gConfigItemHoverYs[i] = 0;
}

TEST_F(DefinitionsTest, VoiceEntries) {
  // A mute button is 16 by 8, at offset (0, 20) for the first and (20, 20) for the second. The
  // volume slider is 100 by 10 at offset (40, 0), and the test button is 12 by 12 at (150, 0).
  Lines({"FILTER_BUTTON,16,8,0,20,20,20", "FILTER_VOLUME,100,10,40,0", "FILTER_TEST,12,12,150,0"});
  gVarBankG[G::VoiceVolumes + 4] = 99;  // a setting already there stays
  Lines({"FLT03,mio,300,100,200", "flt04,ren,300,130,180", "FLT05,aki,-1,2,50", "FLT07,same,10,10,1"});
  EXPECT_EQ(sound::gVoiceFilterNames[3], "MIO");  // the whole line is upper-cased
  EXPECT_EQ(sound::gVoiceFilterX[3], 300);
  EXPECT_EQ(state::gConfig.voiceVolumeDefaults[3], 200);
  // SetUp zeroed the bank, so the default 200 is also copied into the setting.
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 3], 200);
  EXPECT_EQ(state::gConfig.voiceVolumeDefaults[4], 180);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 4], 99);
  // The mute items for entry e are 164 + 2e and 165 + 2e. For entry 3 at (300, 100), the first
  // mute button is (300 + 0, 100 + 20) extended by 16 by 8.
  EXPECT_EQ(ItemAt(164 + 6), (Item{300, 120, 316, 128, 1}));
  EXPECT_EQ(ItemAt(165 + 6), (Item{320, 120, 336, 128, 1}));
  // Slider item 100 + e is (300 + 40, 100) extended by 100 by 10, with kind 2 unlike the buttons.
  EXPECT_EQ(ItemAt(100 + 3), (Item{340, 100, 440, 110, 2}));
  EXPECT_EQ(ItemAt(132 + 3), (Item{450, 100, 462, 112, 1}));
  EXPECT_EQ(state::gVoiceFilterLinks[3], 0);

  // x -1: no controls, the entry follows entry 2.
  for (int item : {100 + 5, 132 + 5, 164 + 10, 165 + 10}) EXPECT_EQ(state::gConfigItemKinds[item], 0) << item;
  // Entry 5 with x -1 gets no items and is linked to entry 2, while its y field, 2, is still
  // stored.
  EXPECT_EQ(state::gVoiceFilterLinks[5], 2);
  EXPECT_EQ(sound::gVoiceFilterY[5], 2);

  // Equal offsets for both mute buttons: only the first exists.
  Lines({"FILTER_BUTTON,16,8,5,5,5,5", "FLT08,x,0,0,1"});
  EXPECT_EQ(state::gConfigItemKinds[164 + 16], 1);
  EXPECT_EQ(state::gConfigItemKinds[165 + 16], 0);

  // Entry numbers outside 0-31, or without digits, are ignored.
  Lines({"FLT32,bad,1,1,1", "FLTAB,bad,1,1,1", "FLT,bad,1,1,1", "FLT-1,bad,1,1,1"});
  for (int i = 0; i < 32; ++i) EXPECT_NE(sound::gVoiceFilterNames[i], "BAD") << i;
  // A single digit after FLT is a valid entry number.
  Lines({"FLT9,single,1,1,1"});
  EXPECT_EQ(sound::gVoiceFilterNames[9], "SINGLE");
  // The names are not cleared by SetUp.
  for (std::string& name : sound::gVoiceFilterNames) name.clear();
}

// The prefixed keys are tried in order: "VOL_SET" before "VOL_SE",
// "VOL_TEST_SIZE" before the test buttons.
TEST_F(DefinitionsTest, VolumeKeysByPrefix) {
  // VOL_SET fields are slider, x, y, default, mute 1 x and y, mute 2 x and y, then the mute width
  // and height. A mute size of 0 means the shared VOL_MUTE_SIZE.
  Lines({"VOL_SET3,3,100,200,0,10,20,30,40,0,0", "VOL_SE,4", "VOL_SET_X,12,1,1,1", "VOL_SET,-1,1,1,1",
         "VOL_MASTER,9", "VOL_BGM2,1", "VOL_BGCV,6", "VOL_TEST_SIZE,30,20", "VOL_TEST_SE,5,6,", "VOL_TEST_BGCV,7,8,BV",
         "VOL_BAR_SIZE,50,10", "VOL_BTN+,60,0", "VOL_BTN-,-20,0", "VOL_BTN_SIZE,8,9", "VOL_MUTE_SIZE,11,12"});
  const state::SystemDefinitions& d = state::gSystemDefs;
  EXPECT_EQ(d.volumeBarX[3], 100);
  EXPECT_EQ(d.volumeBarY[3], 200);
  EXPECT_EQ(sound::gVolumeDefault[3], 255);  // a default of 0 becomes 255
  EXPECT_EQ(d.volumeMuteX[3], 10);
  EXPECT_EQ(d.volumeMute2Y[3], 40);
  EXPECT_EQ(sound::gVolumeSliderOfType[3], 4);  // "VOL_SE"
  EXPECT_EQ(sound::gVolumeSliderOfType[0], 9);
  EXPECT_EQ(sound::gVolumeSliderOfType[1], 1);
  EXPECT_EQ(sound::gVolumeSliderOfType[6], 6);
  EXPECT_EQ(d.volumeTestSize.width, 30);
  EXPECT_EQ(d.volumeTestX[1], 5);
  // An empty name field gives "TEST_SE", as this check shows.
  EXPECT_EQ(state::gVolTestSoundNames[1], "TEST_SE");
  EXPECT_EQ(state::gVolTestSoundNames[4], "BV");
  EXPECT_EQ(d.volumeBarSize.height, 10);
  EXPECT_EQ(d.volumePlusX, 60);
  EXPECT_EQ(d.volumeMinusX, -20);
  EXPECT_EQ(d.volumeStepButtonSize.height, 9);
  EXPECT_EQ(d.volumeMuteSize.width, 11);

  state::gConfig.extendedVolumes = 1;
  // The extended page marks these items as present, and ApplyExtendedVolumeItems is expected to
  // clear them.
  for (int item = 19; item <= 28; ++item) state::gConfigItemKinds[item] = 1;
  state::gConfigItemKinds[87] = state::gConfigItemKinds[88] = state::gConfigItemKinds[230] = 1;
  ApplyExtendedVolumeItems();
  // Slider 3's bar is item 240 + 3 at (100, 200), sized by VOL_BAR_SIZE 50 by 10.
  EXPECT_EQ(ItemAt(243), (Item{100, 200, 150, 210, 1}));
  // Mute 1 of slider 3 is item 250 + 2 * 3 at (10, 20), sized by the shared 11 by 12.
  EXPECT_EQ(ItemAt(256), (Item{10, 20, 21, 32, 1}));  // the shared mute size
  EXPECT_EQ(state::gConfigItemKinds[257], 0);
  // The plus button is item 280 + 3 at x + 60, and the minus button, item 290 + 3, is at x - 20.
  // Both are 8 by 9.
  EXPECT_EQ(ItemAt(283), (Item{160, 200, 168, 209, 1}));
  EXPECT_EQ(ItemAt(293), (Item{80, 200, 88, 209, 1}));
  // VOL_TEST_SE is type 1, so it becomes item 270 + 1 at (5, 6), sized 30 by 20.
  EXPECT_EQ(ItemAt(271), (Item{5, 6, 35, 26, 1}));
  EXPECT_EQ(state::gConfigItemKinds[270], 0);
  for (int item : {19, 22, 23, 28, 87, 88, 230}) EXPECT_EQ(state::gConfigItemKinds[item], 0) << item;
  EXPECT_EQ(gVarBankG[G::ExtVolumes + 3], 255);  // all ten were 0: they take the defaults

  // A slider with its own mute size has two mute buttons of that size.
  Lines({"VOL_SET,2,1,1,80,40,50,60,70,9,7"});
  // One setting is no longer 0, so this call copies no defaults into the settings.
  gVarBankG[G::ExtVolumes] = 1;
  ApplyExtendedVolumeItems();
  // Slider 2 has its own 9 by 7 mute size, so it gets mute items 254 and 255, one for each
  // position.
  EXPECT_EQ(ItemAt(254), (Item{40, 50, 49, 57, 1}));
  EXPECT_EQ(ItemAt(255), (Item{60, 70, 69, 77, 1}));
  EXPECT_EQ(gVarBankG[G::ExtVolumes + 2], 0);  // settings already made stay (the default is 80 now)
  EXPECT_EQ(gVarBankG[G::ExtVolumes + 3], 255);
  // These tables are not cleared by SetUp.
  for (int& v : sound::gVolumeSliderOfType) v = 0;
  for (std::string& s : state::gVolTestSoundNames) s.clear();
}

// With no VOL_SET line, the call leaves no volume items on the extended page, and every item ends
// with kind 0.
TEST_F(DefinitionsTest, ExtendedPageWithoutSlidersHasNoVolumeItems) {
  state::gConfig.extendedVolumes = 1;
  for (int item = 19; item <= 28; ++item) state::gConfigItemKinds[item] = 1;
  ApplyExtendedVolumeItems();
  for (int item = 0; item < state::kConfigItemCount; ++item) EXPECT_EQ(state::gConfigItemKinds[item], 0) << item;
}

TEST_F(DefinitionsTest, GaijiCharactersAndTheirLimit) {
  for (int32_t& g : presentation::gGaijiGraphs) g = -1;
  // These are three two-byte characters, each of which names its picture.
  Lines({"GAIJI,\x81\x9f\x81\x9e\x81\x9a"});
  EXPECT_EQ(presentation::gGaijiChars, "\x81\x9f\x81\x9e\x81\x9a");
  // No picture archives here: each looked-up picture is missing.
  EXPECT_EQ(presentation::gGaijiGraphs[0], -1);
  // Here 101 two-byte characters are too many, so the line is ignored and the earlier characters
  // stay.
  std::string tooMany;
  for (int i = 0; i < 101; ++i) tooMany += "\x81\x9f";
  Lines({"GAIJI," + tooMany});
  EXPECT_EQ(presentation::gGaijiChars, "\x81\x9f\x81\x9e\x81\x9a");
  presentation::gGaijiChars.clear();
}

// Both entries read from a script archive; a missing "_sys_mes" keeps the defaults.
class DefinitionEntriesTest : public test::InterpreterTest {};

TEST_F(DefinitionEntriesTest, ReadFromTheArchive) {
  state::gConfig.extendedVolumes = 0;
  // The count from an earlier read is reset to 0 even though the "_system" text has no speed line.
  state::gSystemDefs.textSpeedCount = 4;  // from an earlier read: the count starts again at 0
  Scripts({{"_start", "*END\n"}, {"_system", "qb_type,1\nFLT00,mio,1,2,3\n"}});
  state::gConfirmExitText = "changed";
  LoadSystemDefinitions();
  // With no "_sys_mes" entry, the built-in texts replace "changed".
  EXPECT_EQ(state::gConfirmExitText, Sjis("ゲームを終了しますか？"));
  EXPECT_EQ(state::gConfirmCantSaveText, Sjis("通常セーブ不可ページです"));
  EXPECT_EQ(state::gConfirmSaveFailedText, Sjis("セーブできませんでした"));
  EXPECT_EQ(state::gConfirmNoQuickSaveText, Sjis("Ｑセーブがありません"));
  EXPECT_EQ(state::gSystemDefs.quickButtonType, 1);
  EXPECT_EQ(state::gSystemDefs.textSpeedCount, 0);
  EXPECT_EQ(sound::gVoiceFilterNames[0], "MIO");

  // This archive has "_sys_mes" but no "_system".
  Scripts({{"_start", "*END\n"}, {"_sys_mes", "CONFIRM_EXIT," + std::string("終わる？") + "\n"}});
  LoadSystemDefinitions();
  EXPECT_EQ(state::gConfirmExitText, Sjis("終わる？"));
}

// Each two-byte character of "GAIJI" is the name of its picture.
TEST_F(DefinitionEntriesTest, GaijiPicturesLoad) {
  // A value of -1 marks a character without a picture.
  for (int32_t& g : presentation::gGaijiGraphs) g = -1;
  test::WritePngArchive({{Sjis("◆"), 2, 2, std::vector<uint32_t>(4, 0xFF102030u)},
                         {Sjis("◇"), 1, 1, {0xFF000000u}},
                         {Sjis("★"), 1, 1, {0xFF000000u}}});
  Scripts({{"_start", "*END\n"}, {"_system", "GAIJI,◆◇★☆\n"}});
  LoadSystemDefinitions();
  EXPECT_EQ(presentation::gGaijiChars, Sjis("◆◇★☆"));
  for (int k = 0; k < 3; ++k) EXPECT_GE(presentation::gGaijiGraphs[k], 0) << k;
  // The fourth character has no picture in the archive, so its handle stays -1.
  EXPECT_EQ(presentation::gGaijiGraphs[3], -1);  // no picture for it
  int w = 0, h = 0;
  // A width of 2 confirms that the first handle is the 2 by 2 picture.
  platform::KitGetSoftImageSize(presentation::gGaijiGraphs[0], &w, &h);
  EXPECT_EQ(w, 2);
  // The images are deleted and the handles reset so that later tests start with none loaded.
  for (int32_t& g : presentation::gGaijiGraphs) {
    platform::KitDeleteSoftImage(g);
    g = -1;
  }
  presentation::gGaijiChars.clear();
}

}  // namespace
}  // namespace koru::core
