// Sound commands compiled from source and run through the dispatcher on the null mixer:
// what each hands to the channels, with sounds of our own in the scratch data folder.
#include <gtest/gtest.h>

#include "platform/kit_sound.h"
#include "platform/sound_decode.h"
#include "presentation/backlog_store.h"
#include "resources/engine_archive_writer.h"
#include "script/sync_events.h"
#include "sound/channels.h"
#include "sound/wady.h"
#include "sound/wady_stream.h"
#include "tests/core/sound_interpreter_support.h"

namespace koru::test {
namespace {

using state::gVarBankS;
namespace SysSlot = state::SysSlot;

const std::string kMissing = "\x20\x82\xaa\x82\xc8\x82\xa2";  // " がない"

class SoundCommandTest : public SoundInterpreterTest {
 protected:
  // A tone of our own as a sound file in the data folder (decoded by its contents).
  void Sound(const std::string& relative, double seconds) {
    WriteBytes(folder_ / relative, platform::EncodeWav(MakeTone(11025, 1, seconds)));
  }
  // The script, with the voice archive counted as present (its folder stands in for it).
  void Script(const std::string& source) {
    Run1(source);
    resources::gVoiceArchivePresent[0] = 1;
  }
  // Paths of the sounds started so far, in order.
  static std::vector<std::string> Started() {
    std::vector<std::string> paths;
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play || e.kind == platform::SoundEvent::Kind::Loop) {
        paths.push_back(e.path);
      }
    }
    return paths;
  }
};

TEST_F(SoundCommandTest, VoiceStartsItsLineAndIsRememberedEvenWhenSkipped) {
  Sound("kr_cv/MIO01.ogg", 0.5);
  Sound("kr_cv/MIO02.ogg", 0.5);
  Script("*CV mio01\n*CLICK\n*CV MIO02\n*CLICK\n*CV NOBODY\n*CLICK");
  backend_->AdvanceClock(1000);
  Frame();
  EXPECT_EQ(Started(), std::vector<std::string>{"kr_cv\\MIO01.ogg"});
  EXPECT_TRUE(sound::IsVoicePlaying());
  EXPECT_EQ(sound::gLastVoiceName, "MIO01");
  EXPECT_EQ(script::gSyncBaseTime, static_cast<int32_t>(backend_->Milliseconds()));
  EXPECT_TRUE(presentation::gPageVoices.empty());  // no game in play (S1 = 0)

  // While skipping the voice is not played and the sync clock keeps the last start, but the
  // line's voice is still known; in play it is the page's voice.
  const int32_t syncBase = script::gSyncBaseTime;
  gVarBankS[SysSlot::PlayState] = 1;
  state::gSkipActive = 1;
  backend_->AdvanceClock(100);
  state::gScriptWait = state::kWaitNone;
  Frame();
  state::gSkipActive = 0;
  EXPECT_EQ(Started().size(), 1u);
  EXPECT_EQ(script::gSyncBaseTime, syncBase);
  EXPECT_EQ(sound::gLastVoiceName, "MIO02");
  EXPECT_EQ(presentation::gPageVoices, "MIO02");

  ScriptErrorCapture errors;
  state::gScriptWait = state::kWaitNone;
  Frame();
  EXPECT_TRUE(errors.Reported("CV: NOBODY" + kMissing));
  EXPECT_EQ(sound::gLastVoiceName, "NOBODY");
  EXPECT_FALSE(sound::IsVoicePlaying());  // the new voice stopped the old one first
}

TEST_F(SoundCommandTest, UntilWaitsForTheVoiceAndTheEffect) {
  Sound("kr_cv/LONG.ogg", 1.0);
  Sound("kr_se/DOOR.ogg", 0.5);
  Script("*CV LONG\n*UNTIL CV\n!V1=1\n*SE door\n*UNTIL SE\n!V2=1\n*CLICK");
  int frames = 0;
  for (; V(1) == 0 && frames < 200; ++frames) Frames(1);
  EXPECT_NEAR(frames, 1000 / 16, 3);
  EXPECT_EQ(Started(), (std::vector<std::string>{"kr_cv\\LONG.ogg", "kr_se\\DOOR.ogg"}));
  EXPECT_TRUE(sound::IsSoundEffectPlaying());
  for (frames = 0; V(2) == 0 && frames < 200; ++frames) Frames(1);
  EXPECT_NEAR(frames, 500 / 16, 3);
  EXPECT_FALSE(sound::IsSoundEffectPlaying());
}

