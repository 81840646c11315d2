// The sample's configuration screen played through the program's own entry:
// opened from the window menu, the music slider dragged (the music stream's
// level follows at once) and the screen cancelled (level and setting back),
// the voice page shown and left by a right click, and the font chooser (one entry a
// face, under the player's language; the faces set by the test) picking IPA Mincho and
// applying it, which redraws the page on screen; the tint turned on and then put back
// by the defaults button, with the face the player chose kept.
// Key frames are compared with tests/data/config_screen/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/font_face.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/sjis.h"
#include "platform/kit_window.h"
#include "presentation/font_atlas.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "screens/config_screen.h"
#include "screens/font_chooser.h"
#include "screens/save_files.h"
#include "screens/system_menu.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

using state::gVarBankG;
namespace G = state::SettingSlot;

std::string Sjis(const char* utf8) { return platform::Utf8ToSjis(utf8).value_or(utf8); }

// The sample's layout (sample/config.txt, sample/scripts/_system.S).
constexpr int kMusicRowY = 260;
constexpr int kFontButtonX = 72, kPageSwitchX = 348, kOkX = 468, kBottomRowY = 445;
constexpr int kMioSliderY = 110;
constexpr int kTintSwitchX = 190, kRedSliderRightX = 349, kTintRowY = 200, kDefaultsX = 180;

class ConfigScreenScene : public SampleChapterTest {
 protected:
  void SetUp() override {
    SampleChapterTest::SetUp();
    screens::gWindowMenuEnabled = 0;  // as a program starts
    // The faces the build installs, for a Japanese player, whatever else the machine has.
    platform::SetFaceCatalogueForTests(platform::FaceCatalogue{kIpaFaces, "ja"});
  }
  static inline const std::vector<platform::InstalledFace> kIpaFaces = {
      {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},
      {{"IPAMincho", "en"}, {"IPA明朝", "ja"}},
      {{"IPAPGothic", "en"}, {"IPA Pゴシック", "ja"}},
      {{"IPAPMincho", "en"}, {"IPA P明朝", "ja"}},
  };
  bool Idle() const { return !backend_->HasQueuedEvents(); }
  bool ScreenReady() const {
    return state::gSubScreen == state::kSubConfig && presentation::gTransition.type == 0 && Idle();
  }
  static int MusicLevel() { return platform::KitGetStreamVolume(sound::gStreamBuffer); }
  // The message window's part of the screen.
  // The face the glyph atlas file in the data folder was written for ("" none).
  static std::string AtlasFileFace() {
    std::ifstream in(presentation::kFontAtlasFileName, std::ios::binary);
    char header[presentation::kFontAtlasHeaderBytes] = {};
    if (!in.read(header, sizeof header)) return "";
    return std::string(header + 2, strnlen(header + 2, presentation::kFontAtlasFaceBytes));
  }

  static std::vector<uint32_t> WindowPixels() {
    const auto& b = platform::BackBuffer();
    std::vector<uint32_t> out;
    for (int y = 330; y < 460; ++y) {
      for (int x = 20; x < 620; ++x) out.push_back(b.pixels[static_cast<std::size_t>(y * b.width + x)]);
    }
    return out;
  }
  // The configuration screen's sample of the message window (item 82).
  static std::vector<uint32_t> SamplePixels() {
    const auto& b = platform::BackBuffer();
    std::vector<uint32_t> out;
    for (int y = 92; y < 176; ++y) {
      for (int x = 484; x < 620; ++x) out.push_back(b.pixels[static_cast<std::size_t>(y * b.width + x)]);
    }
    return out;
  }
};

