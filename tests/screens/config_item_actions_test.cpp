// What a left click on each configuration item does, played through the real
// input poll: the screen opened by the CONFIG command, the item clicked where
// it lies, and then every setting, the sounds started and the screen that
// follows compared with what the item means.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/kit_sound.h"
#include "platform/sound_decode.h"
#include "screens/config_screen.h"
#include "screens/dialogs.h"
#include "screens/save_load_screen.h"
#include "sound/channels.h"
#include "sound/volumes.h"
#include "state/config_record.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/png_archive.h"
#include "tests/core/sound_interpreter_support.h"

namespace koru::test {
namespace {

using state::gVarBankG;
namespace G = state::SettingSlot;

// Where the item of each case lies (the only item the layout has).
constexpr int kLeft = 200, kTop = 200, kRight = 260, kBottom = 230;

// The loop sound that plays through every click, on the named channel 0.
constexpr const char* kLoop = "LOOP";
// Its volume at the standard volumes (255 of 255) and at the extended ones (128 of 128).
constexpr int kStandardVolume = 255 * 255 / 256;
constexpr int kExtendedVolume = 128 * 128 / 256;
// The loop stops, or the case takes channel 0 for a sound of its own.
constexpr int kLoopStopped = -1;
constexpr int kLoopNotCompared = -2;

std::string Effect(const std::string& name) { return "kr_se\\" + name + ".ogg"; }
std::string Voice(const std::string& name) { return "kr_cv\\" + name + ".ogg"; }
std::string SystemSound(int number) { return Effect("SSE0" + std::to_string(number)); }

// What the screen does after the click.
enum class Then { StaysOpen, TitlePanel, ExitPanel, SaveScreen, LoadScreen };

struct Change {
  int slot;
  int32_t before, after;
};

struct ItemCase {
  std::string name;
  int item;
  std::vector<Change> changes;      // every other setting stays as it was
  std::vector<std::string> sounds;  // started by the click, in order
  Then then = Then::StaysOpen;
  int loopVolume = 0;        // the loop's volume after the click; 0: as before
  bool extended = false;     // the extended volume layout
  bool voiceNames = false;   // the voice filter list holds names
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

const std::string kClick = SystemSound(1);

// A two- to five-way choice: item `first + k` sets the slot to k, whatever it held.
std::vector<ItemCase> ChoiceRun(const std::string& prefix, int first, int count, int slot, bool clickSound) {
  std::vector<ItemCase> cases;
  for (int k = 0; k < count; ++k) {
    cases.push_back({prefix + std::to_string(first + k), first + k, {{slot, 9, k}},
                     clickSound ? std::vector{kClick} : std::vector<std::string>{}});
  }
  return cases;
}

std::vector<ItemCase> AllCases() {
  std::vector<ItemCase> cases;
  auto add = [&](std::vector<ItemCase> more) { cases.insert(cases.end(), more.begin(), more.end()); };
  add(ChoiceRun("FastText", 3, 2, G::FastText, true));
  add(ChoiceRun("FastEffects", 5, 2, G::FastEffects, true));
  add(ChoiceRun("VoiceContinues", 7, 2, G::VoiceContinues, true));
  add(ChoiceRun("SmallCache", 9, 2, G::SmallPictureCache, true));
  add(ChoiceRun("SkipMode", 11, 3, G::SkipMode, true));
  add(ChoiceRun("RightClick", 14, 5, G::RightClickAction, true));
  add(ChoiceRun("ReadColour", 73, 2, G::ReadTextColour, true));
  add(ChoiceRun("SkipAfterChoice", 75, 2, G::SkipAfterChoice, true));
  add(ChoiceRun("BacklogStyle", 77, 2, G::BacklogStyle, true));
  add(ChoiceRun("SoundInBackground", 79, 2, G::SoundInBackground, true));
  add(ChoiceRun("TextSpeed", 90, 5, G::TextSpeed, false));
  add(ChoiceRun("AutoSpeed", 95, 5, G::AutoSpeed, false));
  add(ChoiceRun("CursorToDefault", 228, 2, G::CursorToDefault, true));
  add(ChoiceRun("ScriptOption", 231, 2, G::ScriptOption, true));
  add(ChoiceRun("MovieType", 233, 4, G::MovieType, true));
  add({
      // The off switches flip.
      {"ScriptToggleOn", 31, {{G::ScriptToggle, 0, 1}}, {kClick}},
      {"ScriptToggleOff", 31, {{G::ScriptToggle, 1, 0}}, {kClick}},
      {"SecondVoiceArchiveOff", 72, {{G::MuteVoiceArchive2, 0, 1}}, {kClick}},
      {"SecondVoiceArchiveOn", 72, {{G::MuteVoiceArchive2, 1, 0}}, {kClick}},
      // All sound off stops the loops at once. On again, nothing starts without music to
      // resume, and the click itself is still silent.
      {"AllSoundOff", 230, {{G::AllSoundOff, 0, 1}}, {kClick}, Then::StaysOpen, kLoopStopped},
      {"AllSoundOn", 230, {{G::AllSoundOff, 1, 0}}, {}},
      {"WindowClear", 237, {{G::WindowOpacity, 200, 0}}, {kClick}},
      {"Preset",
       275,
       {{G::WindowTintOn, 0, 1}, {G::FastEffects, 0, 1}, {G::SkipAfterChoice, 0, 1}, {G::SkipMode, 0, 1},
        {G::TextSpeed, 100, 255}},
       {}},
      // The buttons beside the extended sliders step by 16 within 0-255 and the volumes go live.
      {"MasterUp", 280, {{G::ExtVolumes, 128, 144}}, {}, Then::StaysOpen, 128 * 144 / 256, true},
      {"LastUpStopsAt255", 289, {{G::ExtVolumes + 9, 250, 255}}, {}, Then::StaysOpen, 0, true},
      {"LoopDown", 294, {{G::ExtVolumes + 4, 128, 112}}, {}, Then::StaysOpen, 112 * 128 / 256, true},
      {"LastDownStopsAt0", 299, {{G::ExtVolumes + 9, 10, 0}}, {}, Then::StaysOpen, 0, true},
      // The test sounds, without the click's own sound.
      {"VoiceTest", 28, {}, {Voice("CV_TEST")}},
      {"VoiceTestOfTheFirstFilter", 28, {}, {Voice("V00_TEST")}, Then::StaysOpen, 0, false, true},
      {"EffectTest", 87, {}, {Effect("SE_TEST")}},
      {"LoopTest", 88, {}, {Effect("LPSE_TEST")}, Then::StaysOpen, kLoopNotCompared},
      {"FirstFilterVoice", 132, {}, {Voice("V00_TEST")}, Then::StaysOpen, 0, false, true},
      {"TenthFilterVoice", 141, {}, {Voice("V09_TEST")}, Then::StaysOpen, 0, false, true},
      {"LastFilterVoice", 163, {}, {Voice("V31_TEST")}, Then::StaysOpen, 0, false, true},
      {"VolumeTestVoice", 270, {}, {Voice("VT_VOICE")}},
      {"VolumeTestEffect", 271, {}, {Effect("VT_SE")}},
      {"VolumeTestLoop", 272, {}, {Effect("VT_LOOP")}, Then::StaysOpen, kLoopNotCompared},
      {"VolumeTestSystem", 273, {}, {kClick}},
      {"VolumeTestBackgroundVoice", 274, {}, {Voice("VT_BGV")}},
      // The shortcuts close keeping the settings (the close's sound, the channel-0 loop
      // named again), then open what they name.
      {"ToTitle", 67, {}, {kClick, SystemSound(3), Effect(kLoop), SystemSound(5)}, Then::TitlePanel},
      {"Exit", 68, {}, {kClick, SystemSound(3), Effect(kLoop), SystemSound(5)}, Then::ExitPanel},
      {"Save", 69, {}, {kClick, SystemSound(3), Effect(kLoop), SystemSound(5)}, Then::SaveScreen},
      {"Load", 70, {}, {kClick, SystemSound(3), Effect(kLoop), SystemSound(5)}, Then::LoadScreen},
  });
  return cases;
}

class ConfigItemAction : public SoundInterpreterTest, public ::testing::WithParamInterface<ItemCase> {
 protected:
  ConfigItemAction() : SoundInterpreterTest(640, 480) {}