TEST_F(SoundCommandTest, MusicByNumberStartsFadesAndStops) {
  const auto piece = sound::EncodeWady(MakeTone(8000, 1, 6.0), 8000);
  std::string error;
  const auto archive = resources::BuildEngineArchive("KRB2", {{"M01", piece, 0}, {"M02", piece, 0}}, false, &error);
  ASSERT_TRUE(archive) << error;
  WriteBytes(folder_ / "kr_bgm.kru", *archive);
  Script("*MUSIC 1\n*CLICK\n*MUSIC 1\n*CLICK\n*MUSIC -30\n*CLICK\n*MUSIC 2\n*CLICK\n*MUSIC 0\n*CLICK");
  ASSERT_EQ(resources::gBgmIsWady, 1);

  Frames(1);
  EXPECT_EQ(gVarBankS[SysSlot::CurrentBgm], 1);
  EXPECT_EQ(sound::gStreamPlayState, sound::kStreamPlaying);
  const int buffer = sound::gStreamBuffer;
  Frames(10);
  const int cursor = platform::KitGetStreamPosition(buffer);
  state::gScriptWait = state::kWaitNone;
  Frames(1);  // the same music again goes on where it is
  EXPECT_EQ(sound::gStreamBuffer, buffer);
  EXPECT_GT(platform::KitGetStreamPosition(buffer), cursor);

  state::gScriptWait = state::kWaitNone;
  Frames(1);  // MUSIC -30: a fade with step 30, and no current music
  EXPECT_EQ(gVarBankS[SysSlot::CurrentBgm], 0);
  EXPECT_EQ(sound::gWadyStream.fadeStep, 30);
  state::gScriptWait = state::kWaitNone;
  Frames(1);
  EXPECT_EQ(gVarBankS[SysSlot::CurrentBgm], 2);
  EXPECT_EQ(gVarBankS[SysSlot::RequestedBgm], 2);
  EXPECT_EQ(sound::gStreamPlayState, sound::kStreamPlaying);
  state::gScriptWait = state::kWaitNone;
  Frames(1);
  EXPECT_EQ(gVarBankS[SysSlot::CurrentBgm], 0);
  EXPECT_EQ(sound::gStreamPlayState, sound::kStreamStopped);
  EXPECT_EQ(sound::gStreamBuffer, -1);
}

TEST_F(SoundCommandTest, LoopChannelsMultiSlotsAndBackgroundVoices) {
  for (const char* name : {"kr_se/RAIN.ogg", "kr_se/WIND.ogg", "kr_se/BELL.ogg", "kr_cv/MURMUR.ogg", "kr_cv/SEA.ogg"}) {
    Sound(name, 3.0);
  }
  Script(
      "*SELOOP RAIN,2\n*SELOOP WIND,9\n*CLICK\n"  // channel 9 lies outside the eight
      "*SELOOP 0,2\n*CLICK\n"
      "*LPSEFI WIND,600,3\n*CLICK\n"
      "*LPSEFO 600,3\n*CLICK\n"
      "*LPSEXF BELL,0\n*CLICK\n"
      "*SEOFF\n*CLICK\n"
      "*MULTI BELL\n*MULTI MURMUR\n*CLICK\n*MULTI OFF\n*CLICK\n"
      "*BGCV MURMUR.SEA\n*CLICK\n*BGCV off\n*CLICK");
  // Each stretch runs to its click wait (stopping a loop fades it out, which takes frames' time).
  auto next = [&] {
    state::gScriptWait = state::kWaitNone;
    for (int i = 0; i < 20 && state::gScriptWait == state::kWaitNone; ++i) Frames(1);
  };
  next();
  EXPECT_GE(sound::gLoopSounds[2], 0);
  EXPECT_EQ(platform::KitIsSoundPlaying(sound::gLoopSounds[2]), 1);
  for (int c : {0, 1, 3, 4, 5, 6, 7}) EXPECT_EQ(sound::gLoopSounds[c], -1) << c;

  next();  // SELOOP with the name 0: the channel stops
  EXPECT_EQ(sound::gLoopSounds[2], -1);

  next();  // a fade-in over 600 ms: ten ticks of 0x10000 / 10
  EXPECT_GE(sound::gLoopSounds[3], 0);
  EXPECT_EQ(sound::gLoopSteps[3], 0x10000 / 10);

  next();  // and out again over 600 ms from where it got to
  EXPECT_LT(sound::gLoopSteps[3], 0);

  next();  // the first cross-fade goes to channel 1; below 60 ms it switches at once
  EXPECT_EQ(sound::gCrossFadeChannel, 1);
  EXPECT_GE(sound::gLoopSounds[1], 0);

  next();  // SEOFF without a channel stops them all
  for (int c = 0; c < sound::kLoopChannels; ++c) EXPECT_EQ(sound::gLoopSounds[c], -1) << c;

  next();
  EXPECT_EQ(sound::gMultiSoundNames[0], "BELL");
  EXPECT_EQ(sound::gMultiSoundNames[1], "MURMUR");
  next();
  EXPECT_EQ(sound::gMultiSounds[0], -1);
  EXPECT_TRUE(sound::gMultiSoundNames[1].empty());

  next();
  EXPECT_EQ(sound::gBackgroundVoiceName, "MURMUR.SEA");
  EXPECT_GE(sound::gBackgroundVoices[0], 0);
  EXPECT_GE(sound::gBackgroundVoices[1], 0);
  next();  // "OFF" in any case counts as no name
  EXPECT_TRUE(sound::gBackgroundVoiceName.empty());
  EXPECT_EQ(sound::gBackgroundVoices[0], -1);
  EXPECT_EQ(sound::gBackgroundVoices[1], -1);
}

