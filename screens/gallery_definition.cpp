// The gallery's definition entry: the walk that numbers its pictures, the start-up
// list, the unlock, and the reading of one page into the item model
// (screens/gallery.h).
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/sprites.h"
#include "presentation/transitions.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "screens/char_viewer.h"
#include "screens/gallery.h"
#include "screens/picture_viewer.h"
#include "script/slots.h"
#include "state/error_scope.h"
#include "state/seen_pictures.h"
#include "state/variables.h"

namespace koru::screens {
namespace {

using resources::GetParamField;
using resources::GetParamFieldNumber;
using script::ScriptSlotId::SubSlot;

constexpr int kOpeningTransition = 2;
constexpr char kStartUpEntry[] = "_VIEW";
constexpr char kPageEntry[] = "_view";

// A definition line: the key before the first ":" and the whole text after it.
struct KeyValue {
  std::string_view key;
  std::string_view value;
  bool colon = false;
};

KeyValue SplitLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {line, {}, false};
  return {line.substr(0, colon), line.substr(colon + 1), true};
}

bool StartsWithDigit(std::string_view key) { return !key.empty() && key[0] >= '0' && key[0] <= '9'; }

// The pictures of a picture item: fields from `base` on, up to the first empty one.
std::vector<std::string> ItemPictures(std::string_view value, int base) {
  std::vector<std::string> fields = resources::GetParamFields(value, kViewItemFields);
  std::vector<std::string> pictures;
  for (std::size_t f = static_cast<std::size_t>(base); f < fields.size() && !fields[f].empty(); ++f) {
    pictures.push_back(std::move(fields[f]));
  }
  return pictures;
}

ViewRect ReadRect(std::string_view value) {
  return {GetParamFieldNumber(value, 0), GetParamFieldNumber(value, 1), GetParamFieldNumber(value, 2),
          GetParamFieldNumber(value, 3)};
}

// The line index of `marker`, or -1.
int FindLine(const platform::StringList& lines, std::string_view marker) {
  for (int i = 0; i < lines.Count(); ++i) {
    if (lines.At(i) == marker) return i;
  }
  return -1;
}

void ReplacePicture(int32_t& soft, std::string_view name) {
  platform::KitReleaseSoftImage(soft);
  if (!name.empty()) soft = resources::LoadPicture(name);
}

// --- ":VIEW_0" ----------------------------------------------------------------------------

void ReadSharedLine(const KeyValue& kv) {
  const std::string_view key = kv.key;
  if (key.size() == 2 && key[0] == 'M' && key[1] >= '0' && key[1] <= '9') {
    gViewPageButtonRects[static_cast<std::size_t>(key[1] - '0')] = ReadRect(kv.value);
  } else if (key == "TRACKS") {
    gViewTrackX = GetParamFieldNumber(kv.value, 0);
    gViewTrackY = GetParamFieldNumber(kv.value, 1);
    const std::vector<std::string> fields = resources::GetParamFields(kv.value, 2 + kViewTracks);
    int tracks = 0;
    for (std::size_t f = 2; f < fields.size(); ++f, ++tracks) {
      ReplacePicture(gViewTrackPictures[static_cast<std::size_t>(tracks)], fields[f]);
    }
    gViewTrackLimit = tracks + 1;
  } else if (key == "TR_LIMITED") {
    const int32_t track = GetParamFieldNumber(kv.value, 0);
    // Only the twenty tracks have a lock.
    if (track >= 1 && track <= kViewTracks && state::TestGlobalFlag(GetParamFieldNumber(kv.value, 1)) == 0) {
      gViewTrackLocked[static_cast<std::size_t>(track - 1)] = 1;
    }
  } else if (key == "TR_PREV") {
    gViewButtonRects[kButtonSp2] = ReadRect(kv.value);
  } else if (key == "TR_NEXT") {
    gViewButtonRects[kButtonTrackNext] = ReadRect(kv.value);
  } else if (key == "STOP") {
    gViewButtonRects[kButtonStop] = ReadRect(kv.value);
  } else if (key == "PAUSE") {
    gViewButtonRects[kButtonPause] = ReadRect(kv.value);
  } else if (key == "PLAY") {
    gViewButtonRects[kButtonPlay] = ReadRect(kv.value);
  }
}

// --- The page header ------------------------------------------------------------------------

struct HeaderButton {
  const char* key;
  int button;
};
constexpr HeaderButton kHeaderButtons[] = {
    {"NEXT", kButtonNext}, {"PREV", kButtonPrev},       {"EXIT", kButtonExit}, {"PAUSE", kButtonPause},
    {"PLAY", kButtonPlay}, {"STOP", kButtonStop},       {"HIDE", kButtonHide}, {"BTN_SP1", kButtonSp1},
    {"BTN_SP2", kButtonSp2}, {"HELP", kButtonHelp},
};

// The tab number of a key "P" + one or two digits (1-40), or 0.
int TabNumber(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'P') return 0;
  int n = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    n = n * 10 + (key[i] - '0');
  }
  return n >= 1 && n <= kViewTabs ? n : 0;
}

