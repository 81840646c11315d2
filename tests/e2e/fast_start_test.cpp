// The sample game started twice through the program's own entry: the first
// start builds the glyph atlas and writes its file only after the first frame;
// the second reads its cells from the file instead of building. Neither
// renders a debug-font cell before something draws with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/backend.h"
#include "platform/kit_window.h"
#include "presentation/font_atlas.h"
#include "script/debug_font.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;

class FastStart : public SampleChapterTest {
 protected:
  struct Start {
    bool fileAtFirstFrame = false;
    bool fileAtSecondFrame = false;
    bool fromFileAtFirstFrame = false;
    bool debugFontEmpty = false;
  };

  // One start of the program, closed after its second frame.
  Start RunOnce() {
    Start s;
    closed_ = false;
    platform::ResetKit();
    backend_ = &platform::UseHeadlessBackend();
    Run([&](uint32_t presents) {
      if (presents == 1) {
        s.fileAtFirstFrame = fs::exists(presentation::kFontAtlasFileName);
        s.fromFileAtFirstFrame = presentation::gGlyphAtlas.IsReadFromFile();
        s.debugFontEmpty = script::gDebugFontGlyphs.empty();
      } else if (presents == 2) {
        s.fileAtSecondFrame = fs::exists(presentation::kFontAtlasFileName);
        Close(presents);
      }
    });
    return s;
  }
};

TEST_F(FastStart, TheAtlasFileIsWrittenAfterTheFirstFrameAndReadByTheNextStart) {
  fs::remove(presentation::kFontAtlasFileName);  // built by the first start, as on a fresh machine
  script::gDebugFontGlyphs.clear();
  presentation::gGlyphAtlas.clear();
  const Start built = RunOnce();
  EXPECT_FALSE(built.fileAtFirstFrame);
  EXPECT_TRUE(built.fileAtSecondFrame);
  EXPECT_FALSE(built.fromFileAtFirstFrame);
  EXPECT_TRUE(built.debugFontEmpty);
  // Once written, the cells are read from the file and the built copy is let go.
  EXPECT_TRUE(presentation::gGlyphAtlas.IsReadFromFile());
  const auto written = fs::last_write_time(presentation::kFontAtlasFileName);

  presentation::gGlyphAtlas.clear();
  const Start reused = RunOnce();
  EXPECT_TRUE(reused.fileAtFirstFrame);
  EXPECT_TRUE(reused.fromFileAtFirstFrame);
  EXPECT_TRUE(reused.debugFontEmpty);
  EXPECT_EQ(fs::last_write_time(presentation::kFontAtlasFileName), written);  // not written again
}

}  // namespace
}  // namespace koru::test
