// Expanding the sprite and background set definitions ("_sprset", "_bgset")
// into resources/picture_sets.h, and the picture-variant keys that the sprite set defines.
#pragma once

#include "platform/string_list.h"
#include "resources/picture_sets.h"

namespace koru::presentation {

inline constexpr int kMaxVariantKeys = 300;

// Name prefixes of the PREFIX lines, and for key k the body names of its blocks.
inline platform::StringList gVariantKeys;
inline platform::StringList gFaceVariantLists[kMaxVariantKeys];

// The compound names of each expanded set up to "#END", less its "#RULE_" markers.
inline platform::StringList gSpriteRuleList;
inline platform::StringList gBgRuleList;

// Expands a definition's lines (from the second on, as a definition entry's
// string table holds them): mode 0 the sprite set into gSpriteSetList (the
// variant keys start anew), mode 1 the background set into gBgSetList.
// Compounds written out are copied; a block of PREFIX, BODY, FACE, PARTS and
// PARTS2 lines is multiplied out into every combination.
void ExpandSetDefinition(const platform::StringList& lines, int mode);

}  // namespace koru::presentation