TEST_F(ConfigScreenScene, SliderCancelVoicePageAndFontChooser) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP config\n"));
  enum Phase { kFirstPage, kOpen, kDragged, kCancelled, kReopen, kPage2, kBackToPage1, kChooser, kApplied, kClosed, kDone };
  int phase = kFirstPage;
  uint32_t mark = 0;
  int levelBefore = 0, levelDragged = 0, levelCancelled = 0;
  int32_t musicDragged = -1, musicCancelled = -1;
  std::vector<uint32_t> textBefore;
  std::string chosen, faceAfter, storedFace, atlasFace;
  bool textRedrawn = false, saved = false;
  std::vector<std::string> done;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              switch (phase) {
                case kFirstPage:
                  if (!PageShown() || sound::gStreamBuffer < 0) return;
                  textBefore = WindowPixels();
                  levelBefore = MusicLevel();
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kOpen;
                  return;
                case kOpen:
                  if (!ScreenReady()) return;
                  // The music slider's knob (at 220) pressed and dragged to the left.
                  Move(presents, 392, kMusicRowY);
                  backend_->Queue({presents, Kind::ButtonDown, platform::kMouseLeft, 0});
                  Move(presents + 1, 250, kMusicRowY);
                  backend_->Queue({presents + 2, Kind::ButtonUp, platform::kMouseLeft, 0});
                  phase = kDragged;
                  return;
                case kDragged:
                  if (!Idle()) return;
                  musicDragged = gVarBankG[G::Volumes + 1];
                  levelDragged = MusicLevel();
                  ExpectBackBufferMatches("config_screen", "page1");
                  done.push_back("page 1");
                  Click(presents, 600, 400, platform::kMouseRight);  // a cancel
                  phase = kCancelled;
                  return;
                case kCancelled:
                  if (state::gSubScreen != state::kSubNone || !Idle()) return;
                  musicCancelled = gVarBankG[G::Volumes + 1];
                  levelCancelled = MusicLevel();
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kReopen;
                  return;
                case kReopen:
                  if (!ScreenReady()) return;
                  Click(presents, kPageSwitchX, kBottomRowY);
                  phase = kPage2;
                  return;
                case kPage2:
                  if (!screens::gConfigScreen.page2 || !Idle()) return;
                  if (screens::gConfigScreen.hovered != 101) return Move(presents, 300, kMioSliderY);
                  ExpectBackBufferMatches("config_screen", "page2");
                  done.push_back("page 2");
                  Click(presents, 600, 400, platform::kMouseRight);
                  phase = kBackToPage1;
                  return;
                case kBackToPage1:
                  if (screens::gConfigScreen.page2 || !Idle()) return;
                  EXPECT_EQ(state::gSubScreen, state::kSubConfig) << "a right click on page 2 only turns back";
                  Click(presents, kFontButtonX, kBottomRowY);
                  phase = kChooser;
                  mark = 0;
                  return;
                case kChooser: {
                  if (!screens::gFontChooser.open || !Idle()) return;
                  const screens::FontChooserState& c = screens::gFontChooser;
                  const platform::StringList& faces = presentation::gFontNames;
                  if (mark == 0) {
                    // One entry a face, under its Japanese name; IPA Mincho is chosen.
                    EXPECT_EQ(faces.items, (std::vector<std::string>{Sjis("IPA Pゴシック"), Sjis("IPA P明朝"),
                                                                     Sjis("IPAゴシック"), Sjis("IPA明朝")}));
                    const int pick = faces.IndexOf(Sjis("IPA明朝"));
                    ASSERT_GE(pick, 0);
                    chosen = faces.At(pick);
                    mark = static_cast<uint32_t>(pick + 1);
                    return Move(presents, c.x + pick / 16 * 200 + 20, c.y + pick % 16 * 20 + 40);
                  }
                  if (c.hovered != static_cast<int>(mark)) return;
                  ExpectBackBufferMatches("config_screen", "font_chooser");
                  done.push_back("chooser");
                  Click(presents, c.x + static_cast<int>(mark - 1) / 16 * 200 + 20,
                        c.y + static_cast<int>(mark - 1) % 16 * 20 + 40);
                  Click(presents + 2, c.x + 240, c.y + 5);  // apply
                  phase = kApplied;
                  return;
                }
                case kApplied:
                  if (screens::gFontChooser.open || !Idle()) return;
                  Click(presents, kOkX, kBottomRowY);
                  phase = kClosed;
                  return;
                case kClosed:
                  if (!PageShown()) return;
                  faceAfter = state::gFontName;
                  storedFace = state::ReadUserString("FONT_NAME", "");
                  textRedrawn = WindowPixels() != textBefore;
                  saved = std::filesystem::exists(screens::SaveFilePath(0));
                  atlasFace = AtlasFileFace();
                  ExpectBackBufferMatches("config_screen", "text_in_new_face");
                  done.push_back("redrawn");
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  EXPECT_EQ(done.size(), 4u);
  // The drag: from 220 to the mouse's place, and the music's level with it.
  EXPECT_EQ(musicDragged, 64);
  EXPECT_LT(levelDragged, levelBefore);
  // The cancel: both back.
  EXPECT_EQ(musicCancelled, 220);
  EXPECT_EQ(levelCancelled, levelBefore);
  // The chooser's face is the message face, stored with the atlas; the page was drawn again in it.
  EXPECT_FALSE(chosen.empty());
  EXPECT_EQ(faceAfter, chosen);
  EXPECT_EQ(storedFace, chosen);
  EXPECT_TRUE(textRedrawn);
  EXPECT_TRUE(saved) << "every close writes the global data";
  // The new face's atlas was written as the page came back in it, not left for the close to write.
  EXPECT_EQ(atlasFace, chosen);
}

