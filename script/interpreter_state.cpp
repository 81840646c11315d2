#include "script/interpreter_state.h"

#include "script/slots.h"

namespace koru::script {

void ResetInterpreterState() {
  gConditionSkip = 0;
  for (int d = 0; d <= kMaxBlockDepth; ++d) {
    for (std::string& t : gChoiceTexts[d]) t.clear();
    for (int32_t& t : gChoiceTargets[d]) t = 0;
    gChoiceCounts[d] = 0;
    gChoiceBlockEnds[d] = 0;
  }
  for (int32_t& a : gAreaEnabled) a = 0;
  // A save does not keep whether a jump dropped the calls: the loaded game's end is its own.
  gCallsDropped = false;
}

}  // namespace koru::script
