// The expanded sprite-set and background-set definitions ("_sprset" and
// "_bgset"): upper-cased lines, each compound a "#" name line followed by its
// picture lines. Null until the start-up sequence has read the sets.
#pragma once

#include <memory>

#include "platform/string_list.h"

namespace koru::presentation {

inline std::unique_ptr<platform::StringList> gSpriteSetList;
inline std::unique_ptr<platform::StringList> gBgSetList;

}  // namespace koru::presentation