// The keys that decide how a page's items read: TYPE (pictures when the header gives
// none), the field base that GRA gives after a TYPE of pictures, scene replays or a
// list, and the SET count. The walk that numbers the pictures and the page reader
// both take them from here, so the two read every page alike.
struct PageLayout {
  int32_t type = kViewPictures;
  bool typeSeen = false;
  int base = 0;
  int32_t sets = 0;
};

void ReadLayoutKey(PageLayout& layout, const KeyValue& kv) {
  if (kv.key == "TYPE") {
    layout.type = GetParamFieldNumber(kv.value, 0);
    layout.typeSeen = true;
  } else if (kv.key == "GRA") {
    if (layout.typeSeen && layout.type >= kViewPictures && layout.type <= kViewList) layout.base = 1;
  } else if (kv.key == "SET") {
    layout.sets = std::clamp(GetParamFieldNumber(kv.value, 0), 0, kViewSets);
  }
}

// The header after the page marker at line `marker`, up to its "}": each key line goes
// to the layout and then to `other`. Answers the line of the "}" (the line count when
// there is none).
template <typename Other>
int ReadPageHeader(const platform::StringList& lines, int marker, PageLayout& layout, Other&& other) {
  int i = marker + 1;
  for (; i < lines.Count() && lines.At(i) != "}"; ++i) {
    const KeyValue kv = SplitLine(lines.At(i));
    if (kv.key.empty() || !kv.colon) continue;
    ReadLayoutKey(layout, kv);
    other(kv);
  }
  return i;
}

// The lines of the `sets` SET blocks after the header's "}" at line `at`: `visit`
// (block, line, key and value, item number) for each; the item number is the key's
// number, the next of the block for a key that begins with "0", and 0 for a key that
// is no number. A line with an empty key ends the reading of the page's items (a SET
// count above the blocks written stops at the next page's marker).
template <typename Visit>
void ForEachSetLine(const platform::StringList& lines, int at, int sets, Visit&& visit) {
  int i = at + 1;
  for (int s = 0; s < sets; ++s) {
    int next = 1;
    for (; i < lines.Count(); ++i) {
      const std::string& line = lines.At(i);
      if (line == "{") {
        next = 1;
        continue;
      }
      if (line == "}") break;
      const KeyValue kv = SplitLine(line);
      if (!kv.colon || kv.key.empty()) return;
      int32_t item = 0;
      if (StartsWithDigit(kv.key)) item = kv.key[0] == '0' ? next++ : resources::ParseScriptNumber(kv.key);
      visit(s, i, kv, item);
    }
    ++i;  // past the block's "}"
  }
}

// The line of page `page`'s marker, or -1.
int FindPageMarker(const platform::StringList& lines, int page) {
  return FindLine(lines, ":VIEW_" + std::to_string(page));
}

