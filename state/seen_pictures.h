// The gallery's picture list and the seen-picture marks it numbers: bit n of
// gSeenPictureFlags belongs to the picture at position n of gCgNameList. The
// gallery fills the list at start-up; every layer that shows a picture marks it.
#pragma once

#include <string>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::state {

// Every picture of the gallery's picture pages, in the entry's order. A name
// listed twice holds two positions (two bits).
inline platform::StringList gCgNameList;

// Makes the name index anew from gCgNameList; whoever fills the list calls it
// (a list whose length changed since is indexed again by MarkCgSeen itself).
void IndexCgNameList();

// Upper-cases `name` and, when the gallery lists it, sets the global flag E998
// and the seen-picture bit of every position that holds it; otherwise nothing.
void MarkCgSeen(const std::string& name);

KORU_FRESH_STATE(SeenPictures, gCgNameList);

}  // namespace koru::state
