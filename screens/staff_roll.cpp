#include "screens/staff_roll.h"

namespace koru::screens {

void StepStaffRoll() {}
void AbortStaffRoll() {}

}  // namespace koru::screens
