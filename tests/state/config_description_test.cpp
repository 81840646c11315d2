/*
 * Tests the text form of the config record. BuildConfigRecord turns "field = value" lines into
 * record bytes, or gives an error with a line number and message. DescribeConfigRecord writes a
 * record back as text that builds the same bytes. The kru-record tool runs both from the command
 * line. Some fields share record bytes, so two lines that set shared bytes to different values are
 * an error, while agreeing values are accepted.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>

#include "state/config_description.h"
#include "state/config_fields.h"
#include "state/config_record.h"
#include "tests/state/config_test_support.h"

namespace koru::state {
namespace {

using test::RecordFrom;

TEST(ConfigDescription, ErrorsNameTheLine) {
  const struct {
    const char* text;
    int line;
    const char* message;  // a part of the message
  } cases[] = {
      {"# comment\n\nnoSuchField = 1", 3, "unknown field \"noSuchField\""},
      {"gameName", 1, "expected \"field = value\""},
      {"fontFace =", 1, "fontFace has no value"},
      {"fontFace = 256", 1, "fontFace: 256 is outside 0 to 255"},
      {"faceBaseX = -129", 1, "faceBaseX: -129 is outside -128 to 127"},
      {"screenWidth = 32768", 1, "outside -32768 to 32767"},
      {"textColours[0] = $100000000", 1, "outside 0 to 4294967295"},
      {"bgmLoopPoints[0] = -1", 1, "outside 0 to 65535"},
      {"fontFace = 12x", 1, "\"12x\" is not a number"},
      {"fontFace = $", 1, "is not a number"},
      {"fontFace = 1 2", 1, "is not a number"},
      {"rect72 = 1, 2, 3", 1, "rect72 takes 4 values per element (left, top, right, bottom), 3 given"},
      {"rect72 = 1, 2, 3, 4, 5, 6, 7, 8", 1, "rect72 takes 4 values"},
      {"rect72[0] = 1, 2, 3, 4", 1, "rect72 is not a list"},
      {"defaultNames[4] = x", 1, "defaultNames has elements 0 to 3, not 4"},
      {"defaultNames[3] = x, y", 1, "given from element 3"},
      {"defaultNames[-1] = x", 1, "bad element number"},
      {"defaultNames[x] = x", 1, "bad element number"},
      {"defaultNames[1 = x", 1, "bad element number"},
      {"gameName = My game, part 2", 1, "quote a text holding a comma"},
      {"gameName = \"open", 1, "no closing quote"},
      {"gameName = \"a\" b", 1, "text after a quoted value"},
      {"gameName = a\"b", 1, "a quote inside a value"},
      {"gameName = \"\\q\"", 1, "unknown escape"},
      {"registryKey = 0123456789012345678901234567890123", 1, "34 bytes in Shift-JIS; at most 32 fit"},
      // Full-width characters take two bytes each in Shift-JIS.
      {"defaultNames[0] = \xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82\xE3\x81\x82"
       "\xE3\x81\x82\xE3\x81\x82",
       1, "18 bytes"},
      {"gameName = \xF0\x9F\x98\x80", 1, "characters that Shift-JIS cannot hold"},
      {"gameName = A\ngameName = B", 2, "gameName: its bytes were already set to another value on line 1"},
      {"rect275 = 300, 0, 0, 0\nloopSeUsesSeVolume = 1", 2, "already set to another value on line 1"},
      {"slotDateFontSize = 12\nslotTimeFontSize = 14", 2, "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<uint8_t> record;
    state::DescriptionError error;
    // The range cases follow each field's width: fontFace is one unsigned byte, faceBaseX one
    // signed byte, screenWidth signed 16-bit, textColours unsigned 32-bit ($100000000 is 2^32),
    // and bgmLoopPoints unsigned 16-bit. Texts are measured in Shift-JIS bytes against their slot,
    // so 34 digits overflow registryKey's 32.
    EXPECT_FALSE(state::BuildConfigRecord(c.text, &record, &error));
    EXPECT_EQ(error.line, c.line);
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(ConfigDescription, ValueForms) {
  // A list runs on from its first element: four values fill elements 0 to 3, and two values from
  // element 30 fill 30 and 31. Values may be decimal, $hex or 0x/0X hex. A quoted text keeps its
  // padding and escapes, while spaces around the field, the = and an unquoted value are dropped.
  const std::vector<uint8_t> r = RecordFrom(
      "\xEF\xBB\xBF# a byte-order mark, comments, blank lines and CRLF are fine\r\n"
      "\r\n"
      "   gameName   =   \"  a, \\\"b\\\" \\\\ \"   \r\n"
      "windowTitle = \xE3\x83\x8F\xE3\x83\xAB\n"                   // ハル
      "registryKey = \"\\x83\\x6E\\x83\"\n"                          // raw Shift-JIS bytes
      "bgmLoopPoints = 1, $10, 0x20, 0X30\n"                         // runs on into the next elements
      "bgmLoopPoints[30] = 7, 8\n"
      "faceBaseX = -128\n"
      "gameName = \"  a, \\\"b\\\" \\\\ \"\n"                        // the same value again is fine
      "rect275 = 300, 0, 0, 0\nloopSeUsesSeVolume = 44\n"            // agreeing shared bytes
      "slotDateFontSize = 12\nslotTimeFontSize = 12\n");
  const ConfigRecord c = DecodeConfigRecord(r.data());
  EXPECT_EQ(c.gameName, "  a, \"b\" \\ ");
  // The UTF-8 text is stored as its Shift-JIS bytes, while \x escapes store raw bytes unchanged.
  EXPECT_EQ(c.windowTitle, "\x83\x6E\x83\x8B");
  EXPECT_EQ(c.registryKey, "\x83\x6E\x83");
  EXPECT_EQ(c.bgmLoopPoints[0], 1);
  EXPECT_EQ(c.bgmLoopPoints[1], 16);
  EXPECT_EQ(c.bgmLoopPoints[2], 32);
  EXPECT_EQ(c.bgmLoopPoints[3], 48);
  EXPECT_EQ(c.bgmLoopPoints[4], 0);
  EXPECT_EQ(c.bgmLoopPoints[30], 7);
  EXPECT_EQ(c.bgmLoopPoints[31], 8);
  EXPECT_EQ(c.faceBaseX, -128);
  EXPECT_EQ(c.rect275.left, 300);
  // 300 is 0x12C, and its low byte 0x2C is 44, the value that agrees with rect275 here and that 1
  // contradicted in the error test.
  EXPECT_EQ(c.loopSeUsesSeVolume, 44);
  EXPECT_EQ(c.slotTimeFontSize, 12);
}

// A description of any record builds that record again (for every byte the
// layout covers; texts end at their first NUL).
TEST(ConfigDescription, DescribeThenBuildGivesTheSameRecord) {
  // A fixed seed makes any failing round repeat exactly.
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> original(state::kConfigRecordSize, 0);
    // Every fourth round writes as many random bytes as the record holds, so most of the record
    // changes. Other rounds write fewer than 200 bytes, which leaves the record mostly zero.
    const int filled = round % 4 == 0 ? state::kConfigRecordSize : static_cast<int>(rng() % 200);
    for (int i = 0; i < filled; ++i) original[rng() % original.size()] = static_cast<uint8_t>(rng());
    const std::string description = state::DescribeConfigRecord(original.data());
    std::vector<uint8_t> rebuilt;
    state::DescriptionError error;
    ASSERT_TRUE(state::BuildConfigRecord(description, &rebuilt, &error))
        << "line " << error.line << ": " << error.message << "\n" << description;
    // The text must come back identical. Raw bytes are compared only for number fields below,
    // because a text ends at its first NUL and bytes after it are not described.
    EXPECT_EQ(state::DescribeConfigRecord(rebuilt.data()), description);
    // Every byte under a number field survives exactly.
    for (const RecordField& f : RecordFields()) {
      for (int e = 0; e < f.count; ++e) {
        for (const FieldPart& p : f.parts) {
          if (p.type == FieldType::kText) continue;
          // PartOffset gives the byte position of part `p` of element `e`, so each element's
          // number bytes are checked in turn.
          const std::size_t at = PartOffset(f, e, p);
          for (std::size_t b = at; b < at + p.width; ++b) ASSERT_EQ(rebuilt[b], original[b]) << f.name << " " << b;
        }
      }
    }
  }
}

class RecordWriterCommand : public test::ConfigFolderTest {
 protected:
  // Runs the tool through the shell with stdout and stderr gathered in one file, single-quoting
  // paths so spaces survive. Returns the exit status, or -1 if the tool did not exit normally,
  // such as when a signal killed it.
  int Run(const std::string& args, std::string* output) {
    const std::string out = (root_ / "out.txt").string();
    const std::string command = std::string("'") + KORU_TOOLS_DIR + "/kru-record' " + args + " > '" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    *output = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(RecordWriterCommand, WritesTheRecordOrNamesTheLine) {
  std::ofstream(root_ / "good.txt") << "gameName = Sample\nscreenSizePreset = 1\n";
  std::ofstream(root_ / "bad.txt") << "gameName = Sample\n\nfontFace = 300\n";
  std::string output;
  // Default output: "_CONFIG.KRU" in the current folder.
  ASSERT_EQ(Run("'" + (root_ / "good.txt").string() + "'", &output), 0) << output;
  // The record is written to root_/data, which this test takes as the current folder, and always
  // measures 4096 bytes.
  EXPECT_EQ(std::filesystem::file_size(root_ / "data" / "_CONFIG.KRU"), 4096u);
  // LoadSettings returning false is treated as success here, and the loaded values show that the
  // tool's record took effect.
  ASSERT_FALSE(state::LoadSettings());
  EXPECT_EQ(state::gGameName, "Sample");
  EXPECT_EQ(state::gScreenWidth, 800);

  // A failing description names its line and leaves the earlier record alone.
  EXPECT_EQ(Run("'" + (root_ / "bad.txt").string() + "'", &output), 1);
  // Errors print as path:line: message, and the status is 1.
  EXPECT_EQ(output, (root_ / "bad.txt").string() + ":3: fontFace: 300 is outside 0 to 255\n");
  ASSERT_FALSE(state::LoadSettings());
  // The width is still 800, so the failed build did not touch the record already on disk.
  EXPECT_EQ(state::gScreenWidth, 800);

  ASSERT_EQ(Run("--describe _CONFIG.KRU", &output), 0);
  // Only the two fields the description set are printed back.
  EXPECT_EQ(output, "gameName = \"Sample\"\nscreenSizePreset = 1\n");

  // Only the record's 4096 bytes are read: a file without end describes as
  // the all-zero record instead of filling the memory.
  std::ofstream(root_ / "zero.txt") << "";
  // An empty description builds the all-zero record.
  ASSERT_EQ(Run("'" + (root_ / "zero.txt").string() + "' zero.KRU", &output), 0) << output;
  std::string zeroDescription;
  ASSERT_EQ(Run("--describe zero.KRU", &zeroDescription), 0);
  // timeout stops the tool if it keeps reading the endless /dev/zero, so status 0 here means it
  // finished within 20 seconds.
  EXPECT_EQ(std::system(("timeout 20 '" + std::string(KORU_TOOLS_DIR) +
                         "/kru-record' --describe /dev/zero > /dev/null 2>&1").c_str()), 0);
  EXPECT_EQ(Run("--describe /dev/zero", &output), 0);
  // The first 4096 bytes of /dev/zero are the all-zero record, so both descriptions must match.
  EXPECT_EQ(output, zeroDescription);

  EXPECT_EQ(Run("'" + (root_ / "missing.txt").string() + "'", &output), 1);
  EXPECT_NE(output.find("cannot read"), std::string::npos);
  // No arguments give status 2 and a usage text, which keeps it apart from status 1 for build and
  // read failures.
  EXPECT_EQ(Run("", &output), 2);
  EXPECT_NE(output.find("usage"), std::string::npos);
}

}  // namespace
}  // namespace koru::state