void ReadHeaderLine(const KeyValue& kv, const PageLayout& layout) {
  const std::string_view key = kv.key;
  const std::string_view value = kv.value;
  if (StartsWithDigit(key)) {
    const int32_t k = resources::ParseScriptNumber(key);
    if (k < 1 || k > kViewItems) return;
    gViewItemX[static_cast<std::size_t>(k - 1)] = GetParamFieldNumber(value, 0);
    gViewItemY[static_cast<std::size_t>(k - 1)] = GetParamFieldNumber(value, 1);
    gViewItemSlots = std::max(gViewItemSlots, k);
    return;
  }
  for (const HeaderButton& b : kHeaderButtons) {
    if (key == b.key) {
      gViewButtonRects[static_cast<std::size_t>(b.button)] = ReadRect(value);
      return;
    }
  }
  if (key == "TYPE" || key == "SET") {
    return;  // the layout's
  } else if (key == "GRA") {
    gViewPagePictures = std::string(value);
    if (layout.type == kViewCharacterViewer) ReadCharViewerHeaderKey(std::string(key), std::string(value));
  } else if (key == "MUSIC") {
    gViewPageMusic = GetParamFieldNumber(value, 0);
  } else if (key == "THM_SIZE") {
    gViewThumbWidth = GetParamFieldNumber(value, 0);
    gViewThumbHeight = GetParamFieldNumber(value, 1);
  } else if (key == "PLATE") {
    ReplacePicture(gViewPlateImage, GetParamField(value, 0));
  } else if (key == "PLATE2") {
    if (!value.empty()) ReplacePicture(gViewPlate2Image, GetParamField(value, 0));
  } else if (key == "CAPTION") {
    gViewCaptionX = GetParamFieldNumber(value, 0);
    gViewCaptionY = GetParamFieldNumber(value, 1);
  } else if (key == "CAP_FONTSIZE") {
    gViewCaptionFontSize = GetParamFieldNumber(value, 0);
  } else if (key == "PER_NUM") {
    const std::string name = GetParamField(value, 0);
    gViewPercentMode = name == "100" ? 1 : 0;
    platform::KitReleaseSoftImage(gViewDigitImage);
    gViewDigitWidth = gViewDigitHeight = 0;
    if (gViewPercentMode == 0) {
      ReplacePicture(gViewDigitImage, name);
      int w = 0, h = 0;
      if (platform::KitGetSoftImageSize(gViewDigitImage, &w, &h) == 0) {
        gViewDigitWidth = w;
        gViewDigitHeight = h / 10;
      }
    }
  } else if (key == "PER_POS") {
    gViewCountX = GetParamFieldNumber(value, 0);
    gViewCountY = GetParamFieldNumber(value, 1);
  } else if (key == "PER_MPOS") {
    gViewTotalX = GetParamFieldNumber(value, 0);
    gViewTotalY = GetParamFieldNumber(value, 1);
  } else if (key == "SABUN_TYPE") {
    gViewCounterType = GetParamFieldNumber(value, 0);
  } else if (key == "SABUN_FONTSIZE") {
    gViewCounterFontSize = GetParamFieldNumber(value, 0);
  } else if (key == "SABUN_FONT") {
    ReplacePicture(gViewCounterFont, GetParamField(value, 0));
    int w = 0, h = 0;
    gViewCounterGlyphWidth = gViewCounterGlyphHeight = 0;
    if (platform::KitGetSoftImageSize(gViewCounterFont, &w, &h) == 0) {
      gViewCounterGlyphWidth = w;
      gViewCounterGlyphHeight = h / 11;
    }
  } else if (key == "SABUN_POS") {
    gViewCounterX = GetParamFieldNumber(value, 0);
    gViewCounterY = GetParamFieldNumber(value, 1);
  } else if (key == "LOOP") {
    gViewLoop = GetParamFieldNumber(value, 0);
  } else if (key == "FADETYPE") {
    gViewFadeType = GetParamFieldNumber(value, 0);
  } else if (const int tab = TabNumber(key); tab != 0) {
    gViewTabRects[static_cast<std::size_t>(tab - 1)] = ReadRect(value);
  } else {
    ReadCharViewerHeaderKey(std::string(key), std::string(value));
  }
}

// Steps 4 and 6 of the opening: nothing of the page before survives into this one.
void ResetPageModel() {
  gViewButtonRects.fill(ViewRect{});
  gViewPageButtonRects.fill(ViewRect{});
  gViewTabRects.fill(ViewRect{});
  gViewItemX.fill(-1);
  gViewItemY.fill(0);
  for (int32_t& soft : gViewTrackPictures) platform::KitReleaseSoftImage(soft);
  gViewTrackLocked.fill(0);
  gViewPictureFieldBase = 0;
  gViewTrackLimit = 0;
  ResetCharViewerDefinition();
}

void ResetPageSettings() {
  gViewItemSlots = gViewSetCount = 0;
  gViewType = kViewPictures;
  gViewCounterType = gViewCounterFontSize = 0;
  gViewCounterX = gViewCounterY = 0;
  gViewCountX = gViewCountY = 0;
  gViewTotalX = -1;
  gViewTotalY = 0;
  gViewCaptionX = gViewCaptionY = gViewCaptionFontSize = 0;
  // Settings a page does not give are not taken over from the page shown before.
  gViewThumbWidth = gViewThumbHeight = 0;
  gViewLoop = gViewFadeType = gViewPageMusic = 0;
  gViewPercentMode = 0;
  gViewDigitWidth = gViewDigitHeight = 0;
  gViewCounterGlyphWidth = gViewCounterGlyphHeight = 0;
  gViewPagePictures.clear();
  for (int32_t* soft : {&gViewPlateImage, &gViewPlate2Image, &gViewDigitImage, &gViewCounterFont}) {
    platform::KitReleaseSoftImage(*soft);
  }
}

