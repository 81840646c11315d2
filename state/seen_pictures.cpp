#include "state/seen_pictures.h"

#include <unordered_map>
#include <vector>

#include "platform/fresh_state.h"
#include "platform/sjis.h"
#include "state/variables.h"

namespace koru::state {
namespace {

// Upper-cased name -> its positions in the list, so that marking every picture
// of a large gallery (FULLOPEN) does not scan the list once per name.
std::unordered_map<std::string, std::vector<int>> gIndex;
int gIndexedCount = -1;
KORU_FRESH_STATE(SeenPicturesLocals, gIndex, gIndexedCount);

}  // namespace

void IndexCgNameList() {
  gIndex.clear();
  for (int n = 0; n < gCgNameList.Count(); ++n) gIndex[platform::SjisToUpper(gCgNameList.At(n))].push_back(n);
  gIndexedCount = gCgNameList.Count();
}

void MarkCgSeen(const std::string& name) {
  if (gIndexedCount != gCgNameList.Count()) IndexCgNameList();
  const auto found = gIndex.find(platform::SjisToUpper(name));
  if (found == gIndex.end()) return;
  SetGlobalFlag(kGlobalFlagPictureRegistered);
  for (const int n : found->second) SetCgSeenFlag(n);
}

}  // namespace koru::state
