#include "presentation/frame_runner.h"

#include "platform/fresh_state.h"
#include "state/game_state.h"

namespace koru::presentation {

namespace {

FrameRunner gRunner{nullptr, nullptr, nullptr};
KORU_FRESH_STATE(FrameRunnerLocals, gRunner);

}  // namespace

void SetFrameRunner(const FrameRunner& runner) { gRunner = runner; }

int RunFrameWithInput() {
  if (gRunner.frameWithInput == nullptr) {
    state::gBlockingEffect = state::kEffectNone;
    return 0;
  }
  return gRunner.frameWithInput();
}

bool RunFrameWithoutInput() {
  if (gRunner.frameWithoutInput == nullptr) {
    state::gBlockingEffect = state::kEffectNone;
    return true;
  }
  return gRunner.frameWithoutInput();
}

bool PumpMessagesAndSound() { return gRunner.pumpMessagesAndSound == nullptr || gRunner.pumpMessagesAndSound(); }

}  // namespace koru::presentation
