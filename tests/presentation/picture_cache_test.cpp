#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/picture_cache.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/fake_pictures.h"
#include "support/script_errors.h"

namespace koru::presentation {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

std::map<std::string, int>& Loads() { return test::FakePictures::Get().loads; }

std::string Name(int i) { return "PIC" + std::to_string(i); }

bool Alive(int soft) { return platform::GetSoftImage(soft) != nullptr; }
bool GraphAlive(int graph) { return platform::GetGraph(graph) != nullptr; }

class PictureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { test::FakePictures::Reset(); }
};

TEST_F(PictureCacheTest, HitsMissesAndTheEmptyName) {
  test::ScriptErrorCapture errors;
  int w = -5, h = -5;
  const int a = LoadPictureCached("4x3A", &w, &h);
  ASSERT_NE(a, -1);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  w = h = 0;
  EXPECT_EQ(LoadPictureCached("4x3A", &w, &h), a);  // a hit writes the size too
  EXPECT_EQ(w, 4);
  EXPECT_EQ(Loads()["4x3A"], 1);
  EXPECT_EQ(LoadPictureCached("4x3a"), LoadPictureCached("4x3a"));  // names compare by bytes
  EXPECT_EQ(Loads()["4x3a"], 1);

  w = h = -5;
  EXPECT_EQ(LoadPictureCached("MISSING1", &w, &h), -1);
  EXPECT_EQ(w, -5);  // a failed miss leaves the size alone
  ASSERT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(errors.reports[0].first, 1);
  EXPECT_EQ(errors.reports[0].second, "GRA:MISSING1\x20\x82\xaa\x82\xc8\x82\xa2");
  EXPECT_EQ(gPictureCacheCount, 2);

  EXPECT_EQ(LoadPictureCached(""), -1);
  EXPECT_FALSE(Alive(a));
  EXPECT_EQ(gPictureCacheCount, 0);
  EXPECT_EQ(gPictureCacheTotalKb, 0);
  EXPECT_NE(LoadPictureCached("4x3A"), -1);
  EXPECT_EQ(Loads()["4x3A"], 2);
}

TEST_F(PictureCacheTest, BudgetEvictsFromTheRing) {
  gVarBankG[SettingSlot::SmallPictureCache] = 1;
  int first = -1;
  for (int i = 1; i <= 7; ++i) {
    const int soft = LoadPictureCached("1024x768_" + std::to_string(i));
    if (i == 1) first = soft;
  }
  EXPECT_EQ(gPictureCacheSizesKb[0], 3072);
  EXPECT_EQ(gPictureCacheTotalKb, 21504);  // over 20000 only after the seventh
  EXPECT_EQ(gPictureCacheCount, 7);
  EXPECT_TRUE(Alive(first));

  ASSERT_NE(LoadPictureCached("1024x768_8"), -1);
  EXPECT_FALSE(Alive(first));  // the oldest, slot 0, went first
  EXPECT_EQ(gPictureCacheNames[0], "1024x768_2");
  EXPECT_EQ(gPictureCacheNames[6], "1024x768_8");
  EXPECT_EQ(gPictureCacheCount, 7);
  EXPECT_EQ(gPictureCacheTotalKb, 21504);

  // With the full budget the eighth fits beside the others.
  LoadPictureCached("");
  gVarBankG[SettingSlot::SmallPictureCache] = 0;
  for (int i = 1; i <= 8; ++i) LoadPictureCached("1024x768_" + std::to_string(i));
  EXPECT_EQ(gPictureCacheCount, 8);
}

TEST_F(PictureCacheTest, RingWrapsAt49AndSlot49IsNeverFound) {
  for (int i = 0; i < 49; ++i) LoadPictureCached(Name(i));
  EXPECT_EQ(gPictureCacheCount, 49);
  EXPECT_EQ(gPictureCacheNext, 49);
  const int fiftieth = LoadPictureCached(Name(49));
  EXPECT_EQ(gPictureCacheSoftImages[49], fiftieth);
  EXPECT_EQ(gPictureCacheNext, 0);
  EXPECT_EQ(gPictureCacheCount, 49);

  const int again = LoadPictureCached(Name(49));  // not searched: loaded again into slot 0
  EXPECT_NE(again, fiftieth);
  EXPECT_EQ(Loads()[Name(49)], 2);
  EXPECT_EQ(gPictureCacheSoftImages[0], again);
  EXPECT_EQ(gPictureCacheNext, 1);
  LoadPictureCached(Name(0));  // overwritten above
  EXPECT_EQ(Loads()[Name(0)], 2);
  EXPECT_EQ(LoadPictureCached(Name(48)), gPictureCacheSoftImages[48]);
  EXPECT_EQ(Loads()[Name(48)], 1);
}

