// A picture loader for tests of the picture cache and the layers above it.
// A name "WxH..." (or "WXH...", as upper-casing leaves it) gives a picture of that size (1x1 for other names); its
// pixels are the colour registered for the name (straight 0xAARRGGBB), by
// default blue 30, green 60, red 90, alpha 200; big pictures stay blank to
// keep tests fast. Names starting with "MISSING" are not found.
#pragma once

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "platform/kit_soft_image.h"
#include "presentation/picture_cache.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::test {

struct FakePictures {
  std::map<std::string, int> loads;
  std::map<std::string, uint32_t> colours;

  static FakePictures& Get() {
    static FakePictures fake;
    return fake;
  }

  static int Load(std::string_view view) {
    const std::string name(view);
    FakePictures& f = Get();
    ++f.loads[name];
    if (name.rfind("MISSING", 0) == 0) return -1;
    int w = 1, h = 1;
    std::sscanf(name.c_str(), "%d%*[xX]%d", &w, &h);
    const int soft = platform::KitCreateSoftImage(w, h);
    if (w * h <= 64 * 64) {
      const auto it = f.colours.find(name);
      const uint32_t c = it != f.colours.end() ? it->second : 0xC85A3C1Eu;
      platform::KitFillSoftImage(soft, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24);
    }
    return soft;
  }

  // Empties every cache, clears the filters and puts this loader in place.
  static void Reset() {
    using namespace presentation;
    state::gVarBankS[state::SysSlot::ColourTone] = 0;
    state::gVarBankS[state::SysSlot::Negative] = 0;
    state::gVarBankG[state::SettingSlot::SmallPictureCache] = 0;
    gPictureLoader = Load;
    LoadPictureCached("");
    // Everything the graph caches hold goes, whatever its age.
    for (int i = 0; i < kSpriteCacheSlots; ++i) gSpriteCacheAges[i] = gPartCacheAges[i] = 1;
    GetBgPartGraph("");
    GetSpriteGraph("");
    GetSpritePartGraph("");
    Get().loads.clear();
    Get().colours.clear();
  }

  static void Restore() {
    Reset();
    presentation::gPictureLoader = resources::LoadPicture;
  }
};

}  // namespace koru::test