  void SetUp() override {
    SoundInterpreterTest::SetUp();
    const ItemCase& c = GetParam();
    auto plain = [](const std::string& name, int w, int h, uint32_t colour) {
      return PngPicture{name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour)};
    };
    ASSERT_NO_FATAL_FAILURE(WritePngArchive({plain("SYS_CFG1", 640, 480, 0xFF203040),
                                             plain("SYS_CFG2", 640, 480, 0xFFE0E0E0),
                                             plain("SYS_CFG3", 20, 12, 0xFFFF0000)}));
    for (const char* name : {"SSE01", "SSE02", "SSE03", "SSE04", "SSE05", "SSE06", "SE_TEST", "LPSE_TEST", "VT_SE",
                             "VT_LOOP", kLoop}) {
      Sound(Effect(name));
    }
    for (const char* name : {"CV_TEST", "V00_TEST", "V09_TEST", "V31_TEST", "VT_VOICE", "VT_BGV"}) Sound(Voice(name));
    const char* tests[] = {"VT_VOICE", "VT_SE", "VT_LOOP", "", "VT_BGV"};
    std::copy(std::begin(tests), std::end(tests), std::begin(state::gVolTestSoundNames));
    for (int j = 0; j < 32 && c.voiceNames; ++j) {
      sound::gVoiceFilterNames[j] = (j < 10 ? "V0" : "V") + std::to_string(j);
    }
    std::fill_n(gVarBankG + G::VoiceVolumes, 32, 255);
    state::gConfig.extendedVolumes = c.extended ? 1 : 0;
    if (c.extended) std::fill_n(gVarBankG + G::ExtVolumes, 10, 128);