TEST_F(PictureCacheTest, EvictionStopsWhenNothingIsLeftToEvict) {
  // A picture larger than the whole budget lands in slot 49, outside the
  // searched count; eviction then empties the count and must stop there.
  gVarBankG[SettingSlot::SmallPictureCache] = 1;
  for (int i = 0; i < 49; ++i) LoadPictureCached(Name(i));
  const int giant = LoadPictureCached("2600x2000_giant");  // 20312 KB
  EXPECT_EQ(gPictureCacheSoftImages[49], giant);
  EXPECT_NE(LoadPictureCached("next"), -1);
  EXPECT_EQ(gPictureCacheCount, 1);
  EXPECT_EQ(gPictureCacheNames[0], "next");
  EXPECT_NE(LoadPictureCached("after"), -1);
  EXPECT_EQ(gPictureCacheTotalKb, 20312);
  EXPECT_TRUE(Alive(giant));

  // Alone in the count, a giant is evicted by the next request.
  LoadPictureCached("");
  LoadPictureCached("2600x2000_giant");
  EXPECT_NE(LoadPictureCached("small"), -1);
  EXPECT_EQ(gPictureCacheNames[0], "small");
  EXPECT_EQ(gPictureCacheTotalKb, 0);
}

TEST_F(PictureCacheTest, FilterSwitchEmptiesAllFourCachesBothWays) {
  const int plain = LoadPictureCached("PLAIN");
  const int bg = GetBgPartGraph("BGPART");
  const int sprite = GetSpriteGraph("SPRITE");
  const int part = GetSpritePartGraph("PART");
  ASSERT_EQ(bg, 0);
  ASSERT_EQ(sprite, 0);
  ASSERT_EQ(part, 0);
  const int graphs[] = {gBgPartCacheGraphs[0], gSpriteCacheGraphs[0], gPartCacheGraphs[0]};

  gVarBankS[SysSlot::ColourTone] = 0x00FFFFFF;
  const int toned = LoadPictureCached("PLAIN");
  EXPECT_FALSE(Alive(plain));
  for (int g : graphs) EXPECT_FALSE(GraphAlive(g));
  EXPECT_TRUE(gBgPartCacheNames[0].empty());
  EXPECT_TRUE(gSpriteCacheNames[0].empty());
  EXPECT_TRUE(gPartCacheNames[0].empty());
  EXPECT_EQ(gPictureCacheNames[0], "PLAIN$$$$$");
  EXPECT_EQ(gPictureCacheCount, 1);
  // While the tone is on every request loads and filters again.
  EXPECT_NE(LoadPictureCached("PLAIN"), toned);
  EXPECT_EQ(Loads()["PLAIN"], 3);

  const int spriteAgain = GetSpriteGraph("SPRITE");
  gVarBankS[SysSlot::ColourTone] = 0;
  EXPECT_NE(LoadPictureCached("PLAIN"), -1);
  EXPECT_FALSE(GraphAlive(gSpriteCacheGraphs[spriteAgain]));
  EXPECT_EQ(gPictureCacheCount, 1);
  EXPECT_EQ(gPictureCacheNames[0], "PLAIN");
  EXPECT_EQ(Loads()["PLAIN"], 4);
}

TEST_F(PictureCacheTest, ToneAndNegativePixels) {
  struct Case {
    int32_t tone, negative;
    uint8_t bgra[4];
    const char* key;
  } cases[] = {
      {0x00FFFFFF, 0, {59, 59, 59, 200}, "P$$$$$"},            // tinted grey: (30+60+90)/3 = 60
      {0x00804020, 0, {7, 15, 30, 200}, "P$$$$$"},             // grey 60 * 0x20, 0x40, 0x80 >> 8
      {0x01804020, 0, {3, 15, 45, 200}, "P$$$$$"},             // channel scale
      {0x02804020, 0, {30, 60, 90, 200}, "P$$$$$"},            // modes 2-7 leave the pixels
      {0, 1, {225, 195, 165, 200}, "P$$$$$"},                  // negative
      {0, 2, {30, 60, 90, 200}, "P$$$$$"},                     // bit 0 clear: pixels stay
      {0x00FFFFFF, 3, {196, 196, 196, 200}, "P$$$$$$$$$$"},    // both, tone first
  };
  for (const Case& c : cases) {
    gVarBankS[SysSlot::ColourTone] = c.tone;
    gVarBankS[SysSlot::Negative] = c.negative;
    const int soft = LoadPictureCached("P");
    ASSERT_NE(soft, -1);
    const uint8_t* p = platform::KitGetSoftImagePixels(soft);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p[k], c.bgra[k]) << std::hex << c.tone << " " << c.negative << " byte " << k;
    EXPECT_EQ(gPictureCacheNames[gPictureCacheCount - 1], c.key);
  }
  // Under a negative of 2 the suffixed key is searched for the plain name: no hit.
  gVarBankS[SysSlot::ColourTone] = 0;
  gVarBankS[SysSlot::Negative] = 2;
  Loads().clear();
  LoadPictureCached("Q");
  LoadPictureCached("Q");
  EXPECT_EQ(Loads()["Q"], 2);
}

