/*
 * Tests the message window: loading its system pictures, the geometry each window mode writes into
 * the system slots, the tint, the open and close fades, nine-part frames and the quick buttons.
 * MessageWindowTest installs LoadFake as the system picture loader, so a picture exists only if a
 * test has put it in gPictures, and it replaces the quick-button operations with lambdas that log
 * into gCalls. QuickButtonTest then defines and loads sixteen buttons placed 30 pixels apart. It
 * drives them through mouse moves, hover tracking, draws and actions. The tests check the globals,
 * the recorded calls and the kit's draw log.
 */
#include <map>

#include "message_test_support.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "platform/kit_window.h"
#include "presentation/choices.h"
#include "presentation/effects.h"
#include "presentation/message_window.h"
#include "screens/quick_button_actions.h"
#include "sound/channels.h"
#include "state/display.h"
#include "state/input_state.h"
#include "state/system_definitions.h"

namespace koru::test {
namespace {

using namespace presentation;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;
using state::gVarBankG;
using state::gVarBankS;

// System pictures by name: size and straight 0xAARRGGBB fill; other names are missing.
struct FakePicture {
  int w, h;
  uint32_t colour;
};
// Cleared in SetUp, so pictures never carry over from one test to the next.
std::map<std::string, FakePicture> gPictures;

// Returns -1 for a name with no entry; otherwise a new soft image filled with the colour split
// into channels, e.g. 0xC0112233 gives 0x11, 0x22, 0x33 and alpha 0xC0.
int LoadFake(std::string_view name) {
  const auto it = gPictures.find(std::string(name));
  if (it == gPictures.end()) return -1;
  const FakePicture& p = it->second;
  const int soft = platform::KitCreateSoftImage(p.w, p.h);
  platform::KitFillSoftImage(soft, (p.colour >> 16) & 0xFF, (p.colour >> 8) & 0xFF, p.colour & 0xFF, p.colour >> 24);
  return soft;
}

// Reads the four bytes at (y × width + x) × 4 and packs byte 0 lowest and byte 3 highest; x and y
// must lie inside the image.
uint32_t Pixel(int soft, int x, int y) {
  const platform::SoftImage* s = platform::GetSoftImage(soft);
  const uint8_t* p = &s->pixels[(static_cast<std::size_t>(y) * s->width + x) * 4];
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Every recorded operation, in call order; the expectations compare it whole.
std::vector<std::string> gCalls;

// The lambdas are positional aggregate initialisers, so they must follow the field order of
// QuickButtonOps. Those that return a status return 0, and the graph loader returns a real 2 × 2
// graph so that the picture sub-screen can open.
screens::QuickButtonOps RecordingQuickOps() {
  return screens::QuickButtonOps{
      [](int n) { gCalls.push_back("sound " + std::to_string(n)); },
      [](std::string_view n) {
        gCalls.push_back("voice " + std::string(n));
        return 0;
      },
      [] { gCalls.push_back("stop voice"); },
      [] { gCalls.push_back("volumes"); },
      [] { gCalls.push_back("list backlog"); },
      [] {
        gCalls.push_back("quick save");
        return 0;
      },
      [] { gCalls.push_back("quick load"); },
      [](int s, int w) { gCalls.push_back("save screen " + std::to_string(s) + " " + std::to_string(w)); },
      [](int a) { gCalls.push_back("config " + std::to_string(a)); },
      [](const std::string& t, int k) { gCalls.push_back("confirm " + t + " " + std::to_string(k)); },
      [](int t) { gCalls.push_back("menu " + std::to_string(t)); },
      [] { gCalls.push_back("hook"); },
      [](std::string_view path, int) {
        gCalls.push_back("load graph " + std::string(path));
        return platform::KitCreateGraph(2, 2, 0);
      },
  };
}

class MessageWindowTest : public MessagePageTest {
 protected:
  // Runs the base reset first, then sets a configured geometry that differs from the base grid (23
  // characters per line rather than 20). This lets a test see when loading writes the
  // configuration into the slots.
  void SetUp() override {
    MessagePageTest::SetUp();
    gPictures.clear();
    gCalls.clear();
    // Installed before any LoadSystemParts call, so every system picture comes from gPictures.
    gSystemPictureLoader = LoadFake;
    screens::QuickOps() = RecordingQuickOps();
    // The hover sound is logged with the same label as the ops' sound, so hover and action sounds
    // interleave in one log.
    gQuickButtonHoverSound = [](int n) { gCalls.push_back("sound " + std::to_string(n)); };
    state::gSystemDefs = state::SystemDefinitions{};
    state::gDrawOriginX = state::gDrawOriginY = 0;
    state::gMouseX = state::gMouseY = 0;
    state::gQuickButtonZoomMax = 0;
    state::gScriptWait = state::kWaitNone;
    state::gBlockingEffect = state::kEffectNone;
    state::gConfirmKind = 0;
    state::gSkipRequested = 0;
    gEffectWaitMode = 0;
    gClickMapOverScene = 0;
    gWindowFade = WindowFade{};
    state::ConfigRecord& c = state::gConfig;
    c.windowX = 20;
    c.windowY = 330;
    c.windowWidth = 600;
    c.windowHeight = 130;
    c.textOffsetX = 24;
    c.textOffsetY = 20;
    c.textAreaWidth = 552;
    c.textAreaHeight = 96;
    c.charPitch = 24;
    c.linePitch = 30;
    c.charsPerLine = 23;
    c.linesPerPage = 3;
    c.namePlateX = 10;
    c.namePlateY = -30;
    c.namePlateWidth = 120;
    c.namePlateHeight = 28;
    c.novelTextX = 40;
    c.novelTextY = 50;
    c.novelTextAreaWidth = 560;
    c.novelTextAreaHeight = 380;
    c.novelCharPitch = 26;
    c.novelLinePitch = 34;
    c.novelCharsPerLine = 21;
    c.novelLinesPerPage = 11;
  }
  // Reads slots TextWindow+2 to +13, twelve values. In mode 0 they match the config as window x
  // and y, text offset, text area, grid, pitches and name plate offset.
  static std::vector<int> Geometry() {
    std::vector<int> g;
    for (int i = 2; i < 14; ++i) g.push_back(gVarBankS[SysSlot::TextWindow + i]);
    return g;
  }
  // The mouse where the input poll would have put it this frame.
  static void MoveMouse(int x, int y) {
    state::gMouseX = x;
    state::gMouseY = y;
  }
};

TEST_F(MessageWindowTest, SystemPartsAndTheirFallbacks) {
  // Each picture listed here exists; every other system picture name makes the loader return -1.
  gPictures["sys_tw"] = {600, 130, 0xC0112233};
  gPictures["sys_clickw"] = {128, 24, 0xFF000000};
  gPictures["sys_np"] = {120, 28, 0xFF445566};
  gPictures["sys_bl_up2"] = {4, 4, 0xFF010101};
  gPictures["SYS_QB01A"] = {20, 10, 0xFF0000FF};
  gPictures["SYS_QB01B"] = {20, 10, 0xFF00FF00};
  gPictures["SYS_QB01C"] = {20, 10, 0xFFFF0000};
  gPictures["SYS_QB03A"] = {16, 12, 0xFF0000FF};
  gPictures["SYS_QB_ON"] = {4, 4, 0xFFFFFFFF};
  state::gConfig.clickWaitFrames = 4;
  gVarBankS[SysSlot::WindowStyle] = 0;  // reloading leaves no mode behind
  LoadSystemParts();
  EXPECT_EQ(gVarBankS[SysSlot::WindowStyle], 0);
  // Mode 0 copies the configured window position, text area, grid, pitches and name plate offset
  // into the slots.
  EXPECT_EQ(Geometry(), (std::vector<int>{20, 330, 24, 20, 552, 96, 23, 3, 24, 30, 10, -30}));
  EXPECT_EQ(gClickIconWidth, 32);
  EXPECT_EQ(gClickIconHeight, 24);
  EXPECT_GE(gClickIconGraph, 0);
  EXPECT_GE(gTextWindowGraph, 0);
  EXPECT_GE(gNamePlateBaseGraph, 0);
  EXPECT_EQ(gTextWindowWidth, 600);
  EXPECT_EQ(gTextWindowHeight, 130);
  int w = 0, h = 0;
  platform::KitGetSoftImageSize(gNamePlateSoft, &w, &h);
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(120, 28));
  // Of the backlog parts only sys_bl_up2 exists, so slot 0 stays -1 while slot 3 loads.
  EXPECT_EQ(gBacklogPartSofts[0], -1);
  EXPECT_GE(gBacklogPartSofts[3], 0);
  // Without "win_parts" the frame source is grey and half transparent, and the
  // choice plate a 500 x 40 frame of it.
  platform::KitGetSoftImageSize(gChoicePlateSoft, &w, &h);
  ASSERT_EQ(std::make_pair(w, h), std::make_pair(500, 40));
  // Samples every third row and seventh column instead of every pixel to keep the loop short.
  for (int y = 0; y < h; y += 3) {
    for (int x = 0; x < w; x += 7) ASSERT_EQ(Pixel(gChoicePlateSoft, x, y), 0x80404040u) << x << "," << y;
  }
  EXPECT_EQ(gChoicePlateHoverSoft, -1);
  // Hover-style buttons: "B" is loaded; a button without "A" is absent.
  EXPECT_EQ(gQuickButtonStates[0], kQuickNormal);
  EXPECT_EQ(gQuickButtonStates[1], kQuickAbsent);
  EXPECT_EQ(gQuickButtonStates[2], kQuickNormal);
  EXPECT_GE(gQuickButtonSofts[0][1], 0);
  EXPECT_GE(gQuickButtonGraphs[0][2], 0);
  // Button 3 has no "C" picture, so that slot stays -1, while its width comes from its 16-pixel
  // "A" picture.
  EXPECT_EQ(gQuickButtonSofts[2][2], -1);
  EXPECT_EQ(gQuickButtonWidths[2], 16);
  EXPECT_EQ(gQuickButtonOnSofts[0], -1);
  // Toggle style: no "B", the "on" pictures instead. Loading again leaks nothing.
  state::gSystemDefs.quickButtonType = 1;
  LoadSystemParts();
  // The counts are taken after one reload, so the next reload shows whether replacing parts frees
  // the old images and graphs.
  const std::size_t softs = platform::LiveSoftImageCount();
  const std::size_t graphs = platform::LiveGraphCount();
  LoadSystemParts();
  EXPECT_EQ(platform::LiveSoftImageCount(), softs);
  EXPECT_EQ(platform::LiveGraphCount(), graphs);
  EXPECT_EQ(gQuickButtonSofts[0][1], -1);
  EXPECT_GE(gQuickButtonToggleGraphs[0], 0);
  EXPECT_EQ(gQuickButtonToggleGraphs[1], -1);
}

TEST_F(MessageWindowTest, WindowModesSetTheGeometry) {
  gPictures["sys_tw"] = {600, 100, 0xFF000000};
  gPictures["sys_tw2"] = {600, 100, 0xFF000000};
  gPictures["CUSTOM"] = {300, 90, 0xFF000000};
  // A style of -1 makes the request for mode 0 a change, so the mode is applied.
  gVarBankS[SysSlot::WindowStyle] = -1;
  SetTextWindowMode(0);
  EXPECT_EQ(Geometry(), (std::vector<int>{20, 330, 24, 20, 552, 96, 23, 3, 24, 30, 10, -30}));
  EXPECT_EQ(gTextWindowHeight, 100);
  EXPECT_GE(gTextWindow2Graph, 0);
  EXPECT_EQ(gTextWindowFaceGraph, -1);
  SetTextWindowMode(1);
  // Mode 1 takes the novel layout: origin 0,0, the novel text position, area, grid and pitches.
  // The name plate offset is unchanged.
  EXPECT_EQ(Geometry(), (std::vector<int>{0, 0, 40, 50, 560, 380, 21, 11, 26, 34, 10, -30}));
  EXPECT_EQ(gTextPitchX, 26);
  // The same mode again changes nothing.
  gVarBankS[SysSlot::TextWindow + 2] = 99;
  SetTextWindowMode(1);
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 2], 99);
  gCustomWindowPictureName = "CUSTOM";
  SetTextWindowMode(2);
  EXPECT_EQ(Geometry(), (std::vector<int>{99, 0, 40, 50, 560, 380, 21, 11, 24, 30, 10, -30}));
  // Mode 2 sizes the window from the named custom picture, 300 × 90, and rebuilds the window graph
  // at that width.
  EXPECT_EQ(std::make_pair(gTextWindowWidth, gTextWindowHeight), std::make_pair(300, 90));
  EXPECT_EQ(platform::GetGraph(gTextWindowGraph)->width, 300);
  // The grid worked out from the areas; a pitch of 0 gives an empty grid, not a crash.
  state::gConfig.autoTextGrid = 1;
  gVarBankS[SysSlot::WindowStyle] = -1;
  SetTextWindowMode(0);
  // With autoTextGrid the grid comes from the area: 552 / 24 = 23, minus 1 gives 22 characters,
  // and (96 − 10) / 30 = 2 lines.
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 8], 552 / 24 - 1);
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 9], (96 - 10) / 30);
  SetTextWindowMode(1);
  // The novel area gives 560 / 26 = 21, minus 1 gives 20 characters, and (380 − 10) / 34 = 10
  // lines.
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 8], 560 / 26 - 1);
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 9], (380 - 10) / 34);
  state::gConfig.charPitch = state::gConfig.linePitch = 0;
  SetTextWindowMode(0);
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 8], -1);
  EXPECT_EQ(gVarBankS[SysSlot::TextWindow + 9], 0);
  // Without "sys_tw" the window takes the configured size.
  gPictures.erase("sys_tw");
  // Switching to mode 1 first makes the following mode 0 a real change, so the window picture is
  // looked up again.
  SetTextWindowMode(1);
  SetTextWindowMode(0);
  EXPECT_EQ(std::make_pair(gTextWindowWidth, gTextWindowHeight), std::make_pair(600, 130));
  EXPECT_EQ(gTextWindowGraph, -1);
}

