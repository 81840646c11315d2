// The frame compositor: its draw order for each game mode and sub-screen as
// golden call lists, the shake, the window fade, the click-wait icon, the
// full-screen presentations, the probe, the capture and the letterbox.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/compositor.h"
#include "core/display_mode.h"
#include "platform/backend.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "platform/random.h"
#include "presentation/choices.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/objects.h"
#include "presentation/screen_capture.h"
#include "presentation/screen_shake.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "screens/graphics_restore.h"
#include "screens/system_menu.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/game_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"
#include "support/headless.h"
#include "tests/core/compositor_test_support.h"

namespace koru::core {
namespace {

using platform::DrawCall;
using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;

// The game screen size given to FreshSceneFrame; each letterbox position below is the origin plus
// these, so the right bar of a 72-wide display with origin x 4 starts at 4 + 64 = 68, and the
// capture must come out exactly this size.
constexpr int kW = 64, kH = 48;
// Base of the text-window system slots; the tests address fields relative to it, such as +3 for
// window y and +12, +13 for the name plate.
constexpr int kTextWindow = SysSlot::TextWindow;

// The layer and screen steps write themselves into the draw log, so the log
// shows them in order among the kit's draws.
void Note(const char* op, std::vector<int> args = {}) {
  // Logs only while Compose has recording on, so steps run by a bare ComposeFrame leave no trace;
  // the result is 0, so a noted step never gets the "=" failure suffix.
  if (std::vector<DrawCall>* log = platform::KitDrawLog()) log->push_back(DrawCall{op, std::move(args), 0});
}

// Replaces each compose step with one that only records its name and argument, so the golden lists
// show which steps the compositor picks and in what order without drawing; the lambdas are
// positional and must stay in the order the ComposeSteps braces take them.
ComposeSteps RecordingSteps() {
  return ComposeSteps{
      [] { Note("DrawBackgroundLayer"); },
      [](int key) { Note("DrawOverlayAtLayer", {key}); },
      [](int key) { Note("DrawObjectsAtLayer", {key}); },
      [](int layer) { Note("DrawEffectLayer", {layer}); },
      [] { Note("DrawCharacterSprites"); },
      [](int alpha) { Note("DrawMessageCells", {alpha}); },
      [](int offset) { Note("DrawQuickButtons", {offset}); },
      [] { Note("DrawGameWindowHook"); },
      [] { Note("DrawChoices"); },
      [] { Note("DrawClickMap"); },
      [] { Note("UpdateAndDrawBattle"); },
      [] { Note("DrawViewScreen"); },
      [] { Note("DrawStaffRoll"); },
      [] { Note("DrawSelectionTree"); },
      [] { Note("DrawListBacklog"); },
      [] { Note("DrawConfigScreen"); },
      [] { Note("DrawSaveLoadScreen"); },
      [] { Note("DrawConfirmPanel"); },
      [] { Note("DrawSystemMenu"); },
      [](int mode) { Note("SetScreenMode", {mode}); },
      [](int type) { Note("UpdateWindowMenuState", {type}); },
  };
}

// Gives each test a fresh 64 x 48 headless scene frame with recording steps and a named probe
// graph; tests set only the state their case needs and read frames through Compose.
class CompositorTest : public ::testing::Test {
 protected:
  // Kept to read the backend's sleep log and to advance its clock in the movie test.
  platform::HeadlessBackend* backend = nullptr;
  // Compose prints any positive argument equal to a key here as its name, so handles read as "tw"
  // or "probe" instead of numbers.
  std::map<int, std::string> names;  // graph handles shown by name in the lists

  void SetUp() override {
    backend = &test::FreshSceneFrame(kW, kH);
    // Opacity 200 is the "KitSetBlendMode(1,200)" seen before the window graph and the name plate
    // base in the golden lists.
    gVarBankG[state::SettingSlot::WindowOpacity] = 200;
    // Must follow FreshSceneFrame, which installs the default steps and would overwrite these.
    core::Steps() = RecordingSteps();
    // A new 1 x 1 probe each test; the compositor opens every frame by drawing it with blend 0,
    // and a failed probe draw is followed by a screen mode switch.
    core::gProbeGraph = platform::KitCreateGraph(1, 1, 0);
    names[core::gProbeGraph] = "probe";
  }

