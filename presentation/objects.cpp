#include "presentation/objects.h"

namespace koru::presentation {

void DeleteObject(int) {}

void SetFacePicture(const std::string&) {}

}  // namespace koru::presentation