TEST_F(MessageWindowTest, TintPaintsTheWindowOneColourKeepingItsShape) {
  // A 2 × 1 picture that is fully transparent.
  gPictures["sys_tw"] = {2, 1, 0x00000000};
  gVarBankG[SettingSlot::WindowTintOn] = 1;
  gVarBankG[SettingSlot::WindowTint0] = 255;
  gVarBankG[SettingSlot::WindowTint0 + 1] = 0;
  gVarBankG[SettingSlot::WindowTint0 + 2] = 0;
  // Argument 0 rebuilds only the soft image, so the graph handle stays -1; the call at argument 1
  // further down rebuilds the graph as well.
  gTextWindowGraph = -1;
  LoadTextWindowPicture(0);
  EXPECT_EQ(gTextWindowGraph, -1);
  // Bytes 4 to 7 hold pixel 1; setting byte 7 makes that pixel opaque enough to show the tint.
  platform::KitGetSoftImagePixels(gTextWindowSoft)[7] = 200;  // the second pixel is not transparent
  // Drawn over black, the window is pure blue where it is not transparent.
  ReplaceGraph(gTextWindowGraph, gTextWindowSoft);
  // The tint replaces the colour but keeps the alpha, so transparent pixel 0 reads as tint colour
  // with alpha 0.
  EXPECT_EQ(Pixel(gTextWindowSoft, 0, 0), 0x000000FFu);
  platform::KitClearScreen();
  platform::KitDrawGraph(0, 0, gTextWindowGraph, 1);
  const uint32_t drawn = platform::BackBuffer().pixels[1];
  // Blending the tinted pixel at alpha 200 over black leaves only the low channel, about 255 × 200
  // / 255 = 200.
  EXPECT_EQ(drawn & 0x00FFFF00u, 0u);
  EXPECT_GT(drawn & 0xFFu, 150u);
  // Reloading with the tint off restores the picture's colours, and the graph when asked.
  gVarBankG[SettingSlot::WindowTintOn] = 0;
  gPictures["sys_tw"] = {2, 1, 0xFF123456};
  LoadTextWindowPicture(1);
  EXPECT_EQ(Pixel(gTextWindowSoft, 1, 0), 0xFF123456u);
  EXPECT_EQ(platform::GetGraph(gTextWindowGraph)->pixels[0], 0xFF123456u);
}