  // The game screen at (x0, y0) of a dw x dh display, bars on all sides.
  static void Letterboxed(int dw, int dh, int x0, int y0) {
    // The kit mode sizes the back buffer the bar pixels are read from, while the state copies give
    // the compositor the display size and where the game screen sits; both must carry the same
    // numbers.
    platform::KitSetDisplayMode(dw, dh, 32, 60);
    state::gDisplayWidth = dw;
    state::gDisplayHeight = dh;
    state::gDrawOriginX = x0;
    state::gDrawOriginY = y0;
    // The bar setting these tests use for bars on all sides; the bars are the last boxes of each
    // frame.
    state::gLetterboxBars = 3;
  }

  int Graph(const std::string& name) {
    // A distinct 2 x 2 graph per name, so each layer's draw shows as its own handle in the lists.
    const int g = platform::KitCreateGraph(2, 2, 1);
    names[g] = name;
    return g;
  }

  // One composed frame as text, one call a line: "op(args)" with graph
  // handles by name, and "=-1" after a call that failed.
  std::vector<std::string> Compose(bool stepsOnly = false) {
    // The log lives only in this call, so recording is switched off again before returning; left
    // on, later draws would write to a destroyed vector.
    std::vector<DrawCall> log;
    platform::KitRecordDraws(&log);
    core::ComposeFrame();
    platform::KitRecordDraws(nullptr);
    std::vector<std::string> lines;
    for (const DrawCall& c : log) {
      // rfind at position 0 is a prefix test: stepsOnly keeps the Note lines of the recording
      // steps and drops every kit call.
      if (stepsOnly && c.op.rfind("Kit", 0) == 0) continue;
      std::string line = c.op + "(";
      for (std::size_t i = 0; i < c.args.size(); ++i) {
        const auto it = names.find(c.args[i]);
        // For the window graph drawn at (4, 32) with flag 1 this builds "KitDrawGraph(4,32,tw,1)";
        // zero and negative arguments always print as numbers.
        line += (i ? "," : "") + (it != names.end() && c.args[i] > 0 ? it->second : std::to_string(c.args[i]));
      }
      line += ")";
      // Only a failed kit call carries a result, as in "KitDrawGraph(0,0,probe,0)=-1".
      if (c.result != 0) line += "=" + std::to_string(c.result);
      lines.push_back(line);
    }
    return lines;
  }
};

// Newline-joined, so a failed EXPECT_EQ prints both lists whole, one call a line.
std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// With origin (4, 2) the window is at (4, 32); the face at (4 + 3, 2 + 20) = (7, 22) and its part
// one and two further at (8, 24); the plate base at (4 + 5, 32 - 8) = (9, 24) and its text at (9 +
// 2, 24 + 1) = (11, 25).
TEST_F(CompositorTest, SceneFrameDrawsEveryLayerInItsFixedOrder) {
  // A 64 x 48 game screen at (4, 2) of a 72 x 52 display with bars on all
  // sides; the window at (0, 30) with face, part, frames and name plate; a
  // page wait with the click icon; a medium fade running.
  Letterboxed(72, 52, 4, 2);
  gVarBankS[SysSlot::MessageWindowShown] = 1;
  gVarBankS[kTextWindow + 3] = 30;                                  // window y
  gVarBankS[kTextWindow + 12] = 5;                                  // name plate x
  gVarBankS[kTextWindow + 13] = -8;                                 // name plate y
  state::gConfig.namePlateTextX = 2;
  state::gConfig.namePlateTextY = 1;
  // Two icon cells of ten ticks each, drawn at (50, 9) from the window corner: (4 + 50, 32 + 9) =
  // (54, 41).
  state::gConfig.clickWaitFrames = 2;
  state::gConfig.clickWaitTicksPerFrame = 10;
  state::gConfig.clickWaitX = 50;
  state::gConfig.clickWaitY = 9;
  presentation::gTextWindowGraph = Graph("tw");
  presentation::gTextWindow2Graph = Graph("tw2");
  presentation::gTextWindowFaceGraph = Graph("twface");
  presentation::gNamePlateBaseGraph = Graph("npbase");
  presentation::gNamePlateGraph = Graph("np");
  presentation::gClickIconGraph = Graph("icon");
  presentation::gClickIconWidth = 8;
  presentation::gClickIconHeight = 6;
  presentation::gFaceState = 2;
  presentation::gFaceGraph = Graph("face");
  presentation::gFacePartGraph = Graph("part");
  presentation::gFaceX = 3;
  presentation::gFaceY = 20;
  presentation::gFacePartDx = 1;
  presentation::gFacePartDy = 2;
  presentation::gNamePlateState = 1;
  state::gScriptWait = state::kWaitPageClick;
  // The running transition makes the compositor draw its saved old screen at the origin near the
  // end of the frame; naming it lets the list show "old".
  presentation::StartTransition(2);
  names[presentation::gTransitionOldScreen] = "old";

  // The bars close the frame: left 0..4 and right 68..72 over the full height, then top 0..2 and
  // bottom 2 + 48 = 50..52 across the full width.
  const std::vector<std::string> expected = {
      "KitSetBlendMode(1,0)",
      "KitDrawGraph(0,0,probe,0)",
      "KitSetBlendMode(1,255)",
      "KitSetDrawBrightness(255,255,255)",
      "DrawBackgroundLayer()",
      "DrawObjectsAtLayer(1)",
      "DrawEffectLayer(0)",
      "DrawCharacterSprites()",
      "DrawEffectLayer(1)",
      "KitSetBlendMode(1,255)",
      "DrawOverlayAtLayer(0)",
      "DrawObjectsAtLayer(2)",
      "KitSetBlendMode(1,200)",
      "KitDrawGraph(4,32,tw,1)",
      "KitSetBlendMode(1,255)",
      "DrawMessageCells(255)",
      "KitSetBlendMode(1,255)",
      "KitDrawGraph(7,22,face,1)",
      "KitDrawGraph(8,24,part,1)",
      "KitDrawGraph(4,32,twface,1)",
      "KitDrawGraph(4,32,tw2,1)",
      "KitSetBlendMode(1,200)",
      "KitDrawGraph(9,24,npbase,1)",
      "KitSetBlendMode(1,255)",
      "KitDrawGraph(11,25,np,1)",
      "DrawQuickButtons(0)",
      "DrawGameWindowHook()",
      "KitSetBlendMode(1,255)",
      "KitDrawGraphPart(54,41,0,0,8,6,icon,1,0)",
      "DrawObjectsAtLayer(3)",
      "DrawOverlayAtLayer(2)",
      "KitSetBlendMode(1,239)",
      "KitDrawGraph(4,2,old,0)",
      "KitSetBlendMode(1,255)",
      "KitSetBlendMode(1,255)",
      "KitDrawBox(0,0,4,52,0,1)",
      "KitDrawBox(68,0,72,52,0,1)",
      "KitDrawBox(0,0,72,2,0,1)",
      "KitDrawBox(0,50,72,52,0,1)",
  };
  EXPECT_EQ(Join(Compose()), Join(expected));

  // The alternative name plate style draws the plate alone, at the window
  // position plus the text offset; window style 1 (full-screen text) drops the
  // window and its frames and moves the icon to S182, S183.
  state::gConfig.namePlateAltStyle = 1;
  gVarBankS[SysSlot::WindowStyle] = 1;
  gVarBankS[kTextWindow] = 20;
  gVarBankS[kTextWindow + 1] = 1;
  const std::vector<std::string> lines = Compose();
  // Entries 0 to 11 (frame opening, scene layers, the blend before the overlay) match the first
  // list, so the slice from 12 is the window part: the opacity blend stays with no window graph
  // after it, and the plate sits at the origin plus window (0, 30) plus text offset (2, 1): (6,
  // 33).
  const std::vector<std::string> window(lines.begin() + 12, lines.begin() + 23);
  EXPECT_EQ(Join(window), Join({"KitSetBlendMode(1,200)", "KitSetBlendMode(1,255)", "DrawMessageCells(255)",
                                "KitSetBlendMode(1,255)", "KitDrawGraph(7,22,face,1)", "KitDrawGraph(8,24,part,1)",
                                "KitDrawGraph(6,33,np,1)", "DrawQuickButtons(0)", "DrawGameWindowHook()",
                                "KitSetBlendMode(1,255)", "KitDrawGraphPart(24,33,0,0,8,6,icon,1,0)"}));
}

TEST_F(CompositorTest, ModesAndSubScreensChooseWhatIsDrawn) {
  // The blocks each mode combines: scene layers, the message window with its buttons, and the top
  // layers above the window.
  const std::vector<std::string> scene = {"DrawBackgroundLayer()", "DrawObjectsAtLayer(1)", "DrawEffectLayer(0)",
                                          "DrawCharacterSprites()", "DrawEffectLayer(1)", "DrawOverlayAtLayer(0)",
                                          "DrawObjectsAtLayer(2)"};
  const std::vector<std::string> window = {"DrawMessageCells(255)", "DrawQuickButtons(0)", "DrawGameWindowHook()"};
  const std::vector<std::string> top = {"DrawObjectsAtLayer(3)", "DrawOverlayAtLayer(2)"};
  auto cat = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  // Present in a case because the loop sets a confirm kind and a system menu mode; they come last
  // wherever they appear.
  const std::vector<std::string> panels = {"DrawConfirmPanel()", "DrawSystemMenu()"};
  // Each case gives the mode, sub-screen and click-map flag, and the expected step names alone,
  // kit calls stripped.
  struct Case {
    const char* what;
    int mode, sub, overScene;
    std::vector<std::string> steps;
  } cases[] = {
      {"scene", state::kModeScene, state::kSubNone, 0, cat({scene, window, top, panels})},
      {"stopped", state::kModeStopped, state::kSubNone, 0, cat({scene, window, top, panels})},
      {"choice", state::kModeChoice, state::kSubNone, 0, cat({scene, window, top, {"DrawChoices()"}, panels})},
      {"config", state::kModeScene, state::kSubConfig, 0, cat({scene, window, top, {"DrawConfigScreen()"}, panels})},
      {"save and load", state::kModeChoice, state::kSubSaveLoad, 0,
       cat({scene, window, top, {"DrawChoices()", "DrawSaveLoadScreen()"}, panels})},
      // The list backlog covers the window; the rewind backlog shows the
      // scene and window alone: no screen, panel, menu or transition.
      {"list backlog", state::kModeScene, state::kSubListBacklog, 0, cat({scene, {"DrawListBacklog()"}, panels})},
      {"rewind backlog", state::kModeChoice, state::kSubRewindBacklog, 0, cat({scene, window, top})},
      {"hidden window", state::kModeScene, state::kSubWindowHidden, 0, cat({scene, window, top, panels})},
      {"click map", state::kModeClickMap, state::kSubNone, 0, cat({{"DrawClickMap()"}, panels})},
      {"click map over the scene", state::kModeClickMap, state::kSubNone, 1,
       cat({scene, window, {"DrawClickMap()"}, panels})},
      {"battle", state::kModeBattle, state::kSubNone, 0, cat({{"UpdateAndDrawBattle()"}, panels})},
      {"gallery", state::kModeGallery, state::kSubConfig, 0, cat({{"DrawViewScreen()", "DrawConfigScreen()"}, panels})},
      {"staff roll", state::kModeStaffRoll, state::kSubNone, 0, cat({{"DrawStaffRoll()"}, panels})},
      {"selection tree", state::kModeSelectionTree, state::kSubNone, 0, cat({{"DrawSelectionTree()"}, panels})},
      {"picture", state::kModeScene, state::kSubPicture, 0, {}},
  };
  // Each pass sets the whole state again and starts and ends its own transition, so no case
  // depends on what the one before left.
  for (const Case& c : cases) {
    state::gGameMode = c.mode;
    state::gSubScreen = c.sub;
    presentation::gClickMapOverScene = c.overScene;
    state::gConfirmKind = 1;
    screens::gSystemMenuMode = 1;
    gVarBankS[SysSlot::MessageWindowShown] = 1;
    presentation::StartTransition(3);
    // Read before the frame and compared after it to tell whether the compositor advanced the
    // transition.
    const int progress = presentation::gTransition.progress;
    EXPECT_EQ(Join(Compose(true)), Join(c.steps)) << c.what;
    const bool transitionStepped = presentation::gTransition.progress != progress;
    // The transition advances in every case but the rewind backlog and the picture sub-screen.
    EXPECT_EQ(transitionStepped, c.sub != state::kSubRewindBacklog && c.sub != state::kSubPicture) << c.what;
    presentation::EndTransition();
  }
  // The picture sub-screen draws its picture alone, then the bars.
  state::gSubScreen = state::kSubPicture;
  // The picture case's step list is empty, so the kit calls alone show what it draws.
  presentation::gSubScreenPictureGraph = Graph("panic");
  const std::vector<std::string> picture = Compose();
  // Six calls, with the picture right after the four that open every frame.
  ASSERT_EQ(picture.size(), 6u);
  EXPECT_EQ(picture[4], "KitDrawGraph(0,0,panic,0)");
}

TEST_F(CompositorTest, ShakeTraceDecaysAndAlternates) {
  // Mode 1, amplitude 10 over 8 steps: offset 10 x remaining / 8, negated on
  // odd steps, each step three frames, over after 24.
  presentation::gShake = presentation::Shake{1, 10, 8, 0, 8};
  // Set so the test can see the shake's end clear it.
  state::gBlockingEffect = state::kEffectEffect;
  std::vector<int> trace;
  // One frame past the 24 to show the offset back at 0.
  for (int i = 0; i < 25; ++i) {
    core::ComposeFrame();
    // Index 2 is the offset mode 1 moves; index 3, the one mode 2 moves, stays 0 throughout.
    trace.push_back(presentation::gShakeOffsets[2]);
    EXPECT_EQ(presentation::gShakeOffsets[3], 0);
  }
  // Each value is 10 x remaining / 8, truncated: 80 / 8 = 10, then -(70 / 8) = -8, 60 / 8 = 7, -6,
  // 5, -3, 2, -1, then 0 once the count is spent.
  EXPECT_EQ(trace, (std::vector<int>{10, 10, 10, -8, -8, -8, 7, 7, 7, -6, -6, -6, 5, 5, 5, -3, -3, -3, 2, 2, 2, -1,
                                     -1, -1, 0}));
  EXPECT_EQ(presentation::gShake.mode, 0);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);