    state::gConfigItemLefts[c.item] = kLeft;
    state::gConfigItemTops[c.item] = kTop;
    state::gConfigItemRights[c.item] = kRight;
    state::gConfigItemBottoms[c.item] = kBottom;
    state::gConfigItemKinds[c.item] = 1;

    Run1("*CONFIG\n");
    resources::gVoiceArchivePresent[0] = 1;  // its folder stands in for the archive
    sound::PlayLoopSound(kLoop, 0);
    Frame();
    Settle();
    ASSERT_EQ(state::gSubScreen, state::kSubConfig);
  }

  void Sound(const std::string& path) {
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    WriteBytes(folder_ / relative, platform::EncodeWav(MakeTone(11025, 1, 0.5)));
  }

  static std::vector<std::string> Started() {
    std::vector<std::string> paths;
    for (const auto& e : platform::KitSoundEvents()) {
      using Kind = platform::SoundEvent::Kind;
      if (e.kind == Kind::Play || e.kind == Kind::Loop) paths.push_back(e.path);
    }
    return paths;
  }

  static int LoopLevel() {
    platform::SoundInfo info;
    if (!platform::KitGetSoundInfo(sound::gLoopSounds[0], &info) || !info.playing) return kLoopStopped;
    return info.level;
  }
  static int Level(int volume) { return volume == kLoopStopped ? kLoopStopped : platform::VolumeToLevel(volume); }
};

TEST_P(ConfigItemAction, ClickDoesWhatTheItemMeans) {
  const ItemCase& c = GetParam();
  for (const Change& change : c.changes) gVarBankG[change.slot] = change.before;
  std::vector<int32_t> expected(gVarBankG, gVarBankG + screens::kConfigSettings);
  for (const Change& change : c.changes) expected[static_cast<std::size_t>(change.slot)] = change.after;
  const int levelBefore = LoopLevel();
  ASSERT_EQ(levelBefore, Level(c.extended ? kExtendedVolume : kStandardVolume));
  platform::KitClearSoundEvents();
  // The save screen is offered only in a game in play.
  if (c.then == Then::SaveScreen) state::gVarBankS[state::SysSlot::PlayState] = 1;

  Click((kLeft + kRight) / 2, (kTop + kBottom) / 2);

  EXPECT_EQ(std::vector<int32_t>(gVarBankG, gVarBankG + screens::kConfigSettings), expected);
  EXPECT_EQ(Started(), c.sounds);
  if (c.loopVolume != kLoopNotCompared) {
    EXPECT_EQ(LoopLevel(), c.loopVolume != 0 ? Level(c.loopVolume) : levelBefore);
  }
  switch (c.then) {
    case Then::StaysOpen:
      EXPECT_EQ(state::gSubScreen, state::kSubConfig);
      EXPECT_EQ(state::gConfirmKind, screens::kConfirmNone);
      break;
    case Then::TitlePanel:
    case Then::ExitPanel:
      EXPECT_EQ(state::gSubScreen, state::kSubNone);
      EXPECT_EQ(state::gConfirmKind, c.then == Then::TitlePanel ? screens::kConfirmTitle : screens::kConfirmExit);
      break;
    case Then::SaveScreen:
    case Then::LoadScreen:
      EXPECT_EQ(state::gSubScreen, state::kSubSaveLoad);
      EXPECT_EQ(screens::gSaveLoadIsSave, c.then == Then::SaveScreen ? 1 : 0);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Items, ConfigItemAction, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<ItemCase>& info) { return info.param.name; });

}  // namespace
}  // namespace koru::test
