// Movie graphs on the headless clock: frames follow the clock, the sound plays
// as a kit sound, pause and resume keep the movie's own time, and broken files
// are refused or end cleanly.
#include <gtest/gtest.h>

#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "platform/kit_movie.h"
#include "platform/kit_sound.h"
#include "platform/movie_decode.h"
#include "tests/resources/resource_fixtures.h"
#include "tests/support/test_movies.h"

namespace koru::test {
namespace {

class KitMovieTest : public ::testing::TestWithParam<TestMovieKind> {
 protected:
  void SetUp() override {
    backend_ = &FreshSoundSystem();
    platform::KitClearSoundEvents();
  }

  uint32_t Centre(int graph) const {
    const platform::Graph* g = platform::GetGraph(graph);
    return g == nullptr ? 0 : g->pixels[static_cast<std::size_t>(g->height / 2) * g->width + g->width / 2];
  }
  // The frame whose colour the graph shows, or -1.
  int FrameShown(int graph) const {
    for (int n = 0; n < kTestMovieColourCount; ++n) {
      if (NearColour(Centre(graph), kTestMovieColours[n])) return n;
    }
    return -1;
  }
  int SoundHandle() const {
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play) return e.handle;
    }
    return -1;
  }

  platform::HeadlessBackend* backend_ = nullptr;
};

TEST_P(KitMovieTest, FramesFollowTheClockAndTheMovieEndsAfterItsLastFrame) {
  TempDataFolder folder("movie");
  WriteBytes("kr_anim/CLIP.OGV", MakeTestMovie(GetParam(), 10, 25));
  const int graph = platform::KitLoadGraph("kr_anim\\CLIP.OGV", 0);
  ASSERT_GT(graph, 0);
  int w = 0, h = 0;
  platform::KitGetGraphSize(graph, &w, &h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 32);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 0);  // loaded paused

  ASSERT_EQ(platform::KitPlayGraphMovie(graph, 1, 0), 0);
  EXPECT_EQ(FrameShown(graph), 0);
  // Frame n is due from n x 40 ms on.
  for (const auto& [ms, frame] : std::vector<std::pair<int, int>>{{39, 0}, {1, 1}, {85, 3}, {200, 8}, {40, 9}}) {
    backend_->AdvanceClock(ms);
    EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 1);
    EXPECT_EQ(FrameShown(graph), frame) << "at +" << ms;
  }
  backend_->AdvanceClock(400);  // 765 ms: past the 400 ms of ten frames
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 0);
  EXPECT_EQ(FrameShown(graph), 9);  // the last frame stays

  // The sound started with the movie, named by its file, and stopped with it.
  const auto& events = platform::KitSoundEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, platform::SoundEvent::Kind::Play);
  EXPECT_EQ(events.front().path, "kr_anim\\CLIP.OGV");
  EXPECT_EQ(events.front().milliseconds, 0u);
  platform::SoundInfo info;
  ASSERT_TRUE(platform::KitGetSoundInfo(SoundHandle(), &info));
  EXPECT_FALSE(info.playing);
  EXPECT_NEAR(static_cast<double>(info.frames) / info.rate, 0.4, 0.06);

  // The graph goes, and its sound with it.
  EXPECT_EQ(platform::KitDeleteGraph(graph), 0);
  EXPECT_FALSE(platform::KitGetSoundInfo(SoundHandle(), &info));
}

TEST_P(KitMovieTest, PauseHoldsTheMovieTimeAndPlayGoesOnFromThere) {
  TempDataFolder folder("movie");
  const int graph = platform::KitLoadGraphMovie(MakeTestMovie(GetParam(), 10, 25), "M");
  ASSERT_GT(graph, 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  backend_->AdvanceClock(90);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 1);
  EXPECT_EQ(FrameShown(graph), 2);
  EXPECT_EQ(platform::KitPauseGraphMovie(graph, 0), 0);
  platform::SoundInfo info;
  ASSERT_TRUE(platform::KitGetSoundInfo(SoundHandle(), &info));
  EXPECT_FALSE(info.playing);

  backend_->AdvanceClock(1000);  // paused time does not count
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  EXPECT_EQ(FrameShown(graph), 2);
  ASSERT_TRUE(platform::KitGetSoundInfo(SoundHandle(), &info));
  EXPECT_TRUE(info.playing);
  EXPECT_NEAR(static_cast<double>(info.positionFrames) / info.rate, 0.09, 0.01);  // the sound went on where it was
  backend_->AdvanceClock(35);
  platform::KitIsGraphMoviePlaying(graph);
  EXPECT_EQ(FrameShown(graph), 3);
  platform::KitDeleteGraph(graph);
}

