// Choices and click maps.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

inline int32_t gChoiceCancelTarget = 0;

// A choice from the choice tables of the current block depth: the plates shown
// and game mode Choice; a click later moves slot 0 to the chosen body.
void StartChoiceSelect();
void EndChoiceSelect();
// A click map from the "_MAP" definition `name`; game mode ClickMap.
void StartClickMap(const std::string& name);
void EndClickMap();

// Non-zero: the click map is drawn over the scene instead of alone.
inline int32_t gClickMapOverScene = 0;

// One frame of the choice list and of a click map (the compositor's steps).
void DrawChoices();
void DrawClickMap();

void HandleChoiceClick(int flags);
void TrackChoiceHover();

}  // namespace koru::presentation
