/*
 * Loading the system definitions reads nothing, so the confirmation texts keep their current
 * values.
 */
#include "core/system_definitions.h"

namespace koru::core {

void LoadSystemDefinitions() {}

}  // namespace koru::core
