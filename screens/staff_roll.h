// The staff roll.
#pragma once

#include <cstdint>
#include <string>

namespace koru::screens {

// The staff roll's picture, shown by a background command while the roll runs.
void ShowStaffRollPicture(const std::string& name);

// A text line of the script while the roll runs: a new line of the roll.
void AddStaffRollLine(const std::string& text);
// SLEEP while the roll runs: the roll stands still until the sleep ends.
void FreezeStaffRoll();
void StepStaffRoll();
void AbortStaffRoll();

void DrawStaffRoll();

void HandleStaffRollClick(int buttons);

}  // namespace koru::screens
