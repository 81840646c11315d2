// The guide's movie example, built with the tools as the guide says and played
// through the program's own entry: under the default movie type a packed movie
// plays nothing, after `!G52=2` it plays, and the player's type comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/movie_encode.h"
#include "presentation/movies.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/guide_example.h"

namespace koru::test {
namespace {

TEST_F(GuideExampleTest, MovieExamplePlaysNothingUnderTheDefaultTypeAndTheMovieUnderTypeTwo) {
  const std::string heading = "## Movies and picture sequences";
  ScriptFromGuide(heading, "_start.S");
  ASSERT_NO_FATAL_FAILURE(Build());
  // Ten grey frames of 32 x 32, two fifths of a second, without sound.
  platform::MovieSource source;
  source.width = source.height = 32;
  source.frames = 10;
  source.draw = [](int, uint32_t* pixels) { std::fill(pixels, pixels + 32 * 32, 0xFF808080u); };
  const std::vector<uint8_t> movie = platform::EncodeTheoraMovie(source);
  ASSERT_FALSE(movie.empty());
  std::filesystem::create_directories(root_ / "kr_anim");
  WriteFile(root_ / "kr_anim" / "TUNNEL.ogv", std::string(movie.begin(), movie.end()));
  const ToolResult packed =
      RunToolCollecting("kru-pack", {"kit", (root_ / "data" / "kr_anim.kru").string(), (root_ / "kr_anim").string()}, root_);
  ASSERT_EQ(packed.status, 0) << packed.err;

  // The one line the guide says the example prints, for the first *ANIM.
  quiet_ = false;
  namespace SettingSlot = state::SettingSlot;
  int page = 0;
  bool playedBeforeFirstPage = false, played = false, shown = false;
  int32_t typeDuringMovie = -1;
  Play([&](uint32_t presents) {
    if (presentation::gMovieGraph != -1) {
      (page == 0 ? playedBeforeFirstPage : played) = true;
      typeDuringMovie = state::gVarBankG[SettingSlot::MovieType];
      shown = shown || Pixel(320, 240) == 0xFF808080u;
    }
    if (!Ready(presents) || !AtPageWait()) return;
    if (++page == 1) {
      EXPECT_EQ(state::gVarBankG[SettingSlot::MovieType], 0) << "the default movie type";
      Click(presents, 320, 200);
      return;
    }
    Close(presents);
  });
  EXPECT_EQ(page, 2);
  EXPECT_FALSE(playedBeforeFirstPage) << "under type 0 the movie plays nothing";
  EXPECT_TRUE(played) << "under type 2 it plays";
  EXPECT_TRUE(shown) << "the movie's frames on the screen";
  EXPECT_EQ(typeDuringMovie, 2);
  EXPECT_EQ(state::gVarBankG[SettingSlot::MovieType], 0) << "the player's type put back";
  EXPECT_EQ(printed_, std::vector<std::string>{"koru: _START line 2: ANIM:TUNNEL がない"});
}

}  // namespace
}  // namespace koru::test
