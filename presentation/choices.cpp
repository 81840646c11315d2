#include "presentation/choices.h"

namespace koru::presentation {

void EndChoiceSelect() {}
void EndClickMap() {}

}  // namespace koru::presentation
