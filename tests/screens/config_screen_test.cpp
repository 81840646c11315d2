// The configuration screen on the headless kit, its pictures read from a PNG
// archive: slider arithmetic and drawing, dragging, the arrows, hover and the
// two pages, what cancel puts back, what every close writes, the voice
// filter's links and the mute pairs, the defaults, and the sample window.
#include "screens/config_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/new_game.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_sound.h"
#include "platform/little_endian.h"
#include "platform/settings_store.h"
#include "platform/sound_decode.h"
#include "presentation/background.h"
#include "presentation/font_atlas.h"
#include "presentation/message_window.h"
#include "presentation/transitions.h"
#include "resources/engine_archive.h"
#include "resources/engine_archive_writer.h"
#include "resources/resource_fixtures.h"
#include "screens/dialogs.h"
#include "screens/font_chooser.h"
#include "screens/save_files.h"
#include "screens/system_menu.h"
#include "sound/channels.h"
#include "sound/volumes.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/registry.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"
#include "support/headless.h"
#include "support/png_archive.h"
#include "tests/sound/sound_test_support.h"

namespace koru::screens {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace G = state::SettingSlot;

// Colours of the plain pictures that WritePictures puts in the archive, so draw logs and pixel
// reads can tell the base, selection and highlight pictures apart.
constexpr uint32_t kBaseColour = 0xFF203040u;
constexpr uint32_t kSelectionColour = 0xFFE0E0E0u;
constexpr uint32_t kHighlightColour = 0xFF00C000u;
// Width of the SYS_CFG3 picture; OpenConfigScreen takes it as the knob width, which the first test
// asserts before using it in the slider arithmetic.
constexpr int kKnob = 20;

// Two sliders 256 wide from x 100, one above the other.
constexpr int kSliderLeft = 100, kSliderRight = 356;
// Top rows of the two sliders and their height; the click and move helpers aim at row + 5 so they
// land inside the item.
constexpr int kRow1 = 50, kRow2 = 80, kRowHeight = 20;

// Every mode the screen asks for, in order, so a test can see both the change and the restore at
// cancel (for example {2, 0}); it also updates gScreenMode the way a real changer would.
std::vector<int> gModeChanges;
void RecordScreenMode(int mode) {
  gModeChanges.push_back(mode);
  state::gScreenMode = mode;
}
// Counts how often the screen applies the text speed; SetUp resets it to 0 before each test.
int gTextSpeedApplied = 0;
void CountTextSpeed() { ++gTextSpeedApplied; }

// A single-colour picture of w × h pixels; the pixel count is computed in size_t so the product
// does not overflow int.
test::PngPicture Plain(const std::string& name, int w, int h, uint32_t colour) {
  return {name, w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h, colour)};
}

// Places item `item` at the given rectangle and sets its kind; kind 0 with an empty rectangle is
// how SetUp clears every item, and voice sliders are placed with kind 2.
void Item(int item, int left, int top, int right, int bottom, int kind = 1) {
  state::gConfigItemLefts[item] = left;
  state::gConfigItemTops[item] = top;
  state::gConfigItemRights[item] = right;
  state::gConfigItemBottoms[item] = bottom;
  state::gConfigItemKinds[item] = kind;
}

