#include "screens/save_load_screen.h"

namespace koru::screens {

void OpenSaveLoadScreen(int, int) {}
void CloseSaveLoadScreen() {}

void DrawSaveLoadScreen() {}

}  // namespace koru::screens
