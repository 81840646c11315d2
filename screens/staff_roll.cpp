#include "screens/staff_roll.h"

namespace koru::screens {

void ShowStaffRollPicture(const std::string&) {}

void AddStaffRollLine(const std::string&) {}
void FreezeStaffRoll() {}
void StepStaffRoll() {}
void AbortStaffRoll() {}

void DrawStaffRoll() {}

void HandleStaffRollClick(int) {}

}  // namespace koru::screens
