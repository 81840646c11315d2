// The film evening of the sample game, played headless through the program's
// own entry: the title modes and titles, a voice line with a gull and a bell
// timed to it (a key frame of the gull standing clear of the window), the gulls'
// picture sequence, the harbour as a Theora movie and the lamp as an MPEG movie,
// key frames at fixed virtual times of each, their sound in the mixer's record, each
// piece long enough to be seen as a film, and the cleared game's flags at the end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/reference_frames.h"
#include "support/sample_chapter.h"

namespace koru::test {
namespace {

class Films : public SampleChapterTest {};

// The pixels of the gull standing in sprite position 0 that the message window covers.
int GullPixelsUnderTheWindow() {
  const int picture = resources::LoadPicture(presentation::gSpriteNames[0]);
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(picture, &w, &h) != 0) return -1;
  const uint8_t* px = platform::KitGetSoftImagePixels(picture);
  const int x0 = state::gVarBankS[state::WindowGeometry::WindowX];
  const int y0 = state::gVarBankS[state::WindowGeometry::WindowY];
  const int x1 = x0 + presentation::gTextWindowWidth, y1 = y0 + presentation::gTextWindowHeight;
  int covered = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (px[(static_cast<std::size_t>(y) * w + x) * 4 + 3] == 0) continue;
      const int sx = presentation::gSpriteLefts[0] + x, sy = presentation::gSpriteTops[0] + y;
      covered += sx >= x0 && sx < x1 && sy >= y0 && sy < y1;
    }
  }
  platform::KitDeleteSoftImage(picture);
  return covered;
}

uint32_t SoundStart(const std::string& path) {
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind == platform::SoundEvent::Kind::Play && e.path == path) return e.milliseconds;
  }
  return UINT32_MAX;
}

