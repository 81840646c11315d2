#include "presentation/background.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/kit_draw.h"
#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "presentation/bg_animation.h"
#include "presentation/colour_text.h"
#include "presentation/hooks.h"
#include "presentation/picture_cache.h"
#include "presentation/raster.h"
#include "presentation/screen_shake.h"
#include "presentation/set_definitions.h"
#include "resources/param_fields.h"
#include "script/logs.h"
#include "state/config_record.h"
#include "state/display.h"
#include "state/error_scope.h"
#include "state/game_state.h"
#include "state/seen_pictures.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

using platform::KitDeleteGraph;
using platform::KitDeleteSoftImage;
namespace View = BgView;

constexpr char kDrawError[] = "\x95\x60\x89\xe6\x83\x47\x83\x89\x81\x5b\x3a";          // "描画エラー:"
constexpr int kLinesPerCompound = 10;

// The picture shown as the background, which a failed draw is told of. Only a
// picture that loaded counts: before any background, a colour, or a missing picture
// (told where it was named) there is nothing to tell. Its graph can fail to draw
// when none could be made of it, or when the kit lost it; graphs that the layer
// forgot with the kit's (-1 until the next background shows one) are no fault.
struct ShownPicture {
  bool shown = false;
  bool noGraph = false;  // no graph could be made of it
  bool told = false;
  std::string place;  // the script and line that showed it, for the report
};
ShownPicture gShownPicture;
KORU_FRESH_STATE(BackgroundShownPicture, gShownPicture);

void NoteShownPicture(bool shown) {
  gShownPicture = {shown, shown && gBgGraph == -1, false, state::ScriptStepPlace()};
}

int32_t& V(int element) { return BgViewSlot(element); }

void Report(const std::string& text) { state::ReportScriptError(state::kErrorPlay, text); }

void StartTransitionIfAny(int transition) {
  if (transition >= 0 && gBackgroundTransition) gBackgroundTransition(transition);
}

void DeleteSoft(int32_t& soft) {
  KitDeleteSoftImage(soft);
  soft = -1;
}

void DeleteGraph(int32_t& graph) {
  KitDeleteGraph(graph);
  graph = -1;
}

std::pair<int, int> SizeOf(int soft) {
  int w = 0, h = 0;
  if (platform::KitGetSoftImageSize(soft, &w, &h) != 0) return {0, 0};
  return {w, h};
}