// Each test runs on a fresh headless kit and a temporary data folder, and resets the many globals
// the configuration screen reads and writes, because they outlive a single test.
class ConfigScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = &test::FreshHeadlessKit(640, 480);
    core::ResetInputState();
    folder_ = std::make_unique<test::TempDataFolder>();
    std::string error;
    // An empty engine archive is written first so that LoadArchiveIndexes, called from
    // WritePictures, finds both archives.
    test::WriteBytes("kr_scr.kru", *resources::BuildEngineArchive("KRE0", {}, true, &error));
    WritePictures(true);
    // Settings and save files go under the temporary root, so the close tests can delete them and
    // read back only what the screen wrote.
    platform::SetSettingsFolderForTests((folder_->root / "settings").string());
    gSaveFolder = (folder_->data / "save").string();
    std::filesystem::create_directories(gSaveFolder);

    state::gScreenWidth = 640;
    state::gScreenHeight = 480;
    state::gDrawOriginX = state::gDrawOriginY = 0;
    // Record, definitions, item tables, link tables and both variable banks are cleared so no
    // value from an earlier test chooses a button or a slider position.
    state::gConfig = state::ConfigRecord{};
    state::gSystemDefs = state::SystemDefinitions{};
    state::gRegistryKey = "KoruTest";
    state::gRegistrySection = "Config";
    for (int i = 0; i < state::kConfigItemCount; ++i) {
      Item(i, 0, 0, 0, 0, 0);
      state::gConfigItemHoverPictures[i] = state::gConfigItemHoverXs[i] = state::gConfigItemHoverYs[i] = 0;
    }
    std::fill(std::begin(state::gSliderArrowGeometryA), std::end(state::gSliderArrowGeometryA), 0);
    std::fill(std::begin(state::gConfigOptionVariables), std::end(state::gConfigOptionVariables), 0);
    std::fill(std::begin(state::gVoiceFilterLinks), std::end(state::gVoiceFilterLinks), 0);
    for (std::string& name : sound::gVoiceFilterNames) name.clear();
    // The screen option starts at 1 here; the close test expects CFG_SCR 0 to be written only when
    // OK is used.
    state::gConfigScreenOption = 1;
    std::fill(std::begin(gVarBankG), std::end(gVarBankG), 0);
    std::fill(std::begin(gVarBankS), std::end(gVarBankS), 0);
    state::gSubScreen = state::kSubNone;
    state::gGameMode = state::kModeScene;
    state::gScreenMode = 0;
    state::gConfirmKind = 0;
    state::gFontBold = 0;
    // The screen and font chooser states start from their defaults; both are globals that
    // OpenConfigScreen and the chooser fill in.
    gConfigScreen = ConfigScreenState{};
    gFontChooser = FontChooserState{};
    presentation::gFontNames.Clear();
    presentation::gFontNamesListed = true;
    gModeChanges.clear();
    gTextSpeedApplied = 0;
    // Hooks the test recorders in place of the real screen-mode and text-speed actions, so a test
    // checks the calls without changing the display.
    SetScreenModeChanger(RecordScreenMode);
    SetTextSpeedApplier(CountTextSpeed);
  }

  void TearDown() override {
    folder_.reset();
  }

  // Writes the picture archive and reloads the indexes; `highlight` false leaves out SYS_CFG4 so
  // the hover test can check the fallback to the half-transparent selection picture, and `more`
  // adds extra pictures such as the text window.
  void WritePictures(bool highlight, std::vector<test::PngPicture> more = {}) {
    std::vector<test::PngPicture> pictures = {
        Plain("SYS_CFG1", 640, 480, kBaseColour), Plain("SYS_CFG2", 640, 480, kSelectionColour),
        Plain("SYS_CFG3", kKnob, 12, 0xFFFF0000u),  Plain("SYS_PV1", 640, 480, 0xFF402010u),
        Plain("SYS_PV2", 640, 480, 0xFFD0D0F0u),   Plain("CFG_OM2", 30, 10, 0xFF0000FFu)};
    if (highlight) pictures.push_back(Plain("SYS_CFG4", 640, 480, kHighlightColour));
    for (test::PngPicture& p : more) pictures.push_back(std::move(p));
    ASSERT_NO_FATAL_FAILURE(test::WritePngArchive(pictures));
    // LoadArchiveIndexes returns false on success here, so a true result stops the test.
    ASSERT_FALSE(resources::LoadArchiveIndexes());
  }

  // The two standard sliders of the music and master volumes.
  static void TwoSliders() {
    // Items 23 and 24 are the first two standard volume sliders; the drag test shows they write
    // G::Volumes and G::Volumes + 1.
    Item(23, kSliderLeft, kRow1, kSliderRight, kRow1 + kRowHeight);
    Item(24, kSliderLeft, kRow2, kSliderRight, kRow2 + kRowHeight);
  }
  // Hover is tracked only through TrackConfigHover, so each helper moves the mouse through it
  // first; clicks then act on the hovered item.
  static void Move(int x, int y) {
    state::gMouseX = x;
    state::gMouseY = y;
    TrackConfigHover();
  }
  // A press without a release: the screen stays in its drag state, so further Move calls keep
  // changing the slider under the mouse.
  static void Press(int x, int y, int buttons = platform::kMouseLeft) {
    Move(x, y);
    HandleConfigClick(buttons);
  }
  // Press followed by release, which ends any drag the press started.
  static void Click(int x, int y, int buttons = platform::kMouseLeft) {
    Press(x, y, buttons);
    HandleConfigRelease();
  }
  // Clicks the middle of an item.
  static void ClickItem(int item, int buttons = platform::kMouseLeft) {
    // Aims at the middle of the item's rectangle; right and bottom edges are outside an item, so
    // the middle is always inside a non-empty one.
    Click((state::gConfigItemLefts[item] + state::gConfigItemRights[item]) / 2,
          (state::gConfigItemTops[item] + state::gConfigItemBottoms[item]) / 2, buttons);
  }
  // Keeps only the partial-picture draws, whose arguments begin with the destination x and y; the
  // tests use these to see which buttons were drawn.
  static std::vector<platform::DrawCall> Parts(const std::vector<platform::DrawCall>& log) {
    std::vector<platform::DrawCall> parts;
    for (const platform::DrawCall& c : log) {
      if (c.op == "KitDrawGraphPart") parts.push_back(c);
    }
    return parts;
  }
  // The draws of one frame of the screen.
  static std::vector<platform::DrawCall> DrawnFrame() {
    // The draws are recorded only around DrawConfigScreen, and recording is switched off
    // afterwards so later calls do not write into the returned local log.
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawConfigScreen();
    platform::KitRecordDraws(nullptr);
    return log;
  }

  // One frame of input as the program polls it: the events, the kit's messages, the
  // poll, the present.
  void Polled(std::vector<platform::ScriptedEvent> events) {
    for (platform::ScriptedEvent& e : events) {
      // Each event is stamped with the present count reached so far, so it belongs to this frame
      // and not to a later one.
      e.atPresent = backend_->PresentCount();
      backend_->Queue(e);
    }
    // The order matters: the pump hands the queued events to the program, the poll turns them into
    // mouse state and screen calls, and the present closes the frame.
    platform::KitPumpMessages();
    core::PollInput();
    platform::KitPresentScreen();
  }
  using Kind = platform::ScriptedEvent::Kind;

  // Owns the temporary data folder; TearDown releases it before the next test builds a fresh one.
  std::unique_ptr<test::TempDataFolder> folder_;
  platform::HeadlessBackend* backend_ = nullptr;
};

// The cases fit value = (x − 110) × 255 / 236, clamped to 0..255, where 110 is the slider's left
// plus half the knob and 236 is 256 minus the knob width; for example x 228 gives 118 × 255 / 236
// = 127.
TEST_F(ConfigScreenTest, SliderValueFollowsTheMouseAndTheArrowsStepBySixteen) {
  TwoSliders();
  // Arrow geometry set in the record makes OpenConfigScreen give the sliders kind 2; the values
  // are placed so x 85 falls on the left arrow and x 365 on the right one.
  state::gSliderArrowGeometryA[0] = -20;  // left arrow 20 left of the slider
  state::gSliderArrowGeometryA[2] = 260;  // right arrow just past it
  state::gSliderArrowGeometryA[4] = 16;
  state::gSliderArrowGeometryA[5] = 20;
  OpenConfigScreen(1);
  ASSERT_EQ(gConfigScreen.knobWidth, kKnob);
  EXPECT_EQ(state::gConfigItemKinds[23], 2) << "sliders take arrows when the record sizes them";
  EXPECT_EQ(state::gConfigItemKinds[64], 0);

  // Knob 20 on 100..356.
  const struct {
    int x, step, value;
  } cases[] = {
      {97, 0, 0},   {100, 0, 0},  {110, 0, 0},    {111, 0, 1},   {228, 0, 127},
      {345, 0, 253}, {346, 0, 255}, {500, 0, 255}, {100, 8, 0},   {228, 8, 127},
      {355, 8, 254}, {356, 8, 255},
  };
  // The second argument 42 is the current value; it plays no part when the mouse is on the
  // slider's track, but the arrows step from it.
  for (const auto& c : cases) {
    state::gSystemDefs.sliderBarStep = c.step;
    Move(c.x, kRow1 + 5);
    EXPECT_EQ(ConfigSliderValue(23, 42), c.value) << "x " << c.x << " bar step " << c.step;
  }
  state::gSystemDefs.sliderBarStep = 0;

  // A knob as wide as the slider leaves no track: 0 or 255 by side, never a division by zero.
  Item(24, kSliderLeft, kRow2, kSliderLeft + 21, kRow2 + kRowHeight);
  gConfigScreen.knobWidth = 21;
  for (const auto& [x, value] : {std::pair{109, 0}, {110, 255}, {111, 255}}) {
    Move(x, kRow2 + 5);
    EXPECT_EQ(ConfigSliderValue(24, 42), value) << x;
  }
  gConfigScreen.knobWidth = kKnob;

  // The arrows step the current value, within 0-255.
  const struct {
    int x, part, current, value;
  } arrows[] = {
      {85, kSliderLeftArrow, 100, 84},   {85, kSliderLeftArrow, 10, 0},     {85, kSliderLeftArrow, -40, 0},
      {365, kSliderRightArrow, 100, 116}, {365, kSliderRightArrow, 250, 255}, {365, kSliderRightArrow, 900, 255},
  };
  // Hovering an arrow reports the slider in `hovered` (item number + 1, here 23 + 1) and the arrow
  // in `hoveredPart`; the value steps by 16 and clamps, so 10 − 16 gives 0 and 250 + 16 gives 255.
  for (const auto& a : arrows) {
    Move(a.x, kRow1 + 5);
    ASSERT_EQ(gConfigScreen.hovered, 24);
    ASSERT_EQ(gConfigScreen.hoveredPart, a.part);
    EXPECT_EQ(ConfigSliderValue(23, a.current), a.value) << a.x << " from " << a.current;
  }
}

