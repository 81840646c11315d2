#include "presentation/picture_cache.h"

#include "sound/channels.h"

#include "platform/kit_graph.h"
#include "platform/kit_soft_image.h"
#include "script/logs.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {
namespace {

using platform::KitCreateGraphFromSoftImage;
using platform::KitDeleteGraph;
using platform::KitDeleteSoftImage;

constexpr char kFilterSuffix[] = "$$$$$";
constexpr char kDrawRetry[] = "\x95\x60\x89\xe6\x83\x8a\x83\x67\x83\x89\x83\x43\x3a";  // "描画リトライ:"
constexpr char kMissingSuffix[] = "\x20\x82\xaa\x82\xc8\x82\xa2";            // " がない"
constexpr char kDesignFault[] =                                               // "エンジンの設計ミス"
    "\x83\x47\x83\x93\x83\x57\x83\x93\x82\xcc\x90\xdd\x8c\x76\x83\x7e\x83\x58";
constexpr int kRingEnd = kPictureCacheSlots - 1;  // the ring wraps here: 49 slots are searched
constexpr int kBudgetKb = 40000;
constexpr int kSmallBudgetKb = 20000;

// Age a slot gets when it is used, per graph cache.
constexpr int kBgPartAgeOnUse = 10;
constexpr int kSpriteAgeOnUse = 10;
constexpr int kPartAgeOnUse = 39;
constexpr int kAgeAfterRetry = 9;

int32_t ToneSetting() { return state::gVarBankS[state::SysSlot::ColourTone]; }
int32_t NegativeSetting() { return state::gVarBankS[state::SysSlot::Negative]; }

void ClearPictureSlot(int i) {
  gPictureCacheNames[i].clear();
  gPictureCacheSoftImages[i] = -1;
  gPictureCacheSizesKb[i] = 0;
  gPictureCacheWidths[i] = 0;
  gPictureCacheHeights[i] = 0;
}

void EmptyPictureCache() {
  for (int i = 0; i < kPictureCacheSlots; ++i) {
    if (gPictureCacheSoftImages[i] != -1) KitDeleteSoftImage(gPictureCacheSoftImages[i]);
    ClearPictureSlot(i);
  }
  gPictureCacheTotalKb = 0;
  gPictureCacheCount = 0;
  gPictureCacheNext = 0;
}

// Removes the slot at the ring position and closes the gap.
void EvictOne() {
  const int victim = gPictureCacheNext < gPictureCacheCount ? gPictureCacheNext : 0;
  KitDeleteSoftImage(gPictureCacheSoftImages[victim]);
  gPictureCacheTotalKb -= gPictureCacheSizesKb[victim];
  for (int i = victim; i + 1 < gPictureCacheCount; ++i) {
    gPictureCacheNames[i] = std::move(gPictureCacheNames[i + 1]);
    gPictureCacheSoftImages[i] = gPictureCacheSoftImages[i + 1];
    gPictureCacheSizesKb[i] = gPictureCacheSizesKb[i + 1];
    gPictureCacheWidths[i] = gPictureCacheWidths[i + 1];
    gPictureCacheHeights[i] = gPictureCacheHeights[i + 1];
  }
  ClearPictureSlot(gPictureCacheCount - 1);
  --gPictureCacheCount;
  if (gPictureCacheNext > gPictureCacheCount) gPictureCacheNext = gPictureCacheCount;
}

// Tone: mode in bits 24-26, red, green and blue factors in bits 16-23, 8-15,
// 0-7. Mode 0 tints the grey of each pixel, mode 1 scales each channel; the
// other modes leave the pixels. Alpha never changes.
void ApplyColourTone(uint8_t* p, std::size_t pixels, int32_t tone) {
  const unsigned mode = (static_cast<uint32_t>(tone) >> 24) & 7;
  const unsigned fr = (tone >> 16) & 0xFF, fg = (tone >> 8) & 0xFF, fb = tone & 0xFF;
  if (mode > 1) return;
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    if (mode == 0) {
      const unsigned grey = (p[0] + p[1] + p[2]) / 3;
      p[0] = static_cast<uint8_t>(grey * fb >> 8);
      p[1] = static_cast<uint8_t>(grey * fg >> 8);
      p[2] = static_cast<uint8_t>(grey * fr >> 8);
    } else {
      p[0] = static_cast<uint8_t>(p[0] * fb >> 8);
      p[1] = static_cast<uint8_t>(p[1] * fg >> 8);
      p[2] = static_cast<uint8_t>(p[2] * fr >> 8);
    }
  }
}

void ApplyNegative(uint8_t* p, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i, p += 4) {
    p[0] = static_cast<uint8_t>(255 - p[0]);
    p[1] = static_cast<uint8_t>(255 - p[1]);
    p[2] = static_cast<uint8_t>(255 - p[2]);
  }
}

