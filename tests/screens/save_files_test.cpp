// The two save file formats at their byte offsets, the global file's merge and
// replace writes, its checks at start-up, and the slot file's text block.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/startup.h"
#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "screens/save_files.h"
#include "state/config_record.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/scratch_folder.h"
#include "tests/core/interpreter_support.h"
#include "tests/support/planted_fifo.h"

namespace koru::screens {
namespace {

using namespace state;
namespace G = state::SettingSlot;

// Reads four bytes as a little-endian unsigned value; the top byte is widened to uint32_t before
// the 24-bit shift, because a promoted int shifted there overflows whenever that byte's top bit is
// set.
uint32_t U32At(const std::vector<uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// Little-endian 16-bit read, cast to int16_t so that bytes FE FF come back as -2 rather than
// 65534.
int16_t I16At(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(b[at] | (b[at + 1] << 8)); }
// Reads up to the next NUL; the caller must be sure a NUL lies inside the buffer.
std::string StringAt(const std::vector<uint8_t>& b, std::size_t at) { return reinterpret_cast<const char*>(b.data() + at); }

// Every bank and the read lines, then the other two flag areas of the global file.
void ClearGlobalData() {
  test::ClearVariableBanks();
  std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  std::memset(gSpareSystemFlagBytes, 0, sizeof gSpareSystemFlagBytes);
}

// Each test gets an empty save folder of its own with gSaveFolder pointing at it and the global
// flag and bank areas zeroed, so no file or bit from another test can leak in.
class SaveFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = test::ScratchFolder() / "save";
    // Removing first drops anything left behind by an earlier run that stopped before TearDown.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // SaveFilePath builds every path from gSaveFolder, so this must be set before any read or
    // write.
    screens::gSaveFolder = folder_.string();
    ClearGlobalData();
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
  }
  // Whole file as bytes; a file that is not there gives an empty vector because the unopened
  // stream yields no characters.
  std::vector<uint8_t> FileBytes(int slot) const {
    std::ifstream in(SaveFilePath(slot), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Writes the bytes directly, not through the atomic writer, so a test can plant damaged or
  // odd-sized files; the temporary stream closes at the end of the statement.
  void WriteFile(int slot, const std::vector<uint8_t>& bytes) const {
    std::ofstream(SaveFilePath(slot), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path folder_;
};

// Slot numbers are padded to at least two digits and never cut: 7 gives "07" and 123 stays "123".
TEST(SaveFileNames, AtLeastTwoDigitsInTheSaveFolder) {
  const std::string old = screens::gSaveFolder;
  screens::gSaveFolder = "";
  EXPECT_EQ(SaveFilePath(0), "save/save00.sav");  // the data folder's "save" when none is set
  screens::gSaveFolder = "save";
  EXPECT_EQ(SaveFilePath(7), "save/save07.sav");
  EXPECT_EQ(SaveFilePath(123), "save/save123.sav");
  // gSaveFolder is global state and must be put back for later tests.
  screens::gSaveFolder = old;
}

// --- The global file -------------------------------------------------------------------

TEST_F(SaveFolderTest, GlobalImageHasEveryAreaAtItsOffset) {
  state::gReadLineFlags[0] = 0x81;
  state::gReadLineFlags[65535] = 0x42;
  state::gSeenPictureFlags[0] = 0x11;
  state::gSeenPictureFlags[2047] = 0x22;
  gSpareSystemFlagBytes[0] = 0x33;
  gSpareSystemFlagBytes[511] = 0x44;
  state::gVarBankE[0] = 0x55;
  state::gVarBankE[124] = 0x66;
  // Stored as two's complement, so the file holds FE FF FF FF.
  state::gVarBankG[0] = -2;
  state::gVarBankG[99] = 0x01020304;
  state::gVarBankB[19999] = 0x77;  // a game's byte, not global
  state::gVarBankB[20000] = 0x88;
  state::gVarBankB[29999] = 0x99;
  // Only bytes 0 and 3 of the existing file are set, to show that the four header bytes are taken
  // from it even by a Replace write.
  std::vector<uint8_t> existing(kGlobalSaveSize, 0);
  existing[0] = 'K';
  existing[3] = 'R';

  const std::vector<uint8_t> image = BuildGlobalSaveImage(existing, GlobalWrite::Replace);
  // 4 header + 65536 read-line + 2048 picture + 512 spare + 125 E + 400 G (100 int32) + 4 CRC +
  // 10000 B bytes (B20000-B29999) = 78629.
  ASSERT_EQ(image.size(), 78629u);
  EXPECT_EQ(image[0], 'K');  // kept from the file already there
  EXPECT_EQ(image[3], 'R');
  EXPECT_EQ(image[4], 0x81);
  EXPECT_EQ(image[4 + 65535], 0x42);
  EXPECT_EQ(image[65540], 0x11);
  EXPECT_EQ(image[65540 + 2047], 0x22);
  EXPECT_EQ(image[67588], 0x33);
  EXPECT_EQ(image[67588 + 511], 0x44);
  EXPECT_EQ(image[68100], 0x55);
  EXPECT_EQ(image[68100 + 124], 0x66);
  // G starts at 68225, straight after E's 125 bytes at 68100.
  EXPECT_EQ(U32At(image, 68225), 0xFFFFFFFEu);
  EXPECT_EQ(U32At(image, 68225 + 4 * 99), 0x01020304u);
  // zlib inverts both its seed and its result, so a seed of 0xFFFFFFFF and the outer ~ cancel both
  // inversions; the sum covers bytes 0 to 68624 and so leaves out the B area.
  EXPECT_EQ(U32At(image, 68625), static_cast<uint32_t>(~crc32(0xFFFFFFFFu, image.data(), 68625)));  // start 0, no inversion
  // B19999 at index 19999 is not in the image; the B area begins with B20000.
  EXPECT_EQ(image[68629], 0x88);
  EXPECT_EQ(image[78628], 0x99);
  EXPECT_TRUE(IsValidGlobalSaveImage(image));
}

// Merge ORs memory into the flags already on disk; OverwriteGlobalSaveData writes memory alone.
TEST_F(SaveFolderTest, OrdinaryWritesKeepTheUnionAndTheReplacingWriteClears) {
  state::SetReadLineFlag(10);
  state::SetGlobalFlag(5);
  state::gSeenPictureFlags[3] = 0x01;
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  ClearGlobalData();
  state::SetReadLineFlag(20);
  state::gSeenPictureFlags[3] = 0x02;
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));

  std::vector<uint8_t> file = FileBytes(0);
  ASSERT_TRUE(IsValidGlobalSaveImage(file));
  EXPECT_EQ(file[4 + 10 / 8] & (1 << (10 % 8)), 1 << (10 % 8));
  EXPECT_EQ(file[4 + 20 / 8] & (1 << (20 % 8)), 1 << (20 % 8));
  // 0x01 from the first write ORed with 0x02 from the second.
  EXPECT_EQ(file[65540 + 3], 0x03);
  // Global flag 5 is bit 5 of the E area's first byte.
  EXPECT_EQ(file[68100] & (1 << 5), 1 << 5);  // E5 survives a write that did not hold it

  // After FLAGSET clears E5 (and the lines are forgotten) the file follows memory.
  ClearGlobalData();
  state::SetReadLineFlag(30);
  ASSERT_TRUE(OverwriteGlobalSaveData());
  file = FileBytes(0);
  EXPECT_EQ(file[4 + 10 / 8], 0);
  EXPECT_EQ(file[4 + 20 / 8] & (1 << (20 % 8)), 0);
  EXPECT_NE(file[4 + 30 / 8] & (1 << (30 % 8)), 0);
  EXPECT_EQ(file[65540 + 3], 0);
  EXPECT_EQ(file[68100], 0);
}

// At start-up the file's flags are ORed into memory, while its G settings and global B bytes
// replace what memory holds.
TEST_F(SaveFolderTest, StartUpReadMergesFlagsAndReplacesSettings) {
  state::SetReadLineFlag(7);
  state::gVarBankG[G::TextSpeed] = 42;
  state::gVarBankB[25000] = 9;
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  ClearGlobalData();
  state::SetReadLineFlag(8);  // already in memory: stays
  state::gVarBankG[G::TextSpeed] = 1;

  EXPECT_EQ(LoadGlobalSaveData(), GlobalRead::Loaded);
  EXPECT_EQ(state::TestReadLineFlag(7), 1);
  EXPECT_EQ(state::TestReadLineFlag(8), 1);
  EXPECT_EQ(state::gVarBankG[G::TextSpeed], 42);
  EXPECT_EQ(state::gVarBankB[25000], 9);
}

// A first start, a damaged file and a short one all start from the record's
// defaults, not from zeros; a damaged global B byte is outside the checksum.
TEST_F(SaveFolderTest, DamagedOrShortGlobalFileGivesTheDefaults) {
  // These defaults are applied whenever the load result is not Loaded, including a first start
  // with no file.
  state::gConfig.settingDefaults[state::kSettingDefaultRightClick] = 3;
  state::gConfig.settingDefaults[state::kSettingDefaultTextSpeed] = 0;  // read as 100
  state::gConfig.settingDefaults[state::kSettingDefaultAutoSpeed] = 60;
  state::gConfig.defaultWindowOpacity = 200;
  state::SetReadLineFlag(7);
  state::SetGlobalFlag(3);
  state::gVarBankG[G::TextSpeed] = 42;
  state::gVarBankB[25000] = 9;
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  const std::vector<uint8_t> good = FileBytes(0);

  // present false means the file is removed and not written again, which gives Missing rather than
  // Damaged.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool present;
  };
  std::vector<uint8_t> flippedLine = good;
  // One bit in the read-line area, which lies inside the checksum.
  flippedLine[4 + 100] ^= 0x10;
  std::vector<uint8_t> flippedSetting = good;
  // Low bit of the TextSpeed setting, also inside the checksum.
  flippedSetting[68225 + 4 * G::TextSpeed] ^= 0x01;
  // One byte short: a size that does not match counts as damage even though the lost byte is in
  // the unchecked B area.
  const std::vector<uint8_t> shortFile(good.begin(), good.end() - 1);
  for (const Case& c : {Case{"read-line byte", flippedLine, true}, Case{"setting byte", flippedSetting, true},
                        Case{"short", shortFile, true}, Case{"missing", {}, false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(SaveFilePath(0));
    if (c.present) WriteFile(0, c.bytes);
    // State set in memory just before each load shows that a failed load clears memory as well
    // instead of only ignoring the file.
    state::SetReadLineFlag(9);
    state::gVarBankB[26000] = 4;
    EXPECT_EQ(LoadGlobalSaveData(), c.present ? GlobalRead::Damaged : GlobalRead::Missing);
    EXPECT_EQ(state::TestReadLineFlag(7), 0);
    EXPECT_EQ(state::TestReadLineFlag(9), 0);
    EXPECT_EQ(state::TestGlobalFlag(3), 0);
    EXPECT_EQ(state::gVarBankB[25000], 0);
    EXPECT_EQ(state::gVarBankB[26000], 0);
    EXPECT_EQ(state::gVarBankG[G::RightClickAction], 3);
    EXPECT_EQ(state::gVarBankG[G::TextSpeed], 100);
    EXPECT_EQ(state::gVarBankG[G::AutoSpeed], 60);
    EXPECT_EQ(state::gVarBankG[G::WindowOpacity], 200);
  }

  // Offset 68629 + 5000 is B25000; the B area lies past the checksum, so the flipped byte loads as
  // 9 ^ 0xFF = 246.
  std::vector<uint8_t> flippedB = good;
  flippedB[68629 + 5000] ^= 0xFF;
  WriteFile(0, flippedB);
  EXPECT_EQ(LoadGlobalSaveData(), GlobalRead::Loaded);
  EXPECT_EQ(state::gVarBankB[25000], 9 ^ 0xFF);
}

// Bits of a file that failed its check are not trusted: the next write starts
// from zeros instead of giving them a valid checksum.
TEST_F(SaveFolderTest, WriteDoesNotMergeFromADamagedFile) {
  // A file of the right size, so only its checksum can mark it as damaged.
  std::vector<uint8_t> damaged(kGlobalSaveSize, 0);
  damaged[4] = 0xFF;  // read lines 0-7, with no valid CRC
  WriteFile(0, damaged);
  state::SetReadLineFlag(100);
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  const std::vector<uint8_t> file = FileBytes(0);
  ASSERT_TRUE(IsValidGlobalSaveImage(file));
  EXPECT_EQ(file[4], 0);
  EXPECT_NE(file[4 + 100 / 8], 0);
}

TEST_F(SaveFolderTest, FailedGlobalWriteLeavesTheOldFileAsItWas) {
  state::SetReadLineFlag(1);
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  const std::vector<uint8_t> before = FileBytes(0);
  state::SetReadLineFlag(2);
  state::gVarBankG[0] = 77;
  // Makes the atomic writer fail before its rename, so the target must keep its old bytes; Merge
  // and Overwrite both go through it.
  platform::gAtomicWriteFailBeforeRename = true;
  EXPECT_FALSE(WriteGlobalSaveData(GlobalWrite::Merge));
  EXPECT_FALSE(OverwriteGlobalSaveData());
  // The fault switch is global and would break later tests if left on.
  platform::gAtomicWriteFailBeforeRename = false;
  EXPECT_EQ(FileBytes(0), before);
}

// A global file that is there but cannot be read holds progress that memory
// does not: neither the start-up read nor a write at that moment may lead to
// defaults written over it.
TEST_F(SaveFolderTest, AnUnreadableGlobalFileIsNeverWrittenOver) {
  state::SetReadLineFlag(5);
  gVarBankG[G::TextSpeed] = 42;
  ASSERT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
  const std::vector<uint8_t> progress = FileBytes(0);
  ClearGlobalData();

  // An open error makes the start-up read report Missing even though the file exists.
  platform::gRegularFileOpenFault = EMFILE;
  EXPECT_EQ(LoadGlobalSaveData(), GlobalRead::Missing);
  platform::gRegularFileOpenFault = 0;
  // After a start-up read that could not read the file, writes are refused, since memory lacks the
  // progress the file holds.
  EXPECT_FALSE(WriteGlobalSaveData(GlobalWrite::Merge)) << "unreadable at start-up";
  EXPECT_FALSE(OverwriteGlobalSaveData());
  EXPECT_EQ(FileBytes(0), progress);

  // A successful load lifts that refusal.
  EXPECT_EQ(LoadGlobalSaveData(), GlobalRead::Loaded);
  EXPECT_EQ(gVarBankG[G::TextSpeed], 42);
  platform::gRegularFileOpenFault = EIO;
  // Even a Replace write reads the file already there for its header bytes, so an open fault at
  // write time refuses it as well.
  EXPECT_FALSE(WriteGlobalSaveData(GlobalWrite::Replace)) << "unreadable now";
  platform::gRegularFileOpenFault = 0;
  EXPECT_EQ(FileBytes(0), progress);
  // With the fault cleared the refusal does not persist.
  EXPECT_TRUE(WriteGlobalSaveData(GlobalWrite::Merge));
}

// A file that is not a regular file is treated like an unreadable one: no blocking open,
// first-start defaults, and no writes.
TEST_F(SaveFolderTest, AFifoInPlaceOfTheGlobalFileDoesNotHangTheStart) {
  test::PlantedFifo fifo(SaveFilePath(0));
  ASSERT_TRUE(fifo.made());
  gVarBankG[G::TextSpeed] = 9;
  EXPECT_EQ(LoadGlobalSaveData(), GlobalRead::Missing);
  EXPECT_FALSE(fifo.hung());
  // 9 is not what the first-start defaults put there, so a change shows they were applied.
  EXPECT_NE(gVarBankG[G::TextSpeed], 9) << "the defaults of a first start";
  EXPECT_FALSE(WriteGlobalSaveData(GlobalWrite::Merge));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadWholeFile(SaveFilePath(1), 100, bytes)) << "no slot file either";
}

// --- Slot files ------------------------------------------------------------------------

SlotSave SampleSave(int w, int h) {
  // Distinct names with gaps left empty, so every fixed-count array shows its length in the
  // encoded run of strings.
  SlotSave s;
  s.header = "2024/03/05 07:08:09\nTitle";
  s.mainScript = "MAIN";
  s.callStackNames[0] = "CALLER0";
  s.callStackNames[9] = "CALLER9";
  s.bgName = "BG01";
  s.overlayName = "OVL";
  s.maskName = "RULE";
  s.spriteNames[0] = "SPR0";
  s.spriteNames[39] = "SPR39";
  s.speakerPlateName = "Speaker";
  s.lastVoiceName = "V001";
  s.thumbnailName = "THM";
  s.pageText = "line one\nline two";
  s.nameSlots[0] = "N4";
  s.nameSlots[5] = "N9";
  s.loopSoundName = "LOOP";
  s.objectNames[31] = "OBJ31";
  s.faceName = "FACE";
  s.customWindowName = "WIN";
  s.pageSpeaker = "PS";
  s.pageVoices = "PV";
  s.bgAnimName = "ANIM";
  s.backgroundVoices = "BGV";
  s.effectNames[4] = "EFF4";
  s.effectBaseNames[0] = "BASE0";
  // Each page is {text, background, speaker and voices, sprites}, newest first; the encoder writes
  // them in the order 3, 1, 2, 0.
  s.backlogPages = {{"newest text", "bg2", "sp2", "spr2"}, {"older text", "bg1", "sp1", "spr1"}};
  // Four bytes per pixel.
  s.thumbnail.assign(static_cast<std::size_t>(w * h * 4), 0);
  // The pattern i * 7 wraps every 256 bytes, so a shifted copy would not match.
  for (std::size_t i = 0; i < s.thumbnail.size(); ++i) s.thumbnail[i] = static_cast<uint8_t>(i * 7);
  s.banks.assign(kSlotBanksSize, 0);
  for (std::size_t i = 0; i < s.banks.size(); ++i) s.banks[i] = static_cast<uint8_t>(i * 13 + 1);
  return s;
}

TEST(SlotFile, LayoutAtItsOffsets) {
  constexpr int w = 160, h = 120;
  const SlotSave save = SampleSave(w, h);
  const std::vector<uint8_t> bytes = EncodeSlotSave(save, w, h);
  // 32768 text block + 160 * 120 * 4 = 76800 thumbnail + 67250 banks = 176818.
  ASSERT_EQ(bytes.size(), 176818u);
  ASSERT_EQ(SlotFileSize(w, h), 176818u);
  // The first int16 is the number of backlog pages.
  EXPECT_EQ(I16At(bytes, 0), 2);
  EXPECT_EQ(StringAt(bytes, 2), save.header);

  // The strings follow each other in the order of the format.
  std::size_t at = 2;
  std::vector<std::string> expected = {save.header, "MAIN", "CALLER0"};
  for (int i = 1; i < 9; ++i) expected.push_back("");
  expected.insert(expected.end(), {"CALLER9", "BG01", "OVL", "RULE", "SPR0"});
  for (int i = 1; i < 39; ++i) expected.push_back("");
  expected.insert(expected.end(), {"SPR39", "Speaker", "V001", "THM", "line one\nline two", "N4", "", "", "", "", "N9",
                                   "LOOP"});
  for (int i = 0; i < 31; ++i) expected.push_back("");
  expected.insert(expected.end(), {"OBJ31", "FACE", "WIN", "PS", "PV", "ANIM", "BGV", "", "", "", "", "EFF4", "BASE0",
                                   "", "", "", "",
                                   // backlog pages, newest first: sprites, background, speaker and voices, text
                                   "spr2", "bg2", "sp2", "newest text", "spr1", "bg1", "sp1", "older text"});
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(StringAt(bytes, at), expected[i]) << "string " << i;
    // Each string is followed by its NUL.
    at += expected[i].size() + 1;
  }
  EXPECT_EQ(bytes[at], 0);

  // The thumbnail starts straight after the fixed 32768-byte text block.
  EXPECT_TRUE(std::equal(save.thumbnail.begin(), save.thumbnail.end(), bytes.begin() + 32768));
  EXPECT_TRUE(std::equal(save.banks.begin(), save.banks.end(), bytes.begin() + 32768 + w * h * 4));

  SlotSave back;
  ASSERT_TRUE(DecodeSlotSave(bytes, w, h, back));
  EXPECT_EQ(back.header, save.header);
  EXPECT_EQ(back.spriteNames, save.spriteNames);
  EXPECT_EQ(back.objectNames, save.objectNames);
  EXPECT_EQ(back.nameSlots, save.nameSlots);
  EXPECT_EQ(back.effectNames, save.effectNames);
  EXPECT_EQ(back.effectBaseNames, save.effectBaseNames);
  EXPECT_EQ(back.backlogPages, save.backlogPages);
  EXPECT_EQ(back.pageText, save.pageText);
  EXPECT_EQ(back.backgroundVoices, "BGV");
  EXPECT_EQ(back.thumbnail, save.thumbnail);
  EXPECT_EQ(back.banks, save.banks);
}

// Banks: V int16 at 0, B at 20000, F at 50000, D int32 at 51250, R at 55250, L int16 at 59250, the
// L block's S copy at 61250, and S at 63250 to 67250.
TEST(SlotFile, BanksAtTheirOffsets) {
  // S is cleared so that its values and the copy taken from it are known.
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  state::gVarBankV[0] = -2;
  state::gVarBankV[9999] = 0x1234;
  state::gVarBankB[0] = 1;
  state::gVarBankB[29999] = 2;
  state::gVarBankF[1249] = 3;
  state::gVarBankD[999] = -5;
  state::gVarBankR[0] = 0x0A0B0C0D;
  state::gVarBankL[9][99] = -3;
  state::gVarBankS[499] = 0x11223344;
  state::gVarBankS[999] = 6;
  const std::vector<uint8_t> banks = CaptureSlotBanks();
  ASSERT_EQ(banks.size(), 67250u);
  EXPECT_EQ(I16At(banks, 0), -2);
  EXPECT_EQ(I16At(banks, 19998), 0x1234);
  EXPECT_EQ(banks[20000], 1);
  EXPECT_EQ(banks[49999], 2);
  EXPECT_EQ(banks[50000 + 1249], 3);
  EXPECT_EQ(U32At(banks, 51250 + 4 * 999), static_cast<uint32_t>(-5));
  EXPECT_EQ(U32At(banks, 55250), 0x0A0B0C0Du);
  // L is row-major: L[9][99] is element 999, which is byte 1998.
  EXPECT_EQ(I16At(banks, 59250 + 1998), -3);
  EXPECT_EQ(U32At(banks, 61250 + 4 * 499), 0x11223344u);  // the L block's copy of S0-S499
  EXPECT_EQ(U32At(banks, 63250 + 4 * 499), 0x11223344u);
  EXPECT_EQ(U32At(banks, 63250 + 4 * 999), 6u);

  // Zeroing the banks shows that RestoreSlotBanks writes them back.
  std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
  std::memset(state::gVarBankB, 0, sizeof state::gVarBankB);
  std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  std::memset(state::gVarBankL, 0, sizeof state::gVarBankL);
  RestoreSlotBanks(banks);
  EXPECT_EQ(state::gVarBankV[9999], 0x1234);
  EXPECT_EQ(state::gVarBankB[29999], 2);
  EXPECT_EQ(state::gVarBankL[9][99], -3);
  EXPECT_EQ(state::gVarBankS[999], 6);
  SlotSave save;
  save.banks = banks;
  // SavedSValue reads from a save's banks without touching memory; index 1000 lies past the 1000 S
  // values and gives 0.
  EXPECT_EQ(SavedSValue(save, 499), 0x11223344);
  EXPECT_EQ(SavedSValue(save, 1000), 0);

  // A copy of its own in the L block: written there, read back from there, and
  // never into the bank, which the S part sets.
  std::vector<int32_t> copy(state::gVarBankS, state::gVarBankS + kSCopyCount);
  copy[70] = 430;
  // With a pointer, the L block's S copy is taken from that array instead of from the bank.
  save.banks = CaptureSlotBanks(copy.data());
  EXPECT_EQ(U32At(save.banks, 61250 + 4 * 70), 430u);
  // The S area still comes from the bank, where S70 is zero.
  EXPECT_EQ(U32At(save.banks, 63250 + 4 * 70), 0u);
  EXPECT_EQ(SavedSCopyValue(save, 70), 430);
  EXPECT_EQ(SavedSCopyValue(save, 499), 0x11223344);
  // 500 is past the copy's range.
  EXPECT_EQ(SavedSCopyValue(save, 500), 0);
  RestoreSlotBanks(save.banks);
  EXPECT_EQ(state::gVarBankS[70], 0);
}

// The page that would carry the block past 32767 bytes is left out with all
// older ones; the block's last byte is never written.
TEST(SlotFile, BacklogStopsAtTheBlockEnd) {
  // A 0 x 0 thumbnail makes the file 32768 + 67250 = 100018 bytes.
  SlotSave save = SampleSave(0, 0);
  save.backlogPages.clear();
  const std::string big(12000, 'x');
  // Each page takes 12001 + 3 + 1 + 1 = 12006 bytes: two fit beside the other strings, while a
  // third would pass 32767.
  for (int i = 0; i < 5; ++i) save.backlogPages.push_back({big, "b" + std::to_string(i), "", ""});
  const std::vector<uint8_t> bytes = EncodeSlotSave(save, 0, 0);
  ASSERT_EQ(bytes.size(), 100018u);
  EXPECT_EQ(I16At(bytes, 0), 2);
  EXPECT_EQ(bytes[32767], 0);
  SlotSave back;
  ASSERT_TRUE(DecodeSlotSave(bytes, 0, 0, back));
  ASSERT_EQ(back.backlogPages.size(), 2u);
  // The newest pages are the ones kept; b2 to b4 are dropped.
  EXPECT_EQ(back.backlogPages[0][1], "b0");
  EXPECT_EQ(back.backlogPages[1][1], "b1");
}

TEST(SlotFile, StringsAreCutAtTheBlockEndOnACharacterBoundary) {
  std::vector<uint8_t> block(16, 0xEE);
  // Room for 13 text bytes before the NUL at 14; byte 15 is never written.
  EXPECT_EQ(WriteSaveString("ab\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0", block, 1), 13u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 1)), "ab\x82\xa0\x82\xa0\x82\xa0\x82\xa0\x82\xa0");
  EXPECT_EQ(block[13], 0);
  EXPECT_EQ(block[15], 0xEE);
  // At the block's last byte there is no room even for a NUL, so nothing is written.
  EXPECT_EQ(WriteSaveString("more", block, 15), 0u);

