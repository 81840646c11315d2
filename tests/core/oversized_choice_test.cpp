// A choice head with more items than its record holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/interpreter_support.h"

namespace koru::test {
namespace {

// 130 items make the head's table longer than a record: the head is reported and
// its whole block passed over, so no item jumps through a block end the head
// never set (the reset table's 0 would restart the script).
TEST_F(InterpreterTest, AChoiceTooLongForItsRecordIsPassedOver) {
  for (const char* head : {"*SELECT V5", "*CJMP V5", "*SWITCH", "*CLICKMAP map"}) {
    SCOPED_TRACE(head);
    std::string source = "Before\n" + std::string(head) + "\n{\n";
    for (int i = 0; i < 130; ++i) source += "<item" + std::to_string(i) + "\nInside\n";
    source += "}\nAfter\n";
    Scripts({{"_start", source}});
    Start();
    Play();
    EXPECT_EQ(gRecord.texts, (std::vector<std::string>{"Before", "After"}));
    EXPECT_EQ(gRecord.choices, 0);
    EXPECT_TRUE(gRecord.clickMaps.empty());
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace koru::test