void ClearSet(int s) {
  const auto k = static_cast<std::size_t>(s);
  gViewSetPictures[k].clear();
  gViewItemStates[k].fill(kItemNone);
  gViewItemSeenCounts[k].fill(0);
  gViewItemPictureCounts[k].fill(0);
  for (auto* table : {&gViewItemTexts, &gViewItemCaptions, &gViewItemThumbnails}) {
    for (std::string& text : (*table)[k]) text.clear();
  }
}

void ReadPictureItem(int s, int item, std::string_view value, int32_t firstBit) {
  const auto k = static_cast<std::size_t>(s), i = static_cast<std::size_t>(item);
  gViewItemTexts[k][i] = std::string(value);
  if (gViewPictureFieldBase == 1) gViewItemThumbnails[k][i] = RemovePictureMarks(GetParamField(value, 0));
  const int pictures = static_cast<int>(ItemPictures(value, gViewPictureFieldBase).size());
  int seen = 0;
  // A line the walk did not number has no bits: none of its pictures is seen.
  for (int j = 0; j < pictures && firstBit >= 0; ++j) seen += state::TestCgSeenFlag(firstBit + j);
  gViewItemSeenCounts[k][i] = seen;
  gViewItemPictureCounts[k][i] = pictures;
  gViewPictureTotal += pictures;
  gViewPictureSeenTotal += seen;
  gViewItemStates[k][i] = seen == 0 ? kItemLocked : (seen == pictures ? kItemComplete : kItemPartly);
}

void ReadReplayItem(int s, int item, std::string_view value) {
  const auto k = static_cast<std::size_t>(s), i = static_cast<std::size_t>(item);
  gViewItemTexts[k][i] = GetParamField(value, 1);
  gViewItemCaptions[k][i] = GetParamField(value, 2);
  gViewItemThumbnails[k][i] = GetParamField(value, 3);
  ++gViewPictureTotal;
  const bool seen = state::TestGlobalFlag(GetParamFieldNumber(value, 0)) != 0;
  gViewPictureSeenTotal += seen ? 1 : 0;
  gViewItemStates[k][i] = seen ? kItemComplete : kItemLocked;
}

// The SET blocks after the header that ends at line `at`.
void ReadSets(const platform::StringList& lines, int at, const std::vector<int32_t>& firstBitByLine) {
  for (int s = 0; s < gViewSetCount; ++s) ClearSet(s);
  ForEachSetLine(lines, at, gViewSetCount, [&](int s, int i, const KeyValue& kv, int32_t item) {
    const auto k = static_cast<std::size_t>(s);
    if (kv.key == "GRA") {
      gViewSetPictures[k] = std::string(kv.value);
      return;
    }
    if (gViewType == kViewCharacterViewer) {
      ReadCharViewerItemLine(s, std::string(kv.key), std::string(kv.value));
      return;
    }
    if (item < 1 || item > kViewItems) return;
    const auto n = static_cast<std::size_t>(item - 1);
    switch (gViewType) {
      case kViewPictures: ReadPictureItem(s, item - 1, kv.value, firstBitByLine[static_cast<std::size_t>(i)]); break;
      case kViewSceneReplay: ReadReplayItem(s, item - 1, kv.value); break;
      case kViewList:
        gViewItemTexts[k][n] = std::string(kv.value);
        gViewItemStates[k][n] = kItemPartly;
        break;
      default: break;  // the music room's items are its tracks
    }
  });
}

// Steps 5 to 9 of the opening; false when the gallery does not open.
bool ReadPage(const platform::StringList& lines) {
  const int shared = FindLine(lines, ":VIEW_0");
  if (shared < 0) return false;
  for (int i = shared + 1; i < lines.Count() && lines.At(i) != "}"; ++i) {
    const KeyValue kv = SplitLine(lines.At(i));
    if (kv.colon) ReadSharedLine(kv);
  }
  ResetPageSettings();
  const int marker = FindPageMarker(lines, gViewPage);
  if (marker < 0) return false;
  PageLayout layout;
  const int end = ReadPageHeader(lines, marker, layout, [&](const KeyValue& kv) { ReadHeaderLine(kv, layout); });
  gViewType = layout.type;
  gViewPictureFieldBase = layout.base;
  gViewSetCount = layout.sets;
  gViewPictureTotal = gViewPictureSeenTotal = 0;
  const ViewEntryWalk walk = WalkViewEntry(lines);
  ReadSets(lines, end, walk.firstBitByLine);
  return true;
}

}  // namespace

