/*
 * Gives the panel's open, click and hover calls bodies that do nothing.
 */
#include "screens/confirm_panel.h"

namespace koru::screens {

void OpenConfirmPanel(const std::string&, int) {}
void HandleConfirmPanelClick(int) {}
void TrackConfirmPanelHover() {}

}  // namespace koru::screens
