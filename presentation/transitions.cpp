#include "presentation/transitions.h"

namespace koru::presentation {

void StartTransition(int) {}

}  // namespace koru::presentation
