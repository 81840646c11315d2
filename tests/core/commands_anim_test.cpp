// ANIM through compiled scripts on the headless clock: picture sequences found
// by the width of their frame numbers and shown at the sequence frame rate,
// movies looked up as named and then in the movie archive, timed by the clock,
// cut by a click unless the script forbids it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/kit_graph.h"
#include "platform/kit_movie.h"
#include "platform/kit_picture_load.h"
#include "platform/kit_sound.h"
#include "presentation/movies.h"
#include "tests/core/sound_interpreter_support.h"
#include "tests/resources/resource_fixtures.h"
#include "tests/support/test_movies.h"

namespace koru::test {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

const std::string kMissing = "\x20\x82\xaa\x82\xc8\x82\xa2";  // " がない"

class AnimCommandTest : public SoundInterpreterTest {
 protected:
  void SetUp() override {
    SoundInterpreterTest::SetUp();
    state::gScreenWidth = 64;
    state::gScreenHeight = 48;
    Reset();
  }
  static void Reset() {
    platform::KitReleaseGraph(presentation::gMovieGraph);
    platform::KitReleaseGraph(presentation::gFrameAnim.graph);
    presentation::gFrameAnim = presentation::FrameAnim{};
    presentation::gFrameAnimName.clear();
    presentation::gMovieEnded = 0;
    presentation::gMovieMode = 0;
  }

  // A picture of one colour as a frame file (the loader reads it by its contents).
  void FrameFile(const std::string& name, uint32_t rgb) { WriteFrameFile(folder_, name, rgb); }
  void Frames(int n, int ms = 16) {
    for (int i = 0; i < n; ++i) {
      backend_->AdvanceClock(ms);
      Frame();
    }
  }
  // A press in one frame, the release in the next.
  void Click() {
    for (const auto kind : {platform::ScriptedEvent::Kind::ButtonDown, platform::ScriptedEvent::Kind::ButtonUp}) {
      backend_->Queue({backend_->PresentCount(), kind, platform::kMouseLeft});
      platform::KitPumpMessages();
      Frames(1);
    }
  }
  // The colour in the middle of the screen the last frame drew.
  static uint32_t Shown() {
    const auto& b = platform::BackBuffer();
    return b.pixels[static_cast<std::size_t>(b.height / 2) * b.width + b.width / 2] & 0xFFFFFF;
  }
  static bool Started(const std::string& path) {
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play && e.path == path) return true;
    }
    return false;
  }
};

