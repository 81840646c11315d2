// Objects and the face picture.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Deletes object `index`, or all of them for -1.
void DeleteObject(int index);

void SetFacePicture(const std::string& name);

}  // namespace koru::presentation
