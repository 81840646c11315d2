/*
 * Turns the definition scripts into the system screen layout. LoadSystemDefinitions sets the
 * default confirm texts, replaces the ones that _sys_mes names, clears the speed button counts and
 * then reads _system. When the config enables extended volumes, it builds their items afterwards.
 * Each _system line is keyed by its first field and writes either ConfigItem rectangles or fields
 * of gSystemDefs; keys that are not matched whole go through a prefix match. Order matters:
 * FILTER_ lines must come before the FLT lines that read them, and ApplyExtendedVolumeItems uses
 * what the VOL_ lines stored.
 */
#include "core/definition_reader.h"

#include <algorithm>
#include <string_view>

#include "core/new_game.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/font_atlas.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "script/slots.h"
#include "sound/volumes.h"
#include "state/error_scope.h"
#include "state/sys_slots.h"
#include "state/system_definitions.h"
#include "state/variables.h"

namespace koru::core {
namespace {

using resources::GetParamField;
using resources::GetParamFieldNumber;

// Definition numbers are positions, sizes, counts and small values. Each is
// held to +-2^20, far beyond any screen, so that the sums and differences the
// items are built from (and products with a 0-255 value) stay inside 32 bits.
constexpr int32_t kDefinitionNumberLimit = 1 << 20;

// Example: a field of 5000000 becomes 1048576.
int32_t Number(const std::string& line, int field) {
  return std::clamp(GetParamFieldNumber(line, field), -kDefinitionNumberLimit, kDefinitionNumberLimit);
}

// An item of the ConfigItem table present at (left, top) with the size given.
void PutItem(int item, int32_t left, int32_t top, int32_t width, int32_t height, int32_t kind = 1) {
  // Item numbers outside the table are ignored. Right and bottom are stored as left + width and
  // top + height. Kind 0 marks an absent item, kind 2 is used by the voice volume items, and 1 is
  // the default.
  if (item < 0 || item >= state::kConfigItemCount) return;
  state::gConfigItemLefts[item] = left;
  state::gConfigItemTops[item] = top;
  state::gConfigItemRights[item] = left + width;
  state::gConfigItemBottoms[item] = top + height;
  state::gConfigItemKinds[item] = kind;
}

// The fields are left, top, right and bottom; they are turned into a width and height only for
// PutItem, which stores them back unchanged.
void PutItemRect(int item, const std::string& line, int firstField) {
  const int32_t left = Number(line, firstField);
  const int32_t top = Number(line, firstField + 1);
  PutItem(item, left, top, Number(line, firstField + 2) - left, Number(line, firstField + 3) - top);
}

void RemoveItem(int item) {
  if (item >= 0 && item < state::kConfigItemCount) state::gConfigItemKinds[item] = 0;
}

state::ConfigRect RectFrom(const std::string& line, int firstField) {
  return {Number(line, firstField), Number(line, firstField + 1), Number(line, firstField + 2),
          Number(line, firstField + 3)};
}

// fields is the count of numbers after the key: 2 reads the size only, 4 adds one offset and 6
// adds a second; offsets that are not read keep DefinitionControl's defaults.
state::DefinitionControl ControlFrom(const std::string& line, int fields) {
  state::DefinitionControl c;
  c.width = Number(line, 1);
  c.height = Number(line, 2);
  if (fields > 2) {
    c.dx = Number(line, 3);
    c.dy = Number(line, 4);
  }
  if (fields > 4) {
    c.dx2 = Number(line, 5);
    c.dy2 = Number(line, 6);
  }
  return c;
}

// "TEXT_SPD" and "AUTO_SPD": count, default, w, h, then (x, y, value) per button.
void ApplySpeedButtons(const std::string& line, int firstItem, int32_t& count, int32_t* values, int defaultIndex) {
  // A count outside 0..kMaxSpeedButtons drops the whole line and keeps the earlier buttons.
  // Example: a count of 3 reads its buttons from fields 5-7, 8-10 and 11-13 as items firstItem to
  // firstItem + 2.
  const int32_t n = Number(line, 1);
  if (n < 0 || n > state::kMaxSpeedButtons) return;
  count = n;
  state::gConfig.settingDefaults[defaultIndex] = Number(line, 2);
  const int32_t w = Number(line, 3);
  const int32_t h = Number(line, 4);
  for (int i = 0; i < n; ++i) {
    PutItem(firstItem + i, Number(line, 5 + 3 * i), Number(line, 6 + 3 * i), w, h);
    values[i] = Number(line, 7 + 3 * i);
  }
  // The text speed is applied again because the values table has just changed.
  ApplyTextSpeed();
}

// "GAIJI": each two-byte character of the text is drawn from the picture of that name.
void ApplyGaiji(const std::string& line) {
  using presentation::gGaijiGraphs;
  const std::string text = GetParamField(line, 1);
  // Text too long is rejected before any old picture is freed.
  if (text.size() > 2 * static_cast<std::size_t>(presentation::kGaijiMax)) return;
  // Every old soft image is deleted and its slot reset to -1, so slots the new text does not fill
  // hold none.
  for (int32_t& soft : gGaijiGraphs) {
    if (soft >= 0) platform::KitDeleteSoftImage(soft);
    soft = -1;
  }
  presentation::gGaijiChars = text;
  // Slot k takes bytes 2k and 2k+1. A pair that does not start with a lead byte leaves its slot at
  // -1, and a trailing odd byte is ignored.
  for (std::size_t k = 0; 2 * k + 1 < text.size(); ++k) {
    if (!platform::IsSjisLeadByte(static_cast<unsigned char>(text[2 * k]))) continue;
    gGaijiGraphs[k] = resources::LoadPicture(std::string_view(text).substr(2 * k, 2));
  }
}

// "CFG_OM": first, count, picture, dx, dy for the hover pictures of a run of items.
void ApplyHoverPictures(const std::string& line) {
  const int32_t first = Number(line, 1);
  const int32_t count = Number(line, 2);
  // Written as count > size - first, so first + count is never formed out of range. Every item in
  // the run shares one picture and one offset.
  if (first < 0 || count < 0 || count > state::kConfigItemCount - first) return;
  for (int item = first; item < first + count; ++item) {
    state::gConfigItemHoverPictures[item] = Number(line, 3);
    state::gConfigItemHoverXs[item] = Number(line, 4);
    state::gConfigItemHoverYs[item] = Number(line, 5);
  }
}

// A voice entry line "FLTnn": name, x, y, volume.
void ApplyVoiceEntry(const std::string& key, const std::string& line) {
  // The two characters after FLT number the entry; when the first is not a digit the line is
  // dropped.
  const std::string_view digits = std::string_view(key).substr(3, 2);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return;
  const int nn = resources::ParseScriptNumber(digits);
  if (nn < 0 || nn >= state::kVoiceFilterEntries) return;
  const state::SystemDefinitions& d = state::gSystemDefs;

  state::gVoiceFilterLinks[nn] = 0;
  sound::gVoiceFilterNames[nn] = GetParamField(line, 1);
  const int32_t x = sound::gVoiceFilterX[nn] = Number(line, 2);
  const int32_t y = sound::gVoiceFilterY[nn] = Number(line, 3);
  const int32_t volume = Number(line, 4);
  state::gConfig.voiceVolumeDefaults[nn] = volume;
  int32_t& setting = state::gVarBankG[state::SettingSlot::VoiceVolumes + nn];
  // The user's volume setting is seeded only while it is still 0.
  if (setting == 0) setting = volume;

  const state::DefinitionControl& mute = d.filterButton;
  // Items: mute 164 + 2nn with its second state at 165 + 2nn, volume slider 100 + nn (kind 2), and
  // test 132 + nn. Example: entry 3 uses 170, 171, 103 and 135.
  if (mute.width != 0) {
    PutItem(164 + 2 * nn, x + mute.dx, y + mute.dy, mute.width, mute.height);
    // When the second offset equals the first there is only one button, so the second item is
    // removed.
    if (mute.dx2 == mute.dx && mute.dy2 == mute.dy) {
      RemoveItem(165 + 2 * nn);
    } else {
      PutItem(165 + 2 * nn, x + mute.dx2, y + mute.dy2, mute.width, mute.height);
    }
  }
  if (d.filterVolume.width != 0) {
    PutItem(100 + nn, x + d.filterVolume.dx, y + d.filterVolume.dy, d.filterVolume.width, d.filterVolume.height, 2);
  }
  if (d.filterTest.width != 0) {
    PutItem(132 + nn, x + d.filterTest.dx, y + d.filterTest.dy, d.filterTest.width, d.filterTest.height);
  }
  // An x of -1 removes every item of the entry after they were placed, and y is stored as the
  // entry's link instead.
  if (x == -1) {
    for (int item : {100 + nn, 132 + nn, 164 + 2 * nn, 165 + 2 * nn}) RemoveItem(item);
    state::gVoiceFilterLinks[nn] = y;
  }
}

// "VOL_SET": n, x, y, default, muteX, muteY, mute2X, mute2Y, muteW, muteH.
void ApplyExtendedSlider(const std::string& line) {
  const int32_t n = Number(line, 1);
  if (n < 0 || n >= state::kExtendedSliders) return;
  state::SystemDefinitions& d = state::gSystemDefs;
  d.volumeBarX[n] = Number(line, 2);
  d.volumeBarY[n] = Number(line, 3);
  const int32_t volume = Number(line, 4);
  // A default of 0 reads as full volume, 255.
  sound::gVolumeDefault[n] = volume == 0 ? 255 : volume;
  d.volumeMuteX[n] = Number(line, 5);
  d.volumeMuteY[n] = Number(line, 6);
  d.volumeMute2X[n] = Number(line, 7);
  d.volumeMute2Y[n] = Number(line, 8);
  d.volumeMuteWidth[n] = Number(line, 9);
  d.volumeMuteHeight[n] = Number(line, 10);
}

// "VOL_TEST_xx": x, y, sound of test button k.
void ApplyVolumeTest(int k, const std::string& defaultSound, const std::string& line) {
  state::gSystemDefs.volumeTestX[k] = Number(line, 1);
  state::gSystemDefs.volumeTestY[k] = Number(line, 2);
  const std::string sound = GetParamField(line, 3);
  // An empty sound field falls back to the default name.
  state::gVolTestSoundNames[k] = sound.empty() ? defaultSound : sound;
}

// substr clamps the length, so a key shorter than word compares unequal.
bool StartsWith(std::string_view key, std::string_view word) { return key.substr(0, word.size()) == word; }

// The keys matched by their beginning, in the order they are tried: the first
// that matches decides ("VOL_SET" before "VOL_SE", "VOL_TEST_SIZE" before the
// test buttons).
void ApplyPrefixedKey(const std::string& key, const std::string& line) {
  // A key that matches none of these is ignored.
  state::SystemDefinitions& d = state::gSystemDefs;
  static constexpr const char* kTypeKeys[7] = {"VOL_MASTER", "VOL_BGM", "VOL_CV", "VOL_SE",
                                               "VOL_LPSE",   "VOL_SYS", "VOL_BGCV"};
  static constexpr const char* kTestKeys[state::kVolumeTestButtons] = {"VOL_TEST_CV", "VOL_TEST_SE", "VOL_TEST_LPSE",
                                                                "VOL_TEST_SYS", "VOL_TEST_BGCV"};
  if (StartsWith(key, "FLT")) return ApplyVoiceEntry(key, line);
  // The size keys read two numbers, a width and a height.
  if (StartsWith(key, "VOL_BAR_SIZE")) return void(d.volumeBarSize = ControlFrom(line, 2));
  if (StartsWith(key, "VOL_MUTE_SIZE")) return void(d.volumeMuteSize = ControlFrom(line, 2));
  if (StartsWith(key, "VOL_BTN_SIZE")) return void(d.volumeStepButtonSize = ControlFrom(line, 2));
  if (StartsWith(key, "VOL_BTN+")) {
    d.volumePlusX = Number(line, 1);
    d.volumePlusY = Number(line, 2);
    return;
  }
  if (StartsWith(key, "VOL_BTN-")) {
    d.volumeMinusX = Number(line, 1);
    d.volumeMinusY = Number(line, 2);
    return;
  }
  // Tried before the type loop so that VOL_SET is not taken as VOL_SE.
  if (StartsWith(key, "VOL_SET")) return ApplyExtendedSlider(line);
  for (int type = 0; type < 7; ++type) {
    // The loop index is the slider type: VOL_MASTER is 0 and VOL_BGCV is 6.
    if (StartsWith(key, kTypeKeys[type])) return void(sound::gVolumeSliderOfType[type] = Number(line, 1));
  }
  if (StartsWith(key, "VOL_TEST_SIZE")) return void(d.volumeTestSize = ControlFrom(line, 2));
  for (int k = 0; k < state::kVolumeTestButtons; ++k) {
    // The default sound is the key word without its "VOL_".
    if (StartsWith(key, kTestKeys[k])) return ApplyVolumeTest(k, kTestKeys[k] + 4, line);
  }
}

// A game may leave the entry out: its absence is no error to print.
void ReadDefinitionEntry(const char* name, void (*apply)(const std::string& line)) {
  // Errors are hushed only around the load and turned back on whatever its result.
  state::HushScriptErrors(true);
  const int missing = script::LoadScriptIntoSlot(name, script::ScriptSlotId::SubSlot);
  state::HushScriptErrors(false);
  // A nonzero result means the entry was not loaded, and nothing is applied.
  if (missing != 0) return;
  // The lines are read from the sub slot's strings, so nothing else may load into that slot while
  // they are applied.
  for (const std::string& line : script::gSlotStrings[script::ScriptSlotId::SubSlot].items) apply(line);
}

}  // namespace

// Keys are matched exactly with their case kept; the first entry with a matching key takes field 1
// and the search stops. CONFIRM_GRA reads three numbers, and other keys are ignored.
void ApplySysMesLine(const std::string& line) {
  if (line.empty()) return;
  static const struct {
    const char* key;
    std::string* text;
  } kTexts[] = {
      {"CONFIRM_EXIT", &state::gConfirmExitText},
      {"CONFIRM_KAISO", &state::gConfirmEndReplayText},
      {"CONFIRM_TITLE", &state::gConfirmTitleText},
      {"CONFIRM_LOAD", &state::gConfirmLoadText},
      {"CONFIRM_SAVED", &state::gConfirmSavedText},
      {"CONFIRM_QL", &state::gConfirmQuickLoadText},
      {"CONFIRM_QS", &state::gConfirmQuickSaveText},
      {"CONFIRM_DELETE", &state::gConfirmDeleteText},
      {"CONFIRM_OVERCOPY", &state::gConfirmOvercopyText},
      {"CONFIRM_OVERSAVE", &state::gConfirmOversaveText},
      {"CONFIRM_CHANGE_NAME", &state::gConfirmChangeNameText},
      {"CONFIRM_CANTSAVE", &state::gConfirmCantSaveText},
      {"CONFIRM_SAVEFAILED", &state::gConfirmSaveFailedText},
      {"CONFIRM_NOQUICKSAVE", &state::gConfirmNoQuickSaveText},
      {"CONFIRM_NOFULLSCREEN", &state::gConfirmNoFullScreenText},
  };
  const std::string key = GetParamField(line, 0);
  for (const auto& entry : kTexts) {
    if (key == entry.key) {
      *entry.text = GetParamField(line, 1);
      return;
    }
  }
  if (key == "CONFIRM_GRA") {
    for (int i = 0; i < 3; ++i) state::gConfirmImageLayout[i] = Number(line, 1 + i);
  }
}

void ApplySystemLine(const std::string& original) {
  // The whole line is upper-cased, so text fields such as sound names arrive in upper case, unlike
  // the _sys_mes texts.
  const std::string line = platform::SjisToUpper(original);
  if (line.empty()) return;
  const std::string key = GetParamField(line, 0);
  state::SystemDefinitions& d = state::gSystemDefs;
  if (key == "VOLUME_KNOB") {
    d.sliderBarStep = Number(line, 1);
  } else if (key == "TW_SAMPLE_TYPE") {
    d.sampleWindowType = Number(line, 1);
  } else if (key == "SAVE_DEL_RECT") {
    d.saveDeleteRect = RectFrom(line, 1);
  } else if (key == "TEXT_SPD") {
    // Text speed buttons are placed from item 90 onward and auto speed buttons from item 95
    // onward.
    ApplySpeedButtons(line, 90, d.textSpeedCount, d.textSpeedValues, state::kSettingDefaultTextSpeed);
  } else if (key == "AUTO_SPD") {
    ApplySpeedButtons(line, 95, d.autoSpeedCount, d.autoSpeedValues, state::kSettingDefaultAutoSpeed);
  } else if (key == "GAIJI") {
    ApplyGaiji(line);
  } else if (key == "QB_TYPE") {
    d.quickButtonType = Number(line, 1);
  } else if (key == "QB_OM_OFS") {
    d.quickButtonOnOffsetX = Number(line, 1);
    d.quickButtonOnOffsetY = Number(line, 2);
  } else if (key == "CFG_OM") {
    ApplyHoverPictures(line);
  } else if (key == "BLOG_DARK") {
    for (int i = 0; i < 4; ++i) d.backlogFillColour[i] = Number(line, 1 + i);
  } else if (key == "BLOG_TYPE") {
    d.backlogButtonType = Number(line, 1);
  } else if (key == "BLOG_EXIT") {
    d.backlogExitRect = RectFrom(line, 1);
  } else if (key == "FILTER_PAGE") {
    // The filter page rectangle becomes item 89.
    PutItemRect(89, line, 1);
  } else if (key == "FILTER_BUTTON") {
    // The filter button reads six numbers (a size and two offsets); the filter volume and test
    // controls read four.
    d.filterButton = ControlFrom(line, 6);
  } else if (key == "FILTER_VOLUME") {
    d.filterVolume = ControlFrom(line, 4);
  } else if (key == "FILTER_TEST") {
    d.filterTest = ControlFrom(line, 4);
  } else if (key == "FILTER_REVERSE") {
    d.filterReverse = Number(line, 1);
  } else if (key == "FILTER_MATCH") {
    sound::gFilterMatchPrefix = Number(line, 1);
  } else {
    ApplyPrefixedKey(key, line);
  }
}

// Bars use items 240 + n, mute buttons 250 + 2n and 251 + 2n, plus and minus 280 + n and 290 + n,
// and test buttons 270 + k. A position of (0, 0) means unset and places no item.
void ApplyExtendedVolumeItems() {
  const state::SystemDefinitions& d = state::gSystemDefs;
  for (int n = 0; n < state::kExtendedSliders; ++n) {
    const int32_t x = d.volumeBarX[n];
    const int32_t y = d.volumeBarY[n];
    if (x != 0 || y != 0) PutItem(240 + n, x, y, d.volumeBarSize.width, d.volumeBarSize.height);
    if (d.volumeMuteX[n] != 0 || d.volumeMuteY[n] != 0) {
      // A per-slider mute width gives two mute items; otherwise one item is sized by
      // VOL_MUTE_SIZE.
      if (d.volumeMuteWidth[n] != 0) {
        PutItem(250 + 2 * n, d.volumeMuteX[n], d.volumeMuteY[n], d.volumeMuteWidth[n], d.volumeMuteHeight[n]);
        PutItem(251 + 2 * n, d.volumeMute2X[n], d.volumeMute2Y[n], d.volumeMuteWidth[n], d.volumeMuteHeight[n]);
      } else {
        PutItem(250 + 2 * n, d.volumeMuteX[n], d.volumeMuteY[n], d.volumeMuteSize.width, d.volumeMuteSize.height);
      }
    }
    const state::DefinitionControl& step = d.volumeStepButtonSize;
    if (step.width != 0 && step.height != 0) {
      // Plus and minus positions are offsets from the bar's position.
      PutItem(280 + n, x + d.volumePlusX, y + d.volumePlusY, step.width, step.height);
      PutItem(290 + n, x + d.volumeMinusX, y + d.volumeMinusY, step.width, step.height);
    }
  }
  for (int k = 0; k < state::kVolumeTestButtons; ++k) {
    if (d.volumeTestX[k] != 0 || d.volumeTestY[k] != 0) {
      PutItem(270 + k, d.volumeTestX[k], d.volumeTestY[k], d.volumeTestSize.width, d.volumeTestSize.height);
    }
  }
  for (int item = 19; item <= 28; ++item) RemoveItem(item);
  for (int item : {87, 88, 230}) RemoveItem(item);
  int32_t* extVolumes = state::gVarBankG + state::SettingSlot::ExtVolumes;
  bool allZero = true;
  // All extended settings at 0 count as never set, and each one then takes its slider's default; a
  // single nonzero value keeps them all.
  for (int i = 0; i < state::kExtendedSliders; ++i) allZero = allZero && extVolumes[i] == 0;
  if (allZero) {
    for (int i = 0; i < state::kExtendedSliders; ++i) extVolumes[i] = sound::gVolumeDefault[i];
  }
}

void LoadSystemDefinitions() {
  // The defaults are set first so that _sys_mes replaces only the texts it names.
  state::gConfirmExitText = "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmEndReplayText = "\x89\xf1\x91\x7a\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmTitleText = "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmLoadText = "\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmSavedText = "\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
  state::gConfirmQuickLoadText = "\x82\x70\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmQuickSaveText = "\x82\x70\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
  state::gConfirmDeleteText = "\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmOvercopyText = "\x8f\xe3\x8f\x91\x82\xab\x83\x52\x83\x73\x81\x5b\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmOversaveText = "\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmChangeNameText = "\x96\xbc\x91\x4f\x82\xf0\x95\xcf\x8d\x58\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
  state::gConfirmCantSaveText =
      "\x92\xca\x8f\xed\x83\x5a\x81\x5b\x83\x75\x95\x73\x89\xc2\x83\x79\x81\x5b\x83\x57\x82\xc5\x82\xb7";
  state::gConfirmSaveFailedText =
      "\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";
  state::gConfirmNoQuickSaveText = "\x82\x70\x83\x5a\x81\x5b\x83\x75\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";
  // "全画面にできる画面モードがありません。\n最大化をご利用ください。"
  state::gConfirmNoFullScreenText =
      "\x91\x53\x89\xe6\x96\xca\x82\xc9\x82\xc5\x82\xab\x82\xe9\x89\xe6\x96\xca\x83\x82\x81\x5b\x83\x68\x82\xaa\x82\xa0"
      "\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x42\x0a\x8d\xc5\x91\xe5\x89\xbb\x82\xf0\x82\xb2\x97\x98\x97\x70\x82\xad"
      "\x82\xbe\x82\xb3\x82\xa2\x81\x42";
  ReadDefinitionEntry("_sys_mes", ApplySysMesLine);
  // Both counts are reset before _system, so a game with no TEXT_SPD or AUTO_SPD line has no speed
  // buttons.
  state::gSystemDefs.textSpeedCount = 0;
  state::gSystemDefs.autoSpeedCount = 0;
  ReadDefinitionEntry("_system", ApplySystemLine);
  if (state::gConfig.extendedVolumes != 0) ApplyExtendedVolumeItems();
}

}  // namespace koru::core
