// Screen transitions.
#pragma once

#include <cstdint>

namespace koru::presentation {

// Starts screen transition `number` after a change of the scene; -1 none.
void StartTransition(int number);

// The running transition: type 0 none.
struct Transition {
  int32_t type = 0;
  int32_t progress = 0;
  int32_t duration = 0;
};
inline Transition gTransition;
// The captured old screen drawn over the new one; -1 none.
inline int32_t gTransitionOldScreen = -1;

}  // namespace koru::presentation