// The defaults button puts back every setting it covers, the tint switch among them,
// and the screen shows what the settings then hold: the sample and, after OK, the
// message window as they were before the tint; the face the player chose stays.
TEST_F(ConfigScreenScene, DefaultsTurnTheTintOffAndKeepTheFace) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP config\n"));
  ASSERT_FALSE(state::LoadSettings());  // the record's settings key, for the value below
  state::WriteUserString("FONT_NAME", "IPAMincho");
  enum Phase { kFirstPage, kOpen, kTinted, kClosedTinted, kReopened, kDefaults, kClosed, kDone };
  int phase = kFirstPage;
  std::vector<uint32_t> windowBefore, sampleBefore, windowTinted, sampleAfterDefaults, windowAfter;
  int32_t tintOnAfterDefaults = -1;
  std::string faceBefore, faceAfter;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  windowBefore = WindowPixels();
                  faceBefore = state::gFontName;
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kOpen;
                  return;
                case kOpen:
                  if (!ScreenReady()) return;
                  sampleBefore = SamplePixels();
                  Click(presents, kTintSwitchX, kTintRowY);     // 元の色: the tint on
                  Click(presents + 2, kRedSliderRightX, kTintRowY);  // red all the way
                  Click(presents + 4, kOkX, kBottomRowY);
                  phase = kTinted;
                  return;
                case kTinted:
                  if (!PageShown()) return;
                  windowTinted = WindowPixels();
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kReopened;
                  return;
                case kReopened:
                  if (!ScreenReady()) return;
                  Click(presents, kDefaultsX, kBottomRowY);
                  phase = kDefaults;
                  return;
                case kDefaults:
                  if (!Idle()) return;
                  tintOnAfterDefaults = gVarBankG[G::WindowTintOn];
                  sampleAfterDefaults = SamplePixels();
                  Click(presents, kOkX, kBottomRowY);
                  phase = kClosed;
                  return;
                case kClosed:
                  if (!PageShown()) return;
                  windowAfter = WindowPixels();
                  faceAfter = state::gFontName;
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  ASSERT_EQ(phase, kDone);
  EXPECT_NE(windowTinted, windowBefore) << "the tint went live";
  EXPECT_EQ(tintOnAfterDefaults, 0);
  EXPECT_TRUE(sampleAfterDefaults == sampleBefore) << "the sample shows the window untinted";
  EXPECT_TRUE(windowAfter == windowBefore) << "the message window is untinted after OK";
  EXPECT_EQ(faceBefore, "IPAMincho");
  EXPECT_EQ(faceAfter, "IPAMincho");
  EXPECT_EQ(state::ReadUserString("FONT_NAME", ""), "IPAMincho");
}

