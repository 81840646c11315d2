/*
 * Runs the configuration screen, whose settings live in the gVarBankG bank and whose items come
 * from the state tables (kind, rectangle, hover picture). OpenConfigScreen loads the page, knob,
 * sample and hover pictures, builds graphs from them and keeps a copy of the settings. Each pass,
 * TrackConfigHover finds the item under the pointer and drags sliders, HandleConfigClick sends
 * left clicks through RunItem, and DrawConfigScreen draws the base, the lit item, the current
 * choices and the sliders. CloseConfigScreen either puts the copy back (cancel) or stores the kept
 * values, then writes the linked variables and saves. All of it shares the one ConfigScreenState
 * that Screen returns.
 */
#include "screens/config_screen.h"

#include <algorithm>
#include <cstdio>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/background.h"
#include "presentation/message_cells.h"
#include "presentation/message_window.h"
#include "presentation/movies.h"
#include "presentation/transitions.h"
#include "resources/picture_lookup.h"
#include "screens/dialogs.h"
#include "screens/font_chooser.h"
#include "screens/save_game.h"
#include "screens/save_load_screen.h"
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

namespace koru::screens {
namespace {

using state::gVarBankG;
using state::gVarBankS;
namespace G = state::SettingSlot;
namespace Window = state::WindowGeometry;

// Items the screen gives a meaning of its own (the table's other runs are below).
enum Item : int {
  kItemVoiceTest = 28,
  kItemWindowOpacity = 29,
  kItemFontChooser = 30,
  kItemOk = 64,
  kItemCancel = 65,
  kItemDefaults = 66,
  kItemToTitle = 67,
  kItemExit = 68,
  kItemSave = 69,
  kItemLoad = 70,
  kItemAutoSpeed = 71,
  // The text speed has a slider (81) and a run of five buttons (90-94); when item 90 exists the
  // buttons are drawn in place of the slider, and the same holds for the auto speed (71 and
  // 95-99).
  kItemTextSpeed = 81,
  kItemSample = 82,
  kItemTintOn = 83,
  kItemPageSwitch = 89,
  kItemTextSpeedButtons = 90,
  kItemAutoSpeedButtons = 95,
  // One slider per voice entry (100-131), one test per entry (132-163) and two mute buttons per
  // entry (164 + 2 x entry and the next); entry 31 ends at 164 + 62 + 1 = 227.
  kItemVoiceSliders = 100,
  kItemVoiceTests = 132,
  kItemVoiceMutes = 164,
  kItemLastVoiceItem = 227,  // with a second page, the voice items up to here live on it
  // Ten extended sliders (240-249), ten mute pairs (250-269), five test items (270-274), and ten
  // up and ten down arrows (280-289, 290-299), each indexed by the extended volume it changes.
  kItemExtendedSliders = 240,
  kItemExtendedMutes = 250,
  kItemVolumeTests = 270,
  kItemPreset = 275,
  kItemVolumeUp = 280,
  kItemVolumeDown = 290,
};

// System sounds.
// The screen fades in through the fast fade.
constexpr int kOpeningTransition = 1;
// A hidden window comes back as a click on the game brings it.
constexpr int kWindowShowTime = 500;
// Used when a page has no highlight picture: the selection picture is drawn at half opacity over
// the hovered item.
constexpr int kHalfAlpha = 128;

// The sliders that take arrows when the record gives them a size.
constexpr int kArrowSliders[] = {23, 24, 25, 26, 27, kItemWindowOpacity, kItemAutoSpeed, kItemTextSpeed, 238, 239};

// Set through SetTextSpeedApplier and called each time the screen closes; while it is null,
// closing applies no text speed.
void (*gTextSpeedApplier)() = nullptr;
KORU_FRESH_STATE(TextSpeedApplier, gTextSpeedApplier);

// Every function below reads and writes this single state, so there is one configuration screen at
// a time.
ConfigScreenState& Screen() { return gConfigScreen; }

// An item counts only when its index is in the table and its kind is nonzero. Left, Top, Right and
// Bottom do no bounds check, so callers pass only items that exist or are in range.
bool Exists(int item) { return item >= 0 && item < state::kConfigItemCount && state::gConfigItemKinds[item] != 0; }
int Left(int item) { return state::gConfigItemLefts[item]; }
int Top(int item) { return state::gConfigItemTops[item]; }
int Right(int item) { return state::gConfigItemRights[item]; }
int Bottom(int item) { return state::gConfigItemBottoms[item]; }

bool Extended() { return state::gConfig.extendedVolumes != 0; }

// Half-open: left 10 and width 5 cover x from 10 through 14.
bool InRect(int x, int y, int left, int top, int width, int height) {
  return x >= left && x < left + width && y >= top && y < top + height;
}

// Right and bottom edges are excluded, as in InRect.
bool MouseIn(int item) {
  return state::gMouseX >= Left(item) && state::gMouseX < Right(item) && state::gMouseY >= Top(item) &&
         state::gMouseY < Bottom(item);
}

// Shifting as unsigned lets bit 31 be read like any other; bit must be 0-31.
bool Bit(int32_t mask, int bit) { return ((static_cast<uint32_t>(mask) >> bit) & 1u) != 0; }

// Built in unsigned arithmetic so setting or clearing bit 31 never overflows a signed value.
int32_t WithBit(int32_t mask, int bit, bool on) {
  const uint32_t m = 1u << bit;
  return static_cast<int32_t>(on ? static_cast<uint32_t>(mask) | m : static_cast<uint32_t>(mask) & ~m);
}

// The old graph is released before the new one is made from the soft image; a soft image of -1
// gives whatever the kit returns for it, which the draws then treat as absent.
void Remake(int32_t& graph, int32_t soft) {
  platform::KitReleaseGraph(graph);
  graph = platform::KitCreateGraphFromSoftImage(soft);
}

// -1 marks a picture that is not there; the highlight, sample and hover pictures are all optional
// this way.
int LoadOptional(const char* name) {
  return resources::CanLoadPicture(name) ? resources::LoadSystemPicture(name) : -1;
}

// The base, selection and highlight pictures of a page.
void ReleasePagePictures() {
  ConfigScreenState& s = Screen();
  for (int32_t* graph : {&s.baseGraph, &s.selectionGraph, &s.highlightGraph}) platform::KitReleaseGraph(*graph);
  for (int32_t* soft : {&s.baseSoft, &s.selectionSoft, &s.highlightSoft}) platform::KitReleaseSoftImage(*soft);
}

// Page 2 uses the "sys_pv" pictures, page 1 the "sys_cfg" ones. Only soft images are loaded here,
// so RebuildConfigGraphs must follow before anything is drawn.
void LoadPagePictures(bool page2) {
  ConfigScreenState& s = Screen();
  ReleasePagePictures();
  s.baseSoft = resources::LoadSystemPicture(page2 ? "sys_pv1" : "sys_cfg1");
  s.selectionSoft = resources::LoadSystemPicture(page2 ? "sys_pv2" : "sys_cfg2");
  s.highlightSoft = LoadOptional(page2 ? "sys_pv4" : "sys_cfg4");
  s.page2 = page2;
}

// Every picture the screen owns: the page's three, the knob, the sample and all hover pictures.
void ReleasePictures() {
  ConfigScreenState& s = Screen();
  ReleasePagePictures();
  for (int32_t* graph : {&s.knobGraph, &s.sampleGraph}) platform::KitReleaseGraph(*graph);
  for (int32_t* soft : {&s.knobSoft, &s.sampleSoft}) platform::KitReleaseSoftImage(*soft);
  for (int i = 0; i < kConfigHoverPictures; ++i) {
    platform::KitReleaseGraph(s.hoverGraphs[static_cast<std::size_t>(i)]);
    platform::KitReleaseSoftImage(s.hoverSofts[static_cast<std::size_t>(i)]);
  }
}

// Reloads the pictures of the chosen page and remakes all graphs, which also drops the font
// chooser's graphs.
void ShowPage(bool page2) {
  LoadPagePictures(page2);
  RebuildConfigGraphs();
}

// The hover picture of an item, or -1 when it names none or that picture is missing.
int HoverGraph(int item) {
  const int k = state::gConfigItemHoverPictures[item];
  if (k < 1 || k > kConfigHoverPictures) return -1;
  return Screen().hoverGraphs[static_cast<std::size_t>(k - 1)];
}

// hovered holds item + 1, so 0 means nothing under the pointer.
bool Hovered(int item) { return Screen().hovered == item + 1; }
// Toggles with no hover picture of their own are drawn selected while hovered, so the pointer
// still shows on them.
bool HoveredWithoutPicture(int item) { return Hovered(item) && HoverGraph(item) < 0; }

void PlaySound(int number) { sound::PlaySystemSound(number); }

// Reloads the text window picture, which every change to the tint settings needs before it shows.
void Retint() { presentation::LoadTextWindowPicture(1); }

void ApplyTextSpeed() {
  if (gTextSpeedApplier) gTextSpeedApplier();
}

// The setting a slider edits and what must follow a change of it.
enum class Follow { None, Volumes, Tint };
// A slot of -1 means the item is not a slider.
struct SliderSetting {
  int slot = -1;
  Follow follow = Follow::None;
};

// For example item 25 edits Volumes + 2, voice slider 105 edits VoiceVolumes + 5, and red slider
// 84 edits WindowTint0 + 2 while blue slider 86 edits WindowTint0.
SliderSetting SettingOfSlider(int item) {
  if (item >= 23 && item <= 27) return {G::Volumes + item - 23, Follow::Volumes};
  if (item == kItemWindowOpacity) return {G::WindowOpacity, Follow::None};
  if (item == kItemAutoSpeed) return {G::AutoSpeed, Follow::None};
  if (item == kItemTextSpeed) return {G::TextSpeed, Follow::None};
  // The tint sliders run red, green, blue; the settings hold blue, green, red.
  if (item >= 84 && item <= 86) return {G::WindowTint0 + 86 - item, Follow::Tint};
  if (item >= kItemVoiceSliders && item < kItemVoiceTests) return {G::VoiceVolumes + item - kItemVoiceSliders, Follow::Volumes};
  if (item == 238) return {G::VoiceRate, Follow::None};
  if (item == 239) return {G::VoiceRateH, Follow::None};
  if (item >= kItemExtendedSliders && item < kItemExtendedMutes) {
    return {G::ExtVolumes + item - kItemExtendedSliders, Follow::Volumes};
  }
  return {};
}

// Volumes are pushed to the sound channels and tint changes rebuild the window picture; other
// sliders are read where they are used.
void FollowChange(Follow follow) {
  if (follow == Follow::Volumes) sound::ApplySoundVolumes();
  if (follow == Follow::Tint) Retint();
}

// The slider under the mouse takes the mouse's value, on a click as on a drag; true
// when `item` is a slider.
bool MoveSlider(int item) {
  const SliderSetting setting = SettingOfSlider(item);
  if (setting.slot < 0) return false;
  int32_t& value = gVarBankG[setting.slot];
  // ConfigSliderValue takes the step of a hovered arrow or the value under the pointer's x.
  value = ConfigSliderValue(item, value);
  // Voice slider j is also copied to every entry whose link names j; entry 0 is never propagated,
  // since the loop stops at once when j is 0.
  if (item >= kItemVoiceSliders && item < kItemVoiceTests) {
    // Entries without controls follow the one they name.
    const int j = item - kItemVoiceSliders;
    for (int e = 0; e < state::kVoiceFilterEntries && j != 0; ++e) {
      if (state::gVoiceFilterLinks[e] == j) gVarBankG[G::VoiceVolumes + e] = value;
    }
  }
  // A colour moved is the player's own colour: it is selected, as a click on the
  // switch selects it, so the sample and the window show what the slider does.
  if (setting.follow == Follow::Tint) gVarBankG[G::WindowTintOn] = 1;
  FollowChange(setting.follow);
  return true;
}

// Assumes the slot holds 0 or 1: 0 becomes 1 and 1 becomes 0.
void Flip(int slot) { gVarBankG[slot] = 1 - gVarBankG[slot]; }

// A voice entry's off switch: a pair of buttons sets and clears, a single one flips.
void ClickVoiceMute(int item) {
  // j is the voice entry: item 169 gives j = 2, and its odd offset (5) is the second of the pair,
  // which sets the bit. A lone button flips the bit; entries linked to j take the same bit.
  const int j = (item - kItemVoiceMutes) / 2;
  int32_t& mask = gVarBankG[G::VoiceMuteMask];
  bool on = !Bit(mask, j);
  if (Exists(kItemVoiceMutes + 1 + 2 * j)) on = (item - kItemVoiceMutes) % 2 == 1;
  mask = WithBit(mask, j, on);
  for (int e = 0; e < state::kVoiceFilterEntries && j != 0; ++e) {
    if (state::gVoiceFilterLinks[e] == j) mask = WithBit(mask, e, on);
  }
}

// An extended volume's mute: the odd button clears it, the even one sets it
// (or, alone, flips it).
void ClickExtendedMute(int item) {
  // Item 252 with 253 present sets bit 1; item 253 clears it; a lone even button flips the bit.
  // The drawing lights the even button while the bit is set.
  const int k = (item - kItemExtendedMutes) / 2;
  int32_t& mask = gVarBankG[G::ExtMuteMask];
  bool on = false;
  if ((item - kItemExtendedMutes) % 2 == 0) on = Exists(item + 1) || !Bit(mask, k);
  mask = WithBit(mask, k, on);
  sound::ApplyMuteSwitches();
}

// Plays the first voice entry's name with "_TEST", or "CV_TEST" when that name is empty.
void PlayVoiceTest() {
  const std::string& first = sound::gVoiceFilterNames[0];
  sound::PlayVoice(first.empty() ? std::string("CV_TEST") : first + "_TEST");
}

// Closes as a keep (settings stay), then opens the next screen; the lambdas below capture nothing,
// so they convert to this plain function pointer.
void CloseAndThen(void (*then)()) {
  CloseConfigScreen(0);
  then();
}

// The left-click action of an item (the item table).
void RunItem(int item) {
  // Sliders are tried first, so a slider item never reaches the branches below.
  if (MoveSlider(item)) return;
  // Items 0-2 are screen modes. The lock then blocks hover and clicks until TickConfigInputLock
  // has counted it down.
  if (item >= 0 && item <= 2) {
    ChangeScreenMode(item);
    Screen().inputLock = kConfigInputLockFrames;
    return;
  }
  // Two- to five-way choices: first item, count and setting.
  static constexpr struct {
    int first, count, slot;
  } kChoices[] = {
      {3, 2, G::FastText},        {5, 2, G::FastEffects},      {7, 2, G::VoiceContinues},  {9, 2, G::SmallPictureCache},
      {11, 3, G::SkipMode},       {14, 5, G::RightClickAction}, {73, 2, G::ReadTextColour}, {75, 2, G::SkipAfterChoice},
      {77, 2, G::BacklogStyle},   {79, 2, G::SoundInBackground}, {90, 5, G::TextSpeed},     {95, 5, G::AutoSpeed},
      {228, 2, G::CursorToDefault}, {231, 2, G::ScriptOption},  {233, 4, G::MovieType},
  };
  // The value stored is the item's place in its run: item 16 lies in {14, 5}, so RightClickAction
  // becomes 2.
  for (const auto& c : kChoices) {
    if (item >= c.first && item < c.first + c.count) {
      gVarBankG[c.slot] = item - c.first;
      return;
    }
  }
  // Four mute switches, one slot each, applied to the channels at once.
  if (item >= 19 && item <= 22) {
    Flip(G::MuteSwitches + item - 19);
    sound::ApplyMuteSwitches();
    return;
  }
  // With extended volumes the sixteen voice switches are bits of the VoiceOff slot; otherwise they
  // are sixteen slots flipped one by one.
  if (item >= 32 && item <= 47) {
    const int i = item - 32;
    if (Extended()) {
      gVarBankG[G::VoiceOff] = WithBit(gVarBankG[G::VoiceOff], i, !Bit(gVarBankG[G::VoiceOff], i));
    } else {
      Flip(G::VoiceOff + i);
    }
    return;
  }
  // Four linked options of four choices each: item 53 sets LinkedOptions + 1 to 1.
  if (item >= 48 && item <= 63) {
    gVarBankG[G::LinkedOptions + (item - 48) / 4] = (item - 48) % 4;
    return;
  }
  // Each voice test plays its entry's name with "_TEST".
  if (item >= kItemVoiceTests && item < kItemVoiceMutes) {
    sound::PlayVoice(sound::gVoiceFilterNames[item - kItemVoiceTests] + "_TEST");
    return;
  }
  if (item >= kItemVoiceMutes && item <= kItemLastVoiceItem) return ClickVoiceMute(item);
  if (item >= kItemExtendedMutes && item < kItemVolumeTests) return ClickExtendedMute(item);
  // Each arrow moves its extended volume by kConfigArrowStep and stops at 0 or 255.
  if (item >= kItemVolumeUp && item < kItemVolumeUp + 10) {
    int32_t& v = gVarBankG[G::ExtVolumes + item - kItemVolumeUp];
    v = std::min(v + kConfigArrowStep, 255);
    sound::ApplySoundVolumes();
    return;
  }
  if (item >= kItemVolumeDown && item < kItemVolumeDown + 10) {
    int32_t& v = gVarBankG[G::ExtVolumes + item - kItemVolumeDown];
    v = std::max(v - kConfigArrowStep, 0);
    sound::ApplySoundVolumes();
    return;
  }
  switch (item) {
    case kItemVoiceTest: PlayVoiceTest(); return;
    // The chooser takes the later hovers and clicks (see TrackConfigHover and HandleConfigClick).
    case kItemFontChooser:
      OpenFontChooser();
      // The pointer is the chooser's while it is open: no item of the page stays lit.
      Screen().hovered = 0;
      return;
    case 31: Flip(G::ScriptToggle); return;
    case kItemOk: CloseConfigScreen(0); return;
    case kItemCancel: CloseConfigScreen(1); return;
    case kItemDefaults: RestoreDefaultSettings(); return;
    case kItemToTitle:
      return CloseAndThen([] { OpenConfirmPanel(state::gConfirmTitleText, kConfirmTitle); });
    case kItemExit:
      return CloseAndThen([] { OpenConfirmPanel(state::gConfirmExitText, kConfirmExit); });
    case kItemSave: return CloseAndThen([] { OpenSaveLoadScreen(1, 0); });
    case kItemLoad: return CloseAndThen([] { OpenSaveLoadScreen(0, 0); });
    case 72: Flip(G::MuteVoiceArchive2); return;
    case kItemTintOn:
      Flip(G::WindowTintOn);
      Retint();
      return;
    case 87: sound::PlaySoundEffect("SE_TEST"); return;
    case 88: sound::PlayLoopSound("LPSE_TEST", 0); return;
    // Switches between the two pages, reloading their pictures.
    case kItemPageSwitch: ShowPage(!Screen().page2); return;
    case 230:
      Flip(G::AllSoundOff);
      sound::ApplyMuteSwitches();
      return;
    // Item 237 sets the window opacity to 0.
    case 237: gVarBankG[G::WindowOpacity] = 0; return;
    case 270: sound::PlayVoice(state::gVolTestSoundNames[0]); return;
    case 271: sound::PlaySoundEffect(state::gVolTestSoundNames[1]); return;
    case 272: sound::PlayLoopSound(state::gVolTestSoundNames[2], 0); return;
    case 273: sound::PlaySystemSound(sound::SystemSound::Click); return;
    case 274: sound::PlayBackgroundVoices(state::gVolTestSoundNames[4]); return;
    // A preset that turns several settings on at once and sets the text speed to 255.
    case kItemPreset:
      gVarBankG[G::WindowTintOn] = 1;
      gVarBankG[G::FastEffects] = 1;
      gVarBankG[G::SkipAfterChoice] = 1;
      gVarBankG[G::SkipMode] = 1;
      gVarBankG[G::TextSpeed] = 255;
      return;
    default: return;
  }
}

// Items 0-86 click, except the voice test, OK and cancel; of the higher items only the voice and
// extended mutes (164-269) click.
bool ClickSounds(int item) {
  if (item >= 0 && item <= 86) return item != kItemVoiceTest && item != kItemOk && item != kItemCancel;
  return item >= kItemVoiceMutes && item < kItemVolumeTests;
}

// The item under the mouse and the part of it, or -1.
int FindHoveredItem(int* part) {
  // On page 2 the loop starts at item 100, so the page switch (89) is tested on its own first or
  // it could never be hovered there.
  const ConfigScreenState& s = Screen();
  *part = kSliderBody;
  const bool paged = Exists(kItemPageSwitch);
  if (s.page2 && paged && MouseIn(kItemPageSwitch)) return kItemPageSwitch;
  const int* a = state::gSliderArrowGeometryA;
  const int mx = state::gMouseX, my = state::gMouseY;
  // The lowest-numbered item under the pointer wins when rectangles overlap.
  for (int item = s.page2 ? kItemVoiceSliders : 0; item < state::kConfigItemCount; ++item) {
    if (!Exists(item)) continue;
    // With a page switch, the voice items 100-227 belong to page 2 only and every other item to
    // page 1 only.
    if (paged && (item >= kItemVoiceSliders && item <= kItemLastVoiceItem) != s.page2) continue;
    if (MouseIn(item)) return item;
    // Kind 2 is a slider with arrows: (a[0], a[1]) and (a[2], a[3]) place the left and right
    // arrows from the item's top-left, a[4] x a[5] is their size.
    if (state::gConfigItemKinds[item] != 2) continue;
    if (InRect(mx, my, Left(item) + a[0], Top(item) + a[1], a[4], a[5])) {
      *part = kSliderLeftArrow;
      return item;
    }
    if (InRect(mx, my, Left(item) + a[2], Top(item) + a[3], a[4], a[5])) {
      *part = kSliderRightArrow;
      return item;
    }
  }
  return -1;
}

// Part of `graph` drawn at the same place it has in the picture.
void DrawInPlace(int graph, int x, int y, int width, int height) {
  // Source and destination share coordinates, so the piece lands where it sits in the picture,
  // shifted by the draw origin.
  platform::KitDrawGraphPart(state::gDrawOriginX + x, state::gDrawOriginY + y, x, y, width, height, graph, 1, 0);
}

// The choice `value` of a run of `count` items from `first`; nothing for a value outside the run.
void DrawChoice(int first, int count, int32_t value) {
  if (value >= 0 && value < count) DrawConfigItemSelected(first + value);
}

void DrawSliderIfPresent(int item, int32_t value) {
  if (Exists(item)) DrawConfigSlider(item, value);
}

// A voice entry with a mute pair lights the first button while its bit is clear and the second
// while set; a single button is lit only while set.
void DrawVoiceEntries() {
  const int32_t mask = gVarBankG[G::VoiceMuteMask];
  for (int j = 0; j < state::kVoiceFilterEntries; ++j) {
    DrawSliderIfPresent(kItemVoiceSliders + j, gVarBankG[G::VoiceVolumes + j]);
    const int off = kItemVoiceMutes + 2 * j;
    if (Exists(off + 1)) {
      DrawConfigItemSelected(off + (Bit(mask, j) ? 1 : 0));
    } else if (Bit(mask, j)) {
      DrawConfigItemSelected(off);
    }
  }
}

void DrawFirstPage() {
  const int32_t* g = gVarBankG;
  const int32_t marked = state::gConfigScreenOption;
  // The current screen mode is kept outside the settings bank.
  DrawChoice(0, 3, state::gScreenMode);
  DrawChoice(3, 2, g[G::FastText]);
  DrawChoice(5, 2, g[G::FastEffects]);
  DrawChoice(7, 2, g[G::VoiceContinues]);
  DrawChoice(9, 2, g[G::SmallPictureCache]);
  DrawChoice(11, 3, g[G::SkipMode]);
  DrawChoice(14, 5, g[G::RightClickAction]);
  DrawChoice(228, 2, g[G::CursorToDefault]);
  DrawChoice(231, 2, g[G::ScriptOption]);
  DrawChoice(233, 4, g[G::MovieType]);
  DrawSliderIfPresent(238, g[G::VoiceRate]);
  DrawSliderIfPresent(239, g[G::VoiceRateH]);
  if (!Extended()) {
    for (int i = 0; i < 4; ++i) {
      if (g[G::MuteSwitches + i] == marked) DrawConfigItemSelected(19 + i);
    }
  } else {
    // In extended mode each pair lights its even button while the mute bit is set and its odd one
    // while clear.
    for (int k = 0; k < 10; ++k) {
      DrawConfigItemSelected(kItemExtendedMutes + 2 * k + (Bit(g[G::ExtMuteMask], k) ? 0 : 1));
    }
  }
  if (g[G::ScriptToggle] != 0) DrawConfigItemSelected(31);
  // In extended mode a switch is lit while its bit equals the reverse flag; otherwise it is lit
  // while its slot is 0.
  const bool reverse = state::gSystemDefs.filterReverse != 0;
  for (int i = 0; i < 16; ++i) {
    const bool on = Extended() ? Bit(g[G::VoiceOff], i) == reverse : g[G::VoiceOff + i] == 0;
    if (on || HoveredWithoutPicture(32 + i)) DrawConfigItemSelected(32 + i);
  }
  if (g[G::MuteVoiceArchive2] == 0 || HoveredWithoutPicture(72)) DrawConfigItemSelected(72);
  for (int k = 0; k < 4; ++k) DrawChoice(48 + 4 * k, 4, g[G::LinkedOptions + k]);
  DrawChoice(73, 2, g[G::ReadTextColour]);
  DrawChoice(75, 2, g[G::SkipAfterChoice]);
  DrawChoice(77, 2, g[G::BacklogStyle]);
  DrawChoice(79, 2, g[G::SoundInBackground]);
  if (g[G::AllSoundOff] == marked) DrawConfigItemSelected(230);
  if (!Extended()) {
    for (int i = 0; i < 5; ++i) DrawSliderIfPresent(23 + i, g[G::Volumes + i]);
  } else {
    for (int i = 0; i < 10; ++i) DrawSliderIfPresent(kItemExtendedSliders + i, g[G::ExtVolumes + i]);
  }
  // Without a page switch the voice entries live on the first page.
  if (!Exists(kItemPageSwitch)) DrawVoiceEntries();
  DrawSliderIfPresent(kItemWindowOpacity, g[G::WindowOpacity]);
  // When a run of speed buttons exists it is drawn instead of the slider.
  if (Exists(kItemAutoSpeedButtons)) {
    DrawChoice(kItemAutoSpeedButtons, 5, g[G::AutoSpeed]);
  } else {
    DrawSliderIfPresent(kItemAutoSpeed, g[G::AutoSpeed]);
  }
  if (Exists(kItemTextSpeedButtons)) {
    DrawChoice(kItemTextSpeedButtons, 5, g[G::TextSpeed]);
  } else {
    DrawSliderIfPresent(kItemTextSpeed, g[G::TextSpeed]);
  }
  DrawChoice(kItemTintOn, 2, g[G::WindowTintOn]);
  // The three colour sliders are drawn only when the tint switch exists.
  if (Exists(kItemTintOn)) {
    for (int item = 84; item <= 86; ++item) DrawSliderIfPresent(item, g[SettingOfSlider(item).slot]);
  }
  if (Exists(kItemSample) || state::gSystemDefs.sampleWindowType != 0) DrawConfigSample();
  // The hover picture comes last, above the choices and sliders.
  if (Screen().hovered != 0) DrawConfigItemHover(Screen().hovered - 1);
}

// The page with the item under the pointer lit.
void DrawPage() {
  // Without a hover picture the hovered item is lit from the highlight picture at full opacity, or
  // from the selection picture at half.
  const ConfigScreenState& s = Screen();
  if (s.hovered != 0) {
    const int item = s.hovered - 1;
    if (HoverGraph(item) < 0) {
      const bool highlight = s.highlightGraph >= 0;
      if (!highlight) platform::KitSetBlendMode(1, kHalfAlpha);
      DrawInPlace(highlight ? s.highlightGraph : s.selectionGraph, Left(item), Top(item), Right(item) - Left(item),
                  Bottom(item) - Top(item));
      platform::KitSetBlendMode(1, 255);
    }
  }
  // Page 2 holds only the voice entries.
  if (s.page2) {
    DrawVoiceEntries();
    return;
  }
  DrawFirstPage();
}

// The sample window's draws stay inside item 82's rectangle.
void DrawInSample(int graph, int x, int y, int srcX, int srcY, int width, int height) {
  // Clips to the sample's rectangle: a draw starting 5 pixels left of it moves its source 5 pixels
  // right and starts at the edge; right and bottom are cut at the rectangle's.
  const int left = Left(kItemSample), top = Top(kItemSample);
  const int right = std::min(x + width, Right(kItemSample));
  const int bottom = std::min(y + height, Bottom(kItemSample));
  if (x < left) {
    srcX += left - x;
    x = left;
  }
  if (y < top) {
    srcY += top - y;
    y = top;
  }
  platform::KitDrawGraphPart(state::gDrawOriginX + x, state::gDrawOriginY + y, srcX, srcY, right - x, bottom - y, graph,
                             1, 0);
}

}  // namespace

void SetTextSpeedApplier(void (*apply)()) { gTextSpeedApplier = apply; }

// Nothing opens while a frame animation is running.
void OpenConfigScreen(int arg) {
  if (presentation::gFrameAnim.fps != 0) return;
  ConfigScreenState& s = Screen();
  // A hidden window is faded back in before the screen takes over.
  if (state::gSubScreen == state::kSubWindowHidden) {
    presentation::StartWindowOpenFade(kWindowShowTime);
    state::gSubScreen = state::kSubNone;
  }
  UpdateWindowMenuState(3);
  presentation::FinishMessageDisplay();
  if (arg == 0) presentation::StartTransition(kOpeningTransition);
  PlaySound(sound::SystemSound::Open);

  // Releases what an earlier opening left before loading again.
  ReleasePictures();
  LoadPagePictures(false);
  s.knobSoft = resources::LoadSystemPicture("sys_cfg3");
  s.sampleSoft = LoadOptional("sys_cfg_sample");
  int knobHeight = 0;
  s.knobWidth = 0;
  // The knob's width places the knob in DrawConfigSlider and narrows the track in
  // ConfigSliderValue.
  platform::KitGetSoftImageSize(s.knobSoft, &s.knobWidth, &knobHeight);
  for (int i = 0; i < kConfigHoverPictures; ++i) {
    char name[32];
    // Hover pictures are named CFG_OM1, CFG_OM2 and so on; missing ones stay -1.
    std::snprintf(name, sizeof name, "CFG_OM%d", i + 1);
    s.hoverSofts[static_cast<std::size_t>(i)] = LoadOptional(name);
  }
  RebuildConfigGraphs();

  // A variable number of 0 means the option does not exist (not V0).
  for (int k = 0; k < 4; ++k) {
    const int variable = state::gConfigOptionVariables[k];
    if (variable != 0) gVarBankG[G::LinkedOptions + k] = state::ReadVariableOrRandom(variable);
  }
  // The copy a cancel restores, together with the screen mode saved next.
  std::copy_n(gVarBankG, kConfigSettings, s.savedSettings);
  s.savedScreenMode = state::gScreenMode;
  // A nonzero arrow width turns each existing slider in the list into kind 2 in the shared table,
  // so FindHoveredItem tests its arrows.
  if (state::gSliderArrowGeometryA[4] != 0) {
    for (int item : kArrowSliders) {
      if (Exists(item)) state::gConfigItemKinds[item] = 2;
    }
  }
  s.dragging = false;
  s.hovered = 0;
  s.hoveredPart = kSliderBody;
  s.inputLock = 0;
  // Set last: hover and click handling run only while the sub-screen is the configuration.
  state::gSubScreen = state::kSubConfig;
}

void CloseConfigScreen(int cancel) {
  ConfigScreenState& s = Screen();
  // The chooser is cancelled before its page's pictures go away.
  if (gFontChooser.open) CancelFontChooser();
  ReleasePictures();
  s.dragging = false;
  s.hovered = 0;
  s.page2 = false;
  state::gSubScreen = state::kSubNone;
  UpdateWindowMenuState(0);
  if (cancel != 0) {
    PlaySound(sound::SystemSound::Cancel);
    // Compared before the copy is put back, since afterwards the slots from WindowTint0 through
    // WindowTintOn would always match.
    const bool tintChanged = !std::equal(gVarBankG + G::WindowTint0, gVarBankG + G::WindowTintOn + 1,
                                         s.savedSettings + G::WindowTint0);
    std::copy_n(s.savedSettings, kConfigSettings, gVarBankG);
    ChangeScreenMode(s.savedScreenMode);
    sound::ApplyMuteSwitches();
    // The volumes and the window's tint went live; they go back with the settings.
    sound::ApplySoundVolumes();
    if (tintChanged) Retint();
  } else {
    PlaySound(sound::SystemSound::Confirm);
    // Only a keep stores the screen mode and movie type.
    state::WriteUserInt("CFG_SCR", state::gScreenMode);
    state::WriteUserInt("MOVIE_TYPE", gVarBankG[G::MovieType]);
  }
  // Written after a cancel has put the settings back, so the store keeps what the game keeps.
  state::WriteUserInt("SOUND_GLOBAL", gVarBankG[G::SoundInBackground]);
  // Linked options go back to their variables either way, after a cancel as restored.
  for (int k = 0; k < 4; ++k) {
    const int variable = state::gConfigOptionVariables[k];
    if (variable != 0) state::WriteVariable(variable, gVarBankG[G::LinkedOptions + k]);
  }
  // The background voices and the loop sound restart, and the test voice and effect stop, before
  // the game is saved.
  sound::PlayBackgroundVoices(sound::gBackgroundVoiceName);
  if (!sound::gLoopSoundName.empty()) sound::PlayLoopSound(sound::gLoopSoundName, 0);
  ApplyTextSpeed();
  sound::StopVoice();
  sound::StopSoundEffect();
  SaveGame(0);
}

void DrawConfigScreen() {
  ConfigScreenState& s = Screen();
  platform::KitSetBlendMode(1, 255);
  int w = 0, h = 0;
  // A nonzero result from the size query means the base graph is unusable, so it is remade from
  // its soft image before drawing.
  if (platform::KitGetGraphSize(s.baseGraph, &w, &h) != 0) Remake(s.baseGraph, s.baseSoft);
  platform::KitDrawGraph(state::gDrawOriginX, state::gDrawOriginY, s.baseGraph, 1);
  DrawPage();
  // The chooser stands over the page, which keeps its knobs, frames and labels.
  if (gFontChooser.open) DrawFontChooser();
}

// Each pass sets the hovered item (0 when none) and its part; while the button is held the hovered
// item takes the pointer's value, which only sliders use.
void TrackConfigHover() {
  ConfigScreenState& s = Screen();
  if (state::gSubScreen != state::kSubConfig || s.inputLock > 0) return;
  if (gFontChooser.open) {
    TrackFontChooserHover();
    return;
  }
  int part = kSliderBody;
  const int item = FindHoveredItem(&part);
  s.hovered = item + 1;
  s.hoveredPart = item >= 0 ? part : kSliderBody;
  if (s.dragging && item >= 0) MoveSlider(item);
}

void HandleConfigClick(int buttons) {
  ConfigScreenState& s = Screen();
  if (state::gSubScreen != state::kSubConfig || s.inputLock > 0) return;
  if (gFontChooser.open) {
    HandleFontChooserClick(buttons);
    return;
  }
  // A right click goes back from page 2, or closes the screen as a cancel when a cancel item
  // exists and as a keep otherwise.
  if ((buttons & platform::kMouseRight) != 0) {
    if (s.page2) {
      PlaySound(sound::SystemSound::Cancel);
      ShowPage(false);
    } else {
      CloseConfigScreen(Exists(kItemCancel) ? 1 : 0);
    }
    return;
  }
  if ((buttons & platform::kMouseLeft) == 0 || s.hovered == 0) return;
  const int item = s.hovered - 1;
  // Any left click starts a drag; HandleConfigRelease ends it.
  s.dragging = true;
  if (ClickSounds(item)) PlaySound(sound::SystemSound::Click);
  RunItem(item);
}

void HandleConfigRelease() { Screen().dragging = false; }

void TickConfigInputLock() {
  int32_t& lock = Screen().inputLock;
  if (lock > 0) --lock;
}

// Remakes every graph from its soft image; the font chooser's own graphs are dropped as well.
void RebuildConfigGraphs() {
  ConfigScreenState& s = Screen();
  Remake(s.baseGraph, s.baseSoft);
  Remake(s.selectionGraph, s.selectionSoft);
  Remake(s.knobGraph, s.knobSoft);
  Remake(s.highlightGraph, s.highlightSoft);
  Remake(s.sampleGraph, s.sampleSoft);
  for (int i = 0; i < kConfigHoverPictures; ++i) {
    Remake(s.hoverGraphs[static_cast<std::size_t>(i)], s.hoverSofts[static_cast<std::size_t>(i)]);
  }
  DropFontChooser();
}

// Starts from the table's defaults and then sets the screen's own: switches off, volumes from the
// configuration record (or the sound defaults when extended), masks cleared, all applied to sound
// at once.
void RestoreDefaultSettings() {
  int32_t* g = gVarBankG;
  state::ApplySettingDefaults();
  // The tint's switch goes back with its colours: a switch left on would tint the
  // window with the default colours, which no player chose.
  for (int slot : {G::FastText, G::FastEffects, G::SmallPictureCache, G::ScriptToggle, G::AllSoundOff, G::WindowTintOn}) {
    g[slot] = 0;
  }
  std::fill_n(g + G::MuteSwitches, 4, 0);
  std::copy_n(state::gConfig.defaultVolumes, 5, g + G::Volumes);
  if (Extended()) {
    std::copy_n(sound::gVolumeDefault, 10, g + G::ExtVolumes);
    g[G::ExtMuteMask] = 0;
    g[G::VoiceOff] = 0;
  } else {
    std::fill_n(g + G::VoiceOff, 16, 0);
  }
  std::copy_n(state::gConfig.voiceVolumeDefaults, state::kVoiceFilterEntries, g + G::VoiceVolumes);
  std::fill_n(g + G::LinkedOptions, 4, 0);
  g[G::VoiceMuteMask] = 0;
  sound::ApplySoundVolumes();
  sound::ResumeAllSound();
  // The sample and the window show the settings now held.
  Retint();
}

// Draws the item's rectangle from the selection picture; absent items draw nothing.
void DrawConfigItemSelected(int item) {
  if (!Exists(item)) return;
  DrawInPlace(Screen().selectionGraph, Left(item), Top(item), Right(item) - Left(item), Bottom(item) - Top(item));
}

// Draws the item's hover picture at its top-left plus the table's offsets.
void DrawConfigItemHover(int item) {
  if (item < 0 || item >= state::kConfigItemCount) return;
  const int graph = HoverGraph(item);
  if (graph < 0) return;
  platform::KitDrawGraph(state::gDrawOriginX + Left(item) + state::gConfigItemHoverXs[item],
                         state::gDrawOriginY + Top(item) + state::gConfigItemHoverYs[item], graph, 1);
}

// With a bar step the bar's width is rounded down to the step: width 200, value 128 and step 4
// give 128 x 200 / 256 = 100, then 25 steps, then 100 pixels; value 1 gives 0, raised to 1 so a
// nonzero value always shows. Without a step the knob moves: value 255, width 200 and knob 20 put
// it at 255 x 180 / 256 = 179.
void DrawConfigSlider(int item, int value) {
  if (item < 0 || item >= state::kConfigItemCount) return;
  const ConfigScreenState& s = Screen();
  const int left = Left(item), top = Top(item), width = Right(item) - left;
  // Settings come from saved data: whatever they hold, the arithmetic stays in range.
  value = std::clamp(value, 0, 255);
  const int step = state::gSystemDefs.sliderBarStep;
  if (step != 0) {
    // A negative step draws no bar.
    int bar = step > 0 ? step * (value * width / 256 / step) : 0;
    if (step > 0 && bar < 1 && value != 0) bar = 1;
    DrawInPlace(s.selectionGraph, left, top, bar, Bottom(item) - top);
  } else {
    platform::KitDrawGraph(state::gDrawOriginX + left + value * (width - s.knobWidth) / 256, state::gDrawOriginY + top,
                           s.knobGraph, 1);
  }
  // A hovered arrow of the slider is lit from the selection picture.
  if (!Hovered(item) || s.hoveredPart == kSliderBody) return;
  const int* a = state::gSliderArrowGeometryA;
  const bool leftArrow = s.hoveredPart == kSliderLeftArrow;
  DrawInPlace(s.selectionGraph, left + (leftArrow ? a[0] : a[2]), top + (leftArrow ? a[1] : a[3]), a[4], a[5]);
}

// Type 1 shows the selection picture at the window's opacity. Type 0 draws the sample picture (or
// the game background at the window's position), the text window at the window's opacity, then the
// second window picture at the text offsets. Other types draw nothing.
void DrawConfigSample() {
  const ConfigScreenState& s = Screen();
  const int left = Left(kItemSample), top = Top(kItemSample);
  const int width = Right(kItemSample) - left, height = Bottom(kItemSample) - top;
  switch (state::gSystemDefs.sampleWindowType) {
    case 1:
      platform::KitSetBlendMode(1, gVarBankG[G::WindowOpacity]);
      DrawInSample(s.selectionGraph, left, top, left, top, width, height);
      break;
    case 0:
      platform::KitSetBlendMode(1, 255);
      if (s.sampleGraph >= 0) {
        DrawInSample(s.sampleGraph, left, top, 0, 0, width, height);
      } else {
        DrawInSample(presentation::gBgGraph, left, top, gVarBankS[Window::WindowX], gVarBankS[Window::WindowY], width,
                     height);
      }
      platform::KitSetBlendMode(1, gVarBankG[G::WindowOpacity]);
      DrawInSample(presentation::gTextWindowGraph, left, top, 0, 0, width, height);
      platform::KitSetBlendMode(1, 255);
      DrawInSample(presentation::gTextWindow2Graph, left + gVarBankS[Window::TextOffsetX],
                   top + gVarBankS[Window::TextOffsetY], 0, 0, width, height);
      break;
    default: break;
  }
  platform::KitSetBlendMode(1, 255);
}

// A hovered arrow steps the value and stops at 0 or 255. Otherwise the pointer maps onto the
// track: left 100, right 300 and knob 20 leave a 180-pixel track, so x = 190 gives 80 x 255 / 180
// = 113, below x 110 gives 0 and from 290 gives 255.
int ConfigSliderValue(int item, int current) {
  current = std::clamp(current, 0, 255);
  if (item < 0 || item >= state::kConfigItemCount) return current;
  const ConfigScreenState& s = Screen();
  if (Hovered(item) && s.hoveredPart == kSliderLeftArrow) return std::max(current - kConfigArrowStep, 0);
  if (Hovered(item) && s.hoveredPart == kSliderRightArrow) return std::min(current + kConfigArrowStep, 255);
  const int knob = state::gSystemDefs.sliderBarStep != 0 ? 0 : s.knobWidth;
  const int left = Left(item), right = Right(item);
  const int x = state::gMouseX;
  if (x < left + knob / 2) return 0;
  if (x >= right - knob / 2) return 255;
  // A knob as wide as the slider leaves no track: the mouse is past its left half.
  const int track = right - left - knob;
  if (track <= 0) return 255;
  return std::clamp((x - left - knob / 2) * 255 / track, 0, 255);
}

}  // namespace koru::screens