  // Mode 2 moves y; mode 3 both, at random, decaying.
  presentation::gShake = presentation::Shake{2, 6, 3, 0, 3};
  // One update in mode 2 writes index 3 alone.
  presentation::UpdateScreenShake();
  EXPECT_EQ(presentation::gShakeOffsets[3], -6);
  EXPECT_EQ(presentation::gShakeOffsets[2], 0);
  // Reseeding to the same value replays the update's two draws: the first gives index 2, the
  // second index 3.
  platform::SeedRandom(99);
  presentation::gShake = presentation::Shake{3, 7, 4, 0, 8};
  presentation::UpdateScreenShake();
  platform::SeedRandom(99);
  const int rx = platform::NextRandom(), ry = platform::NextRandom();
  // Each draw maps to r % 14 - 7, within -7..6 for amplitude 7, then is scaled by 4 / 8.
  EXPECT_EQ(presentation::gShakeOffsets[2], (rx % 14 - 7) * 4 / 8);
  EXPECT_EQ(presentation::gShakeOffsets[3], (ry % 14 - 7) * 4 / 8);

  // Mode 4 shakes the background alone and does not decay without a count.
  presentation::gShake = presentation::Shake{4, 5, 0, 0, 0};
  platform::SeedRandom(5);
  for (int i = 0; i < 10; ++i) presentation::UpdateScreenShake();
  platform::SeedRandom(5);
  // Each update draws two numbers, so after ten updates the offsets come from the tenth pair: skip
  // nine pairs, read one.
  for (int i = 0; i < 9; ++i) platform::NextRandom(), platform::NextRandom();
  // Mode 4 writes indexes 0 and 1 as r % 10 - 5 with no scaling and leaves index 2 at 0.
  EXPECT_EQ(presentation::gShakeOffsets[0], platform::NextRandom() % 10 - 5);
  EXPECT_EQ(presentation::gShakeOffsets[1], platform::NextRandom() % 10 - 5);
  EXPECT_EQ(presentation::gShakeOffsets[2], 0);
  EXPECT_EQ(presentation::gShake.mode, 4);
}

TEST_F(CompositorTest, ShakesWithoutDivisorOrAmplitudeStayStill) {
  // Divisor 0 (nothing to decay from) ends the shake at once.
  for (int mode : {1, 2, 3}) {
    // The last field is 0 here; one update ends the shake, clears the blocking effect and leaves
    // every offset at 0.
    presentation::gShake = presentation::Shake{mode, 10, 5, 0, 0};
    state::gBlockingEffect = state::kEffectEffect;
    presentation::UpdateScreenShake();
    EXPECT_EQ(presentation::gShake.mode, 0) << mode;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone) << mode;
    for (int32_t o : presentation::gShakeOffsets) EXPECT_EQ(o, 0) << mode;
  }
  // Amplitude 0: no offset and no random number drawn; the count still runs.
  for (int mode : {3, 4}) {
    presentation::gShake = presentation::Shake{mode, 0, 1, 0, 1};
    state::gBlockingEffect = state::kEffectEffect;
    // An unchanged generator state proves that no number was drawn.
    const uint32_t state = platform::RandomState();
    for (int i = 0; i < 3; ++i) presentation::UpdateScreenShake();
    EXPECT_EQ(platform::RandomState(), state) << mode;
    for (int32_t o : presentation::gShakeOffsets) EXPECT_EQ(o, 0) << mode;
    // With a count of 1, three updates are enough for the shake to end and the blocking effect to
    // clear.
    EXPECT_EQ(presentation::gShake.mode, 0) << mode;
    EXPECT_EQ(state::gBlockingEffect, state::kEffectNone) << mode;
  }
}

