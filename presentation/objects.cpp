#include "presentation/objects.h"

namespace koru::presentation {

void DeleteObject(int) {}

void RestoreObjects() {}

void SetFacePicture(const std::string&, int) {}

void DrawObjectsAtLayer(int) {}

}  // namespace koru::presentation
