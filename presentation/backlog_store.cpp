#include "presentation/backlog_store.h"

#include <algorithm>
#include <cstdio>

#include "platform/sjis.h"
#include "presentation/background.h"
#include "presentation/sprites.h"
#include "state/sys_slots.h"
#include "state/variables.h"

namespace koru::presentation {

namespace {

using state::gVarBankS;

}  // namespace

void RemoveTextTags(std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '[') {
      i += platform::SjisCharLength(text, i);
      continue;
    }
    std::size_t k = i + 1;
    while (k < text.size() && text[k] != ']') k += platform::SjisCharLength(text, k);
    // Without a "]" after it, no later "[" has one either.
    if (k >= text.size()) return;
    text.erase(i, k - i + 1);  // the scan goes on where the "[" was
  }
}

std::string BacklogTextEntry(const platform::StringList& pageLines, std::string& voices) {
  std::string text = pageLines.At(0);
  for (int i = 1; i < pageLines.Count(); ++i) {
    if (!pageLines.At(i).empty()) text += "\n" + pageLines.At(i);
  }
  // Voices of lower-case voice tags, in text order; their tags go.
  for (std::size_t at = platform::SjisFind(text, "[cv "); at != std::string::npos;
       at = platform::SjisFind(text, "[cv ")) {
    const std::size_t nameStart = at + 4;
    const std::size_t close = platform::SjisFind(text, "]", nameStart);
    const std::size_t nameEnd = close == std::string::npos ? text.size() : close;
    if (!voices.empty()) voices += ",";
    voices += text.substr(nameStart, nameEnd - nameStart);
    text.erase(at, close == std::string::npos ? std::string::npos : close - at + 1);
  }
  // Runs of line feeds become one (a line feed byte is never part of a two-byte character).
  text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == '\n' && b == '\n'; }),
             text.end());
  text = platform::SjisReplaceAll(text, "\\n", "");
  text = platform::SjisReplaceAll(text, "\\N", "");
  RemoveTextTags(text);
  return text;
}

std::string BacklogBackgroundEntry() {
  const int state = state::SysSlot::BgState;
  if (gVarBankS[state] == 0) return gBgName;
  // Zoom, centre x and centre y of the zoom view, fixed point with 8 fraction bits.
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, ",%d,%d,%d", gVarBankS[state + 1], gVarBankS[state + 7],
                gVarBankS[state + 8]);
  return gBgName + numbers;
}

std::string BacklogSpriteEntry() {
  if (gSpriteCount == 0) return std::string();
  std::string entry = gSpriteNames[0];
  const int count = std::min(gSpriteCount, kSpriteSlots);
  for (int i = 1; i < count; ++i) entry += "," + gSpriteNames[i];
  return entry + "," + std::to_string(gLastSpriteCommandPos);
}

void RecordBacklogPage(const platform::StringList& pageLines) {
  const std::string text = BacklogTextEntry(pageLines, gPageVoices);
  if (text.empty()) return;
  gBacklogLists[kBacklogText].Add(text);
  gBacklogLists[kBacklogBackground].Add(BacklogBackgroundEntry());
  gBacklogLists[kBacklogSprites].Add(BacklogSpriteEntry());
  gBacklogLists[kBacklogVoices].Add(gPageSpeaker + "," + gPageVoices);
}

void TrimBacklogStore() {
  if (gBacklogLists[kBacklogText].Count() <= kBacklogMaxEntries) return;
  // The lists may come from a save file with other lengths: each loses what it has.
  for (int list : {kBacklogText, kBacklogVoices, kBacklogBackground, kBacklogSprites}) {
    std::vector<std::string>& items = gBacklogLists[list].items;
    items.erase(items.begin(), items.begin() + std::min<std::size_t>(items.size(), kBacklogTrimCount));
  }
}

}  // namespace koru::presentation