// The bar is a part of the selection picture from the slider's left whose width encodes the value;
// the knob is the SYS_CFG3 picture placed along the track.
TEST_F(ConfigScreenTest, BarsAndKnobsAreDrawnAtTheirValue) {
  TwoSliders();
  OpenConfigScreen(1);
  // Records only the draws of one slider at a given value, so each case can assert exactly one
  // draw call.
  auto drawn = [](int value) {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawConfigSlider(23, value);
    platform::KitRecordDraws(nullptr);
    return log;
  };
  // Bars: a multiple of the step, at least 1 for a value above 0; a negative step draws none.
  const struct {
    int step, value, width;
  } bars[] = {{8, 1, 1}, {8, 255, 248}, {8, 128, 128}, {8, 0, 0}, {8, 4000, 248}, {5, 200, 200}, {-8, 255, 0}};
  // With step 8, value 255 rounds down to 248 and 1 rounds up to 1 because any value above 0 draws
  // something; 4000 is first clamped to 255, so it also gives 248.
  for (const auto& b : bars) {
    state::gSystemDefs.sliderBarStep = b.step;
    const std::vector<platform::DrawCall> log = drawn(b.value);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].op, "KitDrawGraphPart");
    // Destination and source share the same corner, so the bar shows the selection picture exactly
    // where the slider lies, height 20.
    EXPECT_EQ(log[0].args, (std::vector<int>{kSliderLeft, kRow1, kSliderLeft, kRow1, b.width, kRowHeight,
                                             gConfigScreen.selectionGraph, 1, 0}))
        << "step " << b.step << " value " << b.value;
  }
  // Knobs: along the slider less the knob's width.
  state::gSystemDefs.sliderBarStep = 0;
  // Knob x = 100 + value × 236 / 255 with the value clamped, so 128 gives 100 + 118 = 218 and 255
  // gives 335.
  for (const auto& [value, x] : {std::pair{0, 100}, {128, 218}, {255, 335}, {-3, 100}, {999, 335}}) {
    const std::vector<platform::DrawCall> log = drawn(value);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].args, (std::vector<int>{x, kRow1, gConfigScreen.knobGraph, 1})) << value;
  }
}

// Arrows only, no left offset: the right arrow sits past the slider so x 365 still hits it while
// the left arrow has no area of its own.
TEST_F(ConfigScreenTest, DraggingChangesTheSliderUnderTheMouseAndHeldArrowsStepOnEveryMove) {
  TwoSliders();
  state::gSliderArrowGeometryA[2] = 260;
  state::gSliderArrowGeometryA[4] = 16;
  state::gSliderArrowGeometryA[5] = 20;
  OpenConfigScreen(1);
  // The press sets the value at once: x 228 gives 127, and x 300 then gives 190 × 255 / 236 = 205.
  Press(228, kRow1 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes], 127);
  Move(300, kRow1 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes], 205);
  // Across onto the other slider: that one follows, the first stays.
  Move(150, kRow2 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes + 1], 43);
  EXPECT_EQ(gVarBankG[G::Volumes], 205);
  Move(20, 300);  // off every item: nothing changes
  EXPECT_EQ(gVarBankG[G::Volumes + 1], 43);
  // Releasing ends the drag, so the move that follows leaves slider 24 at 43.
  HandleConfigRelease();
  Move(250, kRow2 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes + 1], 43) << "released: moving changes nothing";

  // The right arrow held down: 16 more on the press and on every move.
  gVarBankG[G::Volumes] = 200;
  // Holding the right arrow steps 16 on the press and on every move: 200, 216, 232, 248, then 255
  // where it clamps.
  Press(365, kRow1 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes], 216);
  Move(366, kRow1 + 5);
  Move(367, kRow1 + 6);
  EXPECT_EQ(gVarBankG[G::Volumes], 248);
  Move(368, kRow1 + 6);
  EXPECT_EQ(gVarBankG[G::Volumes], 255);
  HandleConfigRelease();
}

