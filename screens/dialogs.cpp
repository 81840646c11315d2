#include "screens/dialogs.h"

namespace koru::screens {

void OpenConfirmPanel(const std::string&, int) {}
void DrawConfirmPanel() {}
void HandleConfirmPanelClick(int) {}
void TrackConfirmPanelHover() {}

}  // namespace koru::screens