// A frame is decoded straight into the graph that shows it, so a sequence of
// 8000 x 8000 frames (244 MiB of pixels each, within the budget; a 600-byte
// file claims each) holds one frame's pixels while a frame loads, not two.
// Played in a child whose address space leaves room for one frame, not two.
TEST_F(AnimCommandTest, AHugeFrameIsHeldOnceWhileItLoads) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized process's address space says nothing of its memory";
#else
  WriteBytes(folder_ / "kr_jpg" / "BIG1.JPG", JpegClaiming(8000, 8000, false));
  gVarBankG[SettingSlot::MovieType] = 0;
  gVarBankS[SysSlot::AnimFrameRate] = 30;
  Run1("*ANIM BIG\n*END\n");
  const int64_t frameBytes = int64_t{8000} * 8000 * 4;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                        static_cast<rlim_t>(frameBytes) + (rlim_t{120} << 20);
    const rlimit limit{room, room};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      Frames(1);
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(presentation::gFrameAnim.graph >= 0 && presentation::gFrameAnim.fps != 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST_F(AnimCommandTest, APictureSequenceFindsItsDigitWidthAndRunsAtItsFrameRate) {
  for (int n = 1; n <= 12; ++n) FrameFile("WAVE" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".JPG", 0x101010u * n);
  WriteBytes(folder_ / "kr_se" / "WAVE.ogg", platform::EncodeWav(MakeTone(11025, 1, 0.5)));
  Run1("*ANIM wave.mpg\n!V1=1\n*STOP");
  gVarBankS[SysSlot::AnimFrameRate] = 15;
  Frame();
  EXPECT_EQ(presentation::gFrameAnim.fps, 15);
  EXPECT_EQ(presentation::gFrameAnim.digits, 2);
  EXPECT_EQ(presentation::gFrameAnimName, "WAVE");
  EXPECT_EQ(state::gBlockingEffect, state::kEffectEffect);
  EXPECT_TRUE(Started("kr_se\\WAVE.ogg"));
  EXPECT_EQ(Shown(), 0x101010u);
  // 15 pictures a second: picture n + 1 from n x 66.7 ms on.
  for (const auto& [ms, picture] : std::vector<std::pair<int, uint32_t>>{{60, 1}, {10, 2}, {400, 8}, {320, 12}}) {
    Frames(1, ms);
    EXPECT_EQ(Shown(), 0x101010u * picture) << ms;
    EXPECT_EQ(V(1), 0);  // the sequence holds the script
  }
  Frames(1, 70);  // no thirteenth picture: the sequence ends and the script goes on
  EXPECT_EQ(presentation::gFrameAnim.fps, 0);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  Frames(1);
  EXPECT_EQ(V(1), 1);
}

TEST_F(AnimCommandTest, ASequenceWithoutAWidthThatFitsIsReportedAndShowsNothing) {
  // Two-digit names but no frame 10: no width fits.
  for (int n = 1; n <= 3; ++n) FrameFile("SHORT0" + std::to_string(n) + ".JPG", 0x404040);
  Run1("*ANIM short\n!V1=1\n*STOP");
  Frame();
  EXPECT_TRUE(errors_.Reported("ANIM:SHORT" + kMissing));
  EXPECT_EQ(presentation::gFrameAnim.fps, 0);  // not left at the rate the command set
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  Frame();
  EXPECT_EQ(V(1), 1);
}

TEST_F(AnimCommandTest, AClickEndsASequenceUnlessTheScriptForbidsIt) {
  for (int n = 1; n <= 9; ++n) FrameFile("RAIN" + std::to_string(n) + ".JPG", 0x202020u * n);
  Run1("*ANIM rain\n!V1=1\n*STOP");
  gVarBankS[SysSlot::ClickCannotCut] = 1;
  Frame();
  EXPECT_EQ(presentation::gFrameAnim.digits, 1);
  Click();
  EXPECT_NE(presentation::gFrameAnim.fps, 0);
  gVarBankS[SysSlot::ClickCannotCut] = 0;
  Click();
  EXPECT_EQ(presentation::gFrameAnim.fps, 0);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
}

TEST_F(AnimCommandTest, MovieTypesOtherThanSequenceAndMovieShowNothing) {
  for (int n = 1; n <= 9; ++n) FrameFile("RAIN" + std::to_string(n) + ".JPG", 0x202020u * n);
  for (int type : {1, 7}) {
    Run1("*ANIM rain\n!V1=1\n*STOP");
    gVarBankG[SettingSlot::MovieType] = type;
    Frame();
    EXPECT_EQ(presentation::gFrameAnim.fps, 0) << type;
    EXPECT_EQ(presentation::gMovieGraph, -1) << type;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone) << type;
    Frame();
    EXPECT_EQ(V(1), 1) << type;
  }
}

class AnimMovieTest : public AnimCommandTest, public ::testing::WithParamInterface<TestMovieKind> {};

TEST_P(AnimMovieTest, AMoviePlaysOnTheClockHoldsTheScriptAndIsLetGoAfterItEnds) {
  WriteBytes(folder_ / "kr_anim" / "OPENING.MPG", MakeTestMovie(GetParam(), 10, 25));
  Run1("*ANIM opening\n!V1=1\n*STOP");
  gVarBankG[SettingSlot::MovieType] = 2;
  if (GetParam() == TestMovieKind::Mpeg) Run1("*ANIM opening.mpg\n!V1=1\n*STOP");
  if (GetParam() == TestMovieKind::Theora) {
    std::filesystem::rename(folder_ / "kr_anim" / "OPENING.MPG", folder_ / "kr_anim" / "OPENING.OGV");
  }
  Frame();
  ASSERT_NE(presentation::gMovieGraph, -1);
  EXPECT_EQ(presentation::gMovieVolume, 10000);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectEffect);
  EXPECT_TRUE(NearColour(Shown(), kTestMovieColours[0]));
  Frames(1, 130);  // 146 ms: the fourth frame
  EXPECT_TRUE(NearColour(Shown(), kTestMovieColours[3]));
  EXPECT_EQ(V(1), 0);
  Frames(1, 300);  // past the last frame: the movie stops, and goes the frame after
  EXPECT_EQ(presentation::gMovieEnded, 1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  EXPECT_TRUE(NearColour(Shown(), kTestMovieColours[9]));
  Frames(1);
  EXPECT_EQ(presentation::gMovieEnded, 0);
  EXPECT_EQ(presentation::gMovieGraph, -1);
  Frames(1);
  EXPECT_EQ(V(1), 1);
}