// The background-part and sprite caches share one lookup; they differ in
// their tables and in which slots a flush deletes graphs of.
struct GraphCache {
  std::string* names;
  int32_t* graphs;
  int32_t* softImages;
  int32_t* widths;
  int32_t* heights;
  int32_t* ages;
  int slots;
  int ageOnUse;
  bool flushDeletesOnlyAged;
};

void FreeSlot(const GraphCache& c, int i) {
  c.names[i].clear();
  KitDeleteGraph(c.graphs[i]);
  c.graphs[i] = -1;
}

void Flush(const GraphCache& c) {
  for (int i = 0; i < c.slots; ++i) {
    c.names[i].clear();
    if (!c.flushDeletesOnlyAged || c.ages[i] != 0) KitDeleteGraph(c.graphs[i]);
    c.graphs[i] = -1;
    c.ages[i] = 0;
  }
}

// One lookup ages every slot; a slot that reaches 0 is freed.
void AgeSlots(const GraphCache& c) {
  for (int i = 0; i < c.slots; ++i) {
    if (c.ages[i] != 0 && --c.ages[i] == 0) FreeSlot(c, i);
  }
}

int LookUp(const GraphCache& c, const std::string& name) {
  AgeSlots(c);
  // The victim of a miss: the strictly smallest age, so the lowest index
  // among equals (free slots have age 0).
  int victim = 0;
  int smallest = 100;
  for (int i = 0; i < c.slots; ++i) {
    if (c.names[i] == name) {
      c.ages[i] = c.ageOnUse;
      return i;
    }
    if (c.ages[i] < smallest) {
      smallest = c.ages[i];
      victim = i;
    }
  }
  int w = 0, h = 0;
  const int soft = LoadPictureCached(name, &w, &h);
  if (soft == -1) return -1;
  ReplaceGraph(c.graphs[victim], soft);
  c.softImages[victim] = soft;
  c.names[victim] = name;
  c.widths[victim] = w;
  c.heights[victim] = h;
  c.ages[victim] = c.ageOnUse;
  return victim;
}

GraphCache BgPartCache() {
  return {gBgPartCacheNames.data(), gBgPartCacheGraphs.data(), gBgPartCacheSoftImages.data(),
          gBgPartCacheWidths.data(), gBgPartCacheHeights.data(), gBgPartCacheAges.data(),
          kBgPartCacheSlots, kBgPartAgeOnUse, false};
}

GraphCache SpriteCache() {
  return {gSpriteCacheNames.data(), gSpriteCacheGraphs.data(), gSpriteCacheSoftImages.data(),
          gSpriteCacheWidths.data(), gSpriteCacheHeights.data(), gSpriteCacheAges.data(),
          kSpriteCacheSlots, kSpriteAgeOnUse, true};
}

GraphCache PartCache() {
  return {gPartCacheNames.data(), gPartCacheGraphs.data(), gPartCacheSoftImages.data(),
          gPartCacheWidths.data(), gPartCacheHeights.data(), gPartCacheAges.data(),
          kPartCacheSlots, kPartAgeOnUse, true};
}

}  // namespace

void ReplaceGraph(int32_t& graph, int soft) {
  KitDeleteGraph(graph);
  graph = KitCreateGraphFromSoftImage(soft);
}

std::string MissingPictureText(const std::string& name) { return "GRA:" + name + kMissingSuffix; }

void ReloadFailedPart(const std::string& name, int32_t& softImage, int32_t& width, int32_t& height, int32_t& age,
                      int32_t& graph) {
  if (name.empty()) return;
  state::ReportScriptError(state::kErrorPlay, kDrawRetry + name);
  int w = 0, h = 0;
  softImage = LoadPictureCached(name, &w, &h);
  width = w;
  height = h;
  age = kAgeAfterRetry;
  ReplaceGraph(graph, softImage);
}