// With 元の色 selected, a colour slider moved shows what it does: it selects the
// player's own colour, as a click on the switch does, so the sample and, after OK,
// the message window take the colour. The font chooser opened over the page leaves
// the page behind it as it was: every pixel outside the chooser's panel is the
// page's without the chooser (the pointer on none of its items).
TEST_F(ConfigScreenScene, AColourSliderShowsItsColourAndTheChooserKeepsThePageBehind) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP config\n"));
  enum Phase { kFirstPage, kOpen, kSlid, kAside, kChooser, kChooserClosed, kClosed, kDone };
  int phase = kFirstPage;
  uint32_t mark = 0;
  std::vector<uint32_t> windowBefore, sampleBefore, sampleSlid, windowAfter, page;
  int32_t tintAtOpen = -1, tintSlid = -1;
  int behindDiffering = -1;
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  windowBefore = WindowPixels();
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kOpen;
                  return;
                case kOpen:
                  if (!ScreenReady()) return;
                  tintAtOpen = gVarBankG[G::WindowTintOn];
                  sampleBefore = SamplePixels();
                  Click(presents, kRedSliderRightX, kTintRowY);  // red all the way, 元の色 selected
                  phase = kSlid;
                  return;
                case kSlid:
                  if (!Idle()) return;
                  tintSlid = gVarBankG[G::WindowTintOn];
                  sampleSlid = SamplePixels();
                  Move(presents, 600, 400);  // on no item
                  mark = presents + 3;
                  phase = kAside;
                  return;
                case kAside:
                  if (!Idle() || presents < mark || screens::gConfigScreen.hovered != 0) return;
                  page = platform::BackBuffer().pixels;
                  Click(presents, kFontButtonX, kBottomRowY);
                  phase = kChooser;
                  return;
                case kChooser: {
                  if (!screens::gFontChooser.open || !Idle()) return;
                  const screens::FontChooserState& c = screens::gFontChooser;
                  int w = 0, h = 0;
                  platform::KitGetSoftImageSize(c.soft, &w, &h);
                  const auto& b = platform::BackBuffer();
                  behindDiffering = 0;
                  for (int y = 0; y < b.height; ++y) {
                    for (int x = 0; x < b.width; ++x) {
                      if (x >= c.x && x < c.x + w && y >= c.y && y < c.y + h) continue;
                      const std::size_t i = static_cast<std::size_t>(y) * b.width + x;
                      behindDiffering += b.pixels[i] != page[i];
                    }
                  }
                  Click(presents, 600, 400, platform::kMouseRight);  // the chooser closes
                  phase = kChooserClosed;
                  return;
                }
                case kChooserClosed:
                  if (screens::gFontChooser.open || !Idle()) return;
                  Click(presents, kOkX, kBottomRowY);
                  phase = kClosed;
                  return;
                case kClosed:
                  if (!PageShown()) return;
                  windowAfter = WindowPixels();
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  ASSERT_EQ(phase, kDone);
  EXPECT_EQ(tintAtOpen, 0) << "元の色 is selected at first";
  EXPECT_EQ(tintSlid, 1) << "the slider selected the player's own colour";
  EXPECT_NE(sampleSlid, sampleBefore) << "the sample shows the colour";
  EXPECT_NE(windowAfter, windowBefore) << "the message window takes the colour";
  EXPECT_EQ(behindDiffering, 0) << "pixels of the page behind the chooser changed";
}

}  // namespace
}  // namespace koru::test

