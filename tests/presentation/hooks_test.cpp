#include <gtest/gtest.h>

#include "presentation/hooks.h"
#include "presentation/set_definitions.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

using presentation::gFaceVariantLists;
using presentation::gVariantKeys;

int32_t& Selection(int key) { return state::gVarBankS[state::SysSlot::PictureVariants + key]; }

class PictureVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    gVariantKeys.items = {"ALICE", "BOB", "\x58"};  // key 2: "X"
    gFaceVariantLists[0].items = {"_A", "_B"};
    gFaceVariantLists[1].items = {"_S", "_W", "_L"};
    gFaceVariantLists[2].items = {"_A", "_C"};
    for (int k = 0; k < 101; ++k) Selection(k) = 0;
  }
};

TEST_F(PictureVariants, NamesAreUpperCasedThenRewritten) {
  struct Row {
    int aliceSel, bobSel, xSel;
    const char* name;
    const char* want;
  } rows[] = {
      {2, 0, 0, "alice_a01", "ALICE_B01"},
      {0, 0, 0, "alice_a01", "ALICE_A01"},         // no selection: unchanged
      {1, 0, 0, "ALICE_B01", "ALICE_A01"},         // the text found is replaced by the selected one
      {3, 0, 0, "ALICE_A01", "ALICE_A01"},         // a selection past the texts names no variant
      {-1, 0, 0, "ALICE_A01", "ALICE_A01"},
      {2, 3, 0, "ALICE_BOB_S", "ALICE_BOB_S"},     // ALICE decides first and none of its texts occurs
      {0, 3, 0, "ALICE_BOB_S", "ALICE_BOB_L"},     // ALICE unselected: BOB decides
      {0, 3, 0, "BOB_S02_S", "BOB_L02_S"},         // only the first occurrence
      {0, 0, 2, "\x83\x58_A", "\x83\x58_A"},       // "X" only as a trail byte: the key does not occur
      {0, 0, 2, "X_A", "X_C"},
      {2, 0, 0, "", ""},
  };
  for (const Row& r : rows) {
    Selection(0) = r.aliceSel;
    Selection(1) = r.bobSel;
    Selection(2) = r.xSel;
    EXPECT_EQ(presentation::RemapPictureName(r.name), r.want) << r.name << " " << r.aliceSel << r.bobSel << r.xSel;
  }
}

TEST_F(PictureVariants, OnlyTheFirstHundredKeysCount) {
  gVariantKeys.items.assign(100, "NOPE");
  gVariantKeys.Add("ZED");
  gFaceVariantLists[100].items = {"_1", "_2"};
  Selection(100) = 2;
  EXPECT_EQ(presentation::RemapPictureName("zed_1"), "ZED_1");
}

}  // namespace
}  // namespace koru::presentation
