// The gallery's picture list and the seen-picture marks it numbers: bit n of
// gSeenPictureFlags belongs to the picture at position n of gCgNameList. The
// gallery fills the list at start-up; every layer that shows a picture marks it.
#pragma once

#include <string>

#include "platform/string_list.h"

namespace koru::state {

// Every picture of the gallery's picture pages, in the entry's order.
inline platform::StringList gCgNameList;

// Upper-cases `name` and, when the gallery lists it at position n, sets the
// global flag E998 and seen-picture bit n; otherwise nothing.
void MarkCgSeen(const std::string& name);

}  // namespace koru::state
