/*
 * Checks the script variable banks through ReadVariable, WriteVariable and the flag helpers, with
 * the zeroed banks in SetUp as each test's starting point. The cases fix the address map. V starts
 * at 0, B at 10000, F bits at 40000, E bits at 50000 and D at 51000. R sits at 52000, S starts at
 * 53000, L rows of 100 start at 54000 and G starts at 55000. From 55100 up, an address reads as
 * the constant address minus 55100. Reports go to the fixture's capture, so each test can count
 * what the code reported.
 */
#include "script/variables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/random.h"
#include "support/script_errors.h"

namespace koru::script {
namespace {

class VariablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The banks are globals shared by every test, so each one starts from zero here.
    std::memset(gVarBankV, 0, sizeof gVarBankV);
    std::memset(gVarBankB, 0, sizeof gVarBankB);
    std::memset(gVarBankF, 0, sizeof gVarBankF);
    std::memset(gVarBankE, 0, sizeof gVarBankE);
    std::memset(gVarBankL, 0, sizeof gVarBankL);
    std::memset(gVarBankG, 0, sizeof gVarBankG);
    std::memset(gVarBankS, 0, sizeof gVarBankS);
  }
  test::ScriptErrorCapture errors;
};

TEST_F(VariablesTest, ReadsEachBankWithItsWidthAndSign) {
  gVarBankV[7] = -1;
  gVarBankB[29999] = 255;
  gVarBankD[999] = -100000;
  gVarBankR[0] = 123456789;
  gVarBankS[5] = -7;
  gVarBankL[3][45] = -2;
  gVarBankG[99] = 70000;
  struct Case {
    int address;
    int32_t value;
  } cases[] = {
      {7, -1},            {39999, 255},      {51999, -100000}, {52000, 123456789},
      {53005, -7},        {54345, -2},       {55099, 70000},   {55100, 0},
      {55105, 5},         {65099, 9999},     {0xFFFF, -1},
  };
  // Worked addresses: 54345 is L row 3, column 45; 65099 is the constant 65099 - 55100 = 9999;
  // 0xFFFF reads -1 without a report.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadVariable(c.address), c.value) << c.address;
  }
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, WritesKeepTheLowBitsOfSixteenBitBanks) {
  // WriteVariable answers false when nothing is reported; the V bank keeps 16 bits, so 70000 -
  // 65536 = 4464 and 40000 - 65536 = -25536.
  EXPECT_FALSE(WriteVariable(1, 70000));
  EXPECT_EQ(ReadVariable(1), 4464);
  WriteVariable(1, 40000);
  EXPECT_EQ(ReadVariable(1), -25536);
  // 54999 is L row 9, column 99, also 16 bits wide, while the D and S writes below keep all 32
  // bits.
  WriteVariable(54999, 70000);
  EXPECT_EQ(gVarBankL[9][99], 4464);
  WriteVariable(51000, -5);
  WriteVariable(53999, 0x7FFFFFFF);
  EXPECT_EQ(gVarBankD[0], -5);
  EXPECT_EQ(gVarBankS[999], 0x7FFFFFFF);
}

TEST_F(VariablesTest, ScriptsCannotWriteTheBBankAndNothingIsReported) {
  gVarBankB[0] = 9;
  // Address 10000 is B[0]: the write is dropped, answers false and reports nothing.
  EXPECT_FALSE(WriteVariable(10000, 1));
  EXPECT_EQ(gVarBankB[0], 9);
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, FlagBitsAreLeastSignificantFirstAndEKeepsSetBits) {
  // Address 40009 is F bit 9, which is byte 1, bit 1 (0x02); any nonzero value sets it and reads
  // back as 1, and 0 clears it.
  WriteVariable(40000 + 9, 5);
  EXPECT_EQ(gVarBankF[1], 0x02);
  EXPECT_EQ(ReadVariable(40009), 1);
  WriteVariable(40009, 0);
  EXPECT_EQ(ReadVariable(40009), 0);

  // 50999 is E bit 999, the bit TestGlobalFlag reads as kGlobalFlagGameCleared; a script write of
  // 0 cannot lower it, only ClearGlobalFlag does.
  WriteVariable(50000 + 999, 1);
  EXPECT_EQ(TestGlobalFlag(kGlobalFlagGameCleared), 1);
  WriteVariable(50999, 0);  // a write of 0 leaves an E bit set
  EXPECT_EQ(ReadVariable(50999), 1);
  ClearGlobalFlag(999);
  EXPECT_EQ(ReadVariable(50999), 0);
}

