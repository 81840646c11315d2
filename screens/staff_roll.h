// The staff roll.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

void StepStaffRoll();
void AbortStaffRoll();

void DrawStaffRoll();

}  // namespace koru::screens
