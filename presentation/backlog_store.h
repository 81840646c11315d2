// The backlog store: one entry per cleared page in four parallel string lists
// (the page text without tags, the background of the moment, the speaker with
// the page's voices, the sprites shown), oldest first. The backlog screens show
// and replay the entries; the save files keep the lists as they are.
#pragma once

#include <string>

#include "platform/fresh_state.h"
#include "platform/string_list.h"

namespace koru::presentation {

inline constexpr int kBacklogMaxEntries = 300;
inline constexpr int kBacklogTrimCount = 50;

enum BacklogList : int { kBacklogText = 0, kBacklogBackground = 1, kBacklogVoices = 2, kBacklogSprites = 3 };

inline platform::StringList gBacklogLists[4];
// Speaker and voices of the page being shown, recorded with it.
inline std::string gPageSpeaker;
inline std::string gPageVoices;

// The page's text entry: its records joined with line feeds, without any tag,
// "\n" or "\N" mark or doubled line feed. The names of lower-case "[cv " tags are
// appended to `voices` ("," between names).
std::string BacklogTextEntry(const platform::StringList& pageLines, std::string& voices);

// Removes every tag: a one-byte "[" up to the next one-byte "]" (two-byte
// characters stepped over, so a trail byte "[" is text); a "[" without "]" stays.
void RemoveTextTags(std::string& text);

// The background entry: the name, followed by the zoom and centre while the
// background view is zoomed ("%s,%d,%d,%d").
std::string BacklogBackgroundEntry();

// The sprite entry: empty without sprites, else the names and the position of
// the last sprite command, comma-separated.
std::string BacklogSpriteEntry();

// Records the page when its text entry is not empty.
void RecordBacklogPage(const platform::StringList& pageLines);

// Deletes the 50 oldest entries from every list once the store holds more than 300.
void TrimBacklogStore();

KORU_FRESH_STATE(BacklogStore, gBacklogLists, gPageSpeaker, gPageVoices);

}  // namespace koru::presentation
