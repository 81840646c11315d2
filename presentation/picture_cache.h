// The picture cache (decoded named pictures as soft images, under a kilobyte
// budget, with the colour-tone and negative filters applied) and the three
// graph caches on top of it: background parts, sprite base pictures and
// sprite parts. Graph caches count age in lookups, not in time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fresh_state.h"
#include "platform/handles.h"
#include "resources/picture_lookup.h"

namespace koru::presentation {

inline constexpr int kPictureCacheSlots = 50;
inline constexpr int kBgPartCacheSlots = 10;
inline constexpr int kSpriteCacheSlots = 40;
inline constexpr int kPartCacheSlots = 40;

// Picture cache, a ring of 50 slots. A slot's name is the requested name plus
// "$$$$$" for each filter that was active when it was loaded.
inline std::array<std::string, kPictureCacheSlots> gPictureCacheNames;
inline std::array<int32_t, kPictureCacheSlots> gPictureCacheSoftImages = platform::NoHandles<kPictureCacheSlots>();
inline std::array<int32_t, kPictureCacheSlots> gPictureCacheSizesKb{};
inline std::array<int32_t, kPictureCacheSlots> gPictureCacheWidths{};
inline std::array<int32_t, kPictureCacheSlots> gPictureCacheHeights{};
inline int32_t gPictureCacheTotalKb = 0;
inline int32_t gPictureCacheCount = 0;  // slots 0..count-1 are searched; at most 49
inline int32_t gPictureCacheNext = 0;   // ring position of the next store and eviction
inline int32_t gCachedColourTone = 0;   // the filters the cached pictures were made with
inline int32_t gCachedNegative = 0;

// Background-part cache. A slot is free when its age is 0 and its name empty.
// softImage is borrowed from the picture cache; offsets are written by the
// background layer.
inline std::array<std::string, kBgPartCacheSlots> gBgPartCacheNames;
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheGraphs = platform::NoHandles<kBgPartCacheSlots>();
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheSoftImages = platform::NoHandles<kBgPartCacheSlots>();
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheWidths{};
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheHeights{};
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheOffsetsX{};
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheOffsetsY{};
inline std::array<int32_t, kBgPartCacheSlots> gBgPartCacheAges{};

// Sprite base-picture cache.
inline std::array<std::string, kSpriteCacheSlots> gSpriteCacheNames;
inline std::array<int32_t, kSpriteCacheSlots> gSpriteCacheGraphs = platform::NoHandles<kSpriteCacheSlots>();
inline std::array<int32_t, kSpriteCacheSlots> gSpriteCacheSoftImages = platform::NoHandles<kSpriteCacheSlots>();
inline std::array<int32_t, kSpriteCacheSlots> gSpriteCacheWidths{};
inline std::array<int32_t, kSpriteCacheSlots> gSpriteCacheHeights{};
inline std::array<int32_t, kSpriteCacheSlots> gSpriteCacheAges{};

// Sprite-part cache; offsets are written by the sprite layer.
inline std::array<std::string, kPartCacheSlots> gPartCacheNames;
inline std::array<int32_t, kPartCacheSlots> gPartCacheGraphs = platform::NoHandles<kPartCacheSlots>();
inline std::array<int32_t, kPartCacheSlots> gPartCacheSoftImages = platform::NoHandles<kPartCacheSlots>();
inline std::array<int32_t, kPartCacheSlots> gPartCacheWidths{};
inline std::array<int32_t, kPartCacheSlots> gPartCacheHeights{};
inline std::array<int32_t, kPartCacheSlots> gPartCacheOffsetsX{};
inline std::array<int32_t, kPartCacheSlots> gPartCacheOffsetsY{};
inline std::array<int32_t, kPartCacheSlots> gPartCacheAges{};

// Where the picture cache gets a picture it does not hold: a new soft image,
// or -1 when the picture is missing. LoadPicture by default; tests put a fake
// loader here.
using PictureLoader = int (*)(std::string_view name);
inline PictureLoader gPictureLoader = resources::LoadPicture;

// The one way to get a named picture for display. The cache owns the soft
// image it answers (callers keep only the handle). Width and height are
// written on success; an empty name empties the picture cache and answers -1.
int LoadPictureCached(const std::string& name, int* width = nullptr, int* height = nullptr);
// Graph-cache lookups: the slot index, or -1 when the picture is missing.
// The empty name flushes the cache (the background-part cache then answers 0).
int GetBgPartGraph(const std::string& name);
int GetSpriteGraph(const std::string& name);
int GetSpritePartGraph(const std::string& name);
// After the kit lost every graph: the three graph caches forget their slots
// (names emptied, graphs -1, ages 0) without deleting anything.
void ForgetGraphCaches();

// Deletes `graph` and makes it again from `soft` (-1 when that fails).
void ReplaceGraph(int32_t& graph, int soft);

// "GRA:" + name + " がない", the report of a missing picture.
std::string MissingPictureText(const std::string& name);

// A part of a graph cache whose draw failed: reported ("描画リトライ:" + name) and
// made again from its picture into the slot's soft image, size, age (9) and graph.
// Nothing happens for a slot without a name.
void ReloadFailedPart(const std::string& name, int32_t& softImage, int32_t& width, int32_t& height, int32_t& age,
                      int32_t& graph);

// Empties the picture caches (and drops the background voices, which are
// reloaded with the scene).
void FlushPictureCaches();

KORU_FRESH_STATE(PictureCache, gPictureCacheNames, gPictureCacheSoftImages, gPictureCacheSizesKb, gPictureCacheWidths,
    gPictureCacheHeights, gPictureCacheTotalKb, gPictureCacheCount, gPictureCacheNext, gCachedColourTone,
    gCachedNegative, gBgPartCacheNames, gBgPartCacheGraphs, gBgPartCacheSoftImages, gBgPartCacheWidths,
    gBgPartCacheHeights, gBgPartCacheOffsetsX, gBgPartCacheOffsetsY, gBgPartCacheAges, gSpriteCacheNames,
    gSpriteCacheGraphs, gSpriteCacheSoftImages, gSpriteCacheWidths, gSpriteCacheHeights, gSpriteCacheAges,
    gPartCacheNames, gPartCacheGraphs, gPartCacheSoftImages, gPartCacheWidths, gPartCacheHeights, gPartCacheOffsetsX,
    gPartCacheOffsetsY, gPartCacheAges, gPictureLoader);

}  // namespace koru::presentation
