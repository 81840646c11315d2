/*
 * Checks the compiled-script container by itself: SerializeCompiledScript writes a 16-byte header,
 * then the code, the label offsets, the strings and the label names. ParseCompiledScript and
 * CompiledScriptLineCount read that layout back. ReadRecordHead and FindRecordForLine walk the
 * code's records of line, length and body up to the final 0x00.
 */
#include <gtest/gtest.h>

#include <vector>

#include "script/container.h"

namespace koru::script {
namespace {

using Bytes = std::vector<uint8_t>;

// Line 0 ":TOP", line 1 a text, line 2 "*END": a label, a text record, the END record.
CompiledScript SmallScript() {
  CompiledScript s;
  s.sourceLineCount = 3;
  // Each record is a low-byte-first line number, a body length and then the body. The label
  // record's body is 2 bytes long, so the next record starts at 5.
  s.code = {0, 0, 2, LineOp::Label, 0,          // line 0: label 0
            1, 0, 3, LineOp::Text, 0, 0,        // line 1: string 0
            2, 0, 1, Op::End,                   // line 2
            0};
  s.labelOffsets = {5};
  s.strings = {"Hello"};
  s.labelNames = {"TOP"};
  return s;
}

TEST(Container, EmptySourceGivesOneEndRecord) {
  CompiledScript s;
  s.code = {0, 0, 1, Op::End, 0};
  const Bytes bytes = SerializeCompiledScript(s);
  EXPECT_EQ(bytes, (Bytes{5, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 31, 0}));
}

TEST(Container, LayoutAndRoundTrip) {
  const CompiledScript s = SmallScript();
  const Bytes bytes = SerializeCompiledScript(s);
  // body = code 16 + 2 label bytes + "Hello\0" 6 + "TOP\0" 4
  ASSERT_EQ(bytes.size(), 16u + 28u);
  // Bytes 0 and 4 start 4-byte, low-byte-first words holding the body length 28 and the code
  // length 16.
  EXPECT_EQ(bytes[0], 28);
  EXPECT_EQ(bytes[4], 16);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[10], 1);
  EXPECT_EQ(bytes[12], 3);
  // The code fills bytes 16 to 31, so the 2-byte offset sits at 32, "Hello\0" at 34 to 39 and
  // "TOP" from 40.
  EXPECT_EQ(bytes[32], 5);  // label offset right after the code
  EXPECT_EQ(std::string(bytes.begin() + 34, bytes.begin() + 39), "Hello");
  EXPECT_EQ(std::string(bytes.begin() + 40, bytes.begin() + 43), "TOP");

  EXPECT_EQ(CompiledScriptLineCount(bytes), 3);
  CompiledScript back;
  ASSERT_TRUE(ParseCompiledScript(bytes, back));
  EXPECT_EQ(back.code, s.code);
  EXPECT_EQ(back.labelOffsets, s.labelOffsets);
  EXPECT_EQ(back.strings, s.strings);
  EXPECT_EQ(back.labelNames, s.labelNames);
  EXPECT_EQ(back.sourceLineCount, 3);
}

TEST(Container, EveryTruncationIsRefusedAndLeavesTheOutputAlone) {
  const Bytes bytes = SerializeCompiledScript(SmallScript());
  // n stops one short of the full size, so every prefix, the empty one included, must be refused.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    CompiledScript out;
    out.strings = {"kept"};
    EXPECT_FALSE(ParseCompiledScript(std::span(bytes.data(), n), out)) << n;
    EXPECT_EQ(out.strings, std::vector<std::string>{"kept"}) << n;
    EXPECT_FALSE(CompiledScriptLineCount(std::span(bytes.data(), n))) << n;
  }
}

TEST(Container, RefusesHeadersBeyondTheSlotLimits) {
  CompiledScript big;
  big.code.assign(kMaxCodeLength, 0);
  CompiledScript out;
  EXPECT_TRUE(ParseCompiledScript(SerializeCompiledScript(big), out));
  big.code.push_back(0);
  EXPECT_FALSE(ParseCompiledScript(SerializeCompiledScript(big), out));
  EXPECT_FALSE(CompiledScriptLineCount(SerializeCompiledScript(big)));

  CompiledScript labels;
  labels.code = {0};
  labels.labelNames.assign(kMaxLabels, "L");
  EXPECT_TRUE(ParseCompiledScript(SerializeCompiledScript(labels), out));
  labels.labelNames.push_back("L");
  EXPECT_FALSE(ParseCompiledScript(SerializeCompiledScript(labels), out));
  EXPECT_FALSE(CompiledScriptLineCount(SerializeCompiledScript(labels)));

  // A header whose code length is huge must not wrap the section arithmetic.
  Bytes bytes = SerializeCompiledScript(SmallScript());
  bytes[4] = 0xFF, bytes[5] = 0xFF, bytes[6] = 0xFF, bytes[7] = 0xFF;
  EXPECT_FALSE(ParseCompiledScript(bytes, out));
  EXPECT_FALSE(CompiledScriptLineCount(bytes));
}

TEST(Container, RecordWalkAndLineSeek) {
  const CompiledScript s = SmallScript();
  std::vector<int> offsets, opcodes;
  RecordHead head;
  // Next gives the offset after the 3-byte head and the body: 0+3+2=5, 5+3+3=11 and 11+3+1=15,
  // where the final 0x00 ends the walk.
  for (int at = 0; ReadRecordHead(s.code, at, head); at = head.Next()) {
    offsets.push_back(head.offset);
    opcodes.push_back(head.opcode);
  }
  EXPECT_EQ(offsets, (std::vector<int>{0, 5, 11}));
  EXPECT_EQ(opcodes, (std::vector<int>{LineOp::Label, LineOp::Text, Op::End}));

  struct Case {
    int line, offset;
  } cases[] = {{0, 0}, {-5, 0}, {1, 5}, {2, 11}, {3, 15}, {40000, 15}};
  for (const Case& c : cases) EXPECT_EQ(FindRecordForLine(s.code, c.line), c.offset) << c.line;

  // A record that would run past the final byte ends the walk.
  Bytes broken = {0, 0, 9, 1, 0};
  EXPECT_FALSE(ReadRecordHead(broken, 0, head));
  EXPECT_FALSE(ReadRecordHead(Bytes{}, 0, head));
  // When no record can be read, the search answers 0.
  EXPECT_EQ(FindRecordForLine(broken, 5), 0);
}

}  // namespace
}  // namespace koru::script
