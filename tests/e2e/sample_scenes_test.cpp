// The sample game as its build made it, played through the real dispatcher on the headless
// backend by a reader who clicks each page away after a while: its backgrounds (a colour,
// pictures, a compound) and its transitions (a fade, a cross-fade, a rule wipe) are
// captured at chosen frames and compared with reference pictures in tests/data/sample/, and
// the null mixer's record shows the music looping at its loop point, the voice on its line
// and the effect.
//
// The text lines are recorded rather than laid out, so the frames show the scene alone,
// whatever the message window draws over it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "core/interpreter.h"
#include "core/startup.h"
#include "platform/kit_file.h"
#include "platform/kit_sound.h"
#include "platform/kit_window.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/message_window.h"
#include "presentation/picture_cache.h"
#include "presentation/set_definitions.h"
#include "presentation/transitions.h"
#include "resources/engine_archive.h"
#include "screens/save_files.h"
#include "script/interpreter_state.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "sound/wady.h"
#include "sound/wady_stream.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/fresh_background.h"
#include "support/reference_frames.h"
#include "support/scratch_folder.h"
#include "support/script_errors.h"
#include "tests/sound/sound_test_support.h"

namespace koru::test {
namespace {

namespace fs = std::filesystem;
using state::gVarBankS;

std::string Sjis(std::string_view utf8) { return platform::Utf8ToSjis(utf8).value_or(std::string(utf8)); }

// A text line as the interpreter handed it over, and the sound around it.
struct ShownLine {
  std::string text;
  uint32_t milliseconds = 0;
  bool voicePlaying = false;
  std::string voice;
};
std::vector<ShownLine> gShownLines;

// Frames to capture: in the middle of a transition to a background (counted from the frame
// that started it, which draws its first step), or once the background has settled.
struct Capture {
  const char* background;
  int transition;    // the running type, 0 for a settled background
  int framesAfter;   // frames after the starting one
  const char* reference;
};
constexpr Capture kCaptures[] = {
    {"S013", 0, 0, "colour_s013"},
    {"HARBOUR", 2, 7, "fade_harbour_frame8"},
    {"HARBOUR", 0, 0, "picture_harbour"},
    {"#DESK_LETTER", 127, 29, "crossfade_desk_letter_frame30"},
    {"#DESK_LETTER", 0, 0, "compound_desk_letter"},
    {"LIGHTHOUSE", 6, 15, "rule_wipe_lighthouse_frame16"},
    {"LIGHTHOUSE", 0, 0, "picture_lighthouse"},
};

class SampleScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::path(KORU_BINARY_DIR) / "sample" / "data";
    if (!fs::exists(data_ / "kr_scr.kru") || !fs::exists(data_ / "kr_gra.kru")) {
      GTEST_SKIP() << "the sample game is not built";
    }
    backend_ = &FreshSoundSystem();
    platform::KitSetArchiveExtension("KRU");
    old_ = fs::current_path();
    fs::current_path(data_);
    // The automatic save of the story's choice goes where the test may write,
    // as a started game's goes into the save folder its start made.
    screens::gSaveFolder = (ScratchFolder() / "save").string();
    fs::create_directories(screens::gSaveFolder);

    // What the start-up sequence does for the scene: the record, the settings' sound
    // volumes, the archives, the sound device, the background set, the story.
    std::ifstream in(data_ / "_CONFIG.KRU", std::ios::binary);
    const std::vector<uint8_t> record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    state::ApplyConfigRecord(record.data(), record.size());
    for (int i = 0; i < 4; ++i) state::gNameSlots[i] = state::gConfig.defaultNames[i];
    std::memset(state::gVarBankG, 0, sizeof state::gVarBankG);
    std::memset(state::gVarBankV, 0, sizeof state::gVarBankV);
    std::memset(gVarBankS, 0, sizeof gVarBankS);
    state::gDisplayWidth = state::gScreenWidth;
    state::gDisplayHeight = state::gScreenHeight;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gLetterboxBars = 0;
    platform::KitSetDisplayMode(state::gScreenWidth, state::gScreenHeight, 32, 60);
    ASSERT_FALSE(resources::LoadArchiveIndexes());
    sound::ResetSoundSystem();
    ASSERT_TRUE(sound::gSoundReady);

    FreshScene();
    script::ResetScriptSlots();
    script::ResetInterpreterState();
    LoadBackgroundSet();
    ASSERT_EQ(script::LoadScriptIntoSlot("story", 0), 0);