int LoadPictureCached(const std::string& name, int* width, int* height) {
  const int32_t tone = ToneSetting();
  const int32_t negative = NegativeSetting();
  if (tone != gCachedColourTone || negative != gCachedNegative) {
    gCachedColourTone = tone;
    gCachedNegative = negative;
    EmptyPictureCache();
    GetSpritePartGraph("");
    GetBgPartGraph("");
    GetSpriteGraph("");
  }
  if (name.empty()) {
    EmptyPictureCache();
    return -1;
  }
  // Pictures made under a filter are stored under a suffixed key, so while a
  // tone alone is active there is nothing to find.
  if (tone == 0 || negative != 0) {
    for (int i = 0; i < gPictureCacheCount; ++i) {
      if (gPictureCacheNames[i] == name) {
        if (width) *width = gPictureCacheWidths[i];
        if (height) *height = gPictureCacheHeights[i];
        return gPictureCacheSoftImages[i];
      }
    }
  }
  // Evict from the ring until the budget holds; a picture larger than the
  // whole budget stops the eviction once nothing is left to evict.
  const int limit = state::gVarBankG[state::SettingSlot::SmallPictureCache] != 0 ? kSmallBudgetKb : kBudgetKb;
  while (gPictureCacheTotalKb > limit && gPictureCacheCount > 0) EvictOne();

  const int soft = gPictureLoader ? gPictureLoader(name) : -1;
  int w = 0, h = 0;
  if (soft == -1 || platform::KitGetSoftImageSize(soft, &w, &h) != 0) {
    state::ReportScriptError(state::kErrorPlay, MissingPictureText(name));
    return -1;
  }
  std::string key = name;
  uint8_t* pixels = platform::KitGetSoftImagePixels(soft);
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (tone != 0) {
    ApplyColourTone(pixels, count, tone);
    key += kFilterSuffix;
  }
  if (negative != 0) {
    if (negative & 1) ApplyNegative(pixels, count);
    key += kFilterSuffix;
  }

  const int at = gPictureCacheNext;
  if (gPictureCacheSoftImages[at] != -1) {
    KitDeleteSoftImage(gPictureCacheSoftImages[at]);
    gPictureCacheTotalKb -= gPictureCacheSizesKb[at];
  }
  gPictureCacheNames[at] = std::move(key);
  gPictureCacheSoftImages[at] = soft;
  gPictureCacheWidths[at] = w;
  gPictureCacheHeights[at] = h;
  gPictureCacheSizesKb[at] = static_cast<int32_t>((static_cast<int64_t>(w) * h * 4) >> 10);
  gPictureCacheTotalKb += gPictureCacheSizesKb[at];
  if (width) *width = w;
  if (height) *height = h;

  // The ring: while it fills, count and position rise together; at 49 the
  // position returns to 0 and the count stays, so slot 49 is stored but never
  // searched.
  if (gPictureCacheCount == gPictureCacheNext) {
    if (gPictureCacheNext >= kRingEnd) {
      gPictureCacheNext = 0;
    } else {
      ++gPictureCacheCount;
      ++gPictureCacheNext;
    }
  } else {
    ++gPictureCacheNext;
  }
  return soft;
}

int GetBgPartGraph(const std::string& name) {
  if (name.empty()) {
    Flush(BgPartCache());
    return 0;
  }
  return LookUp(BgPartCache(), name);
}

int GetSpriteGraph(const std::string& name) {
  if (name.empty()) {
    Flush(SpriteCache());
    return -1;
  }
  return LookUp(SpriteCache(), name);
}

int GetSpritePartGraph(const std::string& name) {
  const GraphCache c = PartCache();
  if (name.empty()) {
    for (int i = 0; i < kPartCacheSlots; ++i) {
      if (gPartCacheAges[i] == 0) continue;
      gPartCacheAges[i] = 0;
      KitDeleteGraph(gPartCacheGraphs[i]);
      gPartCacheNames[i].clear();
      gPartCacheSoftImages[i] = -1;
      gPartCacheGraphs[i] = -1;
    }
    return -1;
  }
  AgeSlots(c);
  int freeSlot = -1;
  for (int i = 0; i < kPartCacheSlots && freeSlot == -1; ++i) {
    if (gPartCacheAges[i] == 0) freeSlot = i;
  }
  // A part already cached is found even while every slot is in use.
  for (int i = 0; i < kPartCacheSlots; ++i) {
    if (gPartCacheNames[i] == name) {
      gPartCacheAges[i] = kPartAgeOnUse;
      return i;
    }
  }
  if (freeSlot == -1) {
    state::ReportScriptError(state::kErrorPlay, kDesignFault);
    return -1;
  }
  int w = 0, h = 0;
  const int soft = LoadPictureCached(name, &w, &h);
  if (soft == -1) return -1;
  ReplaceGraph(gPartCacheGraphs[freeSlot], soft);
  gPartCacheSoftImages[freeSlot] = soft;
  gPartCacheNames[freeSlot] = name;
  gPartCacheWidths[freeSlot] = w;
  gPartCacheHeights[freeSlot] = h;
  gPartCacheAges[freeSlot] = kPartAgeOnUse;
  return freeSlot;
}

void ForgetGraphCaches() {
  for (const GraphCache& c : {BgPartCache(), SpriteCache(), PartCache()}) {
    for (int i = 0; i < c.slots; ++i) {
      c.names[i].clear();
      c.graphs[i] = -1;
      c.ages[i] = 0;
    }
  }
}

void FlushPictureCaches() {
  LoadPictureCached("");
  sound::StopBackgroundVoices();
}

}  // namespace koru::presentation
