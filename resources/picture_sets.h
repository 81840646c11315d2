// The expanded sprite and background sets: the picture lookup answers for
// their compound names; presentation/set_definitions.h fills them at start-up.
#pragma once

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::resources {

// Upper-cased lines: "#" + compound name, then its base and part picture lines.
inline platform::StringList gSpriteSetList;
inline platform::StringList gBgSetList;

KORU_FRESH_STATE(PictureSets, gSpriteSetList, gBgSetList);

}  // namespace koru::resources
