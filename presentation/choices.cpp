#include "presentation/choices.h"

namespace koru::presentation {

void StartChoiceSelect() {}
void EndChoiceSelect() {}
void StartClickMap(const std::string&) {}
void EndClickMap() {}

void DrawChoices() {}
void DrawClickMap() {}

void HandleChoiceClick(int) {}
void TrackChoiceHover() {}

}  // namespace koru::presentation