TEST_P(AnimMovieTest, AClickEndsAMovieUnlessTheScriptForbidsIt) {
  WriteBytes(folder_ / "kr_anim" / "CLIP.OGV", MakeTestMovie(GetParam(), 20, 25));
  Run1("*ANIM clip\n!V1=1\n*STOP");
  gVarBankG[SettingSlot::MovieType] = 2;
  gVarBankS[SysSlot::ClickCannotCut] = 1;
  Frame();
  ASSERT_NE(presentation::gMovieGraph, -1);
  Click();
  EXPECT_NE(presentation::gMovieGraph, -1);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(presentation::gMovieGraph), 1);
  gVarBankS[SysSlot::ClickCannotCut] = 0;
  Click();
  EXPECT_EQ(presentation::gMovieGraph, -1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  Frames(2);
  EXPECT_EQ(V(1), 1);
}

// Two movies with no frame-ending record between them: the second ANIM runs in
// the frame after the first movie stopped, before the compositor would let the
// first go. The second releases the first (its graph, its decoder with it, and
// its sound) before it opens, so nothing of it is left behind.
TEST_P(AnimMovieTest, AMovieThatFollowsAnotherReleasesTheFirstBeforeItOpens) {
  WriteBytes(folder_ / "kr_anim" / "FIRST.OGV", MakeTestMovie(GetParam(), 4, 25));
  WriteBytes(folder_ / "kr_anim" / "SECOND.OGV", MakeTestMovie(GetParam(), 4, 25));
  Run1("*ANIM first\n*ANIM second\n!V1=1\n*STOP");
  gVarBankG[SettingSlot::MovieType] = 2;
  Frame();
  const int first = presentation::gMovieGraph;
  ASSERT_NE(first, -1);
  // Counted with the first movie open: the first frame also makes the screen's own graphs.
  const std::size_t graphsWithOne = platform::LiveGraphCount();
  const std::size_t soundsWithOne = platform::KitLiveSoundCount();
  int firstSound = -1;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind == platform::SoundEvent::Kind::Play && e.path == "kr_anim\\FIRST.OGV") firstSound = e.handle;
  }
  ASSERT_NE(firstSound, -1);
  for (int i = 0; i < 20 && presentation::gMovieEnded == 0; ++i) Frames(1, 40);
  ASSERT_EQ(presentation::gMovieEnded, 1);
  ASSERT_EQ(presentation::gMovieGraph, first);

  Frames(1);  // *ANIM second
  ASSERT_NE(presentation::gMovieGraph, -1);
  EXPECT_NE(presentation::gMovieGraph, first);
  EXPECT_EQ(presentation::gMovieEnded, 0);
  EXPECT_EQ(platform::GetGraph(first), nullptr);
  platform::SoundInfo info;
  EXPECT_FALSE(platform::KitGetSoundInfo(firstSound, &info));
  EXPECT_EQ(platform::LiveGraphCount(), graphsWithOne);
  EXPECT_EQ(platform::KitLiveSoundCount(), soundsWithOne);
  EXPECT_TRUE(NearColour(Shown(), kTestMovieColours[0]));  // the second movie shows

  for (int i = 0; i < 20 && V(1) == 0; ++i) Frames(1, 40);
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(presentation::gMovieGraph, -1);
  EXPECT_EQ(platform::LiveGraphCount(), graphsWithOne - 1);
  EXPECT_EQ(platform::KitLiveSoundCount(), soundsWithOne - 1);
}

