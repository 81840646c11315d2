// The faces the font chooser lists: one name for each face, in the player's language
// where the face has a name in it; the player's language read from the locale's
// variables; the list as the start-up takes it, from faces a test sets; a face found
// by any of its names; and the file that serves a face's name.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/font_face.h"
#include "platform/sjis.h"
#include "support/scratch_folder.h"

namespace koru::platform {
namespace {

std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8).value_or(utf8); }

std::vector<std::string> SjisList(std::vector<std::string> utf8) {
  for (std::string& name : utf8) name = Sjis(name);
  return utf8;
}

// The four IPA faces as fontconfig gives them: the Latin name first, then the Japanese one.
const std::vector<InstalledFace> kIpaFaces = {
    {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},
    {{"IPAMincho", "en"}, {"IPA明朝", "ja"}},
    {{"IPAPGothic", "en"}, {"IPA Pゴシック", "ja"}},
    {{"IPAPMincho", "en"}, {"IPA P明朝", "ja"}},
};

TEST(FaceNames, OneNamePerFaceInThePlayersLanguageWhereItHasOne) {
  const std::vector<InstalledFace> mixed = {
      {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},
      {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},           // its bold file: the same face's names
      {{"DejaVu Sans", "en"}, {"DejaVu Sans Light", "en"}},  // two names in one language: the first
      {{"Takao Gothic", ""}},                                // a name without a language
      {{"@IPAMincho", "en"}},                                // a vertical face is never listed
      {{"나눔고딕", "ko"}, {"NanumGothic", "en"}},            // a name Shift-JIS cannot hold gives way
      {{"Noto Sans CJK JP", "en"}, {"Noto Sans CJK JP", "ja"}},
  };
  const struct {
    const char* name;
    std::vector<InstalledFace> faces;
    std::string language;
    std::vector<std::string> listed;  // UTF-8, in Shift-JIS order
  } cases[] = {
      {"Japanese", kIpaFaces, "ja", {"IPA Pゴシック", "IPA P明朝", "IPAゴシック", "IPA明朝"}},
      {"English", kIpaFaces, "en", {"IPAGothic", "IPAMincho", "IPAPGothic", "IPAPMincho"}},
      {"a language no face has: the English names", kIpaFaces, "fr",
       {"IPAGothic", "IPAMincho", "IPAPGothic", "IPAPMincho"}},
      {"no language", kIpaFaces, "", {"IPAGothic", "IPAMincho", "IPAPGothic", "IPAPMincho"}},
      {"mixed, Japanese", mixed, "ja",
       {"DejaVu Sans", "IPAゴシック", "NanumGothic", "Noto Sans CJK JP", "Takao Gothic"}},
      {"mixed, Korean", mixed, "ko", {"DejaVu Sans", "IPAGothic", "NanumGothic", "Noto Sans CJK JP", "Takao Gothic"}},
      {"no faces", {}, "ja", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooserFaceNames(c.faces, c.language), SjisList(c.listed));
  }
}

