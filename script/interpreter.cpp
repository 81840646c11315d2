#include "script/interpreter.h"

namespace koru::script {

bool StepScript(int) { return true; }

}  // namespace koru::script
