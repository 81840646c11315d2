/*
 * Tests the volume rules: which setting slot GetVolume reads per sound type in the standard and
 * extended layouts, how ScaleByMaster applies the master slider, how voice names map to character
 * volumes and filters, and which channels IsChannelRefused turns away for each switch or zero
 * volume. Every test starts from FreshSoundSystem, so nothing set here carries into the next test.
 * The fixture fills each volume slot with a distinct value, so an expected number alone shows
 * which slot was read.
 */
#include <gtest/gtest.h>

#include "sound/sound_test_support.h"
#include "sound/volumes.h"
#include "state/sys_slots.h"

namespace koru::sound {
namespace {

namespace G = state::SettingSlot;
using state::gVarBankG;

class VolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshSoundSystem();
    // Standard sliders read 10 to 50, so a result of 40 can only come from the fourth slider.
    for (int i = 0; i < 5; ++i) gVarBankG[G::Volumes + i] = 10 * (i + 1);  // 10 20 30 40 50
    // Extended sliders read 100 to 109, so a result minus 100 is the index of the slider that was
    // read.
    for (int i = 0; i < 10; ++i) gVarBankG[G::ExtVolumes + i] = 100 + i;
  }
};

TEST_F(VolumesTest, GetVolumeOverBothLayouts) {
  // Standard layout, loop sounds by the fifth slider; then by the effect slider.
  const int standardLoopFifth[7] = {10, 20, 30, 40, 50, 40, 50};
  // The flag only swaps types 4 and 5: type 4 moves from the fifth slider (50) to the fourth (40),
  // and type 5 moves the other way; types 0 to 3 and 6 keep their sliders.
  const int standardLoopEffect[7] = {10, 20, 30, 40, 40, 50, 50};
  for (int t = 0; t < 7; ++t) EXPECT_EQ(GetVolume(t), standardLoopFifth[t]) << t;
  state::gConfig.loopSeUsesSeVolume = 1;
  for (int t = 0; t < 7; ++t) EXPECT_EQ(GetVolume(t), standardLoopEffect[t]) << t;
  // Type 7 lies past the seven types, so it gets 0 rather than a value read from outside the
  // table.
  EXPECT_EQ(GetVolume(7), 0);
  // Extended layout: each type reads the slider the definitions give it.
  state::gConfig.extendedVolumes = 1;
  // Slider 3 appears twice and 9 is the last extended slot, so shared sliders and the bank's end
  // are both covered.
  const int sliders[7] = {9, 0, 3, 3, 5, 1, 7};
  for (int t = 0; t < 7; ++t) gVolumeSliderOfType[t] = sliders[t];
  for (int t = 0; t < 7; ++t) EXPECT_EQ(GetVolume(t), 100 + sliders[t]) << t;
  gVolumeSliderOfType[2] = 40;  // no such slider: silent, not past the bank
  EXPECT_EQ(GetVolume(2), 0);
}

TEST_F(VolumesTest, ScaleByMasterAndItsSilences) {
  gVarBankG[G::Volumes] = 255;
  // Both expected values agree with master * value / 256: 255 * 255 / 256 rounds down to 254, and
  // 128 * 200 / 256 is exactly 100.
  EXPECT_EQ(ScaleByMaster(255), 254);
  // Even at full master the result is 254, not 255, so the device level sits just below zero at
  // -8.
  EXPECT_EQ(platform::VolumeToLevel(ScaleByMaster(255)), -8);
  gVarBankG[G::Volumes] = 128;
  EXPECT_EQ(ScaleByMaster(200), 100);
  // With sound off, or on the picture sub-screen, the result is 0 whatever the master and value
  // are.
  gSoundEnabled = 0;
  EXPECT_EQ(ScaleByMaster(255), 0);
  gSoundEnabled = 1;
  state::gSubScreen = state::kSubPicture;
  EXPECT_EQ(ScaleByMaster(255), 0);
  state::gSubScreen = state::kSubNone;
}