TEST_F(CompositorTest, WindowFadeScalesWindowAndTextAndOpensOnTheLastFrame) {
  presentation::gTextWindowGraph = Graph("tw");
  // Alpha rises by 0x3FFF a frame from 0 toward 0xFFFF over four frames.
  presentation::gWindowFade = presentation::WindowFade{0, 0x3FFF, 4, 0xFFFF};
  // The window blends fit 200 x alpha / 0xFFFF truncated (200 x 0x3FFF / 0xFFFF = 49) and the text
  // alphas fit alpha >> 8 (0x3FFF >> 8 = 63, 0xFFFC >> 8 = 255); the window counts as shown from
  // the fourth frame, and the fifth holds at full.
  struct Frame {
    int window, text, shown;
  } frames[] = {{49, 63, 0}, {99, 127, 0}, {149, 191, 0}, {199, 255, 1}, {200, 255, 1}};
  for (const Frame& f : frames) {
    const std::vector<std::string> lines = Compose();
    // Entries 12, 13 and 15 are the window blend, the window draw at the origin, and the message
    // cells, after the opening and scene entries of the first list.
    EXPECT_EQ(lines[12], "KitSetBlendMode(1," + std::to_string(f.window) + ")");
    EXPECT_EQ(lines[13], "KitDrawGraph(0,0,tw,1)");
    EXPECT_EQ(lines[15], "DrawMessageCells(" + std::to_string(f.text) + ")");
    EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], f.shown);
  }
  // Closing: drawn through its last frame, then no more.
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  // Alpha falls by 0x8000 from 0xFFFF: 0x7FFF gives text alpha 127, then 0, and on the next frame
  // the window is gone, so step entry 7 becomes the first top layer.
  presentation::gWindowFade = presentation::WindowFade{0xFFFF, -0x8000, 2, 0};
  EXPECT_EQ(Compose(true)[7], "DrawMessageCells(127)");
  EXPECT_EQ(Compose(true)[7], "DrawMessageCells(0)");
  EXPECT_EQ(Compose(true)[7], "DrawObjectsAtLayer(3)");
  EXPECT_EQ(presentation::gWindowFade.alpha, 0);
}

