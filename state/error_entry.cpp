#include "state/error_entry.h"

namespace koru::state {

void ReportScriptError(int kind, std::string_view text) {
  if (gScriptErrorSink) gScriptErrorSink(kind, text);
}

}  // namespace koru::state