TEST_P(KitMovieTest, VolumeSetsTheSoundLevel) {
  const int graph = platform::KitLoadGraphMovie(MakeTestMovie(GetParam(), 4, 25), "M");
  ASSERT_GT(graph, 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  platform::SoundInfo info;
  for (const auto& [volume, level] : std::vector<std::pair<int, int>>{{10000, 0}, {6400, -3600}, {0, -10000}, {20000, 0}, {-5, -10000}}) {
    EXPECT_EQ(platform::KitSetGraphMovieVolume(volume, graph), 0);
    ASSERT_TRUE(platform::KitGetSoundInfo(SoundHandle(), &info));
    EXPECT_EQ(info.level, level) << volume;
  }
  platform::KitDeleteGraph(graph);
  // A graph without a movie has no volume, and plays nothing.
  const int plain = platform::KitCreateGraph(4, 4, 0);
  EXPECT_EQ(platform::KitSetGraphMovieVolume(100, plain), -1);
  EXPECT_EQ(platform::KitPlayGraphMovie(plain, 1, 0), -1);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(plain), 0);
  EXPECT_EQ(platform::KitPauseGraphMovie(plain, 0), 0);
  platform::KitDeleteGraph(plain);
}

TEST_P(KitMovieTest, AMovieWithoutSoundPlaysSilently) {
  const int graph = platform::KitLoadGraphMovie(MakeTestMovie(GetParam(), 5, 25, false), "M");
  ASSERT_GT(graph, 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 1);
  EXPECT_TRUE(platform::KitSoundEvents().empty());
  backend_->AdvanceClock(200);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 0);
  platform::KitDeleteGraph(graph);
}

// Cut short or damaged files: refused, or played to their end, never more.
TEST_P(KitMovieTest, BrokenFilesAreRefusedOrEndCleanly) {
  const std::vector<uint8_t> whole = MakeTestMovie(GetParam(), 6, 25);
  ASSERT_GT(whole.size(), 200u);
  std::vector<std::vector<uint8_t>> broken;
  for (std::size_t cut : {4ul, 30ul, 100ul, whole.size() / 3, whole.size() / 2, whole.size() - 7}) {
    broken.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (std::size_t at = 8; at < whole.size(); at += whole.size() / 9) {
    std::vector<uint8_t> damaged = whole;
    for (std::size_t i = at; i < std::min(at + 24, damaged.size()); ++i) damaged[i] ^= 0x5A;
    broken.push_back(std::move(damaged));
  }
  for (std::size_t i = 0; i < broken.size(); ++i) {
    const int graph = platform::KitLoadGraphMovie(broken[i], "M");
    if (graph < 0) continue;
    platform::KitPlayGraphMovie(graph, 1, 0);
    int frames = 0;
    while (platform::KitIsGraphMoviePlaying(graph) == 1 && frames < 100) {
      backend_->AdvanceClock(16);
      ++frames;
    }
    EXPECT_LT(frames, 100) << "file " << i << " never ends";
    platform::KitDeleteGraph(graph);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KitMovieTest, ::testing::Values(TestMovieKind::Theora, TestMovieKind::Mpeg),
                         [](const auto& info) { return info.param == TestMovieKind::Theora ? "Theora" : "Mpeg"; });

TEST(MovieSniff, OnlyOggAndMpegHeadersAreMovies) {
  using platform::MovieKind;
  const std::vector<std::pair<std::vector<uint8_t>, MovieKind>> cases = {
      {{'O', 'g', 'g', 'S', 0}, MovieKind::Theora},
      {{0, 0, 1, 0xBA, 0x44}, MovieKind::Mpeg},
      {{0, 0, 1, 0xB3, 0x02}, MovieKind::Mpeg},
      {{0, 0, 1, 0xB5}, MovieKind::None},
      {{0x89, 'P', 'N', 'G'}, MovieKind::None},
      {{0xFF, 0xD8, 0xFF, 0xE0}, MovieKind::None},
      {{'O', 'g', 'g'}, MovieKind::None},
      {{}, MovieKind::None},
  };
  for (const auto& [bytes, kind] : cases) EXPECT_EQ(platform::SniffMovie(bytes), kind);
  // An Ogg file of sound alone has no pictures to show.
  EXPECT_EQ(platform::OpenMovie(platform::EncodeOggVorbis(MakeTone(22050, 1, 0.2))), nullptr);
}

}  // namespace
}  // namespace koru::test
