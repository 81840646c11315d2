/*
 * Keeps the runner the game hands in and the display's refresh period; each frame, pump or wait
 * goes through them, with a fallback for each null pointer.
 */
#include "presentation/frame_runner.h"

#include "platform/fresh_state.h"
#include "platform/kit_window.h"
#include "state/game_state.h"

namespace koru::presentation {

namespace {

// Null until SetFrameRunner.
FrameRunner gRunner{nullptr, nullptr, nullptr};
int32_t gRefreshPeriod = 0;
KORU_FRESH_STATE(FrameRunnerLocals, gRunner, gRefreshPeriod);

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

// Negative periods clamp to 0.
void SetRefreshPeriod(int32_t ms) { gRefreshPeriod = ms > 0 ? ms : 0; }

int32_t WaitOutRefresh(int32_t passStart) {
  const int32_t elapsed = platform::MillisecondsSince(passStart);
  // Period 16, elapsed 5: sleeps 11 and answers 16; a period of 0 never sleeps.
  if (elapsed < 0 || elapsed >= gRefreshPeriod) return elapsed;
  platform::SleepMilliseconds(static_cast<uint32_t>(gRefreshPeriod - elapsed));
  return gRefreshPeriod;
}

bool PumpMessagesAndSound() { return gRunner.pumpMessagesAndSound == nullptr || gRunner.pumpMessagesAndSound(); }

}  // namespace koru::presentation