TEST_F(MessageWindowTest, FadesOpenAndCloseTheWindow) {
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  StartWindowOpenFade(100);  // under two frames: at once
  EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 1);
  EXPECT_EQ(gWindowFade.alpha, 0xFFFF);
  EXPECT_EQ(gWindowFade.framesLeft, 0);
  StartWindowOpenFade(600);  // already open
  EXPECT_EQ(gWindowFade.framesLeft, 0);
  // 600 gives 10 frames, so the step is −0xFFFF / 10 = −6553 per frame.
  StartWindowCloseFade(600);
  EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 0);
  EXPECT_EQ(gWindowFade.framesLeft, 10);
  EXPECT_EQ(gWindowFade.step, -0xFFFF / 10);
  EXPECT_EQ(gWindowFade.target, 0);
  // Opening while the close still runs goes back up from where the level is.
  gWindowFade.alpha = 0x8000;
  // The level is already half, so 300 gives 5 frames of (0xFFFF − 0x8000) / 5 = 6553 each. The
  // shown flag is still 0 while the fade runs.
  StartWindowOpenFade(300);
  EXPECT_EQ(gWindowFade.framesLeft, 5);
  EXPECT_EQ(gWindowFade.step, (0xFFFF - 0x8000) / 5);
  EXPECT_EQ(gWindowFade.target, 0xFFFF);
  EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 0);
  // Closing a hidden window with no fade running does nothing; skip closes at once.
  gWindowFade = WindowFade{};
  gWindowFade.alpha = 77;
  StartWindowCloseFade(600);
  EXPECT_EQ(gWindowFade.alpha, 77);
  gVarBankS[SysSlot::MessageWindowShown] = 1;
  // With skip active the close ends at once: alpha 0 and no frames left.
  state::gSkipActive = 1;
  StartWindowCloseFade(600);
  EXPECT_EQ(gWindowFade.alpha, 0);
  EXPECT_EQ(gWindowFade.framesLeft, 0);
}

