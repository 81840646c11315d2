#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace koru::platform {
namespace {

// "ソ" is 83 5C and "ヂ" is 83 61: their trail bytes look like "\" and "a".
const std::string kSo = "\x83\x5C";
const std::string kDi = "\x83\x61";

TEST(Sjis, TrailBytesAreNeverCharacters) {
  EXPECT_EQ(SjisToUpper("a" + kDi + "b" + kSo + "c"), "A" + kDi + "B" + kSo + "C");
  // A "\" trail byte is not a separator, and "a" inside "ヂ" is not found.
  EXPECT_EQ(SjisFind(kSo + "\\", "\\"), 2u);
  EXPECT_EQ(SjisFind(kDi, "a"), std::string::npos);
  EXPECT_EQ(SjisReplaceAll(kSo + "\\" + kSo, "\\", "/"), kSo + "/" + kSo);
  EXPECT_EQ(SjisReplaceAll(kDi + "a", "a", "b"), kDi + "b");
  EXPECT_TRUE(SjisEqualsNoCase("abc" + kDi, "ABC" + kDi));
  EXPECT_FALSE(SjisEqualsNoCase(kDi, "\x83\x41"));  // "A" as a trail byte is another character
}

TEST(Sjis, CharacterWalk) {
  const std::string text = "A" + kSo + "\x82";  // a lone lead byte at the end
  EXPECT_EQ(SjisCharLength(text, 0), 1u);
  EXPECT_EQ(SjisCharLength(text, 1), 2u);
  EXPECT_EQ(SjisCharCode(text, 1), 0x835C);
  EXPECT_EQ(SjisCharLength(text, 3), 1u);
  EXPECT_EQ(SjisCharLength(text, 4), 0u);
  EXPECT_TRUE(IsSjisLeadByte(0x81));
  EXPECT_TRUE(IsSjisLeadByte(0x9F));
  EXPECT_FALSE(IsSjisLeadByte(0xA0));
  EXPECT_TRUE(IsSjisLeadByte(0xE0));
  EXPECT_TRUE(IsSjisLeadByte(0xFC));
  EXPECT_FALSE(IsSjisLeadByte(0xFD));
}

TEST(Sjis, Cp932KeepsTheBackslash) {
  EXPECT_EQ(SjisToUtf8("a\\b").value(), "a\\b");
  EXPECT_EQ(SjisToUtf8(kSo).value(), "ソ");
  EXPECT_EQ(Utf8ToSjis("ハルシオン").value(), "\x83\x6E\x83\x8B\x83\x56\x83\x49\x83\x93");
  EXPECT_EQ(Utf8ToSjis("～").value(), "\x81\x60");  // the CP932 mapping of the wave dash
  EXPECT_FALSE(SjisToUtf8("\x82").has_value());
  EXPECT_EQ(SjisPathToUtf8("kr_cv\\A01.ogg"), "kr_cv/A01.ogg");
  EXPECT_EQ(SjisPathToUtf8(kSo + "\\x"), "ソ/x");
}

}  // namespace
}  // namespace koru::platform