TEST_F(CompositorTest, ClickWaitIconAnimatesAndWrapsWithinItsStrip) {
  presentation::gClickIconGraph = Graph("icon");
  presentation::gClickIconWidth = 10;
  presentation::gClickIconHeight = 4;
  state::gScriptWait = state::kWaitPageClick;
  // Draws the icon alone each time, so the log holds only its calls.
  auto cells = [&](int count) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i) {
      std::vector<DrawCall> log;
      platform::KitRecordDraws(&log);
      core::DrawClickWaitIcon();
      platform::KitRecordDraws(nullptr);
      // A drawn icon leaves exactly the blend and the part draw; the part's source x over the cell
      // width 10 is the cell index, and -1 marks a frame with nothing drawn.
      shown.push_back(log.size() == 2 ? log[1].args[2] / 10 : -1);
    }
    return shown;
  };
  // Cells in the strip, ticks per cell, ping-pong flag, starting cell counter, and the cells
  // expected frame by frame.
  struct Case {
    int frames, ticks, pingPong, start;
    std::vector<int> cells;
  } cases[] = {
      {3, 2, 1, 0, {0, 1, 1, 2, 2, 1, 1, 0, 0, 1}},  // there and back, the ends once
      {4, 1, 0, 0, {1, 2, 3, 0, 1}},
      {1, 1, 1, 0, {0, 0, 0}},   // one cell: no period of zero
      {2, 1, 1, 0, {1, 0, 1, 0}},
      {3, 1, 0, 57, {0, 1, 2}},  // a counter beyond the strip starts over
      {3, 0, 0, 1, {1, 1, 1}},   // no ticks per frame: the icon holds still
  };
  for (const Case& c : cases) {
    state::gConfig.clickWaitFrames = c.frames;
    state::gConfig.clickWaitTicksPerFrame = c.ticks;
    state::gConfig.clickWaitPingPong = c.pingPong;
    // Both counters are set per case, so its cells depend on that case alone.
    core::gClickWaitFrame = c.start;
    core::gClickWaitTicks = 0;
    EXPECT_EQ(cells(static_cast<int>(c.cells.size())), c.cells) << c.frames << "/" << c.ticks << "/" << c.pingPong;
  }
  // Only while a page wait shows in the scene with nothing else going on.
  struct Off {
    // Each row differs from the others in one field: config sub-screen, choice mode, a plain click
    // wait, skip on, text state 1 or window style 3; none draws the icon.
    int sub, mode, wait, skip, text, style;
  } offs[] = {{state::kSubConfig, state::kModeScene, state::kWaitPageClick, 0, 0, 0},
              {0, state::kModeChoice, state::kWaitPageClick, 0, 0, 0},
              {0, state::kModeScene, state::kWaitClick, 0, 0, 0},
              {0, state::kModeScene, state::kWaitPageClick, 1, 0, 0},
              {0, state::kModeScene, state::kWaitPageClick, 0, 1, 0},
              {0, state::kModeScene, state::kWaitPageClick, 0, 0, 3}};
  for (const Off& o : offs) {
    state::gSubScreen = o.sub;
    state::gGameMode = o.mode;
    state::gScriptWait = o.wait;
    state::gSkipActive = o.skip;
    state::gTextState = o.text;
    gVarBankS[SysSlot::WindowStyle] = o.style;
    EXPECT_EQ(cells(1), std::vector<int>{-1});
  }
}