// Every live change the screen makes (mute, volume, tint, screen mode) must be rolled back on
// cancel, and the loop sound's level must return to what it was.
TEST_F(ConfigScreenTest, CancelPutsBackSettingsVolumesMutesTintAndScreenMode) {
  ASSERT_NO_FATAL_FAILURE(WritePictures(true, {Plain("SYS_TW", 4, 4, 0xFFFFFFFFu)}));
  test::WriteBytes("tone.wav", platform::EncodeWav(test::MakeTone(22050, 1, 0.5)));
  // Items 0–2 choose the screen mode; clicking item 2 asks for mode 2.
  for (int i = 0; i < 3; ++i) Item(i, 20 + 40 * i, 10, 50 + 40 * i, 30);
  Item(19, 400, 50, 420, 70);  // music off
  Item(27, kSliderLeft, kRow1, kSliderRight, kRow1 + kRowHeight);  // loop-effect volume
  Item(65, 500, 440, 560, 470);                                    // cancel
  Item(83, 400, 100, 420, 120);                                    // tint on
  Item(84, kSliderLeft, 100, kSliderRight, 120);                   // red
  const int32_t volumes[5] = {200, 180, 160, 140, 120};
  std::copy_n(volumes, 5, gVarBankG + G::Volumes);
  gVarBankG[G::WindowOpacity] = 180;
  gVarBankG[G::WindowTint0 + 2] = 10;
  gVarBankG[G::WindowTint0] = 30;
  presentation::LoadTextWindowPicture(1);
  // A loop sound stays through the close (the voice and the effect are stopped).
  int32_t& loop = sound::gLoopSounds[1];
  loop = platform::KitLoadSound("tone.wav");
  ASSERT_GE(loop, 0);
  sound::gLoopLevels[1] = sound::kLoopLevelFull;
  sound::ApplySoundVolumes();
  platform::SoundInfo info;
  ASSERT_TRUE(platform::KitGetSoundInfo(loop, &info));
  const int levelBefore = info.level;
  // The settings as they stood before opening, for the comparison after cancel.
  std::vector<int32_t> before(gVarBankG, gVarBankG + kConfigSettings);

  OpenConfigScreen(1);
  ClickItem(19);
  EXPECT_EQ(gVarBankG[G::MuteSwitches], 1);
  // Item 27 is the fifth volume slider; x 120 gives (120 − 110) × 255 / 236 = 10.
  Click(120, kRow1 + 5);
  EXPECT_EQ(gVarBankG[G::Volumes + 4], 10);
  ASSERT_TRUE(platform::KitGetSoundInfo(loop, &info));
  EXPECT_LT(info.level, levelBefore) << "the volume changes live";
  ClickItem(83);
  // Tint red at x 355 is past the last position and clamps to 255; the re-tinted soft image shows
  // it in byte 2, and byte 0 follows WindowTint0 at 30.
  Click(355, 110);
  EXPECT_EQ(gVarBankG[G::WindowTint0 + 2], 255);
  const uint8_t* tinted = platform::KitGetSoftImagePixels(presentation::gTextWindowSoft);
  ASSERT_NE(tinted, nullptr);
  EXPECT_EQ(tinted[2], 255) << "the window is re-tinted live";
  EXPECT_EQ(tinted[0], 30);
  ClickItem(2);
  EXPECT_EQ(state::gScreenMode, 2);
  // Changing the screen mode locks input for kConfigInputLockFrames ticks; without these ticks the
  // right click below would be ignored.
  for (int i = 0; i < kConfigInputLockFrames; ++i) TickConfigInputLock();

  // A right click outside any item closes as a cancel when item 65 is laid out.
  Click(10, 10, platform::kMouseRight);  // a cancel: item 65 exists
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  EXPECT_EQ(std::vector<int32_t>(gVarBankG, gVarBankG + kConfigSettings), before);
  // Mode 2 was asked for by the click and mode 0, the mode at opening, by the cancel.
  EXPECT_EQ(gModeChanges, (std::vector<int>{2, 0}));
  ASSERT_TRUE(platform::KitGetSoundInfo(loop, &info));
  EXPECT_EQ(info.level, levelBefore) << "volumes back as at opening";
  const uint8_t* window = platform::KitGetSoftImagePixels(presentation::gTextWindowSoft);
  ASSERT_NE(window, nullptr);
  // SYS_TW is white, so bytes 0 and 2 at 255 show the tint was undone.
  EXPECT_EQ(window[0], 255) << "the window's own colours back";
  EXPECT_EQ(window[2], 255);
  // The text speed is applied once, by the close.
  EXPECT_EQ(gTextSpeedApplied, 1);
  platform::KitDeleteSound(loop);
  loop = -1;
  sound::gLoopLevels[1] = 0;
}

// Each round deletes the global save and the settings folder first, so a value read back of −1
// means that close never wrote the key.
TEST_F(ConfigScreenTest, EveryCloseWritesTheSoundSettingAndTheGlobalDataOkAlsoTheScreenAndMovie) {
  Item(64, 400, 440, 460, 470);
  Item(65, 500, 440, 560, 470);
  Item(79, 20, 100, 60, 120);  // sound while inactive: no
  Item(80, 70, 100, 110, 120);  // yes
  Item(234, 20, 140, 60, 160);  // movie type 1
  // The global save file is slot 0's path; every close writes it, holding the settings as they
  // stand after the close.
  const std::string global = SaveFilePath(0);
  const struct {
    const char* name;
    int closeItem;  // -1: a right click
    bool ok;
  } closes[] = {{"ok", 64, true}, {"cancel", 65, false}, {"right click", -1, false}};
  for (const auto& c : closes) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(global);
    std::filesystem::remove_all(folder_->root / "settings");
    gVarBankG[G::SoundInBackground] = 0;
    gVarBankG[G::MovieType] = 0;
    gVarBankG[G::Volumes + 1] = 0;
    OpenConfigScreen(1);
    ClickItem(80);
    ClickItem(234);
    // Written straight into the bank, not through an item, to see whether the close keeps or
    // restores it: OK saves 77, the others save the restored 0.
    gVarBankG[G::Volumes + 1] = 77;
    if (c.closeItem < 0) {
      Click(10, 10, platform::kMouseRight);
    } else {
      ClickItem(c.closeItem);
    }
    ASSERT_EQ(state::gSubScreen, state::kSubNone);
    // The sound-in-background key is written by every close, 1 after OK and 0 after a cancel puts
    // the setting back; screen and movie keys only after OK.
    EXPECT_EQ(state::ReadUserInt("SOUND_GLOBAL", -1), c.ok ? 1 : 0);
    EXPECT_EQ(state::ReadUserInt("CFG_SCR", -1), c.ok ? 0 : -1);
    EXPECT_EQ(state::ReadUserInt("MOVIE_TYPE", -1), c.ok ? 1 : -1);
    const std::vector<uint8_t> saved = test::ReadBytes(global);
    ASSERT_EQ(saved.size(), kGlobalSaveSize);
    // Settings are stored as little-endian 32-bit values from kGlobalSettingsAt, four bytes per
    // slot.
    EXPECT_EQ(platform::LoadLe32(saved.data() + kGlobalSettingsAt + 4 * (G::Volumes + 1)), c.ok ? 77u : 0u);
  }
}

