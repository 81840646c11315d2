#include "presentation/choices.h"

namespace koru::presentation {

void EndChoiceSelect() {}
void EndClickMap() {}

void HandleChoiceClick(int) {}
void TrackChoiceHover() {}

}  // namespace koru::presentation