TEST_F(CompositorTest, LetterboxKeepsTheTopFreeWhileTheSystemMenuIsOpen) {
  // An 80 x 60 display with the game screen at (8, 6): right bar from 8 + 64 = 72, bottom bar from
  // 6 + 48 = 54.
  Letterboxed(80, 60, 8, 6);
  screens::gSystemMenuMode = 1;
  state::gLagFrames = 2;
  std::vector<std::string> lines = Compose();
  // Keeps the last three entries, the bars; with the menu open the top box (0, 0, 80, 6) is
  // absent.
  lines.erase(lines.begin(), lines.end() - 3);
  EXPECT_EQ(Join(lines), Join({"KitDrawBox(0,0,8,60,0,1)", "KitDrawBox(72,0,80,60,0,1)", "KitDrawBox(0,54,80,60,0,1)"}));
  // The composed frame also resets the lag count to 0.
  EXPECT_EQ(state::gLagFrames, 0);
  // The bars are black over whatever the layers drew there.
  core::Steps().drawBackgroundLayer = [] { platform::KitDrawBox(0, 0, 80, 60, 0xFFFFFF, 1); };
  // The background step now fills all 80 x 60 white and the menu is closed, so every black pixel
  // found was painted by a bar drawn after the layers.
  screens::gSystemMenuMode = 0;
  core::ComposeFrame();
  const auto& b = platform::BackBuffer();
  // Pixels are indexed y x 80 + x: (0, 0) in the side bar, (40, 2) in the top bar, (40, 57) in the
  // bottom bar, (40, 30) inside the game screen.
  EXPECT_EQ(b.pixels[0], 0xFF000000u);          // side bar
  EXPECT_EQ(b.pixels[2 * 80 + 40], 0xFF000000u);   // top bar
  EXPECT_EQ(b.pixels[57 * 80 + 40], 0xFF000000u);  // bottom bar
  EXPECT_EQ(b.pixels[30 * 80 + 40], 0xFFFFFFFFu);  // the game screen
}

