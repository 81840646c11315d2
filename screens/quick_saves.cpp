#include "screens/quick_saves.h"

namespace koru::screens {

int WriteQuickSave() { return 1; }
void LoadLatestQuickSave() {}
void ProbeAnySaveExists() {}

}  // namespace koru::screens
