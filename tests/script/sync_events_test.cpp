// The timed event list: time order, the full list, events added after others
// fired, and the clock compared across its wrap.
#include "script/sync_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koru::script {
namespace {

class SyncEventList : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearSyncEvents();
    gSyncBaseTime = 1000;
  }
  static void Add(int32_t time, const std::string& text) {
    SyncEvent e;
    e.time = time;
    e.kind = kSyncSound;
    e.text = text;
    AddSyncEvent(e);
  }
  // The texts of the events due at `now`, in firing order.
  static std::vector<std::string> Due(uint32_t now) {
    std::vector<std::string> fired;
    for (int i = TakeDueSyncEvent(now); i >= 0; i = TakeDueSyncEvent(now)) fired.push_back(gSyncEventTexts[i]);
    return fired;
  }
  using Texts = std::vector<std::string>;
};

TEST_F(SyncEventList, FiresInTimeOrderAndEqualTimesInOneRoundTheLaterAddedFirst) {
  Add(500, "late");
  Add(200, "early");
  Add(200, "early-again");
  Add(0, "at-once");
  EXPECT_EQ(Due(999), Texts{});
  EXPECT_EQ(Due(1000), Texts{"at-once"});
  EXPECT_EQ(Due(1199), Texts{});
  EXPECT_EQ(Due(1200), (Texts{"early-again", "early"}));
  EXPECT_EQ(Due(5000), Texts{"late"});
  EXPECT_EQ(Due(9000), Texts{});
}

TEST_F(SyncEventList, TheSeventeenthEventIsDroppedAndAClearEmptiesTheList) {
  for (int i = 0; i < kMaxSyncEvents; ++i) EXPECT_TRUE(AddSyncEvent({i, kSyncSound, 0, 0, std::to_string(i)}));
  EXPECT_FALSE(AddSyncEvent({0, kSyncSound, 0, 0, "extra"}));
  EXPECT_EQ(gSyncEventCount, kMaxSyncEvents);
  const Texts fired = Due(2000);
  ASSERT_EQ(fired.size(), 16u);
  EXPECT_EQ(fired.front(), "0");

  ClearSyncEvents();
  EXPECT_EQ(gSyncEventCount, 0);
  EXPECT_EQ(gSyncEventNext, 0);
  EXPECT_TRUE(gSyncEventTexts[3].empty());
  EXPECT_EQ(Due(2000), Texts{});
}

// An event due earlier than one that has already fired goes behind it, so the
// fired part of the list is never entered again and nothing is lost.
TEST_F(SyncEventList, AnEventAddedAfterOthersFiredStillFiresInOrder) {
  Add(100, "first");
  Add(400, "fourth");
  EXPECT_EQ(Due(1150), Texts{"first"});
  Add(50, "late-but-early");
  Add(300, "third");
  EXPECT_EQ(Due(1150), Texts{"late-but-early"});
  EXPECT_EQ(Due(1350), Texts{"third"});
  EXPECT_EQ(Due(1400), Texts{"fourth"});
}

TEST_F(SyncEventList, TheClockIsComparedAcrossItsWrap) {
  gSyncBaseTime = static_cast<int32_t>(0xFFFFFF00u);
  Add(0x80, "before-wrap");
  Add(0x200, "after-wrap");
  EXPECT_EQ(Due(0xFFFFFF7Fu), Texts{});
  EXPECT_EQ(Due(0xFFFFFF80u), Texts{"before-wrap"});
  EXPECT_EQ(Due(0x00000050u), Texts{});  // wrapped, but 0x100 short of the second
  EXPECT_EQ(Due(0x00000100u), Texts{"after-wrap"});
}

}  // namespace
}  // namespace koru::script