TEST_F(CompositorTest, MoviesAndPictureSequencesReplaceTheScene) {
  // Mode 2 draws the movie graph stretched over the 64 x 48 game screen in place of every scene
  // step.
  presentation::gMovieMode = 2;
  presentation::gMovieGraph = Graph("movie");
  // Set so the test can see the movie's end clear it.
  state::gBlockingEffect = state::kEffectEffect;
  // The kit reports the movie no longer playing: paused, over, drawn once more.
  EXPECT_EQ(Join(Compose()), Join({"KitSetBlendMode(1,0)", "KitDrawGraph(0,0,probe,0)", "KitSetBlendMode(1,255)",
                                   "KitSetDrawBrightness(255,255,255)", "KitDrawGraphStretched(0,0,64,48,movie,0)",
                                   "KitSetBlendMode(1,255)"}));
  // The frame that finds the movie stopped marks it ended and clears the blocking effect in the
  // same pass.
  EXPECT_EQ(presentation::gMovieEnded, 1);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
  // The next frame draws the scene and lets the movie go.
  const int movie = presentation::gMovieGraph;
  // The sleep count before the frame, to count the sleeps made while releasing the movie.
  const std::size_t sleeps = backend->SleepLog().size();
  EXPECT_EQ(Compose(true).front(), "DrawBackgroundLayer()");
  EXPECT_EQ(presentation::gMovieEnded, 0);
  // The handle goes back to -1 and its graph is deleted.
  EXPECT_EQ(presentation::gMovieGraph, -1);
  EXPECT_EQ(platform::GetGraph(movie), nullptr);
  EXPECT_EQ(backend->SleepLog().size() - sleeps, 2u);

  // A sequence draws its current frame while the frame number holds ...
  presentation::gMovieMode = 0;
  // A name with no sequence behind it, so loading the next frame's picture fails.
  presentation::gFrameAnimName = "NO_SUCH_SEQUENCE";
  // Timed from the kit's current clock with frame 2 showing the named graph; entry 4 is its
  // stretched draw after the frame opening.
  presentation::gFrameAnim = presentation::FrameAnim{15, 0, Graph("frame"), static_cast<int32_t>(platform::KitGetMilliseconds()), 2};
  EXPECT_EQ(Compose()[4], "KitDrawGraphStretched(0,0,64,48,frame,0)");
  // ... and ends when the next frame's picture is missing; the scene shows.
  state::gBlockingEffect = state::kEffectEffect;
  // Moving the clock 200 ms takes the sequence past frame 2, and the missing picture for frame 3
  // ends it.
  backend->AdvanceClock(200);
  const std::vector<std::string> steps = Compose(true);
  // The frame that ends the sequence updates the window menu state with 0 before the scene steps.
  EXPECT_EQ(steps.front(), "UpdateWindowMenuState(0)");
  EXPECT_EQ(steps[1], "DrawBackgroundLayer()");
  EXPECT_EQ(presentation::gFrameAnim.fps, 0);
  // fps is zeroed and the frame number stays at the one whose picture was missing.
  EXPECT_EQ(presentation::gFrameAnim.frame, 3);
  EXPECT_EQ(state::gBlockingEffect, state::kEffectNone);
}