std::string RemovePictureMarks(const std::string& name) {
  std::string out = name;
  for (const char* mark : kPictureMarks) {
    const std::size_t at = platform::SjisFind(out, mark);
    if (at != std::string::npos) out.erase(at, 2);
  }
  return out;
}

ViewEntryWalk WalkViewEntry(const platform::StringList& lines) {
  ViewEntryWalk walk;
  walk.firstBitByLine.assign(static_cast<std::size_t>(lines.Count()), -1);
  // The pages a gallery can open, read as the page reader reads them, in file order.
  std::vector<int> markers;
  for (int page = 1; page < kViewPages; ++page) {
    const int marker = FindPageMarker(lines, page);
    if (marker >= 0) markers.push_back(marker);
  }
  std::sort(markers.begin(), markers.end());
  for (const int marker : markers) {
    PageLayout layout;
    const int end = ReadPageHeader(lines, marker, layout, [](const KeyValue&) {});
    ForEachSetLine(lines, end, layout.sets, [&](int, int i, const KeyValue& kv, int32_t) {
      if (!StartsWithDigit(kv.key)) return;
      int32_t& firstBit = walk.firstBitByLine[static_cast<std::size_t>(i)];
      if (layout.type == kViewPictures && firstBit < 0) {
        // A line two pages share (a page written inside another) keeps its first bits.
        firstBit = static_cast<int32_t>(walk.pictures.size());
        for (const std::string& picture : ItemPictures(kv.value, layout.base)) {
          walk.pictures.push_back(RemovePictureMarks(picture));
        }
      } else if (layout.type == kViewSceneReplay) {
        walk.replayFlags.push_back(GetParamFieldNumber(kv.value, 0));
      }
    });
  }
  return walk;
}

void BuildCgNameList() {
  // A new run: no page opened yet, every page on its first sub-page.
  gViewLastPage = 0;
  gViewSubPageByPage.fill(0);
  gPictureViewerIndex = 0;
  state::gCgNameList.Clear();
  // A game without a gallery has no entry: no error to print.
  state::HushScriptErrors(true);
  const int missing = script::LoadScriptIntoSlot(kStartUpEntry, SubSlot);
  state::HushScriptErrors(false);
  if (missing == 0) {
    for (std::string& name : WalkViewEntry(script::gSlotStrings[SubSlot]).pictures) state::gCgNameList.Add(std::move(name));
  }
  state::IndexCgNameList();
}

void UnlockAllGallery() {
  if (script::LoadScriptIntoSlot(kStartUpEntry, SubSlot) != 0) return;
  const ViewEntryWalk walk = WalkViewEntry(script::gSlotStrings[SubSlot]);
  for (const std::string& name : walk.pictures) state::MarkCgSeen(name);
  for (const int32_t flag : walk.replayFlags) state::SetGlobalFlag(flag);
}

void OpenViewPage(int page) {
  // Pages are 1-9 (0 the last one): another number names none, and would reach
  // past the sub-page memory of the pages.
  if (page < 0 || page >= kViewPages) return;
  gViewPreviousPage = 0;
  gViewSavedBg = presentation::gBgName;
  gViewReturnScript = script::gSlotScriptName[script::ScriptSlotId::MainSlot];
  gViewReturnPosition = script::gSlotPosition[script::ScriptSlotId::MainSlot];
  if (script::LoadScriptIntoSlot(kPageEntry, SubSlot) != 0) return;
  const platform::StringList lines = script::gSlotStrings[SubSlot];
  presentation::ClearAllSprites(-1);
  presentation::StartTransition(kOpeningTransition);
  if (ReadViewDefinitionPage(lines, page)) SetUpViewScreen();
}

bool ReadViewDefinitionPage(const platform::StringList& lines, int page) {
  if (page < 0 || page >= kViewPages) return false;
  gViewPage = page != 0 ? page : (gViewLastPage != 0 ? gViewLastPage : 1);
  gViewLastPage = gViewPage;
  ResetPageModel();
  if (!ReadPage(lines)) return false;
  const int32_t remembered = gViewSubPageByPage[static_cast<std::size_t>(gViewPage)];
  gViewSubPage = remembered >= 0 && remembered < std::max(gViewSetCount, 1) ? remembered : 0;
  return true;
}

}  // namespace koru::screens
