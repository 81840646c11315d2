#include "core/engine_reset.h"

#include "platform/fresh_state.h"
#include "platform/kit_window.h"
#include "resources/file_layer.h"

namespace koru::core {

void ResetEngineState() {
  // The kit's objects go before the globals that name them are forgotten.
  platform::ResetKit();
  resources::ResetFileLayer();
  platform::RestoreFreshState();
}

}  // namespace koru::core
