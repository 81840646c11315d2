#include "screens/dialogs.h"

namespace koru::screens {

void OpenConfirmPanel(const std::string&, int) {}

void DrawConfirmPanel() {}

}  // namespace koru::screens
