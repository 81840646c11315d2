#include "screens/save_load_screen.h"

namespace koru::screens {

void CloseSaveLoadScreen() {}

void DrawSaveLoadScreen() {}

void OpenSaveLoadScreen(int, int) {}
void HandleSaveLoadClick(int) {}
void TrackSaveLoadHover() {}
void ExecuteSaveLoadAction() {}

void RebuildSaveLoadGraphs() {}

}  // namespace koru::screens
