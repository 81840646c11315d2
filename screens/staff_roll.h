// The staff roll.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepStaffRoll();
void AbortStaffRoll();

void DrawStaffRoll();

void HandleStaffRollClick(int buttons);

}  // namespace koru::screens