// Items 100 + j are voice entry j's sliders, items 164 + 2j and 165 + 2j its clear and set
// buttons; entry 2 has only 168, which flips its bit.
TEST_F(ConfigScreenTest, VoiceFilterLinksAndMutePairs) {
  // Entry 1 has a pair of buttons, entry 2 a single one, entry 0 a pair; entries
  // 3 and 4 follow 1 and 2; entry 5 names link 0, which is no link.
  for (int j : {0, 1, 2}) {
    Item(100 + j, kSliderLeft, 100 + 30 * j, kSliderRight, 120 + 30 * j, 2);
    Item(164 + 2 * j, 400, 100 + 30 * j, 420, 120 + 30 * j);
    if (j != 2) Item(165 + 2 * j, 430, 100 + 30 * j, 450, 120 + 30 * j);
  }
  // A link names the entry an entry follows; 0 is treated as no link, so entry 5 never moves with
  // entry 0.
  state::gVoiceFilterLinks[3] = 1;
  state::gVoiceFilterLinks[4] = 2;
  state::gVoiceFilterLinks[5] = 0;
  OpenConfigScreen(1);
  const struct {
    int item;
    uint32_t before, after;
  } mutes[] = {
      {167, 0x00, 0x0A},  // the second of the pair sets entry 1, and entry 3 follows
      {167, 0x0A, 0x0A},  // again: stays set
      {166, 0x0A, 0x00},  // the first clears both
      {168, 0x00, 0x14},  // the single button flips entry 2 and entry 4
      {168, 0x14, 0x00},
      {165, 0x00, 0x01},  // entry 0: nothing follows it
      {164, 0x21, 0x20},
  };
  // 0x0A is bits 1 and 3, 0x14 bits 2 and 4; the last case shows clearing entry 0 leaves bit 5
  // alone, as entry 5 does not follow it.
  for (const auto& m : mutes) {
    gVarBankG[G::VoiceMuteMask] = static_cast<int32_t>(m.before);
    ClickItem(m.item);
    EXPECT_EQ(static_cast<uint32_t>(gVarBankG[G::VoiceMuteMask]), m.after) << m.item;
  }
  // The volume sliders: linked entries take the value of the one they follow.
  std::fill_n(gVarBankG + G::VoiceVolumes, 6, 9);
  // Entry 1's slider spans y 130–150; 127 is the x 228 value and entry 3 takes it too, while entry
  // 4 follows entry 2 and keeps 9.
  Click(228, 135);  // entry 1
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 1], 127);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 3], 127);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 4], 9);
  // Entry 0's slider spans y 100–120; entry 5 does not follow it.
  Click(228, 105);  // entry 0
  EXPECT_EQ(gVarBankG[G::VoiceVolumes], 127);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 5], 9);

  // Drawn: with a pair, the button of the bit; alone, the button while the bit is set.
  gVarBankG[G::VoiceMuteMask] = 0x02;
  std::vector<int> lefts;
  for (const platform::DrawCall& c : Parts(DrawnFrame())) {
    // Each button is encoded as x × 1000 + y so order and place compare in one vector.
    if (c.args[0] >= 400) lefts.push_back(c.args[0] * 1000 + c.args[1]);
  }
  // 400100 is entry 0's clear button (item 164) and 430130 entry 1's set button (item 167); entry
  // 2's single button is drawn only while its bit is set.
  EXPECT_EQ(lefts, (std::vector<int>{400100, 430130})) << "entry 0 off-button clear, entry 1 set, entry 2 clear";
}

// Dragging a voice slider sets what a click on it sets: the entries that follow it too.
TEST_F(ConfigScreenTest, DraggingAVoiceSliderCarriesTheEntriesThatFollowIt) {
  // The drag must go through the real poll, since the linked entries are carried along only as the
  // drag moves.
  Item(101, kSliderLeft, 100, kSliderRight, 120, 2);  // entry 1
  state::gVoiceFilterLinks[3] = 1;
  OpenConfigScreen(1);
  std::fill_n(gVarBankG + G::VoiceVolumes, 5, 9);
  // Move then button down in one frame: the press lands on entry 1 at x 228 and gives 127 to
  // entries 1 and 3.
  Polled({{0, Kind::MouseMove, 228, 110}, {0, Kind::ButtonDown, platform::kMouseLeft, 0}});
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 1], 127);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 3], 127);
  // x 300 gives 205 to both; entry 4 is untouched as it follows entry 2.
  Polled({{0, Kind::MouseMove, 300, 110}});
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 1], 205);
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 3], 205) << "the entry that follows 1 goes with the drag";
  EXPECT_EQ(gVarBankG[G::VoiceVolumes + 4], 9);
  Polled({{0, Kind::ButtonUp, platform::kMouseLeft, 0}});
  EXPECT_FALSE(gConfigScreen.dragging);
}

