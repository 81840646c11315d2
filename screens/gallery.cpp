#include "screens/gallery.h"

namespace koru::screens {

void StepViewScroll() {}
void CloseView() {}
void MarkCgSeen(const std::string&) {}

void DrawViewScreen() {}

}  // namespace koru::screens