// Rewinding to a stored page plays the first of the voices stored with it, and a page
// stored without a voice plays none.
TEST_F(SoundCommandTest, TheRewoundPageSpeaksItsFirstVoice) {
  for (const char* name : {"kr_cv/V1.ogg", "kr_cv/V2.ogg", "kr_cv/V3.ogg"}) Sound(name, 1.0);
  Script("*CLICK");
  gVarBankS[SysSlot::PlayState] = 1;
  state::gScreenWidth = 64;
  state::gScreenHeight = 48;
  using presentation::gBacklogLists;
  const std::pair<const char*, const char*> pages[] = {{"one", ","}, {"two", "Mio,V1,V3"}, {"three", "Rin,V2"}};
  for (const auto& [text, voices] : pages) {
    gBacklogLists[presentation::kBacklogText].Add(text);
    gBacklogLists[presentation::kBacklogBackground].Add("");
    gBacklogLists[presentation::kBacklogVoices].Add(voices);
    gBacklogLists[presentation::kBacklogSprites].Add("");
  }
  PresentedFrame();
  ASSERT_EQ(state::gScriptWait, state::kWaitClick);
  platform::KitClearSoundEvents();
  struct Step {
    const char* input;
    bool wheel;
    std::vector<std::string> started;  // since the rewind opened
  };
  const std::string one = "kr_cv\\V1.ogg", two = "kr_cv\\V2.ogg";
  const Step steps[] = {
      {"wheel up: the newest stored page", true, {two}},
      {"wheel up: the page before it, of two voices", true, {two, one}},
      {"wheel up: a page without a voice", true, {two, one}},
      {"click: the page of two voices again", false, {two, one, one}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.input);
    const uint32_t at = backend_->PresentCount();
    backend_->Queue({at, platform::ScriptedEvent::Kind::MouseMove, 10, 10});
    if (step.wheel) {
      backend_->Queue({at, platform::ScriptedEvent::Kind::Wheel, 1, 0});
    } else {
      backend_->Queue({at, platform::ScriptedEvent::Kind::ButtonDown, platform::kMouseLeft, 0});
      backend_->Queue({at + 1, platform::ScriptedEvent::Kind::ButtonUp, platform::kMouseLeft, 0});
    }
    PresentedFrame();
    PresentedFrame();
    EXPECT_EQ(state::gSubScreen, state::kSubRewindBacklog);
    EXPECT_EQ(Started(), step.started);
  }
}

// SEOFF 255 stops every loop channel and fades the sound effect out with them; a
// channel's own number stops that channel alone.
TEST_F(SoundCommandTest, LoopStopForEveryChannelAlsoEndsTheEffect) {
  struct Case {
    int channel;
    bool rainPlays, windPlays, effectPlays;
  };
  for (const char* name : {"kr_se/RAIN.ogg", "kr_se/WIND.ogg", "kr_se/DOOR.ogg"}) Sound(name, 3.0);
  for (const Case& c : {Case{255, false, false, false}, Case{2, false, true, true}}) {
    SCOPED_TRACE(c.channel);
    Script("*SELOOP RAIN,2\n*SELOOP WIND,3\n*SE DOOR\n*SEOFF " + std::to_string(c.channel) + "\n*CLICK");
    state::gScriptWait = state::kWaitNone;
    // Each stop fades its sound out over the clock, which may end the frame's stepping.
    for (int f = 0; f < 10 && state::gScriptWait == state::kWaitNone; ++f) Frames(1);
    ASSERT_EQ(state::gScriptWait, state::kWaitClick);
    EXPECT_EQ(sound::gLoopSounds[2] >= 0, c.rainPlays);
    EXPECT_EQ(sound::gLoopSounds[3] >= 0, c.windPlays);
    EXPECT_EQ(sound::IsSoundEffectPlaying(), c.effectPlays);
    // The effect's sound was stopped, not left playing without its channel.
    int door = -1;
    bool doorStopped = false;
    for (const auto& e : platform::KitSoundEvents()) {
      if (e.kind == platform::SoundEvent::Kind::Play && e.path == "kr_se\\DOOR.ogg") door = e.handle;
      if (e.kind == platform::SoundEvent::Kind::Stop && e.handle == door) doorStopped = true;
    }
    EXPECT_EQ(doorStopped, !c.effectPlays);
    sound::StopLoopSound(255);
    sound::StopSoundEffect();
    platform::KitClearSoundEvents();
  }
}

}  // namespace
}  // namespace koru::test
