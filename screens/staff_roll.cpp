#include "screens/staff_roll.h"

namespace koru::screens {

void StepStaffRoll() {}
void AbortStaffRoll() {}

void DrawStaffRoll() {}

}  // namespace koru::screens
