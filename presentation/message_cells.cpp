#include "presentation/message_cells.h"

namespace koru::presentation {

void HastenNextCommandCell() {}
void RevealAllMessageCells() {}
void FinishMessageDisplay() {}

}  // namespace koru::presentation