TEST(FaceNames, ThePlayersLanguageComesFromTheLocaleVariablesInTheirOrder) {
  const struct {
    const char* all;
    const char* messages;
    const char* lang;
    const char* language;
  } cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", "ja"},
      {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", "en"},
      {"de_DE@euro", "en_GB.UTF-8", "ja_JP.UTF-8", "de"},
      {"", "", "ja_JP.eucJP", "ja"},  // an empty variable counts as none
      {nullptr, nullptr, "ja", "ja"},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "POSIX", ""},
      {"C", nullptr, "ja_JP.UTF-8", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LocaleLanguage(c.all, c.messages, c.lang), c.language)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

// The list the start-up takes reads the faces and the language a test set, and the
// machine's own again once the test lets go.
TEST(FaceNames, TheListReadsTheFacesATestSets) {
  SetFaceCatalogueForTests(FaceCatalogue{kIpaFaces, "ja"});
  EXPECT_EQ(ListJapaneseFaces(), SjisList({"IPA Pゴシック", "IPA P明朝", "IPAゴシック", "IPA明朝"}));
  SetFaceCatalogueForTests(FaceCatalogue{{kIpaFaces[0]}, "en"});
  EXPECT_EQ(ListJapaneseFaces(), SjisList({"IPAGothic"}));
  SetFaceCatalogueForTests(std::nullopt);
  const std::vector<std::string> installed = ChooserFaceNames(ListInstalledJapaneseFaces(), PlayerLanguage());
  EXPECT_EQ(ListJapaneseFaces(), installed);
}

// The IPA faces the build installs, as fontconfig lists them: each listed once, under
// its Japanese name for a Japanese player and its Latin name for another.
TEST(FaceNames, TheInstalledIpaFacesAreListedOnceInEitherLanguage) {
  const std::vector<InstalledFace> installed = ListInstalledJapaneseFaces();
  const std::vector<std::string> japanese = ChooserFaceNames(installed, "ja");
  const std::vector<std::string> english = ChooserFaceNames(installed, "en");
  const auto listed = [](const std::vector<std::string>& names, const std::string& utf8) {
    return std::count(names.begin(), names.end(), Sjis(utf8));
  };
  EXPECT_EQ(listed(japanese, "IPAゴシック"), 1);
  EXPECT_EQ(listed(japanese, "IPA明朝"), 1);
  EXPECT_EQ(listed(japanese, "IPAGothic"), 0);
  EXPECT_EQ(listed(english, "IPAGothic"), 1);
  EXPECT_EQ(listed(english, "IPAゴシック"), 0);
  EXPECT_EQ(japanese.size(), english.size());
}

// A face is found by every name it has, in any language, whatever the player's; the
// chooser's entry for it is its name in the player's language.
TEST(FaceNames, AFaceIsFoundByAnyOfItsNames) {
  const std::vector<InstalledFace> faces = {kIpaFaces[0], {{"Meiryo", "en"}, {"メイリオ", "ja"}}};
  const struct {
    const char* sought;
    const char* language;
    const char* listed;
  } cases[] = {
      {"メイリオ", "", "Meiryo"},      {"メイリオ", "en", "Meiryo"}, {"メイリオ", "ja", "メイリオ"},
      {"meiryo", "ja", "メイリオ"},    {"IPAゴシック", "", "IPAGothic"}, {"IPAGothic", "ja", "IPAゴシック"},
      {"ＭＳ ゴシック", "ja", ""},     {"", "ja", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sought) + " / " + c.language);
    EXPECT_EQ(ChooserNameOfFace(faces, c.language, Sjis(c.sought)), Sjis(c.listed));
  }
}

// The file behind a Windows face's name is the installed face of that name, by any
// of its names; the IPA face that stands in for it serves the name only where no face
// has it. fontconfig is made to see IPA P Gothic also as メイリオ, the Japanese name
// of a face that is not installed here.
TEST(FontFiles, AFaceInstalledUnderAWindowsNameWinsOverItsStandIn) {
  namespace fs = std::filesystem;
  const fs::path conf = test::ScratchFolder() / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                      << "<fontconfig>\n  <dir>/usr/share/fonts/opentype/ipafont-gothic</dir>\n"
                      << "  <cachedir>" << (test::ScratchFolder() / "fontconfig").string() << "</cachedir>\n"
                      << "  <match target=\"scan\"><test name=\"family\"><string>IPAPGothic</string></test>\n"
                      << "    <edit name=\"family\" mode=\"append\"><string>メイリオ</string></edit></match>\n"
                      << "</fontconfig>\n";
  const std::string before = FindFontFile(Sjis("メイリオ"), false).path;
  FcConfig* saved = FcConfigReference(nullptr);
  FcConfig* config = FcConfigCreate();
  ASSERT_TRUE(FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(conf.c_str()), FcTrue));
  ASSERT_TRUE(FcConfigSetCurrent(config));
  const std::string meiryo = FindFontFile(Sjis("メイリオ"), false).path;
  const std::string gothic = FindFontFile(Sjis("ＭＳ ゴシック"), false).path;
  FcConfigSetCurrent(saved);
  FcConfigDestroy(saved);
  FcConfigDestroy(config);
  EXPECT_EQ(fs::path(meiryo).filename(), "ipagp.ttf");
  EXPECT_EQ(fs::path(gothic).filename(), "ipag.ttf");
  EXPECT_EQ(fs::path(before).filename(), "ipag.ttf") << "not installed: the stand-in";
  EXPECT_EQ(FindFontFile(Sjis("メイリオ"), false).path, before) << "the build's faces again";
}

}  // namespace
}  // namespace koru::platform
