#include "presentation/choices.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/fresh_state.h"
#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_input.h"
#include "platform/kit_soft_image.h"
#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/font_atlas.h"
#include "presentation/message_window.h"
#include "presentation/objects.h"
#include "presentation/page_clear.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/text_draw.h"
#include "presentation/transitions.h"
#include "resources/param_fields.h"
#include "resources/picture_lookup.h"
#include "script/expression.h"
#include "script/slots.h"
#include "sound/channels.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_entry.h"
#include "state/game_state.h"
#include "state/input_state.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using resources::GetParamField;
using resources::GetParamFieldNumber;
using state::gVarBankG;
using state::gVarBankS;
namespace SysSlot = state::SysSlot;
namespace SettingSlot = state::SettingSlot;

constexpr int kDefaultPlateGap = 20;
constexpr int kListTransition = 2;
constexpr int kDefaultMapTransition = 1;
constexpr int kType2ZeroTransition = 4;
constexpr int kHoverFadeFull = 16;
constexpr int kMaxPart = kChoiceAreas - 1;  // parts are numbered 1 to 29
// Blink frames of SysSlot::ChoiceBlinkMode 1 to 4.
constexpr int kBlinkFrames[] = {0, 20, 40, 30, 50};
constexpr const char kMapDefinition[] = "_MAP";

void (*gAutoSaveWriter)() = nullptr;
KORU_FRESH_STATE(AutoSaveWriter, gAutoSaveWriter);

bool Blinking() { return gChoiceBlinkFrames > 0; }

// The blink hides what it blinks while bit 2 of the frames left is set, bit 3 in
// the slow modes 3 and 4.
bool BlinkHides() {
  const int bit = gVarBankS[SysSlot::ChoiceBlinkMode] >= 3 ? 8 : 4;
  return (gChoiceBlinkFrames & bit) != 0;
}

int DepthIndex() { return std::clamp<int32_t>(script::gBlockDepth, 0, script::kMaxBlockDepth); }

