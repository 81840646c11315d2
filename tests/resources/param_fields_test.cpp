#include <gtest/gtest.h>

#include <climits>

#include "resources/param_fields.h"

namespace koru::resources {
namespace {

struct FieldCase {
  const char* text;
  int n;
  const char* field;   // GetParamField
  const char* orEol;   // GetParamFieldOrEol
};

TEST(ParamFields, FieldTable) {
  const FieldCase cases[] = {
      {"", 0, "", "_EOL_"},
      {"   ", 0, "", ""},               // blanks only: "" even for the EOL form
      {"\t \t", 3, "", ""},
      {"  10:20", 0, "10", "10"},
      {"  10:20", 1, "20", "20"},
      {"  10:20", 2, "", "_EOL_"},
      {"A:B,C", 2, "C", "C"},           // both separators count alike
      {"A, B", 1, " B", " B"},          // later fields keep their blanks
      {"A,", 0, "A", "A"},
      {"A,", 1, "", "_EOL_"},           // a trailing separator opens no field
      {"A,,B", 1, "", ""},              // an empty field still exists
      {"A,,B", 2, "B", "B"},
      {"A,,B", 3, "", "_EOL_"},
      {",", 0, "", ""},
      {",", 1, "", "_EOL_"},
      {"A", -1, "", "_EOL_"},
      // A trail byte is never a separator: ":" and "," are below 0x40.
      {"\x83\x6E\x83\x8B,x", 0, "\x83\x6E\x83\x8B", "\x83\x6E\x83\x8B"},
      {"\x83\x6E\x83\x8B,x", 1, "x", "x"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\" field " + std::to_string(c.n));
    EXPECT_EQ(GetParamField(c.text, c.n), c.field);
    EXPECT_EQ(GetParamFieldOrEol(c.text, c.n), c.orEol);
  }
}

TEST(ParamFields, FieldNumbers) {
  EXPECT_EQ(GetParamFieldNumber("X, 5", 1), 5);  // the number reader skips the blank
  EXPECT_EQ(GetParamFieldNumber("  10:20", 1), 20);
  EXPECT_EQ(GetParamFieldNumber("1,$ff,-3", 1), 255);
  EXPECT_EQ(GetParamFieldNumber("1,$ff,-3", 2), -3);
  EXPECT_EQ(GetParamFieldNumber("1,2", 2), 0);
  EXPECT_EQ(GetParamFieldNumber("", 0), 0);
  EXPECT_EQ(GetParamFieldNumber("A,,B", 1), 0);
}

TEST(ParamFields, NumberTable) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"12AB", 12},
      {"12x", 12},
      {"$ff", 255},
      {"$FF", 255},
      {"-$10", -16},
      {"-$1F", -31},    // minus, then dollar
      {"$-1F", 0},      // dollar, then minus: no digits
      {" -7", -7},
      {"\t\t-7", -7},
      {"- 7", 0},
      {"$", 0},
      {"-", 0},
      {"x12", 0},
      {"$7FFFFFFF", INT32_MAX},
      {"$80000000", INT32_MIN},
      {"$FFFFFFFF", -1},
      {"$100000001", 1},            // wraps at 32 bits
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"4294967296", 0},
      {"-2147483648", INT32_MIN},
      {"99999999999999999999", 1661992959},  // (10^20 - 1) mod 2^32
      {"$1g", 1},
      {"007", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseScriptNumber(c.text), c.value);
  }
}

}  // namespace
}  // namespace koru::resources