    gShownLines.clear();
    core::InterpOps() = core::DefaultInterpreterOps();
    core::InterpOps().layoutText = [](const std::string& text, int32_t) {
      gShownLines.push_back({text, platform::KitGetMilliseconds(), sound::IsVoicePlaying(), sound::gLastVoiceName});
    };
    platform::KitClearSoundEvents();
    state::gGameMode = state::kModeScene;
  }

  void TearDown() override {
    if (!old_.empty()) fs::current_path(old_);
  }

  // Nothing left on the scene from another test.
  static void FreshScene() {
    using namespace presentation;
    state::gSubScreen = state::gPreviousSubScreen = state::kSubNone;
    state::gScriptWait = state::kWaitNone;
    state::gBlockingEffect = state::gConfirmKind = state::gSleepMilliseconds = 0;
    state::gForcedSteps = state::gYieldRequest = state::gSkipActive = state::gSkipRequested = 0;
    state::gAutoLevel = state::gTextState = state::gLagFrames = 0;
    FreshBackgroundLayer();
    // The scene alone: no click-wait icon left by an earlier test's window parts, and no
    // window fade holding the script.
    gClickIconGraph = -1;
    gWindowFade = WindowFade{};
    LoadPictureCached("");
    gPictureLoader = resources::LoadPicture;
  }

  // The background set as the start-up expands it from "_bgset".
  static void LoadBackgroundSet() {
    resources::gBgSetList.Clear();
    core::LoadSetDefinition("_bgset", 1);
    ASSERT_GE(resources::gBgSetList.IndexOf("#DESK_LETTER"), 0);
  }

  // One frame of 16 ms; a reader ends each wait for a click after `readFrames` frames.
  void Frame() {
    backend_->AdvanceClock(16);
    state::gFrameStartTime = static_cast<int32_t>(backend_->Milliseconds());
    core::RunFrame();
    ++frame_;
    const bool clickWait = state::gScriptWait == state::kWaitPageClick || state::gScriptWait == state::kWaitClick;
    waited_ = clickWait ? waited_ + 1 : 0;
    if (waited_ >= kReadFrames) {
      state::gScriptWait = state::kWaitNone;
      waited_ = 0;
    }
  }

  static constexpr int kReadFrames = 45;
  fs::path data_, old_;
  platform::HeadlessBackend* backend_ = nullptr;
  int frame_ = 0;
  int waited_ = 0;
};

// The WADY piece "M01" of the music archive, header and data.
std::vector<uint8_t> MusicEntry(int number) {
  char name[8];
  std::snprintf(name, sizeof name, "M%02d", number);
  const int i = resources::gBgmArchive.names.IndexOf(name);
  if (i < 0) return {};
  std::ifstream in(resources::gBgmArchivePath, std::ios::binary);
  in.seekg(resources::gBgmArchive.offsets[static_cast<std::size_t>(i)]);
  std::vector<uint8_t> header(sound::kWadyHeaderSize);
  in.read(reinterpret_cast<char*>(header.data()), sound::kWadyHeaderSize);
  const auto h = sound::ReadWadyHeader(header.data());
  if (!h) return {};
  header.resize(sound::kWadyHeaderSize + static_cast<std::size_t>(h->dataLength));
  in.read(reinterpret_cast<char*>(header.data() + sound::kWadyHeaderSize), h->dataLength);
  return in ? header : std::vector<uint8_t>{};
}

