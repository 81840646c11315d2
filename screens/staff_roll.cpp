#include "screens/staff_roll.h"

namespace koru::screens {

void ShowStaffRollPicture(const std::string&) {}

void StepStaffRoll() {}
void AbortStaffRoll() {}

void DrawStaffRoll() {}

void HandleStaffRollClick(int) {}

}  // namespace koru::screens