// The two buttons of voice entry 31's pair (items 226 and 227) live on the second page.
TEST_F(ConfigScreenTest, TheLastVoicePairLivesOnTheSecondPageWhole) {
  // On page 1 the clicks at x 410 and 440 hit nothing, so both the hover and the mask stay 0.
  Item(89, 500, 20, 600, 50);    // page switch
  Item(226, 400, 100, 420, 120);  // entry 31: clear
  Item(227, 430, 100, 450, 120);  // entry 31: set
  OpenConfigScreen(1);
  // Each click takes two frames: press in the first, release in the second.
  for (const int x : {410, 440}) {
    Polled({{0, Kind::MouseMove, x, 110}, {0, Kind::ButtonDown, platform::kMouseLeft, 0}});
    Polled({{0, Kind::ButtonUp, platform::kMouseLeft, 0}});
    EXPECT_EQ(gConfigScreen.hovered, 0) << "page 1 at " << x;
    EXPECT_EQ(gVarBankG[G::VoiceMuteMask], 0) << "page 1 at " << x;
  }
  // Clicking the page switch turns to page 2.
  Polled({{0, Kind::MouseMove, 550, 30}, {0, Kind::ButtonDown, platform::kMouseLeft, 0}});
  Polled({{0, Kind::ButtonUp, platform::kMouseLeft, 0}});
  ASSERT_TRUE(gConfigScreen.page2);
  Polled({{0, Kind::MouseMove, 440, 110}, {0, Kind::ButtonDown, platform::kMouseLeft, 0}});
  Polled({{0, Kind::ButtonUp, platform::kMouseLeft, 0}});
  // Hovered is the item number + 1, so 228 is item 227, which sets bit 31 and 227 below is item
  // 226, which clears it.
  EXPECT_EQ(gConfigScreen.hovered, 228);
  EXPECT_EQ(static_cast<uint32_t>(gVarBankG[G::VoiceMuteMask]), 1u << 31);
  Polled({{0, Kind::MouseMove, 410, 110}, {0, Kind::ButtonDown, platform::kMouseLeft, 0}});
  Polled({{0, Kind::ButtonUp, platform::kMouseLeft, 0}});
  EXPECT_EQ(gConfigScreen.hovered, 227);
  EXPECT_EQ(gVarBankG[G::VoiceMuteMask], 0);
}

// In the extended layout, items 250 and 251 set and clear slider 0's bit; 252 alone flips bit 1,
// so 3 gives 1.
TEST_F(ConfigScreenTest, ExtendedMutePairsSetClearAndFlip) {
  state::gConfig.extendedVolumes = 1;
  Item(250, 10, 10, 30, 30);  // slider 0: a pair
  Item(251, 40, 10, 60, 30);
  Item(252, 10, 40, 30, 60);  // slider 1: one button
  OpenConfigScreen(1);
  const struct {
    int item;
    int32_t before, after;
  } cases[] = {{250, 0, 1}, {250, 1, 1}, {251, 1, 0}, {251, 0, 0}, {252, 0, 2}, {252, 3, 1}};
  for (const auto& c : cases) {
    gVarBankG[G::ExtMuteMask] = c.before;
    ClickItem(c.item);
    EXPECT_EQ(gVarBankG[G::ExtMuteMask], c.after) << c.item << " from " << c.before;
  }
}

// Items 5 and 40 overlap at (160, 120); the lower-numbered item is chosen, and `hovered` reports
// it as item + 1.
TEST_F(ConfigScreenTest, HoverTakesTheFirstItemAndFallsBackToTheHighlightOrHalfTheSelection) {
  Item(5, 100, 100, 200, 130);
  Item(40, 150, 110, 250, 140);  // overlaps item 5
  Item(64, 300, 100, 360, 130);
  state::gConfigItemHoverPictures[64] = 2;
  state::gConfigItemHoverXs[64] = -4;
  state::gConfigItemHoverYs[64] = 3;
  OpenConfigScreen(1);
  Move(160, 120);
  EXPECT_EQ(gConfigScreen.hovered, 6) << "the lower number wins";
  Move(220, 135);
  EXPECT_EQ(gConfigScreen.hovered, 41);
  // x 200 is item 5's right edge, which counts as outside, and y 105 is above item 40's top.
  Move(200, 105);
  EXPECT_EQ(gConfigScreen.hovered, 0) << "right edges are outside";

  // Without a hover picture: the item's rectangle from the highlight picture.
  Move(120, 105);
  // Item 5 is hovered and has no hover picture, so its rectangle is copied from the highlight
  // picture: destination and source 100,100, size 100 × 30.
  std::vector<platform::DrawCall> parts = Parts(DrawnFrame());
  ASSERT_FALSE(parts.empty());
  EXPECT_EQ(parts[0].args, (std::vector<int>{100, 100, 100, 100, 100, 30, gConfigScreen.highlightGraph, 1, 0}));
  // With one: the picture at its offset, drawn last, and no highlight.
  Move(310, 110);
  std::vector<platform::DrawCall> log = DrawnFrame();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().op, "KitDrawGraph");
  // Item 64's hover picture 2 is hoverGraphs[1], drawn at its rectangle's corner moved by the
  // offset: 300 − 4 = 296 and 100 + 3 = 103.
  EXPECT_EQ(log.back().args, (std::vector<int>{296, 103, gConfigScreen.hoverGraphs[1], 1}));
  for (const platform::DrawCall& c : Parts(log)) EXPECT_NE(c.args[6], gConfigScreen.highlightGraph);
  CloseConfigScreen(1);

  // No highlight picture: the selection picture at half opacity.
  ASSERT_NO_FATAL_FAILURE(WritePictures(false));
  OpenConfigScreen(1);
  Move(120, 105);
  log = DrawnFrame();
  const auto part = std::find_if(log.begin(), log.end(), [](const platform::DrawCall& c) { return c.op == "KitDrawGraphPart"; });
  ASSERT_NE(part, log.end());
  ASSERT_NE(part, log.begin());
  EXPECT_EQ(part->args[6], gConfigScreen.selectionGraph);
  EXPECT_EQ((part - 1)->op, "KitSetBlendMode");
  // The draw before the part sets blend mode 1 at 128, half of 255, for the selection picture
  // standing in as highlight.
  EXPECT_EQ((part - 1)->args, (std::vector<int>{1, 128}));
}

