// Expanding the sprite and background set definitions ("_sprset", "_bgset")
// into resources/picture_sets.h, and the picture-variant keys that the sprite set defines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/string_list.h"
#include "resources/picture_sets.h"

namespace koru::presentation {

inline constexpr int kMaxVariantKeys = 300;
// An expanded set stops growing here (a report says so): a block multiplies out into
// bodies x faces x parts x second parts compounds.
inline constexpr int kMaxExpandedLines = 200000;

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
// PARTS2 lines is multiplied out into every combination. The set's rule list
// (gSpriteRuleList or gBgRuleList) is collected from the result.
void ExpandSetDefinition(const platform::StringList& lines, int mode);

// One picture line of a compound sprite or face: the picture and its place
// relative to the base (0, 0 without one).
struct SpriteCompoundLine {
  std::string picture;
  int32_t x = 0;
  int32_t y = 0;
};
// The picture lines after the compound `name` (a "#" name) of the sprite set,
// at most `maxLines`, up to the end of the list or the next "#" line. False
// when the set has no such compound.
bool FindSpriteCompound(const std::string& name, int maxLines, std::vector<SpriteCompoundLine>* lines);

KORU_FRESH_STATE(SetDefinitions, gVariantKeys, gFaceVariantLists, gSpriteRuleList, gBgRuleList);

}  // namespace koru::presentation