namespace koru::test {
namespace {

// Columns of the chooser's entry `i` holding its text (light on the dark panel), as
// {first, last} from the panel's left edge ({0, -1} when none), on the frame just
// presented.
std::pair<int, int> EntryInk(int i) {
  const screens::FontChooserState& c = screens::gFontChooser;
  const auto& b = platform::BackBuffer();
  const int column = i / screens::kFontChooserRows * screens::kFontChooserColumnWidth;
  const int top = c.y + i % screens::kFontChooserRows * screens::kFontChooserRowHeight + screens::kFontChooserHeader;
  std::pair<int, int> ink{0, -1};
  for (int x = column + 1; x < column + screens::kFontChooserColumnWidth; ++x) {
    for (int y = top; y < top + 16; ++y) {
      const uint32_t p = b.pixels[static_cast<std::size_t>(y * b.width + c.x + x)];
      if (((p >> 16) & 0xFF) < 128 && ((p >> 8) & 0xFF) < 128 && (p & 0xFF) < 128) continue;
      if (ink.second < 0) ink.first = x;
      ink.second = x;
      break;
    }
  }
  return ink;
}

// The chooser shows every face's name within its column, however long (one too long
// for ten points shows its beginning, and moves across its entry under the pointer:
// FontChooserTest follows it), and marks the face in use (here the record's Gothic, served by IPA Gothic) with a frame
// round its entry, which stays there while another face is picked; applying with no
// other pick keeps the face as it is named.
TEST_F(ConfigScreenScene, TheChooserShowsLongNamesAndFramesTheFaceInUse) {
  const std::vector<platform::InstalledFace> faces = {
      {{"IPAGothic", "en"}, {"IPAゴシック", "ja"}},
      {{"IPAMincho", "en"}, {"IPA明朝", "ja"}},
      {{"Noto Sans Mono CJK HK", "en"}},            // 21 bytes
      {{"Source Han Code JP Regular Wide", "en"}},  // 31 bytes
  };
  platform::SetFaceCatalogueForTests(platform::FaceCatalogue{faces, "ja"});
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP config\n"));
  enum Phase { kFirstPage, kOpen, kChooser, kPicked, kApplied, kDone };
  int phase = kFirstPage;
  std::string faceAtStart, faceAfter;
  int selectedAtOpen = -1, gothic = -1, mincho = -1;
  std::vector<std::pair<int, int>> inks;
  std::vector<uint32_t> frameCorners, frameCornersAfterPick;
  auto frame = [&](int i) {
    // The corners of the frame round entry i: its top left and bottom right.
    const screens::FontChooserState& c = screens::gFontChooser;
    const int x = c.x + i / 16 * 200 + 4, y = c.y + i % 16 * 20 + 30;
    const auto& b = platform::BackBuffer();
    return std::vector<uint32_t>{b.pixels[static_cast<std::size_t>(y * b.width + x)],
                                 b.pixels[static_cast<std::size_t>((y + 19) * b.width + x + 191)]};
  };
  EXPECT_EQ(Run([&](uint32_t presents) {
              if (AtTitle()) return Close(presents);
              const screens::FontChooserState& c = screens::gFontChooser;
              switch (phase) {
                case kFirstPage:
                  if (!PageShown()) return;
                  faceAtStart = state::gFontName;
                  backend_->QueueMenuChoice(presents, screens::kItemSettings);
                  phase = kOpen;
                  return;
                case kOpen:
                  if (!ScreenReady()) return;
                  Click(presents, kFontButtonX, kBottomRowY);
                  phase = kChooser;
                  return;
                case kChooser:
                  if (!c.open || !Idle()) return;
                  selectedAtOpen = c.selected;
                  gothic = presentation::gFontNames.IndexOf(Sjis("IPAゴシック"));
                  mincho = presentation::gFontNames.IndexOf(Sjis("IPA明朝"));
                  for (const char* name : {"Noto Sans Mono CJK HK", "Source Han Code JP Regular Wide"}) {
                    inks.push_back(EntryInk(presentation::gFontNames.IndexOf(name)));
                  }
                  frameCorners = frame(gothic);
                  ExpectBackBufferMatches("config_screen", "font_chooser_long_names");
                  Click(presents, c.x + mincho / 16 * 200 + 20, c.y + mincho % 16 * 20 + 40);  // another face picked
                  phase = kPicked;
                  return;
                case kPicked:
                  if (!Idle()) return;
                  frameCornersAfterPick = frame(gothic);
                  Click(presents, c.x + gothic / 16 * 200 + 20, c.y + gothic % 16 * 20 + 40);  // back to the face in use
                  Click(presents + 2, c.x + 240, c.y + 5);  // apply
                  phase = kApplied;
                  return;
                case kApplied:
                  if (c.open || !Idle()) return;
                  faceAfter = state::gFontName;
                  phase = kDone;
                  return Close(presents);
                default: return;
              }
            }),
            0);
  EXPECT_FALSE(stuck_) << "phase " << phase;
  ASSERT_EQ(phase, kDone);
  // Drawn past where twenty bytes of the fixed font end (8 + 160), and inside the
  // entry's column.
  ASSERT_EQ(inks.size(), 2u);
  for (const auto& [first, last] : inks) {
    EXPECT_GE(first, 8);
    EXPECT_GT(last, 8 + 160);
    EXPECT_LT(last, 200 - 4);
  }
  // The face in use is the entry of the face that serves the record's ＭＳ ゴシック.
  ASSERT_GE(gothic, 0);
  EXPECT_EQ(selectedAtOpen, gothic + 1);
  EXPECT_EQ(frameCorners, (std::vector<uint32_t>{0xFF00FF00u, 0xFF00FF00u}));
  EXPECT_EQ(frameCornersAfterPick, frameCorners) << "the frame stays on the face in use";
  EXPECT_EQ(faceAtStart, Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(faceAfter, faceAtStart);
}

}  // namespace
}  // namespace koru::test
