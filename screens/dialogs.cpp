#include "screens/dialogs.h"

namespace koru::screens {

void DrawConfirmPanel() {}

}  // namespace koru::screens
