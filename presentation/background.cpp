#include "presentation/background.h"

namespace koru::presentation {

void ClearBgZoomBases() {}

}  // namespace koru::presentation