TEST_F(SampleScenes, BackgroundsTransitionsMusicVoiceAndEffect) {
  ScriptErrorCapture errors;
  std::map<std::string, bool> captured;
  int transitionStart = -1;
  int musicBuffer = -1;
  int64_t musicStartFrame = -1;

  const auto playing = [] { return state::gGameMode == state::kModeScene || state::gGameMode == state::kModeChoice; };
  for (int f = 0; f < 2000 && playing() && script::gSlotScriptName[0] != "ENDING"; ++f) {
    // The reader goes to the lighthouse tonight: the list's first item is taken.
    if (state::gGameMode == state::kModeChoice) {
      script::gSlotPosition[0] = script::gChoiceTargets[script::gBlockDepth][0];
      state::gGameMode = state::kModeScene;
    }
    Frame();
    // The music is captured from its first sample on.
    if (musicBuffer < 0 && sound::gStreamBuffer >= 0) {
      musicBuffer = sound::gStreamBuffer;
      platform::KitCaptureStream(musicBuffer, true);
      musicStartFrame = platform::KitGetStreamPosition(musicBuffer);
    }
    const presentation::Transition& t = presentation::gTransition;
    if (t.type == 0) transitionStart = -1;
    if (t.type != 0 && transitionStart < 0) transitionStart = frame_;
    for (const Capture& c : kCaptures) {
      if (captured[c.reference] || presentation::gBgName != c.background || t.type != c.transition) continue;
      if (c.transition != 0 && frame_ - transitionStart != c.framesAfter) continue;
      captured[c.reference] = true;
      SCOPED_TRACE(c.reference);
      ExpectBackBufferMatches("sample", c.reference);
    }
  }
  EXPECT_EQ(script::gSlotScriptName[0], "ENDING");  // the story handed over to its ending
  for (const Capture& c : kCaptures) EXPECT_TRUE(captured[c.reference]) << c.reference << " was never shown";
  // Nothing is reported on the way.
  for (const auto& r : errors.reports) ADD_FAILURE() << "reported: " << r.second;

  // The voice started with the grandfather's first line and was heard while it was shown.
  const ShownLine* greeting = nullptr;
  for (const ShownLine& line : gShownLines) {
    if (line.text == Sjis("来たか、澪。")) greeting = &line;
  }
  ASSERT_NE(greeting, nullptr);
  EXPECT_TRUE(greeting->voicePlaying);
  EXPECT_EQ(greeting->voice, "GRANDPA01");

  // Plays in order: the letter's rustle, then the voice; each once, from its archive.
  std::vector<std::string> started;
  uint32_t voiceAt = 0;
  for (const auto& e : platform::KitSoundEvents()) {
    if (e.kind != platform::SoundEvent::Kind::Play) continue;
    started.push_back(e.path);
    if (e.path == "kr_cv\\GRANDPA01.ogg") voiceAt = e.milliseconds;
  }
  EXPECT_EQ(started, (std::vector<std::string>{"kr_se\\PAPER.ogg", "kr_cv\\GRANDPA01.ogg"}));
  EXPECT_EQ(voiceAt, greeting->milliseconds);
  platform::SoundInfo voice;
  ASSERT_TRUE(platform::KitGetSoundInfo(sound::gVoiceSound, &voice));
  EXPECT_EQ(voice.rate, 22050);
  EXPECT_NEAR(static_cast<double>(voice.frames), 1.6 * 22050, 2);
  EXPECT_FALSE(voice.playing);  // heard to its end by now
  EXPECT_GT(voice.level, -10000);
  platform::SoundInfo effect;
  ASSERT_TRUE(platform::KitGetSoundInfo(sound::gEffectSound, &effect));
  EXPECT_NEAR(static_cast<double>(effect.frames), 0.6 * 22050, 2);
  EXPECT_GT(effect.level, -10000);

  // Music 1 played all through: once to the end of the piece, then from its loop point on.
  EXPECT_EQ(gVarBankS[state::SysSlot::CurrentBgm], 1);
  EXPECT_EQ(sound::gStreamPlayState, sound::kStreamPlaying);
  EXPECT_GT(platform::KitGetStreamVolume(musicBuffer), -10000);
  const std::vector<uint8_t> piece = MusicEntry(1);
  ASSERT_FALSE(piece.empty());
  const sound::WadyHeader h = *sound::ReadWadyHeader(piece.data());
  const int ch = h.channels;
  const int64_t dataFrames = h.dataLength / ch;
  const int64_t loopFrame = h.loopStart / ch;
  EXPECT_EQ(loopFrame, 2 * h.rate);  // two seconds in, as the build asked
  EXPECT_EQ(musicStartFrame, 0);
  const std::vector<int16_t> played = platform::KitTakeStreamCapture(musicBuffer);
  const auto playedFrames = static_cast<int64_t>(played.size()) / ch;
  ASSERT_GT(playedFrames, dataFrames + h.rate);  // at least a second past the first end

  std::vector<int16_t> once(static_cast<std::size_t>(dataFrames * ch));
  int16_t values[2] = {0, 0};
  sound::DecodeWadyBlock(piece.data() + sound::kWadyHeaderSize, once.data(), static_cast<int>(dataFrames), h.scale, ch,
                         values);
  for (int64_t i = 0; i < playedFrames; ++i) {
    const int64_t source = i < dataFrames ? i : loopFrame + (i - dataFrames) % (dataFrames - loopFrame);
    for (int c = 0; c < ch; ++c) {
      if (played[static_cast<std::size_t>(i * ch + c)] != once[static_cast<std::size_t>(source * ch + c)]) {
        FAIL() << "music frame " << i << " (channel " << c << ") is not frame " << source << " of the piece";
      }
    }
  }
}

}  // namespace
}  // namespace koru::test