// Area numbers come from definition lines: sums and differences of them are
// worked out wide and kept inside 32 bits.
int Clamp32(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int AreaWidth(int i) { return Clamp32(int64_t{gAreaRight[i]} - gAreaLeft[i]); }
int AreaHeight(int i) { return Clamp32(int64_t{gAreaBottom[i]} - gAreaTop[i]); }
int ScreenX(int x) { return Clamp32(int64_t{x} + state::gDrawOriginX); }
int ScreenY(int y) { return Clamp32(int64_t{y} + state::gDrawOriginY); }

bool Holds(int i, int x, int y) { return gAreaLeft[i] <= x && x < gAreaRight[i] && gAreaTop[i] <= y && y < gAreaBottom[i]; }

// A type 3 area that takes no item: drawn with its disabled picture, never hovered.
bool AreaDisabled(int i) { return gAreaTarget[i] < 0; }

void SetRect(int i, int left, int top, int right, int bottom) {
  gAreaLeft[i] = left;
  gAreaTop[i] = top;
  gAreaRight[i] = right;
  gAreaBottom[i] = bottom;
}

void StopSkipUnlessKept() {
  if (gVarBankG[SettingSlot::SkipAfterChoice] != 0) return;
  state::gSkipActive = 0;
  gVarBankS[SysSlot::SkipActive] = 0;
}

void MouseToFirstItem() {
  if (gVarBankG[SettingSlot::CursorToDefault] == 0 || gChoiceItemCount <= 0) return;
  platform::KitSetMousePosition(ScreenX(Clamp32(int64_t{gAreaLeft[0]} + 1)), ScreenY(Clamp32(int64_t{gAreaTop[0]} + 1)));
}

// Leaves the open list or map for the scene.
void EndChoiceMode() {
  if (state::gGameMode == state::kModeChoice) {
    EndChoiceSelect();
  } else if (state::gGameMode == state::kModeClickMap) {
    EndClickMap();
  }
  state::gGameMode = state::kModeScene;
}

// Whether the frames count a blink down: the list and the map types that draw
// the item taken do. Types 1 and 4, and a type 3 area without a chosen picture,
// draw no blink, so waiting for one would hold the map for good.
bool BlinkCountsDown() {
  if (state::gGameMode != state::kModeClickMap) return true;
  switch (gClickMapType) {
    case 0:
    case 2:
      return true;
    case 3: {
      const auto& pictures = gAreaPictureSofts[static_cast<std::size_t>(gChoiceResult - 1)];
      return pictures[kAreaNormal] >= 0 && pictures[kAreaChosen] >= 0;
    }
    default:
      return false;
  }
}

// --- Click-map definition --------------------------------------------------------------

void ReplaceSoft(int32_t& soft, int picture) {
  platform::KitReleaseSoftImage(soft);
  soft = picture;
}

int LoadNamed(const std::string& name) { return name.empty() ? -1 : resources::LoadPicture(name); }
int LoadSystemNamed(const std::string& name) { return name.empty() ? -1 : resources::LoadSystemPicture(name); }

void ReleaseClickMapPictures() {
  platform::KitReleaseSoftImage(gClickMapBaseSoft);
  platform::KitReleaseGraph(gClickMapBaseGraph);
  platform::KitReleaseSoftImage(gClickMapHoverSoft);
  platform::KitReleaseGraph(gClickMapHoverGraph);
  platform::KitReleaseSoftImage(gClickMapPartsSoft);
  platform::KitReleaseGraph(gClickMapExtraGraph);
  for (int i = 0; i < kChoiceAreas; ++i) {
    for (int k = 0; k < kAreaPictureKinds; ++k) {
      platform::KitReleaseSoftImage(gAreaPictureSofts[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
      platform::KitReleaseGraph(gAreaPictureGraphs[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]);
    }
    platform::KitReleaseSoftImage(gClickMapPartSofts[static_cast<std::size_t>(i)]);
    platform::KitReleaseGraph(gClickMapPartGraphs[static_cast<std::size_t>(i)]);
    gClickMapPartWidths[i] = gClickMapPartHeights[i] = 0;
  }
}

// A part number as the part table holds it: 1 to 29, or 0 for none.
int PartNumber(int32_t n) { return n >= 1 && n <= kMaxPart ? n : 0; }

// Reads the lines of one section into the pictures and areas.
struct MapReader {
  int transition = kDefaultMapTransition;
  int areaLines = 0;     // area lines read: each takes the next enable flag
  int takenItems = 0;    // areas that took one of the block's visible items
  int visibleItems = 0;  // the block's visible items

  void Line(const std::string& line) {
    const std::string key = GetParamField(line, 0);
    if (key == "TYPE") {
      gClickMapType = GetParamFieldNumber(line, 1);
    } else if (key == "GPARTS") {
      Parts(line);
    } else if (key == "GRA") {
      Pictures(line);
    } else if (key == "OBJ") {
      Object(line);
    } else {
      Area(line);
    }
  }

  void Parts(const std::string& line) {
    ReplaceSoft(gClickMapBaseSoft, LoadNamed(GetParamField(line, 1)));
    platform::KitReleaseSoftImage(gClickMapHoverSoft);
    for (int part = 1; part <= kMaxPart; ++part) {
      const std::string name = GetParamField(line, part + 1);
      if (name.empty()) break;
      int32_t& soft = gClickMapPartSofts[static_cast<std::size_t>(part)];
      ReplaceSoft(soft, LoadNamed(name));
      gClickMapPartWidths[part] = gClickMapPartHeights[part] = 0;
      platform::KitGetSoftImageSize(soft, &gClickMapPartWidths[part], &gClickMapPartHeights[part]);
    }
  }

  void Pictures(const std::string& line) {
    switch (gClickMapType) {
      case 0:
      case 1: {
        ReplaceSoft(gClickMapBaseSoft, LoadNamed(GetParamField(line, 1)));
        ReplaceSoft(gClickMapHoverSoft, LoadNamed(GetParamField(line, 2)));
        // Field 3 is a transition when it reads as a number, else the third picture.
        const std::string third = GetParamField(line, 3);
        if (!third.empty()) {
          const int32_t number = GetParamFieldNumber(line, 3);
          if (number != 0) {
            transition = number;
          } else {
            ReplaceSoft(gClickMapPartsSoft, LoadNamed(third));
          }
        }
        if (GetParamFieldNumber(line, 4) != 0) transition = GetParamFieldNumber(line, 4);
        break;
      }
      case 2: {
        ReplaceSoft(gClickMapBaseSoft, LoadNamed(GetParamField(line, 1)));
        ReplaceSoft(gClickMapHoverSoft, LoadNamed(GetParamField(line, 2)));
        ReplaceSoft(gClickMapPartsSoft, LoadNamed(GetParamField(line, 3)));
        if (platform::SjisFind(GetParamField(line, 4), "F") != std::string::npos) gClickMapSlowFade = 1;
        const int32_t number = GetParamFieldNumber(line, 5);
        transition = number != 0 ? number : kType2ZeroTransition;
        break;
      }
      default:
        ReplaceSoft(gClickMapBaseSoft, LoadSystemNamed(GetParamField(line, 1)));
        transition = GetParamFieldNumber(line, 2);
        break;
    }
  }

  void Object(const std::string& line) {
    if (!script::EvaluateConditionText(GetParamField(line, 1))) return;
    const int picture = LoadNamed(GetParamField(line, 2));
    AlphaBlendSoftImage(gClickMapBaseSoft, GetParamFieldNumber(line, 3), GetParamFieldNumber(line, 4), picture);
    platform::KitDeleteSoftImage(picture);
  }

  // The enable flag of the next area line. Flags past the table, and those of
  // lines beyond the block's items (left from an earlier block), read 0.
  bool NextFlag() {
    const int line = areaLines++;
    return line < kChoiceAreas && script::gAreaEnabled[line] != 0 && takenItems < visibleItems;
  }

  // A new area, or -1 when the table is full.
  static int NewArea() {
    if (gChoiceItemCount >= kChoiceAreas) return -1;
    const int i = gChoiceItemCount++;
    gAreaHoverFade[i] = 0;
    gAreaParts[i] = gAreaHoverParts[i] = 0;
    return i;
  }

  void Area(const std::string& line) {
    const int type = gClickMapType;
    if (type < 0 || type > 3) {
      NextFlag();  // type 4 makes no area
      return;
    }
    const bool enabled = NextFlag();
    if (type != 3 && !enabled) return;
    const int i = NewArea();
    if (i < 0) return;
    auto number = [&](int field) { return GetParamFieldNumber(line, field); };
    gAreaTarget[i] = enabled ? takenItems++ : -1;
    switch (type) {
      case 0: {
        const std::string flag = GetParamField(line, 0);
        if (!flag.empty() && flag[0] == '*') gAreaSlowFade[i] = 1;
        if (!flag.empty() && flag[0] == '0') gAreaSlowFade[i] = 0;
        SetRect(i, number(1), number(2), number(3), number(4));
        gAreaSourceX[i] = GetParamField(line, 5).empty() ? gAreaLeft[i] : number(5);
        gAreaSourceY[i] = GetParamField(line, 6).empty() ? gAreaTop[i] : number(6);
        break;
      }
      case 1: {
        const int part = PartNumber(number(2));
        SetRect(i, number(0), number(1), Clamp32(int64_t{number(0)} + gClickMapPartWidths[part]),
                Clamp32(int64_t{number(1)} + gClickMapPartHeights[part]));
        gAreaParts[i] = part;
        gAreaSourceX[i] = number(3);
        gAreaSourceY[i] = number(4);
        gAreaHoverParts[i] = PartNumber(number(5));
        break;
      }
      case 2: {
        SetRect(i, number(0), number(1), number(2), number(3));
        platform::KitCopySoftImageRect(gAreaLeft[i], gAreaTop[i], AreaWidth(i), AreaHeight(i), gClickMapPartsSoft, gAreaLeft[i],
                                       gAreaTop[i], gClickMapBaseSoft);
        gAreaSourceX[i] = gAreaLeft[i];
        gAreaSourceY[i] = gAreaTop[i];
        gAreaSlowFade[i] = gClickMapSlowFade;
        break;
      }
      default: {
        auto& pictures = gAreaPictureSofts[static_cast<std::size_t>(i)];
        for (int k = 0; k < kAreaPictureKinds; ++k) {
          ReplaceSoft(pictures[static_cast<std::size_t>(k)], LoadSystemNamed(GetParamField(line, 2 + k)));
        }
        int w = 0, h = 0;
        platform::KitGetSoftImageSize(pictures[kAreaNormal], &w, &h);
        SetRect(i, number(0), number(1), Clamp32(int64_t{number(0)} + w), Clamp32(int64_t{number(1)} + h));
        break;
      }
    }
  }
};

// No map could be shown: the script goes on behind the block, whose items
// only a taken area may enter.
void ContinueBehindTheBlock() {
  script::gSlotPosition[script::ScriptSlotId::MainSlot] = script::gChoiceBlockEnds[DepthIndex()];
}

// --- Drawing a click map ----------------------------------------------------------------

// Leaves the map when the blink of the item taken has run out; true then.
bool BlinkEndsMap() {
  if (--gChoiceBlinkFrames > 0) return false;
  EndClickMap();
  state::gGameMode = state::kModeScene;
  return true;
}

// Types 0 and 2: the area's look from the hover picture, while hovered and as it
// fades out. False when the blink ended the map.
bool DrawAreaLook(int i) {
  auto draw = [&] {
    platform::KitDrawGraphPart(ScreenX(gAreaLeft[i]), ScreenY(gAreaTop[i]), gAreaSourceX[i], gAreaSourceY[i], AreaWidth(i),
                               AreaHeight(i), gClickMapHoverGraph, 1, 0);
  };
  if (gChoiceHover == i + 1) {
    gAreaHoverFade[i] = kHoverFadeFull;
    if (Blinking()) {
      if (BlinkEndsMap()) return false;
      if (BlinkHides()) return true;
    }
    draw();
  } else if (gAreaHoverFade[i] > 0) {
    platform::KitSetBlendMode(1, std::min(gAreaHoverFade[i] * 16, 255));
    draw();
    platform::KitSetBlendMode(1, 255);
    gAreaHoverFade[i] = std::max(gAreaHoverFade[i] - (gAreaSlowFade[i] != 0 ? 1 : kHoverFadeFull), 0);
  }
  return true;
}

void DrawPartAt(int part, int x, int y) {
  if (part <= 0) return;
  platform::KitDrawGraph(ScreenX(x), ScreenY(y), gClickMapPartGraphs[static_cast<std::size_t>(part)], 1);
}

// Type 3: each area in its disabled, chosen, hovered or normal picture. False
// when the blink ended the map.
bool DrawAreaPictures() {
  for (int i = 0; i < kChoiceAreas; ++i) {
    const auto& softs = gAreaPictureSofts[static_cast<std::size_t>(i)];
    if (softs[kAreaNormal] < 0) continue;
    int look = kAreaNormal;
    if (softs[kAreaDisabled] >= 0 && AreaDisabled(i)) {
      look = kAreaDisabled;
    } else if (gChoiceResult == i + 1 && softs[kAreaChosen] >= 0) {
      look = kAreaChosen;
      if (Blinking()) {
        if (BlinkEndsMap()) return false;
        if (BlinkHides()) continue;
      }
    } else if (gChoiceHover == i + 1 && softs[kAreaHovered] >= 0) {
      look = kAreaHovered;
    }
    platform::KitDrawGraph(ScreenX(gAreaLeft[i]), ScreenY(gAreaTop[i]),
                           gAreaPictureGraphs[static_cast<std::size_t>(i)][static_cast<std::size_t>(look)], 1);
  }
  return true;
}

}  // namespace

void SetAutoSaveWriter(void (*writer)()) { gAutoSaveWriter = writer; }

// --- The choice list --------------------------------------------------------------------

void StartChoiceSelect() {
  const int depth = DepthIndex();
  gChoiceItemCount = std::clamp<int32_t>(script::gChoiceCounts[depth], 0, kChoiceAreas);
  if (gNamePlateState == kNamePlateHidden) gSpeakerPlateName.clear();
  StartTransition(kListTransition);

  int w = 0, h = 0;
  platform::KitGetSoftImageSize(gChoicePlateSoft, &w, &h);
  state::ConfigRecord& c = state::gConfig;
  int32_t centreY = c.choiceCentreY;
  if (centreY == 0) centreY = gVarBankS[SysSlot::MessageWindowShown] != 0 ? c.windowY / 2 : state::gScreenHeight / 2;
  // Worked out once and kept for the lists after this one.
  if (c.choiceX == 0) c.choiceX = (state::gScreenWidth - w) / 2;
  if (c.choiceGap == 0) c.choiceGap = kDefaultPlateGap;
  const int32_t step = h + c.choiceGap;
  const int pitch = gGlyphCellWidth + 4;
  const uint32_t colours[2] = {static_cast<uint32_t>(gVarBankS[SysSlot::TextColours + 2]),
                               static_cast<uint32_t>(gVarBankS[SysSlot::TextColours + 3])};
  for (int i = 0; i < gChoiceItemCount; ++i) {
    for (int look = 0; look < 2; ++look) {
      int32_t& image = gChoiceItemImages[static_cast<std::size_t>(i)][static_cast<std::size_t>(look)];
      platform::KitReleaseSoftImage(image);
      image = platform::KitCreateSoftImage(w, h);
      platform::KitFillSoftImage(image, 0, 0, 0, 0);
      // The record's choice text offset is the row the text stands on.
      DrawCentredTaggedString(script::gChoiceTexts[depth][i], c.choiceTextOffsetX, pitch, image, colours[look]);
    }
    const int32_t top = centreY + step * i - gChoiceItemCount * step / 2;
    SetRect(i, c.choiceX, top, c.choiceX + w, top + h);
    gAreaTarget[i] = i;
  }
  BuildChoiceGraphs();
  MouseToFirstItem();
  gChoiceHover = gChoiceResult = 0;
  gChoiceBlinkFrames = 0;
  state::gGameMode = state::kModeChoice;
  if (gAutoSaveWriter != nullptr) gAutoSaveWriter();
}

void EndChoiceSelect() {
  platform::KitReleaseGraph(gChoicePlateGraph);
  platform::KitReleaseGraph(gChoiceHoverPlateGraph);
  gChoiceCancelTarget = 0;
  for (int i = 0; i < kChoiceAreas; ++i) {
    for (std::size_t look = 0; look < 2; ++look) {
      platform::KitReleaseSoftImage(gChoiceItemImages[static_cast<std::size_t>(i)][look]);
      platform::KitReleaseGraph(gChoiceGraphs[static_cast<std::size_t>(i)][look]);
    }
  }
  gChoiceItemCount = 0;
  gChoiceHover = 0;
  gChoiceBlinkFrames = 0;
  StopSkipUnlessKept();
  ClearMessagePage();
}

void BuildChoiceGraphs() {
  ReplaceGraph(gChoicePlateGraph, gChoicePlateSoft);
  ReplaceGraph(gChoiceHoverPlateGraph, gChoicePlateHoverSoft);
  for (int i = 0; i < kChoiceAreas; ++i) {
    for (std::size_t look = 0; look < 2; ++look) {
      ReplaceGraph(gChoiceGraphs[static_cast<std::size_t>(i)][look], gChoiceItemImages[static_cast<std::size_t>(i)][look]);
    }
  }
}

void DrawChoices() {
  platform::KitSetBlendMode(1, 255);
  for (int i = 0; i < gChoiceItemCount; ++i) {
    const bool hovered = gChoiceHover == i + 1;
    const int x = ScreenX(gAreaLeft[i]);
    const int y = ScreenY(gAreaTop[i]);
    platform::KitDrawGraph(x, y, hovered && gChoiceHoverPlateGraph != -1 ? gChoiceHoverPlateGraph : gChoicePlateGraph, 1);
    // The blink counts down once for every plate drawn.
    if (Blinking()) {
      if (--gChoiceBlinkFrames == 0) {
        EndChoiceSelect();
        state::gGameMode = state::kModeScene;
        return;
      }
      if (BlinkHides()) continue;
    }
    platform::KitDrawGraph(x, y, gChoiceGraphs[static_cast<std::size_t>(i)][hovered ? 1 : 0], 1);
  }
}

// --- Click maps -------------------------------------------------------------------------

void StartClickMap(const std::string& name) {
  if (script::LoadScriptIntoSlot(kMapDefinition, script::ScriptSlotId::SubSlot) != 0) {
    gChoiceHover = 0;
    ContinueBehindTheBlock();
    return;
  }
  OpenClickMap(name, script::gSlotStrings[script::ScriptSlotId::SubSlot]);
}

void OpenClickMap(const std::string& name, const platform::StringList& definition) {
  gClickMapType = 0;
  gChoiceHover = gChoiceResult = gChoiceBlinkFrames = 0;
  ReleaseClickMapPictures();
  std::vector<std::string> lines;
  if (!resources::ReadDefinitionSection(definition, ":" + platform::SjisToUpper(name), lines)) {
    state::ReportScriptError(state::kErrorPlay, "CMAP " + name + script::kMsgMissing);
    ContinueBehindTheBlock();
    return;
  }

  gChoiceItemCount = 0;
  MapReader reader;
  reader.visibleItems = script::gChoiceCounts[DepthIndex()];
  for (const std::string& line : lines) reader.Line(line);

  MouseToFirstItem();
  state::gGameMode = state::kModeClickMap;
  BuildClickMapGraphs();
  gClickMapOverScene = gClickMapBaseGraph == -1 ? 1 : 0;
  StartTransition(reader.transition);
  // Taken with the mode set, so that the save counts the open map's block as a
  // choice's and a load opens the map again at the same depth.
  if (gVarBankS[SysSlot::PlayState] == 1 && gAutoSaveWriter != nullptr) gAutoSaveWriter();
}

void EndClickMap() {
  if (gChoiceHover >= 1 && gChoiceHover <= gChoiceItemCount) {
    // The area taken keeps its highlighted look in the picture left behind.
    const int i = gChoiceHover - 1;
    platform::KitCopySoftImageRect(gAreaSourceX[i], gAreaSourceY[i], AreaWidth(i), AreaHeight(i), gClickMapHoverSoft,
                                   gAreaLeft[i], gAreaTop[i], gClickMapBaseSoft);
  }
  gChoiceCancelTarget = 0;
  gChoiceHover = 0;
  for (int32_t& fade : gAreaHoverFade) fade = 0;
  // The map stays on screen as the background; a map without a picture of its
  // own leaves the background as it was. The background graph no longer shows
  // the picture the background layer holds: the next background, even of the
  // name the map was made of, makes its graph anew, without the lit area.
  if (gClickMapType >= 0 && gClickMapType <= 2 && gClickMapBaseSoft >= 0) {
    ReplaceGraph(gBgGraph, gClickMapBaseSoft);
    gBgSoftImage = -1;
  }
  ReleaseClickMapPictures();
  gChoiceItemCount = 0;
  gChoiceBlinkFrames = 0;
  StopSkipUnlessKept();
}

void BuildClickMapGraphs() {
  ReplaceGraph(gClickMapBaseGraph, gClickMapBaseSoft);
  ReplaceGraph(gClickMapHoverGraph, gClickMapHoverSoft);
  ReplaceGraph(gClickMapExtraGraph, gClickMapPartsSoft);
  for (std::size_t i = 0; i < kChoiceAreas; ++i) {
    ReplaceGraph(gClickMapPartGraphs[i], gClickMapPartSofts[i]);
    for (std::size_t k = 0; k < kAreaPictureKinds; ++k) ReplaceGraph(gAreaPictureGraphs[i][k], gAreaPictureSofts[i][k]);
  }
}

void DrawClickMap() {
  platform::KitSetBlendMode(1, 255);
  const int type = gClickMapType;
  if (type >= 0 && type <= 2) platform::KitDrawGraph(state::gDrawOriginX, state::gDrawOriginY, gClickMapBaseGraph, 0);
  switch (type) {
    case 0:
    case 2:
      DrawObjectsAtLayer(1);
      for (int i = 0; i < gChoiceItemCount; ++i) {
        if (!DrawAreaLook(i)) return;
      }
      DrawObjectsAtLayer(2);
      break;
    case 1:
      for (int i = 0; i < gChoiceItemCount; ++i) {
        DrawPartAt(gAreaParts[i], gAreaLeft[i], gAreaTop[i]);
        if (gChoiceHover == i + 1) DrawPartAt(gAreaHoverParts[i], gAreaSourceX[i], gAreaSourceY[i]);
      }
      break;
    case 3:
      DrawAreaPictures();
      break;
    default:
      break;
  }
  platform::KitSetBlendMode(1, 255);
}

// --- Input ------------------------------------------------------------------------------

void TrackChoiceHover() {
  if (Blinking()) return;
  const bool pictureAreas = state::gGameMode == state::kModeClickMap && gClickMapType == 3;
  int hover = 0;
  for (int i = 0; i < gChoiceItemCount; ++i) {
    if (!Holds(i, state::gMouseX, state::gMouseY)) continue;
    if (!(pictureAreas && AreaDisabled(i))) hover = i + 1;
    break;
  }
  if (hover != 0 && hover != gChoiceHover) gChoiceSound(sound::SystemSound::Hover);
  gChoiceHover = hover;
}

void HandleChoiceClick(int flags) {
  const bool left = (flags & platform::kMouseLeft) != 0;
  const bool right = (flags & platform::kMouseRight) != 0;
  if (Blinking()) {
    if (right) gChoiceBlinkFrames = 0;
    if (left) EndChoiceMode();
    return;
  }
  if (right && gChoiceCancelTarget != 0) {
    script::gSlotPosition[script::ScriptSlotId::MainSlot] = gChoiceCancelTarget;
    EndChoiceMode();
    return;
  }
  if (!left || gChoiceHover < 1 || gChoiceHover > gChoiceItemCount) return;
  const int target = gAreaTarget[gChoiceHover - 1];
  if (target < 0 || target >= script::kMaxChoiceItems) return;
  gChoiceSound(sound::SystemSound::Confirm);
  gChoiceResult = gChoiceHover;
  script::gSlotPosition[script::ScriptSlotId::MainSlot] = script::gChoiceTargets[DepthIndex()][target];
  const int32_t mode = gVarBankS[SysSlot::ChoiceBlinkMode];
  const int frames = mode >= 1 && mode <= 4 ? kBlinkFrames[mode] : 0;
  if (frames > 0 && BlinkCountsDown()) {
    gChoiceBlinkFrames = frames;
    return;
  }
  EndChoiceMode();
}

}  // namespace koru::presentation
