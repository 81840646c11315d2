#include "presentation/choices.h"

namespace koru::presentation {

void EndChoiceSelect() {}
void EndClickMap() {}

void DrawChoices() {}
void DrawClickMap() {}

}  // namespace koru::presentation
