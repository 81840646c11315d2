// The staff roll.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// The staff roll's picture, shown by a background command while the roll runs.
void ShowStaffRollPicture(const std::string& name);

void StepStaffRoll();
void AbortStaffRoll();

void DrawStaffRoll();

void HandleStaffRollClick(int buttons);

}  // namespace koru::screens
