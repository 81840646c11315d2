#include "presentation/choices.h"

namespace koru::presentation {

void EndChoiceSelect() {}
void EndClickMap() {}

void DrawChoices() {}
void DrawClickMap() {}

void HandleChoiceClick(int) {}
void TrackChoiceHover() {}

}  // namespace koru::presentation