TEST_F(VolumesTest, CharacterVolumesAndFilters) {
  state::gVoiceCharacterPrefixes[0] = "AK";
  state::gVoiceCharacterPrefixes[1] = "YU";
  state::gConfig.voiceVolumeScale[1] = 128;
  gVarBankG[G::VoiceVolumes + 0] = 200;
  gVarBankG[G::VoiceVolumes + 1] = 255;
  gVoiceFilterNames[0] = "MOB";
  gVoiceFilterNames[1] = "AK";
  gVoiceFilterNames[5] = "EXTRA";
  gVoiceFilterX[5] = -1;
  gVoiceFilterY[5] = 2;
  gVarBankG[G::VoiceVolumes + 2] = 77;
  gVarBankG[G::VoiceVolumes + 5] = 11;
  // The prefix list is matched case-insensitively and anywhere in the name ("ak0001" and "XAK01"
  // both give AK's 200). Filter entry 5's X and Y send it to slot 2 (77) rather than its own slot
  // 5 (11). A name matching nothing gets 256.
  const struct {
    const char* name;
    int volume;
  } cases[] = {{"ak0001", 200},     {"XAK01", 200},      {"YU_001", 128},  {"MOB_A", 200 /* G10, entry 0 */},
               {"EXTRA01", 77},     {"NOBODY", 256}};
  for (const auto& c : cases) EXPECT_EQ(GetVoiceCharacterVolume(c.name), c.volume) << c.name;
  state::gVoiceCharacterPrefixes[0].clear();  // the prefix list ends at the first empty one
  EXPECT_EQ(GetVoiceCharacterVolume("YU_001"), 256);
  EXPECT_EQ(GetVoiceCharacterVolume("AK01"), 255);  // now by filter entry 1: G11
  gVarBankG[G::VoiceVolumes + 1] = 99;
  // The filter entry's volume follows its bank slot live.
  EXPECT_EQ(GetVoiceCharacterVolume("AK01"), 99);
  state::gVoiceCharacterPrefixes[0] = "AK";

  // Standard layout: G70 + i switch prefix i off, matched at the start.
  EXPECT_FALSE(IsVoiceFiltered("AK01"));
  // Here the switch matches only at the start of the name, unlike the volume lookup above, so
  // "XAK01" still plays.
  gVarBankG[G::VoiceOff + 0] = 1;
  EXPECT_TRUE(IsVoiceFiltered("AK01"));
  EXPECT_FALSE(IsVoiceFiltered("XAK01"));
  gVarBankG[G::VoiceOff + 0] = 0;
  // The filter list, anywhere in the name or only at its start; effects too.
  gVarBankG[G::VoiceMuteMask] = 1 << 0;
  EXPECT_TRUE(IsVoiceFiltered("SE_MOB_STEP"));
  gFilterMatchPrefix = 1;
  EXPECT_FALSE(IsVoiceFiltered("SE_MOB_STEP"));
  EXPECT_TRUE(IsVoiceFiltered("MOB_STEP"));
  gFilterMatchPrefix = 0;
  // The cast keeps bit 31 as a negative int32, so the mask's top bit reaches filter entry 31.
  gVarBankG[G::VoiceMuteMask] = static_cast<int32_t>(1u << 31);
  gVoiceFilterNames[31] = "LAST";
  EXPECT_TRUE(IsVoiceFiltered("THELAST"));
  gVarBankG[G::VoiceMuteMask] = 1 << 3;  // an empty filter name never matches
  EXPECT_FALSE(IsVoiceFiltered("ANY"));
  gVarBankG[G::VoiceMuteMask] = 0;
  // Extended layout: G70 is a mask.
  state::gConfig.extendedVolumes = 1;
  // In this layout each bit of the slot switches off one prefix (bit 1 is "YU"), found anywhere in
  // the name unless gFilterMatchPrefix asks for a match at the start.
  gVarBankG[G::VoiceOff] = 1 << 1;
  EXPECT_TRUE(IsVoiceFiltered("XYU1"));
  gFilterMatchPrefix = 1;
  EXPECT_FALSE(IsVoiceFiltered("XYU1"));
  EXPECT_TRUE(IsVoiceFiltered("YU1"));
}

TEST_F(VolumesTest, RefusalTable) {
  using C = SoundChannel;
  const C all[] = {C::Voice,  C::BackgroundVoice, C::MusicWady,     C::MusicOgg,   C::Effect,
                   C::System, C::Loop,            C::CrossFadeLoop, C::MultiVoice, C::MultiEffect};
  auto refused = [&] {
    std::string bits;
    // One character per channel, in the order of `all`, so a mismatch shows exactly which channel
    // differs.
    for (C c : all) bits += IsChannelRefused(c) ? '1' : '0';
    return bits;
  };
  // With the fixture's non-zero volumes and every switch clear, nothing is refused.
  EXPECT_EQ(refused(), "0000000000");
  const struct {
    const char* what;
    int slot;
    int value;
    const char* expect;
  } standard[] = {
      {"all off", G::AllSoundOff, 1, "1111111111"},
      {"music off", G::MuteSwitches + 0, 1, "0011000000"},
      {"voice off", G::MuteSwitches + 1, 1, "1100000010"},
      {"effect off", G::MuteSwitches + 2, 1, "0000100001"},
      {"fourth off", G::MuteSwitches + 3, 1, "0000010100"},
      {"effect volume 0", G::Volumes + 3, 0, "0000100001"},
      {"fifth volume 0", G::Volumes + 4, 0, "0000001000"},  // loop sounds by the fifth slider
      {"voice volume 0", G::Volumes + 2, 0, "0000000000"},
  };
  for (const auto& c : standard) {
    // Each row changes one slot and restores it afterwards, so every expectation shows that change
    // alone. Without the restore, the "all off" row would leave every later row reading all ones.
    const int32_t old = gVarBankG[c.slot];
    gVarBankG[c.slot] = c.value;
    EXPECT_EQ(refused(), c.expect) << c.what;
    gVarBankG[c.slot] = old;
  }
  // The identity map makes extended volume slot i govern type i, so the rows below can name their
  // slider directly.
  state::gConfig.extendedVolumes = 1;
  for (int t = 0; t < 7; ++t) gVolumeSliderOfType[t] = t;
  const struct {
    const char* what;
    int slot;
    int value;
    const char* expect;
  } extended[] = {
      {"master bit", G::ExtMuteMask, 1 << 0, "1111111111"},
      {"music bit", G::ExtMuteMask, 1 << 1, "0011000000"},
      {"voice bit", G::ExtMuteMask, 1 << 2, "1000000010"},
      {"background voice bit", G::ExtMuteMask, 1 << 6, "0100000000"},
      {"loop bit", G::ExtMuteMask, 1 << 4, "0000001100"},
      {"music volume 0", G::ExtVolumes + 1, 0, "0001000000"},
      {"loop volume 0", G::ExtVolumes + 4, 0, "0000001000"},
      {"system volume 0", G::ExtVolumes + 5, 0, "0000010000"},
      {"the standard switches do nothing", G::AllSoundOff, 1, "0000000000"},
  };
  for (const auto& c : extended) {
    const int32_t old = gVarBankG[c.slot];
    gVarBankG[c.slot] = c.value;
    EXPECT_EQ(refused(), c.expect) << c.what;
    gVarBankG[c.slot] = old;
  }
}

}  // namespace
}  // namespace koru::sound