TEST_F(PictureCacheTest, SpriteAndBgPartCachesReplaceTheYoungestVictim) {
  // Fill all 40 sprite slots as drawn sprites would be, the compositor
  // refreshing their ages between lookups.
  for (int i = 0; i < kSpriteCacheSlots; ++i) {
    ASSERT_EQ(GetSpriteGraph(Name(i)), i);
    for (int k = 0; k <= i; ++k) gSpriteCacheAges[k] = 10;
  }
  for (int i = 0; i < kSpriteCacheSlots; ++i) gSpriteCacheAges[i] = 5;
  gSpriteCacheAges[7] = 2;
  gSpriteCacheAges[12] = 2;
  const int victimGraph = gSpriteCacheGraphs[7];
  const int otherGraph = gSpriteCacheGraphs[12];
  EXPECT_EQ(GetSpriteGraph("NEW"), 7);  // smallest age, lowest index among equals
  EXPECT_FALSE(GraphAlive(victimGraph));
  EXPECT_TRUE(GraphAlive(otherGraph));
  EXPECT_EQ(gSpriteCacheAges[7], 10);
  EXPECT_EQ(gSpriteCacheAges[12], 1);
  EXPECT_EQ(gSpriteCacheWidths[7], 1);
  // A hit refreshes the age; the next lookup frees slot 12 (age 1 -> 0).
  EXPECT_EQ(GetSpriteGraph(Name(3)), 3);
  EXPECT_EQ(gSpriteCacheAges[3], 10);
  EXPECT_TRUE(gSpriteCacheNames[12].empty());
  EXPECT_FALSE(GraphAlive(otherGraph));
  EXPECT_EQ(GetSpriteGraph("MISSING"), -1);

  for (int i = 0; i < kBgPartCacheSlots; ++i) {
    ASSERT_EQ(GetBgPartGraph(Name(i)), i);
  }
  // Ages now run 1 (slot 0) to 10 (slot 9); the next miss ages slot 0 out
  // and takes it, deleting no other slot's graph.
  int before[kBgPartCacheSlots];
  for (int i = 0; i < kBgPartCacheSlots; ++i) before[i] = gBgPartCacheGraphs[i];
  EXPECT_EQ(GetBgPartGraph("NEWBG"), 0);
  EXPECT_FALSE(GraphAlive(before[0]));
  for (int i = 1; i < kBgPartCacheSlots; ++i) EXPECT_TRUE(GraphAlive(before[i])) << i;
  EXPECT_EQ(GetBgPartGraph(""), 0);
  for (int i = 1; i < kBgPartCacheSlots; ++i) EXPECT_FALSE(GraphAlive(before[i])) << i;
}

TEST_F(PictureCacheTest, SpritePartCacheFindsCachedPartsWhenFull) {
  test::ScriptErrorCapture errors;
  for (int i = 0; i < kPartCacheSlots; ++i) {
    ASSERT_EQ(GetSpritePartGraph(Name(i)), i);
    for (int k = 0; k <= i; ++k) gPartCacheAges[k] = 8;
  }
  // All 40 were drawn in the last frame (age 8).
  // A cached part is found although no slot is free.
  EXPECT_EQ(GetSpritePartGraph(Name(5)), 5);
  EXPECT_EQ(gPartCacheAges[5], 39);
  EXPECT_TRUE(errors.reports.empty());
  // An uncached one is refused with the design-fault report.
  EXPECT_EQ(GetSpritePartGraph("NEWPART"), -1);
  ASSERT_EQ(errors.reports.size(), 1u);
  EXPECT_EQ(errors.reports[0].second,
            "\x83\x47\x83\x93\x83\x57\x83\x93\x82\xcc\x90\xdd\x8c\x76\x83\x7e\x83\x58");
  EXPECT_EQ(Loads().count("NEWPART"), 0u);

  // After eight more lookups the slots drawn last frame are free again; the
  // first free one is taken.
  gPartCacheAges[0] = 1;
  EXPECT_EQ(GetSpritePartGraph("NEWPART"), 0);
  EXPECT_EQ(gPartCacheAges[0], 39);

  // The flush leaves slots of age 0 as they are.
  gPartCacheAges[3] = 0;
  const int kept = gPartCacheGraphs[3];
  const int gone = gPartCacheGraphs[4];
  EXPECT_EQ(GetSpritePartGraph(""), -1);
  EXPECT_TRUE(GraphAlive(kept));
  EXPECT_FALSE(GraphAlive(gone));
  EXPECT_EQ(gPartCacheSoftImages[4], -1);
  EXPECT_TRUE(gPartCacheNames[4].empty());
  platform::KitDeleteGraph(kept);
}

TEST_F(PictureCacheTest, ForgettingGraphCachesDeletesNothing) {
  GetSpriteGraph("S");
  GetBgPartGraph("B");
  const int graph = gSpriteCacheGraphs[0];
  ForgetGraphCaches();
  EXPECT_TRUE(GraphAlive(graph));
  EXPECT_EQ(gSpriteCacheGraphs[0], -1);
  EXPECT_EQ(gBgPartCacheAges[0], 0);
  EXPECT_TRUE(gSpriteCacheNames[0].empty());
  platform::KitDeleteGraph(graph);
}

}  // namespace
}  // namespace koru::presentation