TEST_F(CompositorTest, LostGraphsFailTheProbeAndReturnToAWindow) {
  // Deleting the probe makes its draw fail, as a graph lost by the display would.
  platform::KitDeleteGraph(core::gProbeGraph);
  const std::vector<std::string> lines = Compose();
  EXPECT_EQ(lines[1], "KitDrawGraph(0,0,probe,0)=-1");
  // The failure is followed at once by a switch to screen mode 0, before any scene step.
  EXPECT_EQ(lines[2], "SetScreenMode(0)");
  // A probe that was never made is made, not taken for a loss.
  core::gProbeGraph = -1;
  // A -1 handle makes the compositor create the probe instead of switching modes, so the frame
  // starts with the scene and the handle then names a live graph.
  EXPECT_EQ(Compose(true).front(), "DrawBackgroundLayer()");
  EXPECT_NE(platform::GetGraph(core::gProbeGraph), nullptr);
}

TEST_F(CompositorTest, CaptureCopiesTheGameScreenRectangle) {
  // A 70 x 50 display with the game screen at (3, 1), so the capture must skip three columns and
  // one row.
  platform::KitSetDisplayMode(70, 50, 32, 60);
  state::gDrawOriginX = 3;
  state::gDrawOriginY = 1;
  auto& b = platform::BackBuffer();
  // A varied value per index, alpha byte set, so a pixel taken from a wrong row or column differs
  // from the one expected.
  for (int i = 0; i < 70 * 50; ++i) b.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  // Returns 0 and stores the new soft image handle in gScreenCapture.
  ASSERT_EQ(presentation::CaptureScreenToSoftImage(), 0);
  const int first = presentation::gScreenCapture;
  const platform::SoftImage* s = platform::GetSoftImage(presentation::gScreenCapture);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->width, kW);
  ASSERT_EQ(s->height, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t p;
      // Soft image rows are kW pixels of four bytes; memcpy reads one pixel as a 32-bit value to
      // compare with the back buffer.
      std::memcpy(&p, &s->pixels[(y * kW + x) * 4], 4);
      // The matching back buffer pixel is (x + 3, y + 1) at a stride of 70.
      ASSERT_EQ(p, b.pixels[(y + 1) * 70 + x + 3]) << x << "," << y;
    }
  }
  ASSERT_EQ(presentation::CaptureScreenToSoftImage(), 0);
  // A second capture frees the first soft image.
  EXPECT_EQ(platform::GetSoftImage(first), nullptr);  // replaced, not kept
}

}  // namespace
}  // namespace koru::core
