// Every picture the engine looks up by a name of its own for a screen is listed in
// the writer's guide (docs/writing-a-game.md). The names live in the screens' own
// files, mostly inside them; each is given (support/looked_up_pictures.h) with the
// file it comes from, and the test checks that the file still holds it, so that a
// renamed picture fails here until the guide follows. Numbered series are listed by
// their first and last names, as the guide writes them ("`CFG_OM1` ... `CFG_OM10`").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/sjis.h"
#include "support/guide_example.h"
#include "support/looked_up_pictures.h"
#include "tests/script/compiler_support.h"

namespace koru::test {
namespace {

TEST(GuidePictures, EveryPictureAScreenLooksUpIsListedInTheGuide) {
  const std::string guide = platform::SjisToUpper(GuideText());
  for (const LookedUp& l : EveryLookedUpPicture()) {
    const std::string source = ReadFile(std::filesystem::path(KORU_SOURCE_DIR) / l.file);
    EXPECT_NE(source.find(l.literal), std::string::npos) << l.file << " no longer holds " << l.literal;
    if (!l.listedByName) continue;
    for (const std::string& name : l.names) {
      EXPECT_NE(guide.find("`" + platform::SjisToUpper(name) + "`"), std::string::npos)
          << name << " (" << l.file << ") is not listed in the guide";
    }
  }
}

}  // namespace
}  // namespace koru::test
