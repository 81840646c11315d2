#include "screens/save_load_screen.h"

namespace koru::screens {

void CloseSaveLoadScreen() {}

void DrawSaveLoadScreen() {}

}  // namespace koru::screens
