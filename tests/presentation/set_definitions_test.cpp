// Expansion of the sprite and background set definitions.
#include "presentation/set_definitions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koru::presentation {
namespace {

using Lines = std::vector<std::string>;

// The definition's lines as its string table holds them: the first entry is not read.
platform::StringList Definition(const Lines& lines) {
  platform::StringList list;
  list.Add("(not read)");
  for (const std::string& line : lines) list.Add(line);
  return list;
}

class SetDefinitions : public ::testing::Test {
 protected:
  void SetUp() override {
    ExpandSetDefinition(Definition({}), 0);
    ExpandSetDefinition(Definition({}), 1);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(SetDefinitions, BlockMultipliesOutItsBodiesAndFaces) {
  ExpandSetDefinition(Definition({"PREFIX:A_,CHR_A", "{", "BODY:01,B01", "BODY:02,B02,0,10", "FACE:X,F0X,40,20", "}"}),
                      0);
  EXPECT_EQ(gSpriteSetList.items,
            (Lines{"#A_01X", "CHR_AB01", "CHR_AF0X,40,20", "#A_02X", "CHR_AB02,0,10", "CHR_AF0X,40,20"}));
  ASSERT_EQ(gVariantKeys.items, Lines{"A_"});
  EXPECT_EQ(gFaceVariantLists[0].items, (Lines{"01", "02"}));
}

TEST_F(SetDefinitions, PartsAndSecondParts) {
  ExpandSetDefinition(Definition({"prefix:c_,p_", "{", "body:1,b", "face:f,fa", "parts:x,px,1,2", "parts:y,", "parts2:m,pm",
                                  "}"}),
                      0);
  EXPECT_EQ(gSpriteSetList.items, (Lines{"#C_1FXM", "P_B", "P_FA", "P_PX,1,2", "P_PM",  //
                                         "#C_1FYM", "P_B", "P_FA", "P_PM"}));
  // Without faces every part makes a compound, its line kept even for no picture.
  ExpandSetDefinition(Definition({"PREFIX:D_,Q_", "{", "BODY:1,B", "PARTS:X,PX", "PARTS:Y", "}"}), 0);
  EXPECT_EQ(gSpriteSetList.items, (Lines{"#D_1X", "Q_B", "Q_PX", "#D_1Y", "Q_B", "Q_"}));
  // Neither faces nor parts: nothing.
  ExpandSetDefinition(Definition({"PREFIX:E_,R_", "{", "BODY:1,B", "}"}), 0);
  EXPECT_TRUE(gSpriteSetList.items.empty());
}

TEST_F(SetDefinitions, DirectCompoundsCommentsAndPassedLines) {
  ExpandSetDefinition(Definition({"#RULE_BG2", "#desk_letter", "desk", "lamp,40,110", "", "; a comment",
                                  "pic // not this", "PASS_START", "#HIDDEN", "PASS_END", "#bg01", "pic01", "#END",
                                  "#AFTER"}),
                      1);
  EXPECT_EQ(gBgSetList.items, (Lines{"#RULE_BG2", "#DESK_LETTER", "DESK", "LAMP,40,110", "PASS_END", "#BG01", "PIC01",
                                     "#END", "#AFTER"}));
  EXPECT_EQ(gBgRuleList.items, (Lines{"#DESK_LETTER", "#BG01"}));
  EXPECT_EQ(gBgSetList.IndexOf("#desk_letter"), 1);
}

TEST_F(SetDefinitions, OnePrefixServesTwoBlocksAndCommentsInsideBlocks) {
  ExpandSetDefinition(Definition({"PREFIX:A_,C_", "{", "BODY:01,B01", "// BODY:09,B09", "FACE:X,FX", "}", "{",
                                  "BODY:02,B02", "FACE:Y,FY", "}"}),
                      0);
  EXPECT_EQ(gSpriteSetList.items, (Lines{"#A_01X", "C_B01", "C_FX", "#A_02Y", "C_B02", "C_FY"}));
  EXPECT_EQ(gFaceVariantLists[0].items, (Lines{"01", "02"}));
  // The background set adds its keys after the sprite set's; a block before any
  // PREFIX line of its own goes to the last key, with no prefixes of its own.
  ExpandSetDefinition(Definition({"{", "BODY:03,B03", "FACE:Z,FZ", "}", "PREFIX:BG_,G_"}), 1);
  EXPECT_EQ(gFaceVariantLists[0].items, (Lines{"01", "02", "03"}));
  EXPECT_EQ(gVariantKeys.items, (Lines{"A_", "BG_"}));
  EXPECT_EQ(gBgSetList.items, (Lines{"#03Z", "B03", "FZ"}));
}

TEST_F(SetDefinitions, TablesStopAtTheirLimits) {
  Lines lines;
  for (int i = 0; i < kMaxVariantKeys + 5; ++i) lines.push_back("PREFIX:K" + std::to_string(i) + ",P");
  lines.insert(lines.end(), {"{", "BODY:1,B", "FACE:F,F", "}"});
  ExpandSetDefinition(Definition(lines), 0);
  EXPECT_EQ(gVariantKeys.Count(), kMaxVariantKeys);
  EXPECT_EQ(gFaceVariantLists[kMaxVariantKeys - 1].items, Lines{"1"});
  Lines bodies = {"PREFIX:A_,C_", "{", "FACE:F,F"};
  for (int i = 0; i < 310; ++i) bodies.push_back("BODY:" + std::to_string(i) + ",B");
  bodies.push_back("}");
  ExpandSetDefinition(Definition(bodies), 0);
  EXPECT_EQ(gSpriteSetList.Count(), 300 * 3);
}

}  // namespace
}  // namespace koru::presentation