int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
int Clamp32(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A digit 0-9 or A-F gives d x 16; anything else (a missing character too) 255.
int DigitValue(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 255;
  const char c = text[i];
  if (c >= '0' && c <= '9') return (c - '0') * 16;
  if (c >= 'A' && c <= 'F') return (c - 'A' + 10) * 16;
  return 255;
}

// One line of a compound: line 1 is the base picture, lines 2 to 10 parts
// placed at (x, y) from the base's corner.
struct CompoundLine {
  int index;  // 1..10 after the "#" line
  std::string text;
  std::string name;
  int32_t x, y;
};

// The lines after the compound `key` of the background set, up to ten,
// stopping at the end of the list or at the next "#" line; empty lines are
// skipped (and keep their number). False when the set has no such compound.
bool ReadCompound(const std::string& key, std::vector<CompoundLine>* lines) {
  const int at = resources::gBgSetList.IndexOf(key);
  if (at < 0) return false;
  for (int i = 1; i <= kLinesPerCompound && at + i < resources::gBgSetList.Count(); ++i) {
    const std::string& line = resources::gBgSetList.At(at + i);
    if (!line.empty() && line[0] == '#') break;
    if (line.empty()) continue;
    lines->push_back({i, line, resources::GetParamField(line, 0), resources::GetParamFieldNumber(line, 1),
                      resources::GetParamFieldNumber(line, 2)});
  }
  return true;
}

// A picture the zoom view shows is held up to five times: the picture
// cache's picture and the plain background's graph of it, the view's own
// copy, the base it keeps of it and the view's graph. The view takes only a
// picture whose five copies fit the one budget for what an input may make the
// engine hold (a fifth of it, 4096 x 3276 say); a larger one is shown as the
// plain background, and the view is left.
constexpr int64_t kZoomViewCopies = 5;

bool FitsZoomView(int w, int h) { return int64_t{w} * h * 4 * kZoomViewCopies <= platform::kPictureByteBudget; }
bool FitsZoomView(int soft) {
  const auto [w, h] = SizeOf(soft);
  return FitsZoomView(w, h);
}

// A picture loaded for the zoom view, or -1 when it is missing or too large
// for the view.
int LoadForZoomView(const std::string& name) {
  int soft = gPictureLoader ? gPictureLoader(name) : -1;
  if (!FitsZoomView(soft)) KitDeleteSoftImage(std::exchange(soft, -1));
  return soft;
}

void ReportTooLargeToZoom(const std::string& name, int w, int h) {
  Report(name + " (" + std::to_string(w) + " x " + std::to_string(h) + ") passes the " +
         std::to_string(platform::kPictureByteBudget >> 20) + " MiB budget in the zoom view: shown without zoom");
}

bool FiltersActive() {
  return state::gVarBankS[state::SysSlot::ColourTone] != 0 || state::gVarBankS[state::SysSlot::Negative] != 0;
}

// Puts `picture` into the zoom source: copied when the sizes agree, else the
// zoom source becomes a copy of it (a paste never lands in a picture of
// another size).
void FillZoomSource(int picture) {
  if (SizeOf(picture) == SizeOf(gBgZoomSourceSoft)) {
    BlitSoftImageAt(gBgZoomSourceSoft, 0, 0, picture);
  } else {
    KitDeleteSoftImage(gBgZoomSourceSoft);
    gBgZoomSourceSoft = CloneSoftImage(picture);
  }
  const auto [w, h] = SizeOf(picture);
  V(View::SourceWidth) = w;
  V(View::SourceHeight) = h;
}

// The base picture of a compound in the zoom view, from the four most recent
// bases when it is one of them. False, and nothing changed, for a base too
// large for the view.
bool UseZoomBase(const std::string& base) {
  for (int j = 0; j < kZoomBases; ++j) {
    if (gZoomBaseNames[j].empty() || gZoomBaseNames[j] != base) continue;
    FillZoomSource(gZoomBaseSoftImages[j]);
    std::swap(gZoomBaseSoftImages[j], gZoomBaseSoftImages[0]);
    std::swap(gZoomBaseNames[j], gZoomBaseNames[0]);
    std::swap(gZoomBaseWidths[j], gZoomBaseWidths[0]);
    std::swap(gZoomBaseHeights[j], gZoomBaseHeights[0]);
    return true;
  }
  const int soft = gPictureLoader ? gPictureLoader(base) : -1;
  if (!FitsZoomView(soft)) {
    KitDeleteSoftImage(soft);
    return false;
  }
  KitDeleteSoftImage(gZoomBaseSoftImages[kZoomBases - 1]);
  for (int j = kZoomBases - 1; j > 0; --j) {
    gZoomBaseSoftImages[j] = gZoomBaseSoftImages[j - 1];
    gZoomBaseNames[j] = std::move(gZoomBaseNames[j - 1]);
    gZoomBaseWidths[j] = gZoomBaseWidths[j - 1];
    gZoomBaseHeights[j] = gZoomBaseHeights[j - 1];
  }
  const auto [w, h] = SizeOf(soft);
  gZoomBaseSoftImages[0] = soft;
  gZoomBaseNames[0] = soft != -1 ? base : std::string();  // a base that failed to load is not kept by name
  gZoomBaseWidths[0] = w;
  gZoomBaseHeights[0] = h;
  FillZoomSource(soft);
  return true;
}

enum class ZoomResult { kShown, kFailed, kStop };

// A new background while the zoom view is shown: only the zoom source
// changes. A picture too large for the view fails here, and the plain path
// then shows it and leaves the view.
ZoomResult ShowInZoomView(const std::string& key) {
  if (key[0] == '#') {
    std::vector<CompoundLine> lines;
    if (!ReadCompound(key, &lines)) {
      Report(MissingPictureText(key));
      return ZoomResult::kStop;
    }
    for (const CompoundLine& line : lines) {
      if (line.index == 1) {
        if (gBgZoomSourceSoft == -1) {
          gBgZoomSourceSoft = LoadForZoomView(line.name);
          if (gBgZoomSourceSoft == -1) return ZoomResult::kFailed;
        }
        if (!UseZoomBase(line.name)) return ZoomResult::kFailed;
      } else {
        AlphaPasteSoftImage(gBgZoomSourceSoft, line.x, line.y, LoadPictureCached(line.name));
      }
    }
    return ZoomResult::kShown;
  }
  KitDeleteSoftImage(gBgZoomSourceSoft);
  gBgZoomSourceSoft = LoadForZoomView(key);
  if (gBgZoomSourceSoft == -1) return ZoomResult::kFailed;
  const auto [w, h] = SizeOf(gBgZoomSourceSoft);
  V(View::SourceWidth) = w;
  V(View::SourceHeight) = h;
  return ZoomResult::kShown;
}

// The plain background, then the zoom view's bookkeeping.
void ShowPlain(const std::string& key, int transition) {
  gBgPartCount = 0;
  std::string baseName = key;
  int w = 0, h = 0;
  if (IsColourText(key)) {
    w = state::gScreenWidth;
    h = state::gScreenHeight;
    const int soft = platform::KitCreateSoftImageNoAlpha(w, h);
    const uint32_t rgb = ParseRgbHex(std::string_view(key).substr(1, 3));
    platform::KitFillSoftImage(soft, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
    gBgColourSoftImage = soft;
    if (soft != gBgSoftImage) {
      GetBgPartGraph("");
      ReplaceGraph(gBgGraph, soft);
    }
    gBgSoftImage = soft;
    NoteShownPicture(false);
  } else if (key[0] == '#') {
    std::vector<CompoundLine> lines;
    if (!ReadCompound(key, &lines)) {
      Report(MissingPictureText(key));
      return;
    }
    gBgPartIndices.fill(-1);
    for (const CompoundLine& line : lines) {
      if (line.index == 1) {
        const int soft = LoadPictureCached(line.name, &w, &h);
        if (soft == -1) {
          Report(MissingPictureText(line.text));
          NoteShownPicture(false);
          return;
        }
        if (soft != gBgSoftImage || FiltersActive()) {
          ReplaceGraph(gBgGraph, soft);
          gBgSoftImage = soft;
        }
        NoteShownPicture(true);
        baseName = line.name;
        continue;
      }
      const int slot = GetBgPartGraph(line.name);
      if (slot == -1) {
        Report(MissingPictureText(line.name));
        return;
      }
      gBgPartIndices[line.index - 2] = slot;
      gBgPartCount = line.index - 1;
      gBgPartCacheOffsetsX[slot] = line.x;
      gBgPartCacheOffsetsY[slot] = line.y;
    }
  } else {
    const int soft = LoadPictureCached(key, &w, &h);
    if (soft != gBgSoftImage) {
      GetBgPartGraph("");
      ReplaceGraph(gBgGraph, soft);
    }
    gBgSoftImage = soft;
    NoteShownPicture(soft != -1);
    if (soft == -1) {
      w = h = 0;
      if (V(View::State) != 0) V(View::State) = 3;
    }
  }

  const int32_t state = V(View::State);
  if ((state == 1 || state == 2) && !FitsZoomView(w, h)) {
    ReportTooLargeToZoom(baseName, w, h);
    ClearBgZoomBases();
  } else if (state == 1 || state == 2) {
    V(View::State) = 2;
    if (V(View::CentreX) == 0 && V(View::CentreY) == 0) {
      V(View::CentreX) = (w / 2) * 256;
      V(View::CentreY) = (h / 2) * 256;
    }
    V(View::SourceWidth) = w;
    V(View::SourceHeight) = h;
    V(View::FramesLeft) = 0;
    KitDeleteSoftImage(gBgZoomSourceSoft);
    DeleteGraph(gBgZoomSourceGraph);
    gBgZoomSourceSoft = CloneSoftImage(gBgSoftImage);
    KitDeleteSoftImage(gZoomBaseSoftImages[0]);
    gZoomBaseSoftImages[0] = CloneSoftImage(gBgSoftImage);
    gZoomBaseNames[0] = baseName;
    gZoomBaseWidths[0] = w;
    gZoomBaseHeights[0] = h;
    for (int k = 0; k < gBgPartCount; ++k) {
      const int slot = gBgPartIndices[k];
      if (slot < 0) continue;
      AlphaPasteSoftImage(gBgZoomSourceSoft, gBgPartCacheOffsetsX[slot], gBgPartCacheOffsetsY[slot],
                          gBgPartCacheSoftImages[slot]);
    }
    gBgZoomSourceGraph = platform::KitCreateGraphFromSoftImage(gBgZoomSourceSoft);
  } else if (state == 3) {
    ClearBgZoomBases();
  }
  StartTransitionIfAny(transition);
}

// A failed draw of the background's graph, told once for the picture shown, with
// the line that showed it; a transition or a replay holds the screen over graphs
// that are being made again, and is let be.
void TellFailedDraw() {
  ShownPicture& p = gShownPicture;
  if (!p.shown || p.told || (gBgGraph == -1 && !p.noGraph)) return;
  if (gTransition.type != 0 || state::gVarBankS[state::SysSlot::PlayState] == 2) return;
  p.told = true;
  state::ReportScriptErrorAt(state::kErrorPlay, p.place, kDrawError + gBgName);
}

// Draws a background part; a lost graph is made again once from its picture.
void DrawPart(int slot, int x, int y) {
  const int px = Clamp32(int64_t{x} + gBgPartCacheOffsetsX[slot]);
  const int py = Clamp32(int64_t{y} + gBgPartCacheOffsetsY[slot]);
  if (platform::KitDrawGraph(px, py, gBgPartCacheGraphs[slot], 1) != -1) return;
  const std::string name = gBgPartCacheNames[slot];
  if (name.empty()) return;
  ReloadFailedPart(name, gBgPartCacheSoftImages[slot], gBgPartCacheWidths[slot], gBgPartCacheHeights[slot],
                   gBgPartCacheAges[slot], gBgPartCacheGraphs[slot]);
  platform::KitDrawGraph(px, py, gBgPartCacheGraphs[slot], 1);
}

// The background again as its name and view elements record it (ShowBackgroundAgain).
void ShowAgain(int transition) {
  const std::string name = gBgName;
  const std::string key = presentation::RemapPictureName(name);
  if (V(View::State) != 3 || name.empty() || IsColourText(key)) {
    SetBackground(name, transition);
    return;
  }
  // The plain picture first, the graph shown once a zoom leaves the view; then
  // the view made again from the picture, at the centre and zoom recorded. The
  // view is made here and not by a background shown in it, which takes every
  // name beginning with "S" for a colour.
  V(View::State) = 0;
  SetBackground(name, -1);
  DeleteGraph(gBgZoomSourceGraph);
  const ZoomResult view = ShowInZoomView(key);
  if (view == ZoomResult::kShown) {
    gBgZoomSourceGraph = platform::KitCreateGraphFromSoftImage(gBgZoomSourceSoft);
    V(View::State) = 3;
  } else {
    ClearBgZoomBases();  // a view that cannot be made again is left
  }
  if (view != ZoomResult::kStop) StartTransitionIfAny(transition);
}

}  // namespace

int32_t& BgViewSlot(int element) { return state::gVarBankS[state::SysSlot::BgState + element]; }

uint32_t ParseRgbHex(std::string_view text) {
  return (static_cast<uint32_t>(DigitValue(text, 0)) << 16) | (static_cast<uint32_t>(DigitValue(text, 1)) << 8) |
         static_cast<uint32_t>(DigitValue(text, 2));
}

void SetBackground(const std::string& name, int transition) {
  const std::string key = presentation::RemapPictureName(name);
  gBgName = name;
  if (name.empty()) return;
  DeleteSoft(gBgColourSoftImage);
  state::MarkCgSeen(name);
  if (V(View::State) == 5) StopBgFrameAnimation();
  if (V(View::State) == 2) {
    DeleteGraph(gBgZoomSourceGraph);
    if (key[0] == 'S') {
      ClearBgZoomBases();
    } else {
      switch (ShowInZoomView(key)) {
        case ZoomResult::kStop: return;
        case ZoomResult::kFailed: break;
        case ZoomResult::kShown:
          gBgZoomSourceGraph = platform::KitCreateGraphFromSoftImage(gBgZoomSourceSoft);
          StartTransitionIfAny(transition);
          return;
      }
    }
  }
  ShowPlain(key, transition);
}

void ShowBackgroundView(const std::string& name, int picture, int x, int y) {
  if (V(View::State) == 5) StopBgFrameAnimation();
  gBgName = name;
  // The background graph no longer shows a picture of the cache: the next
  // background, of any name, makes its graph anew. Parts of a compound shown
  // before would lie over the view.
  gBgSoftImage = -1;
  gBgPartCount = 0;
  ClearBgZoomBases();
  // Too large for a view: the background graph alone shows the end.
  const auto [w, h] = SizeOf(picture);
  if (!FitsZoomView(w, h)) {
    ReportTooLargeToZoom(name, w, h);
    return;
  }
  gBgZoomSourceSoft = CloneSoftImage(picture);
  gBgZoomSourceGraph = platform::KitCreateGraphFromSoftImage(gBgZoomSourceSoft);
  constexpr int32_t kOneToOne = 1000 * 256;
  V(View::Zoom) = kOneToOne;
  V(View::FramesLeft) = 0;
  V(View::CentreX) = V(View::TargetX) = Wrap32((int64_t{x} + state::gScreenWidth / 2) * 256);
  V(View::CentreY) = V(View::TargetY) = Wrap32((int64_t{y} + state::gScreenHeight / 2) * 256);
  V(View::SourceWidth) = w;
  V(View::SourceHeight) = h;
  V(View::StepX) = V(View::StepY) = V(View::ZoomStep) = 0;
  V(View::State) = 3;
}

void ShowBackgroundAgain(int transition) {
  // The picture is still the one a script showed, at the line that showed it.
  const std::string place = gShownPicture.place;
  ShowAgain(transition);
  gShownPicture.place = place;
}

void SetBgZoom(int zoom, int time, int x, int y) {
  if (zoom == 0) {
    if (V(View::State) != 0) V(View::State) = 3;
    for (int j = 0; j < kZoomBases; ++j) {
      DeleteSoft(gZoomBaseSoftImages[j]);
      gZoomBaseNames[j].clear();
    }
    return;
  }
  if (time == 0 && V(View::State) != 2) {
    V(View::CentreX) = V(View::TargetX) = Wrap32(int64_t{x} * 256);
    V(View::CentreY) = V(View::TargetY) = Wrap32(int64_t{y} * 256);
    V(View::Zoom) = Wrap32(int64_t{zoom} * 256);
    V(View::State) = 1;
    return;
  }
  if (V(View::State) == 2 && x == 0 && y == 0) {
    x = V(View::CentreX) / 256;
    y = V(View::CentreY) / 256;
  }
  if (V(View::FramesLeft) != 0) {
    V(View::CentreX) = V(View::TargetX);
    V(View::CentreY) = V(View::TargetY);
  }
  const int frames = time / 16;
  V(View::TargetX) = Wrap32(int64_t{x} * 256);
  V(View::TargetY) = Wrap32(int64_t{y} * 256);
  if (state::gSkipActive == 0 && frames > 1) {
    V(View::StepX) = Wrap32((int64_t{x} * 256 - V(View::CentreX)) / frames);
    V(View::StepY) = Wrap32((int64_t{y} * 256 - V(View::CentreY)) / frames);
    V(View::ZoomStep) = Wrap32((int64_t{zoom} * 256 - V(View::Zoom)) / frames);
    V(View::FramesLeft) = frames;
  } else {
    V(View::CentreX) = V(View::TargetX);
    V(View::CentreY) = V(View::TargetY);
    V(View::FramesLeft) = 0;
    V(View::Zoom) = Wrap32(int64_t{zoom} * 256);
  }
}

void SetOverlayPicture(const std::string& name, int transition) {
  gOverlayPictureName = name;
  if (name.empty() || name == "OFF") {
    DeleteGraph(gOverlayGraph);
    if (gBackgroundTransition) gBackgroundTransition(transition);
    return;
  }
  if (IsColourText(name)) {
    const int soft = platform::KitCreateSoftImage(state::gScreenWidth, state::gScreenHeight);
    const uint32_t rgb = ParseRgbHex(std::string_view(name).substr(1, 3));
    const int alpha = name.size() == 5 ? DigitValue(name, 4) : 255;
    platform::KitFillSoftImage(soft, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
    ReplaceGraph(gOverlayGraph, soft);
    KitDeleteSoftImage(soft);
  } else {
    const int soft = LoadPictureCached(name);
    if (soft == -1) return;
    ReplaceGraph(gOverlayGraph, soft);
  }
  StartTransitionIfAny(transition);
}

void ClearBgZoomBases() {
  DeleteSoft(gBgZoomSourceSoft);
  DeleteGraph(gBgZoomSourceGraph);
  for (int j = 0; j < kZoomBases; ++j) {
    DeleteSoft(gZoomBaseSoftImages[j]);
    gZoomBaseNames[j].clear();
    gZoomBaseWidths[j] = gZoomBaseHeights[j] = 0;
  }
  for (int k = View::State; k <= View::CentreY; ++k) V(k) = 0;
}

void DrawBackgroundLayer() {
  const int x0 = state::gDrawOriginX + gShakeOffsets[2];
  const int y0 = state::gDrawOriginY + gShakeOffsets[3];
  const int32_t state = V(View::State);
  if (state == 0 || state == 1) {
    const int bx = x0 + gShakeOffsets[0];
    const int by = y0 + gShakeOffsets[1];
    if (platform::KitDrawGraph(bx, by, gBgGraph, 0) == -1) TellFailedDraw();
    for (int k = 0; k < gBgPartCount && k < kMaxBgParts; ++k) {
      const int slot = gBgPartIndices[k];
      if (slot >= 0 && slot < kBgPartCacheSlots) DrawPart(slot, bx, by);
    }
  } else if (state == 2 || state == 3) {
    // The view is the background: the background's own shake moves it too.
    const int vx = x0 + gShakeOffsets[0];
    const int vy = y0 + gShakeOffsets[1];
    if (V(View::FramesLeft) != 0) {
      V(View::CentreX) = Wrap32(int64_t{V(View::CentreX)} + V(View::StepX));
      V(View::CentreY) = Wrap32(int64_t{V(View::CentreY)} + V(View::StepY));
      V(View::Zoom) = Wrap32(int64_t{V(View::Zoom)} + V(View::ZoomStep));
      if (--V(View::FramesLeft) == 0) {
        V(View::CentreX) = V(View::TargetX);
        V(View::CentreY) = V(View::TargetY);
      }
    }
    const int64_t cx = V(View::CentreX) >> 8;
    const int64_t cy = V(View::CentreY) >> 8;
    const int64_t z = V(View::Zoom) >> 8;
    const int64_t halfW = state::gScreenWidth / 2;
    const int64_t halfH = state::gScreenHeight / 2;
    const int64_t left = -cx * z / 1000 + halfW;
    const int64_t top = -cy * z / 1000 + halfH;
    const int64_t right = (V(View::SourceWidth) - cx) * z / 1000 + halfW;
    const int64_t bottom = (V(View::SourceHeight) - cy) * z / 1000 + halfH;
    platform::KitDrawGraphStretched(Clamp32(vx + left), Clamp32(vy + top), Clamp32(vx + right),
                                    Clamp32(vy + bottom), gBgZoomSourceGraph, 0);
  } else if (state == 5) {
    StepBgFrameAnimation();
    platform::KitDrawGraphStretched(state::gDrawOriginX, state::gDrawOriginY, state::gDrawOriginX + state::gScreenWidth,
                                    state::gDrawOriginY + state::gScreenHeight, gBgAnim.graph, 0);
  }
  DrawOverlayAtLayer(1);
}

void DrawOverlayAtLayer(int key) {
  if (gOverlayGraph == -1 || state::gVarBankS[state::SysSlot::OverlayLayer] != key) return;
  platform::KitDrawGraph(state::gDrawOriginX + gShakeOffsets[2], state::gDrawOriginY + gShakeOffsets[3], gOverlayGraph,
                         1);
}

}  // namespace koru::presentation
