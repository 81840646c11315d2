#include "state/seen_pictures.h"

#include "platform/sjis.h"
#include "state/variables.h"

namespace koru::state {

void MarkCgSeen(const std::string& name) {
  const int n = gCgNameList.IndexOf(platform::SjisToUpper(name));
  if (n < 0) return;
  SetGlobalFlag(kGlobalFlagPictureRegistered);
  SetCgSeenFlag(n);
}

}  // namespace koru::state
