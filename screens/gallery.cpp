#include "screens/gallery.h"

namespace koru::screens {

void StepViewScroll() {}
void CloseView() {}

}  // namespace koru::screens