TEST_F(MessageWindowTest, NinePartFramesTileTheirParts) {
  // A 9 x 9 source of nine 3 x 3 parts, part (col, row) coloured 0xFF0000 + 16 * row + col.
  const int parts = platform::KitCreateSoftImage(9, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      uint8_t* p = platform::KitGetSoftImagePixels(parts) + (y * 9 + x) * 4;
      // x / 3 and y / 3 pick the part, and 16 × row + col goes in byte 0 with byte 3 opaque. Pixel
      // therefore reads 0xFF000000 plus that value.
      p[0] = static_cast<uint8_t>(16 * (y / 3) + x / 3);
      p[3] = 0xFF;
    }
  }
  // Frees the loaded parts image before replacing it, so the test leaks nothing.
  platform::KitDeleteSoftImage(gWindowPartsSoft);
  gWindowPartsSoft = parts;
  struct Case {
    int w, h;
  } cases[] = {{9, 9}, {12, 9}, {16, 14}, {31, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const int frame = BuildWindowFrame(c.w, c.h);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        // The first three pixels come from column 0, the last three from column 2 and the rest
        // from column 1; for w = 12, x = 9 to 11 gives column 2.
        const int col = x < 3 ? 0 : (x >= c.w - 3 ? 2 : 1);
        const int row = y < 3 ? 0 : (y >= c.h - 3 ? 2 : 1);
        ASSERT_EQ(Pixel(frame, x, y), 0xFF000000u + 16 * row + col) << x << "," << y;
      }
    }
    platform::KitDeleteSoftImage(frame);
  }
  // Parts under 3 pixels wide or high tile nothing along that side, and the build ends.
  for (auto [pw, ph] : {std::pair{1, 1}, {2, 9}, {9, 2}, {0, 0}}) {
    platform::KitDeleteSoftImage(gWindowPartsSoft);
    gWindowPartsSoft = platform::KitCreateSoftImage(pw, ph);
    // With unusable parts the frame is still built at the requested 40 × 30 and the size query
    // succeeds.
    const int frame = BuildWindowFrame(40, 30);
    int w = 0, h = 0;
    EXPECT_EQ(platform::KitGetSoftImageSize(frame, &w, &h), 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(40, 30));
    platform::KitDeleteSoftImage(frame);
  }
}