// Item 100 is a kind-2 voice slider and belongs to page 2; item 240 lies under it on page 1, so
// the hover tells which page is active.
TEST_F(ConfigScreenTest, TheSecondPageHoldsTheVoiceEntriesAndARightClickLeavesIt) {
  Item(89, 500, 20, 600, 50);   // page switch
  Item(100, 100, 100, 356, 120, 2);  // a voice slider, on page 2
  Item(240, 100, 100, 356, 120);     // under it, a page-1 item
  Item(23, 100, 200, 356, 220);
  OpenConfigScreen(1);
  Move(200, 110);
  // On page 1 only item 240 counts, reported as 241.
  EXPECT_EQ(gConfigScreen.hovered, 241) << "page 1: the voice slider does not count";
  const int page1Base = gConfigScreen.baseGraph;
  ClickItem(89);
  ASSERT_TRUE(gConfigScreen.page2);
  EXPECT_NE(gConfigScreen.baseGraph, page1Base);
  Move(200, 110);
  EXPECT_EQ(gConfigScreen.hovered, 101);
  Move(200, 210);
  EXPECT_EQ(gConfigScreen.hovered, 0) << "page 2: page-1 items do not count";
  // The page switch, item 89, counts on both pages.
  Move(550, 30);
  EXPECT_EQ(gConfigScreen.hovered, 90);

  // Page 2 draws the base, the voice entries and nothing of page 1.
  gVarBankG[G::VoiceVolumes] = 255;
  std::vector<platform::DrawCall> log = DrawnFrame();
  std::vector<std::string> ops;
  for (const platform::DrawCall& c : log) {
    if (c.op.rfind("KitDraw", 0) == 0) ops.push_back(c.op + " " + std::to_string(c.args[0]));
  }
  // Page 2 draws the base at x 0, the highlighted page switch at 500, and entry 0's knob at 335,
  // its position for 255.
  EXPECT_EQ(ops, (std::vector<std::string>{"KitDrawGraph 0", "KitDrawGraphPart 500", "KitDrawGraph 335"}));

  // On page 2 the first right click only goes back to page 1; the second one closes.
  Click(10, 10, platform::kMouseRight);
  EXPECT_EQ(state::gSubScreen, state::kSubConfig) << "still open";
  EXPECT_FALSE(gConfigScreen.page2);
  Click(10, 10, platform::kMouseRight);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
}

// Items 48–51 choose the value of the first linked option; its variable number comes from
// gConfigOptionVariables[0].
TEST_F(ConfigScreenTest, OptionsComeFromTheirVariablesAndGoBackAtClose) {
  for (int j = 0; j < 4; ++j) Item(48 + j, 20 + 40 * j, 100, 50 + 40 * j, 120);
  Item(64, 400, 440, 460, 470);
  // Variable 20 is read into the option when the screen opens and written back when OK closes it.
  state::gConfigOptionVariables[0] = 20;
  state::WriteVariable(20, 3);
  state::WriteVariable(0, 7);
  OpenConfigScreen(1);
  // The value 3 read from variable 20 at opening; clicking item 49 then chooses 1.
  EXPECT_EQ(gVarBankG[G::LinkedOptions], 3);
  ClickItem(49);
  EXPECT_EQ(gVarBankG[G::LinkedOptions], 1);
  // Item 64 is OK, which writes the options back.
  ClickItem(64);
  EXPECT_EQ(state::ReadVariable(20), 1);
  EXPECT_EQ(state::ReadVariable(0), 7) << "an option without a variable writes nothing";
}

// Item 31 flips the script toggle, so any accepted click on it shows as 1.
TEST_F(ConfigScreenTest, ScreenModeLocksInputForTenFrames) {
  for (int i = 0; i < 3; ++i) Item(i, 20 + 40 * i, 10, 50 + 40 * i, 30);
  Item(31, 20, 100, 60, 120);
  OpenConfigScreen(1);
  ClickItem(1);
  EXPECT_EQ(gModeChanges, std::vector<int>{1});
  // Each locked frame ignores the click; TickConfigInputLock counts one frame.
  for (int frame = 0; frame < kConfigInputLockFrames; ++frame) {
    ClickItem(31);
    EXPECT_EQ(gVarBankG[G::ScriptToggle], 0) << frame;
    TickConfigInputLock();
  }
  // After the last tick the same click is accepted.
  ClickItem(31);
  EXPECT_EQ(gVarBankG[G::ScriptToggle], 1);
  // Drawn: the mode in effect.
  std::vector<int> lefts;
  for (const platform::DrawCall& c : Parts(DrawnFrame())) lefts.push_back(c.args[0]);
  // 60 is item 1's left (20 + 40), drawn as the chosen screen mode.
  EXPECT_NE(std::find(lefts.begin(), lefts.end(), 60), lefts.end());
}

// A setting from saved data that lies outside its buttons chooses none of them
// (not the item that happens to follow the run).
TEST_F(ConfigScreenTest, ChoicesOutsideTheirRunDrawNothing) {
  // Items 3–6 sit at left 20 + 40 × item: 140, 180, 220 and 260; items 3–4 are FastText, 5–6
  // FastEffects.
  for (int item = 3; item <= 6; ++item) Item(item, 20 + 40 * item, 10, 50 + 40 * item, 30);
  OpenConfigScreen(1);
  auto chosen = [] {
    std::vector<int> lefts;
    for (const platform::DrawCall& c : Parts(DrawnFrame())) lefts.push_back(c.args[0]);
    return lefts;
  };
  gVarBankG[G::FastText] = 1;
  gVarBankG[G::FastEffects] = 0;
  // FastText 1 picks item 4 at 180 and FastEffects 0 picks item 5 at 220.
  EXPECT_EQ(chosen(), (std::vector<int>{180, 220}));
  gVarBankG[G::FastText] = 3;  // 3 + 3 would be item 6
  gVarBankG[G::FastEffects] = -1;
  // FastText 3 and FastEffects −1 lie outside their runs, so nothing is drawn, not even item 6 at
  // 260.
  EXPECT_EQ(chosen(), std::vector<int>{});
}

