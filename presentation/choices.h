// Choices and click maps.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline int32_t gChoiceCancelTarget = 0;

void EndChoiceSelect();
void EndClickMap();

// 1 while a click map is drawn over the scene (its quick buttons stay live).
inline int32_t gClickMapOverScene = 0;

void HandleChoiceClick(int flags);
void TrackChoiceHover();

}  // namespace koru::presentation