class QuickButtonTest : public MessageWindowTest {
 protected:
  void SetUp() override {
    MessageWindowTest::SetUp();
    // Buttons 1 to 16 sit at x 30 × (n − 1), y 100: "A" blue, "B" green and "C" red, except that
    // button 2 has no "C".
    for (int n = 1; n <= 16; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "SYS_QB%02dA", n);
      gPictures[name] = {20, 10, 0xFF0000FF};
      name[8] = 'B';
      gPictures[name] = {20, 10, 0xFF00FF00};
      name[8] = 'C';
      if (n != 2) gPictures[name] = {20, 10, 0xFFFF0000};
      state::gConfig.quickButtonPos[n - 1] = {30 * (n - 1), 100};
    }
    gPictures["SYS_QB_ON"] = {4, 4, 0xFFFFFFFF};
    gPictures["SYS_QB_ON2"] = {4, 4, 0xFFFFFFFF};
    LoadSystemParts();
    // A shown window in a playing game with read text and skip mode 2, so that no lock refuses a
    // hover by default.
    gVarBankS[SysSlot::MessageWindowShown] = 1;
    gVarBankS[SysSlot::PlayState] = 1;
    gVarBankS[SysSlot::LineAlreadyRead] = 1;
    gVarBankG[SettingSlot::SkipMode] = 2;
    gCalls.clear();
  }
  // Hovers over button n (window-relative positions by default).
  void Hover(int n) {
    // The window is at 20,330 and each button is 20 × 10, so +5 lands inside; button 3 gives (85,
    // 435).
    MoveMouse(20 + 30 * (n - 1) + 5, 330 + 100 + 5);
    TrackQuickButtonHover();
  }
  // Recording is switched off before returning, because the kit would otherwise keep a pointer to
  // the local log.
  std::vector<platform::DrawCall> Draw() {
    std::vector<platform::DrawCall> log;
    platform::KitRecordDraws(&log);
    DrawQuickButtons(0);
    platform::KitRecordDraws(nullptr);
    return log;
  }
  // Drops the blend mode calls so that the remaining entries line up with the drawn pictures.
  static std::vector<platform::DrawCall> DrawsOnly(const std::vector<platform::DrawCall>& log) {
    std::vector<platform::DrawCall> out;
    for (const auto& c : log) {
      if (c.op != "KitSetBlendMode") out.push_back(c);
    }
    return out;
  }
};

