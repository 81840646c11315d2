#include "presentation/objects.h"

namespace koru::presentation {

void DeleteObject(int) {}

void SetFacePicture(const std::string&) {}

void DrawObjectsAtLayer(int) {}

}  // namespace koru::presentation