// Both layouts are restored from the same record; the bank is filled with 5 first so a kept value
// shows as 5 and a reset one as 0.
TEST_F(ConfigScreenTest, DefaultsComeFromTheRecordAndTheDefinitions) {
  state::gConfig.settingDefaults[state::kSettingDefaultRightClick] = 2;
  // A text-speed default of 0 in the record yields 100.
  state::gConfig.settingDefaults[state::kSettingDefaultTextSpeed] = 0;
  state::gConfig.settingDefaults[state::kSettingDefaultAutoSpeed] = 60;
  state::gConfig.defaultWindowOpacity = 200;
  const int32_t volumes[5] = {255, 220, 210, 200, 190};
  std::copy_n(volumes, 5, state::gConfig.defaultVolumes);
  for (int j = 0; j < 32; ++j) state::gConfig.voiceVolumeDefaults[j] = 100 + j;
  for (int layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE(layout);
    state::gConfig.extendedVolumes = layout;
    // The extended volumes take gVolumeDefault, so slot 2 gets 240 − 2 = 238.
    for (int i = 0; i < 10; ++i) sound::gVolumeDefault[i] = 240 - i;
    std::fill(std::begin(gVarBankG), std::end(gVarBankG), 5);
    RestoreDefaultSettings();
    EXPECT_EQ(gVarBankG[G::RightClickAction], 2);
    EXPECT_EQ(gVarBankG[G::TextSpeed], 100);
    EXPECT_EQ(gVarBankG[G::AutoSpeed], 60);
    EXPECT_EQ(gVarBankG[G::WindowOpacity], 200);
    for (int slot : {G::FastText, G::FastEffects, G::SmallPictureCache, G::ScriptToggle, G::AllSoundOff,
                     G::VoiceMuteMask, G::VoiceOff, G::LinkedOptions + 3, G::MuteSwitches + 3, G::WindowTintOn}) {
      EXPECT_EQ(gVarBankG[slot], 0) << slot;
    }
    EXPECT_EQ(gVarBankG[G::Volumes + 1], 220);
    EXPECT_EQ(gVarBankG[G::VoiceVolumes + 31], 131);
    // In the standard layout the extended volumes are cleared to 0.
    EXPECT_EQ(gVarBankG[G::ExtVolumes + 2], layout == 1 ? 238 : 0);
    EXPECT_EQ(gVarBankG[G::VoiceOff + 15], layout == 1 ? 5 : 0) << "the extended layout keeps one mask";
    EXPECT_EQ(gVarBankG[G::MovieType], 5);
  }
}

// The sample draws the background behind item 82's rectangle and the window graphs inside it, each
// cut to fit.
TEST_F(ConfigScreenTest, SampleWindowStaysInsideItsRectangle) {
  Item(82, 400, 300, 500, 350);
  gVarBankS[state::WindowGeometry::WindowX] = 20;
  gVarBankS[state::WindowGeometry::WindowY] = 330;
  gVarBankS[state::WindowGeometry::TextOffsetX] = 24;
  gVarBankS[state::WindowGeometry::TextOffsetY] = 20;
  gVarBankG[G::WindowOpacity] = 150;
  // Creates a graph of the given size from a soft image; the soft image is deleted once the graph
  // exists.
  auto graphOf = [](int w, int h) {
    const int soft = platform::KitCreateSoftImage(w, h);
    const int graph = platform::KitCreateGraphFromSoftImage(soft);
    platform::KitDeleteSoftImage(soft);
    return graph;
  };
  presentation::gBgGraph = graphOf(640, 480);
  presentation::gTextWindowGraph = graphOf(600, 130);
  presentation::gTextWindow2Graph = graphOf(600, 130);
  OpenConfigScreen(1);
  std::vector<platform::DrawCall> log;
  platform::KitRecordDraws(&log);
  DrawConfigSample();
  platform::KitRecordDraws(nullptr);
  std::vector<std::vector<int>> drawn;
  for (const platform::DrawCall& c : log) drawn.push_back(c.args);
  // Blend resets to 255 and the background is copied from the window's x 20, y 330; the window is
  // drawn at opacity 150, and the second window at the text offset, 424 and 320, clipped to 500 −
  // 424 = 76 by 350 − 320 = 30.
  EXPECT_EQ(drawn, (std::vector<std::vector<int>>{
                       {1, 255},
                       {400, 300, 20, 330, 100, 50, presentation::gBgGraph, 1, 0},
                       {1, 150},
                       {400, 300, 0, 0, 100, 50, presentation::gTextWindowGraph, 1, 0},
                       {1, 255},
                       {424, 320, 0, 0, 76, 30, presentation::gTextWindow2Graph, 1, 0},
                       {1, 255},
                   }));
  // With sample type 1 only the selection picture is drawn over the rectangle at the window
  // opacity, between two blend calls.
  state::gSystemDefs.sampleWindowType = 1;
  log.clear();
  platform::KitRecordDraws(&log);
  DrawConfigSample();
  platform::KitRecordDraws(nullptr);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].args, (std::vector<int>{1, 150}));
  EXPECT_EQ(log[1].args, (std::vector<int>{400, 300, 400, 300, 100, 50, gConfigScreen.selectionGraph, 1, 0}));
  for (int32_t* graph : {&presentation::gBgGraph, &presentation::gTextWindowGraph, &presentation::gTextWindow2Graph}) {
    platform::KitReleaseGraph(*graph);
  }
}

// While the font chooser is open it draws alone over the base and takes every click.
TEST_F(ConfigScreenTest, TheFontChooserTakesOverAndARebuildDropsIt) {
  Item(30, 20, 20, 80, 40);
  Item(31, 20, 100, 60, 120);
  presentation::gFontNames.items = {"Face A", "Face B"};
  OpenConfigScreen(1);
  // Item 30 opens the font chooser.
  ClickItem(30);
  ASSERT_TRUE(gFontChooser.open);
  // Its own drawing only: the base and the panel.
  std::vector<platform::DrawCall> log = DrawnFrame();
  std::vector<int> graphs;
  for (const platform::DrawCall& c : log) {
    if (c.op.rfind("KitDraw", 0) == 0) graphs.push_back(c.args[2]);
  }
  EXPECT_EQ(graphs, (std::vector<int>{gConfigScreen.baseGraph, gFontChooser.graph}));
  // Clicks go to it: a click beside the panel closes it, not the screen's item.
  ClickItem(31);
  EXPECT_FALSE(gFontChooser.open);
  EXPECT_EQ(gVarBankG[G::ScriptToggle], 0);
  EXPECT_EQ(state::gSubScreen, state::kSubConfig);

  ClickItem(30);
  ASSERT_TRUE(gFontChooser.open);
  // x + 200 on the panel's first row is the bold switch, per the test's own layout.
  state::gMouseX = gFontChooser.x + 200;  // bold
  state::gMouseY = gFontChooser.y + 5;
  TrackConfigHover();
  HandleConfigClick(platform::kMouseLeft);
  EXPECT_EQ(state::gFontBold, 1);
  // Rebuilding the graphs closes the chooser but keeps the bold setting and the open screen.
  RebuildConfigGraphs();
  EXPECT_FALSE(gFontChooser.open);
  EXPECT_EQ(state::gFontBold, 1) << "a rebuild drops the panel without putting anything back";
  EXPECT_EQ(state::gSubScreen, state::kSubConfig);
}

}  // namespace
}  // namespace koru::screens