TEST_F(Films, TheFilmEveningPlaysItsTimedEventsSequenceAndBothMovies) {
  ASSERT_NO_FATAL_FAILURE(StartWith("*JMP films\n"));
  // Key frames: the sequence's fifth picture, the harbour at one and a half
  // seconds, the lamp half-way.
  struct Capture {
    const char* reference;
    int movie;  // 0 the sequence, 1 the harbour, 2 the lamp
    uint32_t at;  // milliseconds into it
  };
  const Capture captures[] = {{"gulls_400ms", 0, 400}, {"harbour_1500ms", 1, 1500}, {"lamp_500ms", 2, 500}};
  std::map<std::string, bool> captured;
  uint32_t shownAt[3] = {0, 0, 0};
  uint32_t endedAt[3] = {0, 0, 0};
  int lastRunning = -1;  // the piece running at the last present (0 the sequence), -1 none
  int32_t lastGraph = -1;
  int movies = 0;
  uint32_t gullAt = 0;
  int gullUnderWindow = -1;
  std::string titleDuringLamp;
  bool sawTitleMode1 = false;

  EXPECT_EQ(Run([&](uint32_t presents) {
              const uint32_t now = platform::KitGetMilliseconds();
              if (state::gTitleMode == 1) sawTitleMode1 = true;
              if (gullAt == 0 && presentation::gSpriteNames[0] == "GULL") gullAt = now;
              // The gull on screen once its fade is over.
              if (gullAt != 0 && !captured["gull_stands"] && presentation::gTransition.type == 0) {
                captured["gull_stands"] = true;
                gullUnderWindow = GullPixelsUnderTheWindow();
                SCOPED_TRACE("gull_stands");
                ExpectBackBufferMatches("films", "gull_stands");
              }
              // When each full-screen piece began.
              if (presentation::gFrameAnim.fps != 0 && shownAt[0] == 0) shownAt[0] = presentation::gFrameAnim.startTime;
              if (presentation::gMovieGraph != -1 && presentation::gMovieGraph != lastGraph) {
                lastGraph = presentation::gMovieGraph;
                ++movies;
                shownAt[movies] = now;
              }
              if (movies == 2 && presentation::gMovieGraph != -1) titleDuringLamp = state::gNameSlots[9];
              // When each piece ended.
              const int piece = presentation::gFrameAnim.fps != 0 ? 0
                                : (presentation::gMovieGraph != -1 && presentation::gMovieEnded == 0) ? movies
                                                                                                        : -1;
              if (lastRunning != -1 && piece != lastRunning && endedAt[lastRunning] == 0) endedAt[lastRunning] = now;
              lastRunning = piece;
              for (const Capture& c : captures) {
                const bool running = c.movie == 0 ? presentation::gFrameAnim.fps != 0
                                                  : (movies == c.movie && presentation::gMovieEnded == 0 && presentation::gMovieGraph != -1);
                if (captured[c.reference] || !running || now - shownAt[c.movie] < c.at) continue;
                captured[c.reference] = true;
                SCOPED_TRACE(c.reference);
                ExpectBackBufferMatches("films", c.reference);
              }
              if (AtTitle()) return Close(presents);
              if (state::gScriptWait != state::kWaitPageClick || state::gTextState != 0) return;
              if (backend_->HasQueuedEvents()) return;
              // The voice line is left to play its timed events before the page is clicked on.
              if (SoundStart("kr_se\\BELL.ogg") == UINT32_MAX && SoundStart("kr_cv\\FILM01.ogg") != UINT32_MAX) return;
              Key(presents, state::kKeyEnter);
            }),
            0);
  EXPECT_FALSE(stuck_);
  EXPECT_TRUE(titleReached_) << "the scene ends at the title";
  for (const Capture& c : captures) EXPECT_TRUE(captured[c.reference]) << c.reference;
  EXPECT_TRUE(captured["gull_stands"]);
  // The gull stands clear of the message window: none of it lies behind the window and its text.
  EXPECT_EQ(gullUnderWindow, 0);
  EXPECT_TRUE(sawTitleMode1);
  EXPECT_EQ(movies, 2);
  // Each piece runs long enough to be seen as a film: four seconds at least.
  for (int piece = 0; piece < 3; ++piece) {
    EXPECT_NE(endedAt[piece], 0u) << piece;
    EXPECT_GE(endedAt[piece] - shownAt[piece], 4000u) << piece;
  }

  // The gull stands at 400 ms and the bell rings at 900 ms into the voice, to the frame.
  const uint32_t voice = SoundStart("kr_cv\\FILM01.ogg");
  ASSERT_NE(voice, UINT32_MAX);
  EXPECT_GE(gullAt - voice, 400u);
  EXPECT_LT(gullAt - voice, 400u + 17);
  EXPECT_GE(SoundStart("kr_se\\BELL.ogg") - voice, 900u);
  EXPECT_LT(SoundStart("kr_se\\BELL.ogg") - voice, 900u + 17);
  // The sequence's cry and both movies' sound tracks were heard, each as its piece began.
  EXPECT_EQ(SoundStart("kr_se\\GULLS.ogg"), static_cast<uint32_t>(shownAt[0]));
  EXPECT_NE(SoundStart("kr_anim\\HARBOUR.OGV"), UINT32_MAX);
  EXPECT_NE(SoundStart("kr_anim\\LAMP.MPG"), UINT32_MAX);
  EXPECT_LT(SoundStart("kr_anim\\HARBOUR.OGV"), SoundStart("kr_anim\\LAMP.MPG"));

  // Each chapter's title, for the save headers.
  EXPECT_EQ(titleDuringLamp, platform::Utf8ToSjis("映画の夜・灯").value());
  // The ending: the flag range, the cleared game, the movie type put back.
  for (int e = 100; e <= 103; ++e) EXPECT_EQ(state::TestGlobalFlag(e), 1) << e;
  EXPECT_EQ(state::TestGlobalFlag(104), 0);
  EXPECT_EQ(state::TestGlobalFlag(state::kGlobalFlagGameCleared), 1);
  EXPECT_EQ(state::gVarBankG[state::SettingSlot::MovieType], 0);
}

}  // namespace
}  // namespace koru::test
