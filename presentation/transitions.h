// Screen transitions.
#pragma once

namespace koru::presentation {

// Starts screen transition `number` after a change of the scene; -1 none.
void StartTransition(int number);

}  // namespace koru::presentation
