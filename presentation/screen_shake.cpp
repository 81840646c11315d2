/*
 * Clears every offset each frame. The mode then decides which offsets get a decaying or random
 * value. Every third frame `remaining` counts down, and the shake ends at zero, which also clears
 * the blocking effect.
 */
#include "presentation/screen_shake.h"

#include "platform/random.h"
#include "state/game_state.h"

namespace koru::presentation {

void UpdateScreenShake() {
  for (int32_t& o : gShakeOffsets) o = 0;
  Shake& s = gShake;
  const int amplitude = s.amplitude;
  // Random offset in -amplitude .. amplitude - 1; none for an amplitude of 0.
  auto swing = [amplitude] { return amplitude > 0 ? platform::NextRandom() % (2 * amplitude) - amplitude : 0; };
  if (s.mode >= 1 && s.mode <= 3 && (s.divisor <= 0 || s.remaining <= 0)) {
    // Nothing left to decay from: the shake is over before it moves.
    s.mode = 0;
    state::gBlockingEffect = state::kEffectNone;
    return;
  }
  const int64_t decay = s.remaining;
  switch (s.mode) {
    case 1:
    case 2: {
      // With amplitude 10, remaining 5 and divisor 10, the offset is 5. It is negated because
      // remaining is odd, giving -5. Each countdown step therefore flips the side and shrinks the
      // swing.
      int32_t offset = static_cast<int32_t>(amplitude * decay / s.divisor);
      if (s.remaining & 1) offset = -offset;
      gShakeOffsets[s.mode == 1 ? 2 : 3] = offset;
      break;
    }
    case 3:
      gShakeOffsets[2] = static_cast<int32_t>(swing() * decay / s.divisor);
      gShakeOffsets[3] = static_cast<int32_t>(swing() * decay / s.divisor);
      break;
    case 4:
      gShakeOffsets[0] = swing();
      gShakeOffsets[1] = swing();
      break;
    default:
      break;
  }
  // Mode 4 with remaining 0 passes the check above and never counts down here, so it keeps
  // shaking.
  if (s.remaining > 0 && ++s.frameCounter >= 3) {
    s.frameCounter = 0;
    if (--s.remaining == 0) {
      s.mode = 0;
      state::gBlockingEffect = state::kEffectNone;
    }
  }
}

}  // namespace koru::presentation
