// What one movie may make the engine hold: its file, the decoder's frames and
// the graph that shows them, and its decoded sound stay within the one budget
// of every input. Small files that claim more are refused, or their sound is
// cut, and the kit's log says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit_log.h"
#include "platform/movie_decode.h"
#include "tests/support/test_movies.h"

namespace koru::test {
namespace {

// True when a line of the kit's log since the test began, or the last clear, holds `word`.
bool Logged(const std::string& word) {
  for (const std::string& line : platform::KitRecentLogLines()) {
    if (line.find(word) != std::string::npos) return true;
  }
  return false;
}

// A file of a few kilobytes whose Theora header claims frames of up to 4096 x
// 4096: refused when the decoder's frames and the graph would pass the budget,
// opened when they fit it.
TEST(MovieBudget, PicturesClaimedBeyondTheBudgetAreRefusedWithAReport) {
  const struct {
    int width, height, format;
    bool opens;
  } claims[] = {
      {4096, 4096, 3, false}, {4096, 4096, 2, false}, {4000, 4000, 3, false},
      {1920, 1080, 3, true},  {1280, 720, 0, true},
  };
  for (const auto& c : claims) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
    std::vector<uint8_t> movie = MakeTestMovie(TestMovieKind::Theora, 2, 25, false);
    ASSERT_LT(movie.size(), 8192u);
    ClaimTheoraSize(movie, c.width, c.height, c.format);
    const auto decoder = platform::OpenMovie(movie);
    EXPECT_EQ(decoder != nullptr, c.opens);
    EXPECT_EQ(Logged("budget"), !c.opens);
    if (decoder) {
      EXPECT_EQ(decoder->Width(), c.width);
      EXPECT_LE(decoder->HeldBytes(), platform::kMovieByteBudget);
    }
    platform::KitClearRecentLog();
  }
}

class MovieSoundBudgetTest : public ::testing::TestWithParam<TestMovieKind> {};

// The sound track takes what the file and the pictures leave: cut where it
// would pass the budget (and said), left out when nothing is left; a movie
// whose pictures alone pass it is refused.
TEST_P(MovieSoundBudgetTest, TheSoundTrackIsCutWhereItWouldPassTheBudget) {
  const std::vector<uint8_t> movie = MakeTestMovie(GetParam(), 50, 25);
  const auto whole = platform::OpenMovie(movie);
  ASSERT_NE(whole, nullptr);
  EXPECT_FALSE(Logged("budget"));
  const int64_t held = whole->HeldBytes();
  const auto& sound = whole->Sound();
  const int64_t soundBytes = static_cast<int64_t>(sound.samples.capacity() * sizeof(int16_t));
  ASSERT_GT(sound.Frames(), sound.rate);  // two seconds
  const int64_t pictures = held - soundBytes;

  platform::KitClearRecentLog();
  const int64_t budget = pictures + soundBytes / 2;
  const auto cut = platform::OpenMovie(movie, budget);
  ASSERT_NE(cut, nullptr);
  EXPECT_TRUE(Logged("budget"));
  EXPECT_LE(cut->HeldBytes(), budget);
  EXPECT_GT(cut->Sound().Frames(), sound.Frames() / 8);
  EXPECT_LT(cut->Sound().Frames(), sound.Frames() / 2 + 1);
  // What was kept is the track's beginning.
  const std::size_t kept = cut->Sound().samples.size();
  EXPECT_TRUE(std::equal(cut->Sound().samples.begin(), cut->Sound().samples.end(), sound.samples.begin(),
                         sound.samples.begin() + static_cast<std::ptrdiff_t>(kept)));

  const auto silent = platform::OpenMovie(movie, pictures);
  ASSERT_NE(silent, nullptr);
  EXPECT_EQ(silent->Sound().Frames(), 0);
  EXPECT_LE(silent->HeldBytes(), pictures);

  platform::KitClearRecentLog();
  EXPECT_EQ(platform::OpenMovie(movie, pictures - 1024), nullptr);
  EXPECT_TRUE(Logged("budget"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, MovieSoundBudgetTest, ::testing::Values(TestMovieKind::Theora, TestMovieKind::Mpeg),
                         [](const auto& info) { return info.param == TestMovieKind::Theora ? "Theora" : "Mpeg"; });

}  // namespace
}  // namespace koru::test