TEST_F(QuickButtonTest, HoverFollowsTheMouseAndTheLocks) {
  Hover(3);
  EXPECT_EQ(gQuickButtonHover, 3);
  EXPECT_EQ(gQuickButtonStates[2], kQuickHover);
  // Hovering a new button plays the hover sound once, recorded as "sound 4".
  EXPECT_EQ(gCalls, std::vector<std::string>{"sound 4"});
  Hover(3);
  EXPECT_EQ(gCalls.size(), 1u);  // the sound plays on a change only
  MoveMouse(0, 0);
  TrackQuickButtonHover();
  EXPECT_EQ(gQuickButtonHover, 0);
  EXPECT_EQ(gQuickButtonStates[2], kQuickNormal);
  struct Case {
    const char* name;
    int button;
    int lock, playState, skipMode, lineRead, forcedAuto;
    bool hovered;
  } cases[] = {
      {"load at lock 1", 6, 1, 1, 2, 1, 0, true},
      {"load at lock 2", 6, 2, 1, 2, 1, 0, false},
      {"save at lock 1", 5, 1, 1, 2, 1, 0, false},
      {"save screen at lock 0", 7, 0, 1, 2, 1, 0, true},
      {"save outside a game", 7, 0, 0, 2, 1, 0, false},
      {"load screen in a replay", 8, 0, 2, 2, 1, 0, false},
      {"skip on unread text in mode 0", 1, 0, 1, 0, 0, 0, false},
      {"skip on read text in mode 0", 1, 0, 1, 0, 1, 0, true},
      {"skip on unread text in mode 1", 1, 0, 1, 1, 0, 0, true},
      {"forced auto", 9, 0, 1, 2, 1, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gVarBankS[SysSlot::MenuLock] = c.lock;
    gVarBankS[SysSlot::PlayState] = c.playState;
    gVarBankG[SettingSlot::SkipMode] = c.skipMode;
    gVarBankS[SysSlot::LineAlreadyRead] = c.lineRead;
    gVarBankS[SysSlot::ForcedAuto] = c.forcedAuto;
    Hover(c.button);
    EXPECT_EQ(gQuickButtonHover, c.hovered ? c.button : 0);
  }
  // Nothing is hovered outside the scene, choice and click-map-over-scene modes, or
  // during a blocking effect; nothing at all changes while the window is hidden.
  gVarBankS[SysSlot::ForcedAuto] = 0;
  gVarBankS[SysSlot::MenuLock] = 0;
  state::gGameMode = state::kModeClickMap;
  MoveMouse(0, 0);
  TrackQuickButtonHover();
  Hover(4);
  EXPECT_EQ(gQuickButtonHover, 0);
  gClickMapOverScene = 1;
  Hover(4);
  EXPECT_EQ(gQuickButtonHover, 4);
  // While the window is hidden, tracking leaves the last hover of 4 in place.
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  Hover(3);
  EXPECT_EQ(gQuickButtonHover, 4);
}

TEST_F(QuickButtonTest, ZoomGrowsOnHoverAndShrinksBack) {
  // A maximum of 20 makes the zoom grow 10 per frame and shrink 5 per frame, which gives the
  // recorded sequence.
  state::gQuickButtonZoomMax = 20;
  Hover(3);
  std::vector<int> zooms;
  for (int frame = 0; frame < 3; ++frame) {
    const auto log = Draw();
    zooms.push_back(gQuickButtonZoom[2]);
    if (frame == 1) {
      // 120 percent about the button's centre (90, 435): half sizes 12 and 6.
      const auto draws = DrawsOnly(log);
      ASSERT_EQ(draws[2].op, "KitDrawGraphStretched");
      EXPECT_EQ(draws[2].args, (std::vector<int>{78, 429, 102, 441, gQuickButtonGraphs[2][1], 1}));
    }
  }
  MoveMouse(0, 0);
  TrackQuickButtonHover();
  for (int frame = 0; frame < 5; ++frame) {
    Draw();
    zooms.push_back(gQuickButtonZoom[2]);
  }
  EXPECT_EQ(zooms, (std::vector<int>{10, 20, 20, 15, 10, 5, 0, 0}));
  EXPECT_EQ(gQuickButtonZoom[0], 0);
}

TEST_F(QuickButtonTest, DrawingByStyleStateAndReplay) {
  // Hover style: the hovered picture moved by the "on" offsets; skip shows button 1 on.
  state::gSystemDefs.quickButtonOnOffsetX = 2;
  state::gSystemDefs.quickButtonOnOffsetY = 3;
  state::gSkipActive = 1;
  Hover(3);
  auto draws = DrawsOnly(Draw());
  // Sixteen buttons minus button 11 gives 15 picture draws.
  ASSERT_EQ(draws.size(), 15u);  // button 11 is not drawn while playing
  // Skip is active, so button 1 draws its "C" picture.
  EXPECT_EQ(draws[0].args, (std::vector<int>{20, 430, gQuickButtonGraphs[0][2], 1}));
  // The hovered button 3 draws "B" at 20 + 60 plus the offsets 2,3.
  EXPECT_EQ(draws[2].args, (std::vector<int>{20 + 60 + 2, 430 + 3, gQuickButtonGraphs[2][1], 1}));
  EXPECT_EQ(draws[3].args, (std::vector<int>{20 + 90, 430, gQuickButtonGraphs[3][0], 1}));
  // Absolute positions leave the window out.
  state::gConfig.quickButtonsAbsolute = 1;
  state::gDrawOriginX = 7;
  draws = DrawsOnly(Draw());
  // With absolute positions, x is the draw origin 7 plus 30 × 3, and y is the configured 100
  // without the window's 330.
  EXPECT_EQ(draws[3].args[0], 7 + 90);
  EXPECT_EQ(draws[3].args[1], 100);
  state::gConfig.quickButtonsAbsolute = 0;
  state::gDrawOriginX = 0;
  // A scene replay: buttons 5 to 8 hidden (mode 1) or half transparent (mode 2).
  gVarBankS[SysSlot::PlayState] = 2;
  state::gConfig.replayQuickButtonMode = 1;
  // Mode 1 hides the four replay-locked buttons 5 to 8, leaving 12 draws; hovering button 6 then
  // finds nothing.
  EXPECT_EQ(DrawsOnly(Draw()).size(), 12u);
  Hover(6);
  EXPECT_EQ(gQuickButtonHover, 0);
  state::gConfig.replayQuickButtonMode = 2;
  const auto log = Draw();
  std::vector<int> opacities;
  for (const auto& c : log) {
    // The second argument of each blend mode call is the opacity, and it is 128 for each of the
    // four dimmed buttons.
    if (c.op == "KitSetBlendMode") opacities.push_back(c.args[1]);
  }
  EXPECT_EQ(std::count(opacities.begin(), opacities.end(), 128), 4);
  // Toggle style: "C" when on, the "on" mark over the hovered button.
  gVarBankS[SysSlot::PlayState] = 1;
  state::gSystemDefs.quickButtonType = 1;
  LoadSystemParts();
  gVarBankS[SysSlot::MessageWindowShown] = 1;
  Hover(2);
  draws = DrawsOnly(Draw());
  // Fifteen buttons plus the "on" mark drawn last over hovered button 2, moved by the on offsets
  // to 52,433.
  ASSERT_EQ(draws.size(), 16u);
  EXPECT_EQ(draws[0].args[2], gQuickButtonGraphs[0][2]);  // skip on
  EXPECT_EQ(draws[1].args[2], gQuickButtonGraphs[1][0]);  // hovered, no "C"
  EXPECT_EQ(draws.back().args, (std::vector<int>{20 + 30 + 2, 430 + 3, gQuickButtonToggleGraphs[1], 1}));
}

TEST_F(QuickButtonTest, ClicksRunTheHoveredAction) {
  // x = 20 + 240 + 5 puts the mouse over button 9.
  MoveMouse(20 + 30 * 8 + 5, 435);
  EXPECT_EQ(screens::HandleQuickButtonClick(1), 1);
  // The hover is cleared after the action and tracked again, which counts as a change.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"sound 4", "sound 9", "config 1", "sound 4"}));
  EXPECT_EQ(gQuickButtonHover, 9);
  EXPECT_EQ(gQuickButtonStates[8], kQuickHover);
  MoveMouse(0, 0);
  // Returns 0 when no button is under the mouse, during a blocking effect or while the window is
  // hidden.
  EXPECT_EQ(screens::HandleQuickButtonClick(1), 0);
  MoveMouse(20 + 30 + 5, 435);
  state::gBlockingEffect = state::kEffectEffect;
  EXPECT_EQ(screens::HandleQuickButtonClick(1), 0);
  state::gBlockingEffect = state::kEffectNone;
  gVarBankS[SysSlot::MessageWindowShown] = 0;
  EXPECT_EQ(screens::HandleQuickButtonClick(1), 0);
}

TEST_F(QuickButtonTest, ActionsCallTheirScreensWithinTheLocks) {
  // These texts appear in the recorded confirm calls, e.g. "confirm qs 6".
  state::gConfirmQuickSaveText = "qs";
  state::gConfirmExitText = "exit";
  state::gConfirmEndReplayText = "end";
  sound::gLastVoiceName = "v01";
  struct Case {
    int action;
    int lock, playState;
    std::vector<std::string> calls;
  } cases[] = {
      {3, 0, 1, {"list backlog"}},
      {5, 0, 1, {"quick save", "confirm qs 6"}},
      {5, 1, 1, {}},
      {5, 0, 0, {}},
      {6, 1, 1, {"quick load"}},
      {6, 2, 1, {}},
      {7, 0, 1, {"save screen 1 0"}},
      {7, 1, 1, {}},
      {8, 1, 1, {"save screen 0 0"}},
      {8, 2, 1, {}},
      {9, 2, 1, {"config 1"}},
      {9, 3, 1, {}},
      {10, 0, 1, {"voice v01"}},
      {11, 0, 1, {"confirm exit 2"}},
      {14, 0, 2, {"confirm end 8"}},
      {15, 3, 0, {"confirm exit 2"}},
      {12, 0, 1, {"hook"}},
      {13, 0, 1, {"hook"}},
      {0, 0, 1, {}},
      {17, 0, 1, {}},
      {16, 0, 1, {"volumes", "load graph PANIC.BMP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    gCalls.clear();
    state::gSubScreen = state::kSubNone;
    gVarBankS[SysSlot::MenuLock] = c.lock;
    gVarBankS[SysSlot::PlayState] = c.playState;
    screens::ExecuteQuickButton(c.action);
    std::vector<std::string> expected = c.calls;
    // Actions 1 to 16 play sound 9 first even when a lock then refuses them; actions 0 and 17
    // record nothing.
    if (c.action >= 1 && c.action <= 16) expected.insert(expected.begin(), "sound 9");
    EXPECT_EQ(gCalls, expected);
  }
  // The last case, action 16, opened the picture sub-screen with the graph from the recording
  // loader.
  EXPECT_EQ(state::gSubScreen, state::kSubPicture);
  EXPECT_GE(gSubScreenPictureGraph, 0);
  // A panic picture that cannot be loaded leaves no sub-screen.
  screens::QuickOps().loadGraph = [](std::string_view, int) { return -1; };
  state::gSubScreen = state::kSubNone;
  screens::ExecuteQuickButton(16);
  EXPECT_EQ(state::gSubScreen, state::kSubNone);
  // Nothing runs while a screen, a panel or an effect holds the game.
  gVarBankS[SysSlot::MenuLock] = 0;
  gVarBankS[SysSlot::PlayState] = 1;
  // Applies a state, runs action 9 (allowed at lock 0), restores the state and reports whether
  // nothing was logged, the sound included.
  auto refused = [&](auto&& setUp, auto&& undo) {
    gCalls.clear();
    setUp();
    screens::ExecuteQuickButton(9);
    undo();
    return gCalls.empty();
  };
  EXPECT_TRUE(refused([] { state::gSubScreen = state::kSubConfig; }, [] { state::gSubScreen = state::kSubNone; }));
  EXPECT_TRUE(refused([] { state::gConfirmKind = 2; }, [] { state::gConfirmKind = 0; }));
  EXPECT_TRUE(refused([] { gEffectWaitMode = 1; }, [] { gEffectWaitMode = 0; }));
  EXPECT_TRUE(refused([] { state::gGameMode = state::kModeGallery; }, [] { state::gGameMode = state::kModeScene; }));
  EXPECT_TRUE(refused([] { state::gGameMode = state::kModeStopped; }, [] { state::gGameMode = state::kModeScene; }));
}

TEST_F(QuickButtonTest, HideWindowSkipAndAuto) {
  // Hiding the window logs the menu call, enters the hidden sub-screen and starts a 16-frame close
  // fade.
  screens::ExecuteQuickButton(2);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"sound 9", "menu 3"}));
  EXPECT_EQ(state::gSubScreen, state::kSubWindowHidden);
  EXPECT_EQ(gVarBankS[SysSlot::MessageWindowShown], 0);
  EXPECT_EQ(gWindowFade.framesLeft, 16);
  state::gSubScreen = state::kSubNone;

  // Columns: skip mode, line read, skip and request before, then the expected skip and request
  // after; every press also clears auto.
  struct SkipCase {
    int mode, lineRead, skipBefore, requestedBefore;
    int skipAfter, requestedAfter;
  } skips[] = {
      {0, 1, 0, 0, 1, 0}, {0, 1, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 0},
      {1, 1, 0, 0, 1, 1}, {1, 1, 1, 1, 0, 0}, {1, 0, 1, 0, 0, 1}, {1, 0, 0, 1, 0, 0},
      {2, 0, 0, 1, 1, 0}, {2, 1, 1, 0, 0, 0},
  };
  for (const SkipCase& c : skips) {
    SCOPED_TRACE(std::to_string(c.mode) + " read " + std::to_string(c.lineRead) + " skip " +
                 std::to_string(c.skipBefore));
    gCalls.clear();
    gVarBankG[SettingSlot::SkipMode] = c.mode;
    gVarBankS[SysSlot::LineAlreadyRead] = c.lineRead;
    state::gSkipActive = c.skipBefore;
    state::gSkipRequested = c.requestedBefore;
    state::gAutoLevel = 3;
    screens::ExecuteQuickButton(1);
    EXPECT_EQ(state::gSkipActive, c.skipAfter);
    EXPECT_EQ(gVarBankS[SysSlot::SkipActive], c.skipAfter);
    EXPECT_EQ(state::gSkipRequested, c.requestedAfter);
    EXPECT_EQ(state::gAutoLevel, 0);
    // The voice is stopped once, only when the press turns skip on.
    EXPECT_EQ(std::count(gCalls.begin(), gCalls.end(), "stop voice"), c.skipAfter);
  }

  // Auto: the level from the speed setting, or from the speed button it names.
  state::gSkipActive = 1;
  gVarBankG[SettingSlot::AutoSpeed] = 127;
  state::gScriptWait = state::kWaitPageClick;
  screens::ExecuteQuickButton(4);
  EXPECT_EQ(state::gSkipActive, 0);
  // Setting 127 gives (255 − 127) / 16 + 1 = 9, and the wait frames are (0 + 5) × 10 = 50.
  EXPECT_EQ(state::gAutoLevel, (255 - 127) / 16 + 1);
  EXPECT_EQ(state::gAutoWaitFrames, (10 / 15 + 5) * (state::gAutoLevel + 1));
  // With auto on, this press turns it off and moves the text state from 1 to 2.
  state::gTextState = 1;
  screens::ExecuteQuickButton(4);
  EXPECT_EQ(state::gAutoLevel, 0);
  EXPECT_EQ(state::gAutoWaitFrames, 0);
  EXPECT_EQ(state::gTextState, 2);
  // With three defined speeds, the level comes from the speed button the setting names. The second
  // press in each pair turns auto off again, so each pair starts from off.
  state::gSystemDefs.autoSpeedCount = 3;
  state::gSystemDefs.autoSpeedValues[0] = 15;
  state::gSystemDefs.autoSpeedValues[2] = 255;
  for (auto [setting, level] : {std::pair{2, 1}, {9, 1}, {-4, 16}}) {
    gVarBankG[SettingSlot::AutoSpeed] = setting;
    screens::ExecuteQuickButton(4);
    EXPECT_EQ(state::gAutoLevel, level) << setting;
    screens::ExecuteQuickButton(4);
  }
}

}  // namespace
}  // namespace koru::test
