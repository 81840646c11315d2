// The faces a game gets, played through the program's own entry on the guide's first
// game, with the installed faces set by the test: the record's preferred face is
// found by any of its names whatever the player's language.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_face.h"
#include "platform/sjis.h"
#include "presentation/font_atlas.h"
#include "state/config_record.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

std::string Sjis(const char* utf8) { return platform::Utf8ToSjis(utf8).value_or(utf8); }

const std::vector<platform::InstalledFace> kIpaFaces = {
    {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},
    {{"IPAMincho", "en"}, {"IPA明朝", "ja"}},
};
const platform::InstalledFace kMeiryo = {{"Meiryo", "en"}, {"メイリオ", "ja"}};

class FacesTest : public GuideExampleTest {
 protected:
  void TearDown() override {
    platform::SetFaceCatalogueForTests(std::nullopt);
    GuideExampleTest::TearDown();
  }
  // The face the game starts with, under `locale`, with these faces installed.
  std::string StartingFace(const char* locale, const std::vector<platform::InstalledFace>& faces) {
    platform::SetFaceCatalogueForTests(platform::FaceCatalogue{faces, platform::LocaleLanguage(nullptr, nullptr, locale)});
    // A first start each time: no face stored with the player's settings yet.
    std::filesystem::remove_all(root_ / "settings");
    closed_ = false;
    std::string face;
    Play([&](uint32_t presents) {
      face = state::gFontName;
      Close(presents);
    });
    return face;
  }
};

TEST_F(FacesTest, ThePreferredFaceIsFoundByAnyOfItsNamesUnderEveryLocale) {
  extraConfig_ = "preferMeiryo = 1\n";
  Script("_start", "*BG S000,0\nはい。\n*END\n");
  ASSERT_NO_FATAL_FAILURE(Build());
  std::vector<platform::InstalledFace> withMeiryo = kIpaFaces;
  withMeiryo.push_back(kMeiryo);
  const struct {
    const char* locale;
    bool installed;
    const char* face;
  } cases[] = {
      {"C", true, "メイリオ"},
      {"en_US.UTF-8", true, "メイリオ"},
      {"ja_JP.UTF-8", true, "メイリオ"},
      {"C", false, "ＭＳ ゴシック"},  // the record's default face where it is missing
      {"ja_JP.UTF-8", false, "ＭＳ ゴシック"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + (c.installed ? ", installed" : ", missing"));
    EXPECT_EQ(StartingFace(c.locale, c.installed ? withMeiryo : kIpaFaces), Sjis(c.face));
    EXPECT_EQ(presentation::gDefaultFontFace, Sjis(c.face));
  }
}

}  // namespace
}  // namespace koru::test