  const std::vector<uint8_t> unterminated = {'a', 'b', 0, 'c', 'd'};
  std::size_t at = 0;
  // Reading moves at past the NUL; a final string with no NUL runs to the buffer's end.
  EXPECT_EQ(ReadSaveString(unterminated, at), "ab");
  EXPECT_EQ(ReadSaveString(unterminated, at), "cd");
  EXPECT_EQ(at, 5u);
  // At the end it returns an empty string and leaves at where it is.
  EXPECT_EQ(ReadSaveString(unterminated, at), "");
  EXPECT_EQ(at, 5u);
}

TEST(SlotFile, RefusesWrongSizesAndImpossiblePageCounts) {
  constexpr int w = 4, h = 3;
  const std::vector<uint8_t> good = EncodeSlotSave(SampleSave(w, h), w, h);
  SlotSave out;
  // Sentinel: a refused decode must leave the output as it was.
  out.mainScript = "UNTOUCHED";

  std::vector<uint8_t> negative = good;
  // FF FF is -1 as an int16 page count.
  negative[0] = 0xFF;
  negative[1] = 0xFF;
  std::vector<uint8_t> tooMany = good;
  tooMany[0] = 0x00;
  // Each page is four NUL-terminated strings, so 16384 pages need at least 65536 bytes.
  tooMany[1] = 0x40;  // 16384 pages cannot lie in the block
  std::vector<uint8_t> pagesRunOff(good.size(), 0);
  pagesRunOff[0] = 1;
  // The size is right, but the one claimed page never ends inside the text block.
  std::fill(pagesRunOff.begin() + 2, pagesRunOff.begin() + 32768, 'x');  // no NUL anywhere
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte too long", [&] { auto b = good; b.push_back(0); return b; }()},
      {"empty", {}},
      {"negative page count", negative},
      {"page count beyond the block", tooMany},
      {"unterminated page", pagesRunOff},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(DecodeSlotSave(c.bytes, w, h, out)) << c.name;
    EXPECT_EQ(out.mainScript, "UNTOUCHED") << c.name;
  }
  // One more column changes the expected size from 48 to 60 thumbnail bytes, so the same file no
  // longer fits.
  EXPECT_FALSE(DecodeSlotSave(good, w + 1, h, out));  // the record's size decides
  EXPECT_TRUE(DecodeSlotSave(good, w, h, out));
}

}  // namespace
}  // namespace koru::screens