// A picture sequence in the frame after a movie ended: the movie is let go before
// the sequence starts, so that its late release does not stop the sequence.
TEST_P(AnimMovieTest, APictureSequenceRightAfterAMovieRunsItsCourse) {
  WriteBytes(folder_ / "kr_anim" / "FIRST.OGV", MakeTestMovie(GetParam(), 4, 25));
  for (int n = 1; n <= 3; ++n) FrameFile("WAVE" + std::to_string(n) + ".JPG", 0x101010u * n);
  Run1("*ANIM first\n*ANIM wave\n!V1=1\n*STOP");
  gVarBankG[SettingSlot::MovieType] = 2;
  gVarBankS[SysSlot::AnimFrameRate] = 15;
  Frame();
  ASSERT_NE(presentation::gMovieGraph, -1);
  for (int i = 0; i < 20 && presentation::gMovieEnded == 0; ++i) Frames(1, 40);
  ASSERT_EQ(presentation::gMovieEnded, 1);

  gVarBankG[SettingSlot::MovieType] = 0;
  Frames(1);  // *ANIM wave
  EXPECT_EQ(presentation::gMovieGraph, -1);
  EXPECT_EQ(presentation::gFrameAnimName, "WAVE");
  EXPECT_EQ(presentation::gFrameAnim.fps, 15);
  EXPECT_EQ(Shown(), 0x101010u);
  Frames(1, 70);
  EXPECT_EQ(Shown(), 0x202020u);
  EXPECT_EQ(V(1), 0);  // the sequence still holds the script
}

INSTANTIATE_TEST_SUITE_P(Kinds, AnimMovieTest, ::testing::Values(TestMovieKind::Theora, TestMovieKind::Mpeg),
                         [](const auto& info) { return info.param == TestMovieKind::Theora ? "Theora" : "Mpeg"; });

// The name as given is looked for first, then inside the movie archive's folder;
// a name without extension gets ".MPG" there (ANIM has already added ".ogv").
TEST_F(AnimCommandTest, MovieFilesAreLookedUpAsNamedThenInTheMovieArchive) {
  WriteBytes(folder_ / "kr_anim" / "INTRO.OGV", MakeTestMovie(TestMovieKind::Theora, 4, 25, false));
  WriteBytes(folder_ / "kr_anim" / "INTRO.MPG", MakeTestMovie(TestMovieKind::Mpeg, 4, 25, false));
  const int inArchive = presentation::OpenMovieFile("intro");
  ASSERT_NE(inArchive, -1);  // INTRO.MPG
  platform::KitDeleteGraph(inArchive);
  // One beside the data folder's root wins over the archive's.
  platform::MovieSource wide;
  wide.width = 48;
  wide.height = 16;
  wide.frames = 2;
  wide.draw = [](int, uint32_t*) {};
  WriteBytes(folder_ / "INTRO.OGV", platform::EncodeTheoraMovie(wide));
  const int atRoot = presentation::OpenMovieFile("intro.ogv");
  int w = 0, h = 0;
  platform::KitGetGraphSize(atRoot, &w, &h);
  EXPECT_EQ(w, 48);
  platform::KitDeleteGraph(atRoot);
  EXPECT_EQ(presentation::OpenMovieFile(""), -1);
  EXPECT_EQ(presentation::OpenMovieFile("nothing.ogv"), -1);
}

TEST(MovieVolume, MasterAndEffectVolumesMapToTheKitScale) {
  for (const auto& [master, effect, volume] : std::vector<std::tuple<int, int, int>>{
           {255, 255, 10000}, {0, 255, 0}, {255, 0, 0}, {128, 128, 6280 + 120 * 8}, {8, 255, 0}, {9, 255, 6400},
           {1000, 255, 10000}, {-40, 255, 0}, {255, 99999, 10000}}) {
    EXPECT_EQ(presentation::MovieVolumeFor(master, effect), volume) << master << " " << effect;
  }
}

}  // namespace
}  // namespace koru::test
