/*
 * Checks ExpandSetDefinition, which turns a set definition of PREFIX lines and brace blocks of
 * BODY, FACE, PARTS and PARTS2 entries into flat compound lines. Mode 0 writes the sprite set list
 * and mode 1 the background set list. Along the way it records each name prefix as a variant key,
 * each key's body keys, and the compound names between rule markers. All of these lists are
 * globals, so the fixture empties them before each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "presentation/set_definitions.h"
#include "support/script_errors.h"

namespace koru::presentation {
namespace {

using Lines = std::vector<std::string>;

// The loader's first string-table entry is not part of the definition.
platform::StringList Definition(const Lines& lines) {
  platform::StringList list;
  // The loader's first entry is skipped, so every definition built here starts with a filler line.
  list.Add("NOT READ");
  for (const auto& l : lines) list.Add(l);
  return list;
}

class SetDefinitions : public ::testing::Test {
 protected:
  // Empty lists to start from: a game played before (its "_sprset") leaves its own.
  void SetUp() override { ClearLists(); }
  static void ClearLists() {
    resources::gSpriteSetList.Clear();
    resources::gBgSetList.Clear();
    gSpriteRuleList.Clear();
    gBgRuleList.Clear();
    gVariantKeys.Clear();
    for (auto& l : gFaceVariantLists) l.Clear();
  }
};

TEST_F(SetDefinitions, SpriteSetExpansion) {
  struct Row {
    const char* what;
    Lines in;
    Lines out;
    Lines keys;
    std::vector<Lines> variants;  // per key
  } rows[] = {
      {"bodies times faces, positions only when not at the origin",
       {"PREFIX:A_,CHR_A", "{", "BODY:01,B01", "BODY:02,B02,0,10", "FACE:X,F0X,40,20", "}"},
       {"#A_01X", "CHR_AB01", "CHR_AF0X,40,20", "#A_02X", "CHR_AB02,0,10", "CHR_AF0X,40,20"},
       {"A_"},
       {{"01", "02"}}},
      {"comments, blank lines and stray lines inside a block",
       {"prefix:a_,chr_a", "{", "// BODY:01,B01", "", "; BODY:03,B03", "BODY:02,B02", "junk", "face:x,f", "}"},
       {"#A_02X", "CHR_AB02", "CHR_AF"},
       {"A_"},
       {{"02"}}},
      {"direct compounds are copied upper-cased beside generated ones",
       {"#bg01", "pic01", "part,1,2", "PREFIX:B_,P", "{", "BODY:1,X", "FACE:F,Y", "}", "#bg02", "pic02"},
       {"#BG01", "PIC01", "PART,1,2", "#B_1F", "PX", "PY", "#BG02", "PIC02"},
       {"B_"},
       {{"1"}}},
      {"PASS_START..PASS_END drops the stretch; PASS_END itself is copied outside a block",
       {"#A", "PASS_START", "#GONE", "BODY:1,X", "pass_end", "#B", "{", "PASS_START", "x", "PASS_END", "}"},
       {"#A", "PASS_END", "#B"},
       {},
       {}},
      {"two blocks after one PREFIX share its prefixes and its key",
       {"PREFIX:C_,Q", "{", "BODY:1,B1", "FACE:A,FA", "}", "{", "BODY:2,B2", "FACE:B,FB", "}"},
       {"#C_1A", "QB1", "QFA", "#C_2B", "QB2", "QFB"},
       {"C_"},
       {{"1", "2"}}},
      {"faces and parts; a part without a picture adds no line",
       {"PREFIX:D_,Q", "{", "BODY:1,B", "FACE:F,FF", "PARTS:P,PP,-3,4", "PARTS:N", "}"},
       {"#D_1FP", "QB", "QFF", "QPP,-3,4", "#D_1FN", "QB", "QFF"},
       {"D_"},
       {{"1"}}},
      {"second parts multiply inside each part",
       {"PREFIX:E_,Q", "{", "BODY:1,B", "FACE:F,FF", "PARTS:P,PP", "PARTS:N", "PARTS2:S,SS", "PARTS2:T", "}"},
       {"#E_1FPS", "QB", "QFF", "QPP", "QSS", "#E_1FPT", "QB", "QFF", "QPP",
        "#E_1FNS", "QB", "QFF", "QSS", "#E_1FNT", "QB", "QFF"},
       {"E_"},
       {{"1"}}},
      {"without faces every part is emitted, even one without a picture; second parts unused",
       {"PREFIX:F_,Q", "{", "BODY:1,B", "PARTS:P,PP", "PARTS:N", "PARTS2:S,SS", "}"},
       {"#F_1P", "QB", "QPP", "#F_1N", "QB", "Q"},
       {"F_"},
       {{"1"}}},
      {"a block with neither faces nor parts emits nothing but still names its bodies",
       {"PREFIX:G_,Q", "{", "BODY:1,B", "}"},
       {},
       {"G_"},
       {{"1"}}},
      {"a \"{\" empties the lists; a \"}\" before any PREFIX adds to no key",
       {"{", "BODY:1,B", "FACE:F,FF", "}", "PREFIX:H_,Q", "{", "BODY:2,B", "}"},
       {"#1F", "B", "FF"},
       {"H_"},
       {{"2"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Each body-face pair becomes '#' + name prefix + body key + face key, followed by the picture
    // prefix joined to each picture, with offsets when given. For example, PREFIX:A_,CHR_A with
    // BODY:02,B02,0,10 and FACE:X,F0X,40,20 gives #A_02X, CHR_AB02,0,10 and CHR_AF0X,40,20.
    ExpandSetDefinition(Definition(r.in), 0);
    EXPECT_EQ(resources::gSpriteSetList.items, r.out);
    EXPECT_EQ(gVariantKeys.items, r.keys);
    for (std::size_t k = 0; k < r.variants.size(); ++k) EXPECT_EQ(gFaceVariantLists[k].items, r.variants[k]);
    EXPECT_EQ(resources::gBgSetList.Count(), 0);
  }
}

TEST_F(SetDefinitions, BackgroundSetAddsKeysAfterTheSpriteSet) {
  ExpandSetDefinition(Definition({"PREFIX:A_,X", "{", "BODY:1,B", "}"}), 0);
  // Mode 1 adds BG_ after the sprite set's A_. The first block has no face or part, so it adds no
  // lines, and the block with BODY:3 and part P gives #BG_3P, YC and YD.
  ExpandSetDefinition(Definition({"{", "BODY:2,B", "}", "PREFIX:BG_,Y", "{", "BODY:3,C", "PARTS:P,D", "}"}), 1);
  EXPECT_EQ(gVariantKeys.items, (Lines{"A_", "BG_"}));
  // A block before the background set's own PREFIX goes to the last key there is.
  EXPECT_EQ(gFaceVariantLists[0].items, (Lines{"1", "2"}));
  EXPECT_EQ(gFaceVariantLists[1].items, (Lines{"3"}));
  EXPECT_EQ(resources::gBgSetList.items, (Lines{"#BG_3P", "YC", "YD"}));
  EXPECT_EQ(resources::gSpriteSetList.Count(), 0);

  // Expanding the sprite set again starts the keys afresh.
  ExpandSetDefinition(Definition({"#S", "P"}), 0);
  EXPECT_EQ(gVariantKeys.Count(), 0);
  EXPECT_EQ(gFaceVariantLists[0].Count(), 0);
  EXPECT_EQ(resources::gSpriteSetList.items, (Lines{"#S", "P"}));
}

TEST_F(SetDefinitions, BackgroundSetWithoutSpriteSetDoesNotFail) {
  // No key exists here, yet the block still expands, with an empty name prefix and an empty
  // picture prefix.
  ExpandSetDefinition(Definition({"{", "BODY:1,B", "FACE:F,G", "}"}), 1);
  EXPECT_EQ(resources::gBgSetList.items, (Lines{"#1F", "B", "G"}));
  EXPECT_EQ(gVariantKeys.Count(), 0);
}

TEST_F(SetDefinitions, EmptyDefinitionsLeaveEmptyLists) {
  resources::gBgSetList.Add("#OLD");
  // A list without even the skipped first entry still empties the output list.
  ExpandSetDefinition(platform::StringList{}, 1);
  EXPECT_EQ(resources::gBgSetList.Count(), 0);
  ExpandSetDefinition(Definition({}), 0);
  EXPECT_EQ(resources::gSpriteSetList.Count(), 0);
}

TEST_F(SetDefinitions, TableLimitsDropTheExcess) {
  // 301 bodies: the 301st is dropped, from the output and from the key's variants.
  Lines in{"PREFIX:A_,Q", "{"};
  for (int i = 0; i < 301; ++i) in.push_back("BODY:" + std::to_string(i) + ",B");
  in.push_back("FACE:F,G");
  in.push_back("}");
  ExpandSetDefinition(Definition(in), 0);
  EXPECT_EQ(resources::gSpriteSetList.Count(), 300 * 3);
  EXPECT_EQ(resources::gSpriteSetList.At(299 * 3), "#A_299F");
  EXPECT_EQ(gFaceVariantLists[0].Count(), 300);

  // 501 faces, 501 parts, 501 second parts: 500 of each.
  const auto many = [](const char* keyword) {
    Lines l;
    for (int i = 0; i < 501; ++i) l.push_back(std::string(keyword) + std::to_string(i) + ",P");
    return l;
  };
  // A compound is a name line, a body line and a face or part line; with one face and one part
  // fixed, each second part adds its own picture, giving five lines.
  for (const auto& [extra, lists, linesPer] : {std::tuple{Lines{}, many("FACE:"), 3},
                                               std::tuple{Lines{}, many("PARTS:"), 3},
                                               std::tuple{Lines{"FACE:F,G", "PARTS:Q,R"}, many("PARTS2:"), 5}}) {
    in = {"PREFIX:A_,Q", "{", "BODY:1,B"};
    in.insert(in.end(), extra.begin(), extra.end());
    in.insert(in.end(), lists.begin(), lists.end());
    in.push_back("}");
    ExpandSetDefinition(Definition(in), 0);
    EXPECT_EQ(resources::gSpriteSetList.Count(), 500 * linesPer) << lists.front();
  }

  // Keys past the table: the prefix still names compounds, its bodies join no key.
  in.clear();
  // These prefixes fill the key table, so LAST is never added as a key: the block after the last K
  // prefix records body 1 under that key, while body 2 under LAST joins no key and still names
  // #LAST2P.
  for (int k = 0; k < kMaxVariantKeys; ++k) in.push_back("PREFIX:K" + std::to_string(k) + ",Q");
  for (const char* l : {"{", "BODY:1,B", "}", "PREFIX:LAST,R", "{", "BODY:2,B", "PARTS:P,C", "}"}) in.push_back(l);
  ExpandSetDefinition(Definition(in), 0);
  EXPECT_EQ(gVariantKeys.Count(), kMaxVariantKeys);
  EXPECT_EQ(gFaceVariantLists[kMaxVariantKeys - 1].items, (Lines{"1"}));
  EXPECT_EQ(resources::gSpriteSetList.items, (Lines{"#LAST2P", "RB", "RC"}));
}

TEST_F(SetDefinitions, RuleListsHoldTheCompoundNamesUpToEnd) {
  // The rule list takes #A and #B_1F but nothing from #RULE_SPR on. All ten lines, markers
  // included, still reach the set list.
  ExpandSetDefinition(Definition({"#RULE_SPR2", "#A", "P", "PREFIX:B_,Q", "{", "BODY:1,X", "FACE:F,Y", "}", "#RULE_SPR",
                                  "#END", "#LATE", "Z"}),
                      0);
  EXPECT_EQ(gSpriteRuleList.items, (Lines{"#A", "#B_1F"}));
  EXPECT_EQ(resources::gSpriteSetList.Count(), 10);  // "#END" ends the rule list only
  // In mode 1, #RULE_BG2 starts the background rule list, which takes #RULE_SPR as an ordinary
  // name; the sprite rule list is left as it was.
  ExpandSetDefinition(Definition({"#RULE_BG2", "#ROOM", "R", "#RULE_SPR"}), 1);
  EXPECT_EQ(gBgRuleList.items, (Lines{"#ROOM", "#RULE_SPR"}));
  EXPECT_EQ(gSpriteRuleList.items, (Lines{"#A", "#B_1F"}));
}

// 300 bodies x 500 faces x 500 parts would be 75 million compounds: the expansion stops
// at its cap with one report.
TEST_F(SetDefinitions, AHugeBlockStopsAtTheCap) {
  test::ScriptErrorCapture errors;
  Lines in{"PREFIX:A_,Q", "{"};
  for (int i = 0; i < 300; ++i) in.push_back("BODY:" + std::to_string(i) + ",B");
  for (int i = 0; i < 500; ++i) in.push_back("FACE:" + std::to_string(i) + ",F");
  for (int i = 0; i < 500; ++i) in.push_back("PARTS:" + std::to_string(i) + ",P");
  in.push_back("}");
  in.push_back("#AFTER");
  // Output stops at kMaxExpandedLines with one report, so #AFTER is never reached. The first
  // compound, #A_000, joins body, face and part keys in that order, and all 300 body keys are
  // still recorded.
  ExpandSetDefinition(Definition(in), 0);
  EXPECT_EQ(resources::gSpriteSetList.Count(), kMaxExpandedLines);
  EXPECT_EQ(resources::gSpriteSetList.At(0), "#A_000");
  EXPECT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(gFaceVariantLists[0].Count(), 300);
}

}  // namespace
}  // namespace koru::presentation
