// Choices and click maps.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline int32_t gChoiceCancelTarget = 0;

void EndChoiceSelect();
void EndClickMap();

// Non-zero: the click map is drawn over the scene instead of alone.
inline int32_t gClickMapOverScene = 0;

// One frame of the choice list and of a click map (the compositor's steps).
void DrawChoices();
void DrawClickMap();

void HandleChoiceClick(int flags);
void TrackChoiceHover();

}  // namespace koru::presentation
