// Objects and the face picture.
#pragma once

#include <cstdint>
#include <string>

namespace koru::presentation {

// Pixels by which the face picture shifts the message text to the right; 0 without face.
inline int32_t gFaceTextIndent = 0;

// Deletes object `index`, or all of them for -1.
void DeleteObject(int index);

void SetFacePicture(const std::string& name);

}  // namespace koru::presentation
