#include "presentation/page_clear.h"

namespace koru::presentation {

void ClearMessagePage() {}

}  // namespace koru::presentation
