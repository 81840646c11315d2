// The window menu bar's model behind the kit's menu operations.
#include <gtest/gtest.h>

#include <string>

#include "platform/menu.h"

namespace koru::platform {
namespace {

class MenuModel : public ::testing::Test {
 protected:
  void SetUp() override { KitClearMenu(); }
};

TEST_F(MenuModel, ChoicesAreUsedUpByAsking) {
  ASSERT_EQ(KitAddMenuItem("", "Save"), 0);
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 0);
  EXPECT_TRUE(ChooseMenuItem("Save"));
  EXPECT_TRUE(ChooseMenuItem("Save"));
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 1);
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 1);  // chosen twice, asked twice
  EXPECT_EQ(KitWasMenuItemChosen("Save"), 0);
  // Only items that exist, are enabled and open no sub-menu can be chosen.
  EXPECT_FALSE(ChooseMenuItem("Load"));
  ASSERT_EQ(KitEnableMenuItem("Save", 0), 0);
  EXPECT_FALSE(ChooseMenuItem("Save"));
  ASSERT_EQ(KitEnableMenuItem("Save", 1), 0);
  EXPECT_TRUE(ChooseMenuItem("Save"));
  EXPECT_EQ(KitEnableMenuItem("Nothing", 0), -1);
}

TEST_F(MenuModel, ParentsAndChildren) {
  // A child of a parent not on the bar puts the parent there.
  ASSERT_EQ(KitAddMenuItem("End", "EndReplay"), 0);
  ASSERT_EQ(MenuItems().size(), 2u);
  EXPECT_EQ(MenuItems()[0].name, "End");
  EXPECT_TRUE(MenuItems()[0].parent.empty());
  EXPECT_EQ(MenuItems()[1].parent, "End");
  EXPECT_TRUE(MenuItemHasChildren("End"));
  EXPECT_FALSE(ChooseMenuItem("End"));  // it opens its menu
  // A greyed-out parent keeps its children from being chosen.
  KitEnableMenuItem("End", 0);
  EXPECT_FALSE(ChooseMenuItem("EndReplay"));
  KitEnableMenuItem("End", 1);
  EXPECT_TRUE(ChooseMenuItem("EndReplay"));
  // Deleting the parent takes its children and their pending choices along.
  EXPECT_EQ(KitDeleteMenuItem("End"), 0);
  EXPECT_TRUE(MenuItems().empty());
  EXPECT_EQ(KitWasMenuItemChosen("EndReplay"), 0);
  EXPECT_EQ(KitDeleteMenuItem("End"), -1);
  // Names are unique and not empty.
  EXPECT_EQ(KitAddMenuItem("", ""), -1);
  EXPECT_EQ(KitAddMenuItem("", "A"), 0);
  EXPECT_EQ(KitAddMenuItem("", "A"), -1);
}

TEST_F(MenuModel, RevisionAndClearing) {
  const uint32_t start = MenuRevision();
  KitAddMenuItem("", "A");
  const uint32_t added = MenuRevision();
  EXPECT_NE(added, start);
  KitEnableMenuItem("A", 1);  // no change
  EXPECT_EQ(MenuRevision(), added);
  KitEnableMenuItem("A", 0);
  EXPECT_NE(MenuRevision(), added);
  KitEnableMenuItem("A", 1);
  ChooseMenuItem("A");
  KitClearMenu();
  EXPECT_TRUE(MenuItems().empty());
  KitAddMenuItem("", "A");
  EXPECT_EQ(KitWasMenuItemChosen("A"), 0);  // cleared with the menu
}

TEST_F(MenuModel, PendingChoicesAreBounded) {
  KitAddMenuItem("", "A");
  KitAddMenuItem("", "B");
  ChooseMenuItem("B");
  for (int i = 0; i < kMaxPendingMenuChoices; ++i) ChooseMenuItem("A");
  // The oldest choice gave way.
  EXPECT_EQ(KitWasMenuItemChosen("B"), 0);
  int count = 0;
  while (KitWasMenuItemChosen("A") == 1) ++count;
  EXPECT_EQ(count, kMaxPendingMenuChoices);
}

}  // namespace
}  // namespace koru::platform
