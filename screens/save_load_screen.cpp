#include "screens/save_load_screen.h"

namespace koru::screens {

void CloseSaveLoadScreen() {}

}  // namespace koru::screens
