#include "presentation/text_draw.h"

namespace koru::presentation {

void BuildHiraganaGraphs(int) {}

}  // namespace koru::presentation
