/*
 * Checks how script variable addresses map onto the global variable banks: each bank's address
 * range, its width and sign, which banks scripts may write, and the range error for addresses past
 * them. A fixture zeroes the banks before each test and captures script error reports, so tests
 * can assert that a read or write reported nothing or exactly the range error. Flag and bit
 * helpers are tested for staying inside their arrays.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/random.h"
#include "state/variables.h"
#include "support/script_errors.h"

namespace koru::state {
namespace {

class VariablesTest : public ::testing::Test {
 protected:
  // The banks are globals shared by every test, so each test starts from zeroed banks.
  void SetUp() override {
    std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
    std::memset(state::gVarBankB, 0, sizeof state::gVarBankB);
    std::memset(state::gVarBankF, 0, sizeof state::gVarBankF);
    std::memset(state::gVarBankE, 0, sizeof state::gVarBankE);
    std::memset(state::gVarBankL, 0, sizeof state::gVarBankL);
    std::memset(state::gVarBankG, 0, sizeof state::gVarBankG);
    std::memset(state::gVarBankS, 0, sizeof state::gVarBankS);
  }
  test::ScriptErrorCapture errors;
};

// Traced from the cases: 39999 reads B[29999], so B starts at 10000; 54345 reads L[3][45], rows of
// 100 from 54000; from 55100 up the offset itself is read as a constant (55105 gives 5, 65099
// gives 9999); and 0xFFFF reads -1 without a report.
TEST_F(VariablesTest, ReadsEachBankWithItsWidthAndSign) {
  state::gVarBankV[7] = -1;
  state::gVarBankB[29999] = 255;
  state::gVarBankD[999] = -100000;
  state::gVarBankR[0] = 123456789;
  state::gVarBankS[5] = -7;
  state::gVarBankL[3][45] = -2;
  state::gVarBankG[99] = 70000;
  struct Case {
    int address;
    int32_t value;
  } cases[] = {
      {7, -1},            {39999, 255},      {51999, -100000}, {52000, 123456789},
      {53005, -7},        {54345, -2},       {55099, 70000},   {55100, 0},
      {55105, 5},         {65099, 9999},     {0xFFFF, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(state::ReadVariable(c.address), c.value) << c.address;
  }
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, WritesKeepTheLowBitsOfSixteenBitBanks) {
  // WriteVariable returns false when the write is in range; the V bank keeps the low 16 bits, read
  // back signed: 70000 - 65536 = 4464, and 40000 - 65536 = -25536.
  EXPECT_FALSE(state::WriteVariable(1, 70000));
  EXPECT_EQ(state::ReadVariable(1), 4464);
  state::WriteVariable(1, 40000);
  EXPECT_EQ(state::ReadVariable(1), -25536);
  state::WriteVariable(54999, 70000);
  EXPECT_EQ(state::gVarBankL[9][99], 4464);
  state::WriteVariable(51000, -5);
  state::WriteVariable(53999, 0x7FFFFFFF);
  EXPECT_EQ(state::gVarBankD[0], -5);
  EXPECT_EQ(state::gVarBankS[999], 0x7FFFFFFF);
}

TEST_F(VariablesTest, ScriptsCannotWriteTheBBankAndNothingIsReported) {
  state::gVarBankB[0] = 9;
  EXPECT_FALSE(state::WriteVariable(10000, 1));
  EXPECT_EQ(state::gVarBankB[0], 9);
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, FlagBitsAreLeastSignificantFirstAndEKeepsSetBits) {
  // Flag bit 9 lands in byte 1 at bit 1, hence 0x02; any non-zero value sets the bit.
  state::WriteVariable(40000 + 9, 5);
  EXPECT_EQ(state::gVarBankF[1], 0x02);
  EXPECT_EQ(state::ReadVariable(40009), 1);
  state::WriteVariable(40009, 0);
  EXPECT_EQ(state::ReadVariable(40009), 0);

  state::WriteVariable(50000 + 999, 1);
  EXPECT_EQ(state::TestGlobalFlag(state::kGlobalFlagGameCleared), 1);
  state::WriteVariable(50999, 0);  // a write of 0 leaves an E bit set
  EXPECT_EQ(state::ReadVariable(50999), 1);
  state::ClearGlobalFlag(999);
  EXPECT_EQ(state::ReadVariable(50999), 0);
}

TEST_F(VariablesTest, SettingsBankIsWritableUpToG99) {
  EXPECT_FALSE(state::WriteVariable(55099, 42));
  EXPECT_EQ(state::gVarBankG[99], 42);
  EXPECT_TRUE(errors.reports.empty());
}

TEST_F(VariablesTest, AddressesPastTheBanksReportTheRangeError) {
  // A true return means the address was out of range; each such write reports kMsgVariableRange as
  // a play error.
  EXPECT_TRUE(state::WriteVariable(55100, 1));
  EXPECT_TRUE(state::WriteVariable(0xFFFF, 1));
  EXPECT_EQ(errors.reports.size(), 2u);
  EXPECT_TRUE(errors.Reported(state::kMsgVariableRange));
  EXPECT_EQ(errors.reports[0].first, state::kErrorPlay);
  errors.Clear();
  EXPECT_EQ(state::ReadVariable(65100), 0);
  EXPECT_EQ(state::ReadVariable(70000), 0);
  EXPECT_EQ(errors.reports.size(), 2u);
}

// A fixed seed makes the 200 draws repeat from run to run, and the test expects them to cover
// every value from 0 to 4.
TEST_F(VariablesTest, RandomFormDrawsBelowTheConstant) {
  platform::SeedRandom(12345);
  bool seen[5] = {};
  for (int i = 0; i < 200; ++i) {
    const int32_t v = state::ReadVariableOrRandom(55105);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen[v] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(state::ReadVariableOrRandom(55100), 0);  // an empty range reads 0
  EXPECT_EQ(state::ReadVariableOrRandom(7), state::gVarBankV[7]);
  EXPECT_TRUE(errors.reports.empty());
  // Past 56999, and the missing-operand mark, are out of range in this form.
  EXPECT_EQ(state::ReadVariableOrRandom(57000), 0);
  EXPECT_EQ(state::ReadVariableOrRandom(0xFFFF), 0);
  EXPECT_EQ(errors.reports.size(), 2u);
}

TEST(BitHelpers, StayInsideTheirArrays) {
  std::memset(state::gReadLineFlags, 0, sizeof state::gReadLineFlags);
  std::memset(state::gSeenPictureFlags, 0, sizeof state::gSeenPictureFlags);
  // The last valid bit is the top bit of the last byte; indices at or past the count, or negative,
  // change nothing.
  state::SetReadLineFlag(state::kReadLineFlagBits - 1);
  EXPECT_EQ(state::gReadLineFlags[sizeof state::gReadLineFlags - 1], 0x80);
  EXPECT_EQ(state::TestReadLineFlag(state::kReadLineFlagBits - 1), 1);
  state::SetReadLineFlag(state::kReadLineFlagBits);
  state::SetReadLineFlag(-1);
  EXPECT_EQ(state::TestReadLineFlag(state::kReadLineFlagBits), 0);
  state::ClearReadLineFlag(state::kReadLineFlagBits - 1);
  EXPECT_EQ(state::TestReadLineFlag(state::kReadLineFlagBits - 1), 0);

  state::SetCgSeenFlag(state::kSeenPictureFlagBits - 1);
  state::SetCgSeenFlag(state::kSeenPictureFlagBits);
  EXPECT_EQ(state::TestCgSeenFlag(state::kSeenPictureFlagBits - 1), 1);
  EXPECT_EQ(state::TestCgSeenFlag(state::kSeenPictureFlagBits), 0);
  state::ClearCgSeenFlag(state::kSeenPictureFlagBits - 1);
  EXPECT_EQ(state::TestCgSeenFlag(state::kSeenPictureFlagBits - 1), 0);

  state::SetGlobalFlag(1000);
  state::SetGameFlag(10000);
  EXPECT_EQ(state::TestGlobalFlag(1000), 0);
  EXPECT_EQ(state::TestGlobalFlag(-1), 0);
}

}  // namespace
}  // namespace koru::state