TEST_F(VariablesTest, SettingsBankIsWritableUpToG99) {
  EXPECT_FALSE(WriteVariable(55099, 42));
  EXPECT_EQ(gVarBankG[99], 42);
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, AddressesPastTheBanksReportTheRangeError) {
  // Both writes answer true and report kMsgVariableRange as kErrorPlay; reads at 65100 and above
  // return 0 and are reported as well.
  EXPECT_TRUE(WriteVariable(55100, 1));
  EXPECT_TRUE(WriteVariable(0xFFFF, 1));
  EXPECT_EQ(errors.reports.size(), 2u);
  EXPECT_TRUE(errors.Reported(kMsgVariableRange));
  EXPECT_EQ(errors.reports[0].first, kErrorPlay);
  errors.Clear();
  EXPECT_EQ(ReadVariable(65100), 0);
  EXPECT_EQ(ReadVariable(70000), 0);
  EXPECT_EQ(errors.reports.size(), 2u);
}

TEST_F(VariablesTest, RandomFormDrawsBelowTheConstant) {
  platform::SeedRandom(12345);
  bool seen[5] = {};
  for (int i = 0; i < 200; ++i) {
    // From 55100 up the random form draws in [0, constant), so 55105 yields 0 to 4, and 200 draws
    // with this seed hit all five.
    const int32_t v = ReadVariableOrRandom(55105);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen[v] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(ReadVariableOrRandom(55100), 0);  // an empty range reads 0
  // Below the constants it reads the variable just as ReadVariable does.
  EXPECT_EQ(ReadVariableOrRandom(7), gVarBankV[7]);
  EXPECT_TRUE(errors.reports.empty());
  // Past 56999, and the missing-operand mark, are out of range in this form.
  EXPECT_EQ(ReadVariableOrRandom(57000), 0);
  EXPECT_EQ(ReadVariableOrRandom(0xFFFF), 0);
  EXPECT_EQ(errors.reports.size(), 2u);
}

TEST(BitHelpers, StayInsideTheirArrays) {
  std::memset(gReadLineFlags, 0, sizeof gReadLineFlags);
  std::memset(gSeenPictureFlags, 0, sizeof gSeenPictureFlags);
  // Bits are least significant first, so the last bit is 0x80 of the last byte; indices at or past
  // the bit count, or negative, are ignored.
  SetReadLineFlag(kReadLineFlagBits - 1);
  EXPECT_EQ(gReadLineFlags[sizeof gReadLineFlags - 1], 0x80);
  EXPECT_EQ(TestReadLineFlag(kReadLineFlagBits - 1), 1);
  SetReadLineFlag(kReadLineFlagBits);
  SetReadLineFlag(-1);
  EXPECT_EQ(TestReadLineFlag(kReadLineFlagBits), 0);
  ClearReadLineFlag(kReadLineFlagBits - 1);
  EXPECT_EQ(TestReadLineFlag(kReadLineFlagBits - 1), 0);

  SetCgSeenFlag(kSeenPictureFlagBits - 1);
  SetCgSeenFlag(kSeenPictureFlagBits);
  EXPECT_EQ(TestCgSeenFlag(kSeenPictureFlagBits - 1), 1);
  EXPECT_EQ(TestCgSeenFlag(kSeenPictureFlagBits), 0);
  ClearCgSeenFlag(kSeenPictureFlagBits - 1);
  EXPECT_EQ(TestCgSeenFlag(kSeenPictureFlagBits - 1), 0);

  // Global flags end below 1000, so this set is dropped, and both lookups below read 0.
  SetGlobalFlag(1000);
  SetGameFlag(10000);
  EXPECT_EQ(TestGlobalFlag(1000), 0);
  EXPECT_EQ(TestGlobalFlag(-1), 0);
}

}  // namespace
}  // namespace koru::script
