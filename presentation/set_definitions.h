// The expanded sprite and background set definitions ("_sprset", "_bgset")
// and the picture-variant keys that the sprite set defines.
#pragma once

#include "platform/string_list.h"

namespace koru::presentation {

inline constexpr int kMaxVariantKeys = 300;

// Upper-cased lines: "#" + compound name, then its base and part picture lines.
inline platform::StringList gSpriteSetList;
inline platform::StringList gBgSetList;
// Name prefixes of the PREFIX lines, and for key k the body names of its blocks.
inline platform::StringList gVariantKeys;
inline platform::StringList gFaceVariantLists[kMaxVariantKeys];

// Expands definition lines: mode 0 the sprite set into gSpriteSetList, 1 the
// background set into gBgSetList.
void ExpandSetDefinition(const platform::StringList& lines, int mode);

}  // namespace koru::presentation
