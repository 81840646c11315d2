#include "presentation/set_definitions.h"

namespace koru::presentation {

void ExpandSetDefinition(const platform::StringList&, int) {}

}  // namespace koru::presentation
