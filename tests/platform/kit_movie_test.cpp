// Movie graphs on the headless clock: frames follow the clock, the sound plays
// as a kit sound, pause and resume keep the movie's own time, broken files are
// refused or end cleanly, and Theora plays without FFmpeg.
#include <gtest/gtest.h>

#include "platform/ffmpeg_library.h"
#include "platform/kit_graph.h"
#include "platform/kit_graph_load.h"
#include "platform/kit_movie.h"
#include "platform/kit_sound.h"
#include "platform/movie_decode.h"
#include "platform/movie_picture.h"
#include "tests/resources/resource_fixtures.h"
#include "tests/support/test_movies.h"

namespace koru::test {
namespace {

class MovieGraphTest : public ::testing::Test {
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

class KitMovieTest : public MovieGraphTest, public ::testing::WithParamInterface<TestMovieKind> {};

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
// Damaged Ogg pages are also sealed again, so the damage reaches the decoders
// (a first frame that does not decode leaves the graph as it was).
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
    broken.push_back(damaged);
    platform::SealOggPages(damaged);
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

// Frames that do not decode (their pages whole, so the damage reaches the
// decoder) leave the graph as it was, black, until the movie ends.
TEST_F(MovieGraphTest, ATheoraMovieWhoseFramesDoNotDecodeShowsNothingAndEnds) {
  std::vector<uint8_t> movie = MakeTestMovie(TestMovieKind::Theora, 3, 25, false);
  // The first page of the video stream (serial 1) that holds no header.
  bool damaged = false;
  for (std::size_t at = 0; !damaged && at + 27 <= movie.size();) {
    const std::size_t segments = movie[at + 26];
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += movie[at + 27 + i];
    const std::size_t start = at + 27 + segments;
    ASSERT_LE(start + body, movie.size());
    if (movie[at + 14] == 1 && body > 1 && (movie[start] & 0x80) == 0) {
      std::fill(movie.begin() + static_cast<std::ptrdiff_t>(start + 1),
                movie.begin() + static_cast<std::ptrdiff_t>(start + body), 0x11);
      damaged = true;
    }
    at = start + body;
  }
  ASSERT_TRUE(damaged);
  platform::SealOggPages(movie);
  const int graph = platform::KitLoadGraphMovie(movie, "M");
  ASSERT_GT(graph, 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  for (int ms : {0, 40, 40}) {
    backend_->AdvanceClock(static_cast<uint32_t>(ms));
    EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 1);
    EXPECT_EQ(Centre(graph), 0xFF000000u);
  }
  backend_->AdvanceClock(40);
  EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), 0);
  platform::KitDeleteGraph(graph);
}

// A frame rate that claims a frame every 136 years would hold the script for
// ever, one of 4294967295 a second would pass every frame at once: a Theora
// frame lasts 1 ms to 10 s, as an MPEG frame does.
TEST_F(MovieGraphTest, TheoraFrameTimesAreKeptToOneMillisecondToTenSeconds) {
  const struct {
    uint32_t numerator, denominator;
    std::vector<std::pair<int, int>> frameAfter;  // clock advance, frame shown (-1: ended)
  } cases[] = {
      {1, 4294967295u, {{9999, 0}, {1, 1}, {10000, 2}, {9999, 2}, {1, -1}}},
      {1, 20, {{9999, 0}, {1, 1}, {20000, -1}}},
      {4294967295u, 1, {{0, 0}, {1, 1}, {1, 2}, {1, -1}}},
      {5000, 1, {{0, 0}, {1, 1}, {1, 2}, {1, -1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
    std::vector<uint8_t> movie = MakeTestMovie(TestMovieKind::Theora, 3, 25, false);
    ClaimInTheoraHeader(movie, kTheoraRateAt, c.numerator, 4);
    ClaimInTheoraHeader(movie, kTheoraRateAt + 4, c.denominator, 4);
    const int graph = platform::KitLoadGraphMovie(movie, "M");
    ASSERT_GT(graph, 0);
    platform::KitPlayGraphMovie(graph, 1, 0);
    for (const auto& [ms, frame] : c.frameAfter) {
      backend_->AdvanceClock(static_cast<uint32_t>(ms));
      EXPECT_EQ(platform::KitIsGraphMoviePlaying(graph), frame >= 0 ? 1 : 0) << "+" << ms;
      if (frame >= 0) {
        EXPECT_EQ(FrameShown(graph), frame) << "+" << ms;
      }
    }
    platform::KitDeleteGraph(graph);
  }
}

// Without FFmpeg's libraries a Theora movie still shows its pictures (the
// engine converts libtheora's planes itself); an MPEG movie, which needs them,
// is a missing movie.
TEST_F(MovieGraphTest, WithoutFfmpegTheoraShowsItsFramesAndMpegIsMissing) {
  const std::vector<uint8_t> mpeg = MakeTestMovie(TestMovieKind::Mpeg, 4, 25);
  const std::vector<uint8_t> theora = MakeTestMovie(TestMovieKind::Theora, 4, 25);
  platform::SetFfmpegMissingForTests(true);
  const int graph = platform::KitLoadGraphMovie(theora, "M");
  const int missing = platform::KitLoadGraphMovie(mpeg, "M");
  ASSERT_GT(graph, 0);
  platform::KitPlayGraphMovie(graph, 1, 0);
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_EQ(FrameShown(graph), frame) << std::hex << Centre(graph);
    backend_->AdvanceClock(40);
    platform::KitIsGraphMoviePlaying(graph);
  }
  platform::SetFfmpegMissingForTests(false);
  EXPECT_EQ(missing, -1);
  platform::KitDeleteGraph(graph);
}

// Theora's planes to pixels: the studio range and the BT.601 matrix, each
// chroma sample under the pixels it covers in 4:2:0, 4:2:2 and 4:4:4, from a
// picture that starts inside the planes.
TEST(YcbcrConversion, StudioRangeColoursAndChromaSitesInEveryLayout) {
  const struct {
    uint8_t y, cb, cr;
    uint32_t rgb;
  } colours[] = {
      {16, 128, 128, 0x000000}, {235, 128, 128, 0xFFFFFF}, {0, 128, 128, 0x000000}, {255, 128, 128, 0xFFFFFF},
      {81, 90, 240, 0xFF0000},  {145, 54, 34, 0x00FF00},   {41, 240, 110, 0x0000FF}, {126, 128, 128, 0x808080},
  };
  for (const auto& c : colours) {
    platform::YcbcrPlanes planes;
    planes.data[0] = &c.y;
    planes.data[1] = &c.cb;
    planes.data[2] = &c.cr;
    planes.strides[0] = planes.strides[1] = planes.strides[2] = 1;
    planes.xShift = planes.yShift = 0;
    uint32_t pixel = 0;
    platform::ConvertYcbcr(planes, 0, 0, 1, 1, &pixel);
    EXPECT_TRUE(NearColour(pixel, c.rgb, 1)) << std::hex << pixel << " for " << c.rgb;
    EXPECT_EQ(pixel >> 24, 0xFFu);
  }
  // Planes of 6 x 4 luma; the picture is the 3 x 2 at (1, 1). Luma is flat, and
  // every chroma sample has its own Cb, so the blue of a pixel names its sample.
  const std::vector<uint8_t> luma(6 * 4, 126);
  for (const auto& [xShift, yShift] : std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << "shifts " << xShift << "," << yShift);
    const int cw = 6 >> xShift, ch = 4 >> yShift;
    std::vector<uint8_t> cb(static_cast<std::size_t>(cw * ch)), cr(cb.size(), 128);
    for (std::size_t i = 0; i < cb.size(); ++i) cb[i] = static_cast<uint8_t>(16 + 9 * i);
    platform::YcbcrPlanes planes;
    planes.data[0] = luma.data();
    planes.data[1] = cb.data();
    planes.data[2] = cr.data();
    planes.strides[0] = 6;
    planes.strides[1] = planes.strides[2] = cw;
    planes.xShift = xShift;
    planes.yShift = yShift;
    uint32_t pixels[6] = {};
    platform::ConvertYcbcr(planes, 1, 1, 3, 2, pixels);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        const int sample = ((1 + y) >> yShift) * cw + ((1 + x) >> xShift);
        uint32_t expected = 0;
        platform::YcbcrPlanes one = planes;
        one.data[1] = &cb[static_cast<std::size_t>(sample)];
        one.data[2] = &cr[static_cast<std::size_t>(sample)];
        one.xShift = one.yShift = 0;
        platform::ConvertYcbcr(one, 0, 0, 1, 1, &expected);  // the sample alone under a pixel
        EXPECT_EQ(pixels[y * 3 + x], expected) << x << "," << y;
      }
    }
  }
}

// A page changed after it was made fails its checksum, and with it the whole
// Theora header, until its checksum is set again; a page cut short at the end
// is left as it is.
TEST(OggPages, ASealedPageReachesTheDecoderAndAnUnsealedOneDoesNot) {
  std::vector<uint8_t> movie = MakeTestMovie(TestMovieKind::Theora, 2, 25, false);
  const std::size_t widthLow = TheoraHeaderAt(movie) + kTheoraPictureAt + 2;
  ASSERT_LT(widthLow, movie.size());
  ASSERT_EQ(movie[widthLow], 32);
  movie[widthLow] = 16;
  EXPECT_EQ(platform::OpenMovie(movie), nullptr);
  std::vector<uint8_t> cut(movie.begin(), movie.end() - 5);
  platform::SealOggPages(movie);
  const auto decoder = platform::OpenMovie(movie);
  ASSERT_NE(decoder, nullptr);
  EXPECT_EQ(decoder->Width(), 16);
  platform::SealOggPages(cut);
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), movie.begin()));
}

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
